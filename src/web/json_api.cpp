#include "web/json_api.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "astro/angles.h"
#include "astro/chart_compute.h"
#include "astro/swiss_ephemeris.h"
#include "astro/time_scales.h"
#include "base/json_text.h"
#include "base/windows1252.h"
#include "catalogue/catalogue_reader.h"
#include "forecast/chart_json.h"
#include "forecast/forecast_run.h"
#include "forecast/transit_table.h"
#include "plot/picture_output.h"
#include "web/api_key.h"
#include "web/form_submit.h"
#include "web/picture_keeper.h"
#include "web/server_controller.h"

namespace zora {
namespace {

// The page's catalogues, in the order of its drop-down.
struct TCatalogueEntry {
  const char* Caption;
  const char* File;
};
constexpr TCatalogueEntry kCatalogues[] = {{"Main indicators", "First_Trade.MIL"},
                                           {"Stock Index", "Stock_Index.MIL"}};

struct TModelEntry {
  const char* Name;
  const char* File;
};
constexpr TModelEntry kModels[] = {{"short", kShortTermModel}, {"long", kLongTermModel}};

// ---- JSON text -------------------------------------------------------------------------------

std::string DateText(int year, int month, int day) {
  char text[32];
  if (year < 0) std::snprintf(text, sizeof text, "-%04d-%02d-%02d", -year, month, day);
  else std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string ClockText(double hours) {
  long seconds = std::lround(hours * 3600.0);
  seconds = std::clamp(seconds, 0L, 86399L);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// ISO 8601 in universal time, to the second.
std::string IsoUtc(double century_time) {
  const CalendarMoment m = TimeToCalendar(century_time + 0.5 * kOneSecond);  // rounded, not cut
  const long seconds = std::clamp(static_cast<long>(m.hours * 3600.0), 0L, 86399L);
  char text[32];
  std::snprintf(text, sizeof text, "T%02ld:%02ld:%02ldZ", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return DateText(m.year, m.month, m.day) + text;
}

// ---- Parameters ------------------------------------------------------------------------------

class TBadParameter {
 public:
  TBadParameter(std::string message, std::string parameter)
      : Message(std::move(message)), Parameter(std::move(parameter)) {}
  std::string Message, Parameter;
};

// The query's parameters, each allowed name at most once; anything else is refused.
std::map<std::string, std::string> ReadParameters(const std::string& query, std::set<std::string> allowed) {
  std::vector<TFormField> fields;
  if (!DecodeFormBody(query, fields)) throw TBadParameter("the query is malformed or too long", "");
  std::map<std::string, std::string> out;
  for (const TFormField& f : fields) {
    if (!allowed.count(f.Name)) throw TBadParameter("unknown parameter", f.Name);
    if (!out.emplace(f.Name, f.Value).second) throw TBadParameter("given more than once", f.Name);
  }
  return out;
}

const std::string* Optional(const std::map<std::string, std::string>& p, const std::string& name) {
  auto it = p.find(name);
  return it == p.end() ? nullptr : &it->second;
}

const std::string& Required(const std::map<std::string, std::string>& p, const std::string& name) {
  const std::string* v = Optional(p, name);
  if (!v) throw TBadParameter("missing", name);
  return *v;
}

int Choice(const std::string& text, const std::string& name, int low, int high) {
  const auto v = ParseChartInt(text);
  if (!v || *v < low || *v > high)
    throw TBadParameter("expected a whole number from " + std::to_string(low) + " to " + std::to_string(high),
                        name);
  return static_cast<int>(*v);
}

// ---- The calls ---------------------------------------------------------------------------------

struct TChartCall {
  TChartRecord Chart;
  ChartSettings Settings;
};

TChartCall ReadChartCall(const std::string& query) {
  const auto p = ReadParameters(query, {"date", "time", "zone", "lat", "lon", "points", "house_system"});
  TChartCall call;
  call.Settings = ProcessChartSettings();
  TBirthBlock& b = call.Chart.Birth;
  if (!parse_chart_date(Required(p, "date"), b)) throw TBadParameter("expected a date YYYY-MM-DD", "date");
  if (!ParseChartClock(Required(p, "time"), b.LocalTime))
    throw TBadParameter("expected a time HH:MM[:SS]", "time");
  struct Packed {
    const char* name;
    double limit;
    double* field;
  };
  for (const Packed& x :
       {Packed{"zone", 24, &b.Zone}, Packed{"lat", 90, &b.Latitude}, Packed{"lon", 180, &b.Longitude}}) {
    const auto v = ParseChartReal(Required(p, x.name));
    if (!v || std::fabs(*v) > x.limit)
      throw TBadParameter("expected a packed value (H.MMSS or D.MMSS) within +-" + json_number(x.limit),
                          x.name);
    *x.field = *v;
  }
  const std::string* points = Optional(p, "points");
  if (!ParseChartPoints(points ? *points : "0-9,18,27,30", call.Chart.PointOn))
    throw TBadParameter("expected point numbers and ranges 0..39, such as 0-9,18,27,30", "points");
  if (const std::string* h = Optional(p, "house_system"))
    call.Settings.HouseSystem = Choice(*h, "house_system", 0, kHouseSystemCount - 1);
  return call;
}

std::string ChartAnswer(TChartCall call) {
  PositionSources sources{};
  ChartContext context;
  context.settings = &call.Settings;
  context.swiss = &swiss_ephemeris();
  context.sources = &sources;
  ComputeChart(call.Chart, 0, 0.0, context);
  return ChartJson(call.Chart, swiss_ephemeris(), call.Settings.EphemerisMode, sources);
}

// The records of a catalogue file, as the page reads them; none when it cannot be read.
// The records of a catalogue as the page reads them; `scrambled`, when given, receives for each
// whether it was stored scrambled.
std::vector<CatalogueBuffer> ReadCatalogue(const std::string& file, std::vector<bool>* scrambled = nullptr) {
  std::vector<CatalogueBuffer> records;
  TBDFileLoader loader;
  if (!loader.Open(file)) return records;
  const int n = loader.Count();
  for (int i = 0; i < n; ++i) {
    CatalogueBuffer b{};
    if (loader.Read(b) != 0) break;
    records.push_back(b);
    if (scrambled) scrambled->push_back(loader.LastWasScrambled());
  }
  return records;
}

// A scrambled record is listed by its display name only: its moment and place are what the
// scrambling protects, and the page never shows them either (forecasts of it still work).
std::string InstrumentJson(int index, const CatalogueBuffer& buffer, bool scrambled) {
  const CatalogueRecord r = DecodeCatalogueRecord(buffer);
  const TBirthBlock birth = RecordToBirthBlock(buffer);
  std::string out = "{\"index\": " + std::to_string(index);
  out += ", \"display_name\": " + JsonString(Utf8From1252(r.DisplayName));
  out += ", \"name\": " + JsonString(Utf8From1252(r.Name));
  if (scrambled) return out + ", \"first_trade\": null, \"place\": null}";
  out += ", \"first_trade\": {\"date\": " + JsonString(DateText(r.Year, r.Month, r.Day));
  out += ", \"time\": " + JsonString(ClockText(UnpackSexagesimal(r.LocalTime)));
  out += ", \"zone_hours\": " + json_number(UnpackSexagesimal(r.Zone));
  out += ", \"utc\": " + JsonString(IsoUtc(BirthToTime(birth))) + "}";
  out += ", \"place\": {\"latitude\": " + json_number(UnpackSexagesimal(r.Latitude));
  out += ", \"longitude\": " + json_number(UnpackSexagesimal(r.Longitude)) + "}}";
  return out;
}

std::string CataloguesAnswer(const TPageSettings& settings) {
  std::string out = "{\"catalogues\": [";
  for (std::size_t c = 0; c < std::size(kCatalogues); ++c) {
    std::vector<bool> scrambled;
    const std::vector<CatalogueBuffer> records = ReadCatalogue(settings.BaseDirectory + kCatalogues[c].File,
                                                               &scrambled);
    out += c ? ",\n" : "\n";
    out += "  {\"index\": " + std::to_string(c) + ", \"name\": " + JsonString(kCatalogues[c].Caption) +
           ", \"file\": " + JsonString(kCatalogues[c].File) + ", \"instruments\": [";
    for (std::size_t i = 0; i < records.size(); ++i)
      out += (i ? ",\n    " : "\n    ") + InstrumentJson(static_cast<int>(i), records[i], scrambled[i]);
    out += records.empty() ? "]}" : "\n  ]}";
  }
  return out + "\n]}\n";
}

struct TForecastCall {
  int Catalogue = 0;
  int Index = 0;
  int Horizon = 0;
  TDate Today;
  std::vector<int> Models;  // into kModels
  bool Picture = false;
};

TForecastCall ReadForecastCall(const std::string& query, const TPageSettings& settings) {
  const auto p = ReadParameters(query, {"catalogue", "index", "horizon", "today", "model", "picture"});
  TForecastCall call;
  call.Catalogue = Choice(Required(p, "catalogue"), "catalogue", 0, 1);
  call.Index = Choice(Required(p, "index"), "index", 0, 1 << 30);
  call.Horizon = Choice(Required(p, "horizon"), "horizon", 0, 1);
  call.Today = settings.TodayOrLocal();
  if (const std::string* t = Optional(p, "today")) {
    const auto d = ParseIsoDate(*t);
    if (!d || d->Year < 1) throw TBadParameter("expected a date YYYY-MM-DD", "today");
    call.Today = *d;
  }
  if (const std::string* m = Optional(p, "model")) {
    if (*m == "short") call.Models = {0};
    else if (*m == "long") call.Models = {1};
    else throw TBadParameter("expected short or long", "model");
  } else {
    call.Models = {0, 1};
  }
  if (const std::string* pic = Optional(p, "picture")) call.Picture = Choice(*pic, "picture", 0, 1) == 1;
  return call;
}

std::string ForecastAnswer(const TForecastCall& call, const TPageSettings& settings) {
  const std::vector<CatalogueBuffer> records =
      ReadCatalogue(settings.BaseDirectory + kCatalogues[call.Catalogue].File);
  if (call.Index >= static_cast<int>(records.size()))
    throw TBadParameter("no such instrument: the catalogue has " + std::to_string(records.size()), "index");
  const CatalogueBuffer& record = records[call.Index];

  TChartSlots slots;
  ComputeNatalChart(slots, record);
  const TForecastHorizon horizon = ForecastHorizon(call.Today, call.Horizon);
  std::string out =
      "{\"catalogue\": " + std::to_string(call.Catalogue) + ", \"index\": " + std::to_string(call.Index) +
      ", \"instrument\": " + JsonString(Utf8From1252(DisplayNameOf(record))) +
      ", \"horizon\": " + std::to_string(call.Horizon) +
      ", \"today\": " + JsonString(DateText(call.Today.Year, call.Today.Month, call.Today.Day)) +
      ", \"start\": " + JsonString(IsoUtc(horizon.Start)) + ", \"end\": " + JsonString(IsoUtc(horizon.End)) +
      ",\n \"models\": [";
  // The transit snapshots as the page's runs take them: from the server's shared table, or
  // computed here once for every model asked for.
  const std::shared_ptr<const TTransitSnapshots> transits =
      settings.Transits ? settings.Transits->Get(slots, horizon, call.Today) : nullptr;
  const std::vector<TPositionSnapshot> own = transits ? std::vector<TPositionSnapshot>{}
                                                      : TransitSnapshots(slots, horizon);
  const std::vector<TPositionSnapshot>& snapshots = transits ? transits->Snapshots : own;
  for (std::size_t k = 0; k < call.Models.size(); ++k) {
    const TModelEntry& model = kModels[call.Models[k]];
    const std::string file = settings.BaseDirectory + model.File;
    const TForecastCurve curve = ForecastValues(file, slots, horizon, snapshots);
    out += k ? ",\n  " : "\n  ";
    out += "{\"model\": " + JsonString(model.Name) + ", \"file\": " + JsonString(model.File) +
           ", \"samples\": [";
    for (std::size_t i = 0; i < curve.Values.size(); ++i)
      out += (i ? ", " : "") + std::string("{\"time\": ") + JsonString(IsoUtc(curve.Times[i])) +
             ", \"value\": " + json_number(curve.Values[i]) + "}";
    out += "]";
    if (call.Picture) {
      const std::string name = SaveNewPicture(ForecastPicture(curve, horizon), settings.TempFolder(),
                                              kPicturePrefix, kPictureExtension)
                                   .Name;
      // Nobody's session holds an API picture: it is removed after the time a page's would be.
      if (!name.empty() && settings.Pictures) settings.Pictures->SessionEnded({name});
      out += ", \"picture\": " +
             (name.empty() ? std::string("null") : JsonString(settings.PublicTempURL + name));
    }
    out += "}";
  }
  return out + "\n ]}\n";
}

// The key of "Bearer KEY" (the scheme in any letter case); empty when there is none.
std::string BearerKey(const std::string& header) {
  constexpr std::string_view kScheme = "bearer ";
  if (header.size() <= kScheme.size()) return {};
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return {};
  std::string key = header.substr(kScheme.size());
  const auto first = key.find_first_not_of(' ');
  const auto last = key.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : key.substr(first, last - first + 1);
}

}  // namespace

TJsonApi::TJsonApi(TApiSettings api, std::shared_ptr<const TPageSettings> settings, TWorkerPool& pool,
                   std::vector<std::pair<std::string, std::string>> headers)
    : api_(std::move(api)),
      settings_(std::move(settings)),
      pool_(pool),
      headers_(std::move(headers)),
      running_(api_.KeyHashes.size(), 0) {}

bool TJsonApi::IsApiPath(const std::string& path) {
  const std::string prefix = kApiPrefix;
  return path.compare(0, prefix.size(), prefix) == 0 || path == "/api";
}

THttpResponse TJsonApi::Json(int status, std::string body) const {
  THttpResponse r;
  r.Status = status;
  r.ContentType = "application/json";
  r.Body = std::move(body);
  for (const auto& [name, value] : headers_) r.SetHeader(name, value);
  return r;
}

THttpResponse TJsonApi::Error(int status, const std::string& message, const std::string& parameter) const {
  return Json(status, "{\"error\": " + JsonString(message) + ", \"parameter\": " +
                          (parameter.empty() ? std::string("null") : JsonString(parameter)) + "}\n");
}

bool TJsonApi::Acquire(std::size_t key) {
  std::lock_guard<std::mutex> g(lock_);
  if (running_[key] >= api_.MaxConcurrentPerKey) return false;
  ++running_[key];
  return true;
}

void TJsonApi::Release(std::size_t key) {
  std::lock_guard<std::mutex> g(lock_);
  --running_[key];
}

void TJsonApi::Handle(const THttpRequest& request, THttpReply reply) {
  if (request.Method != "GET" && request.Method != "HEAD") {
    THttpResponse r = Error(405, "only GET is answered here");
    r.SetHeader("Allow", "GET, HEAD");
    return reply(std::move(r));
  }
  const std::string key = BearerKey(request.Authorization);
  const std::optional<std::size_t> key_index = key.empty() ? std::nullopt : FindApiKey(key, api_.KeyHashes);
  if (!key_index) {
    THttpResponse r = key.empty() ? Error(401, "an API key is needed: Authorization: Bearer KEY")
                                  : Error(401, "the API key is not valid");
    r.SetHeader("WWW-Authenticate",
                key.empty() ? "Bearer realm=\"zora\"" : "Bearer realm=\"zora\", error=\"invalid_token\"");
    return reply(std::move(r));
  }

  std::function<std::string()> work;
  try {
    if (request.Path == "/api/v1/chart") {
      work = [call = ReadChartCall(request.Query)]() mutable { return ChartAnswer(std::move(call)); };
    } else if (request.Path == "/api/v1/catalogues") {
      ReadParameters(request.Query, {});
      work = [settings = settings_] { return CataloguesAnswer(*settings); };
    } else if (request.Path == "/api/v1/forecast") {
      work = [call = ReadForecastCall(request.Query, *settings_), settings = settings_] {
        return ForecastAnswer(call, *settings);
      };
    } else {
      return reply(Error(404, "no such API call (GET /api/v1/chart, /api/v1/catalogues, /api/v1/forecast)"));
    }
  } catch (const TBadParameter& bad) {
    return reply(Error(400, bad.Message, bad.Parameter));
  }

  if (!Acquire(*key_index)) {
    THttpResponse r = Error(429, "too many calls of this API key at once (at most " +
                                     std::to_string(api_.MaxConcurrentPerKey) + ")");
    r.SetHeader("Retry-After", "1");
    return reply(std::move(r));
  }
  pool_.Post([this, k = *key_index, work = std::move(work), reply = std::move(reply)] {
    // The slot is given back before the answer goes out, so that the caller's next call finds it
    // free.
    struct Slot {
      TJsonApi* api;
      std::size_t key;
      bool held = true;
      void Release() {
        if (held) api->Release(key);
        held = false;
      }
      ~Slot() { Release(); }
    } slot{this, k};
    THttpResponse response;
    try {
      response = Json(200, work());
    } catch (const TBadParameter& bad) {
      response = Error(400, bad.Message, bad.Parameter);
    } catch (const std::exception& e) {
      response = Error(500, "the calculation failed: " + VisitorMessage(e.what(), *settings_));
    } catch (...) {
      response = Error(500, "internal error");
    }
    slot.Release();
    reply(std::move(response));
  });
}

}  // namespace zora
