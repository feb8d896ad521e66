#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/tree.hpp"

namespace stylvane::sld {

/// A label's content as a GeoServer expression: a field's value, a text, or a filter
/// function applied to such expressions.
struct LabelNode {
  enum class Kind : std::uint8_t { FIELD, TEXT, FUNCTION };

  Kind kind = Kind::TEXT;
  /// The field name, the text, or the function name.
  std::string text;
  /// A function's arguments, in order; none for a field or a text.
  std::vector<LabelNode> arguments;

  static LabelNode field(std::string name) { return {Kind::FIELD, std::move(name), {}}; }
  static LabelNode literal(std::string text) { return {Kind::TEXT, std::move(text), {}}; }
  static LabelNode function(std::string name, std::vector<LabelNode> arguments) {
    return {Kind::FUNCTION, std::move(name), std::move(arguments)};
  }

  bool operator==(const LabelNode&) const = default;
};

/// Appends `value` to `parent`: a field as "ogc:PropertyName", a text as "ogc:Literal" (a
/// CDATA section when it is white space alone), a function as "ogc:Function" with its name
/// and its arguments inside.
void write_label(xml::Element& parent, const LabelNode& value);

namespace expressions {

// A built expression deeper or larger than these limits is refused: reading, writing and
// freeing a label never recurse far, and a script that doubles a variable line by line stays
// small.
inline constexpr std::size_t MAX_TREE_DEPTH = 64;
inline constexpr std::size_t MAX_TREE_NODES = 2000;

/// The number of nodes of `node`, when it is within the limits.
std::optional<std::size_t> measured(const LabelNode& node);

/// The pieces joined in order as one text: neighbouring texts merged, empty texts left out,
/// joins inside flattened. One piece stands alone; none is the empty text.
LabelNode join(std::vector<LabelNode> pieces);

/// `value`, or the empty text (no label) for a feature where one of `fields` is null;
/// nothing when the tests would nest too deep.
std::optional<LabelNode> unless_null(const std::vector<std::string>& fields, LabelNode value);

/// GeoServer's numberFormat of `number` with a pattern of Java's DecimalFormat.
LabelNode number_format(std::string pattern, LabelNode number);

/// The pattern that shows a number rounded to `places` decimals as ArcGIS writes a number:
/// no grouping, no trailing zeros, no decimal mark for a whole number.
std::string rounding_pattern(std::size_t places);

/// The decimals of a rounding that rounding_pattern wrote, when `node` is one.
std::optional<std::size_t> rounding_places(const LabelNode& node);

/// GeoServer's strReplace of every match of the Java regular expression `pattern` in `text`
/// by the Java replacement `replacement`.
LabelNode replace_all(LabelNode text, std::string pattern, std::string replacement);

}  // namespace expressions
}  // namespace stylvane::sld
