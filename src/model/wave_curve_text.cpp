#include "model/wave_curve_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/ini_values.h"
#include "base/text_helpers.h"

namespace zora {

namespace {

const CharSet kFieldSeparator{1};
const CharSet kTermSeparator{2};

std::uint8_t Low8(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFFu); }

std::int32_t IntField(const std::string& text, std::int32_t d) { return ParseIniInteger(text).value_or(d); }

double RealField(const std::string& text, double d) { return ParseIniReal(text).value_or(d); }

// A single-precision term value; a number beyond the range of singles keeps the default.
float SingleField(const std::string& text, float d) {
  const double v = RealField(text, d);
  if (std::fabs(v) > std::numeric_limits<float>::max()) return d;
  return static_cast<float>(v);
}

}  // namespace

TWaveCurve ParseWaveCurve(std::string_view text) {
  TWaveCurve c;
  auto field = [&](int n) { return WordOfText(n, text, kFieldSeparator); };
  c.WaveMode = Low8(IntField(field(1), 0));
  c.Period = RealField(field(2), 30.0);
  for (int i = 0; i < 9; ++i) c.WaveBytes[i] = Low8(IntField(field(3 + i), 0));
  c.WaveFunction = IntField(field(12), 0);
  for (int i = 0; i < 12; ++i) {
    const std::string term = field(13 + i);
    TWaveTerm& t = c.Terms[i];
    t.x = SingleField(WordOfText(1, term, kTermSeparator), 0.0f);
    t.y = SingleField(WordOfText(2, term, kTermSeparator), 0.0f);
    t.z = SingleField(WordOfText(3, term, kTermSeparator), 1.0f);
  }
  return c;
}

std::string WaveRealText(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string WaveCurveText(const TWaveCurve& c) {
  const char fs = 1, ts = 2;
  std::string out = std::to_string(c.WaveMode);
  out += fs;
  out += WaveRealText(c.Period);
  for (std::uint8_t b : c.WaveBytes) {
    out += fs;
    out += std::to_string(b);
  }
  out += fs;
  out += std::to_string(c.WaveFunction);
  for (const TWaveTerm& t : c.Terms) {
    out += fs;
    out += WaveRealText(t.x);
    out += ts;
    out += WaveRealText(t.y);
    out += ts;
    out += WaveRealText(t.z);
  }
  return out;
}

}  // namespace zora
