// The model checker: reads a model file exactly as the loader does and reports what the loader
// passes over without a word: unknown kinds and keys, values that could not be read and took
// their default, numbers out of range, sections that are no objects, keys whose value is the one
// the previous section left, objects of weight 0, kinds that cannot hit here and data files
// that are absent. Each finding names the file, the section and the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

enum class FindingSeverity { Error, Warning };

struct ModelFinding {
  FindingSeverity severity;
  std::string file;      // as given
  std::string section;   // empty for the file as a whole
  std::size_t line = 0;  // 0 when no line applies
  std::string key;       // empty when the finding is about the section or the file
  std::string message;
};

struct ModelCheckOptions {
  // The server's start folder; when not empty, kinds whose data file is absent from it are
  // reported.
  std::string start_folder;
};

struct ModelCheckReport {
  std::string file;
  bool readable = false;  // false: missing, not a regular file, or it could not be read
  int sections = 0;
  int objects = 0;  // objects the loader keeps
  std::vector<ModelFinding> findings;
  int Errors() const;
  int Warnings() const;
};

// Checks a model file (a protected file is unscrambled first, as the loader does).
ModelCheckReport CheckModelFile(const std::string& file_name, const ModelCheckOptions& options = {});
// Checks model text already in memory; `file_name` names it in the findings.
ModelCheckReport CheckModelText(std::string_view text, const std::string& file_name,
                                const ModelCheckOptions& options = {});

// One finding as a line: "FILE:LINE: [SECTION] error: KEY: MESSAGE" (parts that do not apply
// left out).
std::string FindingText(const ModelFinding& finding);
// The reports as one JSON document: {"files":[{"file":..,"readable":..,"sections":..,
// "objects":..,"errors":..,"warnings":..,"findings":[{"severity":..,"section":..,"line":..,
// "key":..,"message":..}]}]}.
std::string ModelCheckJson(const std::vector<ModelCheckReport>& reports);

}  // namespace zora
