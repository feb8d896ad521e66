/*
 * Checks that filter_text turns the filter of an SLD rule, built by sld_rule from a body fragment,
 * into a one-line expression. Each case pairs the XML with the text it should give. The cases
 * cover several behaviours: text literals are quoted with apostrophes doubled, numbers stay bare,
 * and parentheses appear only where precedence needs them. LIKE maps its wildcards to % and _, and
 * an escaped character keeps its escape. Arithmetic, functions, BETWEEN and ElseFilter are read,
 * and a rule without a filter gives an empty string.
 */
#include "report/expressions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "report/report_support.hpp"

namespace stylvane::report {
namespace {

using testing::sld_rule;

// Builds one ogc comparison element named by op, with a PropertyName and a Literal child;
// ("PropertyIsLessThan", "POP", "5000") gives <ogc:PropertyIsLessThan> around POP and 5000. The
// pieces are pasted in as they are, so field and literal must not hold XML markup.
std::string comparison(const char* op, const char* field, const char* literal) {
  return std::string("<ogc:") + op + "><ogc:PropertyName>" + field +
         "</ogc:PropertyName><ogc:Literal>" + literal + "</ogc:Literal></ogc:" + op + ">";
}

TEST(FilterText, ReadsFiltersAsAPersonWritesThem) {
  // And inside Or gets no parentheses because AND binds tighter, while Or inside And or under Not
  // keeps them. A - (B - 1) keeps its parentheses because subtraction is not associative, and C +
  // 1 keeps them under *. In the last case the quoted literal is wrapped in the Unicode
  // first-strong-isolate and pop-directional-isolate marks.
  const std::pair<std::string, std::string> cases[] = {
      {"<ogc:Filter>" + comparison("PropertyIsEqualTo", "TYPE", "residential") + "</ogc:Filter>",
       "TYPE = 'residential'"},
      {"<ogc:Filter><ogc:And>" + comparison("PropertyIsGreaterThanOrEqualTo", "POP", "1000") +
           comparison("PropertyIsLessThan", "POP", "5000") + "</ogc:And></ogc:Filter>",
       "POP >= 1000 AND POP < 5000"},
      {"<ElseFilter />", "all other values"},
      {"<Title>no filter</Title>", ""},
      {"<ogc:Filter>" + comparison("PropertyIsNotEqualTo", "NAME", "it's") + "</ogc:Filter>",
       "NAME <> 'it''s'"},
      {"<ogc:Filter><ogc:And><ogc:Or>" + comparison("PropertyIsEqualTo", "A", "1") +
           comparison("PropertyIsEqualTo", "A", "2") +
           "</ogc:Or><ogc:PropertyIsNull><ogc:PropertyName>B</ogc:PropertyName>"
           "</ogc:PropertyIsNull></ogc:And></ogc:Filter>",
       "(A = 1 OR A = 2) AND B IS NULL"},
      {"<ogc:Filter><ogc:Or><ogc:And>" + comparison("PropertyIsEqualTo", "A", "1") +
           comparison("PropertyIsGreaterThan", "B", "2") + "</ogc:And>" +
           comparison("PropertyIsLessThanOrEqualTo", "C", "-3.5") + "</ogc:Or></ogc:Filter>",
       "A = 1 AND B > 2 OR C <= -3.5"},
      {"<ogc:Filter><ogc:Not><ogc:Or>" + comparison("PropertyIsEqualTo", "A", "x") +
           comparison("PropertyIsEqualTo", "B", "") + "</ogc:Or></ogc:Not></ogc:Filter>",
       "NOT (A = 'x' OR B = '')"},
      {"<ogc:Filter><ogc:PropertyIsLike wildCard=\"*\" singleChar=\".\" escape=\"!\">"
       "<ogc:PropertyName>NAME</ogc:PropertyName><ogc:Literal>Ma*.!*</ogc:Literal>"
       "</ogc:PropertyIsLike></ogc:Filter>",
       "NAME LIKE 'Ma%_!*'"},
      {"<ogc:Filter><ogc:PropertyIsGreaterThan><ogc:Sub><ogc:PropertyName>A</ogc:PropertyName>"
       "<ogc:Sub><ogc:PropertyName>B</ogc:PropertyName><ogc:Literal>1</ogc:Literal></ogc:Sub>"
       "</ogc:Sub><ogc:Mul><ogc:Literal>2</ogc:Literal><ogc:Add><ogc:PropertyName>C"
       "</ogc:PropertyName><ogc:Literal>1</ogc:Literal></ogc:Add></ogc:Mul>"
       "</ogc:PropertyIsGreaterThan></ogc:Filter>",
       "A - (B - 1) > 2 * (C + 1)"},
      {"<ogc:Filter><ogc:PropertyIsEqualTo><ogc:Function name=\"strToUpperCase\">"
       "<ogc:PropertyName>NAME</ogc:PropertyName></ogc:Function><ogc:Literal>X</ogc:Literal>"
       "</ogc:PropertyIsEqualTo></ogc:Filter>",
       "strToUpperCase(NAME) = 'X'"},
      {"<ogc:Filter><ogc:PropertyIsBetween><ogc:PropertyName>D</ogc:PropertyName>"
       "<ogc:LowerBoundary><ogc:Literal>1</ogc:Literal></ogc:LowerBoundary>"
       "<ogc:UpperBoundary><ogc:Literal>9</ogc:Literal></ogc:UpperBoundary>"
       "</ogc:PropertyIsBetween></ogc:Filter>",
       "D BETWEEN 1 AND 9"},
      // A right-to-left text keeps its place among the operands.
      {"<ogc:Filter>" + comparison("PropertyIsEqualTo", "PLAN_NAME", "תממ 4/ 14") + "</ogc:Filter>",
       "PLAN_NAME = \u2068'תממ 4/ 14'\u2069"},
  };
  // All cases share one EXPECT_EQ, so SCOPED_TRACE puts the failing body into each failure
  // message.
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    xml::Document rule = sld_rule(body);
    EXPECT_EQ(filter_text(rule.root()), expected);
  }
}

}  // namespace
}  // namespace stylvane::report
