#include "plot/gif_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zora {
namespace {

// The colour table of the file and each bitmap index's place in it.
struct Indexed {
  std::vector<TColor> palette;
  std::array<std::uint8_t, 256> remap{};  // bitmap index -> palette index
};

// The bitmap's own table, every index kept where it is.
Indexed AsIs(const TBitmap& bitmap) {
  Indexed out;
  out.palette = bitmap.Palette();
  for (std::size_t k = 0; k < out.palette.size(); ++k) out.remap[k] = static_cast<std::uint8_t>(k);
  return out;
}

// The bitmap's table cut down to the colours of `used`, in table order.
Indexed Compact(const TBitmap& bitmap, const std::array<bool, 256>& used) {
  Indexed out;
  for (std::size_t k = 0; k < bitmap.Palette().size(); ++k)
    if (used[k]) {
      out.remap[k] = static_cast<std::uint8_t>(out.palette.size());
      out.palette.push_back(bitmap.Palette()[k]);
    }
  return out;
}

// The first position from `from` up to `limit` whose byte differs from the byte at `from`
// (`limit` when there is none).
inline std::size_t RunEnd(const std::uint8_t* bytes, std::size_t from, std::size_t limit) {
  const std::uint8_t b = bytes[from];
  std::size_t j = from + 1;
  if (j == limit || bytes[j] != b) return j;  // runs of one pixel: noise, text, thin lines
#if defined(__SSE2__)
  // Sixteen bytes at a time, where the first clear bit of the equality mask is the first other
  // byte; past the first sixteen, sixty-four at a time until some byte differs.
  const __m128i pattern = _mm_set1_epi8(static_cast<char>(b));
  const auto same = [&](std::size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), pattern);
  };
  const auto first_other = [](__m128i eq) {
    return static_cast<std::size_t>(std::countr_one(static_cast<unsigned>(_mm_movemask_epi8(eq))));
  };
  if (j + 16 <= limit) {
    if (const std::size_t k = first_other(same(j)); k < 16) return j + k;
    j += 16;
    while (j + 64 <= limit &&
           _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(same(j), same(j + 16)),
                                           _mm_and_si128(same(j + 32), same(j + 48)))) == 0xFFFF)
      j += 64;
    for (; j + 16 <= limit; j += 16)
      if (const std::size_t k = first_other(same(j)); k < 16) return j + k;
  }
#endif
  while (j < limit && bytes[j] == b) ++j;
  return j;
}

// The compressed image data of a GIF: variable-length LZW codes, least significant bit first,
// in data blocks of up to 255 bytes, ended by an empty block. The codes are those of the common
// GIF encoders: a clear code first, greedy longest matches, the code width raised as soon as the
// next free code no longer fits, and a clear code when the table holds 4095 codes.
//
// The string table is a tree: each code is a string, its children the strings one pixel longer.
// Pictures are mostly runs of one colour, so the tree is kept as chains. A chain begins at a
// single pixel of colour c, or at a string whose last pixel c differs from the one before; it
// goes on through the child by c, that child's child by c, and so on: the strings that end in
// ever longer runs of c. Every code lies on exactly one chain, and a chain grows only at its end
// (a code inside it already has its child by c). The codes of a chain are kept in order, so a
// run of c that begins a chain leads in one step to the code as far along the chain as the run
// and the chain both go, the code that greedy matching one pixel at a time would reach. A step to
// another colour, which begins a chain, goes through a table indexed by code and colour.
class LzwWriter {
 public:
  // `colours`: how many palette indices the pixels map to (at most 1 << min_code_size).
  LzwWriter(std::vector<std::uint8_t>& out, int min_code_size, int colours)
      : out_(out),
        min_code_size_(min_code_size),
        clear_code_(1 << min_code_size),
        eof_code_(clear_code_ + 1),
        colours_(colours),
        child_(std::make_unique_for_overwrite<std::uint16_t[]>(static_cast<std::size_t>(kCodes)
                                                               << min_code_size)),
        chains_(std::make_unique_for_overwrite<Chains>()) {
    out_.push_back(static_cast<std::uint8_t>(min_code_size));
    data_start_ = end_ = out_.size();
    out_.resize(end_ + 1024);
    Reset();
    Put(clear_code_);
  }

  // Compresses the pixels (bitmap indices, each mapped through `remap`) and ends the data.
  //
  // The picture is taken run by run. The match before a run ends in another colour, so the
  // run's first pixel is a step through the table to a code that begins a chain (or, when the
  // table has none, the match is written and the pixel begins the next); the rest of the run
  // goes along that chain.
  void Compress(const std::uint8_t* pixels, std::size_t count, const std::array<std::uint8_t, 256>& remap) {
    if (count == 0) return;
    std::size_t end = RunEnd(pixels, 0, count);
    met_[remap[pixels[0]]] = true;
    int code = FollowRun(remap[pixels[0]], remap[pixels[0]], end - 1);
    while (end < count) {
      const std::size_t i = end;
      end = RunEnd(pixels, i, count);
      const int pixel = remap[pixels[i]];
      int head = child_[Slot(code, pixel)];
      if (head == 0) {
        Branch(code, pixel);
        head = pixel;
      }
      code = FollowRun(head, pixel, end - i - 1);
    }
    Put(code);
    Put(eof_code_);
    Flush();
  }

  // The palette indices some pixel has, once compressed.
  const std::array<bool, 256>& Met() const { return met_; }

 private:
  static constexpr int kMaxCode = 4095;
  static constexpr int kCodes = 4096;

  // A chain: the codes after its first, in order, at pool[at] ... pool[at + after - 1], in room
  // for `room` codes; `last` is the code at its end (the first when there are no more).
  struct Chain {
    std::uint16_t at;
    std::uint16_t after;
    std::uint16_t room;
    std::uint16_t last;
  };
  // The chains by the code that begins them. Every entry is written before it is read, so none
  // is initialised. A chain's room is two codes when it first needs some and doubles when full,
  // so a chain of n codes has taken fewer than 4n places: the pool holds the chains of a full
  // table.
  struct Chains {
    std::array<Chain, kCodes> of;
    std::array<std::uint16_t, std::size_t{4} * kCodes> pool;
  };

  // The place in child_ of the code's string extended by the pixel.
  std::size_t Slot(int code, int pixel) const {
    return (static_cast<std::size_t>(code) << min_code_size_) + pixel;
  }

  // The code reached from `head`, which begins a chain of colour `pixel`, by `left` more pixels
  // of that colour: along the chain as far as it goes; at its end its last code is written, the
  // chain grows by one, and the next pixel begins a match afresh.
  int FollowRun(int head, int pixel, std::size_t left) {
    while (left > 0) {
      const Chain& chain = chains_->of[head];
      if (left <= chain.after) return chains_->pool[chain.at + left - 1];
      left -= chain.after + 1u;
      Extend(head);
      head = pixel;
    }
    return head;
  }

  // The pixel after `prefix` has no code: writes the prefix and adds prefix + pixel, which
  // begins a chain of its own. The first pixel of each colour comes here (no string ends in it
  // yet), so noting the pixel notes every colour of the picture.
  void Branch(int prefix, int pixel) {
    met_[pixel] = true;
    Put(prefix);
    if (const int added = Add()) {
      child_[Slot(prefix, pixel)] = static_cast<std::uint16_t>(added);
      StartChain(added);
    }
  }

  // The run goes on past the end of the chain that `head` begins: writes the chain's last code
  // and adds it + one more pixel of the colour, the chain's new end.
  void Extend(int head) {
    Put(chains_->of[head].last);
    if (const int added = Add()) {
      Chain& chain = chains_->of[head];
      if (chain.after == chain.room) Grow(chain);
      chains_->pool[chain.at + chain.after++] = static_cast<std::uint16_t>(added);
      chain.last = static_cast<std::uint16_t>(added);
    }
  }

  // The next free code, its row of the table empty; 0 when the table was full, in which case
  // a clear code is written and the table emptied. Rows are emptied ahead, many at a time.
  int Add() {
    if (running_code_ >= kMaxCode) {
      Put(clear_code_);
      Reset();
      return 0;
    }
    const int added = running_code_++;
    if (added >= empty_rows_) {
      const int rows = std::min(kCodes - empty_rows_, 64);
      std::fill_n(child_.get() + Slot(empty_rows_, 0), static_cast<std::size_t>(rows) << min_code_size_, 0);
      empty_rows_ += rows;
    }
    return added;
  }

  // The code as the first of a chain of its own.
  void StartChain(int code) { chains_->of[code] = Chain{0, 0, 0, static_cast<std::uint16_t>(code)}; }

  // Doubles a chain's room (or gives it its first): in place when it ends the pool, else in a
  // copy at the pool's top.
  void Grow(Chain& chain) {
    const int room = chain.room == 0 ? 2 : 2 * chain.room;
    if (chain.at + chain.room == pool_top_) {
      pool_top_ = static_cast<std::uint16_t>(pool_top_ + room - chain.room);
    } else {
      std::copy_n(chains_->pool.data() + chain.at, chain.after, chains_->pool.data() + pool_top_);
      chain.at = pool_top_;
      pool_top_ = static_cast<std::uint16_t>(pool_top_ + room);
    }
    chain.room = static_cast<std::uint16_t>(room);
  }

  // An empty table: only the single pixels.
  void Reset() {
    running_code_ = eof_code_ + 1;
    running_bits_ = min_code_size_ + 1;
    max_code1_ = 1 << running_bits_;
    pool_top_ = 0;
    std::fill_n(child_.get(), static_cast<std::size_t>(colours_) << min_code_size_, 0);
    for (int c = 0; c < colours_; ++c) StartChain(c);
    empty_rows_ = running_code_;
  }

  // The codes go into the output as one stream, 32 bits at a time at out_[end_] (the vector kept
  // longer than that); Flush cuts the stream into blocks.
  void Put(int code) {
    bits_ |= static_cast<std::uint64_t>(code) << bit_count_;
    bit_count_ += running_bits_;
    if (bit_count_ >= 32) {
      if (end_ + 4 > out_.size()) out_.resize(2 * out_.size());
      std::uint8_t* const to = out_.data() + end_;
      for (int k = 0; k < 4; ++k) to[k] = static_cast<std::uint8_t>(bits_ >> (8 * k));
      end_ += 4;
      bits_ >>= 32;
      bit_count_ -= 32;
    }
    if (running_code_ >= max_code1_ && code <= kMaxCode) max_code1_ = 1 << ++running_bits_;
  }

  // Writes the last bits and cuts the stream into blocks, each behind its length byte, from the
  // last block back so that no block is overwritten before it moves; then the empty block.
  void Flush() {
    out_.resize(end_);
    for (; bit_count_ > 0; bit_count_ -= std::min(bit_count_, 8)) {
      out_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
    }
    const std::size_t size = out_.size() - data_start_;
    const std::size_t blocks = (size + 254) / 255;
    out_.resize(out_.size() + blocks);
    std::uint8_t* const data = out_.data() + data_start_;
    for (std::size_t b = blocks; b-- > 0;) {
      const std::size_t length = std::min<std::size_t>(255, size - b * 255);
      std::memmove(data + b * 256 + 1, data + b * 255, length);
      data[b * 256] = static_cast<std::uint8_t>(length);
    }
    out_.push_back(0);
  }

  std::vector<std::uint8_t>& out_;
  std::size_t data_start_ = 0;  // where the stream begins
  std::size_t end_ = 0;         // and ends so far
  const int min_code_size_;
  const int clear_code_;
  const int eof_code_;
  const int colours_;
  // child_[Slot(code, pixel)]: the code of that string extended by the pixel, 0 for none; set
  // only for a pixel other than the code's last (the chains stand for those). A code's row is
  // emptied when the code is added.
  std::unique_ptr<std::uint16_t[]> child_;
  std::unique_ptr<Chains> chains_;
  std::uint16_t pool_top_ = 0;
  int empty_rows_ = 0;  // the rows from here on are empty
  int running_code_ = 0;
  int running_bits_ = 0;
  int max_code1_ = 0;
  std::uint64_t bits_ = 0;
  int bit_count_ = 0;
  std::array<bool, 256> met_{};
};

void PutWord(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// The GIF file of the bitmap with the colour table `indexed`; `met` is set for each palette
// index some pixel has.
std::vector<std::uint8_t> Encode(const TBitmap& bitmap, const Indexed& indexed, std::array<bool, 256>& met) {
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
  const int colours = std::max<int>(1, static_cast<int>(indexed.palette.size()));
  LzwWriter lzw(out, bits < 2 ? 2 : bits, colours);
  lzw.Compress(bitmap.Indices().data(), bitmap.Indices().size(), indexed.remap);
  met = lzw.Met();
  out.push_back(';');
  return out;
}

}  // namespace

// The file's colour table holds only the colours some pixel uses: a colour drawn and then wholly
// painted over has no place in it. That is rare, so the picture is encoded with the bitmap's own
// table, noting the colours met on the way, and encoded again with the table cut down only when
// some colour was not met.
std::optional<std::vector<std::uint8_t>> EncodeGif(const TBitmap& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || bitmap.Width() > 65535 || bitmap.Height() > 65535)
    return std::nullopt;
  std::array<bool, 256> met{};
  std::vector<std::uint8_t> out = Encode(bitmap, AsIs(bitmap), met);
  const auto palette_end = met.begin() + static_cast<std::ptrdiff_t>(bitmap.Palette().size());
  if (std::find(met.begin(), palette_end, false) == palette_end) return out;
  return Encode(bitmap, Compact(bitmap, met), met);
}

}  // namespace zora
