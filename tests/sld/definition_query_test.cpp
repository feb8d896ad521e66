/*
 * Tests definition_query, which picks the active SQL query from a layer's featureTable, and
 * LayerQuery::bound, which folds that query into each rule's filter. A definitionExpression in
 * force wins. Otherwise the choice named by definitionExpressionName is used. A blank or
 * non-string expression, an unmatched name, a table that is not an object, or no table at all
 * gives no query. The bounded helper builds test rules and returns each bounded filter in
 * expression_text form.
 */
#include "sld/filters/definition_query.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sld/document.hpp"
#include "support/support.hpp"

namespace stylvane::sld {
namespace {

using testing::expression_text;
using testing::parse_json;

TEST(DefinitionQuery, IsTheActiveQueryOfTheFeatureTable) {
  struct Case {
    const char* table;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {R"({"definitionExpression": "DRAWLEVEL = 2"})", "DRAWLEVEL = 2"},
      // Newer projects keep the queries as choices and name the active one.
      {R"({"definitionExpressionName": "Two", "definitionFilterChoices": [
           {"name": "One", "definitionExpression": "A = 1"},
           {"name": "Two", "definitionExpression": "A = 2"}]})",
       "A = 2"},
      // The expression in force wins over the choices.
      {R"({"definitionExpression": "A = 3", "definitionExpressionName": "Two",
           "definitionFilterChoices": [{"name": "Two", "definitionExpression": "A = 2"}]})",
       "A = 3"},
      {R"({"definitionExpressionName": "Gone", "definitionFilterChoices": [
           {"name": "Two", "definitionExpression": "A = 2"}]})",
       std::nullopt},
      {R"({"definitionFilterChoices": [{"name": "Two", "definitionExpression": "A = 2"}]})",
       std::nullopt},
      {R"({"definitionExpression": " "})", std::nullopt},
      {R"({"definitionExpression": 7})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    json::Value definition = parse_json(std::string(R"({"featureTable": )") + c.table + "}");
    EXPECT_EQ(definition_query(definition), c.expected);
  }
  // A definition with no featureTable member also yields no query.
  EXPECT_EQ(definition_query(parse_json(R"({"name": "no table"})")), std::nullopt);
}

// The rules' filters after the query "L = 1" bounded them, in order.
std::vector<std::string> bounded(const std::vector<const char*>& filters) {
  // A single LayerQuery bounds every rule in turn, so it keeps state across calls: an else rule is
  // written from the filters of the rules bounded before it.
  LayerQuery query(*SqlFilter::parse("L = 1"));
  auto document = new_document();
  std::vector<std::string> out;
  for (const char* filter : filters) {
    xml::Element& rule = node(*document, "Rule");
    node(rule, "Title", "class");
    // Marker strings: "else" adds an ElseFilter, "empty" adds an empty ogc:Filter, "" adds no
    // filter at all, and any other text adds an equality of T with that text.
    if (std::string_view(filter) == "else") {
      node(rule, "ElseFilter");
    } else if (std::string_view(filter) == "empty") {
      node(rule, "ogc:Filter");
    } else if (*filter != '\0') {
      comparison(node(rule, "ogc:Filter"), "ogc:PropertyIsEqualTo", "T", filter);
    }
    node(rule, "LineSymbolizer");
    query.bound(rule);
    // After bounding, the rule holds exactly title, filter and symbolizer. The Filter replaces an
    // ElseFilter or an empty filter, and is inserted before the symbolizer when the rule had none.
    EXPECT_EQ(rule.children()[1]->name().local, "Filter");
    EXPECT_EQ(rule.children().back()->name().local, "LineSymbolizer");
    EXPECT_EQ(rule.children().size(), 3u);
    out.push_back(expression_text(*rule.children()[1]));
  }
  return out;
}

TEST(DefinitionQuery, BoundsEveryRuleOfItsLayer) {
  const std::string query = "PropertyIsEqualTo(L,1)";
  EXPECT_EQ(bounded({"a", ""}),
            (std::vector<std::string>{"Filter(And(" + query + ",PropertyIsEqualTo(T,a)))",
                                      "Filter(" + query + ")"}));
  // An empty ogc:Filter is treated like a missing one and is replaced by the query alone.
  EXPECT_EQ(bounded({"empty"}), std::vector<std::string>{"Filter(" + query + ")"});
}

TEST(DefinitionQuery, AllOtherValuesStayInsideTheQuery) {
  const std::string query = "PropertyIsEqualTo(L,1)";
  EXPECT_EQ(bounded({"else"}), std::vector<std::string>{"Filter(" + query + ")"});
  // An else rule cannot stay an ElseFilter under a query, because it would then match features
  // outside the query. It becomes the query ANDed with the negation of the earlier filters, joined
  // by Or when there are two or more, as in the last case.
  EXPECT_EQ(bounded({"a", "else"}).back(),
            "Filter(And(" + query + ",Not(PropertyIsEqualTo(T,a))))");
  EXPECT_EQ(bounded({"a", "b", "else"}).back(),
            "Filter(And(" + query + ",Not(Or(PropertyIsEqualTo(T,a),PropertyIsEqualTo(T,b)))))");
}

}  // namespace
}  // namespace stylvane::sld
