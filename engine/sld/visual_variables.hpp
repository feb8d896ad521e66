#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "sld/warnings.hpp"
#include "xml/tree.hpp"

namespace stylvane::sld {

/// The deepest nesting of parentheses and signs that FieldExpression::parse accepts.
inline constexpr std::size_t MAX_FIELD_EXPRESSION_NESTING = 32;

/// An arithmetic expression over a feature's fields as ArcGIS writes a rotation angle: fields
/// (`[F]`, `$feature.F`, `$feature["F"]`), numbers, `+ - * /`, signs and parentheses.
class FieldExpression {
 public:
  /// The expression parsed; nothing for anything else, so that an angle never means
  /// something other than what ArcGIS computes.
  static std::optional<FieldExpression> parse(std::string_view text);

  /// Appends the expression to `parent` as OGC: "ogc:PropertyName", "ogc:Literal",
  /// "ogc:Add", "ogc:Sub", "ogc:Mul", "ogc:Div".
  void write(xml::Element& parent) const;

  /// One node of the tree; operands are indices of earlier nodes.
  struct Node {
    enum class Kind : std::uint8_t { NUMBER, FIELD, ADD, SUB, MUL, DIV } kind;
    std::string text;
    std::size_t left = 0, right = 0;
  };

 private:
  void write(xml::Element& parent, std::size_t index) const;
  // The root is the last node.
  std::vector<Node> nodes_;
  friend class FieldExpressionParser;
};

/// How an angle is counted: counter-clockwise from east, or clockwise from north.
enum class AngleType : std::uint8_t { ARITHMETIC, GEOGRAPHIC };

/// The angle type a CIM member names: "Arithmetic", else (also when absent) geographic.
AngleType angle_type(const json::Value* member);

/// A turn of every point marker of a renderer by an angle computed from each feature.
struct FieldRotation {
  FieldExpression angle;
  AngleType type;
};

/// A graduated size of every point symbol of a renderer: linear in a value computed from each
/// feature, from `min_size` at `min_value` to `max_size` at `max_value` (points), held at
/// those sizes beyond.
struct FieldSize {
  FieldExpression value;
  double min_value, max_value, min_size, max_size;
};

/// The visual variables that a document carries.
struct CarriedVariables {
  std::optional<FieldRotation> rotation;
  std::optional<FieldSize> size;

  /// The rotation, or null when none is carried.
  const FieldRotation* field_rotation() const { return rotation ? &*rotation : nullptr; }
  /// The size, or null when none is carried.
  const FieldSize* field_size() const { return size ? &*size : nullptr; }
};

/// Reads the renderer's "visualVariables". With `drawn`, a "CIMRotationVisualVariable"
/// whose direction (its Z info) is an expression of fields and numbers becomes the rotation,
/// and a graduated "CIMSizeVisualVariable" of such an expression without normalisation the
/// size; a rotation variable without a direction changes nothing on a map. Every other
/// variable that changes the map adds "Visual variable is not reproduced: {type}". A set
/// "visualVariables" that is not a list is one variable when it is an object; any other
/// value adds the warning with an empty type.
CarriedVariables visual_variables(const json::Value& renderer, bool drawn, WarningList& warnings);

/// Appends "Size" to a marker's "Graphic": `pixels` as a number without `field`, else the
/// "Interpolate" function of the field's value that gives this layer its share
/// (`pixels` / `symbol_pixels`) of the symbol's graduated size.
void write_marker_size(xml::Element& graphic, double pixels, const FieldSize* field,
                       double symbol_pixels);

/// The truthy "rotation" of a marker layer, or null when it has none (absent, null or zero).
/// Throws CimError for a set rotation that is not a number.
const json::Value* marker_rotation(const json::Value& layer);

/// Appends "Rotation" to a marker's "Graphic" for the marker's own counter-clockwise
/// rotation `own` (null or a truthy number) and the renderer's rotation `field` (null for
/// none): the negated own rotation alone as a number, else an OGC expression of both. Writes
/// nothing when both are null.
void write_marker_rotation(xml::Element& graphic, const json::Value* own,
                           const FieldRotation* field);

/// Appends "Rotation" to a label's "PointPlacement" that turns the label by the angle in
/// `field` of each feature, counted as `type` says.
void write_label_rotation(xml::Element& placement, std::string_view field, AngleType type);

}  // namespace stylvane::sld
