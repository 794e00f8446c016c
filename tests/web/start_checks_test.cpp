// What keeps the server from serving as configured is named, one problem at a time.
#include "web/start_checks.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "astro/swiss_ephemeris.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

// Lays out a base folder that passes the start checks, then damages it piece by piece and compares
// the problems ServingProblems returns. Each test starts from the state SetUp leaves, changes
// files, permissions or settings, and calls Problems() afterwards, since the checks look at the
// disk at that moment.
struct StartChecks : public ::testing::Test {
  void SetUp() override {
    base = dir.path() / "base";
    std::filesystem::create_directories(base / "Temp");
    // One byte is enough here: the checks are expected to pass on files that can be read, whatever
    // they contain.
    for (const char* name :
         {"First_Trade.MIL", "Stock_Index.MIL", "ZR_TN05varByAsp_nohs.HYP", "ZR_TN10varByAsp_nohs.HYP"})
      std::ofstream(base / name) << "x";
    config.Page.BaseDirectory = base.string() + "/";
    // The list file is not created: a list that does not exist yet counts as no problem while its
    // folder is writable.
    config.Page.EmailListFile = (dir.path() / "e_mails.lst").string();
    config.Swiss.library.clear();  // the built-in series, as configured
  }
  std::vector<std::string> Problems() { return ServingProblems(config, unloaded); }

  TempDir dir;
  std::filesystem::path base;
  TServerConfig config;
  // Never loaded, which is fine while the library setting is empty and a problem once it names a
  // library.
  SwissEphemeris unloaded;
};

TEST_F(StartChecks, NoneWhenAllIsThere) { EXPECT_TRUE(Problems().empty()); }

TEST_F(StartChecks, EachMissingPieceIsNamed) {
  struct Case {
    const char* what;
    bool permission;  // root may write anywhere: these need another user
    std::function<void(StartChecks&)> change;
    std::string problem;
  } cases[] = {
      {"catalogue", false, [](StartChecks& t) { std::filesystem::remove(t.base / "Stock_Index.MIL"); },
       "Stock_Index.MIL cannot be read"},
      {"model", false, [](StartChecks& t) { std::filesystem::remove(t.base / "ZR_TN10varByAsp_nohs.HYP"); },
       "ZR_TN10varByAsp_nohs.HYP cannot be read"},
      {"library", false, [](StartChecks& t) { t.config.Swiss.library = "libswe.so.2.0"; },
       "ephemeris library libswe.so.2.0 is not loaded"},
      {"Temp", true, [](StartChecks& t) { ::chmod((t.base / "Temp").c_str(), 0500); },
       "Temp/ is not writable"},
      {"list", true,
       [](StartChecks& t) {
         // The temporary stream closes at the end of this statement, so the file exists before its
         // mode changes. SetUp does not undo that mode, so this case has to stay last.
         std::ofstream(t.config.Page.EmailListFile) << "";
         ::chmod(t.config.Page.EmailListFile.c_str(), 0400);
       },
       "e_mails.lst is not writable"},
  };
  for (Case& c : cases) {
    if (c.permission && ::geteuid() == 0) continue;
    // Repairs what the previous case broke: rewrites the files and clears the library name. It
    // leaves the mode of an existing Temp alone, hence the chmod after each case.
    SetUp();
    c.change(*this);
    const auto problems = Problems();
    // Exactly one, so a change may not set off a second message; stopping here also keeps
    // problems[0] valid.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.what << ": " << problems[0];
    ::chmod((base / "Temp").c_str(), 0700);
  }
}

// Missing (rather than unreadable) pieces are named for root too.
TEST_F(StartChecks, MissingFilesAndFoldersAreNamed) {
  std::filesystem::remove(base / "First_Trade.MIL");
  std::filesystem::remove_all(base / "Temp");
  config.Page.EmailListFile = (dir.path() / "no_folder" / "e_mails.lst").string();
  const auto problems = Problems();
  // Three faults at once give three entries, in the order catalogue, Temp, list, which the indexes
  // below rely on.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("First_Trade.MIL cannot be read"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("Temp/ is not writable"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("cannot be made (its folder is not writable)"), std::string::npos)
      << problems[2];
}

// A loaded library with a missing ephemeris folder computes other results: named.
TEST_F(StartChecks, AMissingEphemerisFolderIsNamed) {
  SwissEphemeris swiss;
  SwissSettings settings;
  settings.ephemeris_folder = (dir.path() / "no_ephe").string();
  // Loading succeeds even though the folder does not exist, so only the start check can report it.
  if (!swiss.load(settings)) GTEST_SKIP() << "Debian's libswe2.0 is not installed";
  config.Swiss = settings;
  const auto problems = ServingProblems(config, swiss);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("ephemeris folder " + settings.ephemeris_folder + " is missing or unreadable"),
            std::string::npos)
      << problems[0];
  swiss.unload();
}

}  // namespace
}  // namespace zora::testing
