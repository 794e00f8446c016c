// Text made safe for the page's HTML.
#include <gtest/gtest.h>

#include "web/html_escape.h"

namespace zora {
namespace {

TEST(HtmlEscape, MarkupCharactersAndBothQuotes) {
  EXPECT_EQ(HtmlEscape("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
}

}  // namespace
}  // namespace zora
