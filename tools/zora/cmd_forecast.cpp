// zora forecast --catalogue FILE (--index N | --all) --model FILE [--model FILE ...]
//               [--today YYYY-MM-DD] [--horizon 0|1] [--gif OUT] [--swiss PATH]
//               [--ephemeris-mode N] [--start-folder DIR] [--threads N] [--explain] [--json | --csv]
// Prints the sample moments (ISO, universal time) and the model values, one per line; with
// --explain each sample is followed by the objects that added to it (largest contribution
// first) and the events behind each; --json and --csv give the same as data. With
// --gif writes the picture the page would show. --all runs every record of the catalogue, each
// under a "# N name" line, on every core (--threads), the transit positions that do not depend
// on the place computed once for all records; --gif then names a folder that receives N.gif per
// record. With several models (not explained), each model's lines follow a "## FILE" line, in the
// order given, and the pictures are N.K.gif (K the model's place from 0; with --index OUT.gif
// becomes OUT.K.gif); with one, the output is as it has always been. The charts use the Swiss
// Ephemeris as the server does by default (Debian's library, found on the system's library
// path), or the one named, or none.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "astro/chart_compute.h"
#include "astro/planetary_time_series.h"
#include "astro/point_names.h"
#include "astro/swiss_ephemeris.h"
#include "astro/time_scales.h"
#include "base/json_text.h"
#include "catalogue/catalogue_reader.h"
#include "commands.h"
#include "forecast/forecast_explain.h"
#include "forecast/forecast_run.h"
#include "forecast/screening.h"
#include "model/fundamentals.h"
#include "options.h"
#include "plot/picture_output.h"

namespace zora::tool {

const char kForecastUsage[] =
    "usage: zora forecast --catalogue FILE (--index N | --all) --model FILE [--model FILE ...]\n"
    "                     [--today YYYY-MM-DD] [--horizon 0|1] [--gif OUT]\n"
    "                     [--swiss PATH] [--ephemeris-mode N] [--start-folder DIR]\n"
    "                     [--threads N] [--explain] [--json | --csv]\n"
    "  --index N   record number from 0, as 'zora catalogue list' prints it\n"
    "  --model     with several, each model's lines follow a '## FILE' line, in order\n"
    "  --horizon   0: one week, 1: two weeks (default 1, as the page starts)\n"
    "  --today     the date the horizon is centred on (default: today's local date)\n"
    "  --gif OUT   write the picture; with --all OUT is a folder receiving N.gif\n"
    "              (with several models N.K.gif and OUT.K.gif, K the model's place from 0)\n"
    "  --swiss     the Swiss Ephemeris library (default libswe.so.2.0: beside the\n"
    "              program, else on the system's library path); 'none': the series\n"
    "  --ephemeris-mode  what the library gives, 0..2 as in zora chart (default 1)\n"
    "  --start-folder DIR  where Metrics_ts_v7.dat and the folder Fundamentals are\n"
    "              looked for, as in the server's start folder (default: the current folder)\n"
    "  --threads N  threads for --all (default 0: one per core)\n"
    "  --explain   after each sample, every object that added to its value (contribution\n"
    "              = weight x object value, largest first) and the events behind it\n"
    "  --json      the samples as JSON (with --explain: each with its objects and events)\n"
    "  --csv       the samples as CSV rows time,value (with --explain: one row per event)\n"
    "  --json and --csv take one record (--index N); --explain, --json and --csv one model\n";

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "zora forecast: %s\n", message.c_str());
  return 1;
}

// The module-wide data stores of a run, as the server starts them, freed when the run ends.
struct DataStores {
  explicit DataStores(const std::string& start_folder) {
    CreatePlanetaryStore(start_folder, [](const std::string& message) {
      std::fprintf(stderr, "zora forecast: %s\n", message.c_str());
    });
    StartFundamentals(start_folder);
  }
  ~DataStores() {
    FreeFundamentals();
    FreePlanetaryStore();
  }
};

// ISO 8601 in universal time, to the second.
std::string IsoTime(double century_time) {
  const CalendarMoment m = TimeToCalendar(century_time);
  double seconds = std::round(m.hours * 3600.0);
  const int h = static_cast<int>(seconds / 3600);
  seconds -= h * 3600.0;
  const int min = static_cast<int>(seconds / 60);
  const int s = static_cast<int>(seconds - min * 60.0);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", m.year, m.month, m.day, h, min, s);
  return text;
}

// A CSV field: quoted (quotes doubled) when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The number as it reads back exactly; empty for a missing one.
std::string CsvNumber(double v) {
  const std::string text = ShortestJsonNumber(v);
  return text == "null" ? std::string() : text;
}

std::string BodiesText(const TExplainedEvent& e) {
  std::string out;
  for (std::size_t i = 0; i < e.Bodies.size(); ++i) {
    const char* name = PointName(e.Bodies[i].Point);
    out += (i ? ";" : "") + std::string(e.Bodies[i].Transit ? "transit " : "natal ") +
           (name ? name : std::to_string(e.Bodies[i].Point));
  }
  return out;
}

enum class Output { Lines, Json, Csv };

// The 50 samples (each with its objects when explained) in the chosen form.
void PrintSamples(const std::vector<TExplainedSample>& samples, bool explain, Output form) {
  if (form == Output::Json) {
    std::printf("{\"samples\": [");
    for (std::size_t k = 0; k < samples.size(); ++k) {
      const TExplainedSample& s = samples[k];
      std::printf("%s\n  {\"time\": %s, \"value\": %s", k ? "," : "", JsonString(IsoTime(s.Time)).c_str(),
                  ShortestJsonNumber(s.Value).c_str());
      if (explain) std::printf(", \"objects\": %s", ExplainedObjectsJson(s.Objects).c_str());
      std::printf("}");
    }
    std::printf("\n]}\n");
    return;
  }
  if (form == Output::Csv) {
    std::printf(explain ? "time,value,object,caption,kind,weight,object_value,contribution,hits,event,bodies,"
                          "aspect,orb,strength,measure,text\n"
                        : "time,value\n");
    for (const TExplainedSample& s : samples) {
      const std::string head = IsoTime(s.Time) + "," + CsvNumber(s.Value);
      if (!explain || s.Objects.empty()) {
        std::printf("%s%s\n", head.c_str(), explain ? ",,,,,,,,,,,,,," : "");
        continue;
      }
      for (const TExplainedObject& o : s.Objects) {
        const std::string object = head + "," + std::to_string(o.Index) + "," + CsvField(o.Caption) + "," +
                                   std::to_string(o.Kind) + "," + CsvNumber(o.Weight) + "," +
                                   CsvNumber(o.ObjectValue) + "," + CsvNumber(o.Contribution) + "," +
                                   std::to_string(o.Hits);
        if (o.Events.empty()) std::printf("%s,,,,,,,\n", object.c_str());
        for (std::size_t j = 0; j < o.Events.size(); ++j) {
          const TExplainedEvent& e = o.Events[j];
          std::printf("%s,%zu,%s,%s,%s,%s,%s,%s\n", object.c_str(), j + 1, CsvField(BodiesText(e)).c_str(),
                      e.AspectType ? std::to_string(e.AspectType).c_str() : "", CsvNumber(e.Orb).c_str(),
                      CsvNumber(e.Strength).c_str(), CsvNumber(e.Measure).c_str(), CsvField(e.Text).c_str());
        }
      }
    }
    return;
  }
  for (const TExplainedSample& s : samples) {
    std::printf("%s %.9g\n", IsoTime(s.Time).c_str(), s.Value);
    if (!explain) continue;
    for (const TExplainedObject& o : s.Objects) {
      std::printf("  %+.9g  %s (object %d, weight %.9g x value %.9g)\n", o.Contribution, o.Caption.c_str(),
                  o.Index + 1, o.Weight, o.ObjectValue);
      for (const TExplainedEvent& e : o.Events) std::printf("      %s\n", e.Text.c_str());
    }
  }
}

bool ParseInt(const std::string& text, int& out) {
  try {
    std::size_t used = 0;
    out = std::stoi(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

// The values (and pictures) of one record or every record by every model, screened on every core.
int Screen(TBDFileLoader& loader, const std::string& catalogue, int count, bool all, int index,
           const std::vector<std::string>& models, const std::string& gif, int threads,
           const TForecastHorizon& h) {
  std::vector<CatalogueBuffer> records;
  for (int i = 0; i < count; ++i) {
    CatalogueBuffer record{};
    if (loader.Read(record) != 0) return fail(catalogue + ": cannot read record " + std::to_string(i));
    if (all || i == index) records.push_back(record);
    if (!all && i == index) break;
  }
  const bool several = models.size() > 1;
  // The picture of record `number` and model k.
  auto picture_file = [&](int number, std::size_t k) {
    std::filesystem::path out = all ? std::filesystem::path(gif) / (std::to_string(number) + ".gif")
                                    : std::filesystem::path(gif);
    if (several)
      out.replace_filename(out.stem().string() + "." + std::to_string(k) + out.extension().string());
    return out.string();
  };
  if (all && !gif.empty()) std::filesystem::create_directories(gif);
  // The pictures are written by the workers as each record is done; the first failure is reported.
  std::vector<std::string> unwritten(records.size());
  auto write_pictures = [&](std::size_t r, const TScreenedInstrument& result) {
    if (gif.empty()) return;
    const int number = all ? static_cast<int>(r) : index;
    for (std::size_t k = 0; k < result.Curves.size() && unwritten[r].empty(); ++k) {
      const std::string out = picture_file(number, k);
      try {
        if (!SaveAsGif(ForecastPicture(result.Curves[k], h), out)) unwritten[r] = out;
      } catch (const std::exception&) {
        unwritten[r] = out;
      }
    }
  };
  const std::vector<TScreenedInstrument> results = ScreenCatalogue(
      records, models, h, all ? static_cast<unsigned>(threads) : 1u, write_pictures);
  // Every curve has the horizon's 50 sample moments: their texts are made once.
  std::vector<std::string> sample_texts;
  for (int n = 1; n <= kForecastSamples; ++n) sample_texts.push_back(IsoTime(ForecastSampleTime(h, n)));
  auto time_text = [&](std::size_t n, double t) {
    return n < sample_texts.size() && t == ForecastSampleTime(h, static_cast<int>(n) + 1) ? sample_texts[n]
                                                                                          : IsoTime(t);
  };
  std::string text;
  for (std::size_t r = 0; r < results.size(); ++r) {
    const int number = all ? static_cast<int>(r) : index;
    if (!results[r].Error.empty()) {
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
      return fail(results[r].Error);
    }
    if (all) text += "# " + std::to_string(number) + " " + DisplayNameOf(records[r]) + "\n";
    for (std::size_t k = 0; k < results[r].Curves.size(); ++k) {
      if (several) text += "## " + models[k] + "\n";
      const TForecastCurve& curve = results[r].Curves[k];
      for (std::size_t n = 0; n < curve.Times.size(); ++n) {
        char value[40];
        std::snprintf(value, sizeof value, " %.9g\n", curve.Values[n]);
        text += time_text(n, curve.Times[n]);
        text += value;
      }
    }
    if (!unwritten[r].empty()) {
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
      return fail("cannot write " + unwritten[r]);
    }
    if (text.size() > (1u << 20)) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      text.clear();
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int cmd_forecast(const Args& args) {
  std::string catalogue, gif, start_folder = ".";
  std::vector<std::string> models;
  int index = -1, horizon = 1, threads = 0;
  bool all = false, explain = false;
  Output form = Output::Lines;
  TDate today = LocalToday();
  SwissSettings swiss_settings;
  ChartSettings chart_settings = kChartSettings;
  const ParsedOptions o = ParseOptions(args, {{"--catalogue", "FILE"},
                                              {"--index", "N"},
                                              {"--all", ""},
                                              {"--model", "FILE"},
                                              {"--today", "YYYY-MM-DD"},
                                              {"--horizon", "0|1"},
                                              {"--gif", "OUT"},
                                              {"--swiss", "PATH"},
                                              {"--ephemeris-mode", "N"},
                                              {"--start-folder", "DIR"},
                                              {"--threads", "N"},
                                              {"--explain", ""},
                                              {"--json", ""},
                                              {"--csv", ""}});
  if (!o.positional.empty()) throw UsageError("unexpected argument '" + o.positional.front() + "'");
  for (const auto& [a, v] : o.items) {
    if (a == "--all") {
      all = true;
    } else if (a == "--explain") {
      explain = true;
    } else if (a == "--json" || a == "--csv") {
      const Output chosen = a == "--json" ? Output::Json : Output::Csv;
      if (form != Output::Lines && form != chosen) throw UsageError("--json and --csv exclude each other");
      form = chosen;
    } else if (a == "--catalogue") {
      catalogue = v;
    } else if (a == "--model") {
      models.push_back(v);
    } else if (a == "--gif") {
      gif = v;
    } else if (a == "--start-folder") {
      start_folder = v;
    } else if (a == "--index") {
      if (!ParseInt(v, index) || index < 0) throw UsageError("--index needs a record number from 0");
    } else if (a == "--threads") {
      if (!ParseInt(v, threads) || threads < 0) throw UsageError("--threads needs a number from 0");
    } else if (a == "--horizon") {
      if (!ParseInt(v, horizon) || (horizon != 0 && horizon != 1)) throw UsageError("--horizon is 0 or 1");
    } else if (a == "--today") {
      const auto date = ParseIsoDate(v);
      if (!date) throw UsageError("--today needs a date YYYY-MM-DD");
      today = *date;
    } else if (a == "--swiss") {
      swiss_settings.library = v == "none" ? std::string() : v;
    } else if (a == "--ephemeris-mode") {
      int mode = 0;
      if (!ParseInt(v, mode) || mode < 0 || mode > 2) throw UsageError("--ephemeris-mode is 0, 1 or 2");
      chart_settings.EphemerisMode = mode;
    }
  }
  if (catalogue.empty() || models.empty()) throw UsageError("--catalogue and --model are required");
  if (all == (index >= 0)) throw UsageError("give --index N or --all");
  if (all && form != Output::Lines) throw UsageError("--json and --csv take one record (--index N)");
  const bool explained = explain || form != Output::Lines;
  if (explained && models.size() > 1) throw UsageError("--explain, --json and --csv take one model");

  TBDFileLoader loader;
  if (!loader.Open(catalogue)) return fail("cannot open " + catalogue);
  const int count = loader.Count();
  if (!all && index >= count)
    return fail(catalogue + " has " + std::to_string(count) + " records (0.." + std::to_string(count - 1) +
                ")");

  // The process's ephemeris, as the server sets it up at its start.
  SetProcessChartSettings(chart_settings);
  if (!LoadSwissEphemeris(swiss_settings) && !swiss_settings.library.empty())
    std::fprintf(stderr, "zora forecast: Swiss Ephemeris '%s' not loaded; using the series alone\n",
                 swiss_settings.library.c_str());

  const TForecastHorizon h = ForecastHorizon(today, horizon);
  const DataStores stores(start_folder);
  if (!explained) return Screen(loader, catalogue, count, all, index, models, gif, threads, h);
  const std::string& model = models.front();
  TChartSlots slots;
  for (int i = 0; i < count; ++i) {
    CatalogueBuffer record{};
    if (loader.Read(record) != 0) return fail(catalogue + ": cannot read record " + std::to_string(i));
    if (!all && i != index) continue;
    ComputeNatalChart(slots, record);
    // Explained or not, the values come from the one evaluation of the forecast.
    TForecastCurve curve;
    std::vector<TExplainedSample> samples;
    if (explain) {
      samples = ExplainForecast(model, slots, h, TransitSnapshots(slots, h));
      for (const TExplainedSample& s : samples) {
        curve.Times.push_back(s.Time);
        curve.Values.push_back(s.Value);
      }
    } else {
      curve = ForecastValues(model, slots, h);
      for (std::size_t k = 0; k < curve.Times.size(); ++k)
        samples.push_back({curve.Times[k], curve.Values[k], {}});
    }
    if (all) std::printf("# %d %s\n", i, DisplayNameOf(record).c_str());
    PrintSamples(samples, explain, form);
    if (!gif.empty()) {
      const std::string out = all ? (std::filesystem::path(gif) / (std::to_string(i) + ".gif")).string()
                                  : gif;
      if (all) std::filesystem::create_directories(gif);
      if (!SaveAsGif(ForecastPicture(curve, h), out)) return fail("cannot write " + out);
    }
    if (!all) break;
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace zora::tool
