#include "sld/labels/expressions/reader.hpp"

#include <algorithm>
#include <utility>

#include "text/identifiers.hpp"

namespace stylvane::sld::expressions {
namespace {

// Round to at most this many decimals; ArcGIS's rounding of doubles goes no further.
constexpr std::size_t MAX_PLACES = 15;

// True when no number reading of VBScript accepts the text, whatever the locale: it holds a
// mark that no digit, sign, separator, currency or exponent form uses. Letters do not count
// (currency names, exponents, "&H" hexadecimals), nor do "#" and the characters beyond ASCII.
bool reads_as_no_number(std::string_view text) {
  return text.find_first_of("!\"*/:;<=>?@[\\]^_`{|}~") != std::string_view::npos;
}

}  // namespace

bool is_text(Type type) {
  return type == Type::TEXT || type == Type::WORDS;
}

Type joined_type(Type a, Type b) {
  return a == Type::WORDS || b == Type::WORDS ? Type::WORDS : Type::TEXT;
}

void add_field(std::vector<std::string>& fields, const std::string& field) {
  if (std::find(fields.begin(), fields.end(), field) == fields.end()) fields.push_back(field);
}

std::optional<LabelNode> ScriptReader::script() {
  return finish(join_expression());
}

std::optional<LabelNode> ScriptReader::finish(std::optional<Value> value) {
  skip_space();
  if (!value || !at_end()) return std::nullopt;
  std::optional<LabelNode> result = unless_null(failing_, std::move(value->node));
  if (!result || !measured(*result)) return std::nullopt;
  return result;
}

void ScriptReader::skip_space() {
  while (!at_end() && text::is_ascii_space(text_[position_]) &&
         !(statements_ && text_[position_] == '\n')) {
    ++position_;
  }
}

bool ScriptReader::take(std::string_view word) {
  if (text_.substr(position_).starts_with(word)) {
    position_ += word.size();
    return true;
  }
  return false;
}

bool ScriptReader::take_after_space(std::string_view word) {
  skip_space();
  return take(word);
}

std::string_view ScriptReader::word() const {
  return text_.substr(position_, text::identifier_length(text_.substr(position_)));
}

bool ScriptReader::is_name(std::string_view word, std::string_view name) const {
  return syntax_.ignores_case ? text::equal_ignoring_ascii_case(word, name) : word == name;
}

bool ScriptReader::at_word(std::string_view name) {
  skip_space();
  return is_name(word(), name);
}

bool ScriptReader::take_word(std::string_view name) {
  if (!at_word(name)) return false;
  position_ += name.size();
  return true;
}

std::optional<Value> ScriptReader::plus_chain() {
  std::optional<std::vector<Value>> operands = separated(&ScriptReader::operand, "+");
  if (!operands) return std::nullopt;
  if (operands->size() == 1) return std::move(operands->front());
  return plus(std::move(*operands));
}

std::optional<std::vector<Value>> ScriptReader::separated(
    std::optional<Value> (ScriptReader::*read)(), std::string_view op) {
  std::vector<Value> values;
  do {
    std::optional<Value> value = (this->*read)();
    if (!value) return std::nullopt;
    values.push_back(std::move(*value));
  } while (take_after_space(op));
  return values;
}

Value ScriptReader::joined(std::vector<Value> values, Type type) {
  std::vector<LabelNode> pieces;
  for (Value& value : values) {
    if (is_text(value.type)) type = joined_type(type, value.type);
    pieces.push_back(std::move(value.node));
  }
  return Value{join(std::move(pieces)), type, {}};
}

// JScript, Python and Arcade add two numbers and join as soon as one side is a text. The
// operators run left to right, so a chain is a join when one of its first two operands is
// a text: every later "+" then has a text on its left.
std::optional<Value> ScriptReader::text_plus(std::vector<Value> operands) {
  if (!is_text(operands[0].type) && !is_text(operands[1].type)) return std::nullopt;
  return joined(std::move(operands), Type::TEXT);
}

std::optional<Value> ScriptReader::operand() {
  if (nesting_ == MAX_NESTING) return std::nullopt;
  ++nesting_;
  std::optional<Value> value = primary();
  if (value) value = after_operand(std::move(*value));
  --nesting_;
  if (value && !measured(value->node)) return std::nullopt;
  return value;
}

std::optional<Value> ScriptReader::primary() {
  skip_space();
  if (at_end()) return std::nullopt;
  const char c = text_[position_];
  if (c == '"' || (c == '\'' && !syntax_.doubled_quotes)) {
    std::optional<std::string> literal = quoted();
    if (!literal) return std::nullopt;
    Type type = reads_as_no_number(*literal) ? Type::WORDS : Type::TEXT;
    return Value{LabelNode::literal(std::move(*literal)), type, {}};
  }
  if (c == '(') {
    ++position_;
    std::optional<Value> inner = join_expression();
    if (!inner || !take_after_space(")")) return std::nullopt;
    return inner;
  }
  if (c == '[' && syntax_.bracket_fields) {
    std::size_t end = text_.find(']', position_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view name = text_.substr(position_ + 1, end - position_ - 1);
    if (!text::is_identifier(name)) return std::nullopt;
    position_ = end + 1;
    return field(name);
  }
  return language_operand();
}

bool ScriptReader::field_parameters() {
  if (!take_after_space("(")) return false;
  if (take_after_space(")")) return true;
  do {
    std::optional<Value> parameter = primary();
    if (!parameter || parameter->node.kind != LabelNode::Kind::FIELD) return false;
  } while (take_after_space(","));
  return take_after_space(")");
}

Value ScriptReader::field(std::string_view name) {
  return {LabelNode::field(std::string(name)), Type::ANY, std::string(name)};
}

Value ScriptReader::newline() {
  return {LabelNode::literal("\n"), Type::TEXT, {}};
}

bool ScriptReader::is_number_source(const Value& value) {
  return !value.nullable.empty() && (value.type == Type::ANY || value.type == Type::NUMBER);
}

// Round(value) or Round(value, places), in VBScript and Arcade: the number, shown as the
// languages write numbers.
std::optional<Value> ScriptReader::rounded() {
  if (!take_after_space("(")) return std::nullopt;
  std::optional<Value> value = join_expression();
  if (!value || value->type != Type::ANY || value->nullable.empty()) return std::nullopt;
  std::size_t places = 0;
  if (take_after_space(",")) {
    skip_space();
    std::optional<std::size_t> digits = count(3);
    if (!digits || *digits > MAX_PLACES) return std::nullopt;
    places = *digits;
  }
  if (!take_after_space(")")) return std::nullopt;
  return Value{number_format(rounding_pattern(places), std::move(value->node)), Type::NUMBER,
               std::move(value->nullable)};
}

std::optional<std::string> ScriptReader::quoted_argument() {
  skip_space();
  return quoted();
}

// A quoted text at the position. VBScript doubles its quote; the other languages escape with
// a backslash (\n, \t, \\, \', \"; any other escape is refused).
std::optional<std::string> ScriptReader::quoted() {
  if (at_end() ||
      (text_[position_] != '"' && (syntax_.doubled_quotes || text_[position_] != '\''))) {
    return std::nullopt;
  }
  const char quote = text_[position_++];
  std::string out;
  while (true) {
    if (at_end()) return std::nullopt;
    const char c = text_[position_++];
    if (c == quote) {
      if (syntax_.doubled_quotes && !at_end() && text_[position_] == quote) {
        out += quote;
        ++position_;
        continue;
      }
      return out;
    }
    if (c == '\\' && !syntax_.doubled_quotes) {
      if (at_end()) return std::nullopt;
      const char escaped = text_[position_++];
      switch (escaped) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case '\\':
        case '\'':
        case '"':
          out += escaped;
          break;
        default:
          return std::nullopt;
      }
      continue;
    }
    if (c == '\n' || c == '\r') return std::nullopt;
    out += c;
  }
}

std::optional<std::size_t> ScriptReader::count(std::size_t digits) {
  std::size_t value = 0;
  std::size_t read = 0;
  while (!at_end() && text::is_ascii_digit(text_[position_])) {
    if (++read > digits) return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(text_[position_++] - '0');
  }
  if (read == 0) return std::nullopt;
  return value;
}

bool ScriptReader::line_end(char comment) {
  skip_space();
  if (!at_end() && text_[position_] == comment) {
    while (!at_end() && text_[position_] != '\n') ++position_;
  }
  if (at_end()) return true;
  if (text_[position_] != '\n') return false;
  ++position_;
  skip_space();
  return true;
}

const ScriptReader::Variable* ScriptReader::newest(const std::vector<Variable>& scope,
                                                   std::string_view name) const {
  auto found = std::find_if(scope.rbegin(), scope.rend(),
                            [&](const Variable& variable) { return is_name(variable.name, name); });
  return found == scope.rend() ? nullptr : &*found;
}

const ScriptReader::Variable* ScriptReader::find_variable(std::string_view name) const {
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
    if (const Variable* found = newest(*scope, name)) return found;
  }
  return nullptr;
}

std::optional<Value> ScriptReader::variable(std::string_view name) {
  const Variable* found = find_variable(name);
  if (found == nullptr || !copied(found->nodes)) return std::nullopt;
  return found->value;
}

bool ScriptReader::copied(std::size_t nodes) {
  copied_nodes_ += nodes;
  return copied_nodes_ <= 4 * MAX_TREE_NODES;
}

bool ScriptReader::assign(std::string_view name, Value value) {
  std::optional<std::size_t> nodes = measured(value.node);
  if (!nodes) return false;
  scopes_.back().push_back({std::string(name), std::move(value), *nodes});
  return true;
}

}  // namespace stylvane::sld::expressions
