/*
 * Turns a command's words into options and positional arguments in one left-to-right pass.
 * ParseOptions stores each option under its spec's declared name, whichever spelling was typed, so
 * the lookups must ask for that name and not the alias. Bad input leaves as a UsageError.
 */
#include "options.h"

#include <charconv>

namespace zora::tool {

bool ParsedOptions::Has(std::string_view name) const {
  for (const auto& [n, v] : items)
    if (n == name) return true;
  return false;
}

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
  std::optional<std::string> value;
  // No early exit: a repeated option overwrites, so "--lat 1 --lat 2" yields "2".
  for (const auto& [n, v] : items)
    if (n == name) value = v;
  return value;
}

std::string ParsedOptions::Required(std::string_view name) const {
  const std::optional<std::string> v = Value(name);
  if (!v) throw UsageError(std::string(name) + " is required");
  return *v;
}

ParsedOptions ParseOptions(const Args& args, std::initializer_list<OptionSpec> specs, std::size_t first) {
  ParsedOptions out;
  bool options_ended = false;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (options_ended || word.size() < 2 || word[0] != '-') {
      out.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    // Only "--" words split at "=": "--lat=5" gives name "--lat", while "-o=x" is looked up whole.
    // With npos, substr below keeps the entire word.
    const std::size_t eq = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, eq);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs)
      if (s.name == name || (!s.alias.empty() && s.alias == name)) spec = &s;
    if (!spec) throw UsageError("unknown option " + name);
    if (spec->value.empty()) {
      if (eq != std::string::npos) throw UsageError(name + " takes no value");
      out.items.emplace_back(spec->name, std::string());
      continue;
    }
    if (eq != std::string::npos) {
      out.items.emplace_back(spec->name, word.substr(eq + 1));
    } else {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value (" + std::string(spec->value) + ")");
      // The next word is consumed unexamined, so a value may start with "-", as in "--lat -5".
      out.items.emplace_back(spec->name, args[++i]);
    }
  }
  return out;
}

long long IntegerOption(const std::string& name, const std::string& text, long long low, long long high) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars skips no blanks and takes no "+"; the end check refuses trailing text such as
  // "12x", and ec catches overflow.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
    throw UsageError(name + " '" + text + "': expected a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high));
  return v;
}

bool AsksForHelp(const Args& args) {
  // Needs no specs, so it also answers for words ParseOptions would refuse.
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace zora::tool
