// zora hash-password: reads the access password on standard input and prints
// the hash line for "access_password_hash =" in the server's configuration.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "base/windows1252.h"
#include "commands.h"
#include "web/password_hash.h"

namespace zora::tool {

int cmd_hash_password(const Args& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: zora hash-password < password-file\n");
    return 2;
  }
  std::string typed((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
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
