#include "plot/font_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "base/windows1252.h"

namespace zora::font_raster {
namespace {

// Code points of Windows-1252 text.
std::vector<std::uint32_t> CodePoints(std::string_view text) {
  const std::string utf8 = Utf8From1252(text);
  std::vector<std::uint32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (; extra > 0 && i < utf8.size(); --extra, ++i) cp = (cp << 6) | (utf8[i] & 0x3F);
    out.push_back(cp);
  }
  return out;
}

// One face with the metrics that turn a cell height and an average width into a size.
struct Face {
  FT_Face face = nullptr;
  double units_per_em = 2048;
  double cell_units = 2048;  // ascent + descent as the cell is measured
  double ascent_units = 1638;
  double avg_width_units = 1024;
  int size_x = -1, size_y = -1;  // last size set, in 1/64 pixel
};

// A rendered glyph: its set pixels relative to the pen position, and its advance.
struct Glyph {
  int left = 0, top = 0;  // top-left pixel relative to the origin (y downwards)
  int width = 0, rows = 0;
  std::vector<std::uint8_t> on;         // rows × width, 1 where the glyph is drawn
  FT_Pos advance_x = 0, advance_y = 0;  // 1/64 pixel, y upwards
};

// What a rendered glyph depends on: face, size, slant, hinting, character and pen phase.
struct GlyphKey {
  const void* face;
  int size_x, size_y, escapement;
  std::uint32_t code_point;
  int phase_x, phase_y;  // pen position modulo one pixel, in 1/64 pixel
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    std::size_t h = std::hash<const void*>()(k.face);
    for (long v : {long(k.size_x), long(k.size_y), long(k.escapement), long(k.code_point), long(k.phase_x),
                   long(k.phase_y)})
      h = h * 1000003u ^ std::hash<long>()(v);
    return h;
  }
};

class Engine {
 public:
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
  std::unordered_map<GlyphKey, FT_Pos, GlyphKeyHash> advances;

  ~Engine() {
    for (auto& [file, f] : faces_)
      if (f.face) FT_Done_Face(f.face);
    if (library_) FT_Done_FreeType(library_);
  }

  // The face for a family, sized for the font; nullptr when it cannot be had.
  Face* Sized(const TFont& font) {
    if (font.Height <= 0) return nullptr;
    Face* f = ForFamily(font.Name);
    if (!f) return nullptr;
    const double em_y = font.Height * f->units_per_em / f->cell_units;
    const double em_x = font.Width > 0 ? font.Width * f->units_per_em / f->avg_width_units : em_y;
    const int sx = static_cast<int>(std::lround(em_x * 64));
    const int sy = static_cast<int>(std::lround(em_y * 64));
    if (sx <= 0 || sy <= 0) return nullptr;
    if (sx != f->size_x || sy != f->size_y) {
      if (FT_Set_Char_Size(f->face, sx, sy, 72, 72) != 0) return nullptr;
      f->size_x = sx;
      f->size_y = sy;
    }
    return f;
  }

  double AscentPixels(const Face& f, const TFont& font) const {
    return std::round(f.ascent_units * font.Height / f.cell_units);
  }

 private:
  Face* ForFamily(const std::string& family) {
    auto named = file_by_family_.find(family);
    if (named == file_by_family_.end())
      named = file_by_family_.emplace(family, ResolveFontFile(family)).first;
    const std::string& file = named->second;
    if (file.empty()) return nullptr;
    auto it = faces_.find(file);
    if (it != faces_.end()) return it->second.face ? &it->second : nullptr;
    Face& f = faces_[file];
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return nullptr;
    }
    if (FT_New_Face(library_, file.c_str(), 0, &f.face) != 0) {
      f.face = nullptr;
      return nullptr;
    }
    f.units_per_em = f.face->units_per_EM > 0 ? f.face->units_per_EM : 2048;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      f.ascent_units = os2->usWinAscent;
      f.cell_units = os2->usWinAscent + os2->usWinDescent;
    } else if (f.face->ascender - f.face->descender > 0) {
      f.ascent_units = f.face->ascender;
      f.cell_units = f.face->ascender - f.face->descender;
    } else {
      f.ascent_units = 0.8 * f.units_per_em;
      f.cell_units = f.units_per_em;
    }
    f.avg_width_units = (os2 && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : f.units_per_em / 2;
    return &f;
  }

  FT_Library library_ = nullptr;
  std::unordered_map<std::string, Face> faces_;
  std::unordered_map<std::string, std::string> file_by_family_;
};

Engine& ThreadEngine() {
  thread_local Engine engine;
  return engine;
}

// Monochrome glyphs. Hinting fits outlines to the pixel grid, which only helps upright text:
// slanted text is rendered unhinted (and measured so, that it ends where it was placed).
FT_Int32 MeasureFlags(const TFont& font) {
  return FT_LOAD_TARGET_MONO | (font.Escapement % 3600 != 0 ? FT_LOAD_NO_HINTING : 0);
}
FT_Int32 RenderFlags(const TFont& font) { return MeasureFlags(font) | FT_LOAD_RENDER | FT_LOAD_MONOCHROME; }

}  // namespace

std::string ResolveFontFile(std::string_view family) {
  // Fontconfig's configuration is process-wide; one lookup at a time keeps it simple.
  static std::mutex fontconfig_lock;
  std::lock_guard<std::mutex> guard(fontconfig_lock);
  std::string result;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return result;
  const std::string name(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &res);
  if (match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      result = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return result;
}

int TextWidth(const TFont& font, std::string_view text) {
  Engine& engine = ThreadEngine();
  Face* f = engine.Sized(font);
  if (!f) return 0;
  const bool upright = font.Escapement % 3600 == 0;
  long width = 0;
  for (std::uint32_t cp : CodePoints(text)) {
    const GlyphKey key{f->face, f->size_x, f->size_y, upright ? 0 : 1, cp, 0, 0};
    auto it = engine.advances.find(key);
    if (it == engine.advances.end()) {
      FT_Set_Transform(f->face, nullptr, nullptr);
      const FT_Pos advance = FT_Load_Char(f->face, cp, MeasureFlags(font)) == 0 ? f->face->glyph->advance.x
                                                                                : 0;
      it = engine.advances.emplace(key, advance).first;
    }
    width += it->second;
  }
  return static_cast<int>((width + 32) >> 6);
}

void DrawText(TBitmap& bitmap, const TFont& font, int x, int y, std::string_view text) {
  Engine& engine = ThreadEngine();
  Face* f = engine.Sized(font);
  if (!f) return;
  const double angle = font.Escapement / 10.0 * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // The base line starts one ascent below the cell's top-left corner, turned with the text.
  const double ascent = engine.AscentPixels(*f, font);
  const double bx = x + ascent * s, by = y + ascent * c;
  const int ox = static_cast<int>(std::floor(bx)), oy = static_cast<int>(std::floor(by));
  FT_Matrix matrix;
  matrix.xx = static_cast<FT_Fixed>(std::lround(c * 0x10000));
  matrix.xy = static_cast<FT_Fixed>(std::lround(-s * 0x10000));
  matrix.yx = static_cast<FT_Fixed>(std::lround(s * 0x10000));
  matrix.yy = static_cast<FT_Fixed>(std::lround(c * 0x10000));
  // Pen position in 1/64 pixel, y upwards, relative to (ox, oy).
  FT_Vector pen;
  pen.x = std::lround((bx - ox) * 64);
  pen.y = -std::lround((by - oy) * 64);
  for (std::uint32_t cp : CodePoints(text)) {
    // Glyphs are rendered at quarter-pixel pen phases and kept for reuse.
    const FT_Pos qx = (pen.x + 8) & ~FT_Pos(15), qy = (pen.y + 8) & ~FT_Pos(15);
    const GlyphKey key{f->face, f->size_x, f->size_y, font.Escapement, cp, int(qx & 63), int(qy & 63)};
    auto it = engine.glyphs.find(key);
    if (it == engine.glyphs.end()) {
      Glyph glyph;
      FT_Vector phase{qx & 63, qy & 63};
      FT_Set_Transform(f->face, &matrix, &phase);
      if (FT_Load_Char(f->face, cp, RenderFlags(font)) == 0) {
        const FT_GlyphSlot slot = f->face->glyph;
        const FT_Bitmap& g = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = -slot->bitmap_top;
        glyph.width = static_cast<int>(g.width);
        glyph.rows = static_cast<int>(g.rows);
        glyph.on.resize(static_cast<std::size_t>(g.width) * g.rows);
        for (unsigned row = 0; row < g.rows; ++row) {
          const unsigned char* line = g.buffer + static_cast<long>(row) * g.pitch;
          for (unsigned col = 0; col < g.width; ++col)
            glyph.on[row * g.width + col] = g.pixel_mode == FT_PIXEL_MODE_MONO
                                                ? (line[col >> 3] & (0x80 >> (col & 7))) != 0
                                                : line[col] >= 128;
        }
        glyph.advance_x = slot->advance.x;
        glyph.advance_y = slot->advance.y;
      }
      it = engine.glyphs.emplace(key, std::move(glyph)).first;
    }
    const Glyph& glyph = it->second;
    const int left = ox + static_cast<int>(qx >> 6) + glyph.left;
    const int top = oy - static_cast<int>(qy >> 6) + glyph.top;
    for (int row = 0; row < glyph.rows; ++row)
      for (int col = 0; col < glyph.width; ++col)
        if (glyph.on[static_cast<std::size_t>(row) * glyph.width + col])
          bitmap.SetPixel(left + col, top + row, font.Color);
    pen.x += glyph.advance_x;
    pen.y += glyph.advance_y;
  }
}

}  // namespace zora::font_raster
