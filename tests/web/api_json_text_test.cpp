/*
 * Checks the text forms the API's JSON is built from: dates, clock times, moments in universal
 * time and error objects.
 */
#include "web/api_json_text.h"

#include <gtest/gtest.h>

#include "astro/time_scales.h"

namespace zora::testing {
namespace {

TEST(ApiJsonText, DatesAndClockTimes) {
  EXPECT_EQ(DateText(1990, 5, 17), "1990-05-17");
  EXPECT_EQ(DateText(12, 1, 2), "0012-01-02");
  EXPECT_EQ(DateText(-44, 3, 15), "-0044-03-15");
  EXPECT_EQ(ClockText(0), "00:00:00");
  EXPECT_EQ(ClockText(14.5), "14:30:00");
  EXPECT_EQ(ClockText(1.0 / 3600 * 0.6), "00:00:01");  // rounded to the second
  // 23.9999 h is 86399.64 s, which would round to 86400 and read 24:00:00, so the result is held
  // at the day's last second.
  EXPECT_EQ(ClockText(23.9999), "23:59:59");           // never the next day
  EXPECT_EQ(ClockText(-0.1), "00:00:00");
}

TEST(ApiJsonText, MomentsInUniversalTimeRoundedToTheSecond) {
  // JD 2451545.0 is 2000-01-01 12:00 UT.
  const double noon_2000 = (2451545.0 - 2415020.0) / 36525.0;
  // Moments count in centuries of 36525 days from JD 2415020.0, so noon_2000 is exactly 1.0.
  EXPECT_EQ(IsoUtc(noon_2000), "2000-01-01T12:00:00Z");
  EXPECT_EQ(IsoUtc(noon_2000 + 0.6 * kOneSecond), "2000-01-01T12:00:01Z");
  EXPECT_EQ(IsoUtc(noon_2000 - 0.4 * kOneSecond), "2000-01-01T12:00:00Z");
}

TEST(ApiJsonText, ErrorsNameTheirParameterOrNull) {
  EXPECT_EQ(ErrorJson("missing", "date"), "{\"error\": \"missing\", \"parameter\": \"date\"}\n");
  EXPECT_EQ(ErrorJson("say \"x\"", ""), "{\"error\": \"say \\\"x\\\"\", \"parameter\": null}\n");
}

}  // namespace
}  // namespace zora::testing
