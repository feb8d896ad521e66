#include "sld/symbols/glyphs.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

#include "json/access.hpp"
#include "sld/cim_types.hpp"
#include "sld/context.hpp"
#include "sld/document.hpp"
#include "sld/symbols/marker_graphics.hpp"
#include "sld/symbols/paint.hpp"
#include "sld/symbols/symbols.hpp"
#include "text/identifiers.hpp"
#include "text/numbers.hpp"

namespace stylvane::sld {
namespace {

// A font collection may claim any number of faces; more than this are not looked at.
constexpr FT_Long MAX_FACES_PER_FILE = 64;
// Symbol-encoded fonts map their characters at this offset in the (3,0) character map.
constexpr FT_ULong SYMBOL_AREA = 0xF000;
constexpr long MAX_CODE = 0x10FFFF;

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using Face = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

Face open_face(FT_Library library, const std::string& path, FT_Long index) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), index, &face) != 0) return nullptr;
  return Face(face);
}

bool regular_style(std::string_view style) {
  return style.empty() || text::equal_ignoring_ascii_case(style, "Regular") ||
         text::equal_ignoring_ascii_case(style, "Book") ||
         text::equal_ignoring_ascii_case(style, "Normal") ||
         text::equal_ignoring_ascii_case(style, "Roman");
}

struct FontFile {
  std::string path;
  FT_Long index = 0;
};

// The face of `family` among the font files below `folder`: the one of style `style`, else a
// regular one when a regular style is asked for, else the first found. Unreadable files are
// passed over.
std::optional<FontFile> folder_font(FT_Library library, const std::string& folder,
                                    std::string_view family, std::string_view style) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator files(
      folder, std::filesystem::directory_options::skip_permission_denied, error);
  if (error) return std::nullopt;
  std::vector<std::filesystem::path> paths;
  for (auto end = std::filesystem::recursive_directory_iterator(); files != end;
       files.increment(error)) {
    if (error) break;
    if (files->is_regular_file(error)) paths.push_back(files->path());
  }
  // Name order, so that the face found does not depend on the order of the folder listing.
  std::sort(paths.begin(), paths.end());
  std::optional<FontFile> regular, any;
  for (const std::filesystem::path& path : paths) {
    Face first = open_face(library, path.string(), 0);
    if (!first) continue;
    FT_Long faces = std::min(first->num_faces, MAX_FACES_PER_FILE);
    for (FT_Long index = 0; index < faces; ++index) {
      Face face = index == 0 ? std::move(first) : open_face(library, path.string(), index);
      if (!face || face->family_name == nullptr ||
          !text::equal_ignoring_ascii_case(face->family_name, family)) {
        continue;
      }
      std::string_view face_style = face->style_name != nullptr ? face->style_name : "";
      FontFile file{path.string(), index};
      if (text::equal_ignoring_ascii_case(face_style, style)) return file;
      if (!regular && regular_style(style) && regular_style(face_style)) regular = file;
      if (!any) any = file;
    }
  }
  return regular ? regular : any;
}

// The installed face that fontconfig matches to `family` and `style`, when its family is the
// one asked for: fontconfig always answers with some font, often a stand-in.
std::optional<FontFile> installed_font(std::string_view family, std::string_view style) {
  if (FcInit() == FcFalse) return std::nullopt;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                  &FcPatternDestroy);
  if (!pattern) return std::nullopt;
  std::string family_text(family), style_text(style);
  FcPatternAddString(pattern.get(), FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family_text.c_str()));
  if (!style_text.empty()) {
    FcPatternAddString(pattern.get(), FC_STYLE,
                       reinterpret_cast<const FcChar8*>(style_text.c_str()));
  }
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
      FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
  if (!match) return std::nullopt;
  bool found = false;
  FcChar8* name = nullptr;
  for (int i = 0; !found && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch;
       ++i) {
    found = text::equal_ignoring_ascii_case(reinterpret_cast<const char*>(name), family);
  }
  FcChar8* file = nullptr;
  int index = 0;
  if (!found || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
    return std::nullopt;
  }
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return FontFile{reinterpret_cast<const char*>(file), index};
}

// The glyph of `code`: from the Unicode character map, else from a symbol font's (3,0) map,
// where the code sits in the symbol area or, in older fonts, at itself.
FT_UInt glyph_index(FT_Face face, FT_ULong code) {
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
    if (FT_UInt glyph = FT_Get_Char_Index(face, code)) return glyph;
  }
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    if (map->platform_id != 3 || map->encoding_id != 0 || FT_Set_Charmap(face, map) != 0) {
      continue;
    }
    if (FT_UInt glyph = FT_Get_Char_Index(face, code + SYMBOL_AREA)) return glyph;
    if (FT_UInt glyph = FT_Get_Char_Index(face, code)) return glyph;
  }
  return 0;
}

// Collects the contours of FT_Outline_Decompose.
struct Collector {
  std::vector<GlyphContour> contours;
  double x = 0, y = 0;

  static Collector& of(void* user) { return *static_cast<Collector*>(user); }
  static int move_to(const FT_Vector* to, void* user) {
    Collector& self = of(user);
    self.x = static_cast<double>(to->x);
    self.y = static_cast<double>(to->y);
    self.contours.push_back(GlyphContour{self.x, self.y, {}});
    return 0;
  }
  static int line_to(const FT_Vector* to, void* user) {
    Collector& self = of(user);
    if (self.contours.empty()) return 1;
    self.x = static_cast<double>(to->x);
    self.y = static_cast<double>(to->y);
    self.contours.back().segments.push_back({false, 0, 0, 0, 0, self.x, self.y});
    return 0;
  }
  // A quadratic segment is the cubic whose controls lie two thirds of the way from each end
  // towards the quadratic control: the same curve, not an approximation.
  static int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    Collector& self = of(user);
    if (self.contours.empty()) return 1;
    double qx = static_cast<double>(control->x), qy = static_cast<double>(control->y);
    double ex = static_cast<double>(to->x), ey = static_cast<double>(to->y);
    self.contours.back().segments.push_back({true, self.x + 2 * (qx - self.x) / 3,
                                             self.y + 2 * (qy - self.y) / 3, ex + 2 * (qx - ex) / 3,
                                             ey + 2 * (qy - ey) / 3, ex, ey});
    self.x = ex;
    self.y = ey;
    return 0;
  }
  static int cubic_to(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                      void* user) {
    Collector& self = of(user);
    if (self.contours.empty()) return 1;
    self.x = static_cast<double>(to->x);
    self.y = static_cast<double>(to->y);
    self.contours.back().segments.push_back(
        {true, static_cast<double>(control1->x), static_cast<double>(control1->y),
         static_cast<double>(control2->x), static_cast<double>(control2->y), self.x, self.y});
    return 0;
  }
};

std::variant<GlyphOutline, GlyphFault> outline_of(FT_Library library, const FontFile& file,
                                                  long code) {
  Face face = open_face(library, file.path, file.index);
  if (!face || !FT_IS_SCALABLE(face.get()) || face->units_per_EM == 0) {
    return GlyphFault::FONT_DAMAGED;
  }
  FT_UInt glyph = code < 0 || code > MAX_CODE ? 0 : glyph_index(face.get(), FT_ULong(code));
  if (glyph == 0) return GlyphFault::GLYPH_MISSING;
  if (FT_Load_Glyph(face.get(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) !=
          0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return GlyphFault::FONT_DAMAGED;
  }
  FT_Outline& outline = face->glyph->outline;
  static const FT_Outline_Funcs FUNCTIONS = {
      &Collector::move_to, &Collector::line_to, &Collector::conic_to, &Collector::cubic_to, 0, 0};
  Collector collector;
  FT_BBox box{};
  if (FT_Outline_Decompose(&outline, &FUNCTIONS, &collector) != 0 ||
      FT_Outline_Get_BBox(&outline, &box) != 0) {
    return GlyphFault::FONT_DAMAGED;
  }
  GlyphOutline result;
  result.contours = std::move(collector.contours);
  if (!result.contours.empty()) {
    result.xmin = static_cast<double>(box.xMin);
    result.ymin = static_cast<double>(box.yMin);
    result.xmax = static_cast<double>(box.xMax);
    result.ymax = static_cast<double>(box.yMax);
  }
  result.em = face->units_per_EM;
  return result;
}

json::Value curve_rings(const GlyphOutline& outline, const Affine& to) {
  json::Array rings;
  rings.reserve(outline.contours.size());
  for (const GlyphContour& contour : outline.contours) {
    json::Array ring;
    ring.reserve(contour.segments.size() + 1);
    ring.push_back(to.point(contour.x, contour.y));
    for (const GlyphContour::Segment& s : contour.segments) {
      if (!s.cubic) {
        ring.push_back(to.point(s.x, s.y));
      } else {
        ring.push_back(json::Object{
            {"b", json::Array{to.point(s.x, s.y), to.point(s.x1, s.y1), to.point(s.x2, s.y2)}}});
      }
    }
    rings.push_back(std::move(ring));
  }
  return rings;
}

// The members of a character marker that place its glyph.
struct Character {
  std::string_view family;
  std::string_view style;
  long code;
  double size;
  double scale_x;
  // Where the glyph's centre sits relative to the marker's point, in points.
  MarkerShift shift;
};

Character character(const json::Value& layer) {
  Character c{};
  c.family = json::required<std::string>(layer, "fontFamilyName");
  c.style = json::text_or_empty(layer, "fontStyleName");
  double code = json::required<double>(layer, "characterIndex");
  c.code = code >= 0 && code <= MAX_CODE && code == std::floor(code) ? static_cast<long>(code) : -1;
  c.size = json::number_member(layer, "size", 6).as_double();
  c.scale_x = json::value_or<double>(layer, "scaleX", 1.0);
  if (!(c.scale_x > 0) || !std::isfinite(c.scale_x)) c.scale_x = 1;
  c.shift = marker_shift(layer, c.size);
  return c;
}

std::string code_text(long code) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, std::max(code, 0L), 16).ptr;
  std::string text(digits, end);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  return "0x" + text;
}

std::string fault_text(GlyphFault fault, const Character& c, bool inside_vector_marker) {
  std::string family(c.family);
  switch (fault) {
    case GlyphFault::FONT_MISSING:
      return inside_vector_marker
                 ? "Character marker font is not installed here; the vector marker is drawn "
                   "without it: " +
                       family
                 : "Character marker font is not installed here and must be installed on the "
                   "server: " +
                       family;
    case GlyphFault::GLYPH_MISSING:
      return "Character marker font has no glyph for the code: " + family + ' ' + code_text(c.code);
    case GlyphFault::FONT_DAMAGED:
      break;
  }
  return "Character marker font could not be read: " + family;
}

// The glyph's box centre moves to (x, y) + R (dx, dy); the em height becomes c.size, and
// the whole turns by `degrees` counter-clockwise about (x, y).
Affine placement(const GlyphOutline& outline, const Character& c, Spot spot) {
  double s = c.size / outline.em;
  return placed(
      {(outline.xmin + outline.xmax) / 2, (outline.ymin + outline.ymax) / 2, s * c.scale_x, s},
      c.shift, spot);
}

// The marker graphic that draws one character marker's glyph, in the units of its size.
json::Value glyph_graphic(const json::Value& layer, const GlyphOutline& outline, const Character& c,
                          Spot spot) {
  return json::Object{
      {"type", "CIMMarkerGraphic"},
      {"geometry", json::Object{{"curveRings", curve_rings(outline, placement(outline, c, spot))}}},
      {"symbol", json::object_member(layer, "symbol")}};
}

std::variant<GlyphOutline, GlyphFault> outline_for(const Character& c, LayerContext& context) {
  return context.fonts().glyph_outline(c.family, c.style, c.code);
}

// A character marker as a vector marker: a frame centred on the marker's point, as high as
// the em (more when an offset moves the glyph off the point), holding the glyph whose box is
// centred on the point.
std::optional<json::Value> character_as_vector(const json::Value& layer, LayerContext& context) {
  Character c = character(layer);
  auto outline = outline_for(c, context);
  if (const GlyphFault* fault = std::get_if<GlyphFault>(&outline)) {
    context.warn(fault_text(*fault, c, false));
    return std::nullopt;
  }
  double half = c.size / 2 + std::max(std::fabs(c.shift.dx), std::fabs(c.shift.dy));
  json::Value marker = json::Object{
      {"type", std::string(VECTOR_MARKER)},
      {"size", half * 2},
      {"frame", json::Object{{"xmin", -half}, {"ymin", -half}, {"xmax", half}, {"ymax", half}}},
      {"markerGraphics",
       json::Array{glyph_graphic(layer, std::get<GlyphOutline>(outline), c, {0, 0, 0})}}};
  for (const char* key : {"rotation", "markerPlacement"}) {
    if (const json::Value* member = layer.find(key)) marker.set(key, *member);
  }
  return marker;
}

// A vector marker whose point graphics hold character markers, with each of those drawn as
// a curve-ring graphic of its own, in painting order; empty when it holds none.
std::optional<json::Value> graphics_drawn(const json::Value& layer, LayerContext& context) {
  return replaced_layers(
      layer, CHARACTER_MARKER, [&](const json::Value& inner, Spot at, json::Array& drawn) {
        Character c = character(inner);
        auto outline = outline_for(c, context);
        if (const GlyphFault* fault = std::get_if<GlyphFault>(&outline)) {
          context.warn(fault_text(*fault, c, true));
          return true;
        }
        at.degrees = json::value_or<double>(inner, "rotation", 0.0);
        drawn.push_back(glyph_graphic(inner, std::get<GlyphOutline>(outline), c, at));
        return true;
      });
}

}  // namespace

// A font file and where it was found.
struct FontCache::Found {
  FontFile file;
  FontPlace place = FontPlace::MISSING;
};

// The font found for each family and style.
struct FontCache::Files {
  std::map<std::pair<std::string, std::string>, Found> found;
};

FontCache::FontCache(std::string folder)
    : folder_(std::move(folder)), files_(std::make_unique<Files>()) {}

FontCache::~FontCache() = default;

const FontCache::Found& FontCache::find(std::string_view family, std::string_view style) {
  auto key = std::make_pair(std::string(family), std::string(style));
  auto found = files_->found.find(key);
  if (found != files_->found.end()) return found->second;
  Found result;
  if (!folder_.empty()) {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) == 0) {
      Library library(raw);
      if (auto file = folder_font(library.get(), folder_, family, style)) {
        result = {std::move(*file), FontPlace::FONT_FOLDER};
      }
    }
  }
  if (result.place == FontPlace::MISSING) {
    if (auto file = installed_font(family, style)) {
      result = {std::move(*file), FontPlace::INSTALLED};
    }
  }
  return files_->found.emplace(std::move(key), std::move(result)).first->second;
}

std::variant<GlyphOutline, GlyphFault> FontCache::glyph_outline(std::string_view family,
                                                                std::string_view style, long code) {
  const Found& found = find(family, style);
  if (found.place == FontPlace::MISSING) return GlyphFault::FONT_MISSING;
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) return GlyphFault::FONT_DAMAGED;
  Library library(raw);
  return outline_of(library.get(), found.file, code);
}

FontPlace FontCache::place(std::string_view family) {
  return find(family, "").place;
}

std::optional<json::Value> drawn_characters(const json::Value& layer, LayerContext& context) {
  if (!context.has(Extension::CHARACTERS)) return std::nullopt;
  std::string_view type = json::text_or_empty(layer, "type");
  if (type == CHARACTER_MARKER) return character_as_vector(layer, context);
  if (type == VECTOR_MARKER) return graphics_drawn(layer, context);
  return std::nullopt;
}

void font_mark(xml::Element& graphic, const json::Value& layer, const CarriedVariables& variables,
               double symbol_pixels) {
  Character c = character(layer);
  xml::Element& mark = node(graphic, "Mark");
  node(mark, "WellKnownName", "ttf://" + std::string(c.family) + '#' + code_text(c.code));
  const json::Value* fill = nullptr;
  const json::Value* stroke = nullptr;
  visit_enabled_layers(list_member(json::object_member(layer, "symbol"), "symbolLayers"),
                       [&](const json::Value& inner, std::size_t, const std::string& type) {
                         if (type == SOLID_FILL && fill == nullptr) fill = &inner;
                         if (type == SOLID_STROKE && stroke == nullptr) stroke = &inner;
                       });
  if (fill != nullptr) paint(mark, *fill);
  if (stroke != nullptr) paint(mark, *stroke, true);
  write_marker_size(graphic, text::points_to_pixels(json::number_member(layer, "size", 6)),
                    variables.field_size(), symbol_pixels);
  write_marker_rotation(graphic, marker_rotation(layer), variables.field_rotation());
}

}  // namespace stylvane::sld
