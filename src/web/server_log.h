// The server log: one line per event on the standard error stream (which a
// service manager collects), each with its UTC time. Whole lines, also when
// several threads write at once.
#pragma once

#include <string_view>

namespace zora {

void LogServerEvent(std::string_view text);

}  // namespace zora
