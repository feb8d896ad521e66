#include "sld/labels/expressions/vbscript.hpp"

#include <string>
#include <utility>
#include <vector>

#include "sld/labels/expressions/reader.hpp"

namespace stylvane::sld::expressions {
namespace {

class VbscriptReader : public ScriptReader {
 public:
  explicit VbscriptReader(std::string_view text)
      : ScriptReader(text, {.ignores_case = true, .doubled_quotes = true, .bracket_fields = true}) {
  }

 private:
  // "&" (always a join) between chains of "+", which binds tighter.
  std::optional<Value> join_expression() override {
    std::optional<std::vector<Value>> items = separated(&VbscriptReader::plus_chain, "&");
    if (!items) return std::nullopt;
    if (items->size() == 1) return std::move(items->front());
    // "&" reads Null as an empty text; only a join of fields alone can be Null.
    return joined(std::move(*items), Type::ANY);
  }

  // VBScript's "+" joins two Strings and adds two numbers; beside a number, a String is read
  // as a number and added (a Type mismatch error stops the script when it reads as none); a
  // Null on either side makes the result Null. A field's value may arrive as a String, a
  // number or Null, so a "+" is read as a join only where both sides are Strings, or where
  // one side is a String that no number reading accepts: a number on the other side then
  // stops the script instead of being added, so wherever ArcGIS draws the label it draws the
  // join. A chain with a Null field is Null: the join is written for a feature only when
  // none of its fields is null. A rounded number beside a text always stops the script.
  std::optional<Value> plus(std::vector<Value> operands) override {
    std::vector<std::string> fields;
    std::vector<LabelNode> pieces;
    Type left = operands.front().type;
    for (std::size_t i = 0; i < operands.size(); ++i) {
      Value& value = operands[i];
      if (value.type == Type::ANY) {
        if (value.nullable.empty()) return std::nullopt;
        add_field(fields, value.nullable);
      }
      if (i > 0) {
        Type right = value.type;
        bool joins = (is_text(left) && is_text(right)) ||
                     (left == Type::WORDS && right == Type::ANY) ||
                     (left == Type::ANY && right == Type::WORDS);
        if (!joins) return std::nullopt;
        left = joined_type(left, right);
      }
      pieces.push_back(std::move(value.node));
    }
    std::optional<LabelNode> guarded = unless_null(fields, join(std::move(pieces)));
    if (!guarded) return std::nullopt;
    return Value{std::move(*guarded), left, {}};
  }

  std::optional<Value> language_operand() override {
    std::string_view name = word();
    position_ += name.size();
    if (is_name(name, "vbNewLine") || is_name(name, "vbCrLf") || is_name(name, "vbLf")) {
      return newline();
    }
    if (is_name(name, "Round")) return rounded();
    if (is_name(name, "CStr")) return text();
    return std::nullopt;
  }

  // CStr(value): the value as a String. CStr of Null stops the script: the label is written
  // only for features where the field is not null.
  std::optional<Value> text() {
    if (!take_after_space("(")) return std::nullopt;
    std::optional<Value> value = join_expression();
    if (!value || !take_after_space(")")) return std::nullopt;
    if (!is_text(value->type)) {
      if (!is_number_source(*value)) return std::nullopt;
      add_field(failing_, value->nullable);
    }
    return Value{std::move(value->node), Type::TEXT, {}};
  }
};

}  // namespace

std::optional<LabelNode> vbscript_label(std::string_view script) {
  return VbscriptReader(script).script();
}

}  // namespace stylvane::sld::expressions
