#include "sld/class_breaks.hpp"

#include "errors.hpp"

namespace stylvane::sld {

// Class-break rules are not written yet; the layer is refused like an unknown renderer.
void class_breaks(xml::Element&, const json::Value&, const std::filesystem::path&, std::string_view,
                  WarningList&) {
  throw ConversionError("Unsupported renderer: CIMClassBreaksRenderer");
}

}  // namespace stylvane::sld
