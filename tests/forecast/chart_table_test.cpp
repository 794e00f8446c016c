/*
 * Computes one chart without ephemeris files and checks the speeds and the printed table made from
 * it. The birth data goes through the same text readers a user's input would, then ComputeChart
 * fills the record that ChartSpeeds and ChartTable read. Points not asked for must have no speed
 * and no row.
 */
#include "forecast/chart_table.h"

#include <gtest/gtest.h>

#include <string>

#include "astro/chart_compute.h"
#include "base/no_value.h"
#include "forecast/chart_json.h"

namespace zora {
namespace {

// Berlin, 1990-06-15 14:30 +2:00, from the series alone.
TChartRecord BerlinChart(const ChartContext& context) {
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a chart.
  TChartRecord chart;
  EXPECT_TRUE(ParseChartDate("1990-06-15", chart.Birth));
  EXPECT_TRUE(ParseChartClock("14:30", chart.Birth.LocalTime));
  ReadChartPlace("2", "52:31", "13:24", false, chart.Birth);
  EXPECT_TRUE(ParseChartPoints("0,6,18,30", chart.PointOn));
  ComputeChart(chart, 0, 0.0, context);
  return chart;
}

// The context keeps pointers to the settings and the ephemeris, so both must outlive it.
TEST(ChartTable, PointsSignsHousesSpeedsAndCusps) {
  const SwissEphemeris none;
  const ChartSettings settings;
  const ChartContext context{&settings, &none, nullptr};
  const TChartRecord chart = BerlinChart(context);
  const std::vector<double> speeds = ChartSpeeds(chart, context);
  EXPECT_NEAR(speeds[0], 0.955, 0.001);  // the Sun's degree a day in June
  EXPECT_LT(speeds[6], 0);               // Saturn retrograde
  EXPECT_TRUE(IsMissing(speeds[18]));    // no speed for a cusp
  EXPECT_TRUE(IsMissing(speeds[10]));    // Chiron not asked for
  const std::string table = ChartTable(chart, speeds, settings, none, 1, {"a warning"});
  EXPECT_EQ(table.rfind("chart of 1990-06-15 14:30:00 local time, zone +2:00, ", 0), 0u) << table;
  // The line breaks around most entries pin whole rows, so a stray column or a missing R fails.
  // The Sun's 0.955° a day prints as 57'.
  for (const char* line : {
           "latitude 52\u00b031'N, longitude 13\u00b024'E\n",
           "\nSun                        Gemini       24\u00b009'    9      +0\u00b057'\n",
           "\nSaturn                     Capricorn    24\u00b002'    4      -0\u00b004' R\n",
           "\nnorth node                 Aquarius      8\u00b006'    4      -0\u00b003'\n",  // not a body
           "\ncusp 1 (Ascendant)         Libra        10\u00b002'\n",
           "\ncusp 12                    Virgo        17\u00b041'\n",
           "\nwarning: a warning\n",
       })
    EXPECT_NE(table.find(line), std::string::npos) << line << "\nin\n" << table;
  EXPECT_EQ(table.find("Moon"), std::string::npos);  // not asked for
}

}  // namespace
}  // namespace zora
