#include "web/picture_keeper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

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

// A folder of pictures of the given names, each `bytes` long.
std::string PictureFolder(const TempDir& dir, std::initializer_list<const char*> names,
                          std::size_t bytes = 100) {
  std::string folder = dir.path().string() + "/";
  for (const char* n : names) std::ofstream(folder + n) << std::string(bytes, 'g');
  return folder;
}

TEST(TPictureKeeper, AReplacedPictureStaysForTheGraceOnly) {
  TempDir dir;
  const std::string folder = PictureFolder(dir,
                                           {"1_2_trade_1_1.gif", "1_2_trade_1_2.gif", "1_2_trade_1_3.gif"});
  TPictureKeeper::Clock::time_point now{};
  TPictureKeeper keeper(folder, std::chrono::seconds(3600), TTempLimits{0, 0, std::chrono::seconds(20)},
                        [&] { return now; });
  for (const char* n : {"1_2_trade_1_1.gif", "1_2_trade_1_2.gif", "1_2_trade_1_3.gif"})
    keeper.Written(n, 100);
  keeper.SessionEnded({"1_2_trade_1_3.gif"});  // an hour to go
  now += std::chrono::seconds(5);
  keeper.Replaced({"1_2_trade_1_1.gif", "1_2_trade_1_2.gif"});
  now += std::chrono::seconds(19);
  EXPECT_EQ(keeper.RemoveDue(), 0u) << "a browser may still be fetching them";
  now += std::chrono::seconds(1);
  EXPECT_EQ(keeper.RemoveDue(), 2u);
  EXPECT_FALSE(fs::exists(folder + "1_2_trade_1_1.gif"));
  EXPECT_TRUE(fs::exists(folder + "1_2_trade_1_3.gif"));
  EXPECT_EQ(keeper.Files(), 1u);
  EXPECT_EQ(keeper.Bytes(), 100u);
}

TEST(TPictureKeeper, AtTheCapsTheOldestEndedSessionsPicturesGoFirstAndShownOnesNever) {
  struct Case {
    TTempLimits limits;
    std::size_t wanted;
    bool fits;
    std::vector<std::string> left;  // of ended1 (oldest), ended2, shown
  };
  const Case cases[] = {
      // 4 pictures of 100 bytes: two of the first ended session, one of the second, one shown.
      {{0, 6}, 2, true, {"e1a", "e1b", "e2", "shown"}},
      {{0, 5}, 2, true, {"e1b", "e2", "shown"}},
      {{0, 3}, 2, true, {"shown"}},
      {{0, 2}, 2, false, {"shown"}},
      {{450, 0}, 1, true, {"e1b", "e2", "shown"}},  // bytes: 400 + 100 > 450
      {{250, 0}, 1, true, {"shown"}},
      {{150, 0}, 1, false, {"shown"}},
      {{0, 0}, 1000, true, {"e1a", "e1b", "e2", "shown"}},  // no caps
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    const std::map<std::string, std::string> files = {{"e1a", "1_2_trade_1_1.gif"},
                                                      {"e1b", "1_2_trade_1_2.gif"},
                                                      {"e2", "1_2_trade_1_3.gif"},
                                                      {"shown", "1_2_trade_1_4.gif"}};
    TPictureKeeper::Clock::time_point now{};
    TPictureKeeper keeper(folder, std::chrono::seconds(3600), c.limits, [&] { return now; });
    for (const auto& [key, name] : files) {
      std::ofstream(folder + name) << std::string(100, 'g');
      keeper.Written(name, 100);
    }
    keeper.SessionEnded({files.at("e1a"), files.at("e1b")});
    now += std::chrono::seconds(1);
    keeper.SessionEnded({files.at("e2")});
    EXPECT_EQ(keeper.MakeRoom(c.wanted), c.fits) << c.limits.MaxFiles << " " << c.limits.MaxBytes;
    std::vector<std::string> left;
    for (const auto& [key, name] : files)
      if (fs::exists(folder + name)) left.push_back(key);
    EXPECT_EQ(left, c.left) << c.limits.MaxFiles << " " << c.limits.MaxBytes;
    EXPECT_EQ(keeper.Files(), c.left.size());
    EXPECT_EQ(keeper.Bytes(), 100 * c.left.size());
  }
}

TEST(TPictureKeeper, TheSweepLeavesWhatItKeepsAndTheLastHour) {
  TempDir dir;
  const std::string folder = PictureFolder(
      dir, {"1_2_trade_1_1.gif", "b2-1_2_trade_1_2.gif", "1_2_trade_1_3.gif", "notes.gif"});
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const char* n : {"1_2_trade_1_1.gif", "b2-1_2_trade_1_2.gif", "notes.gif"})
    fs::last_write_time(folder + n, old);
  TPictureKeeper keeper(folder, std::chrono::seconds(3600));
  keeper.Written("1_2_trade_1_1.gif", 100);  // shown on a page, however old
  EXPECT_EQ(keeper.RemoveLeftovers(std::chrono::hours(1)), 1);
  EXPECT_FALSE(fs::exists(folder + "b2-1_2_trade_1_2.gif"));
  for (const char* n : {"1_2_trade_1_1.gif", "1_2_trade_1_3.gif", "notes.gif"})
    EXPECT_TRUE(fs::exists(folder + n)) << n;
}

TEST(TPictureKeeper, AnEarlierRunsPicturesOfItsInstanceAreCountedAndRemovedInTime) {
  TempDir dir;
  const std::string folder = PictureFolder(
      dir, {"a1-1_2_trade_1_1.gif", "a1-1_2_trade_1_2.gif", "b2-1_2_trade_1_3.gif", "1_2_trade_1_4.gif"}, 50);
  fs::last_write_time(folder + "a1-1_2_trade_1_1.gif",
                      fs::file_time_type::clock::now() - std::chrono::minutes(50));
  TPictureKeeper::Clock::time_point now{};
  TPictureKeeper keeper(folder, std::chrono::seconds(3600), [&] { return now; });
  EXPECT_EQ(keeper.AdoptLeftovers("a1"), 2u);
  EXPECT_EQ(keeper.Files(), 2u);
  EXPECT_EQ(keeper.Bytes(), 100u);
  keeper.SessionEnded({"a1-1_2_trade_1_9.gif"});  // a session of this run, ending now
  now += std::chrono::minutes(11);
  EXPECT_EQ(keeper.RemoveDue(), 1u);  // written 61 minutes ago
  EXPECT_FALSE(fs::exists(folder + "a1-1_2_trade_1_1.gif"));
  now += std::chrono::minutes(50);
  EXPECT_EQ(keeper.RemoveDue(), 2u);
  EXPECT_FALSE(fs::exists(folder + "a1-1_2_trade_1_2.gif"));
  EXPECT_TRUE(fs::exists(folder + "b2-1_2_trade_1_3.gif")) << "another instance's";
  EXPECT_TRUE(fs::exists(folder + "1_2_trade_1_4.gif"));
  EXPECT_EQ(keeper.Files(), 0u);
}

}  // namespace
}  // namespace zora::testing
