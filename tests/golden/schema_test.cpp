#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/support.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;

// GeoServer's copy of the SLD 1.0.0 schema, with the Filter and GML schemas it imports.
fs::path schema() {
  return testing::source_dir() / "tests" / "schemas" / "geoserver-sld" /
         "StyledLayerDescriptor.xsd";
}

struct Validation {
  int status;
  std::string output;
};

// Runs xmllint over `document` without the network; its status and what it printed.
Validation validate(const fs::path& document) {
  const std::string command = "xmllint --nonet --noout --schema '" + schema().string() + "' '" +
                              document.string() + "' 2>&1";
  Validation result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, n);
  }
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The schema errors a document may have: PerpendicularOffset, a GeoServer extension the
// schema leaves out; and, in the standard output only, rules whose symbol layers all fell
// away, which keep their title and filter without a symbolizer.
bool is_known_error(const std::string& line, bool standard_output) {
  static const std::string SLD = "Element '{http://www.opengis.net/sld}";
  if (line.find(SLD + "PerpendicularOffset': This element is not expected.") != std::string::npos) {
    return true;
  }
  return standard_output &&
         line.find(SLD + "Rule': Missing child element(s).") != std::string::npos &&
         line.find("Symbolizer") != std::string::npos;
}

// Whether the case's "args" switches on an extension.
bool has_extensions(const fs::path& case_folder) {
  const fs::path args = case_folder / "args";
  if (!fs::exists(args)) return false;
  std::istringstream lines(testing::read_text(args));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("extensions ")) return true;
  }
  return false;
}

TEST(GoldenSchema, EveryDocumentValidatesButForTheKnownExceptions) {
  ASSERT_EQ(std::system("xmllint --version > /dev/null 2>&1"), 0)
      << "xmllint is missing (Debian package libxml2-utils, installed by scripts/setup)";
  int documents = 0;
  for (const auto& entry : fs::directory_iterator(testing::source_dir() / "tests" / "golden")) {
    const fs::path expected = entry.path() / "expected";
    if (!fs::is_directory(expected)) continue;
    const bool standard_output = !has_extensions(entry.path());
    for (const fs::path& document : testing::files_with_extension(expected, ".sld")) {
      SCOPED_TRACE(document.string());
      ++documents;
      const Validation result = validate(document);
      if (result.status == 0) continue;
      // Status 3 is a document that fails the schema; anything else is no verdict.
      ASSERT_EQ(result.status, 3) << result.output;
      std::istringstream lines(result.output);
      for (std::string line; std::getline(lines, line);) {
        if (line.ends_with(" fails to validate")) continue;
        EXPECT_TRUE(is_known_error(line, standard_output)) << line;
      }
    }
  }
  EXPECT_GE(documents, 15);
}

TEST(GoldenSchema, TheExceptionsAreNarrow) {
  struct Case {
    const char* name;
    const char* sld;  // the document's FeatureTypeStyle content
    bool standard_output;
    bool accepted;
  };
  const char* const rule_without_symbolizer = "<Rule><Title>t</Title></Rule>";
  const char* const offset =
      "<Rule><LineSymbolizer><Stroke /><PerpendicularOffset>2.0</PerpendicularOffset>"
      "</LineSymbolizer></Rule>";
  const char* const late_option =
      "<Rule><TextSymbolizer><Label>L</Label><VendorOption name=\"a\">b</VendorOption>"
      "<Fill /></TextSymbolizer></Rule>";
  const Case cases[] = {
      {"a rule without symbolizer, standard output", rule_without_symbolizer, true, true},
      {"a rule without symbolizer, with extensions", rule_without_symbolizer, false, false},
      {"a perpendicular offset", offset, false, true},
      {"a vendor option before the fill", late_option, true, false},
  };
  testing::TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path document = folder / "case.sld";
    testing::write_text(document,
                        std::string("<StyledLayerDescriptor xmlns=\"http://www.opengis.net/sld\" "
                                    "version=\"1.0.0\"><NamedLayer><Name>n</Name><UserStyle>"
                                    "<FeatureTypeStyle>") +
                            c.sld +
                            "</FeatureTypeStyle></UserStyle></NamedLayer>"
                            "</StyledLayerDescriptor>");
    const Validation result = validate(document);
    ASSERT_EQ(result.status, 3) << result.output;
    bool accepted = true;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
      if (!line.ends_with(" fails to validate")) {
        accepted = accepted && is_known_error(line, c.standard_output);
      }
    }
    EXPECT_EQ(accepted, c.accepted) << result.output;
  }
}

}  // namespace
}  // namespace stylvane
