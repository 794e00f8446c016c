// One row of CSV text split into its fields, for the readers of CSV files (price series, the
// catalogue sources, test tables).
//
// Fields are separated by commas. Blanks (spaces, tabs, carriage returns) around a field are not
// part of it. A field whose first non-blank character is a double quote is quoted: it runs to the
// closing quote, may hold commas and blanks, and "" inside it stands for one quote; only blanks
// may follow the closing quote before the next comma. A quote elsewhere is an ordinary character.
// A row of n commas has n + 1 fields (an empty row is one empty field).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zora {

enum class CsvRowProblem {
  kNone,
  kUnclosedQuote,          // a quoted field has no closing quote
  kTextAfterClosingQuote,  // something other than blanks between a closing quote and the comma
};

// Splits `row` (one line, without its line end) into `fields`, replacing what they held. On a
// problem `fields` holds the fields before the bad one.
CsvRowProblem SplitCsvRow(std::string_view row, std::vector<std::string>& fields);

}  // namespace zora
