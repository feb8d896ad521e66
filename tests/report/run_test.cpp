#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter.hpp"
#include "report/report_support.hpp"
#include "support/support.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;
using testing::occurrences;
using testing::read_text;
using testing::TempDir;

fs::path example(const char* name) {
  return testing::source_dir() / "examples" / name;
}

TEST(ReportRun, IsWrittenOnlyWithTheExtensionAndNeverPacked) {
  TempDir work;
  convert_project(example("roads.lyrx"), work / "plain");
  EXPECT_FALSE(fs::exists(work / "plain" / "report.html"));

  Manifest manifest = convert_project(example("roads.lyrx"), work / "out", {"StreetNames"}, false,
                                      Extensions::parse("report"));
  std::string report = read_text(work / "out" / "report.html");
  EXPECT_NE(report.find("<dt>Source</dt><dd>roads.lyrx</dd>"), std::string::npos);
  EXPECT_EQ(occurrences(report, "<section class=\"layer\""), manifest.size());
  // The annotation style lists its legend image, which lies beside the report.
  EXPECT_NE(report.find("<image href=\"streetnames_legend.png\""), std::string::npos);
  // Every document and graphic of the run is in place; no temporary file is left.
  for (const auto& entry : fs::directory_iterator(work / "out")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }

  zip_output(work / "out", work / "out.zip");
  // Entry names stand in the archive as they are.
  std::string archive = read_text(work / "out.zip");
  EXPECT_NE(archive.find("manifest.json"), std::string::npos);
  EXPECT_EQ(archive.find("report.html"), std::string::npos);
}

// A second run with preserve-unmatched keeps an earlier entry whose layer lost its renderer;
// the report reads that entry's document from the folder, where the earlier run left it.
TEST(ReportRun, ReadsTheDocumentsOfCarriedOverEntriesFromTheFolder) {
  TempDir work;
  convert_project(example("roads.lyrx"), work / "out");
  std::string manifest = read_text(work / "out" / "manifest.json");
  const std::string entry = "\"dataset\": \"Roads\",\n    \"file\": \"roads.sld\"";
  std::size_t at = manifest.find(entry);
  ASSERT_NE(at, std::string::npos);
  manifest.replace(at, entry.size(), "\"dataset\": \"Old roads\",\n    \"file\": \"old.sld\"");
  testing::write_text(work / "out" / "manifest.json", manifest);
  fs::copy_file(work / "out" / "roads.sld", work / "out" / "old.sld");

  convert_project(example("roads.lyrx"), work / "out", {}, true, Extensions::parse("report"));
  std::string report = read_text(work / "out" / "report.html");
  std::size_t old_roads = report.find("<h2>Old roads<span");
  ASSERT_NE(old_roads, std::string::npos);
  std::size_t legend = report.find("<tr class=\"rule\">", old_roads);
  EXPECT_NE(legend, std::string::npos);
  EXPECT_EQ(report.find("could not be read"), std::string::npos);
}

}  // namespace
}  // namespace stylvane
