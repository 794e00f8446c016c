// zora api-key new: makes a new random API key, prints it once, and prints the line that lets
// the server accept it. Only the hash goes into the configuration; the key is not kept anywhere.
#include <cstdio>

#include "commands.h"
#include "options.h"
#include "web/api_key.h"

namespace zora::tool {

const char kApiKeyUsage[] =
    "usage: zora api-key new\n"
    "  prints a new API key once and its key_hash line for [api] in the server's configuration\n";

int cmd_api_key(const Args& args) {
  const ParsedOptions o = ParseOptions(args, {});
  if (o.positional.size() != 1 || o.positional[0] != "new")
    throw UsageError(o.positional.empty() ? "no action given (new)"
                                          : "unknown action '" + o.positional[0] + "'");
  const std::string key = NewApiKey();
  std::printf("key: %s\n", key.c_str());
  std::printf("key_hash = %s\n", ApiKeyHash(key).c_str());
  std::fprintf(stderr,
               "zora api-key: put the key_hash line under [api] in the server's configuration and give the\n"
               "key to the program that calls the API (Authorization: Bearer KEY). The key is shown only\n"
               "this once; the configuration holds only its hash.\n");
  return 0;
}

}  // namespace zora::tool
