#include "sld/labels/labels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/access.hpp"
#include "sld/cim_types.hpp"
#include "sld/context.hpp"
#include "sld/document.hpp"
#include "sld/filters/sql_filter.hpp"
#include "sld/labels/label_expressions.hpp"
#include "sld/scales.hpp"
#include "sld/symbols/paint.hpp"
#include "sld/symbols/symbols.hpp"
#include "text/identifiers.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"

namespace stylvane::sld {
namespace {

constexpr std::string_view MAPLEX_WARNING =
    "GeoServer label collision/placement and installed-font fallback can differ from ArcGIS "
    "Maplex.";

// The Maplex zones around a point and the GeoServer directions they become.
struct Zone {
  std::string_view name;
  std::string_view direction;
};
constexpr std::array<Zone, 8> ZONES{{
    {"aboveCenter", "N"},
    {"aboveRight", "NE"},
    {"centerRight", "E"},
    {"belowRight", "SE"},
    {"belowCenter", "S"},
    {"belowLeft", "SW"},
    {"centerLeft", "W"},
    {"aboveLeft", "NW"},
}};

enum class Lookup { NONE, DOMAIN, JOIN };

// What a label expression shows: the label of a field's coded value, or fields and texts
// joined (a field's value is a join of that field alone).
struct Expression {
  Lookup lookup = Lookup::NONE;
  std::string_view field;
  LabelNode value;
};

bool is_quote(char c) {
  return c == '\'' || c == '"';
}

// Matches the whole expression against "$feature.{field}" and
// "DomainName($feature,{white space}{quote}{field}{quote})"; the two quotes may differ.
// Expressions are never evaluated, so nothing else is recognised.
Expression match_expression(std::string_view expression) {
  static constexpr std::string_view FIELD = "$feature.";
  static constexpr std::string_view DOMAIN = "DomainName($feature,";
  if (expression.starts_with(FIELD)) {
    std::string_view field = expression.substr(FIELD.size());
    if (!text::is_identifier(field)) return {};
    return {Lookup::JOIN, {}, LabelNode::field(std::string(field))};
  }
  if (!expression.starts_with(DOMAIN)) return {};
  std::size_t at = DOMAIN.size();
  while (at < expression.size()) {
    std::size_t next = at;
    if (!text::is_white_space(text::next_code_point(expression, next))) break;
    at = next;
  }
  std::string_view rest = expression.substr(at);
  if (rest.empty() || !is_quote(rest.front())) return {};
  rest.remove_prefix(1);
  std::size_t length = text::identifier_length(rest);
  if (length == 0 || rest.size() != length + 2 || !is_quote(rest[length]) ||
      rest[length + 1] != ')') {
    return {};
  }
  return {Lookup::DOMAIN, rest.substr(0, length), {}};
}

bool is_positive(const json::Value& value) {
  return value.is_number() && value.as_double() > 0;
}

// True when the renderer's "fields" is exactly [field]: only then do its classes hold the
// field's codes with their labels.
bool is_only_field(const json::Value& renderer, std::string_view field) {
  const json::Value* fields = renderer.find("fields");
  if (fields == nullptr || !fields->is_array() || fields->array().size() != 1) return false;
  const json::Value& only = fields->array().front();
  return only.is_text() && only.text() == field;
}

// A layer for paint whose colour is opaque red, green, blue.
json::Value solid_layer(int red, int green, int blue) {
  json::Value colour = json::Object{};
  colour.set("values", json::Array{red, green, blue, 100});
  json::Value layer = json::Object{};
  layer.set("color", std::move(colour));
  return layer;
}

void vendor_option(xml::Element& symbolizer, std::string_view name, std::string_view text) {
  node(symbolizer, "VendorOption", text, {{"name", name}});
}

// A field label, or a Recode function that maps every code of the renderer's classes to
// the class's label (the code again when the class has none).
void label_content(xml::Element& symbolizer, const json::Value& renderer,
                   const Expression& expression) {
  xml::Element& label = node(symbolizer, "Label");
  if (expression.lookup == Lookup::JOIN) {
    write_label(label, expression.value);
    return;
  }
  xml::Element& recode = node(label, "ogc:Function", {{"name", "Recode"}});
  node(recode, "ogc:PropertyName", expression.field);
  for (const json::Value& group : list_member(renderer, "groups")) {
    json::expect<json::Object>(group, "groups");
    for (const json::Value& cls : list_member(group, "classes")) {
      json::expect<json::Object>(cls, "classes");
      const json::Value* class_label = cls.find("label");
      for (const json::Value& value : list_member(cls, "values")) {
        json::expect<json::Object>(value, "values");
        // A value saved without field values has no code to show.
        if (value.find("fieldValues") == nullptr) continue;
        const json::Array& field_values = json::required<json::Array>(value, "fieldValues");
        if (field_values.empty()) json::fail_member("fieldValues", "a list with a code");
        const json::Value& code = field_values.front();
        node(recode, "ogc:Literal", code);
        node(recode, "ogc:Literal", class_label != nullptr ? *class_label : code);
      }
    }
  }
}

void font(xml::Element& symbolizer, const json::Value& text_symbol, const json::Value& height) {
  static const json::Value SANS_SERIF = "sans-serif";
  static const std::string REGULAR = "Regular";
  xml::Element& font = node(symbolizer, "Font");
  node(font, "CssParameter", json::value_or<json::Value>(text_symbol, "fontFamilyName", SANS_SERIF),
       {{"name", "font-family"}});
  node(font, "CssParameter", "DejaVu Sans", {{"name", "font-family"}});
  node(font, "CssParameter", text::number_text(text::points_to_pixels(height)),
       {{"name", "font-size"}});
  const std::string style =
      text::to_lower(json::value_or<std::string>(text_symbol, "fontStyleName", REGULAR));
  node(font, "CssParameter", style.find("italic") != std::string::npos ? "italic" : "normal",
       {{"name", "font-style"}});
  node(font, "CssParameter", style.find("bold") != std::string::npos ? "bold" : "normal",
       {{"name", "font-weight"}});
}

// The directions of the ranked zones when zone priorities are in use; empty otherwise.
std::vector<std::string_view> zone_directions(const json::Value& placement) {
  if (json::text_or_empty(placement, "pointPlacementMethod") != "AroundPoint" ||
      !json::is_set(placement, "enablePointPlacementPriorities")) {
    return {};
  }
  std::vector<std::pair<const json::Value*, std::string_view>> ranked;
  for (const json::Member& member :
       json::object_member(placement, "pointExternalZonePriorities").object()) {
    auto zone = std::find_if(ZONES.begin(), ZONES.end(),
                             [&](const Zone& z) { return z.name == member.key; });
    // A rank of 0, a negative rank and NaN leave the zone out.
    if (zone == ZONES.end() || !is_positive(member.value)) continue;
    ranked.emplace_back(&member.value, zone->direction);
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    int order = text::compare_numbers(*a.first, *b.first);
    return order != 0 ? order < 0 : a.second < b.second;
  });
  std::vector<std::string_view> directions;
  for (const auto& [rank, direction] : ranked) directions.push_back(direction);
  return directions;
}

// (height × 2) ÷ 3. For integers this is half of the exactly rounded four thirds, since
// halving a double is exact; a real is computed directly.
double two_thirds(const json::Value& height) {
  return height.is_real() ? height.real() * 2 / 3 : text::points_to_pixels(height) / 2;
}

// A labelled layer: its renderer, its conversion context, and the size of the renderer's
// largest point marker, found once for every label class that needs it.
struct LabelledLayer {
  const json::Value& renderer;
  LayerContext& context;
  std::optional<json::Value> marker_size;

  const json::Value& largest_marker() {
    if (!marker_size) marker_size = point_marker_size(renderer);
    return *marker_size;
  }
};

// The field and angle type by which a label class turns each label: the Maplex rotation
// when enabled, else the standard placement's rotation field. No field when it has none.
struct LabelRotation {
  std::string_view field;
  AngleType type = AngleType::GEOGRAPHIC;
};

LabelRotation label_rotation(const json::Value& label_class) {
  const json::Value& maplex = json::object_member(label_class, "maplexLabelPlacementProperties");
  const json::Value* properties = maplex.find("rotationProperties");
  if (properties != nullptr && properties->is_object() &&
      json::is_set(properties->find("enable"))) {
    return {json::text_or_empty(*properties, "rotationField"),
            angle_type(properties->find("rotationType"))};
  }
  const json::Value* standard = label_class.find("standardLabelPlacementProperties");
  if (standard == nullptr || !standard->is_object()) return {};
  return {json::text_or_empty(*standard, "rotationField"),
          angle_type(standard->find("rotationType"))};
}

// "Rotation" of a label class that turns its labels by a field, with the rotation
// extension; the warning without it.
void rotation(xml::Element& point, const json::Value& label_class, LayerContext& context) {
  LabelRotation turn = label_rotation(label_class);
  if (turn.field.empty()) return;
  if (!context.has(Extension::ROTATION)) {
    context.warn("Label rotation by field is not reproduced: " + std::string(turn.field));
    return;
  }
  write_label_rotation(point, turn.field, turn.type);
}

// "LabelPlacement"; returns the directions of the zone priorities when they are used.
std::vector<std::string_view> write_placement(xml::Element& symbolizer,
                                              const json::Value& label_class,
                                              const json::Value& height, LabelledLayer& layer) {
  const json::Value& placement = json::object_member(label_class, "maplexLabelPlacementProperties");
  std::string_view feature_type = json::text_or_empty(placement, "featureType");
  xml::Element& label_placement = node(symbolizer, "LabelPlacement");
  if (feature_type == "Line") {
    json::Value offset = json::number_member(placement, "primaryOffset", 0);
    node(node(label_placement, "LinePlacement"), "PerpendicularOffset",
         text::number_text(text::points_to_pixels(offset)));
    return {};
  }
  xml::Element& point = node(label_placement, "PointPlacement");
  xml::Element& anchor = node(point, "AnchorPoint");
  node(anchor, "AnchorPointX", "0.5");
  node(anchor, "AnchorPointY", "0.5");
  const bool is_point = feature_type == "Point";
  const json::Value offset =
      is_point ? json::number_member(placement, "primaryOffset", 0) : json::Value(0);
  std::vector<std::string_view> directions;
  if (is_point) directions = zone_directions(placement);
  if (is_point && directions.empty()) {
    xml::Element& displacement = node(point, "Displacement");
    node(displacement, "DisplacementX", "0");
    node(displacement, "DisplacementY",
         text::number_text(two_thirds(height) + text::points_to_pixels(offset)));
  }
  rotation(point, label_class, layer.context);
  return directions;
}

// The displacement options of zone priorities: far enough from the point to clear the
// largest marker, in the directions ranked.
void displacement(xml::Element& symbolizer, const json::Value& label_class,
                  const json::Value& height, const std::vector<std::string_view>& directions,
                  LabelledLayer& layer) {
  const json::Value& placement = json::object_member(label_class, "maplexLabelPlacementProperties");
  const json::Value offset = json::number_member(placement, "primaryOffset", 0);
  json::Value distance =
      text::add_numbers(text::add_numbers(layer.largest_marker(), height), offset);
  vendor_option(symbolizer, "maxDisplacement",
                text::number_text(text::round_3_decimals(text::points_to_pixels(distance))));
  std::string mode;
  for (std::string_view direction : directions) {
    if (!mode.empty()) mode += ", ";
    mode += direction;
  }
  vendor_option(symbolizer, "displacementMode", mode);
}

// The text of "canOverrunFeature" (true when absent), lower-cased.
std::string overrun_text(const json::Value& placement) {
  const json::Value* overrun = placement.find("canOverrunFeature");
  if (overrun == nullptr) return "true";
  if (overrun->is_boolean()) return overrun->boolean() ? "true" : "false";
  if (overrun->is_null()) return "none";
  if (overrun->is_number()) return text::number_text(*overrun);
  return text::to_lower(json::expect<std::string>(*overrun, "canOverrunFeature"));
}

// The first solid fill of the glyphs' symbol, enabled or not; opaque black when none.
const json::Value& text_fill(const json::Value& text_symbol) {
  static const json::Value BLACK = solid_layer(0, 0, 0);
  for (const json::Value& layer :
       list_member(json::object_member(text_symbol, "symbol"), "symbolLayers")) {
    json::expect<json::Object>(layer, "symbolLayers");
    const json::Value& type = json::required<json::Value>(layer, "type");
    if (type.is_text() && type.text() == SOLID_FILL) return layer;
  }
  return BLACK;
}

// The halo's fill: opaque white as a rule; with the halo extension, the first enabled solid
// fill of the text symbol's "haloSymbol", and none (no halo, as ArcGIS draws it) without a
// halo symbol or without such a fill.
const json::Value* halo_fill(const json::Value& text_symbol, const LayerContext& context) {
  static const json::Value WHITE = solid_layer(255, 255, 255);
  if (!context.has(Extension::HALOS)) return &WHITE;
  const json::Value* symbol = text_symbol.find("haloSymbol");
  if (!json::is_set(symbol)) return nullptr;
  json::expect<json::Object>(*symbol, "haloSymbol");
  const json::Value* fill = nullptr;
  visit_enabled_layers(list_member(*symbol, "symbolLayers"),
                       [&](const json::Value& layer, std::size_t, const std::string& type) {
                         // Visited from the last layer: the first solid fill is seen last.
                         if (type == SOLID_FILL) fill = &layer;
                       });
  return fill;
}

// "Halo" with the radius of a truthy "haloSize" and its fill.
void halo(xml::Element& symbolizer, const json::Value& text_symbol, const LayerContext& context) {
  const json::Value* halo_size = text_symbol.find("haloSize");
  if (!json::is_set(halo_size)) return;
  json::expect<double>(*halo_size, "haloSize");
  const json::Value* fill = halo_fill(text_symbol, context);
  if (fill == nullptr) return;
  xml::Element& element = node(symbolizer, "Halo");
  node(element, "Radius", text::number_text(text::points_to_pixels(*halo_size)));
  paint(element, *fill);
}

// The number of decimal digits of a big integer; 0 for any other number.
std::size_t digit_count(const json::Value& number) {
  return number.is_integer() && !number.is_small_integer() ? number.big_integer().digits.size() : 0;
}

void text_symbolizer(xml::Element& rule, const json::Value& label_class,
                     const Expression& expression, LabelledLayer& layer) {
  xml::Element& symbolizer = node(rule, "TextSymbolizer");
  label_content(symbolizer, layer.renderer, expression);
  const json::Value& text_symbol =
      json::object_member(json::object_member(label_class, "textSymbol"), "symbol");
  const json::Value height = json::number_member(text_symbol, "height", 10);
  font(symbolizer, text_symbol, height);

  const json::Value& placement = json::object_member(label_class, "maplexLabelPlacementProperties");
  std::string_view feature_type = json::text_or_empty(placement, "featureType");
  const std::vector<std::string_view> directions =
      write_placement(symbolizer, label_class, height, layer);

  halo(symbolizer, text_symbol, layer.context);
  paint(symbolizer, text_fill(text_symbol));
  // GeoServer's schema wants every VendorOption after the Halo and the Fill.
  if (!directions.empty()) displacement(symbolizer, label_class, height, directions, layer);

  static const json::Value NO_BUFFER = 0;
  const json::Value& buffer = json::value_or<json::Value>(placement, "labelBuffer", NO_BUFFER);
  if (is_positive(buffer) && is_positive(height)) {
    // labelBuffer is a percentage of the font height: buffer × height × 4 ÷ 3 ÷ 100. Integers
    // of more than 330 digits together multiply beyond any double, and their exact product
    // would take time of the square of their length.
    double space = digit_count(buffer) + digit_count(height) > 330
                       ? std::numeric_limits<double>::infinity()
                       : text::points_to_pixels(text::multiply_numbers(buffer, height)) / 100;
    vendor_option(symbolizer, "spaceAround", text::number_text(text::round_3_decimals(space)));
  }

  if (feature_type == "Line") {
    static const std::string NO_METHOD;
    const std::string& method =
        json::value_or<std::string>(placement, "linePlacementMethod", NO_METHOD);
    vendor_option(symbolizer, "followLine",
                  method.find("Curved") != std::string::npos ? "true" : "false");
    vendor_option(symbolizer, "allowOverruns", overrun_text(placement));
  } else if (feature_type == "Polygon" &&
             json::text_or_empty(placement, "polygonPlacementMethod") == "CurvedInPolygon") {
    vendor_option(symbolizer, "polygonAlign", "mbr");
  }
  vendor_option(symbolizer, "conflictResolution", "true");
}

}  // namespace

void labels(xml::Element& feature_style, const json::Value& definition, LayerContext& context) {
  Rules rules(feature_style);
  labels(rules, definition, context);
}

void labels(Rules& rules, const json::Value& definition, LayerContext& context) {
  if (!json::is_set(definition, "labelVisibility")) return;
  static const std::string NO_TEXT;
  LabelledLayer layer{json::required<json::Value>(definition, "renderer"), context, std::nullopt};
  WarningList& warnings = context.warnings;
  const Extensions& extensions = context.extensions();
  // The layer's own range narrows every class's; none leaves a class's range as it is.
  ScaleRange layer_range;
  if (extensions.has(Extension::SCALES))
    layer_range = drawn_range(definition, context.group_scales);
  for (const json::Value& label_class :
       json::value_or<json::Array>(definition, "labelClasses", json::empty_list())) {
    json::expect<json::Object>(label_class, "labelClasses");
    // ArcGIS Pro leaves "visibility" out of a class switched off, as it leaves out every
    // member that holds its default.
    const json::Value* visibility = label_class.find("visibility");
    if (visibility == nullptr ? extensions.has(Extension::DEFAULTS) : !json::is_set(visibility)) {
      continue;
    }

    const std::string& text = json::value_or<std::string>(label_class, "expression", NO_TEXT);
    Expression expression = match_expression(text);
    if (expression.lookup == Lookup::NONE && extensions.has(Extension::LABELS)) {
      std::optional<LabelNode> value =
          label_expression(text, json::text_or_empty(label_class, "expressionEngine"));
      if (value) expression = {Lookup::JOIN, {}, std::move(*value)};
    }
    if (expression.lookup == Lookup::NONE) {
      warnings.push_back("Unsupported label expression: " + text);
      continue;
    }
    std::optional<SqlFilter> where;
    if (const json::Value* clause = label_class.find("whereClause"); json::is_set(clause)) {
      if (extensions.has(Extension::FILTERS) && clause->is_text()) {
        where = SqlFilter::parse(clause->text());
      }
      if (!where) {
        warnings.push_back("Filtered label class requires a translated filter: " +
                           json::value_or<std::string>(label_class, "name", NO_TEXT));
        continue;
      }
    }
    if (expression.lookup == Lookup::DOMAIN && !is_only_field(layer.renderer, expression.field)) {
      warnings.push_back("Domain label lacks a saved code-to-label mapping: " +
                         std::string(expression.field));
      continue;
    }

    xml::Element& rule = rules.add();
    if (where) where->write(node(rule, "ogc:Filter"));
    // The CIM's maximum scale is the zoomed-in limit: SLD's minimum denominator.
    ScaleRange range;
    const json::Value* maximum = label_class.find("maximumScale");
    if (json::is_set(maximum)) range.min_denominator = maximum;
    const json::Value* minimum = label_class.find("minimumScale");
    if (json::is_set(minimum)) range.max_denominator = minimum;
    range = narrowed(range, layer_range);
    if (range.min_denominator != nullptr) node(rule, "MinScaleDenominator", *range.min_denominator);
    if (range.max_denominator != nullptr) node(rule, "MaxScaleDenominator", *range.max_denominator);
    text_symbolizer(rule, label_class, expression, layer);
    warnings.emplace_back(MAPLEX_WARNING);
  }
}

json::Value point_marker_size(const json::Value& renderer) {
  const json::Value* largest = nullptr;
  // An explicit stack: renderers can nest as deep as the reader allows.
  std::vector<const json::Value*> pending{&renderer};
  while (!pending.empty()) {
    const json::Value* current = pending.back();
    pending.pop_back();
    if (current->is_object()) {
      std::string_view type = json::text_or_empty(*current, "type");
      const json::Value* size = current->find("size");
      if ((type == VECTOR_MARKER || type == CHARACTER_MARKER || type == PICTURE_MARKER) &&
          size != nullptr && size->is_number() &&
          (!size->is_real() || std::isfinite(size->real())) &&
          (largest == nullptr || text::compare_numbers(*size, *largest) > 0)) {
        largest = size;
      }
      const json::Object& members = current->object();
      for (auto it = members.rbegin(); it != members.rend(); ++it) pending.push_back(&it->value);
    } else if (current->is_array()) {
      const json::Array& elements = current->array();
      for (auto it = elements.rbegin(); it != elements.rend(); ++it) pending.push_back(&*it);
    }
  }
  return largest != nullptr ? *largest : json::Value(0);
}

}  // namespace stylvane::sld
