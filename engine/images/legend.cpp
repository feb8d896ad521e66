/*
 * Renders a fixed two-character legend with FreeType, from a font embedded in the binary, onto a
 * zeroed RGBA canvas. Each glyph is rendered to a coverage bitmap and placed by a 26.6 fixed-point
 * pen that kerning and advances move. compose folds that coverage into the alpha channel only, so
 * the colour channels stay at zero. The library and face sit in unique_ptrs, the face declared
 * last so it is freed first, also when check throws midway.
 */
#include "images/legend.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

extern "C" {
// Embedded by legend_font.S.
extern const unsigned char stylvane_legend_font[];
extern const std::uint64_t stylvane_legend_font_size;
}

namespace stylvane::images {
namespace {

constexpr std::string_view LEGEND_TEXT = "Aa";
constexpr FT_UInt LEGEND_FONT_PIXELS = 13;
constexpr int LEGEND_TEXT_LEFT = 2;
constexpr int LEGEND_TEXT_TOP = 2;

// Any non-zero FreeType code becomes an ImageError carrying the raw number.
void check(FT_Error error) {
  if (error != 0) {
    throw ImageError("cannot render the legend text: FreeType error " + std::to_string(error));
  }
}

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Composes black with the coverage as alpha "over" the pixel; the colour stays black.
void compose(Image& image, const FT_Bitmap& bitmap, int left, int top) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    int y = top + static_cast<int>(row);
    // Rows above or below the canvas are clipped, not treated as errors.
    if (y < 0 || y >= static_cast<int>(image.height)) continue;
    // A negative pitch stores the rows bottom first.
    std::ptrdiff_t offset =
        bitmap.pitch >= 0 ? static_cast<std::ptrdiff_t>(row) * bitmap.pitch
                          : static_cast<std::ptrdiff_t>(bitmap.rows - 1 - row) * -bitmap.pitch;
    const unsigned char* coverage = bitmap.buffer + offset;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      int x = left + static_cast<int>(column);
      if (x < 0 || x >= static_cast<int>(image.width) || coverage[column] == 0) continue;
      std::uint8_t& alpha = image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
      unsigned added = coverage[column];
      // Porter-Duff "over" on alpha alone, rounded: existing alpha 128 with coverage 128 gives 128
      // + (128 x 127 + 127) / 255 = 128 + 64 = 192.
      alpha = static_cast<std::uint8_t>(alpha + (added * (255 - alpha) + 127) / 255);
    }
  }
}

}  // namespace

Image legend_image() {
  Image image{LEGEND_WIDTH, LEGEND_HEIGHT, {}};
  // All zeros is transparent black; compose never writes colour, so text pixels stay black.
  image.rgba.assign(std::size_t{LEGEND_WIDTH} * LEGEND_HEIGHT * 4, 0);

  FT_Library raw_library = nullptr;
  check(FT_Init_FreeType(&raw_library));
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(raw_library);
  FT_Face raw_face = nullptr;
  check(FT_New_Memory_Face(library.get(), stylvane_legend_font,
                           static_cast<FT_Long>(stylvane_legend_font_size), 0, &raw_face));
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face(raw_face);
  check(FT_Set_Pixel_Sizes(face.get(), 0, LEGEND_FONT_PIXELS));

  // Positions in 26.6 fixed point; the anchor is the ascender line, so the baseline lies
  // one ascender below it.
  FT_Pos pen_x = FT_Pos{LEGEND_TEXT_LEFT} * 64;
  FT_Pos baseline = FT_Pos{LEGEND_TEXT_TOP} * 64 + face->size->metrics.ascender;
  FT_UInt previous = 0;
  for (char c : LEGEND_TEXT) {
    // A character missing from the font maps to glyph 0, and a previous of 0 skips kerning for the
    // next pair.
    FT_UInt glyph = FT_Get_Char_Index(face.get(), static_cast<unsigned char>(c));
    if (previous != 0 && FT_HAS_KERNING(face.get())) {
      FT_Vector kerning{};
      check(FT_Get_Kerning(face.get(), previous, glyph, FT_KERNING_DEFAULT, &kerning));
      pen_x += kerning.x;
    }
    check(FT_Load_Glyph(face.get(), glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL));
    const FT_GlyphSlot slot = face->glyph;
    // Adding 32 before the shift rounds 26.6 values to the nearest pixel: a pen of 128 gives (128
    // + 32) >> 6 = 2.
    compose(image, slot->bitmap, static_cast<int>((pen_x + 32) >> 6) + slot->bitmap_left,
            static_cast<int>((baseline + 32) >> 6) - slot->bitmap_top);
    pen_x += slot->advance.x;
    previous = glyph;
  }
  return image;
}

}  // namespace stylvane::images
