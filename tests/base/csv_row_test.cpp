// Splitting CSV rows: commas, blanks around fields, quoted fields and their problems.
#include "base/csv_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zora {
namespace {

using Fields = std::vector<std::string>;

TEST(CsvRow, FieldsOfWellFormedRows) {
  struct Case {
    const char* row;
    Fields fields;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,,c,", {"a", "", "c", ""}},  // empty fields, a trailing comma
      {",", {"", ""}},
      {"  a \t,\tb c ,d\r", {"a", "b c", "d"}},  // blanks and a CR end around fields, not inside
      {"\"x, y\",z", {"x, y", "z"}},             // a comma inside quotes
      {"  \" a \"  ,b", {" a ", "b"}},           // blanks inside quotes kept, outside dropped
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},    // "" is a quote
      {"\"\",\"\"", {"", ""}},
      {"a\"b,c\"", {"a\"b", "c\""}},  // a quote not at a field's start is a character
      {"\"q\"\r", {"q"}},
  };
  for (const Case& c : cases) {
    Fields fields{"stale"};
    EXPECT_EQ(SplitCsvRow(c.row, fields), CsvRowProblem::kNone) << c.row;
    EXPECT_EQ(fields, c.fields) << c.row;
  }
}

TEST(CsvRow, ProblemsOfQuotedFields) {
  struct Case {
    const char* row;
    CsvRowProblem problem;
  } cases[] = {
      {"\"open", CsvRowProblem::kUnclosedQuote},
      {"a,\"b\"\"", CsvRowProblem::kUnclosedQuote},  // the last quote is an escaped one
      {"\"a\"b,c", CsvRowProblem::kTextAfterClosingQuote},
      {"\"a\" \"b\"", CsvRowProblem::kTextAfterClosingQuote},
  };
  for (const Case& c : cases) {
    Fields fields;
    EXPECT_EQ(SplitCsvRow(c.row, fields), c.problem) << c.row;
  }
}

}  // namespace
}  // namespace zora
