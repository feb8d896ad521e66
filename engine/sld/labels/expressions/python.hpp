#pragma once

#include <optional>
#include <string_view>

#include "sld/labels/expressions/tree.hpp"

namespace stylvane::sld::expressions {

/// The GeoServer expression of a Python label script: joins of "[F]" and quoted texts with
/// "+", a "def FindLabel([F], ...):" whose indented lines assign names and end in "return",
/// and the text methods title, upper, lower and replace; nothing for anything else.
std::optional<LabelNode> python_label(std::string_view script);

}  // namespace stylvane::sld::expressions
