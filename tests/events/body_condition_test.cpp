// The body condition test: sign, house, ruler and motion tests, any or all, and the sign of
// the right ascension or heliocentric longitude in place of the longitude.

#include "events/body_condition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "events/event_fixture.h"

namespace zora {
namespace {

// ---- Body conditions.
TEST(CheckBodyCondition, TestsAndDefaults) {
  EventChart cur, next;
  for (int h = 0; h < 12; ++h) cur.Lon[18 + h] = next.Lon[18 + h] = 30.0 * h;  // equal houses from 0
  cur.Lon[4] = 95.0;        // Mars in Cancer (sign 4), house 4
  next.Lon[4] = 94.0;       // moving backward
  cur.HelioLon[4] = 200.0;  // Libra heliocentric
  const TPositionSnapshot snap;
  auto cond = [](Set256 signs, Set256 houses, Set256 ruled, int motion, int all, int invert = 0) {
    TBodyCondition c{};
    c.SignSet = signs;
    c.HouseSet = houses;
    c.RuledHouseSet = ruled;
    c.MotionTest = static_cast<std::uint8_t>(motion);
    c.AllRequired = static_cast<std::uint8_t>(all);
    c.InvertRuled = static_cast<std::uint8_t>(invert);
    return c;
  };
  struct Case {
    const char* name;
    TBodyCondition c;
    int quantity;
    bool ok;
  };
  const Case cases[] = {
      {"empty", cond({}, {}, {}, 0, 0), 0, true},
      {"sign", cond({4}, {}, {}, 0, 0), 0, true},
      {"wrong sign", cond({5}, {}, {}, 0, 0), 0, false},
      {"house", cond({}, {4}, {}, 0, 0), 0, true},
      {"any of sign or house", cond({5}, {4}, {}, 0, 0), 0, true},
      {"all of sign and house", cond({5}, {4}, {}, 0, 1), 0, false},
      {"backward", cond({}, {}, {}, 2, 0), 0, true},
      {"forward", cond({}, {}, {}, 1, 0), 0, false},
      // Mars rules Aries, the sign on cusp 1, and Scorpio on cusp 8.
      {"ruler of house 1", cond({}, {}, {1}, 0, 0), 0, true},
      {"not ruler of house 2", cond({}, {}, {2}, 0, 0), 0, false},
      {"inverted ruler", cond({}, {}, {2}, 0, 0, 1), 0, true},
      {"all tests", cond({4}, {4}, {1, 8}, 2, 1), 0, true},
      {"heliocentric sign only", cond({7}, {1}, {}, 0, 1), 2, true},
      {"heliocentric wrong sign", cond({4}, {4}, {}, 0, 0), 2, false},
      {"heliocentric without signs takes the default", cond({}, {4}, {}, 0, 1), 2, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckBodyCondition(4, false, c.c, c.quantity, snap, snap, next, cur), c.ok) << c.name;

  // Houses with a missing cusp: the house test does not apply (takes the default).
  cur.Lon[20] = 1e10;
  EXPECT_FALSE(CheckBodyCondition(4, false, cond({}, {4}, {}, 0, 0), 0, snap, snap, next, cur));
  EXPECT_TRUE(CheckBodyCondition(4, false, cond({4}, {5}, {}, 0, 1), 0, snap, snap, next, cur));
}

// A body at rest counts as moving forward, not backward, and any forward or backward step
// counts however small; a ruler of the sign on the twelfth cusp rules house 12.
TEST(CheckBodyCondition, MotionAtRestAndTheTwelfthHouse) {
  EventChart cur, next;
  for (int h = 0; h < 12; ++h) cur.Lon[18 + h] = next.Lon[18 + h] = std::fmod(30.0 * h + 30.0, 360.0);
  cur.Lon[4] = 95.0;  // Mars; Aries on cusp 12
  const TPositionSnapshot snap;
  struct Case {
    double next;
    int motion;
    bool ok;
  };
  const Case cases[] = {{95.0, 1, true},  {95.0, 2, false}, {95.5, 1, true},
                        {95.5, 2, false}, {94.5, 1, false}, {94.5, 2, true}};
  for (const Case& c : cases) {
    next.Lon[4] = c.next;
    TBodyCondition motion{};
    motion.MotionTest = static_cast<std::uint8_t>(c.motion);
    EXPECT_EQ(CheckBodyCondition(4, false, motion, 0, snap, snap, next, cur), c.ok)
        << "to " << c.next << ", test " << c.motion;
  }
  TBodyCondition ruler{};
  ruler.RuledHouseSet = {12};
  EXPECT_TRUE(CheckBodyCondition(4, false, ruler, 0, snap, snap, next, cur));
  ruler.RuledHouseSet = {11};
  EXPECT_FALSE(CheckBodyCondition(4, false, ruler, 0, snap, snap, next, cur));
}

// The Sun, body 0, is read from the chart like any other body: its longitude, right ascension
// and heliocentric longitude; a chart without its first cusp has no houses.
TEST(CheckBodyCondition, TheSunFromTheChartAndTheFirstCusp) {
  EventChart cur;
  for (int h = 0; h < 12; ++h) cur.Lon[18 + h] = 30.0 * h;
  cur.Lon[0] = 45.0;        // Taurus, house 2
  cur.RA[0] = 100.0;        // Cancer by right ascension
  cur.HelioLon[0] = 200.0;  // Libra
  const TPositionSnapshot snap;
  TBodyCondition c{};
  c.SignSet = {2};
  EXPECT_TRUE(CheckBodyCondition(0, false, c, 0, snap, snap, cur, cur));
  c.SignSet = {4};
  EXPECT_TRUE(CheckBodyCondition(0, false, c, 1, snap, snap, cur, cur));
  c.SignSet = {7};
  EXPECT_TRUE(CheckBodyCondition(0, false, c, 2, snap, snap, cur, cur));
  TBodyCondition house{};
  house.HouseSet = {2};
  EXPECT_TRUE(CheckBodyCondition(0, false, house, 0, snap, snap, cur, cur));
  cur.Lon[18] = 1e10;  // the test does not apply: the default (any: false)
  EXPECT_FALSE(CheckBodyCondition(0, false, house, 0, snap, snap, cur, cur));
}

TEST(CheckBodyCondition, FromTheSnapshots) {
  TPositionSnapshot cur = test::Snap({{2, 200.0}}), next = test::Snap({{2, 201.0}});
  for (int h = 0; h < 12; ++h) cur.SnapLon[18 + h] = DoubleToReal48(30.0 * h + 15.0);
  const EventChart chart;
  TBodyCondition c{};
  c.HouseSet.insert(7);  // 200 lies between the cusps at 195 and 225
  c.HouseFromTransit = 1;
  EXPECT_TRUE(CheckBodyCondition(2, true, c, 0, next, cur, chart, chart));
  c.HouseFromTransit = 0;  // the chart has no cusps: the test does not apply
  EXPECT_FALSE(CheckBodyCondition(2, true, c, 0, next, cur, chart, chart));
  TBodyCondition forward{};
  forward.MotionTest = 1;
  EXPECT_TRUE(CheckBodyCondition(2, true, forward, 0, next, cur, chart, chart));
  EXPECT_FALSE(CheckBodyCondition(2, true, forward, 0, cur, next, chart, chart));
  EXPECT_FALSE(CheckBodyCondition(3, true, forward, 0, next, cur, chart, chart));  // no position
}

}  // namespace
}  // namespace zora
