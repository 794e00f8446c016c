// HTML escaping of every text the page sends.
#pragma once

#include <string>
#include <string_view>

namespace zora {

// Escapes &, <, >, " and ' for use in HTML text and quoted attribute values.
std::string HtmlEscape(std::string_view utf8_text);

}  // namespace zora
