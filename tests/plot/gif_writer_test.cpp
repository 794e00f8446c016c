#include "plot/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "plot/forecast_picture.h"
#include "plot/number_lists.h"

namespace zora {
namespace {

// giflib's encoder as the reference: the same colour table and image, written by EGifPutLine.
int ToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

std::vector<std::uint8_t> GiflibEncode(const TBitmap& bitmap) {
  // The used colours in table order, as the encoder lists them.
  std::array<bool, 256> used{};
  for (std::uint8_t k : bitmap.Indices()) used[k] = true;
  std::array<int, 256> remap{};
  std::vector<TColor> palette;
  for (std::size_t k = 0; k < bitmap.Palette().size(); ++k)
    if (used[k]) {
      remap[k] = static_cast<int>(palette.size());
      palette.push_back(bitmap.Palette()[k]);
    }
  int bits = 1;
  while ((1u << bits) < palette.size()) ++bits;
  std::array<GifColorType, 256> colours{};
  for (std::size_t k = 0; k < palette.size(); ++k)
    colours[k] = {static_cast<GifByteType>(palette[k] & 0xFF),
                  static_cast<GifByteType>((palette[k] >> 8) & 0xFF),
                  static_cast<GifByteType>((palette[k] >> 16) & 0xFF)};
  ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, ToVector, &error);
  EGifPutScreenDesc(gif, bitmap.Width(), bitmap.Height(), bits, 0, map);
  EGifPutImageDesc(gif, 0, 0, bitmap.Width(), bitmap.Height(), false, nullptr);
  std::vector<GifByteType> line(static_cast<std::size_t>(bitmap.Width()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x)
      line[x] =
          static_cast<GifByteType>(remap[bitmap.Indices()[static_cast<std::size_t>(y) * bitmap.Width() + x]]);
    EGifPutLine(gif, line.data(), bitmap.Width());
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

TEST(EncodeGif, WritesWhatGiflibWritesByteForByte) {
  std::mt19937 random(7);
  const TColor colours[] = {kColorWhite, kColorBlack, kColorRed, kColorGreen, kColorBlue,
                            0x00FFFF,    0x123456,    0x808080,  0x00FF80};
  int cases = 0;
  // Sizes around the code-width steps and the table's clear, few and many colours, noise and runs.
  for (const auto& [w, h] : {std::pair{1, 1}, {3, 1}, {17, 5}, {64, 64}, {255, 3}, {600, 300}, {1000, 17}}) {
    for (int ncolours : {1, 2, 3, 5, 9}) {
      for (int runs : {1, 4, 40}) {
        TBitmap b(w, h);
        std::uniform_int_distribution<int> pick(0, ncolours - 1);
        TColor c = colours[0];
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            if (random() % runs == 0) c = colours[pick(random)];
            b.SetPixel(x, y, c);
          }
        ASSERT_EQ(EncodeGif(b), GiflibEncode(b))
            << w << "x" << h << " colours " << ncolours << " runs " << runs;
        ++cases;
      }
    }
  }
  EXPECT_EQ(cases, 7 * 5 * 3);
}

TEST(EncodeGif, ManyColoursAreWhatGiflibWrites) {
  // Up to the full table of 256 colours (eight-bit pixels), as noise and as runs, over clears.
  std::mt19937 random(11);
  for (int ncolours : {17, 130, 256}) {
    for (int runs : {1, 3, 50}) {
      TBitmap b(300, 200);
      std::uniform_int_distribution<int> pick(0, ncolours - 1);
      int grey = 0;
      for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
          if (random() % runs == 0) grey = 255 - pick(random);
          b.SetPixel(x, y, static_cast<TColor>(grey) * 0x010101);
        }
      ASSERT_EQ(EncodeGif(b), GiflibEncode(b)) << "colours " << ncolours << " runs " << runs;
    }
  }
}

TEST(EncodeGif, AForecastPictureIsWhatGiflibWrites) {
  for (int seed = 0; seed < 20; ++seed) {
    std::mt19937 random(seed);
    TZoraDoubleList values;
    std::normal_distribution<double> step(0, 3);
    double v = 0;
    for (int i = 0; i < 50; ++i) values.Add(v += step(random));
    const TBitmap picture = DrawForecastPicture(values, 0.9 + seed * 0.001, 0.9 + seed * 0.001 + 0.0006);
    ASSERT_EQ(EncodeGif(picture), GiflibEncode(picture)) << seed;
  }
}

}  // namespace
}  // namespace zora
