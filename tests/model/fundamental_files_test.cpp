// Reading the files of fundamentals series: .fnd records and .fnd_d text.
#include "model/fundamental_files.h"

#include <gtest/gtest.h>

#include <string>

#include "astro/time_scales.h"

namespace zora {
namespace {

TEST(FundamentalFiles, FndFileRoundTripAndPartialRecord) {
  const std::string bytes = ContinuousSeriesBytes({{0.1, 1.5}, {0.2, -2.5}});
  ASSERT_EQ(bytes.size(), 32u);
  const auto samples = ReadContinuousSeriesBytes(bytes);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[1].x, 0.2);
  EXPECT_EQ(samples[1].y, -2.5);
  EXPECT_EQ(samples[1].tag, 0);
  EXPECT_THROW(ReadContinuousSeriesBytes(bytes + "12345"), FundamentalsIoError);
  EXPECT_TRUE(ReadContinuousSeriesBytes("").empty());
}

TEST(FundamentalFiles, DiscreteTextExamples) {
  const auto s = ReadDiscreteSeriesText(
      "/ comment line 1/1/2000 5\r\n"
      "TIME=9.5\n"
      "03/15/2006 2,5%\n"
      "03/16/2006 14:30 7\n"
      "03.17.2006 8\n"
      "\n"
      "time=junk\n"
      "3/18/2006 x\n"
      "aa/bb/2006\n");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_DOUBLE_EQ(s[0].x, CalendarToTime(2006, 3, 15, 9.5));
  EXPECT_DOUBLE_EQ(s[0].y, 2.5);
  EXPECT_DOUBLE_EQ(s[1].x, CalendarToTime(2006, 3, 16, 14.5));
  EXPECT_DOUBLE_EQ(s[1].y, 7.0);
  EXPECT_DOUBLE_EQ(s[2].x, CalendarToTime(2006, 3, 17, 14.5));  // the clock time carried on
  EXPECT_DOUBLE_EQ(s[2].y, 8.0);
  EXPECT_DOUBLE_EQ(s[3].x, CalendarToTime(2006, 3, 18, 12.0));   // TIME= not a number: 12.0
  EXPECT_DOUBLE_EQ(s[3].y, 1.0);                                 // value not a number: 1.0
  EXPECT_DOUBLE_EQ(s[4].x, CalendarToTime(2006, -1, -1, 12.0));  // date parts default to -1
  EXPECT_DOUBLE_EQ(s[4].y, 1.0);
}

TEST(FundamentalFiles, DiscreteValueColumnAndLongLines) {
  const auto s = ReadDiscreteSeriesText(
      "1/2/2001 5 6 7\n"
      "Col=3\n"
      "1/3/2001 5 6 7\n"
      "1/4/2001 10:00 6 7\n"
      "COL=x\n"
      "1/5/2001 5\n" +
      std::string("COL=2\n1/6/2001 ") + std::string(300, ' ') + "9\n");
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].y, 5.0);
  EXPECT_EQ(s[1].y, 6.0);  // word 3
  EXPECT_EQ(s[2].y, 6.0);  // word 3 again, even after a clock time
  EXPECT_EQ(s[3].y, 1.0);  // COL= not a number: column -1, no such word
  EXPECT_EQ(s[4].y, 1.0);  // the value lies past the 255 characters read
}

}  // namespace
}  // namespace zora
