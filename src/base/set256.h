// Set256: a set of the numbers 0..255 in 32 bytes, bit n (bit n mod 8 of byte n div 8) for
// member n. Used for character sets of the text helpers and for sets of point indices, signs,
// houses and aspect types elsewhere. A plain value type: copy it, compare it, store its bytes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <type_traits>

namespace zora {

class Set256 {
 public:
  static constexpr int kBytes = 32;
  using Bytes = std::array<std::uint8_t, kBytes>;

  constexpr Set256() = default;
  // Members outside 0..255 are ignored.
  constexpr Set256(std::initializer_list<int> members) {
    for (int m : members) insert(m);
  }
  static constexpr Set256 from_bytes(const Bytes& bytes) {
    Set256 s;
    s.bytes_ = bytes;
    return s;
  }
  // The set of the byte values of the characters of `chars`.
  static constexpr Set256 OfChars(std::string_view chars) {
    Set256 s;
    for (char c : chars) s.insert(static_cast<unsigned char>(c));
    return s;
  }
  // Every member lo..hi (inclusive, clipped to 0..255).
  static constexpr Set256 range(int lo, int hi) {
    Set256 s;
    for (int m = lo < 0 ? 0 : lo; m <= hi && m <= 255; ++m) s.insert(m);
    return s;
  }

  constexpr const Bytes& bytes() const { return bytes_; }

  constexpr bool contains(int n) const { return n >= 0 && n <= 255 && (bytes_[n >> 3] >> (n & 7)) & 1; }
  constexpr bool ContainsChar(char c) const { return contains(static_cast<unsigned char>(c)); }
  constexpr void insert(int n) {
    if (n >= 0 && n <= 255) bytes_[n >> 3] = static_cast<std::uint8_t>(bytes_[n >> 3] | (1u << (n & 7)));
  }
  constexpr void erase(int n) {
    if (n >= 0 && n <= 255) bytes_[n >> 3] = static_cast<std::uint8_t>(bytes_[n >> 3] & ~(1u << (n & 7)));
  }
  constexpr void clear() { bytes_ = Bytes{}; }

  // Number of members.
  constexpr int count() const {
    int n = 0;
    for (std::uint8_t b : bytes_) n += std::popcount(b);
    return n;
  }
  constexpr bool empty() const {
    if (std::is_constant_evaluated()) {
      for (std::uint8_t b : bytes_)
        if (b) return false;
      return true;
    }
    // Four words at once: the walks test condition sets for emptiness per object.
    std::uint64_t w[4];
    std::memcpy(w, bytes_.data(), sizeof w);
    return (w[0] | w[1] | w[2] | w[3]) == 0;
  }

  constexpr Set256 operator|(const Set256& o) const {
    Set256 r;
    for (int i = 0; i < kBytes; ++i) r.bytes_[i] = static_cast<std::uint8_t>(bytes_[i] | o.bytes_[i]);
    return r;
  }
  constexpr Set256 operator&(const Set256& o) const {
    Set256 r;
    for (int i = 0; i < kBytes; ++i) r.bytes_[i] = static_cast<std::uint8_t>(bytes_[i] & o.bytes_[i]);
    return r;
  }
  constexpr bool operator==(const Set256&) const = default;

  // Iteration over the members in ascending order: for (int m : set) ...
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;

    constexpr iterator() = default;
    constexpr iterator(const Set256* set, int pos) : set_(set), pos_(pos) { skip(); }
    constexpr int operator*() const { return pos_; }
    constexpr iterator& operator++() {
      ++pos_;
      skip();
      return *this;
    }
    constexpr iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    constexpr bool operator==(const iterator& o) const { return pos_ == o.pos_; }

   private:
    constexpr void skip() {
      while (pos_ < 256 && !set_->contains(pos_)) ++pos_;
    }
    const Set256* set_ = nullptr;
    int pos_ = 256;
  };
  constexpr iterator begin() const { return iterator(this, 0); }
  constexpr iterator end() const { return iterator(this, 256); }

 private:
  Bytes bytes_{};
};

static_assert(sizeof(Set256) == Set256::kBytes);

// A character set of the text helpers is a Set256 of byte values.
using CharSet = Set256;

}  // namespace zora
