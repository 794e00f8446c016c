#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "astro/time_scales.h"
#include "web/main_page.h"
#include "forecast/forecast_run.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

namespace fs = std::filesystem;
constexpr TDate kToday{2026, 12, 19};

// Width and height of a GIF file, or (0, 0) when it is not one.
std::pair<int, int> GifSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(10, '\0');
  if (!in.read(head.data(), 10) || head.compare(0, 3, "GIF") != 0) return {0, 0};
  auto u16 = [&](int at) { return static_cast<unsigned char>(head[at]) | static_cast<unsigned char>(head[at + 1]) << 8; };
  return {u16(6), u16(8)};
}

class CalculateFixture : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    for (const char* model : {kShortTermModel, kLongTermModel})
      fs::copy_file(std::string(ZORA_SOURCE_DIR) + "/data/" + model, dir.path() / "base" / model);
  }
  std::unique_ptr<TformMain> LoggedInPage() {
    auto s = Settings();
    s->Today = kToday;
    auto page = std::make_unique<TformMain>(s);
    page->IWAppFormCreate();
    LogIn(*page);
    page->IWListbox1.ItemIndex = 1;
    return page;
  }
  void ExpectPicture(const TIWImageFile& image) {
    EXPECT_TRUE(image.Visible);
    EXPECT_EQ(image.Width, 600);
    EXPECT_EQ(image.Height, 300);
    ASSERT_EQ(image.URL.rfind("/Temp/", 0), 0u) << image.URL;
    const fs::path file = dir.path() / "base" / "Temp" / image.URL.substr(6);
    EXPECT_EQ(GifSize(file), (std::pair<int, int>{600, 300})) << file;
  }
};

TEST_F(CalculateFixture, WithoutASelectionOnlyAsksForOne) {
  auto page = LoggedInPage();
  page->IWListbox1.ItemIndex = -1;
  page->IWButton2Click();
  EXPECT_EQ(page->TakeMessages(), std::vector<std::string>{"Choose stock before calculation!"});
  EXPECT_FALSE(page->IWImageFile1.Visible);
  EXPECT_EQ(page->Slots.natal().ChartTime, 1e10);
}

TEST_F(CalculateFixture, BothOptionsShowTwoPicturesTheSecondUnderTheFirst) {
  auto page = LoggedInPage();
  page->IWButton2Click();
  EXPECT_TRUE(page->TakeMessages().empty());
  ExpectPicture(page->IWImageFile1);
  ExpectPicture(page->IWImageFile2);
  EXPECT_EQ(page->IWImageFile1.Top, 334);
  EXPECT_EQ(page->IWImageFile2.Top, 644);
  EXPECT_NE(page->IWImageFile1.URL, page->IWImageFile2.URL);
  EXPECT_EQ(page->Slots.natal().Birth.name(), "Dow Jones  Industrial");
}

TEST_F(CalculateFixture, LongTermAloneFirstPutsTheSecondPictureUnderTheInitialHeight) {
  auto page = LoggedInPage();
  page->IWCheckBox1.Checked = false;
  page->IWButton2Click();
  EXPECT_FALSE(page->IWImageFile1.Visible);
  ExpectPicture(page->IWImageFile2);
  EXPECT_EQ(page->IWImageFile2.Top, 334 + 329 + 10);

  page->IWCheckBox1.Checked = true;  // the first picture now has the picture height
  page->IWButton2Click();
  EXPECT_EQ(page->IWImageFile2.Top, 334 + 300 + 10);
}

TEST_F(CalculateFixture, NoOptionComputesTheNatalChartAndShowsNothing) {
  auto page = LoggedInPage();
  page->IWCheckBox1.Checked = false;
  page->IWCheckBox2.Checked = false;
  page->IWButton2Click();
  EXPECT_FALSE(page->IWImageFile1.Visible);
  EXPECT_FALSE(page->IWImageFile2.Visible);
  EXPECT_NE(page->Slots.natal().ChartTime, 1e10);
  EXPECT_TRUE(fs::is_empty(dir.path() / "base" / "Temp"));
}

TEST_F(CalculateFixture, AModelThatCannotBeReadEndsTheRequestWithThePicturesHidden) {
  auto page = LoggedInPage();
  page->IWButton2Click();  // both pictures shown
  fs::remove(dir.path() / "base" / kLongTermModel);
  // Opens as a regular file but every read fails with an I/O error.
  fs::create_symlink("/proc/self/mem", dir.path() / "base" / kLongTermModel);
  EXPECT_ANY_THROW(page->IWButton2Click());
  EXPECT_FALSE(page->IWImageFile1.Visible) << "the short-term run succeeded, yet the request failed";
  EXPECT_FALSE(page->IWImageFile2.Visible);
}

}  // namespace
}  // namespace zora::testing
