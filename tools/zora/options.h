// The one option reader of every zora command. A command declares its options (name, and the
// value's name when it takes one); the reader takes "--name value" and "--name=value", flags,
// and the positional arguments, and refuses an unknown option or a missing value with a
// UsageError naming it. main() turns a UsageError into the message and the command's usage on
// standard error with exit status 2, and prints the usage on standard output for --help.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands.h"

namespace zora::tool {

// A usage error: the message says which option or argument and what was expected.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionSpec {
  std::string_view name;        // "--lat", or a short form such as "-o"
  std::string_view value;       // the value's name ("D:MM"); empty for a flag
  std::string_view alias = {};  // another spelling of the same option ("--output" for "-o"); may be empty
};

struct ParsedOptions {
  // Every option given, in order, under its declared name (a flag's value is empty).
  std::vector<std::pair<std::string, std::string>> items;
  std::vector<std::string> positional;

  bool Has(std::string_view name) const;
  // The value given last, if any.
  std::optional<std::string> Value(std::string_view name) const;
  // The value, or a UsageError "NAME is required".
  std::string Required(std::string_view name) const;
};

// Reads `args` (from `first` on) against `specs`. "--" ends the options; "-" alone and any word
// not starting with "-" are positional. Throws UsageError.
ParsedOptions ParseOptions(const Args& args, std::initializer_list<OptionSpec> specs, std::size_t first = 0);

// A whole number within [low, high] for an option; a UsageError naming it otherwise.
long long IntegerOption(const std::string& name, const std::string& text, long long low, long long high);

// Whether the words ask for help (--help or -h before a "--").
bool AsksForHelp(const Args& args);

}  // namespace zora::tool
