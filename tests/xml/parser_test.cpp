#include "xml/parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace stylvane::xml {
namespace {

// The tree as one line: {namespace}local, attributes in brackets, then text or children.
std::string outline(const Element& element) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "{" + string.
  std::string out = "{";
  out += element.name().ns;
  out += '}';
  out += element.name().local;
  for (const Attribute& attribute : element.attributes()) {
    out += " [{";
    out += attribute.name.ns;
    out += '}';
    out += attribute.name.local;
    out += '=';
    out += attribute.value;
    out += ']';
  }
  if (element.text()) {
    out += " \"";
    out += *element.text();
    out += '"';
  }
  if (!element.children().empty()) {
    out += " (";
    for (const auto& child : element.children()) out += outline(*child) + " ";
    out += ")";
  }
  return out;
}

std::string parse_error(std::string_view text, std::string_view source = {}) {
  try {
    parse_document(text, source);
  } catch (const ParseError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ParseDocument, NamesCarryTheirNamespacesAndAttributesKeepTheirOrder) {
  Document document = parse_document(
      "<?xml version='1.0' encoding='utf-8'?>\n"
      "<StyledLayerDescriptor xmlns=\"http://www.opengis.net/sld\" "
      "xmlns:ogc=\"http://www.opengis.net/ogc\" xmlns:x=\"http://www.w3.org/1999/xlink\" "
      "version=\"1.0.0\">\n"
      "  <Rule>\n"
      "    <Title>A &amp; B<![CDATA[ <c> ]]></Title>\n"
      "    <ogc:Filter />\n"
      "    <OnlineResource x:type=\"simple\" x:href=\"a.png\" name=\"n\" />\n"
      "    <Empty></Empty>\n"
      "    <Blank> </Blank>\n"
      "    <Mixed>before<Inner>in</Inner>after</Mixed>\n"
      "  </Rule>\n"
      "</StyledLayerDescriptor>");
  EXPECT_EQ(outline(document.root()),
            "{http://www.opengis.net/sld}StyledLayerDescriptor [{}version=1.0.0] ("
            "{http://www.opengis.net/sld}Rule ("
            "{http://www.opengis.net/sld}Title \"A & B <c> \" "
            "{http://www.opengis.net/ogc}Filter "
            "{http://www.opengis.net/sld}OnlineResource [{http://www.w3.org/1999/xlink}type=simple]"
            " [{http://www.w3.org/1999/xlink}href=a.png] [{}name=n] "
            "{http://www.opengis.net/sld}Empty "
            "{http://www.opengis.net/sld}Blank \" \" "
            "{http://www.opengis.net/sld}Mixed ({http://www.opengis.net/sld}Inner \"in\" ) ) )");
}

TEST(ParseDocument, NamespacesOutliveAMoveOfTheDocument) {
  Document first = parse_document("<a xmlns=\"urn:a\"><b xmlns=\"urn:b\"/></a>");
  Document moved = std::move(first);
  EXPECT_EQ(outline(moved.root()), "{urn:a}a ({urn:b}b )");
}

TEST(ParseDocument, ReadsUtf16WithAByteOrderMark) {
  std::string text = std::string("\xFF\xFE", 2);
  for (char c : std::string_view("<a>\xE9</a>")) {
    text += c == '\xE9' ? std::string("\xE9\0", 2) : std::string{c, '\0'};
  }
  EXPECT_EQ(outline(parse_document(text).root()), "{}a \"\xC3\xA9\"");
}

TEST(ParseDocument, RefusesWhatIsNotAWellFormedDocumentOfItsOwn) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "no element found at line 1, column 1"},
      {"<a><b></a>", "mismatched tag at line 1, column 9"},
      {"<a/><b/>", "junk after document element at line 1, column 5"},
      {"<p:a/>", "unbound prefix at line 1, column 1"},
      {"<a>&ext;</a>", "undefined entity at line 1, column 4"},
      {"<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>&ext;</a>",
       "document type declarations are not allowed at line 1, column 40"},
      {"<!DOCTYPE a [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;\">]><a>&y;</a>",
       "document type declarations are not allowed at line 1, column 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_error(c.text), c.message);
  }
  EXPECT_EQ(parse_error("<a>", "roads.sld"), "roads.sld: no element found at line 1, column 4");
}

TEST(ParseDocument, RefusesNestingDeeperThanTheLimit) {
  auto nested = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<a>";
    for (std::size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
  };
  EXPECT_NO_THROW(parse_document(nested(MAX_ELEMENT_DEPTH)));
  EXPECT_EQ(parse_error(nested(MAX_ELEMENT_DEPTH + 1)),
            "elements are nested more than 1000 levels deep at line 1, column 3001");
  // A million levels end in the same refusal, not in a crash.
  EXPECT_EQ(parse_error(nested(1000000)),
            "elements are nested more than 1000 levels deep at line 1, column 3001");
}

}  // namespace
}  // namespace stylvane::xml
