#pragma once

#include <optional>
#include <string_view>

#include "sld/labels/expressions/tree.hpp"

namespace stylvane::sld::expressions {

/// The GeoServer expression of an Arcade label script: joins of "$feature.F",
/// "$feature["F"]", quoted texts, "TextFormatting.NewLine" and Concatenate, Text and Round
/// formatting, and one condition on whether a field is empty ("if ... else", IIf); nothing
/// for anything else.
std::optional<LabelNode> arcade_label(std::string_view script);

}  // namespace stylvane::sld::expressions
