// The details view of a forecast the page shows: its 50 values drawn as an inline SVG chart
// (value axis, zero line, today's moment, dated ticks in UTC, a marker moved by the pointer or
// the arrow keys), the largest contributions at the chosen sample, the values as CSV and JSON,
// and the instrument's first trade and natal chart (not for a record stored scrambled).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/calendar_date.h"
#include "catalogue/catalogue_record.h"
#include "forecast/forecast_explain.h"
#include "forecast/forecast_run.h"
#include "web/server_config.h"

namespace zora {

// What the page keeps of each forecast it shows, so that the details view explains it without
// a new Calculate.
struct TPageForecast {
  std::string Caption;    // the option's caption: "Short term swing"
  std::string ModelName;  // "short" or "long", as the JSON API names the model
  std::string ModelFile;  // full path
  CatalogueBuffer Record{};
  bool Scrambled = false;  // stored scrambled: its moment and place are not shown
  int HorizonItem = 0;
  TDate Today;
  // The explanation, made by the first details view or download that needs it.
  std::shared_ptr<const std::vector<TExplainedSample>> Explained;

  bool Empty() const { return Caption.empty(); }
  TForecastHorizon Horizon() const { return ForecastHorizon(Today, HorizonItem); }
};

// "Short term swing forecast for DAX, 27 Dec 2026 – 19 Jan 2027" (UTF-8; dates in UTC).
std::string ForecastDescription(const TPageForecast& forecast);

// The 50 samples explained, made once per forecast (the values are the forecast's, bit for bit).
const std::vector<TExplainedSample>& ExplainedSamples(TPageForecast& forecast, const TPageSettings& settings);

// The details view as a page of its own. page_url: the session's page; self_url: this view's
// URL, to which ".csv" and ".json" are appended for the downloads.
std::string RenderForecastDetails(const TPageForecast& forecast, const std::vector<TExplainedSample>& samples,
                                  const std::string& page_url, const std::string& self_url);

// The 50 values as "time,value" lines and as JSON, with the numbers of /api/v1/forecast.
std::string ForecastCsv(const std::vector<TExplainedSample>& samples);
std::string ForecastJson(const TPageForecast& forecast, const std::vector<TExplainedSample>& samples);

// How many objects the contribution table lists by name at a sample; the rest share one row.
inline constexpr std::size_t kListedContributions = 10;

}  // namespace zora
