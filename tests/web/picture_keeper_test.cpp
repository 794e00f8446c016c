#include "web/picture_keeper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "web_fixture.h"

namespace zora::testing {
namespace {

namespace fs = std::filesystem;

TEST(TPictureKeeper, RemovesASessionsPicturesOnlyWhenTheirTimeHasCome) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  for (const char* n : {"1_2_trade_1_10.gif", "1_2_trade_1_11.gif", "1_2_trade_1_12.gif"})
    std::ofstream(folder + n) << "gif";
  TPictureKeeper::Clock::time_point now{};
  TPictureKeeper keeper(folder, std::chrono::seconds(3600), [&] { return now; });

  keeper.SessionEnded({"1_2_trade_1_10.gif", "1_2_trade_1_11.gif"});
  now += std::chrono::minutes(30);
  keeper.SessionEnded({"1_2_trade_1_12.gif", "../outside.gif"});  // names not of the picture form stay alone
  EXPECT_EQ(keeper.RemoveDue(), 0u);
  EXPECT_EQ(keeper.Pending(), 4u);

  now += std::chrono::minutes(30);  // one hour after the first session ended
  EXPECT_EQ(keeper.RemoveDue(), 2u);
  EXPECT_FALSE(fs::exists(folder + "1_2_trade_1_10.gif"));
  EXPECT_FALSE(fs::exists(folder + "1_2_trade_1_11.gif"));
  EXPECT_TRUE(fs::exists(folder + "1_2_trade_1_12.gif"));

  now += std::chrono::minutes(30);
  EXPECT_EQ(keeper.RemoveDue(), 2u);
  EXPECT_FALSE(fs::exists(folder + "1_2_trade_1_12.gif"));
  EXPECT_EQ(keeper.Pending(), 0u);
}

}  // namespace
}  // namespace zora::testing
