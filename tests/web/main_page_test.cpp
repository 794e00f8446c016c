// The page's handlers without HTTP: creation, login, search, catalogue change, and Calculate with
// its two forecast pictures.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "forecast/forecast_run.h"
#include "web/main_page.h"
#include "web/picture_keeper.h"
#include "web/server_controller.h"
#include "web_fixture.h"

namespace zora::testing {
namespace {

using Names = std::vector<std::string>;

bool SearchFormShown(const TformMain& p) {
  return p.IWEdit1.Visible && p.IWListbox1.Visible && p.IWButton2.Visible && p.IWButton17.Visible &&
         p.IWComboBox1.Visible && p.IWURL1.Visible && p.IWCheckBox3.Visible && !p.IWEdit2.Visible &&
         !p.IWButton10.Visible;
}

// A visitor who has not logged in holds no copy of the catalogue: the list of
// the first search is read at the login.
TEST_F(PageFixture, CreationListsTheFirstCatalogueAtTheLoginAndSetsTheHelpLink) {
  auto page = NewPage();
  EXPECT_TRUE(page->IWListbox1.Items.empty());
  EXPECT_TRUE(page->MatchList.empty());
  EXPECT_FALSE(page->IWListbox1.Visible);
  EXPECT_EQ(page->IWURL1.URL, "/help");
  EXPECT_EQ(page->CatalogueFile, Settings()->BaseDirectory + "First_Trade.MIL");
  EXPECT_TRUE(page->TakeMessages().empty());
  LogIn(*page);
  EXPECT_EQ(page->IWListbox1.Items, first_names);
  EXPECT_EQ(page->MatchList.size(), first_names.size());
  EXPECT_TRUE(page->IWListbox1.Visible);
  EXPECT_EQ(page->IWListbox1.ItemIndex, -1);
  EXPECT_TRUE(page->TakeMessages().empty());
}

TEST_F(PageFixture, EmptyFirstCatalogueAlertsOnTheFirstView) {
  WriteCatalogue(dir.path() / "base" / "First_Trade.MIL", {});
  auto page = NewPage();
  EXPECT_EQ(page->TakeMessages(), Names{"No matches!"});
}

TEST_F(PageFixture, Login) {
  struct Case {
    std::string email, password;
    bool ok;
  };
  const Case cases[] = {
      {"visitor@example.com", "  secret word \t", true},  // upper-cased and trimmed before the check
      {"visitor@example.com", "SECRET WORD", true},
      {"visitor@.example.com", "secret word", true},  // the empty word after "@" is skipped
      {"visitor@example.com", "secret  word", false},
      {"visitor@example.com", "", false},
      {"visitor.example.com", "secret word", false},  // no "@"
      {"visitor@examplecom", "secret word", false},   // no dot after "@"
      {"@example.com", "secret word", false},
      {"visitor@example.com\r\nforged@example.com", "secret word", false},  // control characters
      {"visitor@exa\tmple.com", "secret word", false},
      {"visitor\x7f@example.com", "secret word", false},      // DEL is a control character too
      {"visitor\xC2\x85@example.com", "secret word", false},  // and so is a C1 control
      {"visitor\xFF@example.com", "secret word", false},      // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email + " / " + c.password);
    std::filesystem::remove(dir.path() / "e_mails.lst");
    auto page = NewPage();
    page->IWEdit2.Text = c.email;
    page->IWEdit3.Text = c.password;
    page->IWButton10Click();
    EXPECT_EQ(page->LoggedIn(), c.ok);
    EXPECT_EQ(SearchFormShown(*page), c.ok);
    EXPECT_EQ(page->IWEdit2.Visible, !c.ok);
    EXPECT_EQ(page->TakeMessages(), c.ok ? Names{} : Names{"Incorrect e-mail address or password!"});
    EXPECT_EQ(EmailList(), c.ok ? c.email + "\r\n" : "");
  }
}

TEST_F(PageFixture, EmailIsStoredAsTypedOncePerAddressIgnoringCase) {
  for (const char* email : {"Visitor@Example.com", "visitor@example.COM", "other@example.com"}) {
    auto page = NewPage();
    LogIn(*page, email);
    ASSERT_TRUE(page->LoggedIn());
  }
  EXPECT_EQ(EmailList(), "Visitor@Example.com\r\nother@example.com\r\n");
}

TEST_F(PageFixture, EmailInAnyScriptIsStoredAsTypedOnceIgnoringCase) {
  const std::string stored =
      "иван@пример.рф\r\nпётр@пример.рф\r\nΣοφία@παράδειγμα.ελ\r\nJosé@example.com\r\n";
  for (const char* email : {"иван@пример.рф", "пётр@пример.рф", "ИВАН@ПРИМЕР.РФ", "Σοφία@παράδειγμα.ελ",
                            "ΣΟΦΊΑ@ΠΑΡΆΔΕΙΓΜΑ.ΕΛ", "José@example.com", "JOSÉ@EXAMPLE.COM"}) {
    auto page = NewPage();
    LogIn(*page, email);
    ASSERT_TRUE(page->LoggedIn()) << email;
  }
  EXPECT_EQ(EmailList(), stored);
  // At most 255 characters are taken, never a part of one.
  auto page = NewPage();
  std::string long_address = "a@b.";
  for (int i = 0; i < 300; ++i) long_address += "д";
  LogIn(*page, long_address);
  ASSERT_TRUE(page->LoggedIn());
  EXPECT_EQ(EmailList().size(), stored.size() + 4 + std::size_t{251} * 2 + 2);
}

TEST_F(PageFixture, EmailListThatCannotBeWrittenKeepsThePageLoggedOut) {
  std::filesystem::create_directory(dir.path() / "e_mails.lst");  // a folder in its place
  auto page = NewPage();
  std::string error = RunPageHandler([&] { LogIn(*page); });
  EXPECT_NE(error.find("I/O error"), std::string::npos) << error;
  EXPECT_FALSE(page->LoggedIn());
  EXPECT_TRUE(page->IWEdit2.Visible);
}

TEST_F(PageFixture, Search) {
  struct Case {
    std::string fragment;
    bool case_sensitive;
    Names expected;
  };
  const Case cases[] = {
      {"", true, first_names},
      {"abc", true, {"abc corp"}},
      {"abc", false, {"ABC Index", "abc corp"}},
      {"ABC", false, {"ABC Index", "abc corp"}},
      {"   ", true, {"ABC Index", "Dow Jones  Industrial", "abc corp", "Index ab"}},  // one space
      {"  ab", false, {"Index ab"}},  // " ab": a name that starts with ab does not match
      {"Jones Industrial", true, {"Dow Jones  Industrial"}},  // the name's spaces collapse too
      {"Jones    Industrial", true, {"Dow Jones  Industrial"}},
  };
  auto page = NewPage();
  LogIn(*page);
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.fragment + "'");
    page->IWEdit1.Text = c.fragment;
    page->IWCheckBox3.Checked = c.case_sensitive;
    page->IWButton17Click();
    EXPECT_EQ(page->IWListbox1.Items, c.expected);  // listed under their uncollapsed names
    EXPECT_EQ(page->MatchList.size(), c.expected.size());
    EXPECT_TRUE(page->TakeMessages().empty());
  }
}

TEST_F(PageFixture, NoMatchesAlertsAndEmptiesTheList) {
  auto page = NewPage();
  LogIn(*page);
  page->IWListbox1.ItemIndex = 2;
  page->IWEdit1.Text = "ABC INDEX";
  page->IWCheckBox3.Checked = true;
  page->IWButton17Click();
  EXPECT_TRUE(page->IWListbox1.Items.empty());
  EXPECT_TRUE(page->MatchList.empty());
  EXPECT_EQ(page->IWListbox1.ItemIndex, -1);
  EXPECT_EQ(page->TakeMessages(), Names{"No matches!"});
}

TEST_F(PageFixture, CatalogueChangeRelistsAndKeepsPicturesSearchHidesThem) {
  auto page = NewPage();
  LogIn(*page);
  page->IWImageFile1.Visible = page->IWImageFile2.Visible = true;
  page->IWComboBox1.ItemIndex = 1;
  page->IWComboBox1Change();
  EXPECT_EQ(page->IWListbox1.Items, (Names{"DAX", "CAC 40"}));
  EXPECT_EQ(page->CatalogueFile, Settings()->BaseDirectory + "Stock_Index.MIL");
  EXPECT_TRUE(page->IWImageFile1.Visible && page->IWImageFile2.Visible);
  page->IWButton17Click();
  EXPECT_FALSE(page->IWImageFile1.Visible || page->IWImageFile2.Visible);
}

TEST_F(PageFixture, MissingCatalogueIsAnErrorForTheVisitorAndTheListStaysEmpty) {
  auto page = NewPage();
  LogIn(*page);
  std::filesystem::remove(dir.path() / "base" / "Stock_Index.MIL");
  page->IWComboBox1.ItemIndex = 1;
  std::string error = RunPageHandler([&] { page->IWComboBox1Change(); });
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(page->IWListbox1.Items.empty());
  EXPECT_TRUE(page->MatchList.empty());
}

TEST_F(PageFixture, MissingFirstCatalogueAtCreationStillSetsTheHelpLink) {
  std::filesystem::remove(dir.path() / "base" / "First_Trade.MIL");
  TformMain page(Settings());
  EXPECT_FALSE(RunPageHandler([&] { page.IWAppFormCreate(); }).empty());
  EXPECT_EQ(page.IWURL1.URL, "/help");
}

TEST_F(PageFixture, HandlersOfTheSearchFormAreRefusedBeforeLogin) {
  auto page = NewPage();
  page->IWEdit1.Text = "DAX";
  page->IWComboBox1.ItemIndex = 1;
  page->IWButton17Click();
  page->IWComboBox1Change();
  page->IWButton2Click();
  EXPECT_TRUE(page->IWListbox1.Items.empty());  // nothing searched
  EXPECT_TRUE(page->TakeMessages().empty());
}

TEST_F(PageFixture, CalculateWithoutSelectionAsksForOne) {
  auto page = NewPage();
  LogIn(*page);
  page->IWButton2Click();
  EXPECT_EQ(page->TakeMessages(), Names{"Choose stock before calculation!"});
}

// ---- Calculate: the forecast pictures of the demo models.

namespace fs = std::filesystem;
constexpr TDate kToday{2026, 12, 19};

// Width and height of a GIF file, or (0, 0) when it is not one.
std::pair<int, int> GifSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(10, '\0');
  if (!in.read(head.data(), 10) || head.compare(0, 3, "GIF") != 0) return {0, 0};
  auto u16 = [&](int at) {
    return static_cast<unsigned char>(head[at]) | static_cast<unsigned char>(head[at + 1]) << 8;
  };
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
  EXPECT_EQ(page->Slots.Natal().ChartTime, 1e10);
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
  EXPECT_EQ(page->Slots.Natal().Birth.name(), "Dow Jones  Industrial");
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

TEST_F(CalculateFixture, NoOptionComputesTheNatalChartShowsNothingAndSaysSo) {
  auto page = LoggedInPage();
  page->IWButton2Click();
  page->IWCheckBox1.Checked = false;
  page->IWCheckBox2.Checked = false;
  page->IWButton2Click();
  EXPECT_EQ(page->TakeMessages(), std::vector<std::string>{"Tick at least one forecast."});
  EXPECT_FALSE(page->HasForecast(1));
  EXPECT_FALSE(page->HasForecast(2));
  EXPECT_FALSE(page->IWImageFile1.Visible);
  EXPECT_FALSE(page->IWImageFile2.Visible);
  EXPECT_NE(page->Slots.Natal().ChartTime, 1e10);
  // No picture was written for the second press: Temp holds the first press's pair at most.
  const auto files = std::distance(fs::directory_iterator(dir.path() / "base" / "Temp"),
                                   fs::directory_iterator());
  EXPECT_LE(files, 2);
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

TEST_F(CalculateFixture, APictureThatCannotBeWrittenIsMissingNeverAnotherVisitorsFile) {
  // Another visitor's picture is in Temp under every four-digit name of the day; then Temp
  // goes missing.
  const fs::path temp = dir.path() / "base" / "Temp";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string prefix = std::to_string(local.tm_mon + 1) + "_" + std::to_string(local.tm_mday) +
                             "_trade_1_";
  for (int n = 0; n < 9000; ++n)
    std::ofstream(temp / (prefix + std::to_string(n) + ".gif")) << "someone else's";
  auto page = LoggedInPage();
  page->IWButton2Click();
  ExpectPicture(page->IWImageFile1);  // a fresh name with more digits, holding this page's picture
  ExpectPicture(page->IWImageFile2);
  EXPECT_GT(page->IWImageFile1.URL.size(), ("/Temp/" + prefix + "0000.gif").size());

  // Temp gone: nothing can be written.
  fs::rename(temp, dir.path() / "base" / "Temp.away");
  page->IWButton2Click();
  EXPECT_EQ(page->TakeMessages(), std::vector<std::string>{"The forecast picture could not be saved."})
      << "one alert for both pictures";
  for (const TIWImageFile* image : {&page->IWImageFile1, &page->IWImageFile2}) {
    EXPECT_TRUE(image->Visible);
    EXPECT_EQ(image->URL, "") << "no file was written, so none may be shown";
  }
}

TEST_F(CalculateFixture, ThePicturesOfAPageGoToTheKeeperWhenItIsDestroyed) {
  auto s = Settings();
  s->Today = kToday;
  TPictureKeeper::Clock::time_point now{};
  s->Pictures = std::make_shared<TPictureKeeper>(s->TempFolder(), std::chrono::seconds(60),
                                                 [&] { return now; });
  auto page = std::make_unique<TformMain>(s);
  page->IWAppFormCreate();
  LogIn(*page);
  page->IWListbox1.ItemIndex = 1;
  page->IWButton2Click();
  page->IWButton2Click();
  page.reset();
  EXPECT_EQ(s->Pictures->Pending(), 4u);
  EXPECT_FALSE(fs::is_empty(dir.path() / "base" / "Temp"));
  now += std::chrono::seconds(60);
  EXPECT_EQ(s->Pictures->RemoveDue(), 4u);
  EXPECT_TRUE(fs::is_empty(dir.path() / "base" / "Temp"));
}

TEST_F(CalculateFixture, APictureNotWrittenIsLoggedOnceWithItsReasonAndName) {
  auto page = LoggedInPage();
  fs::remove_all(dir.path() / "base" / "Temp");
  ::testing::internal::CaptureStderr();
  page->IWButton2Click();
  const std::string log = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(log.substr(at, end - at));
  ASSERT_EQ(lines.size(), 2u) << log;  // one line for each of the two pictures
  const std::regex line(
      ".* WARN picture [0-9]+_[0-9]+_trade_1_[0-9]+-[0-9a-f]{32}\\.gif not written in .*Temp/: No such "
      "file or directory");
  for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
}

}  // namespace
}  // namespace zora::testing
