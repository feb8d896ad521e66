#include "sld/visual_variables.hpp"

#include <cmath>
#include <span>

#include "json/access.hpp"
#include "sld/document.hpp"
#include "sld/symbols/symbols.hpp"
#include "text/identifiers.hpp"
#include "text/numbers.hpp"

namespace stylvane::sld {

// Angle conventions. SLD turns a graphic or a label clockwise by its "Rotation", in degrees.
// ArcGIS takes a marker as drawn to point north: a Geographic angle g (clockwise from north)
// turns it clockwise by g; an Arithmetic angle a (counter-clockwise from east) first turns it
// to the east, clockwise by 90, then counter-clockwise by a, so by 90 - a clockwise. The
// marker's own "rotation" r turns counter-clockwise and adds -r. A label as drawn reads
// towards the east: Arithmetic a turns it by -a clockwise, Geographic g by g - 90.

using Kind = FieldExpression::Node::Kind;

// Recursive descent over the expression, by precedence: sums of products of factors.
class FieldExpressionParser {
 public:
  explicit FieldExpressionParser(std::string_view text) : rest_(text) {}

  std::optional<FieldExpression> parse() {
    if (!sum() || (skip_spaces(), !rest_.empty())) return std::nullopt;
    return std::move(expression_);
  }

 private:
  void skip_spaces() {
    while (!rest_.empty() && text::is_ascii_space(rest_.front())) rest_.remove_prefix(1);
  }
  bool take(char c) {
    skip_spaces();
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
  }
  std::size_t add(Kind kind, std::string text = {}, std::size_t left = 0, std::size_t right = 0) {
    expression_.nodes_.push_back({kind, std::move(text), left, right});
    return expression_.nodes_.size() - 1;
  }
  std::size_t last() const { return expression_.nodes_.size() - 1; }

  // Two operators of one precedence, by their sign.
  struct Operators {
    char first;
    Kind first_kind;
    char second;
    Kind second_kind;
  };
  static constexpr Operators SUMS{'+', Kind::ADD, '-', Kind::SUB};
  static constexpr Operators PRODUCTS{'*', Kind::MUL, '/', Kind::DIV};

  bool sum() { return chain(&FieldExpressionParser::product, SUMS); }
  bool product() { return chain(&FieldExpressionParser::factor, PRODUCTS); }

  // Operands read by `operand`, joined left to right by `operators`.
  bool chain(bool (FieldExpressionParser::*operand)(), const Operators& operators) {
    if (!(this->*operand)()) return false;
    for (;;) {
      std::size_t left = last();
      Kind kind;
      if (take(operators.first)) {
        kind = operators.first_kind;
      } else if (take(operators.second)) {
        kind = operators.second_kind;
      } else {
        return true;
      }
      if (!(this->*operand)()) return false;
      add(kind, {}, left, last());
    }
  }

  bool factor() {
    if (++depth_ > MAX_FIELD_EXPRESSION_NESTING) return false;
    bool ok = unnested_factor();
    --depth_;
    return ok;
  }

  bool unnested_factor() {
    if (take('(')) return sum() && take(')');
    if (take('+')) return factor();
    if (take('-')) {
      skip_spaces();
      if (!rest_.empty() && (text::is_ascii_digit(rest_.front()) || rest_.front() == '.')) {
        return number("-");
      }
      // -x as (-1) * x.
      std::size_t minus = add(Kind::NUMBER, "-1");
      if (!factor()) return false;
      add(Kind::MUL, {}, minus, last());
      return true;
    }
    skip_spaces();
    if (rest_.empty()) return false;
    if (text::is_ascii_digit(rest_.front()) || rest_.front() == '.') return number("");
    if (rest_.front() == '[') return bracket_field();
    return arcade_field();
  }

  // Digits with at most one decimal point and at least one digit.
  bool number(std::string sign) {
    std::size_t length = 0, digits = 0, points = 0;
    while (length < rest_.size() && (text::is_ascii_digit(rest_[length]) || rest_[length] == '.')) {
      if (rest_[length] == '.') {
        ++points;
      } else {
        ++digits;
      }
      ++length;
    }
    if (digits == 0 || points > 1) return false;
    std::string text = sign;
    if (rest_.front() == '.') text += '0';
    text += rest_.substr(0, length);
    if (text.back() == '.') text += '0';
    rest_.remove_prefix(length);
    add(Kind::NUMBER, std::move(text));
    return true;
  }

  // [Field name]: anything up to the closing bracket.
  bool bracket_field() {
    std::size_t close = rest_.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    add(Kind::FIELD, std::string(rest_.substr(1, close - 1)));
    rest_.remove_prefix(close + 1);
    return true;
  }

  // $feature.Field or $feature["Field"] (also in single quotes).
  bool arcade_field() {
    static constexpr std::string_view FEATURE = "$feature";
    if (!rest_.starts_with(FEATURE)) return false;
    rest_.remove_prefix(FEATURE.size());
    if (!rest_.empty() && rest_.front() == '.') {
      rest_.remove_prefix(1);
      std::size_t length = text::identifier_length(rest_);
      if (length == 0) return false;
      add(Kind::FIELD, std::string(rest_.substr(0, length)));
      rest_.remove_prefix(length);
      return true;
    }
    if (!take('[')) return false;
    skip_spaces();
    if (rest_.empty() || (rest_.front() != '"' && rest_.front() != '\'')) return false;
    const char quote = rest_.front();
    std::size_t close = rest_.find(quote, 1);
    if (close == std::string_view::npos || close == 1) return false;
    std::string name(rest_.substr(1, close - 1));
    if (name.find('\\') != std::string::npos) return false;
    rest_.remove_prefix(close + 1);
    if (!take(']')) return false;
    add(Kind::FIELD, std::move(name));
    return true;
  }

  std::string_view rest_;
  std::size_t depth_ = 0;
  FieldExpression expression_;
};

std::optional<FieldExpression> FieldExpression::parse(std::string_view text) {
  return FieldExpressionParser(text).parse();
}

void FieldExpression::write(xml::Element& parent) const {
  write(parent, nodes_.size() - 1);
}

void FieldExpression::write(xml::Element& parent, std::size_t index) const {
  const Node& n = nodes_[index];
  switch (n.kind) {
    case Kind::NUMBER:
      node(parent, "ogc:Literal", n.text);
      return;
    case Kind::FIELD:
      node(parent, "ogc:PropertyName", n.text);
      return;
    case Kind::ADD:
    case Kind::SUB:
    case Kind::MUL:
    case Kind::DIV: {
      static constexpr std::string_view NAMES[] = {"ogc:Add", "ogc:Sub", "ogc:Mul", "ogc:Div"};
      xml::Element& operation =
          node(parent, NAMES[static_cast<int>(n.kind) - static_cast<int>(Kind::ADD)]);
      write(operation, n.left);
      write(operation, n.right);
      return;
    }
  }
}

AngleType angle_type(const json::Value* member) {
  return member != nullptr && member->is_text() && member->text() == "Arithmetic"
             ? AngleType::ARITHMETIC
             : AngleType::GEOGRAPHIC;
}

namespace {

constexpr std::string_view ROTATION_VARIABLE = "CIMRotationVisualVariable";

// The direction expression of a rotation variable's Z info: its "expression", else the
// expression of its "valueExpressionInfo"; null when the direction is not an expression.
const json::Value* direction_expression(const json::Value& info) {
  if (json::text_or_empty(info, "visualVariableInfoType") != "Expression") return nullptr;
  const json::Value* expression = info.find("expression");
  if (expression != nullptr && expression->is_text() && !expression->text().empty()) {
    return expression;
  }
  const json::Value* value_info = info.find("valueExpressionInfo");
  if (value_info == nullptr || !value_info->is_object()) return nullptr;
  expression = value_info->find("expression");
  return expression != nullptr && expression->is_text() ? expression : nullptr;
}

}  // namespace

namespace {

constexpr std::string_view SIZE_VARIABLE = "CIMSizeVisualVariable";

// The expression of a variable: its "valueExpressionInfo", else its own "expression".
const json::Value* value_expression(const json::Value& variable) {
  const json::Value* value_info = variable.find("valueExpressionInfo");
  const json::Value* expression =
      value_info != nullptr && value_info->is_object() ? value_info->find("expression") : nullptr;
  if (expression == nullptr) expression = variable.find("expression");
  return expression != nullptr && expression->is_text() ? expression : nullptr;
}

// A finite number member, or nothing.
std::optional<double> finite(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (member == nullptr || member->is_boolean() || !member->is_number()) return std::nullopt;
  double value = member->as_double();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A graduated size by an expression of fields, without normalisation, between finite bounds.
std::optional<FieldSize> graduated_size(const json::Value& variable) {
  if (json::text_or_empty(variable, "variableType") != "Graduated") return std::nullopt;
  const std::string_view normalisation = json::text_or_empty(variable, "normalizationType");
  if (!normalisation.empty() && normalisation != "Nothing" && normalisation != "None") {
    return std::nullopt;
  }
  const json::Value* expression = value_expression(variable);
  if (expression == nullptr) return std::nullopt;
  auto min_value = finite(variable, "minValue"), max_value = finite(variable, "maxValue");
  auto min_size = finite(variable, "minSize"), max_size = finite(variable, "maxSize");
  if (!min_value || !max_value || !min_size || !max_size || !(*min_value < *max_value) ||
      *min_size < 0 || *max_size < 0) {
    return std::nullopt;
  }
  auto value = FieldExpression::parse(expression->text());
  if (!value) return std::nullopt;
  return FieldSize{std::move(*value), *min_value, *max_value, *min_size, *max_size};
}

constexpr std::string_view NOT_REPRODUCED = "Visual variable is not reproduced: ";

}  // namespace

CarriedVariables visual_variables(const json::Value& renderer, bool drawn, WarningList& warnings) {
  CarriedVariables carried;
  std::optional<FieldRotation>& rotation = carried.rotation;
  const json::Value* member = renderer.find("visualVariables");
  if (!json::is_set(member)) return carried;
  // Saved otherwise than as a list: one variable when it is an object, else nothing that
  // tells what it changes.
  if (!member->is_array() && !member->is_object()) {
    warnings.emplace_back(NOT_REPRODUCED);
    return carried;
  }
  const std::span<const json::Value> variables =
      member->is_array() ? std::span<const json::Value>(member->array()) : std::span(member, 1);
  for (const json::Value& variable : variables) {
    if (!variable.is_object()) continue;
    const std::string_view type = json::text_or_empty(variable, "type");
    if (type == ROTATION_VARIABLE) {
      const json::Value* z = variable.find("visualVariableInfoZ");
      if (z == nullptr || !z->is_object() ||
          json::text_or_empty(*z, "visualVariableInfoType").empty() ||
          json::text_or_empty(*z, "visualVariableInfoType") == "None") {
        continue;
      }
      const json::Value* expression = direction_expression(*z);
      if (drawn && expression != nullptr && !rotation) {
        if (auto angle = FieldExpression::parse(expression->text())) {
          rotation = FieldRotation{std::move(*angle), angle_type(variable.find("rotationTypeZ"))};
          continue;
        }
      }
    }
    if (type == SIZE_VARIABLE && drawn && !carried.size) {
      carried.size = graduated_size(variable);
      if (carried.size) continue;
    }
    warnings.push_back(std::string(NOT_REPRODUCED) + std::string(type));
  }
  return carried;
}

void write_marker_size(xml::Element& graphic, double pixels, const FieldSize* field,
                       double symbol_pixels) {
  if (field == nullptr) {
    node(graphic, "Size", text::number_text(pixels));
    return;
  }
  // Every layer keeps its share of the symbol's size, as ArcGIS scales the whole symbol.
  const double share = symbol_pixels > 0 ? pixels / symbol_pixels : 1;
  xml::Element& function = node(node(graphic, "Size"), "ogc:Function", {{"name", "Interpolate"}});
  field->value.write(function);
  node(function, "ogc:Literal", text::number_text(field->min_value));
  node(function, "ogc:Literal", text::number_text(text::points_to_pixels(field->min_size) * share));
  node(function, "ogc:Literal", text::number_text(field->max_value));
  node(function, "ogc:Literal", text::number_text(text::points_to_pixels(field->max_size) * share));
}

const json::Value* marker_rotation(const json::Value& layer) {
  const json::Value* rotation = layer.find("rotation");
  if (!json::is_set(rotation)) return nullptr;
  json::expect<double>(*rotation, "rotation");
  return rotation;
}

void write_marker_rotation(xml::Element& graphic, const json::Value* own,
                           const FieldRotation* field) {
  static const json::Value ZERO = 0;
  static const json::Value QUARTER = 90;
  if (field == nullptr) {
    if (own != nullptr) {
      node(graphic, "Rotation", text::number_text(text::add_numbers(ZERO, *own, true)));
    }
    return;
  }
  xml::Element& rotation = node(graphic, "Rotation");
  if (field->type == AngleType::ARITHMETIC) {
    // 90 - r - a.
    xml::Element& difference = node(rotation, "ogc:Sub");
    node(difference, "ogc:Literal",
         text::number_text(own != nullptr ? text::add_numbers(QUARTER, *own, true) : QUARTER));
    field->angle.write(difference);
    return;
  }
  if (own == nullptr) {
    field->angle.write(rotation);
    return;
  }
  // g - r.
  xml::Element& sum = node(rotation, "ogc:Add");
  field->angle.write(sum);
  node(sum, "ogc:Literal", text::number_text(text::add_numbers(ZERO, *own, true)));
}

void write_label_rotation(xml::Element& placement, std::string_view field, AngleType type) {
  xml::Element& rotation = node(placement, "Rotation");
  xml::Element& operation = node(rotation, type == AngleType::ARITHMETIC ? "ogc:Mul" : "ogc:Sub");
  node(operation, "ogc:PropertyName", field);
  node(operation, "ogc:Literal", type == AngleType::ARITHMETIC ? "-1" : "90");
}

}  // namespace stylvane::sld
