#include "web/server_log.h"

#include <unistd.h>

#include <ctime>
#include <string>

namespace zora {

void LogServerEvent(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
  std::string line = stamp;
  line += "zora_first_trade: ";
  for (char c : text) line += (static_cast<unsigned char>(c) < 32) ? ' ' : c;  // one event, one line
  line += '\n';
  // One write(2) of the whole line: lines of different threads never mix.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace zora
