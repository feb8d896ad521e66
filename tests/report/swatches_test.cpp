#include "report/swatches.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "report/report_support.hpp"

namespace stylvane::report {
namespace {

using testing::occurrences;
using testing::sld_rule;

// The graphic files the tests' output folder holds.
std::optional<GraphicSize> lookup(std::string_view name) {
  static const std::map<std::string, GraphicSize, std::less<>> FILES{
      {"tile.svg", {20, 10}}, {"pin.png", {16, 32}}, {"a b#c.svg", {10, 10}}};
  auto found = FILES.find(name);
  if (found == FILES.end()) return std::nullopt;
  return found->second;
}

std::string swatch(std::string_view body) {
  xml::Document rule = sld_rule(body);
  SwatchPainter painter(lookup);
  std::string out;
  painter.draw(out, rule.root());
  return out;
}

std::string external(std::string_view href, std::string_view size) {
  return "<Graphic><ExternalGraphic><OnlineResource xlink:type=\"simple\" xlink:href=\"" +
         std::string(href) + "\" /><Format>image/svg+xml</Format></ExternalGraphic><Size>" +
         std::string(size) + "</Size></Graphic>";
}

TEST(Swatch, DrawsAPolygonWithItsFillAndDashedOutline) {
  std::string svg = swatch(
      "<PolygonSymbolizer><Fill><CssParameter name=\"fill\">#FFFFBE</CssParameter>"
      "<CssParameter name=\"fill-opacity\">0.5</CssParameter></Fill></PolygonSymbolizer>"
      "<LineSymbolizer><Stroke><CssParameter name=\"stroke\">#6e6e6e</CssParameter>"
      "<CssParameter name=\"stroke-width\">0.9333333333333332</CssParameter>"
      "<CssParameter name=\"stroke-dasharray\">5.333 2.667</CssParameter></Stroke>"
      "</LineSymbolizer>");
  EXPECT_NE(svg.find("<rect x=\"4\" y=\"4\" width=\"56\" height=\"24\" fill=\"#ffffbe\" "
                     "fill-opacity=\"0.5\" stroke=\"none\" />"),
            std::string::npos)
      << svg;
  // In a polygon rule, a line symbolizer outlines the polygon.
  EXPECT_NE(svg.find("<path d=\"M 4 4 H 60 V 28 H 4 Z\" fill=\"none\" stroke=\"#6e6e6e\" "
                     "stroke-opacity=\"1\" stroke-width=\"0.933\" stroke-dasharray=\"5.333 "
                     "2.667\""),
            std::string::npos)
      << svg;
}

TEST(Swatch, DrawsLinesInOrderAndGraphicStrokesOnTheirDashes) {
  std::string svg = swatch(
      "<LineSymbolizer><Stroke><CssParameter name=\"stroke\">#000000</CssParameter>"
      "<CssParameter name=\"stroke-width\">4</CssParameter></Stroke></LineSymbolizer>"
      "<LineSymbolizer><Stroke><CssParameter name=\"stroke\">#ffaa00</CssParameter>"
      "<CssParameter name=\"stroke-width\">2</CssParameter></Stroke>"
      "<PerpendicularOffset>3</PerpendicularOffset></LineSymbolizer>"
      "<LineSymbolizer><Stroke><GraphicStroke>" +
      external("tile.svg", "8") +
      "</GraphicStroke><CssParameter name=\"stroke-dasharray\">8 12</CssParameter>"
      "</Stroke></LineSymbolizer>");
  std::size_t black = svg.find("<path d=\"M 4 16 H 60\" fill=\"none\" stroke=\"#000000\"");
  std::size_t orange = svg.find("<path d=\"M 4 13 H 60\" fill=\"none\" stroke=\"#ffaa00\"");
  ASSERT_NE(black, std::string::npos) << svg;
  ASSERT_NE(orange, std::string::npos) << svg;
  EXPECT_LT(black, orange);
  // Dashes of 8 every 20 pixels from x 4 to 60: graphics centred at 8, 28 and 48, each 8
  // high and twice as wide as its drawing's view box.
  EXPECT_EQ(occurrences(svg,
                        "<image href=\"tile.svg\" x=\"-8\" y=\"-4\" width=\"16\" "
                        "height=\"8\""),
            3u)
      << svg;
  for (const char* centre : {"translate(8 16)", "translate(28 16)", "translate(48 16)"}) {
    EXPECT_NE(svg.find(centre), std::string::npos) << centre;
  }
}

// A dash offset of half a dash (as arrows along drainage lines are written) centres the first
// graphic on the line's start, although the offset is a little more than half the dash.
TEST(Swatch, StartsAGraphicStrokeAtItsDashOffset) {
  std::string svg =
      swatch("<LineSymbolizer><Stroke><GraphicStroke>" + external("tile.svg", "7.11111111111111") +
             "</GraphicStroke><CssParameter name=\"stroke-dasharray\">7.11111111111111 "
             "32.88888888888889</CssParameter><CssParameter name=\"stroke-dashoffset\">"
             "3.555555555555557</CssParameter></Stroke></LineSymbolizer>");
  EXPECT_EQ(occurrences(svg, "<image "), 2u) << svg;
  EXPECT_NE(svg.find("translate(4 16)"), std::string::npos);
  EXPECT_NE(svg.find("translate(44 16)"), std::string::npos);
}

TEST(Swatch, FillsPolygonsWithAPatternOfTheirGraphic) {
  std::string svg = swatch("<PolygonSymbolizer><Fill><GraphicFill>" + external("tile.svg", "6") +
                           "</GraphicFill></Fill></PolygonSymbolizer>"
                           "<PolygonSymbolizer><Fill><GraphicFill><Graphic><Mark>"
                           "<WellKnownName>shape://vertline</WellKnownName><Stroke>"
                           "<CssParameter name=\"stroke\">#0000a0</CssParameter></Stroke></Mark>"
                           "<Size>5</Size></Graphic></GraphicFill></Fill></PolygonSymbolizer>");
  EXPECT_NE(svg.find("<pattern id=\"swatch-pattern-0\" patternUnits=\"userSpaceOnUse\" "
                     "width=\"12\" height=\"6\">"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<image href=\"tile.svg\" x=\"-6\" y=\"-3\" width=\"12\" height=\"6\""),
            std::string::npos);
  EXPECT_NE(svg.find("<pattern id=\"swatch-pattern-1\" patternUnits=\"userSpaceOnUse\" "
                     "width=\"5\" height=\"5\">"),
            std::string::npos);
  EXPECT_NE(svg.find("<path d=\"M 0 -0.5 V 0.5\" transform=\"scale(5)\" "
                     "vector-effect=\"non-scaling-stroke\" fill=\"none\" stroke=\"#0000a0\""),
            std::string::npos);
  EXPECT_NE(svg.find("fill=\"url(#swatch-pattern-0)\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"url(#swatch-pattern-1)\""), std::string::npos);
}

TEST(Swatch, DrawsPointsAndFontMarks) {
  std::string svg = swatch("<PointSymbolizer>" + external("pin.png", "12") +
                           "</PointSymbolizer><PointSymbolizer><Graphic><Mark>"
                           "<WellKnownName>ttf://Wing'dings#0x41</WellKnownName><Fill>"
                           "<CssParameter name=\"fill\">#ff0000</CssParameter></Fill></Mark>"
                           "<Size>10</Size><Rotation>45</Rotation></Graphic></PointSymbolizer>");
  EXPECT_NE(svg.find("<image href=\"pin.png\" x=\"-3\" y=\"-6\" width=\"6\" height=\"12\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<g transform=\"translate(32 16) rotate(45)\"><text text-anchor=\"middle\" "
                     "dominant-baseline=\"central\" font-family=\"'Wing\\'dings', sans-serif\" "
                     "font-size=\"10\" fill=\"#ff0000\" fill-opacity=\"1\" stroke=\"none\">A"
                     "</text>"),
            std::string::npos)
      << svg;
}

TEST(Swatch, DrawsTextInItsFontWithItsHalo) {
  std::string svg = swatch(
      "<TextSymbolizer><Label><ogc:PropertyName>NAME</ogc:PropertyName></Label><Font>"
      "<CssParameter name=\"font-family\">Verdana</CssParameter>"
      "<CssParameter name=\"font-family\">DejaVu Sans</CssParameter>"
      "<CssParameter name=\"font-size\">12.0</CssParameter>"
      "<CssParameter name=\"font-style\">italic</CssParameter>"
      "<CssParameter name=\"font-weight\">bold</CssParameter></Font>"
      "<Halo><Radius>1.5</Radius><Fill><CssParameter name=\"fill\">#FFFFFF</CssParameter>"
      "</Fill></Halo><Fill><CssParameter name=\"fill\">#282828</CssParameter></Fill>"
      "</TextSymbolizer>");
  EXPECT_NE(svg.find("width=\"160\" height=\"40\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("font-family=\"'Verdana', 'DejaVu Sans', sans-serif\" font-size=\"12\" "
                     "font-style=\"italic\" font-weight=\"bold\" fill=\"#282828\" "
                     "fill-opacity=\"1\" stroke=\"#ffffff\" stroke-opacity=\"1\" "
                     "stroke-width=\"3\""),
            std::string::npos)
      << svg;
}

// Values from other runs' documents are checked, never copied into the page as they stand.
TEST(Swatch, RefusesWhatItCannotTrust) {
  std::string svg = swatch(
      "<PolygonSymbolizer><Fill><CssParameter name=\"fill\">red\" onload=\"alert(1)"
      "</CssParameter><CssParameter name=\"fill-opacity\">x</CssParameter></Fill>"
      "<Stroke><CssParameter name=\"stroke-width\">1e9</CssParameter>"
      "<CssParameter name=\"stroke-linecap\">url(#x)</CssParameter></Stroke>"
      "</PolygonSymbolizer><PointSymbolizer>" +
      external("../secret.svg", "8") + "</PointSymbolizer><PointSymbolizer>" +
      external("http://example.com/x.svg", "8") + "</PointSymbolizer><PointSymbolizer>" +
      external("javascript:alert(1)", "8") + "</PointSymbolizer><PointSymbolizer>" +
      external("a b#c.svg", "8") + "</PointSymbolizer>");
  EXPECT_EQ(svg.find("alert(1)\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("onload"), std::string::npos);
  EXPECT_EQ(svg.find("href=\"../"), std::string::npos);
  EXPECT_EQ(svg.find("href=\"http"), std::string::npos);
  EXPECT_EQ(svg.find("href=\"javascript"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#808080\" fill-opacity=\"1\""), std::string::npos);
  EXPECT_NE(svg.find("stroke-width=\"12\" stroke-linecap=\"butt\""), std::string::npos);
  EXPECT_EQ(occurrences(svg, "<title>Graphic not in the output folder: "), 3u);
  EXPECT_NE(svg.find("<image href=\"a%20b%23c.svg\""), std::string::npos);
}

}  // namespace
}  // namespace stylvane::report
