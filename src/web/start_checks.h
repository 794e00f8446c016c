// What keeps the server from serving as configured, in words for its operator: checked at the
// start (each a warning in the log) and at every health check (/healthz).
#pragma once

#include <string>
#include <vector>

#include "web/server_config.h"

namespace zora {

class SwissEphemeris;

// The catalogues and the page's models readable, Temp and the e-mail list writable, and the
// ephemeris as configured: the library loaded when one is named, its folder readable. Empty
// when all is well.
std::vector<std::string> ServingProblems(const TServerConfig& config, const SwissEphemeris& swiss);

}  // namespace zora
