/*
 * Answers API calls in two stages. The functions at the end parse the query at once, so a bad
 * parameter throws before there is any work, and return a closure that owns what was parsed; run
 * later, it computes and builds the JSON by appending to a string. The chart path relies on
 * process-wide settings and ephemeris. The catalogue and forecast paths read files under the base
 * directory of the page settings, which their closures keep alive through the shared pointer. A
 * forecast picks its record by position in the same list that the catalogue answer numbers.
 */
#include "web/api_calls.h"

#include <cmath>
#include <vector>

#include "astro/angles.h"
#include "astro/chart_compute.h"
#include "astro/swiss_ephemeris.h"
#include "astro/time_scales.h"
#include "base/json_text.h"
#include "base/windows1252.h"
#include "catalogue/catalogue_reader.h"
#include "forecast/chart_json.h"
#include "forecast/forecast_explain.h"
#include "forecast/forecast_run.h"
#include "forecast/transit_table.h"
#include "plot/picture_output.h"
#include "web/api_json_text.h"
#include "web/api_parameters.h"
#include "web/picture_keeper.h"
#include "web/server_controller.h"
#include "web/server_log.h"

namespace zora {
namespace {

// The page's catalogues, in the order of its drop-down.
struct TCatalogueEntry {
  const char* Caption;
  const char* File;
};
// The position in this table is the catalogue number in queries and answers. ReadForecastCall
// accepts 0 and 1 as literals, so its range has to follow when an entry is added.
constexpr TCatalogueEntry kCatalogues[] = {{"Main indicators", "First_Trade.MIL"},
                                           {"Stock Index", "Stock_Index.MIL"}};

struct TModelEntry {
  const char* Name;
  const char* File;
};
// ReadForecastCall selects these by position, 0 for short and 1 for long, so reordering the
// entries would swap the models.
constexpr TModelEntry kModels[] = {{"short", kShortTermModel}, {"long", kLongTermModel}};

// ---- The chart -------------------------------------------------------------------------------

struct TChartCall {
  TChartRecord Chart;
  ChartSettings Settings;
};

TChartCall ReadChartCall(const std::string& query) {
  const auto p = ReadParameters(query,
                                {"date", "time", "zone", "lat", "lon", "packed", "points", "house_system"});
  TChartCall call;
  // A copy of the process settings, so that the house_system override below changes this call
  // alone.
  call.Settings = ProcessChartSettings();
  TBirthBlock& b = call.Chart.Birth;
  if (!ParseChartDate(Required(p, "date"), b)) throw TBadParameter("expected a date YYYY-MM-DD", "date");
  if (!ParseChartClock(Required(p, "time"), b.LocalTime))
    throw TBadParameter("expected a time HH:MM[:SS]", "time");
  bool packed = false;
  if (const std::string* v = Optional(p, "packed")) packed = Choice(*v, "packed", 0, 1) == 1;
  try {
    // A tz zone name has a definite offset only for a given moment, so b must hold the date and
    // time before it is passed here.
    ReadChartPlace(Required(p, "zone"), Required(p, "lat"), Required(p, "lon"), packed, b);
  } catch (const ChartInputError& e) {
    // Turned into the error type the callers expect from a reader, keeping the name of the input
    // at fault.
    throw TBadParameter(e.what(), e.input());
  }
  const std::string* points = Optional(p, "points");
  // Without the parameter the default text goes through the same parser; it selects 13 points, the
  // ten from 0 to 9 and three single ones.
  if (!ParseChartPoints(points ? *points : "0-9,18,27,30", call.Chart.PointOn))
    throw TBadParameter("expected point numbers and ranges 0..39, such as 0-9,18,27,30", "points");
  if (const std::string* h = Optional(p, "house_system"))
    call.Settings.HouseSystem = Choice(*h, "house_system", 0, kHouseSystemCount - 1);
  return call;
}

// Takes the call by value because the closure's own copy is const, while the chart is passed on to
// be computed. The context holds pointers to call.Settings and the local sources, so both must
// outlive ComputeChart.
std::string ChartAnswer(TChartCall call) {
  PositionSources sources{};
  ChartContext context;
  context.settings = &call.Settings;
  context.swiss = &ProcessSwissEphemeris();
  context.sources = &sources;
  ComputeChart(call.Chart, 0, 0.0, context);
  return ChartJson(call.Chart, ProcessSwissEphemeris(), call.Settings.EphemerisMode, sources,
                   ChartWarnings(call.Chart, ProcessSwissEphemeris()));
}

// ---- The catalogues --------------------------------------------------------------------------

// The records of a catalogue as the page reads them (none when it cannot be read); `scrambled`,
// when given, receives for each whether it was stored scrambled.
std::vector<CatalogueBuffer> ReadCatalogue(const std::string& file, std::vector<bool>* scrambled = nullptr) {
  std::vector<CatalogueBuffer> records;
  TBDFileLoader loader;
  // A file that cannot be opened gives an empty list, not an error; CataloguesAnswer then shows no
  // instruments and ForecastAnswer finds no valid index.
  if (!loader.Open(file)) return records;
  const int n = loader.Count();
  for (int i = 0; i < n; ++i) {
    CatalogueBuffer b{};
    // A failed read ends the list but keeps the records before it. Skipping the bad record instead
    // would shift the indices of those that follow.
    if (loader.Read(b) != 0) break;
    records.push_back(b);
    // Asked right after the read it refers to, and pushed together with the record, so both
    // vectors keep the same length and order for CataloguesAnswer.
    if (scrambled) scrambled->push_back(loader.LastWasScrambled());
  }
  return records;
}

// A scrambled record is listed by its display name only: its moment and place are what the
// scrambling protects, and the page never shows them either (forecasts of it still work).
std::string InstrumentJson(int index, const CatalogueBuffer& buffer, bool scrambled) {
  const CatalogueRecord r = DecodeCatalogueRecord(buffer);
  // The same buffer is decoded twice: r supplies the stored local fields as they are, birth the
  // moment from which the utc value is derived.
  const TBirthBlock birth = RecordToBirthBlock(buffer);
  std::string out = "{\"index\": " + std::to_string(index);
  out += ", \"display_name\": " + JsonString(Utf8From1252(r.DisplayName));
  out += ", \"name\": " + JsonString(Utf8From1252(r.Name));
  if (scrambled) return out + ", \"first_trade\": null, \"place\": null}";
  out += ", \"first_trade\": {\"date\": " + JsonString(DateText(r.Year, r.Month, r.Day));
  out += ", \"time\": " + JsonString(ClockText(UnpackSexagesimal(r.LocalTime)));
  out += ", \"zone_hours\": " + ShortestJsonNumber(UnpackSexagesimal(r.Zone));
  out += ", \"utc\": " + JsonString(IsoUtc(BirthToTime(birth))) + "}";
  out += ", \"place\": {\"latitude\": " + ShortestJsonNumber(UnpackSexagesimal(r.Latitude));
  out += ", \"longitude\": " + ShortestJsonNumber(UnpackSexagesimal(r.Longitude)) + "}}";
  return out;
}

// Reads the catalogue files again on each call, so a changed file shows in the next answer.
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

// ---- The forecast ----------------------------------------------------------------------------

struct TForecastCall {
  int Catalogue = 0;
  int Index = 0;
  int Horizon = 0;
  TDate Today;
  std::vector<int> Models;  // into kModels
  bool Picture = false;
  bool Explain = false;  // each sample with the objects that added to it and their events
};

TForecastCall ReadForecastCall(const std::string& query, const TPageSettings& settings) {
  const auto p = ReadParameters(query,
                                {"catalogue", "index", "horizon", "today", "model", "picture", "explain"});
  TForecastCall call;
  call.Catalogue = Choice(Required(p, "catalogue"), "catalogue", 0, 1);
  // The upper bound only keeps the number within an int. The real limit is the record count, known
  // once ForecastAnswer has read the file on the worker.
  call.Index = Choice(Required(p, "index"), "index", 0, 1 << 30);
  call.Horizon = Choice(Required(p, "horizon"), "horizon", 0, 1);
  call.Today = settings.TodayOrLocal();
  if (const std::string* t = Optional(p, "today")) {
    const auto d = ParseIsoDate(*t);
    // A date that parses but lies before year 1 is refused like text that is no date.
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
  if (const std::string* e = Optional(p, "explain")) call.Explain = Choice(*e, "explain", 0, 1) == 1;
  return call;
}

std::string ForecastAnswer(const TForecastCall& call, const TPageSettings& settings) {
  const std::vector<CatalogueBuffer> records =
      ReadCatalogue(settings.BaseDirectory + kCatalogues[call.Catalogue].File);
  // Choice has already excluded negative numbers, so the upper end is enough: with 3 records, 0 to
  // 2 pass and 3 throws.
  if (call.Index >= static_cast<int>(records.size()))
    throw TBadParameter("no such instrument: the catalogue has " + std::to_string(records.size()), "index");
  const CatalogueBuffer& record = records[call.Index];

  TChartSlots slots;
  // Must come before the snapshots and the models, which all take these slots.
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
  // Also the fallback when the shared table returns null. When it did supply snapshots, this
  // vector stays empty and nothing is computed here.
  const std::vector<TPositionSnapshot> own = transits ? std::vector<TPositionSnapshot>{}
                                                      : TransitSnapshots(slots, horizon);
  // Binds to one of the two without copying. The local transits pointer holds the shared table's
  // snapshots until the function returns, so the reference stays valid for every model.
  const std::vector<TPositionSnapshot>& snapshots = transits ? transits->Snapshots : own;
  for (std::size_t k = 0; k < call.Models.size(); ++k) {
    const TModelEntry& model = kModels[call.Models[k]];
    const std::string file = settings.BaseDirectory + model.File;
    // Explained or not, the values come from the one evaluation of the forecast.
    TForecastCurve curve;
    std::vector<TExplainedSample> explained;
    if (call.Explain) {
      explained = ExplainForecast(file, slots, horizon, snapshots);
      // Copied in order, so explained[i] and curve.Values[i] are the same sample; the output loop
      // below and the picture then need only the curve.
      for (const TExplainedSample& s : explained) {
        curve.Times.push_back(s.Time);
        curve.Values.push_back(s.Value);
      }
    } else {
      curve = ForecastValues(file, slots, horizon, snapshots);
    }
    out += k ? ",\n  " : "\n  ";
    out += "{\"model\": " + JsonString(model.Name) + ", \"file\": " + JsonString(model.File) +
           ", \"samples\": [";
    for (std::size_t i = 0; i < curve.Values.size(); ++i) {
      out += (i ? ", " : "") + std::string("{\"time\": ") + JsonString(IsoUtc(curve.Times[i])) +
             ", \"value\": " + ShortestJsonNumber(curve.Values[i]);
      if (call.Explain) out += ", \"objects\": " + ExplainedObjectsJson(explained[i].Objects);
      out += "}";
    }
    out += "]";
    if (call.Picture) {
      // Temp at its caps: no picture (null). Nobody's session holds an API picture: it is
      // removed after the time a page's would be.
      std::string name;
      // Room is asked for before the file is written. Once it is granted, the branches below tell
      // the keeper either Written or NotWritten, and a new branch has to do the same. Without a
      // keeper the picture is saved with no cap.
      if (!settings.Pictures || settings.Pictures->MakeRoom(1)) {
        const TSavedPicture saved = SaveNewPicture(ForecastPicture(curve, horizon), settings.TempFolder(),
                                                   kPicturePrefix, kPictureExtension, settings.PictureNaming);
        name = saved.Name;
        if (!saved.Written) {
          LogServerEvent(TLogLevel::Warning,
                         "picture " + (saved.Attempted.empty() ? std::string("(no name)") : saved.Attempted) +
                             " not written in " + settings.TempFolder() + ": " + saved.Error);
          if (settings.Pictures) settings.Pictures->NotWritten();
        } else if (settings.Pictures) {
          // Reported before SessionEnded, which hands over the same name for later removal.
          settings.Pictures->Written(name, saved.Bytes);
          settings.Pictures->SessionEnded({name});
        }
      }
      // The key appears only when a picture was asked for; if room was refused, name is still
      // empty and the value is null.
      out += ", \"picture\": " +
             (name.empty() ? std::string("null") : JsonString(settings.PublicTempURL + name));
    }
    out += "}";
  }
  return out + "\n ]}\n";
}

}  // namespace

TApiWork ChartCall(const std::string& query, const std::shared_ptr<const TPageSettings>&) {
  // The capture initialiser runs now, on the calling thread, so a bad query throws from here and
  // not from the returned work.
  return [call = ReadChartCall(query)] { return ChartAnswer(call); };
}

TApiWork CataloguesCall(const std::string& query, const std::shared_ptr<const TPageSettings>& settings) {
  // The result is dropped: the call is made for its check of the query against an empty list of
  // names.
  ReadParameters(query, {});
  return [settings] { return CataloguesAnswer(*settings); };
}

TApiWork ForecastCall(const std::string& query, const std::shared_ptr<const TPageSettings>& settings) {
  // Parsing and work use the same settings object, since the closure holds its own shared pointer
  // to it.
  return [call = ReadForecastCall(query, *settings), settings] { return ForecastAnswer(call, *settings); };
}

}  // namespace zora
