#include "sld/renderers.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "converter.hpp"
#include "json/access.hpp"
#include "sld/cim_types.hpp"
#include "sld/class_breaks.hpp"
#include "sld/context.hpp"
#include "sld/document.hpp"
#include "sld/filters/definition_query.hpp"
#include "sld/labels/labels.hpp"
#include "sld/numbers.hpp"
#include "sld/scales.hpp"
#include "sld/symbols/paint.hpp"
#include "sld/symbols/symbols.hpp"
#include "sld/visual_variables.hpp"
#include "text/unicode.hpp"

namespace stylvane::sld {

std::string layer_name(const json::Value& definition, std::string_view dataset) {
  const json::Value* name = definition.find("name");
  if (name != nullptr && name->is_text() && !text::is_blank(name->text())) return name->text();
  return std::string(dataset);
}

json::Array sorted_warnings(const WarningList& warnings) {
  std::vector<std::string_view> texts(warnings.begin(), warnings.end());
  // std::string_view compares like memcmp, which is code-point order for UTF-8.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return json::Array(texts.begin(), texts.end());
}

namespace {

// The walk behind note_effects and note_colours; effects are noted only with `effects`.
void note_losses(const json::Value& value, WarningList& warnings, bool effects,
                 bool offsets_drawn) {
  static constexpr std::string_view EFFECT = "CIMGeometricEffect";
  // Where a value sits: how many symbol layers enclose it, whether the nearest typed object
  // above it is a solid stroke, and whether it is an element of a "symbolLayers" list.
  struct Place {
    const json::Value* value;
    int layers;
    bool in_stroke;
    bool is_layer;
  };
  // An explicit stack: renderers can nest as deep as the reader allows.
  std::vector<Place> pending{{&value, 0, false, false}};
  while (!pending.empty()) {
    const Place place = pending.back();
    pending.pop_back();
    if (place.value->is_object()) {
      const int layers = place.layers + (place.is_layer ? 1 : 0);
      bool in_stroke = place.in_stroke;
      const json::Value* type = place.value->find("type");
      // Only the renderer's types must be texts: label classes are read by their own rules.
      if (type != nullptr && (effects || type->is_text())) {
        const std::string& name = json::expect<std::string>(*type, "type");
        // Only a stroke that is itself a layer of a rule's symbol becomes a line symbolizer.
        const bool drawn = offsets_drawn && name == OFFSET_EFFECT && place.in_stroke &&
                           place.layers == 1 && is_finite_offset(*place.value);
        if (effects && name.starts_with(EFFECT) && name != DASH_EFFECT && !drawn) {
          warnings.push_back("ArcGIS-only geometry effect is not reproduced: " + name);
        }
        if (is_unknown_colour_type(name)) warnings.push_back("Unsupported colour model: " + name);
        in_stroke = name == SOLID_STROKE;
      }
      const json::Object& members = place.value->object();
      for (auto it = members.rbegin(); it != members.rend(); ++it) {
        pending.push_back({&it->value, layers, in_stroke, it->key == "symbolLayers"});
      }
    } else if (place.value->is_array()) {
      const json::Array& elements = place.value->array();
      for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        pending.push_back({&*it, place.layers, place.in_stroke, place.is_layer});
      }
    }
  }
}

}  // namespace

void note_effects(const json::Value& value, WarningList& warnings, bool offsets_drawn) {
  note_losses(value, warnings, true, offsets_drawn);
}

void note_colours(const json::Value& value, WarningList& warnings) {
  note_losses(value, warnings, false, false);
}

namespace {

// A rule's title: the label member when present (null gives an empty title), else `fallback`.
void title(xml::Element& rule, const json::Value* label, std::string_view fallback) {
  if (label != nullptr) {
    node(rule, "Title", *label);
  } else {
    node(rule, "Title", fallback);
  }
}

constexpr std::string_view NULL_VALUE = "<Null>";

// The comparisons of one unique value: fields and field values paired by position.
void value_filter(xml::Element& container, const json::Array& fields, const json::Value& value) {
  json::expect<json::Object>(value, "values");
  const json::Array& field_values = json::required<json::Array>(value, "fieldValues");
  xml::Element& target = fields.size() > 1 ? node(container, "ogc:And") : container;
  std::size_t pairs = std::min(fields.size(), field_values.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    // ArcGIS Pro saves the class of features without a value as the text "<Null>"; a
    // comparison with that text would match none of them.
    if (field_values[i].is_text() && field_values[i].text() == NULL_VALUE) {
      property_is_null(target, fields[i]);
      continue;
    }
    comparison(target, "ogc:PropertyIsEqualTo", fields[i], field_values[i]);
  }
}

void unique_value_rules(Rules& rules, const json::Value& renderer, const std::string& key,
                        LayerContext& context) {
  // ArcGIS Pro saves the classes of an Arcade expression without fields: a layer that no
  // filter here can express, not a damaged file that should end the run.
  if (!json::is_set(renderer, "fields") && json::is_set(renderer, "valueExpressionInfo")) {
    throw ConversionError("Unique-value Arcade expressions are not supported.");
  }
  int n = 0;
  for (const json::Value& group : list_member(renderer, "groups")) {
    json::expect<json::Object>(group, "groups");
    for (const json::Value& cls : list_member(group, "classes")) {
      json::expect<json::Object>(cls, "classes");
      ++n;
      xml::Element& rule = rules.add();
      title(rule, cls.find("label"), std::to_string(n));
      xml::Element& filter = node(rule, "ogc:Filter");
      const json::Array& values = list_member(cls, "values");
      // A value saved without "fieldValues" (ArcGIS Pro writes {"type": "CIMUniqueValue"})
      // matches no feature; the others of its class still do.
      std::vector<const json::Value*> matching;
      for (const json::Value& value : values) {
        json::expect<json::Object>(value, "values");
        if (value.find("fieldValues") != nullptr) matching.push_back(&value);
      }
      if (matching.size() < values.size()) {
        const json::Value* label = cls.find("label");
        context.warn("Unique value without field values matches no feature: " +
                     (label != nullptr && label->is_text() ? label->text() : std::to_string(n)));
      }
      if (!matching.empty()) {
        const json::Array& fields = json::required<json::Array>(renderer, "fields");
        xml::Element& container = matching.size() > 1 ? node(filter, "ogc:Or") : filter;
        for (const json::Value* value : matching) value_filter(container, fields, *value);
      } else if (!values.empty()) {
        // OGC filters have no "false": a comparison of two different numbers stands for it.
        xml::Element& never = node(filter, "ogc:PropertyIsEqualTo");
        node(never, "ogc:Literal", "1");
        node(never, "ogc:Literal", "0");
      }
      symbol(rule, json::required<json::Value>(cls, "symbol"), key + "_" + std::to_string(n),
             context);
    }
  }

  const json::Value* default_symbol = renderer.find("defaultSymbol");
  if (!json::is_set(default_symbol)) return;
  // ArcGIS Pro saves a default symbol also while "all other values" are not drawn; only the
  // switch says whether they are.
  if (context.has(Extension::DEFAULTS) && !json::is_set(renderer, "useDefaultSymbol")) return;
  xml::Element& rule = rules.add();
  title(rule, renderer.find("defaultLabel"), "Other");
  node(rule, "ElseFilter");
  symbol(rule, *default_symbol, key + "_default", context);
}

}  // namespace

namespace {

// One layer of a dataset's document while it is written.
struct DrawnLayer {
  const json::Value& definition;
  const json::Value* group_scales;
  // The name the layer shows in its map.
  std::string name;
  // The base of its marker file names: the key, and for the layers drawn after the first
  // "{key}-{place}", which no key can be (keys hold no hyphen).
  std::string graphics;
  // Its definition query, where it is applied.
  std::optional<LayerQuery> query;
};

// The layer's definition query as it bounds its rules: read with `filters`; a query that is
// not applied is warned, as the document then draws features that ArcGIS hides.
std::optional<LayerQuery> layer_query(const json::Value& definition, LayerContext& context) {
  std::optional<std::string> text = definition_query(definition);
  if (!text) return std::nullopt;
  if (context.has(Extension::FILTERS)) {
    if (std::optional<SqlFilter> filter = SqlFilter::parse(*text)) return LayerQuery(*filter);
  }
  context.warn("Definition query is not applied: " + *text);
  return std::nullopt;
}

// Writes the rules of one layer's renderer, bounded by its scale range (with `scales`) and
// its definition query.
void renderer_rules(DocumentWriter& document, DrawnLayer& layer, LayerContext& context) {
  const json::Value& definition = layer.definition;
  const json::Value& renderer = json::required<json::Value>(definition, "renderer");
  json::expect<json::Object>(renderer, "renderer");
  const std::string& type = json::required<std::string>(renderer, "type");
  note_effects(renderer, context.warnings, context.has(Extension::OFFSETS));
  if (const json::Value* classes = definition.find("labelClasses")) {
    note_colours(*classes, context.warnings);
  }
  context.variables =
      visual_variables(renderer, context.has(Extension::ROTATION), context.warnings);
  context.group_scales = layer.group_scales;
  // A layer of a subtype group draws the features of one subtype alone, by a field that only
  // the geodatabase names.
  const json::Value* table = definition.find("featureTable");
  if (table != nullptr && table->is_object() && json::is_set(table->find("useSubtypeValue"))) {
    context.warn("Subtype filter is not applied: " + layer.name);
  }

  ScaleRange range;
  if (context.has(Extension::SCALES)) {
    range = drawn_range(definition, layer.group_scales);
    if (is_empty(range)) context.warn("Layer is drawn at no scale: " + layer.name);
    document.scale_rules(&range);
  }
  document.query_rules(layer.query ? &*layer.query : nullptr);
  if (type == "CIMSimpleRenderer") {
    xml::Element& rule = document.add();
    const json::Value* name = definition.find("name");
    node(rule, "Title", name != nullptr ? *name : json::Value(layer.name));
    symbol(rule, json::required<json::Value>(renderer, "symbol"), layer.graphics, context);
  } else if (type == "CIMUniqueValueRenderer") {
    unique_value_rules(document, renderer, layer.graphics, context);
  } else if (type == "CIMClassBreaksRenderer") {
    class_breaks(document, renderer, layer.graphics, context);
  } else {
    throw ConversionError("Unsupported renderer: " + type);
  }
  // Label classes narrow the layer's range themselves.
  document.scale_rules(nullptr);
}

}  // namespace

ManifestEntry convert_dataset(std::string_view dataset, std::span<const DatasetLayer> layers,
                              std::string_view origin, LayerContext& context) {
  const std::string key = context.style_key(dataset);
  std::vector<DrawnLayer> drawn;
  drawn.reserve(layers.size());
  for (const DatasetLayer& layer : layers) {
    json::expect<json::Object>(*layer.definition, "layer definition");
    drawn.push_back({*layer.definition, layer.group_scales, layer_name(*layer.definition, dataset),
                     drawn.empty() ? key : key + "-" + std::to_string(drawn.size() + 1),
                     std::nullopt});
  }
  const bool merged = drawn.size() > 1;

  auto root = new_document();
  xml::Element& named_layer = node(*root, "NamedLayer");
  node(named_layer, "Name", key);
  xml::Element& user_style = node(named_layer, "UserStyle");
  node(user_style, "Name", style_name(key));
  const json::Value* name = drawn.front().definition.find("name");
  const json::Value title = name != nullptr && !merged ? *name : json::Value(dataset);
  node(user_style, "Title", title);
  xml::Element& feature_style = node(user_style, "FeatureTypeStyle");
  DocumentWriter document(*root, feature_style, key, context);

  std::vector<DrawnLayer*> written;
  if (!merged) {
    DrawnLayer& layer = drawn.front();
    layer.query = layer_query(layer.definition, context);
    renderer_rules(document, layer, context);
    // GeoServer draws an ElseFilter rule only for the features that no other rule of its
    // FeatureTypeStyle drew, and a label rule draws every feature in its scales.
    if (document.has_else_rule()) document.next_feature_style();
    labels(document, layer.definition, context);
    written.push_back(&layer);
  } else {
    // ArcGIS draws the layers in this order and every label above all of them. A layer that
    // is refused costs only its own rules.
    std::optional<ConversionError> refusal;
    for (DrawnLayer& layer : drawn) {
      const std::uint64_t start = document.mark();
      try {
        layer.query = layer_query(layer.definition, context);
        document.next_feature_style(layer.name);
        renderer_rules(document, layer, context);
        written.push_back(&layer);
      } catch (const ConversionError& error) {
        document.rewind(start);
        document.query_rules(nullptr);
        document.scale_rules(nullptr);
        if (!refusal) refusal = error;
        context.warn("Layer of this dataset is not converted: " + layer.name + " (" + error.what() +
                     ")");
      }
    }
    if (written.empty()) throw *refusal;
    for (DrawnLayer* layer : written) {
      document.next_feature_style(layer->name + " labels");
      document.query_rules(layer->query ? &*layer->query : nullptr);
      context.group_scales = layer->group_scales;
      labels(document, layer->definition, context);
    }
  }
  document.commit();

  json::Value entry = json::Object{};
  entry.set("dataset", dataset);
  entry.set("file", sld_file_name(key));
  entry.set("style", style_name(key));
  entry.set("origin", origin);
  entry.set("status", "converted");
  entry.set("warnings", sorted_warnings(context.warnings));
  if (context.has(Extension::DATASETS)) {
    json::Array names;
    for (const DrawnLayer* layer : written) names.emplace_back(layer->name);
    entry.set("layers", json::Value(std::move(names)));
  }
  return entry;
}

ManifestEntry convert_layer(std::string_view dataset, const json::Value& definition,
                            std::string_view origin, LayerContext& context) {
  const DatasetLayer layer{&definition, nullptr};
  return convert_dataset(dataset, {&layer, 1}, origin, context);
}

}  // namespace stylvane::sld
