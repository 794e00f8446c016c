// What the server does at start and at shutdown: the picture name, the portfolio, the Swiss
// Ephemeris library, the module-wide model container and the data series stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "astro/planetary_time_series.h"
#include "astro/swiss_ephemeris.h"
#include "model/fundamentals.h"
#include "model/module_container.h"
#include "model/portfolio.h"
#include "plot/picture_output.h"
#include "web/module_start.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ModuleLifetime, WritesThePictureNameFileAtShutdown) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  { TModuleLifetime module(folder); }
  std::ifstream in(dir.path() / "PictureName.ini");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Picture.bmp");
}

// The picture name is read at start and written back at shutdown; an
// ephemeris library that is not a library leaves the module starting normally.
TEST(ModuleLifetime, PictureNameSurvivesARunAndABrokenLibraryIsNoObstacle) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  std::ofstream(dir.path() / "PictureName.ini", std::ios::binary) << "Chart.bmp\r\n";
  std::ofstream(dir.path() / "libswe.so.2.0", std::ios::binary) << "not a shared library";
  {
    TModuleLifetime module(folder);
    EXPECT_EQ(PictureName(), "Chart.bmp");
    EXPECT_FALSE(ProcessSwissEphemeris().loaded());
    std::filesystem::remove(dir.path() / "PictureName.ini");
  }
  EXPECT_EQ(FileText(dir.path() / "PictureName.ini").substr(0, 9), "Chart.bmp");
}

// With no library beside the program the default name is found on the
// system's library path (Debian's libswe2.0); the configured ephemeris mode is
// the process's for the run, and both are undone at the end.
TEST(ModuleLifetime, FindsTheSystemLibraryAndSetsTheEphemerisMode) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  ChartSettings mode2;
  mode2.EphemerisMode = 2;
  {
    TModuleLifetime module(folder, SwissSettings{}, mode2);
    EXPECT_EQ(ProcessChartSettings().EphemerisMode, 2);
    bool installed = false;
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/", "/usr/lib/aarch64-linux-gnu/", "/usr/lib/"})
      installed = installed || std::filesystem::exists(std::string(dir) + "libswe.so.2.0");
    if (!installed) GTEST_SKIP() << "libswe2.0 is not installed (scripts/setup.sh)";
    EXPECT_TRUE(ProcessSwissEphemeris().loaded());
    EXPECT_NE(ProcessSwissEphemeris().LibraryPath().find("libswe.so.2.0"), std::string::npos);
  }
  EXPECT_FALSE(ProcessSwissEphemeris().loaded());
  EXPECT_EQ(ProcessChartSettings().EphemerisMode, kChartSettings.EphemerisMode);
}

TEST(ModuleLifetime, KeepsThePortfolioAndTheModelContainer) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  {
    TModuleLifetime module(folder);
    EXPECT_TRUE(ModuleContainerStarted());
  }
  EXPECT_FALSE(ModuleContainerStarted());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Portfolio.pdl"));  // created when absent

  std::ofstream(dir.path() / "Portfolio.pdl", std::ios::binary) << "IBM\r\nGold\r\n";
  {
    TModuleLifetime module(folder);
    EXPECT_EQ(PortfolioLines(), (std::vector<std::string>{"IBM", "Gold"}));
  }
  std::ifstream in(dir.path() / "Portfolio.pdl", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "IBM\r\nGold\r\n");
}

TEST(ModuleLifetime, NamesTheDataSeriesForTheStartFolder) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  std::filesystem::create_directories(dir.path() / "Fundamentals");
  std::ofstream(dir.path() / "Fundamentals" / "CPI.fnd", std::ios::binary)
      << ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 2.0}});
  {
    TModuleLifetime module(folder);
    ASSERT_NE(PlanetaryStore(), nullptr);
    EXPECT_EQ(PlanetaryStore()->FileName(), folder + "Metrics_ts_v7.dat");
    EXPECT_FALSE(PlanetaryStore()->Loaded());
    EXPECT_EQ(ModuleFundamentals(), nullptr);  // built by the first object that needs it
    LoadFundamentals();
    ASSERT_NE(ModuleFundamentals(), nullptr);
    EXPECT_DOUBLE_EQ(FundamentalValue("cpi", 0.5), 1.5);
  }
  EXPECT_EQ(PlanetaryStore(), nullptr);
  EXPECT_EQ(ModuleFundamentals(), nullptr);
}

}  // namespace
}  // namespace zora::testing
