#pragma once

#include <filesystem>
#include <string_view>

#include "json/value.hpp"
#include "sld/warnings.hpp"
#include "xml/tree.hpp"

namespace stylvane::sld {

/// Appends the class rules and the default rule of a class-break renderer to
/// `feature_style`; `name` is the layer's key. Throws ConversionError.
void class_breaks(xml::Element& feature_style, const json::Value& renderer,
                  const std::filesystem::path& output, std::string_view name,
                  WarningList& warnings);

}  // namespace stylvane::sld
