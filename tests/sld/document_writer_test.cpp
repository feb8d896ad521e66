#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "sld/document.hpp"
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
  const ScaleRange range{&minimum, &maximum};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Element* whole_style = nullptr;
    auto whole = skeleton(whole_style);
    for (int i = 0; i < c.rules; ++i) {
      xml::Element& rule = node(*whole_style, "Rule");
      fill_rule(rule, i, c.filtered, c.linked);
      if (c.scaled) write_scale_range(rule, range);
    }

    TempDir folder;
    xml::Element* streamed_style = nullptr;
    auto streamed = skeleton(streamed_style);
    testing::LayerRun run(folder.path());
    DocumentWriter document(*streamed, *streamed_style, "k", run.context());
    if (c.scaled) document.scale_rules(&range);
    for (int i = 0; i < c.rules; ++i) fill_rule(document.add(), i, c.filtered, c.linked);
    document.commit();
    run.commit();

    const std::string expected = document_text(*whole);
    const std::string written = read_text(folder / "k.sld");
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << written.substr(0, 400);
    std::vector<fs::path> files(fs::directory_iterator(folder.path()), fs::directory_iterator());
    EXPECT_EQ(files, std::vector<fs::path>{folder / "k.sld"});
  }
}

TEST(DocumentWriter, WritesFeatureTypeStylesInOrderAsTheWholeTreeWould) {
  // Rules per FeatureTypeStyle after the skeleton's; a style begun without rules is not
  // written (SLD wants at least one), and a named one carries its name before its rules.
  struct Styles {
    const char* name;
    std::vector<int> rules;
    bool named;
  };
  const std::vector<Styles> cases{
      {"labels after the renderer", {2, 1}, false},
      {"named styles, one begun without rules", {1, 0, 3}, true},
      {"a style begun last without rules", {2, 0}, true},
      {"nothing in the first, many in the second", {0, 6000}, false},
  };
  for (const Styles& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Element* whole_style = nullptr;
    auto whole = skeleton(whole_style);
    xml::Element& whole_user_style = *whole->children().front()->children().front();
    TempDir folder;
    xml::Element* streamed_style = nullptr;
    auto streamed = skeleton(streamed_style);
    if (c.named) {
      node(*whole_style, "Name", "style 0");
      node(*streamed_style, "Name", "style 0");
    }
    testing::LayerRun run(folder.path());
    DocumentWriter document(*streamed, *streamed_style, "k", run.context());
    int i = 0;
    for (std::size_t s = 0; s < c.rules.size(); ++s) {
      xml::Element* style = whole_style;
      if (s > 0) {
        xml::Element& next = document.next_feature_style();
        if (c.rules[s] > 0) style = &node(whole_user_style, "FeatureTypeStyle");
        if (c.named) {
          node(next, "Name", "style " + std::to_string(s));
          if (c.rules[s] > 0) node(*style, "Name", "style " + std::to_string(s));
        }
      }
      for (int r = 0; r < c.rules[s]; ++r, ++i) {
        fill_rule(node(*style, "Rule"), i, 3, 4);
        fill_rule(document.add(), i, 3, 4);
      }
    }
    document.commit();
    run.commit();
    const std::string expected = document_text(*whole);
    const std::string written = read_text(folder / "k.sld");
    ASSERT_EQ(written.size(), expected.size()) << written.substr(0, 2000);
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
}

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
    std::istringstream lines(written.substr(written.find("<FeatureTypeStyle")));
    for (std::string line; std::getline(lines, line);) {
      line.erase(0, line.find_first_not_of(' '));
      if (line.starts_with("<FeatureTypeStyle")) titles += "|";
      if (line.starts_with("<Title>Class 0")) titles += " drawn";
      if (line.starts_with("<Title>") && !line.starts_with("<Title>Class")) {
        titles += " " + line.substr(7, line.find("</Title>") - 7);
      }
    }
    EXPECT_EQ(titles, c.written) << written;
  }
}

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
