#include "plot/picture_output.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "gif_decode.h"

namespace zora {
namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zora_plot_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Folder() const { return dir_.string() + "/"; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

std::string TodayPrefix() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_mon + 1) + "_" + std::to_string(local.tm_mday) + "_";
}

TBitmap Picture() {
  TBitmap b(40, 20);
  b.SetPixel(3, 4, kColorRed);
  return b;
}

TEST(PictureFileName, MonthDayPrefixNumberExtensionWithoutLeadingZeros) {
  EXPECT_EQ(PictureFileName(3, 5, "trade_1_", 0, ".gif"), "3_5_trade_1_0.gif");
  EXPECT_EQ(PictureFileName(12, 19, "trade_1_", 4711, ".gif"), "12_19_trade_1_4711.gif");
  const std::string path = NewPictureName("/srv/zora/", "trade_1_", ".gif");
  const std::regex form("/srv/zora/Temp/" + TodayPrefix() + "trade_1_(0|[1-9][0-9]{0,3})\\.gif");
  EXPECT_TRUE(std::regex_match(path, form)) << path;
  for (int i = 0; i < 2000; ++i) {
    const int n = PictureRandom(kPictureNumbers);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 9000);
  }
  EXPECT_EQ(PictureRandom(0), 0);
}

TEST(GifPath, ReplacesOrAppendsTheExtension) {
  EXPECT_EQ(GifPath("a/b/pic.bmp"), "a/b/pic.gif");
  EXPECT_EQ(GifPath("a/b.d/pic"), "a/b.d/pic.gif");
  EXPECT_EQ(GifPath("x.tar.gz"), "x.tar.gif");
}

TEST_F(TempFolder, SaveAsGifWritesTheWholePictureUnderTheGifName) {
  ASSERT_TRUE(SaveAsGif(Picture(), Folder() + "p.bmp"));
  EXPECT_EQ(Files(), std::vector<std::string>{"p.gif"});
  const auto decoded = test::DecodeGif(Folder() + "p.gif");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->bitmap.Pixels(), Picture().Pixels());
  // An existing file is replaced.
  ASSERT_TRUE(SaveAsGif(TBitmap(5, 5), Folder() + "p.gif"));
  EXPECT_EQ(test::DecodeGif(Folder() + "p.gif")->bitmap.Width(), 5);
  EXPECT_EQ(Files(), std::vector<std::string>{"p.gif"});
}

TEST_F(TempFolder, FailedSavesLeaveNoFileBehind) {
  EXPECT_FALSE(SaveAsGif(Picture(), Folder() + "missing/p.gif"));
  EXPECT_FALSE(SaveAsGif(TBitmap(), Folder() + "empty.gif"));  // nothing to encode
  // The target is a folder: the finished file cannot take its place.
  fs::create_directories(dir_ / "taken.gif" / "x");
  EXPECT_FALSE(SaveAsGif(Picture(), Folder() + "taken.gif"));
  EXPECT_EQ(Files(), std::vector<std::string>{"taken.gif"});

  const TSavedPicture missing = SaveNewPicture(Picture(), Folder() + "missing/", "trade_1_", ".gif");
  EXPECT_FALSE(missing.Written);
  EXPECT_EQ(missing.Name, "") << "a picture that was not written has no name to show";
  EXPECT_EQ(Files(), std::vector<std::string>{"taken.gif"});
}

TEST_F(TempFolder, AWriteThatFailsHalfWayLeavesNoFile) {
  // Files may grow to 16 bytes only: the exclusive create succeeds, the write fails.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = old;
  tiny.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const TSavedPicture p = SaveNewPicture(Picture(), Folder(), "trade_1_", ".gif");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(p.Written);
  EXPECT_EQ(p.Name, "");
  EXPECT_TRUE(Files().empty());
}

TEST_F(TempFolder, WhenTheDaysFourDigitNamesAreTakenTheNumberGrows) {
  // Every four-digit name of the day is taken by another visitor's picture.
  const std::string prefix = TodayPrefix() + "trade_1_";
  for (int n = 0; n < kPictureNumbers; ++n)
    std::ofstream(Folder() + prefix + std::to_string(n) + ".gif") << "old";
  std::set<std::string> fresh;
  for (int i = 0; i < 20; ++i) {
    const TSavedPicture p = SaveNewPicture(Picture(), Folder(), "trade_1_", ".gif");
    ASSERT_TRUE(p.Written);
    EXPECT_TRUE(std::regex_match(p.Name, std::regex(prefix + "[1-9][0-9]{4}\\.gif"))) << p.Name;
    const auto decoded = test::DecodeGif(Folder() + p.Name);
    ASSERT_TRUE(decoded) << p.Name;
    EXPECT_EQ(decoded->bitmap.Pixels(), Picture().Pixels());
    fresh.insert(p.Name);
  }
  EXPECT_EQ(fresh.size(), 20u);
  EXPECT_EQ(Files().size(), static_cast<std::size_t>(kPictureNumbers) + 20);
  // No file of another visitor was touched.
  for (int n : {0, 4711, 8999}) {
    std::ifstream old(Folder() + prefix + std::to_string(n) + ".gif");
    std::string content;
    old >> content;
    EXPECT_EQ(content, "old") << n;
  }
}

TEST(PictureNumbers, FourDigitsFirstThenOneMoreDigitEachStep) {
  EXPECT_EQ(PictureNumbers(4).First, 0);
  EXPECT_EQ(PictureNumbers(4).Last, 8999);
  EXPECT_EQ(PictureNumbers(5).First, 10000);
  EXPECT_EQ(PictureNumbers(5).Last, 99999);
  EXPECT_EQ(PictureNumbers(4 + kPictureNumberWidths - 1).Last, 999999999);
}

TEST(IsPictureFileName, TheFormOfTheDaysPictures) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"12_19_trade_1_4711.gif", true},
      {"3_5_trade_1_0.gif", true},
      {"3_5_trade_1_123456789.gif", true},
      {"3_5_trade_1_.gif", false},
      {"3_5_trade_1_07.gif", false},
      {"03_5_trade_1_7.gif", false},
      {"3_5_trade_2_7.gif", false},
      {"3_5_trade_1_7.gif.x", false},
      {"3_5_trade_1_7", false},
      {"x_5_trade_1_7.gif", false},
      {".picture-abc", false},
      {"3_5_trade_1_1234567890123.gif", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPictureFileName(c.name, "trade_1_", ".gif"), c.ok) << c.name;
}

TEST_F(TempFolder, OldPicturesAreRemovedOtherFilesStay) {
  const std::string prefix = TodayPrefix() + "trade_1_";
  for (const char* n : {"1.gif", "2.gif", "3.gif"}) std::ofstream(Folder() + prefix + n) << "x";
  std::ofstream(Folder() + "notes.txt") << "x";
  std::ofstream(Folder() + "1_1_trade_1_5.gif") << "x";
  ASSERT_EQ(::mkfifo((Folder() + "1_1_trade_1_6.gif").c_str(), 0600), 0);
  const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const char* n : {"1.gif", "2.gif"}) fs::last_write_time(Folder() + prefix + n, two_hours_ago);
  fs::last_write_time(Folder() + "notes.txt", two_hours_ago);
  fs::last_write_time(Folder() + "1_1_trade_1_5.gif", two_hours_ago);

  EXPECT_EQ(RemovePicturesOlderThan(Folder(), "trade_1_", ".gif", std::time(nullptr) - 3600), 3);
  std::vector<std::string> left{"1_1_trade_1_6.gif", prefix + "3.gif", "notes.txt"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Files(), left);

  RemovePicture(Folder(), prefix + "3.gif", "trade_1_", ".gif");
  RemovePicture(Folder(), "1_1_trade_1_6.gif", "trade_1_", ".gif");  // not a regular file
  RemovePicture(Folder(), "notes.txt", "trade_1_", ".gif");          // not a picture
  EXPECT_EQ(Files(), (std::vector<std::string>{"1_1_trade_1_6.gif", "notes.txt"}));
}

TEST_F(TempFolder, ConcurrentSavesEachGetTheirOwnCompleteFile) {
  ReseedPictureRandom();
  constexpr int kThreads = 8, kEach = 40;
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const TSavedPicture p = SaveNewPicture(Picture(), Folder(), "trade_1_", ".gif");
        if (p.Written) names[t].push_back(p.Name);
      }
    });
  for (auto& th : threads) th.join();
  std::set<std::string> all;
  for (const auto& v : names) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(Files().size(), all.size());  // no hidden temporary files left
  for (const std::string& name : all) ASSERT_TRUE(test::DecodeGif(Folder() + name)) << name;
}

TEST_F(TempFolder, ANamedPictureCarriesItsInstanceAndAnUnguessableSecret) {
  const std::string day = TodayPrefix() + "trade_1_";
  struct Case {
    TPictureNaming naming;
    std::string form;
  };
  const Case cases[] = {
      {{"a1", kPictureSecretBytes}, "a1-" + day + "(0|[1-9][0-9]{0,3})-[0-9a-f]{32}\\.gif"},
      {{"", kPictureSecretBytes}, day + "(0|[1-9][0-9]{0,3})-[0-9a-f]{32}\\.gif"},
      {{"", 8}, day + "(0|[1-9][0-9]{0,3})-[0-9a-f]{16}\\.gif"},
      {{"0badcafe", 0}, "0badcafe-" + day + "(0|[1-9][0-9]{0,3})\\.gif"},
  };
  std::set<std::string> secrets;
  for (const Case& c : cases) {
    for (int i = 0; i < 20; ++i) {
      const TSavedPicture p = SaveNewPicture(Picture(), Folder(), "trade_1_", ".gif", c.naming);
      ASSERT_TRUE(p.Written);
      EXPECT_TRUE(std::regex_match(p.Name, std::regex(c.form))) << p.Name;
      EXPECT_TRUE(IsPictureFileName(p.Name, "trade_1_", ".gif")) << p.Name;
      EXPECT_EQ(PictureInstance(p.Name), c.naming.Instance) << p.Name;
      EXPECT_EQ(p.Bytes, fs::file_size(Folder() + p.Name));
      ASSERT_TRUE(test::DecodeGif(Folder() + p.Name)) << p.Name;
      if (c.naming.SecretBytes > 0) secrets.insert(p.Name.substr(p.Name.rfind('-')));
    }
  }
  EXPECT_EQ(secrets.size(), 60u) << "no secret repeats";
  EXPECT_EQ(NamedPictureFileName("12_19_trade_1_4711.gif", ".gif", {"b2", 8}, "00112233445566ff"),
            "b2-12_19_trade_1_4711-00112233445566ff.gif");
}

TEST_F(TempFolder, APictureNotWrittenSaysWhyAndUnderWhichName) {
  const TSavedPicture missing = SaveNewPicture(Picture(), Folder() + "missing/", "trade_1_", ".gif",
                                               {"a1", 16});
  EXPECT_FALSE(missing.Written);
  EXPECT_EQ(missing.Name, "");
  EXPECT_EQ(missing.Error, "No such file or directory");
  EXPECT_TRUE(IsPictureFileName(missing.Attempted, "trade_1_", ".gif")) << missing.Attempted;
  EXPECT_EQ(missing.Attempted.rfind("a1-", 0), 0u) << missing.Attempted;
  EXPECT_EQ(SaveNewPicture(TBitmap(), Folder(), "trade_1_", ".gif").Error,
            "the picture could not be encoded");
}

TEST(IsPictureFileName, TheFormsWithInstanceAndSecret) {
  const std::string secret16(16, 'a'), secret64(64, '0');
  struct Case {
    std::string name;
    bool ok;
    std::string instance;
  };
  const Case cases[] = {
      {"a1-12_19_trade_1_4711.gif", true, "a1"},
      {"12_19_trade_1_4711-" + secret16 + ".gif", true, ""},
      {"0badcafe-3_5_trade_1_0-" + secret64 + ".gif", true, "0badcafe"},
      {"12_19_trade_1_4711-" + secret16.substr(1) + ".gif", false, ""},    // secret too short
      {"12_19_trade_1_4711-" + secret64 + "0.gif", false, ""},             // too long
      {"12_19_trade_1_4711-" + std::string(16, 'A') + ".gif", false, ""},  // upper case
      {"12_19_trade_1_4711-.gif", false, ""},
      {"A1-12_19_trade_1_4711.gif", false, ""},
      {"123456789-12_19_trade_1_4711.gif", false, ""},  // instance of 9 digits
      {"-12_19_trade_1_4711.gif", false, ""},
      {"a1-x-12_19_trade_1_4711.gif", false, ""},
      {"a1-12_19_trade_1_07-" + secret16 + ".gif", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPictureFileName(c.name, "trade_1_", ".gif"), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(PictureInstance(c.name), c.instance) << c.name;
    }
  }
}

TEST_F(TempFolder, ListPicturesGivesEveryPictureWithItsSizeAndTime) {
  std::ofstream(Folder() + "a1-1_2_trade_1_5.gif") << "12345";
  std::ofstream(Folder() + "1_2_trade_1_6.gif") << "1";
  std::ofstream(Folder() + "notes.txt") << "x";
  ASSERT_EQ(::mkfifo((Folder() + "1_2_trade_1_7.gif").c_str(), 0600), 0);
  std::vector<TPictureFile> files = ListPictures(Folder(), "trade_1_", ".gif");
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Name, "1_2_trade_1_6.gif");
  EXPECT_EQ(files[0].Bytes, 1u);
  EXPECT_EQ(files[1].Name, "a1-1_2_trade_1_5.gif");
  EXPECT_EQ(files[1].Bytes, 5u);
  EXPECT_LE(std::abs(files[1].Modified - static_cast<long long>(std::time(nullptr))), 5);
}

TEST_F(TempFolder, PictureNameFileRoundTripsAndDefaultsToPictureBmp) {
  LoadPictureName(Folder());
  EXPECT_EQ(PictureName(), "Picture.bmp");
  SavePictureName(Folder());
  std::ifstream in(Folder() + "PictureName.ini");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Picture.bmp");

  std::ofstream(Folder() + "PictureName.ini", std::ios::trunc) << "12_19_trade_1_4711.gif\r\nsecond\r\n";
  LoadPictureName(Folder());
  EXPECT_EQ(PictureName(), "12_19_trade_1_4711.gif");
  LoadPictureName(Folder() + "missing/");
  EXPECT_EQ(PictureName(), "Picture.bmp");
  SavePictureName(Folder() + "missing/");  // ignored
}

}  // namespace
}  // namespace zora
