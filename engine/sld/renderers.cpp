#include "sld/renderers.hpp"

#include <algorithm>
#include <vector>

#include "converter.hpp"
#include "json/access.hpp"
#include "sld/cim_types.hpp"
#include "sld/class_breaks.hpp"
#include "sld/context.hpp"
#include "sld/document.hpp"
#include "sld/labels/labels.hpp"
#include "sld/numbers.hpp"
#include "sld/scales.hpp"
#include "sld/symbols/paint.hpp"
#include "sld/symbols/symbols.hpp"
#include "sld/visual_variables.hpp"

namespace stylvane::sld {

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

ManifestEntry convert_layer(std::string_view dataset, const json::Value& definition,
                            std::string_view origin, LayerContext& context) {
  const std::string key = context.style_key(dataset);
  json::expect<json::Object>(definition, "layer definition");

  auto root = new_document();
  xml::Element& named_layer = node(*root, "NamedLayer");
  node(named_layer, "Name", key);
  xml::Element& user_style = node(named_layer, "UserStyle");
  node(user_style, "Name", style_name(key));
  const json::Value* name = definition.find("name");
  const json::Value title = name != nullptr ? *name : json::Value(dataset);
  node(user_style, "Title", title);
  xml::Element& feature_style = node(user_style, "FeatureTypeStyle");

  const json::Value& renderer = json::required<json::Value>(definition, "renderer");
  json::expect<json::Object>(renderer, "renderer");
  const std::string& type = json::required<std::string>(renderer, "type");
  note_effects(renderer, context.warnings, context.has(Extension::OFFSETS));
  if (const json::Value* classes = definition.find("labelClasses")) {
    note_colours(*classes, context.warnings);
  }
  context.variables =
      visual_variables(renderer, context.has(Extension::ROTATION), context.warnings);

  DocumentWriter document(*root, feature_style, key, context);
  ScaleRange range;
  if (context.has(Extension::SCALES)) {
    range = layer_scale_range(definition);
    document.scale_rules(&range);
  }
  if (type == "CIMSimpleRenderer") {
    xml::Element& rule = document.add();
    node(rule, "Title", title);
    symbol(rule, json::required<json::Value>(renderer, "symbol"), key, context);
  } else if (type == "CIMUniqueValueRenderer") {
    unique_value_rules(document, renderer, key, context);
  } else if (type == "CIMClassBreaksRenderer") {
    class_breaks(document, renderer, key, context);
  } else {
    throw ConversionError("Unsupported renderer: " + type);
  }
  document.scale_rules(nullptr);
  // GeoServer draws an ElseFilter rule only for the features that no other rule of its
  // FeatureTypeStyle drew, and a label rule draws every feature in its scales.
  if (document.has_else_rule()) document.next_feature_style();
  labels(document, definition, context);
  document.commit();

  json::Value entry = json::Object{};
  entry.set("dataset", dataset);
  entry.set("file", sld_file_name(key));
  entry.set("style", style_name(key));
  entry.set("origin", origin);
  entry.set("status", "converted");
  entry.set("warnings", sorted_warnings(context.warnings));
  return entry;
}

}  // namespace stylvane::sld
