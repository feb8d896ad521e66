#include "sld/filters/definition_query.hpp"

#include <string_view>
#include <utility>

#include "sld/document.hpp"
#include "text/unicode.hpp"

namespace stylvane::sld {
namespace {

const json::Value* member(const json::Value* object, std::string_view key) {
  return object != nullptr && object->is_object() ? object->find(key) : nullptr;
}

bool is_expression(const json::Value* value) {
  return value != nullptr && value->is_text() && !text::is_blank(value->text());
}

}  // namespace

std::optional<std::string> definition_query(const json::Value& definition) {
  const json::Value* table = member(&definition, "featureTable");
  const json::Value* expression = member(table, "definitionExpression");
  if (is_expression(expression)) return expression->text();
  // Newer projects keep every query of the layer as a choice and name the active one.
  const json::Value* active = member(table, "definitionExpressionName");
  const json::Value* choices = member(table, "definitionFilterChoices");
  if (active == nullptr || !active->is_text() || choices == nullptr || !choices->is_array()) {
    return std::nullopt;
  }
  for (const json::Value& choice : choices->array()) {
    const json::Value* name = member(&choice, "name");
    if (name == nullptr || !name->is_text() || name->text() != active->text()) continue;
    const json::Value* chosen = member(&choice, "definitionExpression");
    if (is_expression(chosen)) return chosen->text();
  }
  return std::nullopt;
}

LayerQuery::LayerQuery(const SqlFilter& query)
    : query_(std::make_unique<xml::Element>(OGC, "Filter")) {
  query.write(*query_);
}

void LayerQuery::bound(xml::Element& rule) {
  const auto& children = rule.children();
  std::size_t position = rule_heading_end(rule);
  if (position < children.size() && children[position]->name().local == "Filter") {
    xml::Element& filter = *children[position];
    if (filter.children().empty()) {
      filter.insert(0, query_->children().front()->clone());
      return;
    }
    xml::Element& both = filter.wrap_children(OGC, "And");
    classes_.push_back(both.children().size() == 1 ? both.children().front()->clone()
                                                   : both.clone());
    both.insert(0, query_->children().front()->clone());
    return;
  }
  const bool otherwise =
      position < children.size() && children[position]->name().local == "ElseFilter";
  if (otherwise) rule.take(position);
  xml::Element& filter = rule.insert(position, OGC, "Filter");
  if (!otherwise || classes_.empty()) {
    filter.insert(0, query_->children().front()->clone());
    return;
  }
  xml::Element& both = node(filter, "ogc:And");
  both.insert(0, query_->children().front()->clone());
  xml::Element& negation = node(both, "ogc:Not");
  xml::Element& drawn = classes_.size() > 1 ? node(negation, "ogc:Or") : negation;
  for (const auto& expression : classes_)
    drawn.insert(drawn.children().size(), expression->clone());
}

}  // namespace stylvane::sld
