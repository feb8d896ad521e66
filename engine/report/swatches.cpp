#include "report/swatches.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "report/elements.hpp"
#include "report/markup.hpp"
#include "sld/document.hpp"
#include "text/numbers.hpp"

namespace stylvane::report {
namespace {

// The swatch of polygons, lines and points; text samples need more room.
constexpr double WIDTH = 64;
constexpr double HEIGHT = 32;
constexpr double TEXT_WIDTH = 160;
constexpr double TEXT_HEIGHT = 40;
// Where polygons are drawn and lines run, inside the swatch.
constexpr double INSET = 4;
// Larger values are drawn at these, so that a swatch stays readable.
constexpr double MAX_STROKE_WIDTH = 12;
constexpr double MAX_FONT_SIZE = 28;
constexpr double MAX_TILE = 64;
// A graphic stroke shows at most this many copies of its graphic.
constexpr int MAX_STROKE_GRAPHICS = 40;
// SLD's defaults.
constexpr std::string_view DEFAULT_FILL = "#808080";
constexpr std::string_view DEFAULT_STROKE = "#000000";
constexpr double DEFAULT_MARK_SIZE = 6;
constexpr double DEFAULT_FONT_SIZE = 10;
constexpr std::string_view SAMPLE_TEXT = "Abc 123";

// A number for an SVG attribute: at most three decimals, no trailing zeros.
std::string num(double value) {
  std::string text = text::number_text(text::round_3_decimals(value) + 0.0);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text == "-0" ? "0" : text;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A colour of the form "#rgb" or "#rrggbb", lower-cased; none for anything else.
std::optional<std::string> colour(const std::optional<std::string>& text) {
  if (!text || (text->size() != 4 && text->size() != 7) || (*text)[0] != '#' ||
      !std::all_of(text->begin() + 1, text->end(), is_hex)) {
    return std::nullopt;
  }
  std::string lowered = *text;
  for (char& c : lowered) c = c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c;
  return lowered;
}

double clamped(std::optional<double> value, double fallback, double low, double high) {
  return value ? std::clamp(*value, low, high) : fallback;
}

std::optional<double> css_number(const xml::Element& element, std::string_view name) {
  std::optional<std::string> text = css_value(element, name);
  return text ? number_value(*text) : std::nullopt;
}

// The lengths of a dash array: non-negative numbers, not all zero; none otherwise.
std::vector<double> dash_lengths(const std::optional<std::string>& text) {
  std::vector<double> lengths;
  if (!text) return lengths;
  double total = 0;
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of(" ,");
    std::string_view item = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (item.empty()) continue;
    std::optional<double> value = number_value(item);
    if (!value || *value < 0) return {};
    total += *value;
    lengths.push_back(*value);
  }
  if (!(total > 0)) lengths.clear();
  return lengths;
}

std::string one_of(const std::optional<std::string>& text,
                   std::initializer_list<std::string_view> allowed, std::string_view fallback) {
  for (std::string_view value : allowed) {
    if (text && *text == value) return std::string(value);
  }
  return std::string(fallback);
}

// The UTF-8 form of a code point that text may hold; none for controls, surrogates and
// values beyond Unicode.
std::optional<std::string> utf8(long code) {
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0xD800 && code <= 0xDFFF) ||
      code > 0x10FFFF) {
    return std::nullopt;
  }
  auto c = static_cast<unsigned long>(code);
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The character of a font mark "ttf://{family}#{code}": the code in hexadecimal after "0x"
// or in decimal.
std::optional<std::string> font_mark_character(std::string_view code) {
  int base = 10;
  if (code.starts_with("0x") || code.starts_with("0X")) {
    code.remove_prefix(2);
    base = 16;
  }
  if (code.empty() || code.size() > 8) return std::nullopt;
  long value = 0;
  for (char c : code) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  return utf8(value);
}

// The outline of a well-known mark one unit high, centred on the origin, and whether it
// encloses an area that its fill paints. Unknown names draw a square, as SLD's default mark.
std::pair<std::string, bool> mark_outline(std::string_view name) {
  static const std::array<std::pair<std::string_view, std::pair<std::string_view, bool>>, 14>
      SHAPES{{
          {"square", {"M -0.5 -0.5 H 0.5 V 0.5 H -0.5 Z", true}},
          {"circle", {"M -0.5 0 A 0.5 0.5 0 1 0 0.5 0 A 0.5 0.5 0 1 0 -0.5 0 Z", true}},
          {"triangle", {"M 0 -0.5 L 0.5 0.5 L -0.5 0.5 Z", true}},
          {"cross",
           {"M -0.1 -0.5 H 0.1 V -0.1 H 0.5 V 0.1 H 0.1 V 0.5 H -0.1 V 0.1 H -0.5 V -0.1 H -0.1 Z",
            true}},
          {"x",
           {"M -0.5 -0.36 L -0.36 -0.5 L 0 -0.14 L 0.36 -0.5 L 0.5 -0.36 L 0.14 0 L 0.5 0.36 "
            "L 0.36 0.5 L 0 0.14 L -0.36 0.5 L -0.5 0.36 L -0.14 0 Z",
            true}},
          {"shape://vertline", {"M 0 -0.5 V 0.5", false}},
          {"shape://horline", {"M -0.5 0 H 0.5", false}},
          {"shape://slash", {"M -0.5 0.5 L 0.5 -0.5", false}},
          {"shape://backslash", {"M -0.5 -0.5 L 0.5 0.5", false}},
          {"shape://plus", {"M 0 -0.5 V 0.5 M -0.5 0 H 0.5", false}},
          {"shape://times", {"M -0.5 -0.5 L 0.5 0.5 M -0.5 0.5 L 0.5 -0.5", false}},
          {"shape://dot", {"M -0.1 0 A 0.1 0.1 0 1 0 0.1 0 A 0.1 0.1 0 1 0 -0.1 0 Z", true}},
          {"shape://oarrow", {"M -0.5 -0.5 L 0.5 0 L -0.5 0.5", false}},
          {"shape://carrow", {"M -0.5 -0.5 L 0.5 0 L -0.5 0.5 Z", true}},
      }};
  for (const auto& [known, shape] : SHAPES) {
    if (name == known) return {std::string(shape.first), shape.second};
  }
  if (name == "star") {
    std::string path;
    for (int i = 0; i < 10; ++i) {
      double radius = i % 2 == 0 ? 0.5 : 0.19;
      double angle = std::numbers::pi * (i / 5.0 - 0.5);
      path += (i == 0 ? "M " : " L ") + num(radius * std::cos(angle)) + ' ' +
              num(radius * std::sin(angle));
    }
    return {path + " Z", true};
  }
  return mark_outline("square");
}

// The paint of a "Fill" as SVG attributes; "none" without one.
std::string fill_paint(const xml::Element* fill) {
  std::string out;
  if (fill == nullptr) {
    append_attribute(out, "fill", "none");
    return out;
  }
  append_attribute(out, "fill",
                   colour(css_value(*fill, "fill")).value_or(std::string(DEFAULT_FILL)));
  append_attribute(out, "fill-opacity", num(clamped(css_number(*fill, "fill-opacity"), 1, 0, 1)));
  return out;
}

// The paint of a "Stroke" as SVG attributes; "none" without one.
std::string stroke_paint(const xml::Element* stroke) {
  std::string out;
  if (stroke == nullptr) {
    append_attribute(out, "stroke", "none");
    return out;
  }
  append_attribute(out, "stroke",
                   colour(css_value(*stroke, "stroke")).value_or(std::string(DEFAULT_STROKE)));
  append_attribute(out, "stroke-opacity",
                   num(clamped(css_number(*stroke, "stroke-opacity"), 1, 0, 1)));
  append_attribute(out, "stroke-width",
                   num(clamped(css_number(*stroke, "stroke-width"), 1, 0, MAX_STROKE_WIDTH)));
  std::vector<double> lengths = dash_lengths(css_value(*stroke, "stroke-dasharray"));
  if (!lengths.empty()) {
    std::string dashes;
    for (double length : lengths) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely on " " + a temporary text.
      if (!dashes.empty()) dashes += ' ';
      dashes += num(length);
    }
    append_attribute(out, "stroke-dasharray", dashes);
    if (std::optional<double> offset = css_number(*stroke, "stroke-dashoffset")) {
      append_attribute(out, "stroke-dashoffset", num(*offset));
    }
  }
  append_attribute(
      out, "stroke-linecap",
      one_of(css_value(*stroke, "stroke-linecap"), {"butt", "round", "square"}, "butt"));
  append_attribute(
      out, "stroke-linejoin",
      one_of(css_value(*stroke, "stroke-linejoin"), {"miter", "round", "bevel"}, "miter"));
  return out;
}

double literal_number(const xml::Element& parent, std::string_view local, double fallback) {
  std::optional<std::string> text = literal_text(sld_child(parent, local));
  std::optional<double> value = text ? number_value(*text) : std::nullopt;
  return value.value_or(fallback);
}

// One swatch in the making: its definitions (patterns) and its drawing.
class Swatch {
 public:
  Swatch(const GraphicLookup& lookup, std::size_t& next_id) : lookup_(lookup), next_id_(next_id) {}

  std::string defs;
  std::string body;

  // The graphic file of an "ExternalGraphic" that the page may show: its bare name and size.
  struct File {
    std::string name;
    GraphicSize size;
  };
  std::optional<File> external_file(const xml::Element& external, std::string* refused) {
    const xml::Element* resource = sld_child(external, "OnlineResource");
    const std::string* href =
        resource != nullptr ? resource->attribute(sld::XLINK, "href") : nullptr;
    if (href == nullptr) return std::nullopt;
    std::optional<GraphicSize> size;
    if (is_local_reference(*href)) size = lookup_(*href);
    if (!size || !(size->width > 0) || !(size->height > 0)) {
      if (refused != nullptr) *refused = *href;
      return std::nullopt;
    }
    return File{*href, *size};
  }

  // The size at which a "Graphic" is drawn, for tiles and strokes: its "Size" high (else its
  // file's natural height), as wide as its file's proportions make it; a mark is square.
  struct Extent {
    double width;
    double height;
  };
  Extent extent(const xml::Element& graphic) {
    for (const xml::Element* external : sld_children(graphic, "ExternalGraphic")) {
      if (std::optional<File> file = external_file(*external, nullptr)) {
        double height = literal_number(graphic, "Size", file->size.height);
        return {height * file->size.width / file->size.height, height};
      }
    }
    double size = literal_number(graphic, "Size", DEFAULT_MARK_SIZE);
    return {size, size};
  }

  // Draws a "Graphic" centred on (x, y), at most `limit` high: its first external graphic
  // that the page may show, else its first mark, else SLD's default square. A refused file
  // is drawn as a dashed box that names it.
  void graphic(std::string& out, const xml::Element& graphic, double x, double y, double limit) {
    double rotation = literal_number(graphic, "Rotation", 0);
    double opacity = std::clamp(literal_number(graphic, "Opacity", 1), 0.0, 1.0);
    out += "<g";
    append_attribute(out, "transform",
                     "translate(" + num(x) + ' ' + num(y) + ')' +
                         (rotation != 0 ? " rotate(" + num(rotation) + ')' : std::string()));
    if (opacity != 1) append_attribute(out, "opacity", num(opacity));
    out += '>';
    std::string refused;
    bool drawn = false;
    for (const xml::Element* external : sld_children(graphic, "ExternalGraphic")) {
      std::optional<File> file = external_file(*external, &refused);
      if (!file) continue;
      double height = std::clamp(literal_number(graphic, "Size", file->size.height), 0.0, limit);
      double width = height * file->size.width / file->size.height;
      out += "<image";
      append_attribute(out, "href", local_url(file->name));
      append_attribute(out, "x", num(-width / 2));
      append_attribute(out, "y", num(-height / 2));
      append_attribute(out, "width", num(width));
      append_attribute(out, "height", num(height));
      append_attribute(out, "preserveAspectRatio", "none");
      out += " />";
      drawn = true;
      break;
    }
    if (!drawn) {
      const xml::Element* mark = sld_child(graphic, "Mark");
      if (mark != nullptr || refused.empty()) {
        double size = std::clamp(literal_number(graphic, "Size", DEFAULT_MARK_SIZE), 0.0, limit);
        draw_mark(out, mark, size);
      } else {
        double half = std::min(limit, HEIGHT - 2 * INSET) / 2;
        out += "<rect";
        append_attribute(out, "x", num(-half));
        append_attribute(out, "y", num(-half));
        append_attribute(out, "width", num(2 * half));
        append_attribute(out, "height", num(2 * half));
        out += " fill=\"none\" stroke=\"#a35412\" stroke-dasharray=\"2 2\"><title>";
        append_text(out, "Graphic not in the output folder: " + refused);
        out += "</title></rect>";
      }
    }
    out += "</g>";
  }

  // A "Mark" (or SLD's default square when null), `size` high, centred on the origin.
  void draw_mark(std::string& out, const xml::Element* mark, double size) {
    std::string name = "square";
    const xml::Element* fill = nullptr;
    const xml::Element* stroke = nullptr;
    if (mark != nullptr) {
      name = literal_text(sld_child(*mark, "WellKnownName")).value_or("square");
      fill = sld_child(*mark, "Fill");
      stroke = sld_child(*mark, "Stroke");
    }
    if (name.starts_with("ttf://")) {
      std::string_view rest = std::string_view(name).substr(6);
      std::size_t hash = rest.find('#');
      std::optional<std::string> character = hash == std::string_view::npos
                                                 ? std::nullopt
                                                 : font_mark_character(rest.substr(hash + 1));
      if (character) {
        out += "<text text-anchor=\"middle\" dominant-baseline=\"central\"";
        append_attribute(out, "font-family",
                         css_font_families({std::string(rest.substr(0, hash))}));
        append_attribute(out, "font-size", num(size));
        out += fill_paint(fill) + stroke_paint(stroke) + '>';
        append_text(out, *character);
        out += "</text>";
        return;
      }
      name = "square";
    }
    auto [outline, encloses] = mark_outline(name);
    // The outline is one unit high: scaled to the size, with strokes and dashes in pixels.
    out += "<path";
    append_attribute(out, "d", outline);
    append_attribute(out, "transform", "scale(" + num(size) + ')');
    out += " vector-effect=\"non-scaling-stroke\"";
    if (mark == nullptr) {
      // SLD's default mark: a grey square with a black outline.
      out += " fill=\"#808080\" stroke=\"#000000\" />";
      return;
    }
    out += encloses ? fill_paint(fill) : " fill=\"none\"";
    out += stroke_paint(stroke);
    out += " />";
  }

  // A pattern of a "GraphicFill" tiled without gaps; returns its identifier.
  std::string pattern(const xml::Element& graphic_fill) {
    std::string id = "swatch-pattern-" + std::to_string(next_id_++);
    const xml::Element* graphic_element = sld_child(graphic_fill, "Graphic");
    Extent tile{DEFAULT_MARK_SIZE, DEFAULT_MARK_SIZE};
    if (graphic_element != nullptr) tile = extent(*graphic_element);
    tile.width = std::clamp(tile.width, 1.0, MAX_TILE);
    tile.height = std::clamp(tile.height, 1.0, MAX_TILE);
    defs += "<pattern";
    append_attribute(defs, "id", id);
    append_attribute(defs, "patternUnits", "userSpaceOnUse");
    append_attribute(defs, "width", num(tile.width));
    append_attribute(defs, "height", num(tile.height));
    defs += '>';
    if (graphic_element != nullptr) {
      graphic(defs, *graphic_element, tile.width / 2, tile.height / 2, tile.height);
    }
    defs += "</pattern>";
    return id;
  }

  // A polygon symbolizer: the rectangle of the swatch, filled and outlined.
  void polygon(const xml::Element& symbolizer) {
    const xml::Element* fill = sld_child(symbolizer, "Fill");
    const xml::Element* graphic_fill = fill != nullptr ? sld_child(*fill, "GraphicFill") : nullptr;
    body += "<rect";
    append_attribute(body, "x", num(INSET));
    append_attribute(body, "y", num(INSET));
    append_attribute(body, "width", num(WIDTH - 2 * INSET));
    append_attribute(body, "height", num(HEIGHT - 2 * INSET));
    if (graphic_fill != nullptr) {
      append_attribute(body, "fill", "url(#" + pattern(*graphic_fill) + ')');
    } else {
      body += fill_paint(fill);
    }
    body += stroke_paint(sld_child(symbolizer, "Stroke"));
    body += " />";
  }

  // A line symbolizer along `path` (the swatch's middle line, or the outline of its
  // rectangle in a polygon rule), moved by its perpendicular offset. A graphic stroke
  // repeats its graphic along the middle line, on its dashes when it has them.
  void line(const xml::Element& symbolizer, bool outline) {
    const xml::Element* stroke = sld_child(symbolizer, "Stroke");
    double offset = literal_number(symbolizer, "PerpendicularOffset", 0);
    const xml::Element* graphic_stroke =
        stroke != nullptr ? sld_child(*stroke, "GraphicStroke") : nullptr;
    const xml::Element* graphic_element =
        graphic_stroke != nullptr ? sld_child(*graphic_stroke, "Graphic") : nullptr;
    double y = HEIGHT / 2 - std::clamp(offset, -HEIGHT / 2, HEIGHT / 2);
    if (graphic_element != nullptr) {
      Extent extent = this->extent(*graphic_element);
      double width = std::clamp(extent.width, 1.0, WIDTH);
      std::vector<double> dashes = dash_lengths(css_value(*stroke, "stroke-dasharray"));
      double period = 0;
      for (double dash : dashes) period += dash;
      double first = dashes.empty() ? width : dashes[0];
      if (dashes.empty() || period <= 0) period = width;
      double start =
          INSET -
          std::fmod(std::max(0.0, css_number(*stroke, "stroke-dashoffset").value_or(0)), period);
      int drawn = 0;
      for (double x = start; x < WIDTH - INSET && drawn < MAX_STROKE_GRAPHICS; x += period) {
        // A graphic centred on the line's start (up to rounding) is drawn, half of it outside.
        if (x + first / 2 < INSET - 1e-6) continue;
        graphic(body, *graphic_element, x + first / 2, y, HEIGHT - 2 * INSET);
        ++drawn;
      }
      return;
    }
    body += "<path";
    if (outline) {
      double inset = INSET + std::clamp(offset, -INSET, HEIGHT / 2 - INSET);
      append_attribute(body, "d",
                       "M " + num(inset) + ' ' + num(inset) + " H " + num(WIDTH - inset) + " V " +
                           num(HEIGHT - inset) + " H " + num(inset) + " Z");
    } else {
      append_attribute(body, "d", "M " + num(INSET) + ' ' + num(y) + " H " + num(WIDTH - INSET));
    }
    body += " fill=\"none\"";
    body += stroke_paint(stroke);
    body += " />";
  }

  // A text symbolizer: a sample in its font, size, style, weight, fill and halo.
  void text(const xml::Element& symbolizer) {
    const xml::Element* font = sld_child(symbolizer, "Font");
    const xml::Element* fill = sld_child(symbolizer, "Fill");
    const xml::Element* halo = sld_child(symbolizer, "Halo");
    body += "<text";
    append_attribute(body, "x", num(INSET));
    append_attribute(body, "y", num(TEXT_HEIGHT / 2));
    body += " dominant-baseline=\"central\"";
    std::vector<std::string> families;
    double size = DEFAULT_FONT_SIZE;
    std::string style = "normal", weight = "normal";
    if (font != nullptr) {
      families = css_values(*font, "font-family");
      size = clamped(css_number(*font, "font-size"), DEFAULT_FONT_SIZE, 1, MAX_FONT_SIZE);
      style = one_of(css_value(*font, "font-style"), {"normal", "italic", "oblique"}, "normal");
      weight = one_of(css_value(*font, "font-weight"), {"normal", "bold"}, "normal");
    }
    append_attribute(body, "font-family", css_font_families(families));
    append_attribute(body, "font-size", num(size));
    append_attribute(body, "font-style", style);
    append_attribute(body, "font-weight", weight);
    // Text without a fill is black in SLD.
    if (fill != nullptr) {
      body += fill_paint(fill);
    } else {
      append_attribute(body, "fill", "#000000");
    }
    if (halo != nullptr) {
      const xml::Element* halo_fill = sld_child(*halo, "Fill");
      double radius = std::clamp(literal_number(*halo, "Radius", 1), 0.0, MAX_STROKE_WIDTH / 2);
      append_attribute(body, "stroke",
                       halo_fill != nullptr
                           ? colour(css_value(*halo_fill, "fill")).value_or("#ffffff")
                           : "#ffffff");
      append_attribute(
          body, "stroke-opacity",
          num(halo_fill != nullptr ? clamped(css_number(*halo_fill, "fill-opacity"), 1, 0, 1) : 1));
      append_attribute(body, "stroke-width", num(2 * radius));
      body += " stroke-linejoin=\"round\" paint-order=\"stroke\"";
    }
    body += '>';
    append_text(body, SAMPLE_TEXT);
    body += "</text>";
  }

 private:
  const GraphicLookup& lookup_;
  std::size_t& next_id_;
};

}  // namespace

void SwatchPainter::draw(std::string& out, const xml::Element& rule) {
  Swatch swatch(lookup_, next_id_);
  bool has_text = false, has_polygon = false;
  for (const auto& child : rule.children()) {
    has_text = has_text || is_sld(*child, "TextSymbolizer");
    has_polygon = has_polygon || is_sld(*child, "PolygonSymbolizer");
  }
  const xml::Element* legend = sld_child(rule, "LegendGraphic");
  const xml::Element* legend_graphic = legend != nullptr ? sld_child(*legend, "Graphic") : nullptr;
  double width = WIDTH, height = HEIGHT;
  if (legend_graphic != nullptr) {
    // A rule's own legend graphic stands for the rule, as a map server's legend shows it.
    swatch.graphic(swatch.body, *legend_graphic, width / 2, height / 2, height - 4);
  } else {
    if (has_text) {
      width = TEXT_WIDTH;
      height = TEXT_HEIGHT;
    }
    for (const auto& child : rule.children()) {
      if (is_sld(*child, "PolygonSymbolizer")) {
        swatch.polygon(*child);
      } else if (is_sld(*child, "LineSymbolizer")) {
        swatch.line(*child, has_polygon);
      } else if (is_sld(*child, "PointSymbolizer")) {
        if (const xml::Element* graphic = sld_child(*child, "Graphic")) {
          swatch.graphic(swatch.body, *graphic, width / 2, height / 2, height - 4);
        }
      } else if (is_sld(*child, "TextSymbolizer")) {
        swatch.text(*child);
      }
    }
  }
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  append_attribute(out, "width", num(width));
  append_attribute(out, "height", num(height));
  append_attribute(out, "viewBox", "0 0 " + num(width) + ' ' + num(height));
  out += " role=\"img\">";
  if (!swatch.defs.empty()) out += "<defs>" + swatch.defs + "</defs>";
  out += swatch.body;
  out += "</svg>";
}

}  // namespace stylvane::report
