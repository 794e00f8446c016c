// zora hash-password: reads the access password and prints the hash line for
// "access_password_hash =" in the server's configuration. On a terminal it asks twice without
// echoing what is typed; otherwise it reads standard input to its end.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "base/windows1252.h"
#include "commands.h"
#include "options.h"
#include "web/password_hash.h"

namespace zora::tool {

const char kHashPasswordUsage[] =
    "usage: zora hash-password            (on a terminal: asks twice, without echo)\n"
    "       zora hash-password < FILE     (the password is the whole input)\n"
    "  prints the line for access_password_hash = in the server's configuration\n";

namespace {

// One line typed on the terminal with the echo off; false at the end of input. The echo goes off
// before the prompt shows, so that nothing typed after the prompt is ever echoed or dropped.
bool ReadHidden(const char* prompt, std::string& line) {
  termios saved{};
  const bool have_terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (have_terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (have_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::fputs("\n", stderr);
  return ok;
}

}  // namespace

int cmd_hash_password(const Args& args) {
  const ParsedOptions o = ParseOptions(args, {});
  if (!o.positional.empty()) throw UsageError("unexpected argument '" + o.positional.front() + "'");
  std::string typed;
  if (isatty(STDIN_FILENO)) {
    std::string again;
    if (!ReadHidden("password: ", typed) || !ReadHidden("the same again: ", again)) {
      std::fprintf(stderr, "zora hash-password: no password given\n");
      return 1;
    }
    if (typed != again) {
      std::fprintf(stderr, "zora hash-password: the two passwords differ; nothing printed\n");
      return 1;
    }
  } else {
    typed.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  // The same normalisation as the login: the page's code page, upper case,
  // 255 characters, no blanks or line ends around it.
  const std::string password = NormaliseAccessPassword(Windows1252FromUtf8Lossy(typed));
  if (password.empty()) {
    std::fprintf(stderr, "zora hash-password: the password is empty\n");
    return 1;
  }
  std::printf("%s\n", HashAccessPassword(password).c_str());
  return 0;
}

}  // namespace zora::tool
