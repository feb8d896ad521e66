#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "converter.hpp"
#include "errors.hpp"
#include "sld/document.hpp"
#include "support/support.hpp"
#include "xml/parser.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;

bool has_class(const xml::Element& element, std::string_view name, std::string_view value) {
  const std::string* attribute = element.attribute({}, "class");
  return element.name().local == name && attribute != nullptr && *attribute == value;
}

// Every element `name` with the class `value` below `element`, in document order.
void find_all(const xml::Element& element, std::string_view name, std::string_view value,
              std::vector<const xml::Element*>& found) {
  if (has_class(element, name, value)) found.push_back(&element);
  for (const auto& child : element.children()) find_all(*child, name, value, found);
}

// The rules of the feature type styles of an SLD document.
std::size_t rule_count(const xml::Element& element) {
  std::size_t count = 0;
  bool style = element.name().ns == sld::SLD && element.name().local == "FeatureTypeStyle";
  for (const auto& child : element.children()) {
    count += style && child->name().ns == sld::SLD && child->name().local == "Rule"
                 ? 1
                 : rule_count(*child);
  }
  return count;
}

// With every extension, each corpus source's report is well-formed (once its document type
// line is off) and lists, per manifest entry in order, one legend row per rule of its document.
TEST(ReportCorpus, EveryReportIsWellFormedWithOneRowPerRule) {
  std::vector<fs::path> sources = testing::files_with_extension(testing::corpus_dir(), ".lyrx");
  std::vector<fs::path> projects = testing::files_with_extension(testing::corpus_dir(), ".aprx");
  sources.insert(sources.end(), projects.begin(), projects.end());
  if (sources.empty()) GTEST_SKIP() << "no corpus at " << testing::corpus_dir();

  std::size_t reports = 0, rows = 0;
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.lexically_relative(testing::corpus_dir()).string());
    TempDir out;
    Manifest manifest;
    try {
      manifest = convert_project(source, out.path(), {}, false, Extensions::parse("all"));
    } catch (const ConversionError&) {
      continue;  // a source refused as a whole writes no report
    }
    ++reports;
    const std::string text = read_text(out / "report.html");
    const std::string doctype = "<!DOCTYPE html>\n";
    ASSERT_TRUE(text.starts_with(doctype));
    xml::Document page = xml::parse_document(std::string_view(text).substr(doctype.size()));
    std::vector<const xml::Element*> sections;
    find_all(page.root(), "section", "layer", sections);
    ASSERT_EQ(sections.size(), manifest.size());
    for (std::size_t i = 0; i < manifest.size(); ++i) {
      const json::Value* file = manifest[i].find("file");
      std::size_t expected = 0;
      if (file != nullptr && file->is_text()) {
        expected = rule_count(xml::parse_document(read_text(out / file->text())).root());
      }
      std::vector<const xml::Element*> rules;
      find_all(*sections[i], "tr", "rule", rules);
      EXPECT_EQ(rules.size(), expected) << manifest[i].find("dataset")->text();
      std::vector<const xml::Element*> unreadable;
      find_all(*sections[i], "tr", "unreadable", unreadable);
      EXPECT_TRUE(unreadable.empty());
      rows += rules.size();
    }
  }
  std::cout << "reports: " << reports << ", legend rows: " << rows << "\n";
}

}  // namespace
}  // namespace stylvane
