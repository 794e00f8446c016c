/*
 * Walks the row once with a single index, one field per turn of the outer loop. Each field is
 * stored only when complete, so an error return leaves just the earlier ones.
 */
#include "base/csv_row.h"

namespace zora {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

CsvRowProblem SplitCsvRow(std::string_view row, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t i = 0;
  while (true) {
    while (i < row.size() && Blank(row[i])) ++i;
    std::string field;
    if (i < row.size() && row[i] == '"') {
      ++i;
      bool closed = false;
      while (i < row.size()) {
        if (row[i] == '"') {
          // A doubled quote is tested before the closing one: "a""b" yields a"b.
          if (i + 1 < row.size() && row[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field.push_back(row[i++]);
      }
      if (!closed) return CsvRowProblem::kUnclosedQuote;
      while (i < row.size() && Blank(row[i])) ++i;
      if (i < row.size() && row[i] != ',') return CsvRowProblem::kTextAfterClosingQuote;
    } else {
      const std::size_t start = i;
      while (i < row.size() && row[i] != ',') ++i;
      // Only unquoted text is trimmed at its end; blanks inside quotes are kept.
      std::size_t end = i;
      while (end > start && Blank(row[end - 1])) --end;
      field.assign(row.substr(start, end - start));
    }
    fields.push_back(std::move(field));
    // Testing the end before skipping the comma makes "a," yield a second, empty field.
    if (i >= row.size()) return CsvRowProblem::kNone;
    ++i;  // the comma
  }
}

}  // namespace zora
