// zora series write OUT --record F,A,B VALUES [--record F,A,B VALUES ...]
// zora series list FILE
// zora fundamentals convert IN.csv OUT.fnd
// Makes the data files that the time-series and fundamentals events read: a planetary time
// series file ("Metrics_ts_v7.dat") with chosen families and index pairs, and a continuous
// fundamentals series (.fnd) from a CSV of dated values.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "astro/planetary_time_series.h"
#include "astro/time_scales.h"
#include "commands.h"
#include "model/fundamental_files.h"
#include "options.h"

namespace zora::tool {

const char kSeriesUsage[] =
    "usage: zora series write OUT --record FAMILY,A,B VALUES [--record ... VALUES]\n"
    "       zora series list FILE\n"
    "  FAMILY 0..2 and the index pair A,B (0..9) of each record; VALUES one of\n"
    "    --constant V            every sample V\n"
    "    --line V0,RATE          V0 + RATE * days since 1899-12-31 12:00 UT\n"
    "    --sine AMP,PERIOD,PHASE AMP * sin(360 * days / PERIOD + PHASE) (degrees)\n"
    "    --csv FILE              lines WHEN,VALUE (WHEN YYYY-MM-DD[THH:MM[:SS]] UT)\n"
    "                            set the nearest half-day sample; the others have no value\n"
    "  OUT is written whole or not at all; its usual name is Metrics_ts_v7.dat in the\n"
    "  start folder.\n";

const char kFundamentalsUsage[] =
    "usage: zora fundamentals convert IN.csv OUT.fnd\n"
    "  IN.csv: lines WHEN,VALUE (WHEN YYYY-MM-DD[THH:MM[:SS]] UT, increasing); '#' starts\n"
    "  a comment line. OUT.fnd goes into the folder Fundamentals of the start folder; its\n"
    "  name up to the first '.' is the series name that models ask for.\n";

namespace {

int fail(const char* command, const std::string& message) {
  std::fprintf(stderr, "zora %s: %s\n", command, message.c_str());
  return 1;
}

// Numbers separated by commas, exactly `count` of them.
bool ParseNumbers(const std::string& text, std::size_t count, std::vector<double>& out) {
  out.clear();
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    try {
      std::size_t used = 0;
      out.push_back(std::stod(part, &used));
      if (used != part.size()) return false;
    } catch (...) {
      return false;
    }
  }
  return out.size() == count;
}

// YYYY-MM-DD, optionally followed by T or a blank and HH:MM[:SS], in universal time.
bool ParseMoment(const std::string& text, double& century_time) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  const char* p = text.c_str();
  if (std::sscanf(p, "%d-%d-%d%n", &y, &mo, &d, &used) != 3) return false;
  p += used;
  if (*p == 'T' || *p == ' ') {
    ++p;
    int n = std::sscanf(p, "%d:%d%n:%d%n", &h, &mi, &used, &s, &used);
    if (n < 2) return false;
    p += used;
  }
  while (*p == ' ' || *p == '\r') ++p;
  if (*p != '\0') return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    return false;
  century_time = CalendarToTime(y, mo, d, h + mi / 60.0 + s / 3600.0);
  return true;
}

struct DatedValue {
  int line;
  double time;
  double value;
};

// The WHEN,VALUE lines of a CSV (comments and blank lines skipped); false with a message naming
// the line when one cannot be read.
bool ReadDatedValues(const std::string& file, std::vector<DatedValue>& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot open " + file;
    return false;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t comma = line.find(',');
    DatedValue v{n, 0, 0};
    std::vector<double> number;
    if (comma == std::string::npos || !ParseMoment(line.substr(0, comma), v.time) ||
        !ParseNumbers(line.substr(comma + 1), 1, number) || !std::isfinite(number[0])) {
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation): error path
      error = file + ":" + std::to_string(n) + ": not WHEN,VALUE: " + line;
      return false;
    }
    v.value = number[0];
    out.push_back(v);
  }
  return true;
}

// Writes the bytes to a fresh file beside `out` and renames it into place.
bool WriteWhole(const std::string& out, const char* data, std::size_t size) {
  const std::string temporary = out + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file.write(data, static_cast<std::streamsize>(size)) || !file.flush()) {
      std::filesystem::remove(temporary);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, out, ec);
  if (ec) std::filesystem::remove(temporary);
  return !ec;
}

struct RecordPlan {
  int family = 0, a = 0, b = 0;
  std::vector<double> samples;
  bool has_values = false;
};

int series_write(const ParsedOptions& o) {
  if (o.positional.size() != 2) throw UsageError("write takes one output file");
  const std::string& out = o.positional[1];
  std::vector<RecordPlan> plans;
  std::vector<double> n;
  for (const auto& [a, v] : o.items) {
    if (a == "--record") {
      if (!ParseNumbers(v, 3, n)) return fail("series", "--record needs FAMILY,A,B");
      RecordPlan plan;
      plan.family = static_cast<int>(n[0]);
      plan.a = static_cast<int>(n[1]);
      plan.b = static_cast<int>(n[2]);
      if (plan.family < 0 || plan.family > 2 || plan.a < 0 || plan.a > 9 || plan.b < 0 || plan.b > 9 ||
          n[0] != plan.family || n[1] != plan.a || n[2] != plan.b)
        return fail("series", "--record " + v + ": the family is 0..2 and the indices 0..9");
      plan.samples.assign(kPlanetarySampleCount, 1e10);
      plans.push_back(std::move(plan));
      continue;
    }
    if (plans.empty() || plans.back().has_values) return fail("series", a + " needs a --record before it");
    RecordPlan& plan = plans.back();
    auto fill = [&](auto value_of_days) {
      for (int j = 0; j < kPlanetarySampleCount; ++j)
        plan.samples[j] = value_of_days(PlanetarySampleInstant(j) / kOneDay);
    };
    if (a == "--constant") {
      if (!ParseNumbers(v, 1, n)) return fail("series", "--constant needs a number");
      fill([c = n[0]](double) { return c; });
    } else if (a == "--line") {
      if (!ParseNumbers(v, 2, n)) return fail("series", "--line needs V0,RATE");
      fill([v0 = n[0], rate = n[1]](double days) { return v0 + rate * days; });
    } else if (a == "--sine") {
      if (!ParseNumbers(v, 3, n) || n[1] == 0)
        return fail("series", "--sine needs AMP,PERIOD,PHASE with a period");
      fill([amp = n[0], period = n[1], phase = n[2]](double days) {
        return amp * std::sin((360.0 * days / period + phase) * 3.14159265358979323846 / 180.0);
      });
    } else if (a == "--csv") {
      std::vector<DatedValue> values;
      std::string error;
      if (!ReadDatedValues(v, values, error)) return fail("series", error);
      for (const DatedValue& d : values) {
        const double j = std::round((d.time - kPlanetaryGridOrigin) / kPlanetaryGridStep) + 2;
        if (!(j >= 0 && j < kPlanetarySampleCount))
          return fail("series", v + ":" + std::to_string(d.line) + ": outside the series' years 1883..2031");
        plan.samples[static_cast<std::size_t>(j)] = d.value;
      }
    }
    plan.has_values = true;
  }
  if (plans.empty()) return fail("series", "no --record given");
  for (const RecordPlan& plan : plans)
    if (!plan.has_values)
      return fail("series", "--record " + std::to_string(plan.family) + "," + std::to_string(plan.a) + "," +
                                std::to_string(plan.b) + " has no values");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(plans.size() * kPlanetaryRecordBytes);
  for (const RecordPlan& plan : plans) {
    const std::vector<std::uint8_t> record = PlanetaryRecordBytes(plan.a, plan.b, plan.family, plan.samples);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  if (!WriteWhole(out, reinterpret_cast<const char*>(bytes.data()), bytes.size()))
    return fail("series", "cannot write " + out);
  std::printf("%s: %zu records\n", out.c_str(), plans.size());
  return 0;
}

int series_list(const ParsedOptions& o) {
  if (o.positional.size() != 2 || !o.items.empty()) throw UsageError("list takes one series file");
  const std::string& file = o.positional[1];
  TPlanetary_T store(
      file, [](const std::string& message) { std::fprintf(stderr, "zora series: %s\n", message.c_str()); });
  store.LoadSeries();  // throws on a file cut short
  if (!store.Loaded()) return 1;
  std::printf("%s: %zu records\n", file.c_str(), store.RecordCount());
  for (std::size_t i = 0; i < store.RecordCount(); ++i) {
    const std::uint8_t* r = store.Record(i);
    auto int32 = [&](int at) {
      return static_cast<std::int32_t>(std::uint32_t{r[at]} | std::uint32_t{r[at + 1]} << 8 |
                                       std::uint32_t{r[at + 2]} << 16 | std::uint32_t{r[at + 3]} << 24);
    };
    const std::int32_t first = int32(0), second = int32(4), family = int32(8);
    const bool in_index = family >= 0 && family <= 2 && first >= 0 && first <= 9 && second >= 0 &&
                          second <= 9 &&
                          store.SeriesIndex(family, first, second) == static_cast<std::int32_t>(i);
    std::printf("%zu family %d indices %d %d%s\n", i, family, first, second,
                in_index ? "" : " (not used: replaced by a later record or out of range)");
  }
  return 0;
}

}  // namespace

int cmd_series(const Args& args) {
  const ParsedOptions o = ParseOptions(args, {{"--record", "FAMILY,A,B"},
                                              {"--constant", "V"},
                                              {"--line", "V0,RATE"},
                                              {"--sine", "AMP,PERIOD,PHASE"},
                                              {"--csv", "FILE"}});
  if (o.positional.empty()) throw UsageError("no action given (write or list)");
  if (o.positional[0] == "write") return series_write(o);
  if (o.positional[0] == "list") return series_list(o);
  throw UsageError("unknown action '" + o.positional[0] + "'");
}

int cmd_fundamentals(const Args& in) {
  const ParsedOptions o = ParseOptions(in, {});
  const std::vector<std::string>& args = o.positional;
  if (args.empty() || args[0] != "convert") throw UsageError("no action given (convert)");
  if (args.size() != 3) throw UsageError("convert takes IN.csv and OUT.fnd");
  std::vector<DatedValue> values;
  std::string error;
  if (!ReadDatedValues(args[1], values, error)) return fail("fundamentals", error);
  std::vector<std::pair<double, double>> samples;
  for (const DatedValue& v : values) {
    if (!samples.empty() && v.time <= samples.back().first)
      return fail("fundamentals", args[1] + ":" + std::to_string(v.line) + ": the times must increase");
    samples.emplace_back(v.time, v.value);
  }
  const std::string bytes = ContinuousSeriesBytes(samples);
  if (!WriteWhole(args[2], bytes.data(), bytes.size()))
    return fail("fundamentals", "cannot write " + args[2]);
  std::printf("%s: series %s, %zu samples\n", args[2].c_str(), SeriesNameOfFile(args[2]).c_str(),
              samples.size());
  return 0;
}

}  // namespace zora::tool
