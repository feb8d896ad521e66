#include "sld/labels/expressions/tree.hpp"

#include <algorithm>
#include <utility>

#include "sld/document.hpp"

namespace stylvane::sld {

void write_label(xml::Element& parent, const LabelNode& value) {
  switch (value.kind) {
    case LabelNode::Kind::FIELD:
      node(parent, "ogc:PropertyName", value.text);
      break;
    case LabelNode::Kind::TEXT: {
      xml::Element& literal = node(parent, "ogc:Literal", value.text);
      // GeoServer reads a literal of white space alone (characters up to U+0020, as Java's
      // trim takes them) as the empty text unless it is a CDATA section: a space or a line
      // break between two fields would be lost.
      literal.set_cdata(!value.text.empty() &&
                        std::all_of(value.text.begin(), value.text.end(),
                                    [](char c) { return static_cast<unsigned char>(c) <= 0x20; }));
      break;
    }
    case LabelNode::Kind::FUNCTION: {
      xml::Element& function = node(parent, "ogc:Function", {{"name", value.text}});
      for (const LabelNode& argument : value.arguments) write_label(function, argument);
      break;
    }
  }
}

namespace expressions {
namespace {

constexpr std::string_view CONCATENATE = "Concatenate";

bool count_nodes(const LabelNode& node, std::size_t depth, std::size_t& nodes) {
  if (depth > MAX_TREE_DEPTH || ++nodes > MAX_TREE_NODES) return false;
  return std::all_of(node.arguments.begin(), node.arguments.end(), [&](const LabelNode& argument) {
    return count_nodes(argument, depth + 1, nodes);
  });
}

void add_piece(std::vector<LabelNode>& pieces, LabelNode piece) {
  if (piece.kind == LabelNode::Kind::FUNCTION && piece.text == CONCATENATE) {
    for (LabelNode& inner : piece.arguments) add_piece(pieces, std::move(inner));
  } else if (piece.kind != LabelNode::Kind::TEXT) {
    pieces.push_back(std::move(piece));
  } else if (!piece.text.empty()) {
    if (!pieces.empty() && pieces.back().kind == LabelNode::Kind::TEXT) {
      pieces.back().text += piece.text;
    } else {
      pieces.push_back(std::move(piece));
    }
  }
}

}  // namespace

std::optional<std::size_t> measured(const LabelNode& node) {
  std::size_t nodes = 0;
  if (!count_nodes(node, 1, nodes)) return std::nullopt;
  return nodes;
}

LabelNode join(std::vector<LabelNode> pieces) {
  std::vector<LabelNode> joined;
  for (LabelNode& piece : pieces) add_piece(joined, std::move(piece));
  if (joined.empty()) return LabelNode::literal("");
  if (joined.size() == 1) return std::move(joined.front());
  return LabelNode::function(std::string(CONCATENATE), std::move(joined));
}

std::optional<LabelNode> unless_null(const std::vector<std::string>& fields, LabelNode value) {
  if (fields.size() > MAX_TREE_DEPTH / 2) return std::nullopt;
  for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
    LabelNode test = LabelNode::function("isNull", {LabelNode::field(*field)});
    value = LabelNode::function("if_then_else",
                                {std::move(test), LabelNode::literal(""), std::move(value)});
  }
  return value;
}

// DecimalFormat rounds a half to even, on the exact value of the double; ArcGIS rounds a half
// away from zero in Arcade (Round(2.5) is 3 there, "2" here; Text(0.125, '0.00') is "0.13"
// there, "0.12" here) and to even in VBScript, whose Round is a banker's rounding. VBScript
// also writes the decimal mark of the Windows locale, and DecimalFormat writes "-0" where a
// small negative number rounds to zero; numberFormat's own locale (English) gives "." and ",".
LabelNode number_format(std::string pattern, LabelNode number) {
  return LabelNode::function("numberFormat",
                             {LabelNode::literal(std::move(pattern)), std::move(number)});
}

std::string rounding_pattern(std::size_t places) {
  return places == 0 ? "0" : "0." + std::string(places, '#');
}

std::optional<std::size_t> rounding_places(const LabelNode& node) {
  if (node.kind != LabelNode::Kind::FUNCTION || node.text != "numberFormat") return std::nullopt;
  const std::string& pattern = node.arguments.front().text;
  std::size_t places = pattern.size() > 2 ? pattern.size() - 2 : 0;
  if (pattern != rounding_pattern(places)) return std::nullopt;
  return places;
}

LabelNode replace_all(LabelNode text, std::string pattern, std::string replacement) {
  return LabelNode::function(
      "strReplace", {std::move(text), LabelNode::literal(std::move(pattern)),
                     LabelNode::literal(std::move(replacement)), LabelNode::literal("true")});
}

}  // namespace expressions
}  // namespace stylvane::sld
