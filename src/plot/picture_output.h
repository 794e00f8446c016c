// Forecast picture files: their names, the module-wide random source that draws the names, GIF
// files written whole or not at all, and the picture-name file kept in the start folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plot/raster.h"

namespace zora {

// Pictures offer this many numbers per day: 0 .. kPictureNumbers − 1.
inline constexpr int kPictureNumbers = 9000;

// --- the module-wide random source (shared by all sessions, safe from any thread) ---
// Re-seeds it from the clock; the page does this each time it is created.
void ReseedPictureRandom();
// A pseudo-random integer in 0 .. range − 1 (0 when range < 1).
int PictureRandom(int range);

// month + "_" + day + "_" + prefix + number + extension, in decimal without leading zeros:
// PictureFileName(12, 19, "trade_1_", 4711, ".gif") = "12_19_trade_1_4711.gif".
std::string PictureFileName(int month, int day, std::string_view prefix, int number,
                            std::string_view extension);

// start_folder + "Temp/" + a picture file name of the server's local date with a drawn number.
std::string NewPictureName(std::string_view start_folder, std::string_view prefix,
                           std::string_view extension);

// The path with its extension replaced by ".gif" (appended when it has none).
std::string GifPath(std::string_view path);

// Writes the bitmap as a GIF file under the path with its extension replaced by ".gif",
// replacing an existing file. The file appears whole or not at all: on any failure (folder
// missing, no access, disk full) no file is left behind. Callers may ignore the answer.
bool SaveAsGif(const TBitmap& bitmap, std::string_view path);

struct TSavedPicture {
  std::string Name;         // file name only, without folder; empty when nothing was written
  bool Written = false;     // true: the file under Name holds this picture, written by this call
  std::uint64_t Bytes = 0;  // the file's size when written
  // When nothing was written: why (the system's error text, e.g. "No space left on device"), and
  // the name the picture would have had (empty when no name could be made).
  std::string Error;
  std::string Attempted;
};

// What a server adds to the picture names: the instance (hex digits, the server's session
// identifier prefix) in front, so that a front end can send a picture's request to the server
// that wrote it, and a secret of random bytes after the number, so that a picture's address
// cannot be guessed from the day and the few thousand numbers. Nothing added: the plain form.
//   {"a1", 16}: "a1-12_19_trade_1_4711-<32 hex digits>.gif"
struct TPictureNaming {
  std::string Instance;  // up to 8 lower-case hex digits, or empty
  int SecretBytes = 0;   // 0 (none) or 8 .. 32 bytes from the system's cryptographic random source
};
inline constexpr int kPictureSecretBytes = 16;

// The numbers a picture name may carry at `width` digits: width 4 is the day's first 9000
// (0 .. 8999), width 5 and more are 10^(width−1) .. 10^width − 1.
struct TPictureNumberRange {
  int First = 0;
  int Last = 0;
};
TPictureNumberRange PictureNumbers(int width);
inline constexpr int kPictureNumberWidths = 6;  // 4 .. 9 digits

// Saves the bitmap as a GIF file under a fresh picture name in `folder` (a path ending in "/" or
// empty for the working folder). The picture is written as one file, created exclusively: a
// name already present is never touched or reused, and a file whose write fails is removed
// again. Names are drawn among the day's four-digit numbers first; when the draws keep meeting
// taken names the number grows by a digit. The folder missing or not writable, or a full disk:
// nothing is written and the answer carries no name.
// With a naming, the name also carries its instance and secret (see TPictureNaming); the number
// is drawn as before, and what must not clash is the whole name. When nothing is written, the
// answer says why and under which name.
TSavedPicture SaveNewPicture(const TBitmap& bitmap, std::string_view folder, std::string_view prefix,
                             std::string_view extension, const TPictureNaming& naming = {});

// The picture's name as a naming makes it from the plain one ("12_19_trade_1_4711.gif"), with the
// secret given as hex digits.
std::string NamedPictureFileName(std::string_view plain, std::string_view extension,
                                 const TPictureNaming& naming, std::string_view secret_hex);

// True for a file name of the picture form: month_day_ + prefix + number + extension, optionally
// with an instance in front (1..8 lower-case hex digits and "-") and a secret after the number
// ("-" and 16..64 lower-case hex digits), as any server writes them.
bool IsPictureFileName(std::string_view name, std::string_view prefix, std::string_view extension);

// The instance part of a picture file name ("" for a name without one); the name must be of the
// picture form.
std::string PictureInstance(std::string_view name);

// Removes the picture `name` from `folder` when it is a regular file of the picture form.
void RemovePicture(std::string_view folder, std::string_view name, std::string_view prefix,
                   std::string_view extension);

// Removes every regular file of the picture form in `folder` last written before `before`
// (seconds since the epoch); returns how many.
int RemovePicturesOlderThan(std::string_view folder, std::string_view prefix, std::string_view extension,
                            long long before);

// The regular files of the picture form in `folder`, in no particular order.
struct TPictureFile {
  std::string Name;
  long long Modified = 0;  // seconds since the epoch
  std::uint64_t Bytes = 0;
};
std::vector<TPictureFile> ListPictures(std::string_view folder, std::string_view prefix,
                                       std::string_view extension);

// --- the picture-name file "PictureName.ini" in the start folder ---
inline constexpr const char* kPictureNameFile = "PictureName.ini";
inline constexpr const char* kDefaultPictureName = "Picture.bmp";
// At start: the picture name becomes "Picture.bmp", then the first line of the file when it
// exists. Errors are ignored.
void LoadPictureName(std::string_view start_folder);
// At shutdown: the file is created or overwritten with the picture name as its only line.
// Errors are ignored.
void SavePictureName(std::string_view start_folder);
// The module-wide picture name.
std::string PictureName();

}  // namespace zora
