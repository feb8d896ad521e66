/*
 * Tests report_page, which renders the HTML conversion report from a manifest array, run facts and
 * a ReportSources that supplies output-folder files and font state. The fake source serves
 * roads.sld and a broken document from memory and throws for one name. The manifest mixes hostile
 * text, missing and locked documents, a scheme-like file name, two entries sharing roads.sld, and
 * skipped and unsupported entries. The tests check well-formedness and escaping, the counts and
 * entry order, the rule tables with their unreadable-document rows, and the font table.
 */
#include "report/page.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "report/report_support.hpp"
#include "support/support.hpp"
#include "xml/parser.hpp"

namespace stylvane::report {
namespace {

using testing::occurrences;
using testing::parse_json;

// An output folder in memory; "Verdana" is the one font installed.
class FakeSources final : public ReportSources {
 public:
  // Keyed with std::less<> so that find takes the string_view name without building a string.
  std::map<std::string, std::string, std::less<>> files;

  std::optional<std::string> file(std::string_view name) override {
    // Throwing here, rather than returning nullopt, lets the tests check a read error apart from a
    // missing file.
    if (name == "locked.sld") {
      throw std::filesystem::filesystem_error("cannot read file", std::error_code());
    }
    auto found = files.find(name);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  sld::FontPlace font(std::string_view family) override {
    return family == "Verdana" ? sld::FontPlace::INSTALLED : sld::FontPlace::MISSING;
  }
};

constexpr const char* ROADS = R"(<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" xmlns:ogc="http://www.opengis.net/ogc" version="1.0.0">
  <NamedLayer><Name>roads</Name><UserStyle><Name>vemo_roads</Name>
    <FeatureTypeStyle>
      <Rule><Title>Main &lt;roads&gt;</Title>
        <ogc:Filter><ogc:PropertyIsEqualTo><ogc:PropertyName>KIND</ogc:PropertyName><ogc:Literal>a&amp;b</ogc:Literal></ogc:PropertyIsEqualTo></ogc:Filter>
        <LineSymbolizer><Stroke><CssParameter name="stroke">#ff0000</CssParameter></Stroke></LineSymbolizer>
      </Rule>
      <Rule><ElseFilter /><LineSymbolizer /></Rule>
    </FeatureTypeStyle>
    <FeatureTypeStyle>
      <Rule><TextSymbolizer><Label><ogc:PropertyName>NAME</ogc:PropertyName></Label>
        <Font><CssParameter name="font-family">Verdana</CssParameter><CssParameter name="font-family">Missing Sans</CssParameter></Font>
      </TextSymbolizer></Rule>
    </FeatureTypeStyle>
  </UserStyle></NamedLayer>
</StyledLayerDescriptor>)";

// Gone has no status, Sneaky names a javascript: file, and Roads and Lines both use roads.sld, so
// its rules and fonts appear under both. There are three warnings in all.
constexpr const char* MANIFEST = R"json([
  {"dataset": "Roads <script>alert(1)</script>", "file": "roads.sld", "style": "vemo_roads",
   "origin": "ArcGIS Pro LYRX layer renderer", "status": "converted",
   "warnings": ["Label class <b>x</b> dropped & gone"]},
  {"dataset": "Broken", "file": "broken.sld", "status": "converted", "warnings": []},
  {"dataset": "Gone", "file": "gone.sld", "warnings": []},
  {"dataset": "Locked", "file": "locked.sld", "status": "converted", "warnings": []},
  {"dataset": "Sneaky", "file": "javascript:alert(1)", "status": "converted", "warnings": []},
  {"dataset": "Lines", "file": "roads.sld", "status": "converted", "warnings": []},
  {"dataset": "Parcels", "file": null, "style": null, "origin": "ArcGIS Pro LYRX layer",
   "status": "skipped", "warnings": ["No saved 2D renderer was found in the LYRX layer definition."]},
  {"dataset": "Raster", "file": null, "status": "unsupported", "warnings": ["Layer type x"]}
])json";

std::string page(FakeSources& sources) {
  json::Value manifest = parse_json(MANIFEST);
  // 86400 * 365 seconds after the epoch is 1971-01-01T00:00:00Z, the time the escaping test looks
  // for.
  RunFacts facts{"city <1>.aprx",
                 std::chrono::system_clock::time_point(std::chrono::seconds(86400 * 365)),
                 {"hatches", "report"}};
  return report_page(manifest.array(), facts, sources);
}

FakeSources folder() {
  FakeSources sources;
  sources.files["roads.sld"] = ROADS;
  // An unclosed document, so that this entry yields a parse error row while roads.sld reads.
  sources.files["broken.sld"] = "<StyledLayerDescriptor><Rule>";
  return sources;
}

// The page without its document type declaration, which the XML parser refuses.
xml::Document parsed(const std::string& text) {
  const std::string doctype = "<!DOCTYPE html>\n";
  EXPECT_TRUE(text.starts_with(doctype));
  return xml::parse_document(std::string_view(text).substr(doctype.size()));
}

TEST(ReportPage, IsWellFormedAndEscapesEveryText) {
  FakeSources sources = folder();
  std::string text = page(sources);
  // Parsing the rest as XML shows the page is well-formed, which an unescaped & from the warning
  // text would break.
  ASSERT_NO_THROW(parsed(text));
  EXPECT_EQ(text.find("<script"), std::string::npos);
  EXPECT_EQ(text.find("<b>"), std::string::npos);
  EXPECT_NE(text.find("Roads &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(text.find("<li>Label class &lt;b&gt;x&lt;/b&gt; dropped &amp; gone</li>"),
            std::string::npos);
  EXPECT_NE(text.find("<title>Conversion report: city &lt;1&gt;.aprx</title>"), std::string::npos);
  EXPECT_NE(text.find("<time datetime=\"1971-01-01T00:00:00Z\">1971-01-01 00:00:00 UTC</time>"),
            std::string::npos);
  EXPECT_NE(text.find("<dt>Extensions</dt><dd>hatches, report</dd>"), std::string::npos);
  // A file name never becomes a URL of its own: ':' is percent-encoded.
  EXPECT_NE(text.find("<a href=\"javascript%3Aalert%281%29\">javascript:alert(1)</a>"),
            std::string::npos);
  EXPECT_EQ(text.find("href=\"javascript:"), std::string::npos);
  // Every link stays in the page or the output folder: no scheme, no folder.
  for (std::size_t at = text.find("href=\""); at != std::string::npos;
       at = text.find("href=\"", at + 1)) {
    // at + 6 skips href=" and the value runs to the next double quote.
    std::string value = text.substr(at + 6, text.find('"', at + 6) - at - 6);
    EXPECT_EQ(value.find_first_of(":/"), std::string::npos) << value;
  }
}

TEST(ReportPage, CountsEntriesAndShowsEachInOrder) {
  FakeSources sources = folder();
  // The six converted entries are Roads, Broken, Gone, Locked, Sneaky and Lines; Parcels is
  // skipped and Raster unsupported.
  std::string text = page(sources);
  // An entry without status counts as converted, as in the window.
  EXPECT_NE(text.find("<li><strong>6</strong> converted</li>\n<li><strong>1</strong> "
                      "unsupported</li>\n<li><strong>1</strong> skipped</li>\n<li><strong>3"
                      "</strong> warnings</li>"),
            std::string::npos);
  // Each search starts where the previous section was found, so the sections must run from layer-1
  // to layer-8 in manifest order.
  std::size_t at = 0;
  for (int layer = 1; layer <= 8; ++layer) {
    std::size_t next =
        text.find("<section class=\"layer\" id=\"layer-" + std::to_string(layer) + "\">", at);
    ASSERT_NE(next, std::string::npos) << layer;
    at = next;
  }
  // A skipped entry carries the review status class.
  EXPECT_NE(text.find("<h2>Parcels<span class=\"status review\">skipped</span></h2>"),
            std::string::npos);
  EXPECT_NE(text.find("<dt>Document</dt><dd><a href=\"roads.sld\">roads.sld</a></dd>"),
            std::string::npos);
}

TEST(ReportPage, ListsEveryRuleAndSaysWhichDocumentsCannotBeRead) {
  FakeSources sources = folder();
  std::string text = page(sources);
  // Three rules in each of the two entries of roads.sld, under two style headings each.
  EXPECT_EQ(occurrences(text, "<tr class=\"rule\">"), 6u);
  EXPECT_EQ(occurrences(text, "<th colspan=\"4\">Feature type style 1 of 2</th>"), 2u);
  EXPECT_NE(text.find("<td>Main &lt;roads&gt;</td><td class=\"filter\"><code>KIND = "
                      "'a&amp;b'</code></td><td>all scales</td></tr>"),
            std::string::npos);
  EXPECT_NE(text.find("<code>all other values</code>"), std::string::npos);
  // The label rule has neither title nor filter, so both cells show quiet placeholder text, and
  // its label property follows the title.
  EXPECT_NE(text.find("<span class=\"quiet\">untitled</span><div class=\"label\">Label: NAME"
                      "</div></td><td class=\"filter\"><span class=\"quiet\">every feature"),
            std::string::npos);
  // The row gives the file name before the parser's message, whose remaining text is not pinned
  // here.
  EXPECT_NE(text.find("<tr class=\"unreadable\"><td colspan=\"4\">The document broken.sld could "
                      "not be read: broken.sld: "),
            std::string::npos);
  // A file absent from the folder and a thrown filesystem_error each get their own reason; the
  // second quotes the exception's message.
  EXPECT_NE(text.find("The document gone.sld could not be read: it is not in the output folder"),
            std::string::npos);
  EXPECT_NE(text.find("The document locked.sld could not be read: filesystem error: cannot read "
                      "file"),
            std::string::npos);
}

TEST(ReportPage, ListsTheFontsWithTheirLayersAndWhetherTheyAreInstalled) {
  FakeSources sources = folder();
  std::string text = page(sources);
  // Each font lists the entries using it in manifest order, here both users of roads.sld, and
  // FakeSources makes only Verdana installed.
  EXPECT_NE(text.find("<tr><td style=\"font-family: 'Verdana', sans-serif\">Verdana</td><td>"
                      "Roads &lt;script&gt;alert(1)&lt;/script&gt;, Lines</td><td "
                      "class=\"installed\">installed</td></tr>\n<tr><td style=\"font-family: "
                      "'Missing Sans', sans-serif\">Missing Sans</td><td>Roads &lt;script&gt;"
                      "alert(1)&lt;/script&gt;, Lines</td><td class=\"missing\">not installed"
                      "</td></tr>"),
            std::string::npos);

  // With no files every document is unreadable, so no font is found and a quiet note says so.
  FakeSources empty;
  EXPECT_NE(page(empty).find("<p class=\"quiet\">The documents name no font.</p>"),
            std::string::npos);
}

}  // namespace
}  // namespace stylvane::report
