#pragma once

// Small builders shared by the project and layer file reader tests.

#include <string>
#include <string_view>
#include <vector>

#include "errors.hpp"
#include "project/sources.hpp"

namespace stylvane::testing {

/// The message of the ConversionError that `read` throws, or "(no refusal)". Any other
/// exception escapes and fails the test.
template <class Read>
std::string refusal(Read&& read) {
  try {
    read();
  } catch (const ConversionError& error) {
    return error.what();
  }
  return "(no refusal)";
}

/// The dataset names of the styled definitions, in order.
inline std::vector<std::string> styled_names(const project::LayerInventory& inventory) {
  std::vector<std::string> names;
  for (const auto& definition : inventory.styled) names.push_back(definition.dataset);
  return names;
}

/// A map layer whose data connection holds `factory` and `dataset` as JSON texts.
inline std::string map_layer(std::string_view factory, std::string_view dataset,
                             bool renderer = true) {
  std::string json = R"({"type":"CIMFeatureLayer","featureTable":{"dataConnection":{)";
  json += R"("workspaceFactory":")" + std::string(factory) + R"(","dataset":")";
  json += std::string(dataset) + "\"}}";
  if (renderer) json += R"(,"renderer":{"type":"CIMSimpleRenderer"})";
  json += "}";
  return json;
}

/// `units` as UTF-16 bytes.
inline std::string utf16_bytes(std::u16string_view units, bool big_endian) {
  std::string out;
  for (char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}

/// `units` as UTF-32 bytes.
inline std::string utf32_bytes(std::u32string_view units, bool big_endian) {
  std::string out;
  for (char32_t unit : units) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? 24 - 8 * i : 8 * i;
      out += static_cast<char>((unit >> shift) & 0xFF);
    }
  }
  return out;
}

}  // namespace stylvane::testing
