// TSpecIniFile: the INI reader of the model files with the value readers that the model loader
// and the object reader need beyond the base class's text, integer and Boolean readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ini_text.h"
#include "base/set256.h"

namespace zora {

class TSpecIniFile : public TBigIniFile {
 public:
  using TBigIniFile::TBigIniFile;

  // A real number: the first 255 characters of the value, the first "," taken as the decimal
  // point, blanks around it ignored; [sign] digits [. digits] [e [sign] digits]. Anything else,
  // an empty value included, gives the default.
  double ReadReal(std::string_view section, std::string_view key, double default_value) const;

  // A set of the numbers 0..254: the value split into words at blanks, commas and control
  // characters; each integer word adds (integer mod 256) unless that is 255; other words add
  // nothing. An empty or absent value gives the default set.
  Set256 ReadSet(std::string_view section, std::string_view key, const Set256& default_value) const;

  // An integer list of default_value.size() entries: starts as the default; the i-th word of the
  // value (split as for sets), read as an integer, replaces the i-th entry (the i-th default when
  // the word is not an integer).
  std::vector<std::int32_t> ReadIntegerList(std::string_view section, std::string_view key,
                                            const std::vector<std::int32_t>& default_value) const;
};

// The value parsers behind the readers, for texts that carry such values inside another format.
std::optional<double> ParseIniReal(std::string_view text);
Set256 ParseIniSet(std::string_view text, const Set256& default_value);
std::vector<std::int32_t> ParseIniIntegerList(std::string_view text,
                                              const std::vector<std::int32_t>& default_value);

}  // namespace zora
