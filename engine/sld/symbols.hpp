#pragma once

#include <filesystem>
#include <string_view>

#include "json/value.hpp"
#include "sld/warnings.hpp"
#include "xml/tree.hpp"

namespace stylvane::sld {

/// Appends the symbolizers of one CIM symbol (or a symbol reference around it) to `rule`:
/// its layers from last to first, solid strokes and fills painted here, markers handed to
/// marker_symbolizer with the base name "{name}_{index}". Unknown layers become warnings.
/// Throws CimError for malformed symbols, ConversionError from marker files.
void symbol(xml::Element& rule, const json::Value& reference, const std::filesystem::path& output,
            std::string_view name, WarningList& warnings);

/// The list member `key` of `object`: empty when the member is not set, the list when it is
/// one; throws CimError for any other set value.
const json::Array& list_member(const json::Value& object, std::string_view key);

}  // namespace stylvane::sld
