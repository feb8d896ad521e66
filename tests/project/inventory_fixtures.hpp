#pragma once

// Small builders shared by the project and layer file reader tests.

#include <string>
#include <string_view>
#include <vector>

#include "errors.hpp"
#include "project/sources.hpp"
#include "support/support.hpp"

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

}  // namespace stylvane::testing
