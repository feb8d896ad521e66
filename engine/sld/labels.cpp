#include "sld/labels.hpp"

namespace stylvane::sld {

// Label classes are not converted yet: no label rules are written.
void labels(xml::Element&, const json::Value&, WarningList&) {}

}  // namespace stylvane::sld
