// TBDFileLoader: reads a catalogue file, a headerless sequence of 369-byte records, one record
// at a time. Use: Open, Count, then Read Count times, then Close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "catalogue/catalogue_record.h"

namespace zora {

// A Count on a reader that is not open.
class CatalogueIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBDFileLoader {
 public:
  // The record layout of the catalogue files: fixed 369-byte records. Older source layouts are
  // not read by this system; Open refuses them.
  static constexpr std::uint8_t kLayout369 = 0;

  TBDFileLoader() = default;
  TBDFileLoader(const TBDFileLoader&) = delete;
  TBDFileLoader& operator=(const TBDFileLoader&) = delete;
  ~TBDFileLoader() { Close(); }

  // Stores the layout and the name and opens the file for reading from the first record. False
  // (and the reader closed) when the file is missing, not a regular file, unreadable, or the
  // layout is not kLayout369.
  bool Open(const std::string& file_name, std::uint8_t layout = kLayout369);
  // The number of whole records (file size / 369, rounded down); the next Read reads the first
  // record. Throws CatalogueIoError when the reader is not open or the size cannot be had.
  int Count();
  // Reads the next record into `destination` and unscrambles it when it is scrambled: 0. Any
  // failure (not open, past the end, a short record, an input/output error): 1, the destination
  // then holding whatever was read.
  int Read(CatalogueBuffer& destination);
  // Whether the record the last successful Read returned was stored scrambled.
  bool LastWasScrambled() const { return last_scrambled_; }
  void Close();

  bool is_open() const { return file_ != nullptr; }
  const std::string& file_name() const { return file_name_; }
  std::uint8_t layout() const { return layout_; }

 private:
  std::uint8_t layout_ = kLayout369;
  std::FILE* file_ = nullptr;
  std::string file_name_;
  bool last_scrambled_ = false;
};

}  // namespace zora
