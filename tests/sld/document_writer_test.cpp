/*
 * Tests DocumentWriter, which streams an SLD document rule by rule to a file and moves text to a
 * scratch file past a size limit. Its output is compared with document_text of the same tree built
 * whole in memory. A writer is made on a skeleton root and its FeatureTypeStyle, then fed through
 * add() for each rule. next_feature_style opens a new style, scale_rules and query_rules set
 * options for the rules finished while they are set, and mark with rewind drops a layer. Calling
 * commit() and then the LayerRun's commit() puts k.sld in place; without them the earlier file
 * stays and no other file remains.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "sld/document.hpp"
#include "sld/filters/definition_query.hpp"
#include "sld/scales.hpp"
#include "support/support.hpp"

namespace stylvane::sld {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// Rule i of a test document: a title that needs escaping, a fill, an OGC filter in rule
// `filtered` only and an XLink attribute in rule `linked` only (none when out of range).
void fill_rule(xml::Element& rule, int i, int filtered, int linked) {
  // The "&" and "<" in the title must be escaped, so streamed and whole output are checked to
  // escape alike.
  node(rule, "Title", "Class " + std::to_string(i) + " & <more>");
  if (i == filtered) {
    xml::Element& equal = node(node(rule, "ogc:Filter"), "ogc:PropertyIsEqualTo");
    node(equal, "ogc:PropertyName", "ZONE");
    node(equal, "ogc:Literal", std::to_string(i));
  }
  xml::Element& fill = node(node(rule, "PolygonSymbolizer"), "Fill");
  node(fill, "CssParameter", "#00ff00", {{"name", "fill"}});
  if (i == linked) {
    node(fill, "OnlineResource", {{"xlink:type", "simple"}, {"xlink:href", "k_1_0.svg"}});
  }
}

struct Case {
  const char* name;
  int rules;
  int filtered;
  int linked;
  bool scaled;
};

// The expected tree and the streamed tree start from this same skeleton, so any difference in text
// comes from the rules alone. feature_style is set to the FeatureTypeStyle that rules go into.
std::unique_ptr<xml::Element> skeleton(xml::Element*& feature_style) {
  auto root = new_document();
  xml::Element& user_style = node(node(*root, "NamedLayer"), "UserStyle");
  node(user_style, "Title", "A \"quoted\" title");
  feature_style = &node(user_style, "FeatureTypeStyle");
  return root;
}

TEST(DocumentWriter, WritesWhatTheWholeTreeWouldGive) {
  // 6,000 rules make a text of more than 1 MiB, which goes through the scratch file.
  const std::vector<Case> cases{
      {"no rule", 0, -1, -1, false},
      {"one plain rule", 1, -1, -1, false},
      {"one rule with filter and link", 1, 0, 0, true},
      {"many rules, filter and link far in", 6000, 4100, 5999, false},
      {"many rules with scales, no prefix", 6000, -1, -1, true},
  };
  const json::Value minimum = 1000;
  const json::Value maximum = 250000.5;
  // The maximum is not a whole number, so the streamed scale denominators must match the whole
  // tree's formatting of 250000.5.
  const ScaleRange range{&minimum, &maximum};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Element* whole_style = nullptr;
    auto whole = skeleton(whole_style);
    for (int i = 0; i < c.rules; ++i) {
      xml::Element& rule = node(*whole_style, "Rule");
      fill_rule(rule, i, c.filtered, c.linked);
      // The whole tree gets the range written into each rule directly, while the writer gets it
      // once through scale_rules; the two texts must still match.
      if (c.scaled) write_scale_range(rule, range);
    }

    TempDir folder;
    xml::Element* streamed_style = nullptr;
    auto streamed = skeleton(streamed_style);
    testing::LayerRun run(folder.path());
    DocumentWriter document(*streamed, *streamed_style, "k", run.context());
    if (c.scaled) document.scale_rules(&range);
    for (int i = 0; i < c.rules; ++i) fill_rule(document.add(), i, c.filtered, c.linked);
    // The document is committed before the run, and k.sld is only read after both commits.
    document.commit();
    run.commit();

    const std::string expected = document_text(*whole);
    const std::string written = read_text(folder / "k.sld");
    // Sizes are compared first, so a mismatch in a 6,000-rule text reports lengths rather than
    // printing both strings; the full check prints just the first 400 characters.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << written.substr(0, 400);
    // The folder must end up holding only k.sld, so the scratch file used by the large cases has
    // to be removed.
    std::vector<fs::path> files(fs::directory_iterator(folder.path()), fs::directory_iterator());
    EXPECT_EQ(files, std::vector<fs::path>{folder / "k.sld"});
  }
}

// Rules with no symbolizer ("empty", the else rule and "empty label") are kept with no extensions
// or with "scales", but left out when "markers" is on, alone or within "all". The rule with a
// PolygonSymbolizer is kept in every case.
TEST(DocumentWriter, RulesWithoutSymbolizerAreLeftOutWhenSymbolLayersAreDrawn) {
  struct Case {
    const char* extensions;
    const char* written;  // the titles of the rules written, "|" between styles
  };
  const Case cases[] = {
      {"", "| drawn empty else| empty label"},
      {"scales", "| drawn empty else| empty label"},
      {"markers", "| drawn"},
      {"all", "| drawn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extensions);
    TempDir folder;
    xml::Element* feature_style = nullptr;
    auto root = skeleton(feature_style);
    testing::LayerRun run(folder.path(), Extensions::parse(c.extensions));
    DocumentWriter document(*root, *feature_style, "k", run.context());
    fill_rule(document.add(), 0, -1, -1);
    node(document.add(), "Title", "empty");
    xml::Element& else_rule = document.add();
    node(else_rule, "Title", "else");
    node(else_rule, "ElseFilter");
    // An else rule that is left out leaves no else rule in its style.
    EXPECT_EQ(document.has_else_rule(),
              std::string_view(c.written).find("else") != std::string::npos);
    document.next_feature_style();
    node(document.add(), "Title", "empty label");
    document.commit();
    run.commit();
    // Each style as "|", each rule title after it.
    const std::string written = read_text(folder / "k.sld");
    std::string titles;
    // Reading starts at the first FeatureTypeStyle so that the UserStyle's own quoted title is not
    // counted.
    std::istringstream lines(written.substr(written.find("<FeatureTypeStyle")));
    for (std::string line; std::getline(lines, line);) {
      line.erase(0, line.find_first_not_of(' '));
      if (line.starts_with("<FeatureTypeStyle")) titles += "|";
      if (line.starts_with("<Title>Class 0")) titles += " drawn";
      // fill_rule titles begin with "Class" and are recorded as " drawn" instead, so only the
      // other titles are copied; substr(7, ...) skips the seven characters of "<Title>".
      if (line.starts_with("<Title>") && !line.starts_with("<Title>Class")) {
        titles += ' ';
        titles += line.substr(7, line.find("</Title>") - 7);
      }
    }
    EXPECT_EQ(titles, c.written) << written;
  }
}

// A rule takes the scale range that is set when it is finished. The "renderer" rule gets
// MinScaleDenominator 500 even though scale_rules(nullptr) is called before the next add(), so
// add() finishes the previous rule. The "label" rule gets no scale element.
TEST(DocumentWriter, ScaleRangeReachesOnlyTheRulesFinishedWhileSet) {
  TempDir folder;
  xml::Element* feature_style = nullptr;
  auto root = skeleton(feature_style);
  const json::Value minimum = 500;
  const ScaleRange range{&minimum, nullptr};
  testing::LayerRun run(folder.path());
  DocumentWriter document(*root, *feature_style, "k", run.context());
  document.scale_rules(&range);
  node(document.add(), "Title", "renderer");
  document.scale_rules(nullptr);
  node(document.add(), "Title", "label");
  document.commit();
  run.commit();
  const std::string written = read_text(folder / "k.sld");
  EXPECT_NE(written.find("<Title>renderer</Title>\n          <MinScaleDenominator>500<"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("<Title>label</Title>\n        </Rule>"), std::string::npos) << written;
}

TEST(DocumentWriter, FeatureTypeStylesFollowEachOtherAndARewindDropsALayer) {
  // Rules per layer: a layer of `dropped` rules is rewound between the two kept ones, and a
  // layer without rules opens no FeatureTypeStyle. 3,000 rules pass the scratch file's limit.
  struct Layers {
    const char* name;
    int first;
    int dropped;
    int second;
  };
  const Layers cases[] = {
      {"small", 2, 3, 1},
      {"the dropped layer reaches the scratch file", 2, 6000, 3},
      {"the first layer reaches the scratch file", 6000, 6000, 3},
      {"a dropped layer without rules", 1, 0, 1},
  };
  for (const Layers& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Element* whole_style = nullptr;
    auto whole = skeleton(whole_style);
    // The root's first child is NamedLayer and its first child is UserStyle, where the whole
    // tree's second FeatureTypeStyle is appended.
    xml::Element& user_style = *whole->children()[0]->children()[0];
    node(*whole_style, "Title", "first");
    for (int i = 0; i < c.first; ++i) fill_rule(node(*whole_style, "Rule"), i, 0, 1);
    xml::Element& second_style = node(user_style, "FeatureTypeStyle");
    node(second_style, "Title", "second");
    for (int i = 0; i < c.second; ++i) fill_rule(node(second_style, "Rule"), i, 0, 1);

    TempDir folder;
    xml::Element* streamed_style = nullptr;
    auto streamed = skeleton(streamed_style);
    testing::LayerRun run(folder.path());
    DocumentWriter document(*streamed, *streamed_style, "k", run.context());
    // The skeleton's FeatureTypeStyle has no rules yet, and the expected tree holds a single style
    // titled "first" there, so this call titles the existing style rather than opening another.
    document.next_feature_style("first");
    for (int i = 0; i < c.first; ++i) fill_rule(document.add(), i, 0, 1);
    // mark records the position before the dropped style opens. rewind(start) removes that style
    // and all its rules, including any already moved to the scratch file in the large cases.
    const std::uint64_t start = document.mark();
    document.next_feature_style("dropped");
    for (int i = 0; i < c.dropped; ++i) fill_rule(document.add(), i, 0, 1);
    document.rewind(start);
    // "empty" gets no rules, so no FeatureTypeStyle appears for it; "second" follows straight
    // after the first in the expected text.
    document.next_feature_style("empty");
    document.next_feature_style("second");
    for (int i = 0; i < c.second; ++i) fill_rule(document.add(), i, 0, 1);
    document.commit();
    run.commit();

    const std::string expected = document_text(*whole);
    const std::string written = read_text(folder / "k.sld");
    EXPECT_TRUE(written == expected) << written.substr(0, 2000);
  }
}

TEST(DocumentWriter, KnowsWhetherTheCurrentFeatureTypeStyleHoldsAnElseRule) {
  TempDir folder;
  xml::Element* feature_style = nullptr;
  auto root = skeleton(feature_style);
  testing::LayerRun run(folder.path());
  DocumentWriter document(*root, *feature_style, "k", run.context());
  node(document.add(), "Title", "class");
  EXPECT_FALSE(document.has_else_rule());
  node(document.add(), "ElseFilter");
  EXPECT_TRUE(document.has_else_rule()) << "the rule in progress";
  node(document.add(), "Title", "after the default rule");
  EXPECT_TRUE(document.has_else_rule()) << "a finished rule";
  document.next_feature_style();
  EXPECT_FALSE(document.has_else_rule()) << "a new style, still without rules";
  node(document.add(), "Title", "label");
  EXPECT_FALSE(document.has_else_rule()) << "a new style with a rule";

  // A layer's query writes the rule of all other values as a filter.
  LayerQuery query(*SqlFilter::parse("LEVEL = 1"));
  document.next_feature_style();
  document.query_rules(&query);
  node(document.add(), "ElseFilter");
  EXPECT_FALSE(document.has_else_rule()) << "in progress under a query";
  document.query_rules(nullptr);
  EXPECT_FALSE(document.has_else_rule()) << "finished under a query";
}

// Leaving the scope without commit must keep k.sld as "earlier" and remove the scratch file that
// the 6,000 rules spilled to, leaving k.sld as the only file.
TEST(DocumentWriter, WithoutCommitLeavesTheEarlierFileAndNoOther) {
  TempDir folder;
  write_text(folder / "k.sld", "earlier");
  {
    xml::Element* feature_style = nullptr;
    auto root = skeleton(feature_style);
    testing::LayerRun run(folder.path());
    DocumentWriter document(*root, *feature_style, "k", run.context());
    for (int i = 0; i < 6000; ++i) fill_rule(document.add(), i, 7, 8);
  }
  EXPECT_EQ(read_text(folder / "k.sld"), "earlier");
  std::vector<fs::path> files(fs::directory_iterator(folder.path()), fs::directory_iterator());
  EXPECT_EQ(files, std::vector<fs::path>{folder / "k.sld"});
}

}  // namespace
}  // namespace stylvane::sld
