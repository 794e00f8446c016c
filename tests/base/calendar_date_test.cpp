// Calendar dates written as ISO text.
#include <gtest/gtest.h>

#include "base/calendar_date.h"

namespace zora {
namespace {

TEST(CalendarDate, IsoDates) {
  EXPECT_EQ(ParseIsoDate("2026-12-19"), (TDate{2026, 12, 19}));
  for (const char* bad : {"2026-02-30", "2026-13-01", "26-12-19", "2026/12/19", "2026-12-1x", ""})
    EXPECT_FALSE(ParseIsoDate(bad)) << bad;
}

}  // namespace
}  // namespace zora
