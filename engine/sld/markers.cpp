#include "sld/markers.hpp"

#include "json/access.hpp"

namespace stylvane::sld {

// Marker symbolizers are not drawn yet: the layer is reported like any other layer the
// conversion cannot carry over.
void marker_symbolizer(xml::Element&, std::string_view, const json::Value& layer,
                       const std::filesystem::path&, std::string_view, WarningList& warnings) {
  warnings.push_back("Unsupported symbol layer: " + json::required<std::string>(layer, "type"));
}

}  // namespace stylvane::sld
