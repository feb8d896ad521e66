#include "sld/labels/expressions/python.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sld/labels/expressions/reader.hpp"
#include "text/identifiers.hpp"

namespace stylvane::sld::expressions {
namespace {

// A text as a Java regular expression that matches exactly it: every ASCII mark escaped.
std::string regex_quoted(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x80 && !text::is_identifier_part(c)) out += '\\';
    out += c;
  }
  return out;
}

// A text as a Java replacement that inserts exactly it: "\" and "$" escaped.
std::string replacement_quoted(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '$') out += '\\';
    out += c;
  }
  return out;
}

// Python's title(): every cased letter that follows a character that is not a cased letter
// (start, space, digit, apostrophe, hyphen...) in title case, the other cased letters in
// lower case. GeoServer's strCapitalize lower-cases the text and capitalises only after a
// space, so a mark and a space are put after every character that is not a cased letter
// first (Java's Lowercase, Uppercase and Titlecase properties are Unicode's Cased, which
// Python's title reads), and the pairs are taken out again afterwards. The mark is U+E000,
// a private-use character; Java maps some letters to title case by one character where
// Python writes two ("ß" at the start of a word gives "ß", not "Ss").
LabelNode python_title(LabelNode text) {
  static constexpr std::string_view MARK = "\xEE\x80\x80 ";
  LabelNode spaced =
      replace_all(std::move(text), "([^\\p{IsLowercase}\\p{IsUppercase}\\p{IsTitlecase}])",
                  "$1" + std::string(MARK));
  LabelNode capitalised = LabelNode::function("strCapitalize", {std::move(spaced)});
  return replace_all(std::move(capitalised), std::string(MARK), "");
}

class PythonReader : public ScriptReader {
 public:
  explicit PythonReader(std::string_view text)
      : ScriptReader(text,
                     {.ignores_case = false, .doubled_quotes = false, .bracket_fields = true}) {}

  std::optional<LabelNode> script() override {
    if (at_word("def")) return finish(function());
    return finish(join_expression());
  }

 private:
  static constexpr char COMMENT = '#';

  // def FindLabel([F], ...): then indented lines "name = value" and a last "return value".
  std::optional<Value> function() {
    statements_ = true;
    take_word("def");
    if (!take_word("FindLabel") || !field_parameters()) return std::nullopt;
    if (!take_after_space(":") || !line_end(COMMENT)) return std::nullopt;
    while (!at_end()) {
      if (line_end(COMMENT)) continue;
      // A statement of the body is indented.
      if (text_[position_ - 1] != ' ' && text_[position_ - 1] != '\t') return std::nullopt;
      std::string_view name = word();
      position_ += name.size();
      if (name == "return") {
        std::optional<Value> value = join_expression();
        if (!value || !line_end(COMMENT)) return std::nullopt;
        while (!at_end()) {
          if (!line_end(COMMENT)) return std::nullopt;
        }
        return value;
      }
      if (name.empty() || !take_after_space("=")) return std::nullopt;
      std::optional<Value> value = join_expression();
      if (!value || !line_end(COMMENT)) return std::nullopt;
      if (!assign(name, std::move(*value))) return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<Value> language_operand() override {
    std::string_view name = word();
    position_ += name.size();
    return variable(name);
  }

  std::optional<Value> after_operand(Value operand) override {
    std::optional<Value> value = std::move(operand);
    for (std::size_t calls = 0; value && method_follows(); ++calls) {
      value = calls < MAX_TREE_DEPTH ? method(std::move(*value)) : std::nullopt;
    }
    return value;
  }

  bool method_follows() {
    std::size_t start = position_;
    skip_space();
    if (take(".")) return true;
    position_ = start;
    return false;
  }

  // A Python text method after ".": title(), upper(), lower() or replace(old, new) with
  // quoted texts. A method of None stops the script: the label is written only for features
  // where the field is not null. Java's upper and lower case of the server's locale agree
  // with Python's except in Turkish and Azeri locales (dotted and dotless i).
  std::optional<Value> method(Value receiver) {
    std::string_view name = word();
    position_ += name.size();
    if (!take_after_space("(")) return std::nullopt;
    LabelNode node;
    if (name == "title" || name == "upper" || name == "lower") {
      if (!take_after_space(")")) return std::nullopt;
      if (name == "title") {
        node = python_title(std::move(receiver.node));
      } else {
        node = LabelNode::function(name == "upper" ? "strToUpperCase" : "strToLowerCase",
                                   {std::move(receiver.node)});
      }
    } else if (name == "replace") {
      std::optional<std::string> old_text = quoted_argument();
      if (!old_text || old_text->empty() || !take_after_space(",")) return std::nullopt;
      std::optional<std::string> new_text = quoted_argument();
      if (!new_text || !take_after_space(")")) return std::nullopt;
      // Python replaces every occurrence of the text; strReplace reads a regular expression
      // and a replacement pattern, and replaces every match when its last argument is true.
      node = replace_all(std::move(receiver.node), regex_quoted(*old_text),
                         replacement_quoted(*new_text));
    } else {
      return std::nullopt;
    }
    if (!receiver.nullable.empty()) add_field(failing_, receiver.nullable);
    return Value{std::move(node), Type::TEXT, std::move(receiver.nullable)};
  }
};

}  // namespace

std::optional<LabelNode> python_label(std::string_view script) {
  return PythonReader(script).script();
}

}  // namespace stylvane::sld::expressions
