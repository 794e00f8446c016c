#include "web/help_document.h"

#include <cmath>

namespace zora {

namespace {

std::string Count(long long n, const char* unit) {
  return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

}  // namespace

std::string SessionLengthText(double minutes) {
  const long long seconds = std::llround(minutes * 60);
  const long long whole = seconds / 60, rest = seconds % 60;
  if (rest == 0) return Count(whole, "minute");
  if (whole == 0) return Count(rest, "second");
  return Count(whole, "minute") + " " + Count(rest, "second");
}

std::string WithSessionLength(std::string html, double minutes) {
  static const std::string kOpen = "<span id=\"session-length\">", kClose = "</span>";
  const auto open = html.find(kOpen);
  if (open == std::string::npos) return html;
  const auto text = open + kOpen.size();
  const auto close = html.find(kClose, text);
  if (close == std::string::npos) return html;
  return html.replace(text, close - text, SessionLengthText(minutes));
}

}  // namespace zora
