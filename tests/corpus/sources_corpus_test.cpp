#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "errors.hpp"
#include "project/sources.hpp"
#include "support/support.hpp"

namespace stylvane::project {
namespace {

bool is_layer_file_refusal(const std::string& message, const std::filesystem::path& path) {
  return message == "LYRX exceeds the 128 MiB safety limit." ||
         message == "Not a readable ArcGIS Pro layer file: " + path.string() ||
         message == "The LYRX is not a CIMLayerDocument." ||
         message == "The LYRX has no layerDefinitions list." ||
         message.starts_with("The LYRX contains duplicate dataset names: ") ||
         message == "The LYRX contains no convertible feature layers.";
}

bool is_project_refusal(const std::string& message, const std::filesystem::path& path) {
  return message == "Not a readable ArcGIS Pro project archive: " + path.string() ||
         message == "The APRX contains no map CIM JSON entries." ||
         message == "Map CIM data exceeds the 512 MiB safety limit." ||
         message.starts_with("Map CIM entry exceeds the 128 MiB safety limit: ") ||
         message.starts_with("Invalid map CIM JSON in APRX entry: ") ||
         message.starts_with("Invalid map CIM XML in APRX entry: ") ||
         message == "No renderer-bearing FileGDB layers were found in the APRX maps.";
}

/// Runs `read` on `path`: it returns an inventory or refuses with a message `known` accepts;
/// any other failure is reported.
template <class Read, class Known>
void expect_read_or_refused(const std::filesystem::path& path, Read read, Known known) {
  SCOPED_TRACE(path.string());
  try {
    LayerInventory inventory = read(path);
    EXPECT_FALSE(inventory.styled.empty() && inventory.unstyled.empty() &&
                 inventory.unsupported.empty());
  } catch (const ConversionError& error) {
    EXPECT_TRUE(known(error.what(), path)) << error.what();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "unexpected failure: " << error.what();
  }
}

TEST(SourceCorpus, EveryRealFileReadsOrIsRefusedWithAKnownMessage) {
  const std::filesystem::path folder = testing::corpus_dir();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  const auto layer_files = testing::files_with_extension(folder, ".lyrx");
  const auto projects = testing::files_with_extension(folder, ".aprx");
  ASSERT_FALSE(layer_files.empty());
  ASSERT_FALSE(projects.empty());
  for (const auto& path : layer_files) {
    for (bool extended : {false, true}) {
      expect_read_or_refused(
          path,
          [extended](const std::filesystem::path& layer_file) {
            return read_lyrx_inventory(layer_file, {extended, extended});
          },
          is_layer_file_refusal);
    }
  }
  for (const auto& path : projects) {
    for (bool extended : {false, true}) {
      expect_read_or_refused(
          path,
          [extended](const std::filesystem::path& project) {
            return read_aprx_inventory(project, {extended, extended});
          },
          is_project_refusal);
    }
  }
}

}  // namespace
}  // namespace stylvane::project
