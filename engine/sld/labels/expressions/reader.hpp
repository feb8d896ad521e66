#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sld/labels/expressions/tree.hpp"

namespace stylvane::sld::expressions {

/// What a value may be for a feature, as far as the languages' operators tell values apart.
enum class Type : std::uint8_t {
  ANY,     ///< a field's value: a text, a number or null
  NUMBER,  ///< a number, or null
  TEXT,    ///< a text for every feature, which may read as a number
  WORDS,   ///< a text for every feature that no number reading accepts
  /// a text where the field `nullable` is not null; where it is, null or the empty text,
  /// which show no label alike and which every join here reads alike
  NULLABLE_TEXT,
};

/// True for the types that are a text for every feature.
bool is_text(Type type);

/// The type of a join: a text, one that reads as no number when a piece does.
Type joined_type(Type a, Type b);

/// A value read from a script, with what the languages' operators need to know of it.
struct Value {
  LabelNode node;
  Type type = Type::ANY;
  /// The field whose null makes this value null: the field itself or a number rounded from it.
  std::string nullable;
};

/// Adds `field` to `fields` unless it is there already.
void add_field(std::vector<std::string>& fields, const std::string& field);

/// How a language writes the pieces that every reader reads.
struct Syntax {
  /// Names match ignoring ASCII letter case (VBScript, Arcade), else exactly.
  bool ignores_case = false;
  /// VBScript's texts: only '"' quotes, a doubled quote stands for one, no backslash escapes.
  bool doubled_quotes = false;
  /// "[F]" names the field F.
  bool bracket_fields = true;
};

/// Reads one label script, operand by operand: quoted texts, brackets, fields in square
/// brackets, chains of "+" and rounding, shared by every language. A language's reader adds
/// its own operands, operators and statements; this one alone reads JScript.
class ScriptReader {
 public:
  ScriptReader(std::string_view text, Syntax syntax) : text_(text), syntax_(syntax) {}
  virtual ~ScriptReader() = default;
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  /// The whole script as one expression, or nothing.
  virtual std::optional<LabelNode> script();

 protected:
  // Brackets, calls and methods nested deeper than this are refused.
  static constexpr std::size_t MAX_NESTING = 24;

  /// The expression of the whole script from its value: nothing when text is left after it
  /// or the expression is beyond the limits; the label left out where a failing field is null.
  std::optional<LabelNode> finish(std::optional<Value> value);

  bool at_end() const { return position_ >= text_.size(); }
  /// Moves past ASCII spaces; a line break ends a statement when statements are read.
  void skip_space();
  bool take(std::string_view word);
  bool take_after_space(std::string_view word);
  std::string_view word() const;
  bool is_name(std::string_view word, std::string_view name) const;
  bool at_word(std::string_view name);
  bool take_word(std::string_view name);

  /// Operands joined by the language's operators; one chain of "+" unless the language says.
  virtual std::optional<Value> join_expression() { return plus_chain(); }
  std::optional<Value> plus_chain();
  /// The operands of a chain of "+" combined; by default as text_plus does.
  virtual std::optional<Value> plus(std::vector<Value> operands) {
    return text_plus(std::move(operands));
  }
  /// Values that `read` reads, separated by the operator `op`.
  std::optional<std::vector<Value>> separated(std::optional<Value> (ScriptReader::*read)(),
                                              std::string_view op);
  /// The values joined: a text, of type `type` unless a text among them reads as no number.
  static Value joined(std::vector<Value> values, Type type);
  static std::optional<Value> text_plus(std::vector<Value> operands);

  std::optional<Value> operand();
  /// What follows an operand and applies to it (Python's methods); the operand itself here.
  virtual std::optional<Value> after_operand(Value value) { return value; }
  std::optional<Value> primary();
  /// The parameters of a FindLabel function: "(", fields "[F]" separated by ",", ")".
  bool field_parameters();
  /// An operand of the language's own: a name, a function call, a variable.
  virtual std::optional<Value> language_operand() { return std::nullopt; }

  static Value field(std::string_view name);
  static Value newline();
  /// A field, or a number rounded from one.
  static bool is_number_source(const Value& value);
  std::optional<Value> rounded();

  std::optional<std::string> quoted_argument();
  std::optional<std::string> quoted();
  /// A whole number of at most `digits` decimal digits at the position, moved past.
  std::optional<std::size_t> count(std::size_t digits);
  /// The end of a statement's line: spaces and an optional comment from the character
  /// `comment` on, then a line break or the end. Moves past it and the next line's
  /// indentation when there.
  bool line_end(char comment);

  /// A variable of a script and its value, with the value's number of nodes.
  struct Variable {
    std::string name;
    Value value;
    std::size_t nodes;
  };
  /// The newest assignment to `name` in the innermost scope that has one, or null.
  const Variable* find_variable(std::string_view name) const;
  /// The newest assignment to `name` in `scope`, or null.
  const Variable* newest(const std::vector<Variable>& scope, std::string_view name) const;
  /// The value of a variable assigned before. Each use copies it, so the copies of a script
  /// together stay within a few times the largest expression.
  std::optional<Value> variable(std::string_view name);
  /// Counts `nodes` copied; false past the script's allowance.
  bool copied(std::size_t nodes);
  /// Assigns `value` to `name` in the innermost scope; false when the value is beyond the
  /// limits.
  bool assign(std::string_view name, Value value);

  std::string_view text_;
  Syntax syntax_;
  std::size_t position_ = 0;
  std::size_t nesting_ = 0;
  // Statements end at a line break (Python).
  bool statements_ = false;
  // Fields whose null stops the whole script (VBScript's CStr, a Python method).
  std::vector<std::string> failing_;
  // Variables by scope, the innermost last, each in assignment order.
  std::vector<std::vector<Variable>> scopes_ = std::vector<std::vector<Variable>>(1);
  std::size_t copied_nodes_ = 0;
};

}  // namespace stylvane::sld::expressions
