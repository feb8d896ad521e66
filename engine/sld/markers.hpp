#pragma once

#include <filesystem>
#include <string_view>

#include "json/value.hpp"
#include "sld/warnings.hpp"
#include "xml/tree.hpp"

namespace stylvane::sld {

/// Appends the symbolizer of one marker symbol layer to `rule`; `kind` is the symbol's
/// type, `name` the base name of the marker's image files in `output`.
void marker_symbolizer(xml::Element& rule, std::string_view kind, const json::Value& layer,
                       const std::filesystem::path& output, std::string_view name,
                       WarningList& warnings);

}  // namespace stylvane::sld
