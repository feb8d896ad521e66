#pragma once

#include <optional>
#include <string_view>

#include "sld/labels/expressions/tree.hpp"

namespace stylvane::sld {

/// The GeoServer expression that shows what a label expression shows, written in the label
/// class's expression engine ("VBScript" when absent or empty, "JScript", "Python",
/// "Arcade"); nothing for any expression whose text could differ from ArcGIS's. Read are
/// joins of fields and texts, number formatting and rounding, one condition on whether a
/// field is empty, the Python text methods title, upper, lower and replace, the VBScript
/// text functions and FindLabel's If blocks on fields compared with texts (the README
/// lists the forms).
std::optional<LabelNode> label_expression(std::string_view expression, std::string_view engine);

}  // namespace stylvane::sld
