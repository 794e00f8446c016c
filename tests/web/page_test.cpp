#include <gtest/gtest.h>

#include <filesystem>

#include "web/main_page.h"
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

TEST_F(PageFixture, CreationListsTheFirstCatalogueHiddenAndSetsTheHelpLink) {
  auto page = NewPage();
  EXPECT_EQ(page->IWListbox1.Items, first_names);
  EXPECT_EQ(page->MatchList.size(), first_names.size());
  EXPECT_FALSE(page->IWListbox1.Visible);
  EXPECT_EQ(page->IWListbox1.ItemIndex, -1);
  EXPECT_EQ(page->IWURL1.URL, "/help");
  EXPECT_EQ(page->CatalogueFile, Settings()->BaseDirectory + "First_Trade.MIL");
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
      {"  ab", false, {"Index ab"}},                    // " ab": a name that starts with ab does not match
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
  EXPECT_EQ(page->IWListbox1.Items, first_names);
  EXPECT_TRUE(page->TakeMessages().empty());
}

TEST_F(PageFixture, CalculateWithoutSelectionAsksForOne) {
  auto page = NewPage();
  LogIn(*page);
  page->IWButton2Click();
  EXPECT_EQ(page->TakeMessages(), Names{"Choose stock before calculation!"});
}

}  // namespace
}  // namespace zora::testing
