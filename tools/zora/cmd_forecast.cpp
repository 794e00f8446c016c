// zora forecast --catalogue FILE (--index N | --all) --model FILE [--today YYYY-MM-DD]
//               [--horizon 0|1] [--gif OUT] [--swiss PATH] [--ephemeris-mode N]
//               [--start-folder DIR] [--explain] [--json | --csv]
// Prints the sample moments (ISO, universal time) and the model values, one per line; with
// --explain each sample is followed by the objects that added to it (largest contribution
// first) and the events behind each; --json and --csv give the same as data. With
// --gif writes the picture the page would show. --all runs every record of the catalogue, each
// under a "# N name" line; --gif then names a folder that receives N.gif per record. The
// charts use the Swiss Ephemeris as the server does by default (Debian's library, found on
// the system's library path), or the one named, or none.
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
#include "model/fundamentals.h"
#include "plot/picture_output.h"

namespace zora::tool {
namespace {

int usage() {
  std::fprintf(stderr,
               "usage: zora forecast --catalogue FILE (--index N | --all) --model FILE\n"
               "                     [--today YYYY-MM-DD] [--horizon 0|1] [--gif OUT]\n"
               "                     [--swiss PATH] [--ephemeris-mode N] [--start-folder DIR]\n"
               "                     [--explain] [--json | --csv]\n"
               "  --index N   record number from 0, as 'zora catalogue list' prints it\n"
               "  --horizon   0: one week, 1: two weeks (default 1, as the page starts)\n"
               "  --today     the date the horizon is centred on (default: today's local date)\n"
               "  --gif OUT   write the picture; with --all OUT is a folder receiving N.gif\n"
               "  --swiss     the Swiss Ephemeris library (default libswe.so.2.0: beside the\n"
               "              program, else on the system's library path); 'none': the series\n"
               "  --ephemeris-mode  what the library gives, 0..2 as in zora chart (default 1)\n"

               "  --start-folder DIR  where Metrics_ts_v7.dat and the folder Fundamentals are\n"
               "              looked for, as in the server's start folder (default: the current folder)\n"
               "  --explain   after each sample, every object that added to its value (contribution\n"
               "              = weight x object value, largest first) and the events behind it\n"
               "  --json      the samples as JSON (with --explain: each with its objects and events)\n"
               "  --csv       the samples as CSV rows time,value (with --explain: one row per event)\n"
               "  --json and --csv take one record (--index N)\n");
  return 2;
}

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

}  // namespace

int cmd_forecast(const Args& args) {
  std::string catalogue, model, gif, start_folder = ".";
  int index = -1, horizon = 1;
  bool all = false, explain = false;
  Output form = Output::Lines;
  TDate today = LocalToday();
  SwissSettings swiss_settings;
  ChartSettings chart_settings = kChartSettings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--all") {
      all = true;
    } else if (a == "--explain") {
      explain = true;
    } else if (a == "--json" || a == "--csv") {
      const Output chosen = a == "--json" ? Output::Json : Output::Csv;
      if (form != Output::Lines && form != chosen) return fail("--json and --csv exclude each other");
      form = chosen;
    } else if (!has_value) {  // NOLINT(bugprone-branch-clone): a flag without its value, like an unknown one
      return usage();
    } else if (a == "--catalogue") {
      catalogue = args[++i];
    } else if (a == "--model") {
      model = args[++i];
    } else if (a == "--gif") {
      gif = args[++i];
    } else if (a == "--start-folder") {
      start_folder = args[++i];
    } else if (a == "--index") {
      if (!ParseInt(args[++i], index) || index < 0) return fail("--index needs a record number from 0");
    } else if (a == "--horizon") {
      if (!ParseInt(args[++i], horizon) || (horizon != 0 && horizon != 1)) return fail("--horizon is 0 or 1");
    } else if (a == "--today") {
      const auto date = ParseIsoDate(args[++i]);
      if (!date) return fail("--today needs a date YYYY-MM-DD");
      today = *date;
    } else if (a == "--swiss") {
      const std::string& v = args[++i];
      swiss_settings.library = v == "none" ? std::string() : v;
    } else if (a == "--ephemeris-mode") {
      int mode = 0;
      if (!ParseInt(args[++i], mode) || mode < 0 || mode > 2) return fail("--ephemeris-mode is 0, 1 or 2");
      chart_settings.EphemerisMode = mode;
    } else {
      return usage();
    }
  }
  if (catalogue.empty() || model.empty() || (all == (index >= 0))) return usage();
  if (all && form != Output::Lines) return fail("--json and --csv take one record (--index N)");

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
