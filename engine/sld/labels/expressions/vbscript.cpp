#include "sld/labels/expressions/vbscript.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sld/labels/expressions/reader.hpp"

namespace stylvane::sld::expressions {
namespace {

// Lengths and positions of Left, Right and Mid have at most this many digits, so that every
// index stays within Java's int.
constexpr std::size_t MAX_COUNT_DIGITS = 9;

// An if_then_else of `test`, `a` and `b`: a text when both are.
Value chosen(LabelNode test, Value a, Value b) {
  if (a.node == b.node) return a;
  Type type = is_text(a.type) && is_text(b.type) ? Type::TEXT : Type::ANY;
  LabelNode node =
      LabelNode::function("if_then_else", {std::move(test), std::move(a.node), std::move(b.node)});
  return Value{std::move(node), type, {}};
}

// `part` where GeoServer gives a text, `otherwise` where it gives null: strSubstring and
// strSubstringStart give null for an index beyond the text, where VBScript's Left and Mid
// stop at its end.
LabelNode unless_beyond(LabelNode part, LabelNode otherwise) {
  LabelNode test = LabelNode::function("isNull", {part});
  return LabelNode::function("if_then_else",
                             {std::move(test), std::move(otherwise), std::move(part)});
}

LabelNode number(std::size_t value) {
  return LabelNode::literal(std::to_string(value));
}

// Mid(text, start) for a start from 1: the characters from the start on, none when the start
// is beyond the text. Java's and VBScript's characters are both UTF-16 code units.
LabelNode rest(const LabelNode& text, std::size_t start) {
  return unless_beyond(LabelNode::function("strSubstringStart", {text, number(start - 1)}),
                       LabelNode::literal(""));
}

class VbscriptReader : public ScriptReader {
 public:
  explicit VbscriptReader(std::string_view text)
      : ScriptReader(text, {.ignores_case = true, .doubled_quotes = true, .bracket_fields = true}) {
  }

  std::optional<LabelNode> script() override {
    if (at_word("Function")) return finish(function());
    return finish(join_expression());
  }

 private:
  static constexpr char COMMENT = '\'';
  static constexpr std::string_view RESULT = "FindLabel";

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
  // none of its fields is null. A rounded number beside a text always stops the script. A
  // text function's value is a String where the join is written.
  std::optional<Value> plus(std::vector<Value> operands) override {
    std::vector<std::string> fields;
    std::vector<LabelNode> pieces;
    Type left = guarded_type(operands.front().type);
    for (std::size_t i = 0; i < operands.size(); ++i) {
      Value& value = operands[i];
      if (value.type == Type::ANY || value.type == Type::NULLABLE_TEXT) {
        if (value.nullable.empty()) return std::nullopt;
        add_field(fields, value.nullable);
      }
      if (i > 0) {
        Type right = guarded_type(value.type);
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

  static Type guarded_type(Type type) { return type == Type::NULLABLE_TEXT ? Type::TEXT : type; }

  std::optional<Value> language_operand() override {
    std::string_view name = word();
    position_ += name.size();
    if (is_name(name, "vbNewLine") || is_name(name, "vbCrLf") || is_name(name, "vbLf")) {
      return newline();
    }
    if (is_name(name, "Round")) return rounded();
    if (is_name(name, "CStr")) return text();
    for (std::string_view function : {"UCase", "LCase", "Trim", "Left", "Right", "Mid"}) {
      if (is_name(name, function)) return text_function(function);
    }
    // Inside FindLabel the function's own name would call it again.
    if (is_name(name, RESULT)) return std::nullopt;
    return variable(name);
  }

  // CStr(value): the value as a String. CStr of Null stops the script: the label is written
  // only for features where the field is not null.
  std::optional<Value> text() {
    if (!take_after_space("(")) return std::nullopt;
    std::optional<Value> value = join_expression();
    if (!value || !take_after_space(")")) return std::nullopt;
    if (!is_text(value->type)) {
      if (!is_number_source(*value) && value->type != Type::NULLABLE_TEXT) return std::nullopt;
      add_field(failing_, value->nullable);
    }
    return Value{std::move(value->node), Type::TEXT, {}};
  }

  // UCase, LCase, Trim, Left, Right and Mid of a text, a field or a number: the function of
  // its text, Null for Null (written as null or the empty text, which both show nothing and
  // which "&" and "+" read alike here). Lengths and positions are whole numbers written out;
  // a negative length or a start before 1 stops the script and is refused here.
  std::optional<Value> text_function(std::string_view name) {
    if (!take_after_space("(")) return std::nullopt;
    std::optional<Value> value = join_expression();
    if (!value) return std::nullopt;
    Value result{{}, Type::TEXT, {}};
    if (!is_text(value->type)) {
      if (value->nullable.empty()) return std::nullopt;
      result = Value{{}, Type::NULLABLE_TEXT, value->nullable};
    }
    std::vector<std::size_t> counts;
    while (counts.size() < 2 && take_after_space(",")) {
      skip_space();
      std::optional<std::size_t> n = count(MAX_COUNT_DIGITS);
      if (!n) return std::nullopt;
      counts.push_back(*n);
    }
    if (!take_after_space(")")) return std::nullopt;
    LabelNode text = std::move(value->node);
    std::size_t wanted = is_name(name, "Left") || is_name(name, "Right") ? 1 : 0;
    if (is_name(name, "Mid")) {
      if (counts.empty() || counts.front() == 0) return std::nullopt;
      wanted = counts.size();
    }
    if (counts.size() != wanted) return std::nullopt;
    if (is_name(name, "UCase")) {
      result.node = LabelNode::function("strToUpperCase", {std::move(text)});
    } else if (is_name(name, "LCase")) {
      result.node = LabelNode::function("strToLowerCase", {std::move(text)});
    } else if (is_name(name, "Trim")) {
      // Trim takes spaces alone, where Java's trim (strTrim) takes every character up to
      // U+0020; "\z" is the very end, where "$" would also match before a last line break.
      result.node = replace_all(std::move(text), "^ +| +\\z", "");
    } else if (is_name(name, "Left")) {
      LabelNode part = LabelNode::function("strSubstring", {text, number(0), number(counts[0])});
      result.node = unless_beyond(std::move(part), std::move(text));
    } else if (is_name(name, "Right")) {
      // Everything before the last characters removed. Java's regular expressions count a
      // character beyond U+FFFF as one where VBScript counts two.
      result.node =
          replace_all(std::move(text), "(?s)^.*?(?=.{0," + std::to_string(counts[0]) + "}\\z)", "");
    } else if (counts.size() == 1) {
      result.node = rest(text, counts[0]);
    } else {
      std::size_t begin = counts[0] - 1;
      LabelNode part =
          LabelNode::function("strSubstring", {text, number(begin), number(begin + counts[1])});
      result.node = unless_beyond(std::move(part), rest(text, counts[0]));
    }
    return result;
  }

  // Function FindLabel([F], ...) with lines of assignments ("name = value") and
  // If ... Then / ElseIf / Else / End If blocks, then End Function: the value that FindLabel
  // holds at the end, the empty text when nothing was assigned to it.
  std::optional<Value> function() {
    statements_ = true;
    take_word("Function");
    if (!take_word("FindLabel") || !field_parameters()) return std::nullopt;
    if (!line_end(COMMENT) || statements() != Stop::END_FUNCTION) return std::nullopt;
    while (!at_end()) {
      if (!line_end(COMMENT)) return std::nullopt;
    }
    return variable_or_empty(RESULT);
  }

  enum class Stop : std::uint8_t { FAILED, END_FUNCTION, END_IF, ELSE_IF, ELSE };

  // Statements up to the word that ends their block, which is taken.
  Stop statements() {
    while (true) {
      if (at_end()) return Stop::FAILED;
      if (line_end(COMMENT)) continue;
      if (take_word("End")) {
        if (take_word("Function")) return Stop::END_FUNCTION;
        if (take_word("If")) return Stop::END_IF;
        return Stop::FAILED;
      }
      if (take_word("ElseIf")) return Stop::ELSE_IF;
      if (take_word("Else")) return Stop::ELSE;
      if (take_word("Dim")) {
        // A declaration holds Empty until assigned, as an undeclared name does.
        do {
          skip_space();
          std::string_view name = word();
          if (name.empty()) return Stop::FAILED;
          position_ += name.size();
        } while (take_after_space(","));
      } else if (take_word("If")) {
        if (!branches()) return Stop::FAILED;
      } else {
        skip_space();
        std::string_view name = word();
        position_ += name.size();
        if (name.empty() || !take_after_space("=")) return Stop::FAILED;
        std::optional<Value> value = join_expression();
        if (!value || !assign(name, std::move(*value))) return Stop::FAILED;
      }
      if (!line_end(COMMENT)) return Stop::FAILED;
    }
  }

  // If condition Then ... [ElseIf condition Then ...] [Else ...] End If: every variable that
  // a branch assigns becomes the choice, by the conditions in order, among the branches'
  // values and its value before. A CStr inside stops the script only where its branch runs,
  // so it is refused there.
  bool branches() {
    if (nesting_ == MAX_NESTING) return false;
    ++nesting_;
    std::size_t failing = failing_.size();
    std::vector<std::pair<LabelNode, std::vector<Variable>>> arms;
    Stop stop = Stop::ELSE_IF;
    while (stop == Stop::ELSE_IF) {
      std::optional<LabelNode> test = condition();
      if (!test || !take_word("Then") || !line_end(COMMENT)) return false;
      scopes_.emplace_back();
      stop = statements();
      arms.emplace_back(std::move(*test), std::move(scopes_.back()));
      scopes_.pop_back();
    }
    std::vector<Variable> otherwise;
    if (stop == Stop::ELSE) {
      if (!line_end(COMMENT)) return false;
      scopes_.emplace_back();
      stop = statements();
      otherwise = std::move(scopes_.back());
      scopes_.pop_back();
    }
    --nesting_;
    if (stop != Stop::END_IF || failing_.size() != failing) return false;
    // The names are compared pair by pair: a block of more assignments than a label's
    // nodes is refused first.
    std::size_t assignments = otherwise.size();
    for (const auto& arm : arms) assignments += arm.second.size();
    if (assignments > MAX_TREE_NODES) return false;
    std::vector<std::string_view> names;
    auto add_names = [&](const std::vector<Variable>& scope) {
      for (const Variable& variable : scope) {
        bool known = std::any_of(names.begin(), names.end(), [&](std::string_view name) {
          return is_name(name, variable.name);
        });
        if (!known) names.push_back(variable.name);
      }
    };
    for (const auto& arm : arms) add_names(arm.second);
    add_names(otherwise);
    for (std::string_view name : names) {
      std::optional<Value> before = variable_or_empty(name);
      if (!before) return false;
      const Variable* last = newest(otherwise, name);
      Value value = last ? last->value : *before;
      for (auto arm = arms.rbegin(); arm != arms.rend(); ++arm) {
        const Variable* assigned = newest(arm->second, name);
        value = chosen(arm->first, assigned ? assigned->value : *before, std::move(value));
      }
      std::optional<std::size_t> nodes = measured(value.node);
      if (!nodes || !copied(*nodes) || !assign(name, std::move(value))) return false;
    }
    return true;
  }

  // A condition of If: a field compared with a text that is not empty by "=" or "<>", or
  // InStr(...) > 0. VBScript compares a String with a String as GeoServer's equalTo does,
  // letter case counting; it compares a number with a text by the number's text, which
  // GeoServer also does but for a whole double ("2" there, "2.0" here). Null compared is
  // Null, which If reads as false: equalTo and notEqualTo are false for null.
  std::optional<LabelNode> condition() {
    if (take_word("InStr")) return contains();
    std::optional<Value> left = operand();
    if (!left) return std::nullopt;
    skip_space();
    bool equal = false;
    if (take("=")) {
      equal = true;
    } else if (!take("<>")) {
      return std::nullopt;
    }
    std::optional<Value> right = operand();
    if (!right) return std::nullopt;
    if (left->node.kind == LabelNode::Kind::TEXT) std::swap(left, right);
    if (left->node.kind != LabelNode::Kind::FIELD || right->node.kind != LabelNode::Kind::TEXT ||
        right->node.text.empty()) {
      return std::nullopt;
    }
    return LabelNode::function(equal ? "equalTo" : "notEqualTo",
                               {std::move(left->node), std::move(right->node)});
  }

  // InStr([1,] text, search) > 0 with a search text that is not empty: whether the text
  // holds it. GeoServer's strIndexOf gives -1 for null and for the empty text, where InStr
  // gives Null (false in If) and 0.
  std::optional<LabelNode> contains() {
    if (!take_after_space("(")) return std::nullopt;
    std::size_t start = position_;
    skip_space();
    if (count(MAX_COUNT_DIGITS) != 1 || !take_after_space(",")) position_ = start;
    std::optional<Value> value = join_expression();
    if (!value || !take_after_space(",")) return std::nullopt;
    skip_space();
    if (at_end() || text_[position_] != '"') return std::nullopt;
    std::optional<std::string> search = quoted();
    if (!search || search->empty() || !take_after_space(")") || !take_after_space(">")) {
      return std::nullopt;
    }
    skip_space();
    if (count(1) != 0) return std::nullopt;
    LabelNode index = LabelNode::function(
        "strIndexOf", {std::move(value->node), LabelNode::literal(std::move(*search))});
    LabelNode found = LabelNode::function("equalTo", {std::move(index), LabelNode::literal("-1")});
    return LabelNode::function("not", {std::move(found)});
  }

  // The value of a variable, Empty (the empty text) when nothing was assigned to it.
  std::optional<Value> variable_or_empty(std::string_view name) {
    if (find_variable(name) == nullptr) return Value{LabelNode::literal(""), Type::TEXT, {}};
    return variable(name);
  }
};

}  // namespace

std::optional<LabelNode> vbscript_label(std::string_view script) {
  return VbscriptReader(script).script();
}

}  // namespace stylvane::sld::expressions
