#pragma once

#include "json/value.hpp"
#include "sld/warnings.hpp"
#include "xml/tree.hpp"

namespace stylvane::sld {

/// Appends the label rules of a layer definition's label classes to `feature_style`.
void labels(xml::Element& feature_style, const json::Value& definition, WarningList& warnings);

}  // namespace stylvane::sld
