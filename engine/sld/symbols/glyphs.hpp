#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.hpp"
#include "sld/warnings.hpp"
#include "xml/tree.hpp"

namespace stylvane::sld {

/// One contour of a glyph in font units (y up): its start point, then straight and cubic
/// segments; quadratic segments are raised to the same curves in cubic form.
struct GlyphContour {
  /// A segment to (x, y); a cubic one has the controls (x1, y1) and (x2, y2).
  struct Segment {
    bool cubic;
    double x1, y1, x2, y2, x, y;
  };
  double x, y;
  std::vector<Segment> segments;
};

/// The outline of one glyph: its contours, their exact bounding box and the font's em height,
/// all in font units.
struct GlyphOutline {
  std::vector<GlyphContour> contours;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  double em = 0;
};

/// Why a glyph could not be drawn.
enum class GlyphFault : std::uint8_t {
  /// No font of the family is installed here (nor in the extra font folder).
  FONT_MISSING,
  /// The font has no glyph for the code, in its Unicode nor its symbol character map.
  GLYPH_MISSING,
  /// The font file or the glyph's outline is damaged.
  FONT_DAMAGED,
};

/// Where a font family was found.
enum class FontPlace : std::uint8_t {
  /// In the extra font folder.
  FONT_FOLDER,
  /// Among the fonts installed here.
  INSTALLED,
  /// Nowhere.
  MISSING,
};

/// The font files found so far for each family and style, below one font folder and then
/// among the installed fonts, so that one run searches them once per font instead of once per
/// character. Nothing outlives the cache: the next run finds the fonts as they are then.
class FontCache {
 public:
  /// Searches `folder` (none when empty) before the installed fonts.
  explicit FontCache(std::string folder);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  /// The outline of the character `code` in the font `family` of style `style`: searched
  /// first among the font files below the cache's folder by their family and style names,
  /// then among the fonts installed here (fontconfig). A code the Unicode character map
  /// lacks is looked up in a symbol-encoded font's (3,0) map as code + 0xF000. The file
  /// found first for a family and style serves every later call. Never throws for a damaged
  /// font: that is a GlyphFault.
  std::variant<GlyphOutline, GlyphFault> glyph_outline(std::string_view family,
                                                       std::string_view style, long code);

  /// Where a font of `family` (any style, a regular one preferred) is found, searched as
  /// glyph_outline searches.
  FontPlace place(std::string_view family);

 private:
  struct Found;
  const Found& find(std::string_view family, std::string_view style);
  struct Files;
  std::string folder_;
  std::unique_ptr<Files> files_;
};

class LayerContext;

/// When the character extension is on: a "CIMCharacterMarker" layer as the "CIMVectorMarker"
/// that draws its glyph, or a vector marker whose marker graphics hold character markers with
/// their glyphs drawn as curve rings. Empty when `layer` needs no change or, for a character
/// marker, when its glyph cannot be drawn here (a warning says why; the caller then writes
/// font_mark). Throws CimError for a malformed character marker.
std::optional<json::Value> drawn_characters(const json::Value& layer, LayerContext& context);

struct CarriedVariables;

/// Appends to `graphic` the GeoServer font mark "ttf://{family}#0x{code}" of a character
/// marker, filled and stroked as its polygon symbol says, with "Size" and "Rotation": its
/// own, and those of the renderer's visual `variables` (the symbol being `symbol_pixels`
/// high). Throws CimError for a malformed character marker.
void font_mark(xml::Element& graphic, const json::Value& layer, const CarriedVariables& variables,
               double symbol_pixels);

}  // namespace stylvane::sld
