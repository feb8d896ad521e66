#include "report/expressions.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "report/elements.hpp"
#include "sld/document.hpp"

namespace stylvane::report {
namespace {

// How tightly a piece of text binds: a part binds less than its whole is bracketed.
enum Binding : int { OR = 1, AND, NOT, COMPARISON, SUM, PRODUCT, ATOM };

struct Text {
  std::string text;
  int binding;
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> COMPARISONS{{
    {"PropertyIsEqualTo", " = "},
    {"PropertyIsNotEqualTo", " <> "},
    {"PropertyIsLessThan", " < "},
    {"PropertyIsGreaterThan", " > "},
    {"PropertyIsLessThanOrEqualTo", " <= "},
    {"PropertyIsGreaterThanOrEqualTo", " >= "},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> ARITHMETIC{{
    {"Add", " + "},
    {"Sub", " - "},
    {"Mul", " * "},
    {"Div", " / "},
}};

// A name or a text that holds letters beyond ASCII, such as Hebrew or Arabic ones, between
// the Unicode marks of a first-strong isolate: shown right to left when its own first letter
// is, without reordering the operators and operands around it.
std::string isolated(std::string text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) return text;
  return "\u2068" + text + "\u2069";
}

std::string sql_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string bracketed(Text part, int binding) {
  return part.binding < binding ? "(" + part.text + ")" : std::move(part.text);
}

Text expression(const xml::Element& element);
Text filter(const xml::Element& element);

// The element's children as expressions, joined by `separator`.
std::string arguments(const xml::Element& element, std::string_view separator) {
  std::string out;
  for (const auto& child : element.children()) {
    if (!out.empty()) out += separator;
    out += expression(*child).text;
  }
  return out;
}

Text expression(const xml::Element& element) {
  const std::string& local = element.name().local;
  if (element.name().ns == sld::OGC) {
    if (local == "PropertyName") return {isolated(element.text().value_or("")), ATOM};
    if (local == "Literal") {
      std::string value = element.text().value_or("");
      return {number_value(value) ? value : isolated(sql_quoted(value)), ATOM};
    }
    if (local == "Function") {
      const std::string* name = element.attribute({}, "name");
      return {(name != nullptr ? *name : std::string("function")) + "(" + arguments(element, ", ") +
                  ")",
              ATOM};
    }
    for (const auto& [name, op] : ARITHMETIC) {
      if (local != name || element.children().size() != 2) continue;
      int binding = local == "Add" || local == "Sub" ? SUM : PRODUCT;
      // The right operand of - and / is bracketed at equal binding too: a - (b - c).
      int right = local == "Sub" || local == "Div" ? binding + 1 : binding;
      return {bracketed(expression(*element.children()[0]), binding) + std::string(op) +
                  bracketed(expression(*element.children()[1]), right),
              binding};
    }
  }
  if (element.children().empty()) return {element.text().value_or(""), ATOM};
  return {local + "(" + arguments(element, ", ") + ")", ATOM};
}

// The operands of a logical element, joined by ` {word} `, each bracketed when it binds less.
Text joined(const xml::Element& element, std::string_view word, int binding) {
  std::string out;
  for (const auto& child : element.children()) {
    if (!out.empty()) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely on " " + a temporary text.
      out += ' ';
      out += word;
      out += ' ';
    }
    out += bracketed(filter(*child), binding);
  }
  return {out, binding};
}

// The pattern of PropertyIsLike with its wild cards spelled % and _ as SQL does.
std::string like_pattern(const xml::Element& like, std::string_view pattern) {
  auto character = [&](const char* name, char fallback) {
    const std::string* value = like.attribute({}, name);
    return value != nullptr && value->size() == 1 ? (*value)[0] : fallback;
  };
  char wild = character("wildCard", '%');
  char single = character("singleChar", '_');
  char escape = character("escape", '\\');
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == escape && i + 1 < pattern.size()) {
      out += escape;
      out += pattern[++i];
    } else {
      out += c == wild ? '%' : c == single ? '_' : c;
    }
  }
  return out;
}

Text filter(const xml::Element& element) {
  const std::string& local = element.name().local;
  const auto& children = element.children();
  if (element.name().ns == sld::OGC) {
    if (local == "And") return joined(element, "AND", AND);
    if (local == "Or") return joined(element, "OR", OR);
    if (local == "Not" && children.size() == 1) {
      return {"NOT " + bracketed(filter(*children[0]), NOT), NOT};
    }
    for (const auto& [name, op] : COMPARISONS) {
      if (local == name && children.size() == 2) {
        return {bracketed(expression(*children[0]), SUM) + std::string(op) +
                    bracketed(expression(*children[1]), SUM),
                COMPARISON};
      }
    }
    if (local == "PropertyIsNull" && children.size() == 1) {
      return {bracketed(expression(*children[0]), SUM) + " IS NULL", COMPARISON};
    }
    if (local == "PropertyIsLike" && children.size() == 2) {
      return {bracketed(expression(*children[0]), SUM) + " LIKE " +
                  isolated(sql_quoted(like_pattern(element, children[1]->text().value_or("")))),
              COMPARISON};
    }
    if (local == "PropertyIsBetween" && children.size() == 3) {
      auto bound = [](const xml::Element& boundary) {
        return boundary.children().size() == 1 ? expression(*boundary.children()[0]).text
                                               : expression(boundary).text;
      };
      return {bracketed(expression(*children[0]), SUM) + " BETWEEN " + bound(*children[1]) +
                  " AND " + bound(*children[2]),
              COMPARISON};
    }
  }
  return expression(element);
}

}  // namespace

std::string expression_text(const xml::Element& element) {
  return expression(element).text;
}

std::string filter_text(const xml::Element& rule) {
  if (sld_child(rule, "ElseFilter") != nullptr) return "all other values";
  for (const auto& child : rule.children()) {
    if (child->name().ns != sld::OGC || child->name().local != "Filter") continue;
    const auto& parts = child->children();
    if (parts.size() == 1) return filter(*parts[0]).text;
    // A filter holds one operator; more are read as if joined by AND.
    return joined(*child, "AND", AND).text;
  }
  return {};
}

}  // namespace stylvane::report
