#pragma once

#include <optional>
#include <string_view>

#include "sld/labels/expressions/tree.hpp"

namespace stylvane::sld::expressions {

/// The GeoServer expression of a VBScript label script: joins of "[F]", quoted texts and
/// vbNewLine with "&" (and with "+" where it cannot add numbers), CStr, Round, UCase, LCase,
/// Trim, Left, Right and Mid, and a "Function FindLabel([F], ...)" of assignments and
/// If ... ElseIf ... Else ... End If on comparisons of fields with texts and on
/// InStr(...) > 0; nothing for anything else.
std::optional<LabelNode> vbscript_label(std::string_view script);

}  // namespace stylvane::sld::expressions
