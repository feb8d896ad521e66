#pragma once

#include <span>
#include <string>
#include <string_view>

#include "converter.hpp"
#include "json/value.hpp"
#include "sld/warnings.hpp"

namespace stylvane::sld {

/// Walks a renderer depth-first and warns once per geometric effect type other than dashes
/// ("ArcGIS-only geometry effect is not reproduced: {type}"). Throws CimError for an object
/// whose "type" is present but not text. With `offsets_drawn`, the offsets of strokes that are
/// drawn as line symbolizers (not those inside markers or fills) draw and need no warning.
/// Also warns once per colour type that no colour model covers ("Unsupported colour model:
/// {type}"), as note_colours does.
void note_effects(const json::Value& value, WarningList& warnings, bool offsets_drawn = false);

/// Walks a value depth-first and warns once per colour type that no colour model covers
/// ("Unsupported colour model: {type}"); a "type" that is not text is passed over.
void note_colours(const json::Value& value, WarningList& warnings);

class LayerContext;

/// The name a layer shows in its map: its "name" when that is text with more than white
/// space, else `dataset`.
std::string layer_name(const json::Value& definition, std::string_view dataset);

/// One styled layer of a dataset as a document draws it.
struct DatasetLayer {
  /// Its whole CIM definition.
  const json::Value* definition;
  /// The scale range that the group layers holding it allow, in the form of a layer's own
  /// ("minScale", "maxScale"); null when none bounds it.
  const json::Value* group_scales;
};

/// Converts the styled layers of one dataset, given in the order ArcGIS draws them, into one
/// document "{style_key}.sld" (and its marker files) through the run's batch, and returns the
/// dataset's "converted" manifest entry with the context's warnings. Several layers get one
/// FeatureTypeStyle each, titled by the layer's name, then one each for their labels; a layer
/// that is refused among others leaves a warning instead of its rules. Each layer's definition
/// query bounds its rules with `filters` and is warned without. With `datasets` the entry lists
/// the layers in "layers". Throws ConversionError when every layer is refused (the first
/// refusal), CimError for malformed CIM.
ManifestEntry convert_dataset(std::string_view dataset, std::span<const DatasetLayer> layers,
                              std::string_view origin, LayerContext& context);

/// Converts one CIM layer definition into "{style_key}.sld" (and its marker files) through
/// the run's batch and returns the layer's "converted" manifest entry with the context's
/// warnings. Throws ConversionError for a layer it refuses, CimError for malformed CIM.
ManifestEntry convert_layer(std::string_view dataset, const json::Value& definition,
                            std::string_view origin, LayerContext& context);

}  // namespace stylvane::sld
