#include "web/page_html.h"

#include <gtest/gtest.h>

#include "web_fixture.h"

namespace zora::testing {
namespace {

bool Has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

TEST_F(PageFixture, LoggedOutPageSendsOnlyTheLoginForm) {
  auto page = NewPage();
  page->IWEdit3.Text = "typed secret";
  const std::string html = RenderPage(*page, "/EXEC/abc", {});
  EXPECT_TRUE(Has(html,
                  "id=\"IWLabel1\" class=\"iw\" style=\"left:64px;top:77px;width:114px;height:16px;"
                  "font-size:10pt;font-weight:bold"));
  EXPECT_TRUE(Has(html, ">e-Mail address<"));
  EXPECT_TRUE(Has(html, "name=\"IWEdit3\" type=\"password\" value=\"\""));
  EXPECT_TRUE(Has(html, "action=\"/EXEC/abc\""));
  EXPECT_TRUE(Has(html, "width:750px;height:777px"));
  // Hidden controls and the catalogue they would list never reach the browser.
  for (const char* absent : {"IWEdit1", "IWListbox1", "IWButton2", "IWURL1", "Financial instruments",
                             "ABC Index", "typed secret", "iw-alert"})
    EXPECT_FALSE(Has(html, absent)) << absent;
}

TEST_F(PageFixture, LoggedInPageShowsTheSearchFormEscaped) {
  first_names = {"A&B <script>alert(1)</script>", "Z\xFCrich \"quoted\""};
  WriteCatalogue(dir.path() / "base" / "First_Trade.MIL", first_names);
  auto page = NewPage();
  LogIn(*page);
  page->IWEdit1.Text = "\"><b>";
  page->IWListbox1.ItemIndex = 1;
  const std::string html = RenderPage(*page, "/EXEC/abc", {"No <matches>!"});
  EXPECT_TRUE(Has(html, "<option value=\"0\">A&amp;B &lt;script&gt;alert(1)&lt;/script&gt;</option>"));
  EXPECT_TRUE(Has(html, "<option value=\"1\" selected>Z\xC3\xBCrich &quot;quoted&quot;</option>"));
  EXPECT_TRUE(Has(html, "value=\"&quot;&gt;&lt;b&gt;\""));
  EXPECT_TRUE(Has(html, "<div class=\"iw-alert\" hidden>No &lt;matches&gt;!</div>"));
  EXPECT_TRUE(Has(html, "font-size:12pt;font-weight:bold;color:#EE0000\" href=\"/help\" target=\"_blank\""));
  EXPECT_TRUE(Has(html, "data-window=\"toolbar=no,resizable=yes,scrollbars=yes\">Help?\?\?</a>"));
  EXPECT_TRUE(Has(html, "<option value=\"1\" selected>forecast horizon: two weeks</option>"));
  EXPECT_TRUE(Has(html, "name=\"IWComboBox1\" data-change-event=\"1\">"));
  EXPECT_TRUE(Has(html, "value=\"on\" checked>case sensitive</label>"));
  EXPECT_TRUE(Has(html, ">Calculate (click here and wait 10-20 sec)</button>"));
  EXPECT_FALSE(Has(html, "IWEdit2"));
  EXPECT_FALSE(Has(html, "IWImageFile1"));
}

TEST_F(PageFixture, ShownPictureIsDrawnAtItsSizeFromItsUrl) {
  auto page = NewPage();
  LogIn(*page);
  page->IWImageFile1.Visible = true;
  page->IWImageFile1.SetBounds(11, 334, 600, 300);
  page->IWImageFile1.URL = "/Temp/12_19_trade_1_4711.gif";
  const std::string html = RenderPage(*page, "/EXEC/abc", {});
  EXPECT_TRUE(Has(html, "left:11px;top:334px;width:600px;height:300px"));
  EXPECT_TRUE(Has(html, "src=\"/Temp/12_19_trade_1_4711.gif\" width=\"600\" height=\"300\""));
  // A picture that could not be written has no address: the browser shows it missing.
  page->IWImageFile1.URL.clear();
  const std::string missing = RenderPage(*page, "/EXEC/abc", {});
  const std::size_t img = missing.find("id=\"IWImageFile1\"");
  ASSERT_NE(img, std::string::npos);
  // The element itself has no address (the page head's script has one of its own).
  EXPECT_EQ(missing.substr(img, missing.find('>', img) - img).find("src="), std::string::npos);
}

// For phones, keyboards and screen readers: the viewport, a label for every input, the title
// saying the state, the focus on the control that acted.
TEST_F(PageFixture, InputsAreLabelledAndTheTitleSaysTheState) {
  auto page = NewPage();
  std::string html = RenderPage(*page, "/EXEC/abc", {});
  EXPECT_TRUE(Has(html, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
  EXPECT_TRUE(Has(html, "<title>First Trade \u2014 log in</title>"));
  EXPECT_TRUE(Has(html, "<label id=\"IWLabel1\" class=\"iw\""));
  EXPECT_TRUE(Has(html, "for=\"IWEdit2\">e-Mail address</label>"));
  EXPECT_TRUE(Has(html, "for=\"IWEdit3\">Password</label>"));
  EXPECT_TRUE(Has(html, "@media (max-width:759px)"));
  LogIn(*page);
  page->FocusControl = "IWComboBox1";
  html = RenderPage(*page, "/EXEC/abc", {});
  EXPECT_TRUE(Has(html, "<title>First Trade \u2014 choose an instrument</title>"));
  EXPECT_TRUE(Has(html, "for=\"IWComboBox1\">Financial instruments</label>"));
  EXPECT_TRUE(Has(html, "for=\"IWEdit1\">Fragment of the Name</label>"));
  EXPECT_TRUE(Has(html, "<label class=\"iw-sr\" for=\"IWListbox1\">Matching instruments</label>"));
  EXPECT_TRUE(Has(html, "<label class=\"iw-sr\" for=\"IWComboBox2\">Forecast horizon</label>"));
  EXPECT_TRUE(Has(html, "name=\"IWComboBox1\" autofocus data-change-event=\"1\">"));
  EXPECT_EQ(html.find("autofocus"), html.rfind("autofocus")) << "one control has the focus";
  EXPECT_TRUE(Has(html, "name=\"IWListVersion\" value=\"" + std::to_string(page->ListVersion()) + "\""));
  // A picture says what it shows.
  page->IWImageFile1.Visible = true;
  page->IWImageFile1.AlternateText = "Short term swing forecast for A & B, 12 Dec 2026 \u2013 4 Jan 2027";
  html = RenderPage(*page, "/EXEC/abc", {});
  EXPECT_TRUE(Has(html, "alt=\"Short term swing forecast for A &amp; B, 12 Dec 2026 \u2013 4 Jan 2027\""));
}

}  // namespace
}  // namespace zora::testing
