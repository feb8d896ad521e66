#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "converter.hpp"
#include "errors.hpp"
#include "support/support.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;
using testing::parse_json;
using testing::read_text;
using testing::TempDir;

// The messages that may end a run for its source as a whole; a trailing space marks a
// lead-in followed by a name.
const std::vector<std::string_view> SOURCE_MESSAGES = {
    "Not a readable ArcGIS Pro project archive: ",
    "The APRX contains no map CIM JSON entries.",
    "Map CIM data exceeds the 512 MiB safety limit.",
    "Map CIM entry exceeds the 128 MiB safety limit: ",
    "Invalid map CIM JSON in APRX entry: ",
    "No renderer-bearing FileGDB layers were found in the APRX maps.",
    "LYRX exceeds the 128 MiB safety limit.",
    "Not a readable ArcGIS Pro layer file: ",
    "The LYRX is not a CIMLayerDocument.",
    "The LYRX has no layerDefinitions list.",
    "The LYRX contains duplicate dataset names: ",
    "The LYRX contains no convertible feature layers.",
};

// The message's fixed part, or empty when it is none of the source messages.
std::string_view source_message(std::string_view message) {
  for (std::string_view known : SOURCE_MESSAGES) {
    if (known.ends_with(' ') ? message.starts_with(known) && message.size() > known.size()
                             : message == known) {
      return known;
    }
  }
  return {};
}

TEST(Corpus, EveryRunEndsWithAManifestOrASourceMessage) {
  std::vector<fs::path> sources = testing::files_with_extension(testing::corpus_dir(), ".lyrx");
  std::vector<fs::path> projects = testing::files_with_extension(testing::corpus_dir(), ".aprx");
  sources.insert(sources.end(), projects.begin(), projects.end());
  if (sources.empty()) GTEST_SKIP() << "no corpus at " << testing::corpus_dir();

  std::map<std::string, int> statuses;
  std::map<std::string, int> messages;
  int manifests = 0;
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.lexically_relative(testing::corpus_dir()).string());
    TempDir out;
    try {
      Manifest manifest = convert_project(source, out / "styles");
      ++manifests;
      std::string text = read_text(out / "styles" / "manifest.json");
      EXPECT_EQ(parse_json(text), json::Value(json::Array(manifest)));
      for (char c : text) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F));
      for (const ManifestEntry& entry : manifest) {
        ++statuses["\"" + entry.find("status")->text() + "\", origin \"" +
                   entry.find("origin")->text() + "\""];
      }
      // A second run reads this manifest back and merges it: this run's own entries come
      // first and unchanged; carried-over entries can only follow them.
      Manifest merged = convert_project(source, out / "styles", {}, true);
      ASSERT_GE(merged.size(), manifest.size());
      EXPECT_TRUE(std::equal(manifest.begin(), manifest.end(), merged.begin()));
    } catch (const ConversionError& error) {
      std::string_view known = source_message(error.what());
      EXPECT_FALSE(known.empty()) << "unlisted message: " << error.what();
      ++messages[std::string(known)];
      EXPECT_FALSE(fs::exists(out / "styles"));
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the run ended with: " << error.what();
      ++messages["(unexpected failure)"];
    }
  }

  std::cout << "corpus: " << sources.size() << " sources, " << manifests << " manifests\n";
  for (const auto& [status, count] : statuses) {
    std::cout << "  entries " << status << ": " << count << "\n";
  }
  for (const auto& [message, count] : messages) {
    std::cout << "  ended with \"" << message << "\": " << count << "\n";
  }
}

}  // namespace
}  // namespace stylvane
