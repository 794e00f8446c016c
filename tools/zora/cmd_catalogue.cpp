// zora catalogue build CSV -o FILE [--scramble-rows LIST]
// zora catalogue list FILE
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "base/windows1252.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/catalogue_record.h"
#include "catalogue_csv.h"
#include "commands.h"
#include "options.h"

namespace zora::tool {

const char kCatalogueUsage[] =
    "usage: zora catalogue build CSV -o FILE [--scramble-rows LIST]\n"
    "       zora catalogue list FILE\n"
    "  CSV: one instrument a line: year, month, day, time, zone, latitude, longitude, name,\n"
    "       display_name[, qualifier], in this order or in any order under a header naming them\n"
    "  LIST: record numbers from 0 as 'list' prints them, e.g. 0,2,5-7, or 'all'\n";

namespace {

namespace fs = std::filesystem;

int fail(const std::string& message) {
  std::fprintf(stderr, "zora catalogue: %s\n", message.c_str());
  return 1;
}

// Writes next to the target and renames, so that a failed build leaves no file behind and an
// existing catalogue is replaced whole or not at all.
bool write_file_atomically(const fs::path& target, const std::vector<CatalogueBuffer>& records,
                           std::string& error) {
  const fs::path tmp = target.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write " + target.string();
      return false;
    }
    for (const CatalogueBuffer& b : records) out.write(reinterpret_cast<const char*>(b.data()), b.size());
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      error = "cannot write " + target.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    error = "cannot write " + target.string();
    return false;
  }
  return true;
}

int build(const ParsedOptions& o) {
  if (o.positional.size() != 2) throw UsageError("build takes one source CSV");
  const std::string& source = o.positional[1];
  const std::string output = o.Required("-o");
  const std::string scramble = o.Value("--scramble-rows").value_or("");

  std::ifstream in(source, std::ios::binary);
  if (!in) return fail("cannot read " + source);
  std::ostringstream text;
  text << in.rdbuf();

  std::vector<CatalogueRecord> records;
  try {
    records = parse_catalogue_csv(text.str());
  } catch (const CatalogueCsvError& e) {
    return fail(source + ":" + std::to_string(e.line()) + ": " + e.what() + "; nothing written");
  } catch (const std::exception& e) {
    return fail(source + ": " + e.what() + "; nothing written");
  }
  std::set<int> scrambled;
  if (!scramble.empty()) {
    try {
      scrambled = parse_record_list(scramble, static_cast<int>(records.size()));
    } catch (const std::exception& e) {
      return fail(std::string("--scramble-rows: ") + e.what() + "; nothing written");
    }
  }
  std::vector<CatalogueBuffer> buffers;
  for (std::size_t i = 0; i < records.size(); ++i) {
    buffers.push_back(EncodeCatalogueRecord(records[i]));
    if (scrambled.count(static_cast<int>(i))) ScrambleRecord(buffers.back(), static_cast<std::uint32_t>(i));
  }
  std::string error;
  if (!write_file_atomically(output, buffers, error)) return fail(error);
  std::fprintf(stderr, "zora catalogue: %zu records written to %s (%zu scrambled)\n", records.size(),
               output.c_str(), scrambled.size());
  return 0;
}

// A packed value with its four decimals, or more digits when it has more.
std::string packed_text(double x) {
  char buf[64];
  const double scaled = x * 1e4;
  if (std::isfinite(x) &&
      std::fabs(scaled - std::nearbyint(scaled)) < 1e-6 * std::max(1.0, std::fabs(scaled)))
    std::snprintf(buf, sizeof buf, "%.4f", x);
  else std::snprintf(buf, sizeof buf, "%.12g", x);
  return buf;
}

// Text for one tab-separated field: UTF-8, control characters (tabs, line ends) as spaces.
std::string field_text(const std::string& cp1252) {
  std::string s = cp1252;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return Utf8From1252(s);
}

// What in a record tells that the file is not a catalogue.
std::string implausible(const CatalogueBuffer& b, const CatalogueRecord& r) {
  namespace L = catalogue_layout;
  if (b[L::kName] > L::kNameMax || b[L::kDisplayName] > L::kDisplayNameMax ||
      b[L::kQualifier] > L::kQualifierMax)
    return "a string is longer than its field";
  if (r.Month < 1 || r.Month > 12 || r.Day < 1 || r.Day > 31) return "the date is not a date";
  for (double v : {r.LocalTime, r.Zone, r.Latitude, r.Longitude})
    if (!std::isfinite(v) || std::fabs(v) > 1000) return "the time or place is out of range";
  return "";
}

int list(const ParsedOptions& o) {
  if (o.positional.size() != 2 || !o.items.empty()) throw UsageError("list takes one catalogue file");
  const std::string& file = o.positional[1];
  TBDFileLoader loader;
  if (!loader.Open(file, TBDFileLoader::kLayout369)) return fail("cannot open " + file);
  int status = 0;
  const int count = loader.Count();
  for (int i = 0; i < count; ++i) {
    CatalogueBuffer b{};
    if (loader.Read(b) != 0) {
      loader.Close();
      return fail(file + ": cannot read record " + std::to_string(i));
    }
    const CatalogueRecord r = DecodeCatalogueRecord(b);
    std::printf("%d\t%s\t%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s\n", i, field_text(r.DisplayName).c_str(), r.Year,
                r.Month, r.Day, packed_text(r.LocalTime).c_str(), packed_text(r.Zone).c_str(),
                packed_text(r.Latitude).c_str(), packed_text(r.Longitude).c_str(),
                field_text(r.Name).c_str());
    const std::string why = implausible(b, r);
    if (!why.empty()) {
      std::fprintf(stderr, "zora catalogue: %s: record %d does not look like a catalogue record: %s\n",
                   file.c_str(), i, why.c_str());
      status = 1;
    }
  }
  loader.Close();
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (!ec && size % kCatalogueRecordSize != 0) {
    std::fprintf(
        stderr,
        "zora catalogue: %s: the last %ju bytes are not a whole %zu-byte record (truncated, or not a "
        "catalogue)\n",
        file.c_str(), static_cast<std::uintmax_t>(size % kCatalogueRecordSize), kCatalogueRecordSize);
    status = 1;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace

int cmd_catalogue(const Args& args) {
  const ParsedOptions o = ParseOptions(args, {{"-o", "FILE", "--output"}, {"--scramble-rows", "LIST"}});
  if (o.positional.empty()) throw UsageError("no action given (build or list)");
  if (o.positional[0] == "build") return build(o);
  if (o.positional[0] == "list") return list(o);
  throw UsageError("unknown action '" + o.positional[0] + "'");
}

}  // namespace zora::tool
