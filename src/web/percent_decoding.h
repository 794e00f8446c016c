// Percent-decoding of the texts a visitor sends: the path of a request target and the names
// and values of a form body or a query string.
#pragma once

#include <string>
#include <string_view>

namespace zora {

// Decodes every "%XX" (hex digits of either case) of in into out; with plus_is_space, a '+' is
// a space (form encoding), otherwise it stays a '+'. False for a '%' that is not followed by
// two hex digits; out is then unspecified.
bool PercentDecode(std::string_view in, bool plus_is_space, std::string& out);

}  // namespace zora
