#include "web/form_submit.h"

#include <gtest/gtest.h>

#include "web_fixture.h"

namespace zora::testing {
namespace {

using Fields = std::vector<TFormField>;

class FormFixture : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    page = NewPage();
  }
  std::unique_ptr<TformMain> page;
};

TEST_F(FormFixture, LoginFormWritesTheEditsAndRunsTheLogin) {
  TFormResult r = ApplyFormSubmission(
      *page, {{"IWEdit2", "visitor@example.com"}, {"IWEdit3", " secret word "}, {"IWEvent", "IWButton10"}});
  ASSERT_TRUE(r.Accepted);
  ASSERT_TRUE(r.Event);
  r.Event();
  EXPECT_TRUE(page->LoggedIn());
}

TEST_F(FormFixture, TextArrivesAsUtf8AndIsKeptInTheCodePage) {
  LogIn(*page);
  ASSERT_TRUE(
      ApplyFormSubmission(*page, {{"IWEdit1", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80"}}).Accepted);
  EXPECT_EQ(page->IWEdit1.Text, "Z\xFCrich \x80 ?");
}

// A form carries the version of the list it was made from: another version (another window
// searched meanwhile) is stale and changes nothing, also where its fields would not fit the page
// any more; the page's own version is applied; the field twice is refused.
TEST_F(FormFixture, AFormFromAnotherListVersionIsStaleAndChangesNothing) {
  const std::string before = std::to_string(page->ListVersion());
  LogIn(*page);
  const std::string now = std::to_string(page->ListVersion());
  ASSERT_NE(before, now) << "the login shows another view";
  TFormResult stale = ApplyFormSubmission(
      *page, {{"IWListVersion", before}, {"IWEdit2", "someone@example.com"}, {"IWEvent", "IWButton10"}});
  EXPECT_TRUE(stale.Stale);
  EXPECT_FALSE(stale.Accepted);
  EXPECT_FALSE(stale.Event);
  stale = ApplyFormSubmission(*page, {{"IWListVersion", before}, {"IWEdit1", "abc"}, {"IWListbox1", "0"}});
  EXPECT_TRUE(stale.Stale);
  EXPECT_EQ(page->IWEdit1.Text, "");
  EXPECT_EQ(page->IWListbox1.ItemIndex, -1);

  TFormResult current = ApplyFormSubmission(
      *page, {{"IWListVersion", now}, {"IWEdit1", "abc"}, {"IWListbox1", "0"}, {"IWEvent", "IWButton17"}});
  EXPECT_TRUE(current.Accepted);
  EXPECT_FALSE(current.Stale);
  EXPECT_EQ(current.EventControl, "IWButton17");
  EXPECT_EQ(page->IWEdit1.Text, "abc");
  current.Event();
  EXPECT_NE(std::to_string(page->ListVersion()), now) << "a search replaces the list";

  const std::string v = std::to_string(page->ListVersion());
  EXPECT_FALSE(ApplyFormSubmission(*page, {{"IWListVersion", v}, {"IWListVersion", v}}).Accepted);
}

// Anything the page does not offer leaves it unchanged and runs nothing.
TEST_F(FormFixture, FieldsTheLoggedOutPageDoesNotOfferAreRefused) {
  const Fields forged[] = {
      {{"IWEdit1", "DAX"}},                                // hidden edit
      {{"IWComboBox1", "1"}, {"IWEvent", "IWComboBox1"}},  // hidden drop-down and its change
      {{"IWEvent", "IWButton17"}},                         // hidden Search button
      {{"IWEvent", "IWButton2"}},                          // hidden Calculate button
      {{"IWListbox1", "0"}, {"IWEvent", "IWButton2"}},
      {{"IWEdit2", "a@b.cd"}, {"IWLabel1", "x"}},  // a label carries no value
      {{"NoSuchControl", "1"}},
  };
  for (const Fields& f : forged) {
    SCOPED_TRACE(f[0].Name);
    TFormResult r = ApplyFormSubmission(*page, f);
    EXPECT_FALSE(r.Accepted);
    EXPECT_FALSE(r.Event);
  }
  EXPECT_EQ(page->IWComboBox1.ItemIndex, 0);
  EXPECT_EQ(page->IWEdit1.Text, "");
  EXPECT_EQ(page->IWEdit2.Text, "");
}

TEST_F(FormFixture, IndicesAndValuesAreCheckedAgainstWhatThePageShows) {
  LogIn(*page);
  const int listed = static_cast<int>(page->IWListbox1.Items.size());
  const Fields bad[] = {
      {{"IWListbox1", std::to_string(listed)}},
      {{"IWListbox1", "-1"}},
      {{"IWListbox1", "1x"}},
      {{"IWListbox1", "0"}, {"IWListbox1", "1"}},
      {{"IWComboBox1", "2"}},
      {{"IWComboBox1", ""}},  // the no-selection entry is not shown while an item is selected
      {{"IWComboBox2", "99999999999999999999"}},
      {{"IWCheckBox3", "yes"}},
      {{"IWEdit1", "a"}, {"IWEdit1", "b"}},
      {{"IWEvent", "IWButton17"}, {"IWEvent", "IWButton2"}},
      {{"IWEvent", "IWLabel4"}},
      {{"IWEvent", "IWButton10"}},                     // the login button is hidden now
      {{"IWEvent", "IWComboBox2"}},                    // no change event
      {{"IWEdit1", "changed"}, {"IWComboBox2", "7"}},  // one bad field spoils the whole form
  };
  page->IWListbox1.ItemIndex = 1;
  for (const Fields& f : bad) {
    SCOPED_TRACE(f[0].Name + "=" + f[0].Value);
    EXPECT_FALSE(ApplyFormSubmission(*page, f).Accepted);
  }
  EXPECT_EQ(page->IWListbox1.ItemIndex, 1);
  EXPECT_EQ(page->IWComboBox1.ItemIndex, 0);
  EXPECT_EQ(page->IWComboBox2.ItemIndex, 1);
  EXPECT_TRUE(page->IWCheckBox3.Checked);
  EXPECT_EQ(page->IWEdit1.Text, "");
}

TEST_F(FormFixture, LoggedInFormSetsListsAndCheckBoxes) {
  LogIn(*page);
  TFormResult r = ApplyFormSubmission(*page, {{"IWComboBox1", "1"},
                                              {"IWListbox1", "2"},
                                              {"IWCheckBox3", "off"},
                                              {"IWCheckBox1", "off"},
                                              {"IWCheckBox1", "on"},
                                              {"IWComboBox2", "0"},
                                              {"IWEvent", "IWComboBox1"}});
  ASSERT_TRUE(r.Accepted);
  EXPECT_EQ(page->IWListbox1.ItemIndex, 2);
  EXPECT_FALSE(page->IWCheckBox3.Checked);
  EXPECT_TRUE(page->IWCheckBox1.Checked);
  EXPECT_EQ(page->IWComboBox2.ItemIndex, 0);
  r.Event();  // the catalogue change searches the second catalogue
  EXPECT_EQ(page->IWListbox1.Items, (std::vector<std::string>{"DAX", "CAC 40"}));

  // A list box left out of the form has nothing selected; absent check boxes keep their state.
  page->IWListbox1.ItemIndex = 1;
  ASSERT_TRUE(ApplyFormSubmission(*page, {{"IWEvent", "IWButton2"}}).Accepted);
  EXPECT_EQ(page->IWListbox1.ItemIndex, -1);
  EXPECT_TRUE(page->IWCheckBox1.Checked);
}

TEST(DecodeFormBody, DecodesInOrderAndEnforcesTheLimits) {
  Fields f;
  ASSERT_TRUE(DecodeFormBody("IWEdit2=a%40b.cd&IWEdit3=+x+y&&flag&IWEdit1=%C3%BC", f));
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].Name, "IWEdit2");
  EXPECT_EQ(f[0].Value, "a@b.cd");
  EXPECT_EQ(f[1].Value, " x y");
  EXPECT_EQ(f[2].Name, "flag");
  EXPECT_EQ(f[2].Value, "");
  EXPECT_EQ(f[3].Value, "\xC3\xBC");

  std::string many;
  for (std::size_t i = 0; i <= kMaxFormFields; ++i) many += "a=1&";
  const std::string bad[] = {"a=%4",
                             "a=%zz",
                             "a=%",
                             many,
                             "a=" + std::string(kMaxFieldBytes + 1, 'x'),
                             std::string(kMaxFormBodyBytes + 1, 'x')};
  for (const std::string& body : bad) EXPECT_FALSE(DecodeFormBody(body, f)) << body.substr(0, 20);
  // A malformed escape is told from a limit broken (400 and 413 for the page).
  const std::pair<std::string, TFormDecoding> kinds[] = {
      {"a=%4", TFormDecoding::Malformed},
      {"a=%zz", TFormDecoding::Malformed},
      {"%ZZ=1", TFormDecoding::Malformed},
      {many, TFormDecoding::TooLarge},
      {"a=" + std::string(kMaxFieldBytes + 1, 'x'), TFormDecoding::TooLarge},
      {std::string(kMaxFormBodyBytes + 1, 'x'), TFormDecoding::TooLarge},
      {"a=%41", TFormDecoding::Decoded}};
  for (const auto& [body, kind] : kinds) EXPECT_EQ(DecodeFormFields(body, f), kind) << body.substr(0, 20);
}

}  // namespace
}  // namespace zora::testing
