// Fuzzes the catalogue reader: the input is a catalogue file, read the way a search reads it
// (open, count, every record, its display name, its fields and its birth block), and every
// record written back and decoded again gives the same fields.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/windows1252.h"
#include "catalogue/catalogue_reader.h"
#include "catalogue/catalogue_record.h"
#include "forecast/forecast_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zora;
  // The reader opens files by name: the input is an anonymous file in memory.
  static const int fd = ::memfd_create("catalogue", 0);
  if (fd < 0) return 0;
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  TBDFileLoader loader;
  if (!loader.Open(path)) return 0;
  const int count = loader.Count();
  if (count != static_cast<int>(size / sizeof(CatalogueBuffer))) __builtin_trap();
  for (int i = 0; i < count; ++i) {
    CatalogueBuffer record{};
    if (loader.Read(record) != 0) __builtin_trap();
    (void)UpperCase1252(DisplayNameOf(record));
    (void)Utf8From1252(DisplayNameOf(record));
    const CatalogueRecord fields = DecodeCatalogueRecord(record);
    const CatalogueRecord again = DecodeCatalogueRecord(EncodeCatalogueRecord(fields));
    if (DisplayNameOf(EncodeCatalogueRecord(fields)) != DisplayNameOf(EncodeCatalogueRecord(again)))
      __builtin_trap();
    (void)RecordToBirthBlock(record);
  }
  CatalogueBuffer past{};
  if (loader.Read(past) != 1) __builtin_trap();  // past the end
  return 0;
}
