// zora backtest --catalogue FILE --index N --model FILE --prices CSV [--column NAME]
//               [--start DATE] [--from DATE] [--to DATE] [--split DATE] [--lead DAYS]
//               [--shuffles N] [--seed N] [--json] [--gif OUT] [--csv OUT] [--swiss PATH]
//               [--ephemeris-mode N]
// Scores a model's forecast curve against daily prices (src/forecast/backtest.h says how) and
// prints a table, or the same as JSON; --gif draws the price and forecast curves; --csv writes
// the curve that was scored, day by day. Progress goes
// to standard error when the run takes longer than a second.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "astro/chart_compute.h"
#include "astro/swiss_ephemeris.h"
#include "astro/time_scales.h"
#include "base/json_text.h"
#include "base/no_value.h"
#include "base/windows1252.h"
#include "catalogue/catalogue_reader.h"
#include "commands.h"
#include "forecast/backtest.h"
#include "forecast/forecast_run.h"
#include "forecast/price_series.h"
#include "options.h"
#include "plot/backtest_picture.h"
#include "plot/picture_output.h"

namespace zora::tool {

const char kBacktestUsage[] =
    "usage: zora backtest --catalogue FILE --index N --model FILE --prices CSV\n"
    "                     [--column NAME] [--start DATE] [--from DATE] [--to DATE]\n"
    "                     [--split DATE] [--lead DAYS] [--shuffles N] [--seed N]\n"
    "                     [--json] [--gif OUT] [--csv OUT] [--swiss PATH] [--ephemeris-mode N]\n"
    "  --prices CSV   daily prices: date,<columns> or business_day,<columns>\n"
    "  --column NAME  the price column (default: 'close', or the only one)\n"
    "  --start DATE   the date of business day 0 (business_day files)\n"
    "  --from, --to   the period (default: the whole file)\n"
    "  --split DATE   score before it (in sample) and from it on (out of sample) too\n"
    "  --lead DAYS    trading days ahead for the direction score (default 5)\n"
    "  --shuffles N   random circular shifts of the baseline (default 1000)\n"
    "  --seed N       the shifts' random seed (default 1)\n"
    "  --json         print JSON instead of the table\n"
    "  --gif OUT      draw the price and the forecast curve\n"
    "  --csv OUT      write date,forecast,price,detrended_log_price, one row per trading day\n"
    "                 (the detrended log price is empty within 10 days of either end)\n"
    "  --swiss, --ephemeris-mode  as in zora forecast\n";

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "zora backtest: %s\n", message.c_str());
  return 1;
}

bool ParseInt(const std::string& text, long long& out) {
  try {
    std::size_t used = 0;
    out = std::stoll(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

// Progress on standard error, shown only once the run has taken more than a second.
class Progress {
 public:
  void operator()(std::string_view stage, std::size_t done, std::size_t total) {
    const auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    shown_ = true;
    std::fprintf(stderr, "\rzora backtest: %.*s %zu/%zu   ", static_cast<int>(stage.size()), stage.data(),
                 done, total);
    std::fflush(stderr);
  }
  ~Progress() {
    if (shown_) std::fprintf(stderr, "\n");
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  bool shown_ = false;
};

std::string Fixed(double x, int decimals = 3) {
  if (std::isnan(x)) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return text;
}

std::string JsonNumber(double x) {
  if (!std::isfinite(x)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}

struct Report {
  std::string instrument, catalogue, model, prices, column;
  int index = 0;
  std::optional<TDate> business_day_0;
  std::vector<TDate> days;
  std::optional<TDate> split;
  TBacktestOptions options;
  TBacktestScores scores;
};

const char* const kScoreNames[] = {"direction agreement", "rank correlation", "turning points"};
const char* const kScoreKeys[] = {"direction", "correlation", "turning_points"};

const TScore& ScoreOf(const TSegmentScores& s, int k) {
  return k == 0 ? s.Direction : k == 1 ? s.Correlation : s.Turning;
}

std::string BusinessTimeNote(const Report& r) {
  return r.prices + " carries no calendar dates: business day 0 is taken as " + IsoDate(*r.business_day_0) +
         " and the days as consecutive weekdays (holidays are not known), so late dates may be off by a few "
         "days";
}

void PrintTable(const Report& r) {
  std::printf("%s (record %d of %s), model %s\n", r.instrument.c_str(), r.index, r.catalogue.c_str(),
              r.model.c_str());
  std::printf("prices %s, column %s: %s .. %s, %zu trading days\n", r.prices.c_str(), r.column.c_str(),
              IsoDate(r.days.front()).c_str(), IsoDate(r.days.back()).c_str(), r.days.size());
  if (r.business_day_0) std::printf("note: %s\n", BusinessTimeNote(r).c_str());
  std::printf("lead %d trading days; baseline: %d circular shifts of at least %d trading days, seed %llu\n\n",
              r.options.Lead, r.options.Shifts, kMinimumShift,
              static_cast<unsigned long long>(r.options.Seed));
  std::printf("%-36s %-20s %7s %6s %9s %8s\n", "period", "score", "value", "count", "baseline", "p-value");
  for (const TSegmentScores& s : r.scores.Segments) {
    const std::string period = s.Name + " " + IsoDate(r.days[s.First]) + ".." + IsoDate(r.days[s.End - 1]);
    for (int k = 0; k < 3; ++k) {
      const TScore& score = ScoreOf(s, k);
      std::printf("%-36s %-20s %7s %6d %9s %8s\n", k == 0 ? period.c_str() : "", kScoreNames[k],
                  Fixed(score.Value).c_str(), score.Count, Fixed(score.BaselineMedian).c_str(),
                  Fixed(score.PValue).c_str());
    }
  }
  std::printf(
      "\nbaseline: the median score of the shifted curves; p-value: the share of shifts that\n"
      "score at least as well (small: the alignment beats chance; about 0.5: it does not)\n");
}

void PrintJson(const Report& r) {
  std::string out = "{\n";
  out += "  \"instrument\": " + JsonString(r.instrument) + ",\n";
  out += "  \"catalogue\": " + JsonString(r.catalogue) + ",\n";
  out += "  \"index\": " + std::to_string(r.index) + ",\n";
  out += "  \"model\": " + JsonString(r.model) + ",\n";
  out += "  \"prices\": " + JsonString(r.prices) + ",\n";
  out += "  \"column\": " + JsonString(r.column) + ",\n";
  out += "  \"business_day_0\": " + (r.business_day_0 ? JsonString(IsoDate(*r.business_day_0)) : "null") +
         ",\n";
  out += "  \"note\": " + (r.business_day_0 ? JsonString(BusinessTimeNote(r)) : "null") + ",\n";
  out += "  \"from\": " + JsonString(IsoDate(r.days.front())) + ",\n";
  out += "  \"to\": " + JsonString(IsoDate(r.days.back())) + ",\n";
  out += "  \"trading_days\": " + std::to_string(r.days.size()) + ",\n";
  out += "  \"split\": " + (r.split ? JsonString(IsoDate(*r.split)) : "null") + ",\n";
  out += "  \"lead\": " + std::to_string(r.options.Lead) + ",\n";
  out += "  \"shifts\": " + std::to_string(r.options.Shifts) + ",\n";
  out += "  \"minimum_shift\": " + std::to_string(kMinimumShift) + ",\n";
  out += "  \"seed\": " + std::to_string(r.options.Seed) + ",\n";
  out += "  \"periods\": [";
  for (std::size_t i = 0; i < r.scores.Segments.size(); ++i) {
    const TSegmentScores& s = r.scores.Segments[i];
    out += i ? ",\n" : "\n";
    out += "    {\"name\": " + JsonString(s.Name) + ", \"from\": " + JsonString(IsoDate(r.days[s.First])) +
           ", \"to\": " + JsonString(IsoDate(r.days[s.End - 1])) +
           ", \"trading_days\": " + std::to_string(s.End - s.First) + ",\n     \"scores\": {";
    for (int k = 0; k < 3; ++k) {
      const TScore& score = ScoreOf(s, k);
      out += k ? ",\n                " : "";
      out += JsonString(kScoreKeys[k]) + ": {\"value\": " + JsonNumber(score.Value) +
             ", \"count\": " + std::to_string(score.Count) +
             ", \"baseline_median\": " + JsonNumber(score.BaselineMedian) +
             ", \"p_value\": " + JsonNumber(score.PValue) + "}";
    }
    out += "}}";
  }
  out += "\n  ]\n}\n";
  std::fputs(out.c_str(), stdout);
}

// The scored curve, day by day: the forecast value, the price and the detrended log price the
// correlation reads (empty where it has none), each number as it reads back exactly.
bool WriteCurveCsv(const std::string& file, const std::vector<TDate>& days,
                   const std::vector<double>& forecast, const std::vector<double>& prices) {
  const std::vector<double> detrended = DetrendedLogPrice(prices);
  auto number = [](double v) {
    return IsMissing(v) || !std::isfinite(v) ? std::string() : ShortestJsonNumber(v);
  };
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "date,forecast,price,detrended_log_price\n";
  for (std::size_t k = 0; k < days.size(); ++k)
    out << IsoDate(days[k]) << ',' << number(forecast[k]) << ',' << number(prices[k]) << ','
        << number(detrended[k]) << '\n';
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int cmd_backtest(const Args& args) {
  std::string catalogue, model, prices_file, gif, csv_out;
  long long index = -1, lead = 5, shifts = 1000, seed = static_cast<long long>(kDefaultBacktestSeed);
  bool json = false;
  TPriceCsvOptions csv;
  std::optional<TDate> from, to, split;
  SwissSettings swiss_settings;
  ChartSettings chart_settings = kChartSettings;
  const ParsedOptions o = ParseOptions(args, {{"--catalogue", "FILE"},
                                              {"--index", "N"},
                                              {"--model", "FILE"},
                                              {"--prices", "CSV"},
                                              {"--column", "NAME"},
                                              {"--start", "DATE"},
                                              {"--from", "DATE"},
                                              {"--to", "DATE"},
                                              {"--split", "DATE"},
                                              {"--lead", "DAYS"},
                                              {"--shuffles", "N"},
                                              {"--seed", "N"},
                                              {"--json", ""},
                                              {"--gif", "OUT"},
                                              {"--csv", "OUT"},
                                              {"--swiss", "PATH"},
                                              {"--ephemeris-mode", "N"}});
  if (!o.positional.empty()) throw UsageError("unexpected argument '" + o.positional.front() + "'");
  for (const auto& item : o.items) {
    const std::string& a = item.first;
    const std::string& v = item.second;
    auto date_value = [&](std::optional<TDate>& out) {
      out = ParseIsoDate(v);
      return out.has_value();
    };
    if (a == "--json") {
      json = true;
    } else if (a == "--catalogue") {
      catalogue = v;
    } else if (a == "--model") {
      model = v;
    } else if (a == "--prices") {
      prices_file = v;
    } else if (a == "--column") {
      csv.Column = v;
    } else if (a == "--gif") {
      gif = v;
    } else if (a == "--csv") {
      csv_out = v;
    } else if (a == "--index") {
      if (!ParseInt(v, index) || index < 0) throw UsageError("--index needs a record number from 0");
    } else if (a == "--lead") {
      if (!ParseInt(v, lead) || lead < 1 || lead > 10000)
        throw UsageError("--lead needs a number of trading days from 1");
    } else if (a == "--shuffles") {
      if (!ParseInt(v, shifts) || shifts < 0 || shifts > 1000000)
        throw UsageError("--shuffles needs a number 0..1000000");
    } else if (a == "--seed") {
      if (!ParseInt(v, seed) || seed < 0) throw UsageError("--seed needs a number from 0");
    } else if (a == "--start") {
      if (!date_value(csv.Start)) throw UsageError("--start needs a date YYYY-MM-DD");
    } else if (a == "--from") {
      if (!date_value(from)) throw UsageError("--from needs a date YYYY-MM-DD");
    } else if (a == "--to") {
      if (!date_value(to)) throw UsageError("--to needs a date YYYY-MM-DD");
    } else if (a == "--split") {
      if (!date_value(split)) throw UsageError("--split needs a date YYYY-MM-DD");
    } else if (a == "--swiss") {
      swiss_settings.library = v == "none" ? std::string() : v;
    } else if (a == "--ephemeris-mode") {
      long long mode = 0;
      if (!ParseInt(v, mode) || mode < 0 || mode > 2) throw UsageError("--ephemeris-mode is 0, 1 or 2");
      chart_settings.EphemerisMode = static_cast<int>(mode);
    }
  }
  if (catalogue.empty() || model.empty() || prices_file.empty() || index < 0)
    throw UsageError("--catalogue, --index, --model and --prices are required");

  // The prices first: a bad file stops the run before any chart is computed.
  TPriceSeries series;
  try {
    series = ReadPriceCsv(prices_file, csv);
  } catch (const PriceCsvError& e) {
    return fail(e.what());
  }
  Report report;
  report.prices = prices_file;
  report.column = series.Column;
  if (series.BusinessTime) report.business_day_0 = csv.Start;
  report.split = split;
  report.options.Lead = static_cast<int>(lead);
  report.options.Shifts = static_cast<int>(shifts);
  report.options.Seed = static_cast<std::uint64_t>(seed);
  TBacktestPeriod period;
  try {
    period = SelectBacktestPeriod(series, from, to, split);
    CheckBacktest(static_cast<int>(period.Days.size()), period.Split, report.options);
  } catch (const std::invalid_argument& e) {
    return fail(prices_file + ": " + e.what());
  }
  report.days = period.Days;

  TBDFileLoader loader;
  if (!loader.Open(catalogue)) return fail("cannot open " + catalogue);
  const int count = loader.Count();
  if (index >= count)
    return fail(catalogue + " has " + std::to_string(count) + " records (0.." + std::to_string(count - 1) +
                ")");
  CatalogueBuffer record{};
  for (int i = 0; i <= index; ++i)
    if (loader.Read(record) != 0) return fail(catalogue + ": cannot read record " + std::to_string(i));
  report.instrument = Utf8From1252(DisplayNameOf(record));
  report.catalogue = catalogue;
  report.index = static_cast<int>(index);
  report.model = model;

  SetProcessChartSettings(chart_settings);
  if (!LoadSwissEphemeris(swiss_settings) && !swiss_settings.library.empty())
    std::fprintf(stderr, "zora backtest: Swiss Ephemeris '%s' not loaded; using the series alone\n",
                 swiss_settings.library.c_str());

  std::vector<double> forecast;
  {
    Progress progress;
    const TBacktestProgress show = [&](std::string_view stage, std::size_t done, std::size_t total) {
      progress(stage, done, total);
    };
    TChartSlots slots;
    ComputeNatalChart(slots, record);
    forecast = BacktestForecast(model, slots, report.days, show);
    report.scores = ScoreBacktest(forecast, period.Prices, period.Split, report.options, show);
  }

  if (json) PrintJson(report);
  else PrintTable(report);
  std::fflush(stdout);

  if (!csv_out.empty() && !WriteCurveCsv(csv_out, report.days, forecast, period.Prices))
    return fail("cannot write " + csv_out);
  if (!gif.empty()) {
    std::vector<double> times;
    for (const TDate& d : report.days) times.push_back(CalendarToTime(d.Year, d.Month, d.Day, 12.0));
    const double split_time = split ? CalendarToTime(split->Year, split->Month, split->Day, 0.0) : 1e10;
    const std::string note = report.business_day_0
                                 ? "dates approximate: business days counted as weekdays from " +
                                       IsoDate(*report.business_day_0)
                                 : std::string();
    if (!SaveAsGif(DrawBacktestPicture(times, period.Prices, forecast, split_time, note), gif))
      return fail("cannot write " + gif);
  }
  return 0;
}

}  // namespace zora::tool
