#pragma once

#include <span>
#include <string>

#include "json/value.hpp"

namespace stylvane::json {

/// Appends `value` as indented ASCII JSON text: every element and member on its own line,
/// two spaces of indentation per level, "[]" and "{}" for empty lists and objects, every
/// character outside U+0020..U+007E (and unpaired surrogates) as \u escapes, reals as
/// number_text writes them or NaN, Infinity, -Infinity. The value's first line continues
/// `out`; the lines inside it are indented as if the value stood at nesting level `depth`.
/// No final line feed. Deep nesting uses no recursion.
void write(std::string& out, const Value& value, std::size_t depth = 0);

/// Appends a list given by its elements, exactly as `write` appends an array holding them.
void write_list(std::string& out, std::span<const Value> elements, std::size_t depth = 0);

}  // namespace stylvane::json
