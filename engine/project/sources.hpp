#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "json/value.hpp"

namespace stylvane::project {

/// Largest declared size of one project map entry, and of a layer file.
inline constexpr std::uint64_t MAX_MAP_JSON_BYTES = 134217728;
/// Largest sum of the declared sizes of all map entries of one project.
inline constexpr std::uint64_t MAX_PROJECT_MAP_BYTES = 536870912;

/// One layer with a saved renderer, as the source holds it.
struct StyledLayer {
  /// The layer's whole CIM definition.
  json::Value definition;
  /// The scale range that the group layers holding the layer allow, as a layer carries its own
  /// ("minScale", "maxScale"; a missing member is no bound): null when no group layer bounds it.
  json::Value group_scales;
};

/// The styled layers of one dataset: its name and its layers, in the order ArcGIS draws them
/// (the first is drawn first, under the others). Without every_layer it holds one layer.
struct StyledDefinition {
  std::string dataset;
  std::vector<StyledLayer> layers;
  /// The names of later layers of the dataset that were left out, in the order they were met.
  std::vector<std::string> left_out;
};

/// What a source reader finds, each list in the order its elements were first added.
struct LayerInventory {
  std::vector<StyledDefinition> styled;
  std::vector<std::string> unstyled;
  /// Objects: {"dataset", "workspaceFactory", "mapLayerCount"} from a project,
  /// {"dataset", "layerType"} from a layer file.
  std::vector<json::Value> unsupported;
};

/// The text form of a workspace factory or layer type value: a text as it stands, any other
/// value as compact JSON ("1", "true", "[1,2]", "{\"a\":null}"). Keys of unsupported sources
/// are formed from it.
std::string source_value_text(const json::Value& value);

/// How a source is read beyond the standard inventory.
struct ReadOptions {
  /// In a project, layers of every workspace type are sorted as FileGDB layers are, so none
  /// is unsupported. In both kinds of source a hosted layer's dataset, which a feature service
  /// names by its layer number, is named "{service}_{number}" after the service in its
  /// connection's URL.
  bool every_workspace = false;
  /// Every styled layer of a dataset is kept, in drawing order, instead of the first alone; a
  /// layer file may then hold several styled layers of one dataset.
  bool every_layer = false;
};

/// Reads a project (.aprx). Throws ConversionError for a refused source, CimError for a
/// malformed structure, std::runtime_error for an unreadable member.
LayerInventory read_aprx_inventory(const std::filesystem::path& project, ReadOptions options = {});

/// Reads a layer file (.lyrx). Throws ConversionError for a refused source.
LayerInventory read_lyrx_inventory(const std::filesystem::path& layer_file,
                                   ReadOptions options = {});

/// The styled definitions of a project alone; throws ConversionError "No renderer-bearing
/// FileGDB layers were found in the APRX maps." when there are none.
std::vector<StyledDefinition> read_aprx_definitions(const std::filesystem::path& project);

}  // namespace stylvane::project
