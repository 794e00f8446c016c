/*
 * Checks the readers that turn typed clock times, zones and angles into numbers, and the lookup of
 * a zone's offset at a place and date. A reader gives the value in two forms: Decimal, in whole
 * hours or degrees with a fraction, and Packed, whose decimals are the minute and second digits.
 * Text that cannot be read is refused with std::invalid_argument. The last test feeds random text
 * to the readers to hold them to that rule and to their ranges.
 */
#include "base/sexagesimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zora {
namespace {

TEST(SexagesimalText, TimesZonesAndAngles) {
  EXPECT_DOUBLE_EQ(ReadClockText("18:02").Decimal, 18 + 2 / 60.0);
  // 18:02 packs as 18.02, while its decimal value is about 18.033; mixing the two forms shifts a
  // time by minutes.
  EXPECT_DOUBLE_EQ(ReadClockText("18:02").Packed, 18.02);
  EXPECT_DOUBLE_EQ(ReadClockText("18:15:05").Decimal, 18 + 15 / 60.0 + 5 / 3600.0);
  EXPECT_DOUBLE_EQ(ReadZoneText("-5:00", false).Decimal, -5);
  EXPECT_DOUBLE_EQ(ReadZoneText("+5:30", false).Decimal, 5.5);
  EXPECT_DOUBLE_EQ(ReadZoneText("0", false).Decimal, 0);
  // The refused texts mark the limits: hours stop at 23, minutes and seconds at 59, minutes need
  // two digits, and a time has no sign.
  for (const char* bad : {"24:00", "9", "9:60", "9:5", "x", "", "9:00:60", "-1:00"})
    EXPECT_THROW(ReadClockText(bad), std::invalid_argument) << bad;
  // With the flag false, decimal hours such as 5.5 are refused, and zones of 16 hours are out of
  // range.
  for (const char* bad : {"5.5", "+16:00", "5:75", "+"})
    EXPECT_THROW(ReadZoneText(bad, false), std::invalid_argument) << bad;
}

// Decimal hours, where allowed, only in quarter hours: a packed 5.30 is refused, not read as 5.3.
TEST(SexagesimalText, DecimalZoneHours) {
  struct Case {
    const char* text;
    double hours, packed;
  } cases[] = {{"1.00", 1, 1}, {"5.5", 5.5, 5.3}, {"+5.75", 5.75, 5.45}, {"-3.5", -3.5, -3.3}};
  // Half an hour is 30 minutes, so 5.5 packs as 5.30 and 5.75 as 5.45.
  for (const Case& c : cases) {
    const SexagesimalValue v = ReadZoneText(c.text, true);
    EXPECT_DOUBLE_EQ(v.Decimal, c.hours) << c.text;
    EXPECT_DOUBLE_EQ(v.Packed, c.packed) << c.text;
  }
  // 1.1 is no quarter hour, and 15.25 is a quarter hour but lies beyond the limit of 15.
  for (const char* bad : {"5.30", "5.45", "1.1", "15.25", "5.5.5"}) {
    EXPECT_THROW(ReadZoneText(bad, true), std::invalid_argument) << bad;
  }
}

// A hemisphere letter may follow the number or stand in place of the first separator, in either
// case. South and west are negative. Four digits after the letter are minutes and seconds, so
// 74W0036 is 74 degrees, 0 minutes and 36 seconds west.
TEST(SexagesimalText, AnglesAsPeopleTypeThem) {
  struct Case {
    const char* text;
    bool latitude;
    double degrees;
  } cases[] = {
      {"40.7143", true, 40.7143},
      {"-74.006", false, -74.006},
      {"40:42:23N", true, 40 + 42 / 60.0 + 23 / 3600.0},
      {"74:00:34 W", false, -(74 + 34 / 3600.0)},
      {"-33.8688", true, -33.8688},
      {"151.2093e", false, 151.2093},
      {"40:43", true, 40 + 43 / 60.0},
      {"40N43", true, 40 + 43 / 60.0},
      {"33s52", true, -(33 + 52 / 60.0)},
      {"74W00'36", false, -(74 + 36 / 3600.0)},
      {"74W0036", false, -(74 + 36 / 3600.0)},
      {"139E46:30", false, 139 + 46 / 60.0 + 30 / 3600.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ReadAngleText(c.text, c.latitude).Decimal, c.degrees) << c.text;
  // D:MM composes the packed form from its digits.
  EXPECT_DOUBLE_EQ(ReadAngleText("40N43", true).Packed, 40.43);
  // The third field is a part of the message, so the test pins the reason for the refusal: wrong
  // axis, sign and letter together, out of range, or unreadable.
  struct Bad {
    const char* text;
    bool latitude;
    const char* says;
  } bad[] = {
      {"40N", false, "other axis"},       {"-40N", true, "both a sign"},   {"91", true, "beyond 90"},
      {"180:00:01", false, "beyond 180"}, {"1e2", false, "bad longitude"}, {"40:71:43", true, "run to 59"},
      {"40N71", true, "run to 59"},       {"40N4", true, "bad latitude"},  {"4x0N43", true, "bad latitude"},
      {"", true, "bad latitude"},         {"40:43:60", true, "run to 59"}, {"N43", true, "bad latitude"},
  };
  for (const Bad& b : bad) {
    try {
      ReadAngleText(b.text, b.latitude);
      // Reached only if nothing was thrown; without this line an accepted bad text would pass
      // unnoticed.
      ADD_FAILURE() << b.text << " was read";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << b.text << ": " << e.what();
    }
  }
}

TEST(SexagesimalText, PackedWhenAskedFor) {
  // The same digits mean different things in the two readers: here 40.4243 is 40 degrees, 42
  // minutes and 43 seconds, not a decimal fraction.
  const SexagesimalValue v = ReadPackedText("40.4243", "latitude", 90);
  EXPECT_DOUBLE_EQ(v.Packed, 40.4243);
  EXPECT_DOUBLE_EQ(v.Decimal, 40 + 42 / 60.0 + 43 / 3600.0);
  // The sign covers the minutes and seconds too, so they move the value further from zero.
  EXPECT_DOUBLE_EQ(ReadPackedText("-74.0036", "longitude", 180).Decimal, -(74 + 36 / 3600.0));
  EXPECT_DOUBLE_EQ(ReadPackedText("2", "zone", 15).Decimal, 2);
  // 40.7143, a fine decimal angle, is refused here because it would mean 71 minutes; 40.4271 would
  // mean 71 seconds.
  for (const char* bad : {"40.7143", "40.4271", "91", "x", "", "40.42.43", "1e1"})
    EXPECT_THROW(ReadPackedText(bad, "latitude", 90), std::invalid_argument) << bad;
}

// Offsets are hours east of Greenwich, so New York is negative. They depend on the date and the
// clock time, not only on the zone name. Local mean time is the longitude divided by 15, since the
// earth turns 15 degrees an hour: 15 degrees east gives 1.
TEST(SexagesimalText, OffsetInForceAtThePlaceAndDate) {
  struct Case {
    const char* zone;
    int year, month, day;
    double hours, lon, offset;
  } cases[] = {
      {"America/New_York", 1896, 5, 26, 10, -74, -5},
      {"America/New_York", 1957, 7, 1, 10, -74, -4},  // daylight saving time
      {"America/New_York", 1974, 3, 1, 10, -74, -4},  // the year-round DST of 1974
      {"America/New_York", 1974, 12, 31, 10, -74, -5},
      {"Asia/Tokyo", 1950, 9, 7, 9, 139.78, 10},       // Japan's DST of 1948-1951
      {"Asia/Shanghai", 1991, 7, 15, 9.5, 121.49, 9},  // China's DST of 1986-1991
      {"America/Sao_Paulo", 1968, 1, 2, 10, -46.63, -2},
      {"Europe/London", 1984, 1, 3, 9.5, -0.1, 0},
      {"Europe/Berlin", 1990, 6, 15, 14.5, 13.4, 2},
      {"UTC", 2009, 1, 3, 18.25, 0, 0},
      // Before standard time: local mean time of the place's own longitude.
      {"America/New_York", 1792, 5, 17, 12, -74.0094, -74.0094 / 15},
      {"America/Chicago", 1848, 4, 3, 10, -87.6322, -87.6322 / 15},
      {"Asia/Tokyo", 1878, 6, 1, 9, 139.7786, 139.7786 / 15},
      {"LMT", 2000, 1, 1, 12, 15, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ZoneOffsetHours(c.zone, c.year, c.month, c.day, c.hours, c.lon), c.offset, 1e-9)
        << c.zone << " " << c.year;
  // Clocks put forward and put back, and a name that is not a zone.
  EXPECT_THROW(ZoneOffsetHours("America/New_York", 2020, 3, 8, 2.5, -74), std::invalid_argument);
  // 1:30 happened twice that night, once in daylight saving time and once in standard time, so no
  // single offset fits; in March, 2:30 did not happen at all.
  EXPECT_THROW(ZoneOffsetHours("America/New_York", 2020, 11, 1, 1.5, -74), std::invalid_argument);
  EXPECT_THROW(ZoneOffsetHours("Mars/Olympus_Mons", 2020, 1, 1, 12, 0), std::invalid_argument);
  // An unusable year is refused with the same exception type as a bad zone name.
  EXPECT_THROW(ZoneOffsetHours("Europe/Berlin", 99999, 1, 1, 12, 0), std::invalid_argument);
  EXPECT_THROW(ZoneOffsetHours("../../etc/passwd", 2020, 1, 1, 12, 0), std::invalid_argument);
}

// Any text is read or refused with invalid_argument: never another exception, never a value out
// of its range.
TEST(SexagesimalText, AnyTextIsReadOrRefused) {
  // Built from the characters the readers know, plus x and a tab, so that random texts often come
  // close to valid ones.
  const std::string alphabet = "0123456789:.+-NSEWnsew' x\t";
  // A fixed start makes the texts the same in each run, so a failure can be repeated. The unsigned
  // product wraps around by rule.
  unsigned state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Lengths run from 0 to 11, so the empty text is tried as well.
    for (unsigned n = next() % 12; n > 0; --n) text += alphabet[next() % alphabet.size()];
    // Runs one reader and accepts two outcomes: a value within the limit or invalid_argument.
    // Another exception type is not caught here and fails the test.
    auto within = [&](auto read, double limit) {
      try {
        const SexagesimalValue v = read();
        EXPECT_LE(std::fabs(v.Decimal), limit) << text;
      } catch (const std::invalid_argument&) {
      }
    };
    within([&] { return ReadAngleText(text, true); }, 90);
    within([&] { return ReadAngleText(text, false); }, 180);
    within([&] { return ReadZoneText(text, true); }, 15);
    within([&] { return ReadClockText(text); }, 24);
    within([&] { return ReadPackedText(text, "latitude", 90); }, 90);
  }
}

}  // namespace
}  // namespace zora
