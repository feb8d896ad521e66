#include "sld/labels/expressions/arcade.hpp"

#include <utility>
#include <vector>

#include "sld/labels/expressions/reader.hpp"
#include "text/identifiers.hpp"

namespace stylvane::sld::expressions {
namespace {

// The number of decimals that a number pattern shows at most, when both ArcGIS and
// DecimalFormat read it alike: digits "#" before "0" with "," between groups of exactly
// three, then optionally "." and digits "0" before "#". Anything else (percentages,
// exponents, quoted texts, groups of other sizes) is refused.
std::optional<std::size_t> pattern_places(std::string_view pattern) {
  std::size_t dot = pattern.find('.');
  std::string_view whole = pattern.substr(0, dot);
  std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  if (whole.empty() || whole.front() == ',' || whole.back() == ',') return std::nullopt;
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  bool zero = false;
  std::size_t group = 0;
  bool grouped = false;
  for (char c : whole) {
    if (c == ',') {
      if (grouped && group != 3) return std::nullopt;
      grouped = true;
      group = 0;
      continue;
    }
    if (c == '0') {
      zero = true;
    } else if (c != '#' || zero) {
      return std::nullopt;
    }
    ++group;
  }
  if (grouped && group != 3) return std::nullopt;
  bool hash = false;
  for (char c : fraction) {
    if (c == '#') {
      hash = true;
    } else if (c != '0' || hash) {
      return std::nullopt;
    }
  }
  return fraction.size();
}

class ArcadeReader : public ScriptReader {
 public:
  explicit ArcadeReader(std::string_view text)
      : ScriptReader(text,
                     {.ignores_case = true, .doubled_quotes = false, .bracket_fields = false}) {}

  std::optional<LabelNode> script() override {
    if (at_word("if")) return finish(branches());
    if (take_word("return")) return finish(statement_end(join_expression()));
    return finish(join_expression());
  }

 private:
  std::optional<Value> language_operand() override {
    if (take("$feature")) {
      if (take(".")) {
        std::string_view name = word();
        position_ += name.size();
        if (name.empty()) return std::nullopt;
        return field(name);
      }
      if (!take("[")) return std::nullopt;
      std::optional<std::string> name = quoted();
      if (!name || !take("]") || !text::is_identifier(*name)) return std::nullopt;
      return field(*name);
    }
    std::string_view name = word();
    position_ += name.size();
    if (is_name(name, "TextFormatting")) {
      if (!take(".") || !is_name(word(), "NewLine")) return std::nullopt;
      position_ += word().size();
      return newline();
    }
    if (is_name(name, "Concatenate")) return concatenate();
    if (is_name(name, "Text")) return text();
    if (is_name(name, "Round")) return rounded();
    if (is_name(name, "IIf")) return choice();
    return std::nullopt;
  }

  // Text(value) is the value as a text; Text(number, pattern) the number formatted by the
  // pattern. Text of a text field with a pattern is the text unchanged in Arcade and the
  // number read from it here, so the pattern is kept for fields whose values are numbers.
  std::optional<Value> text() {
    if (!take_after_space("(")) return std::nullopt;
    std::optional<Value> value = join_expression();
    if (!value) return std::nullopt;
    if (take_after_space(")")) return Value{std::move(value->node), Type::TEXT, {}};
    if (!is_number_source(*value) || !take_after_space(",")) return std::nullopt;
    skip_space();
    if (at_end() || (text_[position_] != '"' && text_[position_] != '\'')) return std::nullopt;
    std::optional<std::string> pattern = quoted();
    if (!pattern || !take_after_space(")")) return std::nullopt;
    std::optional<std::size_t> places = pattern_places(*pattern);
    if (!places) return std::nullopt;
    // A number rounded to the decimals that the pattern shows is formatted as the number
    // itself: rounding twice to the same decimals rounds once.
    LabelNode number = std::move(value->node);
    if (rounding_places(number) == places) number = std::move(number.arguments[1]);
    return Value{number_format(std::move(*pattern), std::move(number)), Type::TEXT, {}};
  }

  // IIf(condition, a, b).
  std::optional<Value> choice() {
    if (!take_after_space("(")) return std::nullopt;
    std::optional<std::pair<LabelNode, bool>> test = emptiness();
    if (!test || !take_after_space(",")) return std::nullopt;
    std::optional<Value> a = join_expression();
    if (!a || !take_after_space(",")) return std::nullopt;
    std::optional<Value> b = join_expression();
    if (!b || !take_after_space(")")) return std::nullopt;
    return chosen(std::move(*test), std::move(*a), std::move(*b));
  }

  // if (condition) { return a } else { return b }
  std::optional<Value> branches() {
    take_word("if");
    if (!take_after_space("(")) return std::nullopt;
    std::optional<std::pair<LabelNode, bool>> test = emptiness();
    if (!test || !take_after_space(")")) return std::nullopt;
    std::optional<Value> a = block();
    if (!a || !take_word("else")) return std::nullopt;
    std::optional<Value> b = block();
    if (!b) return std::nullopt;
    return chosen(std::move(*test), std::move(*a), std::move(*b));
  }

  std::optional<Value> block() {
    if (!take_after_space("{") || !take_word("return")) return std::nullopt;
    std::optional<Value> value = statement_end(join_expression());
    if (!value || !take_after_space("}")) return std::nullopt;
    return value;
  }

  // A statement's value with the ";" that may end it.
  std::optional<Value> statement_end(std::optional<Value> value) {
    if (value) take_after_space(";");
    return value;
  }

  // IsEmpty(field) or !IsEmpty(field): the test whether the field is null or the empty
  // text, and whether it is negated. GeoServer's isNull sees only the null, so the test is
  // that the field's text has no character, which strLength gives for both.
  std::optional<std::pair<LabelNode, bool>> emptiness() {
    bool negated = take_after_space("!");
    if (!take_word("IsEmpty") || !take_after_space("(")) return std::nullopt;
    std::optional<Value> value = operand();
    if (!value || value->node.kind != LabelNode::Kind::FIELD || !take_after_space(")")) {
      return std::nullopt;
    }
    LabelNode length = LabelNode::function("strLength", {std::move(value->node)});
    LabelNode test = LabelNode::function("equalTo", {std::move(length), LabelNode::literal("0")});
    return std::pair{std::move(test), negated};
  }

  static Value chosen(std::pair<LabelNode, bool> test, Value a, Value b) {
    if (test.second) std::swap(a, b);
    Type type = is_text(a.type) && is_text(b.type) ? Type::TEXT : Type::ANY;
    LabelNode node = LabelNode::function(
        "if_then_else", {std::move(test.first), std::move(a.node), std::move(b.node)});
    return Value{std::move(node), type, {}};
  }

  // Concatenate([a, b, ...]) or Concatenate([a, b, ...], separator): the values joined by
  // the separator, always as text.
  std::optional<Value> concatenate() {
    if (!take_after_space("(") || !take_after_space("[")) return std::nullopt;
    std::vector<LabelNode> values;
    do {
      std::optional<Value> value = operand();
      if (!value) return std::nullopt;
      values.push_back(std::move(value->node));
    } while (take_after_space(","));
    if (!take_after_space("]")) return std::nullopt;
    std::string separator;
    if (take_after_space(",")) {
      skip_space();
      if (at_end() || (text_[position_] != '"' && text_[position_] != '\'')) return std::nullopt;
      std::optional<std::string> literal = quoted();
      if (!literal) return std::nullopt;
      separator = std::move(*literal);
    }
    if (!take_after_space(")")) return std::nullopt;
    std::vector<LabelNode> pieces;
    for (LabelNode& value : values) {
      if (!pieces.empty()) pieces.push_back(LabelNode::literal(separator));
      pieces.push_back(std::move(value));
    }
    return Value{join(std::move(pieces)), Type::TEXT, {}};
  }
};

}  // namespace

std::optional<LabelNode> arcade_label(std::string_view script) {
  return ArcadeReader(script).script();
}

}  // namespace stylvane::sld::expressions
