// TBigIniFile: the INI text reader of the model files and the server configuration.
//
// Text rules (model files come from Windows: Windows-1252 text, CR LF line ends; LF alone and a
// lone CR end a line too):
// - A line whose first character is "[" and whose last is "]" starts a section named by the text
//   between them. Every other non-empty line belongs to the current section as it stands: nothing
//   is trimmed or unquoted; comment lines and lines without "=" are kept but never match a key.
//   A line made of the single end-of-file mark (code 26) is ignored, and so are lines before the
//   first section header.
// - Section names and key names are compared without regard to letter case (Windows-1252).
//   When a section name occurs again, the later occurrence is dropped whole.
// - A key line is name "=" value: the name is everything before the first "=", the value
//   everything after it; blanks beside the "=" belong to the name or the value.
// - An absent key or section gives the reader's default.
//
// Section lookup starts at the section found last and wraps around, so reading many keys of one
// section in a row finds it at the first comparison; a reader is therefore not for concurrent use
// (each load has its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

class TBigIniFile {
 public:
  TBigIniFile() = default;
  // Reads the file; a file that cannot be opened gives a reader with no sections (see Loaded()).
  explicit TBigIniFile(const std::string& file_name);

  // Replaces the content with the file's text. False (and no sections) when it cannot be read.
  bool LoadFromFile(const std::string& file_name);
  // Replaces the content with `text`, read by the rules above.
  void LoadFromText(std::string_view text);

  // The file name given to the constructor or LoadFromFile (empty for text).
  const std::string& FileName() const { return file_name_; }
  // True when the last LoadFromFile could read its file (or text was loaded).
  bool Loaded() const { return loaded_; }

  // Section names in file order (duplicates dropped).
  std::vector<std::string> ReadSections() const;
  std::size_t SectionCount() const { return sections_.size(); }
  bool SectionExists(std::string_view section) const;
  // The lines of a section as they stand (empty when absent).
  std::vector<std::string> ReadSectionLines(std::string_view section) const;

  // Where things stand in the text, for messages: line numbers count from 1, every line end
  // (CR LF, LF or a lone CR) ending one line.
  struct KeyLine {
    std::string name;  // as written
    std::string value;
    std::size_t line;
  };
  // The key lines (lines with "=") of a section in file order, duplicates included.
  std::vector<KeyLine> ReadSectionKeys(std::string_view section) const;
  // The line of the section's header; 0 when the section is absent.
  std::size_t SectionLine(std::string_view section) const;
  // Sections dropped because their name occurred before: the name as written and its line.
  struct DroppedSection {
    std::string name;
    std::size_t line;
  };
  const std::vector<DroppedSection>& DroppedSections() const { return dropped_; }

  // The value of a key, or nullopt when the section or the key is absent. The view stays valid
  // until the reader is reloaded or destroyed.
  std::optional<std::string_view> FindValue(std::string_view section, std::string_view key) const;
  bool ValueExists(std::string_view section, std::string_view key) const {
    return FindValue(section, key).has_value();
  }

  // The value as it stands, or the default when absent.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value = {}) const;
  // The value as a signed 32-bit integer (decimal, "0x.." or "$.." hexadecimal); the default when
  // absent or not an integer.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t default_value) const;
  // The integer reader with default 1 or 0; any nonzero integer is true.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

 private:
  struct Line {
    std::string text;
    std::size_t eq;          // position of the first "=", or npos
    std::string upper_name;  // upper-cased key name (text before eq); empty without "="
    std::size_t number = 0;  // line number
  };
  struct Section {
    std::string name;
    std::string upper_name;
    std::vector<Line> lines;
    std::size_t number = 0;  // line number of the header
  };

  const Section* FindSection(std::string_view section) const;

  std::string file_name_;
  bool loaded_ = false;
  std::vector<Section> sections_;
  std::vector<DroppedSection> dropped_;
  mutable std::size_t last_section_ = 0;
};

// The integer syntax of the INI readers: leading blanks skipped, an optional sign, then decimal
// digits, or "0x"/"0X"/"$" and hexadecimal digits (up to 32 bits, taken as two's complement).
// nullopt when the text is not such an integer or a decimal value does not fit 32 bits.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

}  // namespace zora
