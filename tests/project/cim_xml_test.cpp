#include "project/cim_xml.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter.hpp"
#include "json/access.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "support/support.hpp"

namespace stylvane::project {
namespace {

std::filesystem::path cases_dir() {
  return testing::source_dir() / "tests" / "project" / "cim_xml";
}

std::string json_text(const json::Value& value) {
  std::string text;
  json::write(text, value);
  return text;
}

std::string refusal(std::string_view xml) {
  try {
    read_cim_xml(xml);
  } catch (const CimXmlError& error) {
    return error.what();
  }
  return "no error";
}

std::string nested(std::size_t depth, std::string_view innermost = "") {
  std::string xml;
  for (std::size_t i = 0; i < depth; ++i) xml += "<a>";
  xml += innermost;
  for (std::size_t i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

// Every tests/project/cim_xml/{case}.xml reads into the value of {case}.json, compared as
// written JSON text so that NaN compares equal and a mismatch shows where.
TEST(CimXml, ReadsEveryCaseIntoItsJsonForm) {
  const std::vector<std::filesystem::path> cases =
      testing::files_with_extension(cases_dir(), ".xml");
  ASSERT_FALSE(cases.empty());
  for (const std::filesystem::path& xml : cases) {
    SCOPED_TRACE(xml.filename().string());
    std::filesystem::path expected = xml;
    expected.replace_extension(".json");
    EXPECT_EQ(json_text(read_cim_xml(testing::read_text(xml))),
              json_text(testing::parse_json(testing::read_text(expected))));
  }
}

TEST(CimXml, RepeatedMemberKeepsItsFirstPlaceInLargeObjects) {
  // More members than the linear scan covers, so the repeat is found through the index.
  std::string xml = R"(<O xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:type="t:O">)";
  json::Value expected(json::Object{{"type", "O"}});
  for (int i = 0; i < 40; ++i) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "<M" + string.
    const std::string number = std::to_string(i);
    xml.append("<M").append(number).append(">").append(number).append("</M").append(number);
    xml += '>';
    std::string name = "m";
    name += number;
    expected.set(std::move(name), i);
  }
  xml += "<Type>T</Type><M3>three</M3></O>";
  expected.set("type", "T");
  expected.set("m3", "three");
  EXPECT_EQ(read_cim_xml(xml), expected);
}

TEST(CimXml, AcceptsNestingUpToTheJsonLimit) {
  json::Value value = read_cim_xml(nested(json::MAX_JSON_NESTING));
  std::size_t depth = 1;
  for (const json::Value* v = &value; v->is_object(); v = v->find("a")) ++depth;
  EXPECT_EQ(depth, json::MAX_JSON_NESTING);
}

TEST(CimXml, RefusesWhatIsNotAReadableDocument) {
  struct Case {
    std::string what;
    std::string xml;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "no element found at line 1, column 1"},
      {"mismatched tags", "<a><b></a>", "mismatched tag at line 1, column 9"},
      {"truncated", "<a><b>text", "no element found at line 1, column 11"},
      {"truncated tag", "<a><b", "unclosed token at line 1, column 4"},
      {"undeclared entity", "<a>&ent;</a>", "undefined entity at line 1, column 4"},
      {"document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
       "document type declarations are not allowed at line 1, column 13"},
      {"invalid UTF-8", "<a>\xC3\x28</a>", "not well-formed (invalid token) at line 1, column 4"},
      {"too deep", nested(json::MAX_JSON_NESTING + 1),
       "elements are nested more than 1000 levels deep at line 1, column 3001"},
      // The parser still reports the end of an empty element refused at its start.
      {"too deep, empty", nested(json::MAX_JSON_NESTING, "<b/>"),
       "elements are nested more than 1000 levels deep at line 1, column 3001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal(c.xml), c.message);
  }
}

// A real layer saved by the desktop program as XML (a unique-value renderer whose vector
// markers have curve rings with circular arcs), shortened: it converts like its JSON form.
TEST(CimXml, RealLayerConverts) {
  const json::Value layer = read_cim_xml(testing::read_text(
      testing::source_dir() / "tests" / "project" / "cim_xml_layer" / "wire_pedestal.xml"));
  const json::Value& connection =
      json::object_member(json::object_member(layer, "featureTable"), "dataConnection");
  EXPECT_EQ(json::text_or_empty(connection, "workspaceFactory"), "FileGDB");
  const std::string dataset(json::text_or_empty(connection, "dataset"));
  EXPECT_EQ(dataset, "StructureJunction");

  testing::TempDir out;
  const ManifestEntry entry = convert(dataset, layer, out.path());
  EXPECT_EQ(json::text_or_empty(entry, "status"), "converted");
  const std::string sld = testing::read_text(out / "structurejunction.sld");
  EXPECT_NE(sld.find("<Title>Pedestal</Title>"), std::string::npos) << sld;
  bool arc = false;
  for (const std::filesystem::path& svg : testing::files_with_extension(out.path(), ".svg")) {
    arc = arc || testing::read_text(svg).find(" A ") != std::string::npos;
  }
  EXPECT_TRUE(arc);
}

}  // namespace
}  // namespace stylvane::project
