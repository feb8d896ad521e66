#pragma once

// The engine's face towards the front ends.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "errors.hpp"
#include "json/value.hpp"

namespace stylvane {

/// One manifest entry: a JSON object (see project/manifest).
using ManifestEntry = json::Value;
/// The manifest: the ordered list of entries of one run.
using Manifest = std::vector<ManifestEntry>;

/// Converts one CIM layer definition into "{style_key}.sld" (and its marker files) in
/// `output`, which exists, and returns the layer's "converted" manifest entry.
/// Throws ConversionError for a layer it refuses, CimError for malformed CIM.
ManifestEntry convert(std::string_view dataset, const json::Value& definition,
                      const std::filesystem::path& output,
                      std::string_view origin = "ArcGIS Pro 2D renderer");

}  // namespace stylvane
