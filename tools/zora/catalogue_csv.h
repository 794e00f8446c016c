// Reading a catalogue source: CSV text with one instrument per line, in human form, turned into
// catalogue records. Used by "zora catalogue build".
//
// Columns, in this order (or in any order under a header line naming them):
//   year, month, day, time, zone, latitude, longitude, name, display_name, qualifier
// further columns (a "notes" column, say) are ignored. Blank lines and lines starting with "#" are
// skipped. Fields may be quoted with "..." ("" inside for a quote). Text is UTF-8; names must be
// representable in Windows-1252.
// The fields are read by base/sexagesimal_text.h:
//   time       HH:MM or HH:MM:SS, local clock time
//   zone       +H:MM[:SS] / -H:MM[:SS] / 0 (hours ahead of universal time, east positive);
//              a tz database name (America/New_York): the offset in force at that local date and
//              time, local mean time of the longitude before the zone kept standard time;
//              LMT: local mean time of the longitude
//   latitude   signed decimal degrees (north positive) or D:MM[:SS] or either followed by N or S,
//              or the letter between degrees and minutes (40N43)
//   longitude  the same, east positive, E or W
#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_record.h"

namespace zora::tool {

// A bad source line: what() is "line N: message".
class CatalogueCsvError : public std::runtime_error {
 public:
  CatalogueCsvError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Every record of the source, in line order. Throws CatalogueCsvError on the first bad line.
std::vector<CatalogueRecord> parse_catalogue_csv(std::string_view text);

// The record indices (0-based, as "zora catalogue list" prints them) of a list such as "0,2,5-7"
// or "all", checked against the number of records. Throws std::invalid_argument.
std::set<int> parse_record_list(std::string_view list, int record_count);

}  // namespace zora::tool
