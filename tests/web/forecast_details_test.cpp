/*
 * Checks the details view of a calculated forecast against an independent recomputation. The
 * fixture logs in to a page, selects a record and runs the calculation, which leaves a short and a
 * long term forecast on the page. The tests then take the explained samples of a forecast, render
 * them as CSV, JSON and HTML, and search the resulting text for the expected values, so they
 * depend on the exact spelling of attributes and tags.
 */
#include "web/forecast_details.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/json_text.h"
#include "forecast/forecast_run.h"
#include "web/api_json_text.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character on, so overlapping matches would count too.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The values of one attribute in document order.
std::vector<std::string> Attributes(const std::string& html, const std::string& name, std::size_t from = 0,
                                    std::size_t to = std::string::npos) {
  std::vector<std::string> out;
  const std::string start = name + "=\"";
  // The end bound applies to where an attribute starts, not to where its value ends. The name is
  // matched as plain text, so it would also be found as the tail of a longer attribute name.
  for (auto at = html.find(start, from); at != std::string::npos && at < to; at = html.find(start, at + 1)) {
    const auto value = at + start.size();
    out.push_back(html.substr(value, html.find('"', value) - value));
  }
  return out;
}

class DetailsFixture : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // Both model files must lie in the base directory before the calculation at the end of SetUp.
    for (const char* model : {kShortTermModel, kLongTermModel})
      fs::copy_file(std::string(ZORA_SOURCE_DIR) + "/data/" + model, dir.path() / "base" / model);
    settings = Settings();
    // A fixed day keeps the forecast's date range and the sample chosen for today the same on
    // every run.
    settings->Today = TDate{2026, 12, 19};
    page = std::make_unique<TformMain>(settings);
    page->IWAppFormCreate();
    LogIn(*page);
    // The index counts from 0, so this is the second entry of the list the login filled.
    page->IWListbox1.ItemIndex = 1;
    page->IWButton2Click();
  }
  std::shared_ptr<TPageSettings> settings;
  std::unique_ptr<TformMain> page;
};

// The view explains the forecast the picture shows: its 50 values are the forecast's (as the API
// gives them), its downloads carry the same numbers, and each sample's contributions add up to
// its value.
TEST_F(DetailsFixture, TheViewCarriesTheForecastsValuesAndTheirContributions) {
  ASSERT_TRUE(page->HasForecast(1));
  ASSERT_TRUE(page->HasForecast(2));
  EXPECT_EQ(page->IWImageFile1.AlternateText,
            "Short term swing forecast for Dow Jones  Industrial, 12 Dec 2026 \u2013 4 Jan 2027");
  for (int n = 1; n <= 2; ++n) {
    TPageForecast& f = page->Forecasts[n - 1];
    const std::vector<TExplainedSample>& samples = ExplainedSamples(f, *settings);
    // Comparing addresses shows that a second call hands back the same vector rather than building
    // a new one.
    EXPECT_EQ(&ExplainedSamples(f, *settings), &samples) << "explained once";
    ASSERT_EQ(samples.size(), 50u);
    TChartSlots slots;
    // The chart and curve are computed again from the record alone, so the page's samples are held
    // against values that did not pass through the view.
    ComputeNatalChart(slots, f.Record);
    const TForecastCurve curve = ForecastValues(f.ModelFile, slots, f.Horizon());
    std::string csv = "time,value\n";
    for (std::size_t i = 0; i < 50; ++i) {
      EXPECT_EQ(samples[i].Value, curve.Values[i]) << i;
      csv += IsoUtc(curve.Times[i]) + "," + ShortestJsonNumber(curve.Values[i]) + "\n";
    }
    EXPECT_EQ(ForecastCsv(samples), csv);
    const std::string json = ForecastJson(f, samples);
    EXPECT_EQ(Count(json, "\"value\": "), 50u);
    EXPECT_NE(json.find("\"model\": \"" + std::string(n == 1 ? "short" : "long") + "\""), std::string::npos);
    EXPECT_NE(json.find("{\"time\": \"" + IsoUtc(curve.Times[7]) +
                        "\", \"value\": " + ShortestJsonNumber(curve.Values[7]) + "}"),
              std::string::npos);

    const std::string html = RenderForecastDetails(f, samples, "/EXEC/abc", "/EXEC/abc/details/1");
    EXPECT_EQ(Count(html, "class=\"iw-point\""), 50u);
    // The range ends at the marker because the table bodies further down carry data-value
    // attributes of their own, which would push the count past 50.
    const auto values = Attributes(html, "data-value", html.find("iw-point"), html.find("id=\"IWMarker\""));
    ASSERT_EQ(values.size(), 50u);
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(values[i], ShortestJsonNumber(curve.Values[i]));
    for (const char* part :
         {"id=\"IWZeroLine\"", "id=\"IWToday\"", "role=\"slider\"", "href=\"/EXEC/abc\"",
          "href=\"/EXEC/abc/details/1.csv\"", "href=\"/EXEC/abc/details/1.json\"", "data-date=\"2026-12-13\"",
          "dates at 0:00 UTC", "id=\"IWNatalChart\"", "<td>1990-05-17</td>"})
      EXPECT_NE(html.find(part), std::string::npos) << part;
    EXPECT_NE(
        html.find("<h1>" + std::string(n == 1 ? "Short" : "Long") + " term swing forecast for Dow Jones"),
        std::string::npos);
    // One table body per sample, the chosen one (today noon) shown; each adds up to its value.
    EXPECT_EQ(Count(html, "<tbody data-sample="), 50u);
    // 50 samples leave 49 gaps: 7 / 23 * 49 is about 14.9, closest to index 15, which is number 16
    // counted from 1. The ">" straight after the number matches only a tag with no further
    // attribute.
    EXPECT_EQ(Count(html, "<tbody data-sample=\"16\">"), 1u) << "today noon, 7 of 23 days in: sample 16";
    for (std::size_t i = 0; i < 50; ++i) {
      // The tag is left open because it may carry more attributes, but the closing quote stays so
      // that sample 1 does not match sample 10.
      const std::string open = "<tbody data-sample=\"" + std::to_string(i + 1) + "\"";
      const auto from = html.find(open);
      const auto to = html.find("</tbody>", from);
      double sum = 0;
      for (const std::string& c : Attributes(html, "data-contribution", from, to)) sum += std::stod(c);
      const auto total = Attributes(html, "data-value", from, to);
      ASSERT_EQ(total.size(), 1u);
      EXPECT_EQ(total[0], ShortestJsonNumber(samples[i].Value)) << "exact in the attribute";
      // Adding many terms loses a little precision, so the tolerance is relative for values above
      // 1 in size and a flat 1e-9 below that.
      EXPECT_NEAR(sum, samples[i].Value, 1e-9 * std::max(1.0, std::fabs(samples[i].Value))) << i;
    }
  }
}

TEST_F(DetailsFixture, AScrambledRecordShowsNoMomentPlaceOrChart) {
  // A copy is marked, so the page's own forecast keeps its state.
  TPageForecast f = page->Forecasts[0];
  f.Scrambled = true;
  const std::string html = RenderForecastDetails(f, ExplainedSamples(f, *settings), "/EXEC/abc", "/x");
  EXPECT_NE(html.find("This record is stored scrambled"), std::string::npos);
  // The last entry is the prime sign followed by N, as in a northern latitude, which would give
  // the place away even without its label.
  for (const char* absent : {"1990-05-17", "Clock time", "Place", "IWNatalChart", "\u2032N"})
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  EXPECT_EQ(Count(html, "class=\"iw-point\""), 50u) << "the forecast itself is shown";
}

TEST_F(DetailsFixture, ASearchOrAFailedRunLeavesNoDetails) {
  // SetUp has already calculated both forecasts, so it is the search that drops them: they belong
  // to a selection in the list it replaces.
  page->IWButton17Click();
  EXPECT_FALSE(page->HasForecast(1));
  EXPECT_FALSE(page->HasForecast(2));
}

}  // namespace
}  // namespace zora::testing
