#include "plot/gif_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace zora {
namespace {

struct Indexed {
  std::vector<TColor> palette;
  std::array<std::uint8_t, 256> remap{};  // bitmap index -> palette index
};

// The bitmap's pixels re-indexed into a table of only the colours some pixel uses: a colour
// drawn and then wholly painted over has no place in the file.
Indexed Compact(const TBitmap& bitmap) {
  const std::vector<TColor>& table = bitmap.Palette();
  const std::vector<std::uint8_t>& indices = bitmap.Indices();
  std::array<bool, 256> used{};
  // Eight pixels at a time: a word of one repeated index (the usual case) marks one colour.
  const std::uint8_t* p = indices.data();
  const std::size_t n = indices.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w == (w & 0xFF) * 0x0101010101010101ull) {
      used[w & 0xFF] = true;
    } else {
      for (int k = 0; k < 8; ++k) used[p[i + k]] = true;
    }
  }
  for (; i < n; ++i) used[p[i]] = true;
  Indexed out;
  for (std::size_t k = 0; k < table.size(); ++k)
    if (used[k]) {
      out.remap[k] = static_cast<std::uint8_t>(out.palette.size());
      out.palette.push_back(table[k]);
    }
  return out;
}

// The compressed image data of a GIF: variable-length LZW codes, least significant bit first,
// in data blocks of up to 255 bytes, ended by an empty block. The codes are those of the common
// GIF encoders: a clear code first, greedy longest matches, the code width raised as soon as the
// next free code no longer fits, and a clear code when the table holds 4095 codes.
class LzwWriter {
 public:
  LzwWriter(std::vector<std::uint8_t>& out, int min_code_size)
      : out_(out),
        min_code_size_(min_code_size),
        clear_code_(1 << min_code_size),
        eof_code_(clear_code_ + 1),
        stride_(1 << min_code_size),
        next_(static_cast<std::size_t>(kMaxCodes) * stride_, 0) {
    out_.push_back(static_cast<std::uint8_t>(min_code_size));
    Reset();
    Put(clear_code_);
  }

  // Compresses the pixels (bitmap indices, each mapped through `remap`) and ends the data.
  //
  // Runs of one colour, which make up most of a forecast picture, are taken in strides: the
  // strings of a colour repeated 1, 2, 3 ... times that the table holds form one chain, so from a
  // code on that chain the next run of the colour leads straight to a code further along it,
  // without a table lookup per pixel. The codes written are the same as one pixel at a time.
  void Compress(const std::uint8_t* pixels, std::size_t count, const std::array<std::uint8_t, 256>& remap) {
    if (count == 0) return;
    std::size_t i = 0;
    int code = remap[pixels[i++]];
    std::uint16_t* const table = next_.data();
    const int shift = min_code_size_;
    ResetRuns();
    while (i < count) {
      const int pixel = remap[pixels[i]];
      if (run_colour_[code] == pixel) {
        // code is the colour repeated run_len_[code] times: follow the chain as far as the run
        // of that colour ahead and the chain both go.
        const int have = run_len_[code];
        const int longest = run_top_[pixel];
        if (have < longest) {
          const std::size_t limit = std::min(count, i + static_cast<std::size_t>(longest - have));
          const std::size_t j = RunEnd(pixels, i, limit);
          code = run_code_[pixel][static_cast<std::size_t>(have) + (j - i)];
          i = j;
          continue;
        }
      }
      ++i;
      std::uint16_t& slot = table[(static_cast<std::size_t>(code) << shift) + pixel];
      if (slot != 0) {
        code = slot;
        continue;
      }
      Put(code);
      const int prefix = code;
      code = pixel;
      if (running_code_ >= kMaxCode) {
        Put(clear_code_);
        Reset();
        std::fill(next_.begin(), next_.end(), 0);
        ResetRuns();
      } else {
        const int added = running_code_++;
        slot = static_cast<std::uint16_t>(added);
        // The colour's chain grows when its longest run string is extended by the colour.
        if (run_colour_[prefix] == pixel && run_len_[prefix] == run_top_[pixel]) {
          run_colour_[added] = static_cast<std::int16_t>(pixel);
          run_len_[added] = static_cast<std::uint16_t>(run_top_[pixel] + 1);
          run_code_[pixel][++run_top_[pixel]] = static_cast<std::uint16_t>(added);
        }
      }
    }
    Put(code);
    Put(eof_code_);
    Flush();
  }

 private:
  static constexpr int kMaxCode = 4095;

  // The first position from `from` up to `limit` whose byte differs from the byte at `from`.
  static std::size_t RunEnd(const std::uint8_t* bytes, std::size_t from, std::size_t limit) {
    static_assert(std::endian::native == std::endian::little, "the first differing byte is the lowest");
    const std::uint64_t pattern = bytes[from] * 0x0101010101010101ull;
    std::size_t j = from;
    for (; j + 8 <= limit; j += 8) {
      std::uint64_t w;
      std::memcpy(&w, bytes + j, 8);
      if (const std::uint64_t diff = w ^ pattern)
        return j + static_cast<std::size_t>(__builtin_ctzll(diff) / 8);
    }
    while (j < limit && bytes[j] == bytes[from]) ++j;
    return j;
  }
  static constexpr int kMaxCodes = 4096;

  // Every code a string of one colour only: the single pixels.
  void ResetRuns() {
    std::fill(run_colour_.begin(), run_colour_.end(), static_cast<std::int16_t>(-1));
    for (int p = 0; p < stride_; ++p) {
      run_colour_[p] = static_cast<std::int16_t>(p);
      run_len_[p] = 1;
      run_top_[p] = 1;
      run_code_[p][1] = static_cast<std::uint16_t>(p);
    }
  }
  void Reset() {
    running_code_ = eof_code_ + 1;
    running_bits_ = min_code_size_ + 1;
    max_code1_ = 1 << running_bits_;
  }
  void Put(int code) {
    bits_ |= static_cast<std::uint64_t>(code) << bit_count_;
    bit_count_ += running_bits_;
    while (bit_count_ >= 8) {
      Byte(static_cast<std::uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      bit_count_ -= 8;
    }
    if (running_code_ >= max_code1_ && code <= kMaxCode) max_code1_ = 1 << ++running_bits_;
  }
  void Byte(std::uint8_t b) {
    if (block_size_ == 255) EndBlock();
    block_[block_size_++] = b;
  }
  void EndBlock() {
    out_.push_back(static_cast<std::uint8_t>(block_size_));
    out_.insert(out_.end(), block_, block_ + block_size_);
    block_size_ = 0;
  }
  void Flush() {
    while (bit_count_ > 0) {
      Byte(static_cast<std::uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      bit_count_ = bit_count_ > 8 ? bit_count_ - 8 : 0;
    }
    if (block_size_ > 0) EndBlock();
    out_.push_back(0);
  }

  std::vector<std::uint8_t>& out_;
  const int min_code_size_;
  const int clear_code_;
  const int eof_code_;
  const int stride_;
  // next_[code * stride + pixel]: the code of that string extended by the pixel; 0 for none.
  std::vector<std::uint16_t> next_;
  // For each code: the colour it repeats (-1: not one colour) and how many times; for each colour,
  // the codes of its chain by length and the longest length held.
  std::array<std::int16_t, kMaxCodes> run_colour_{};
  std::array<std::uint16_t, kMaxCodes> run_len_{};
  std::array<int, 256> run_top_{};
  std::vector<std::array<std::uint16_t, kMaxCodes + 1>> run_code_ =
      std::vector<std::array<std::uint16_t, kMaxCodes + 1>>(static_cast<std::size_t>(stride_));
  int running_code_ = 0;
  int running_bits_ = 0;
  int max_code1_ = 0;
  std::uint64_t bits_ = 0;
  int bit_count_ = 0;
  std::uint8_t block_[255];
  int block_size_ = 0;
};

void PutWord(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeGif(const TBitmap& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || bitmap.Width() > 65535 || bitmap.Height() > 65535)
    return std::nullopt;
  const Indexed indexed = Compact(bitmap);

  int bits = 1;
  while ((1u << bits) < indexed.palette.size()) ++bits;
  const int map_size = 1 << bits;

  std::vector<std::uint8_t> out;
  out.reserve(16384);
  // Header and logical screen: the global colour table of map_size entries (the unused ones
  // black), colour resolution `bits`, background 0, no aspect ratio.
  static constexpr char kSignature[] = "GIF87a";
  out.insert(out.end(), kSignature, kSignature + 6);
  PutWord(out, bitmap.Width());
  PutWord(out, bitmap.Height());
  out.push_back(static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
  out.push_back(0);
  out.push_back(0);
  for (int k = 0; k < map_size; ++k) {
    const TColor c = k < static_cast<int>(indexed.palette.size()) ? indexed.palette[k] : 0;
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((c >> 16) & 0xFF));
  }
  // One image over the whole screen, not interlaced, without a local colour table.
  out.push_back(',');
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, bitmap.Width());
  PutWord(out, bitmap.Height());
  out.push_back(0);
  LzwWriter lzw(out, bits < 2 ? 2 : bits);
  lzw.Compress(bitmap.Indices().data(), bitmap.Indices().size(), indexed.remap);
  out.push_back(';');
  return out;
}

}  // namespace zora
