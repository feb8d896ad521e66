/*
 * Checks read_legend and rule_fonts against one SLD document with two feature type styles.
 * read_legend gives one LegendStyle per FeatureTypeStyle in document order, each with a title
 * (empty when the style has none) and its rules. Each rule carries a title, a scale range text,
 * the label property and a pointer back to the rule element, and rule_fonts lists the font
 * families named under that element.
 */
#include "report/legend.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/parser.hpp"

namespace stylvane::report {
namespace {

// Two feature type styles, as a document of merged layers or with labels of their own holds.
constexpr const char* DOCUMENT = R"(<StyledLayerDescriptor xmlns="http://www.opengis.net/sld"
    xmlns:ogc="http://www.opengis.net/ogc" version="1.0.0">
  <NamedLayer><Name>towns</Name><UserStyle><Name>vemo_towns</Name>
    <FeatureTypeStyle>
      <Rule><Name>r1</Name><Title>Small</Title>
        <MinScaleDenominator>1000</MinScaleDenominator>
        <MaxScaleDenominator>250000.0</MaxScaleDenominator>
        <PointSymbolizer><Graphic><Mark><WellKnownName>ttf://Wingdings#0x41</WellKnownName></Mark></Graphic></PointSymbolizer>
      </Rule>
      <Rule><Name>only a name</Name><MinScaleDenominator>1500.5</MinScaleDenominator></Rule>
    </FeatureTypeStyle>
    <FeatureTypeStyle><Title>Labels</Title>
      <Rule><MaxScaleDenominator>50000</MaxScaleDenominator>
        <TextSymbolizer><Label><ogc:PropertyName>TOWN_NAME</ogc:PropertyName></Label>
          <Font><CssParameter name="font-family">Verdana</CssParameter>
            <CssParameter name="font-family"><ogc:PropertyName>FontName</ogc:PropertyName></CssParameter>
            <CssParameter name="font-family">DejaVu Sans</CssParameter></Font>
        </TextSymbolizer>
        <TextSymbolizer><Font><CssParameter name="font-family">Verdana</CssParameter></Font></TextSymbolizer>
      </Rule>
      <Rule />
    </FeatureTypeStyle>
  </UserStyle></NamedLayer>
</StyledLayerDescriptor>)";

TEST(Legend, ListsTheRulesOfEveryFeatureTypeStyleInOrder) {
  xml::Document document = xml::parse_document(DOCUMENT);
  std::vector<LegendStyle> styles = read_legend(document.root());
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0].title, "");
  EXPECT_EQ(styles[1].title, "Labels");
  ASSERT_EQ(styles[0].rules.size(), 2u);
  ASSERT_EQ(styles[1].rules.size(), 2u);

  const LegendRule& small = styles[0].rules[0];
  EXPECT_EQ(small.title, "Small");
  // Whole denominators print with thousands separators (1000 gives 1:1,000, 250000.0 gives
  // 1:250,000), while 1500.5 stays as written. A minimum alone reads "from", a maximum alone "up
  // to", and neither gives "all scales".
  EXPECT_EQ(small.scales, "1:1,000 to 1:250,000");
  EXPECT_EQ(small.label, "");
  // A rule without a Title takes its Name instead.
  EXPECT_EQ(styles[0].rules[1].title, "only a name");
  EXPECT_EQ(styles[0].rules[1].scales, "from 1:1500.5");
  const LegendRule& labels = styles[1].rules[0];
  EXPECT_EQ(labels.title, "");
  EXPECT_EQ(labels.scales, "up to 1:50,000");
  EXPECT_EQ(labels.label, "TOWN_NAME");
  EXPECT_EQ(styles[1].rules[1].scales, "all scales");

  EXPECT_EQ(rule_fonts(*small.rule), std::vector<std::string>{"Wingdings"});
  EXPECT_EQ(rule_fonts(*labels.rule), (std::vector<std::string>{"Verdana", "DejaVu Sans"}));
  EXPECT_TRUE(rule_fonts(*styles[1].rules[1].rule).empty());
}

}  // namespace
}  // namespace stylvane::report
