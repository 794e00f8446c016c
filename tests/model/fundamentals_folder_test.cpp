// Loading the fundamentals series of a folder: order, names, unreadable files.
#include "model/fundamentals_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "astro/time_scales.h"

#include "model/fundamentals_fixture.h"
namespace zora {
namespace {

namespace fs = std::filesystem;

constexpr double kNone = 1e10;

TEST(FundamentalsFolder, FolderLoadOrderNamesAndBadFiles) {
  const fs::path dir = FundamentalsTestFolder();
  const fs::path f = dir / kFundamentalsFolder;
  WriteBytes(f / "GDP.fnd", ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 2.0}}));
  WriteBytes(f / "gdp.x.fnd", ContinuousSeriesBytes({{0.0, 5.0}, {1.0, 6.0}}));  // name "gdp"
  WriteBytes(f / "Rate.fnd_d", "1/1/2000 3\n");
  WriteBytes(f / "zz.fnd", ContinuousSeriesBytes({{0.0, 1.0}}) + "abc");  // partial record
  WriteBytes(f / "zzz.fnd", ContinuousSeriesBytes({{0.0, 1.0}, {1.0, 1.0}}));
  WriteBytes(f / "notes.txt", "x");
  const auto list = LoadFundamentalsFolder(f.string());
  std::vector<std::string> names;
  for (const auto& s : list->Series) names.push_back(s->SeriesName);
  // The .fnd files in name order until the unreadable one, then the .fnd_d files.
  EXPECT_EQ(names, (std::vector<std::string>{"GDP", "gdp", "Rate"}));
  EXPECT_DOUBLE_EQ(list->FundamentalValue("gdp", 0.5), 1.5);  // the first listed, any case
  EXPECT_DOUBLE_EQ(list->FundamentalStep("GdP", 0.5), 1.0);
  EXPECT_EQ(list->FundamentalValue("Rate", 0.5), kNone);  // a discrete series is not continuous
  double at = 0;
  EXPECT_EQ(list->DiscreteValueIn("RATE", at, 1.0, CalendarToTime(2000, 1, 1, 0)), 3.0);
  EXPECT_EQ(list->DiscreteValueIn("GDP", at, 1.0, 0.0), kNone);
  EXPECT_EQ(list->DiscreteChangeIn("none", 1, at, 1.0, 0.0), kNone);
  EXPECT_EQ(at, kNone);

  EXPECT_TRUE(LoadFundamentalsFolder((dir / "missing").string())->Series.empty());
}

}  // namespace
}  // namespace zora
