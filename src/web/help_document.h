// The help document as the server sends it: the session length it states is the configured one.
#pragma once

#include <string>

namespace zora {

// The session length in words: "10 minutes", "1 minute", "30 seconds", "1 minute 30 seconds"
// (to the nearest second).
std::string SessionLengthText(double minutes);

// The document with the text of its element of id "session-length" (the first
// <span id="session-length">...</span>) replaced by SessionLengthText(minutes); a document without
// that element comes back unchanged.
std::string WithSessionLength(std::string html, double minutes);

}  // namespace zora
