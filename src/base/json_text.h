// The pieces of JSON text that the chart output, the JSON API and the backtest report share:
// a string with its escapes, and a number in the shortest form that reads back to the same
// double, with null for a missing value (the no-value marker or a value that is not finite).
#pragma once

#include <string>
#include <string_view>

namespace zora {

// The quoted string: '"' and '\\' escaped, every control character (below 0x20, and 0x7f)
// as \u00XX; other bytes (UTF-8 included) as they are.
std::string JsonString(std::string_view s);

// The shortest text that reads back to the same double; "null" when the value is missing.
std::string ShortestJsonNumber(double v);

}  // namespace zora
