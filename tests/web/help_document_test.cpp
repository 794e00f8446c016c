// The help document states the configured session length.
#include <gtest/gtest.h>

#include <string>

#include "web/help_document.h"

namespace zora {
namespace {

TEST(HelpDocument, SessionLengthInWords) {
  const struct {
    double minutes;
    const char* text;
  } cases[] = {{10, "10 minutes"},
               {1, "1 minute"},
               {0.5, "30 seconds"},
               {1.5, "1 minute 30 seconds"},
               {0.01, "1 second"},
               {24 * 60, "1440 minutes"},
               {2.0 / 60 + 1, "1 minute 2 seconds"}};
  for (const auto& c : cases) EXPECT_EQ(SessionLengthText(c.minutes), c.text) << c.minutes;
}

TEST(HelpDocument, TheSessionLengthElementTakesTheFigure) {
  const std::string html =
      "<p>ends after <span id=\"session-length\">10 minutes</span> of rest; "
      "<span id=\"session-length\">again</span></p>";
  EXPECT_EQ(WithSessionLength(html, 2.5),
            "<p>ends after <span id=\"session-length\">2 minutes 30 seconds</span> of rest; "
            "<span id=\"session-length\">again</span></p>");
  for (const std::string plain : {"<p>no figure</p>", "<span id=\"session-length\">open"})
    EXPECT_EQ(WithSessionLength(plain, 3), plain);
}

}  // namespace
}  // namespace zora
