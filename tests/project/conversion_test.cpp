/*
 * Tests of convert_project, which turns a layer file into SLD documents, legend images and a
 * manifest.json in an output folder and returns the manifest entries. Each test writes a small
 * .lyrx built from JSON text into a fresh TempDir, runs a conversion and checks the returned
 * entries, the files on disk and the exception thrown. The helpers layer, layer_file, summary and
 * as_list are shared by all tests. With preserve on, a previous manifest that does not parse ends
 * the run before any document is written. One that parses but has the wrong shape ends it only
 * after the documents are written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter.hpp"
#include "errors.hpp"
#include "json/reader.hpp"
#include "support/support.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;
using json::Value;
using testing::parse_json;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// Expected when the source's last extension is neither .aprx nor .lyrx; a matching extension in
// any letter case gets a read error instead.
const std::string INPUT_MESSAGE = "Input must be an ArcGIS Pro .aprx project or .lyrx layer file.";

// A simple renderer with one solid fill, enough for a layer to convert and write an SLD.
const char* const FILL = R"({"type": "CIMSimpleRenderer", "symbol": {"type": "CIMSymbolReference",
    "symbol": {"type": "CIMPolygonSymbol", "symbolLayers": [{"type": "CIMSolidFill",
    "enable": true, "color": {"type": "CIMRGBColor", "values": [255, 0, 0, 100]}}]}}})";
// A renderer type the converter reports as unsupported rather than failing on.
const char* const HEAT_MAP = R"({"type": "CIMHeatMapRenderer"})";

// A feature layer of a layer file; no renderer when `renderer` is empty.
std::string layer(const std::string& dataset, const std::string& renderer = "",
                  const std::string& type = "CIMFeatureLayer") {
  // The dataset is used both as the layer name and as its dataset; nothing is escaped, so it must
  // hold no quote or backslash.
  std::string text = R"({"type": ")" + type + R"(", "name": ")" + dataset +
                     R"(", "featureTable": {"dataConnection": {"dataset": ")" + dataset + "\"}}";
  // The renderer is spliced in as raw text, so it must already be a JSON value.
  if (!renderer.empty()) text += ", \"renderer\": " + renderer;
  return text + "}";
}

// Always writes dir/source.lyrx, so a second call in the same folder replaces the first file.
fs::path layer_file(const TempDir& dir, const std::vector<std::string>& layers) {
  std::string text = R"({"type": "CIMLayerDocument", "layerDefinitions": [)";
  // Puts a separator before every layer but the first, giving a valid JSON array.
  for (std::size_t i = 0; i < layers.size(); ++i) text += (i > 0 ? ", " : "") + layers[i];
  fs::path path = dir / "source.lyrx";
  write_text(path, text + "]}");
  return path;
}

// The "dataset" and "status" of every entry.
std::vector<std::string> summary(const Manifest& manifest) {
  std::vector<std::string> lines;
  for (const Value& entry : manifest) {
    // Relies on every entry holding both "dataset" and "status" as text.
    lines.push_back(entry.find("dataset")->text() + " " + entry.find("status")->text());
  }
  return lines;
}

// Wraps the entries as one JSON array so they compare directly with the parsed manifest.json.
Value as_list(const Manifest& manifest) {
  return Value(json::Array(manifest));
}

TEST(ConvertProject, SourceKindByExtension) {
  struct Case {
    const char* name;
    std::string message;  // with {path} for the source's path
  };
  // A bare ".aprx", a trailing dot or a further extension counts as no source kind. "..aprx",
  // "styles.APRX" and "Layers.LyRx" are taken as a project or layer file and fail only when read.
  const std::vector<Case> cases = {
      {"styles.zip", INPUT_MESSAGE},
      {".aprx", INPUT_MESSAGE},
      {"styles", INPUT_MESSAGE},
      {"styles.aprx.", INPUT_MESSAGE},
      {"styles.aprx.bak", INPUT_MESSAGE},
      {"styles.APRX", "Not a readable ArcGIS Pro project archive: {path}"},
      {"..aprx", "Not a readable ArcGIS Pro project archive: {path}"},
      {"Layers.LyRx", "Not a readable ArcGIS Pro layer file: {path}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path source = dir / c.name;
    write_text(source, "not a source");
    std::string expected = c.message;
    if (auto at = expected.find("{path}"); at != std::string::npos) {
      // 6 is the length of "{path}".
      expected.replace(at, 6, source.string());
    }
    try {
      convert_project(source, dir / "out" / "styles");
      ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), expected);
    }
    // A refused source leaves no output folder, so the check happens before any folder is created.
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

// A folder named like a layer file does not count; only the file name's own extension decides.
TEST(ConvertProject, ExtensionOfTheLastComponentOnly) {
  TempDir dir;
  fs::create_directory(dir / "maps.lyrx");
  write_text(dir / "maps.lyrx" / "styles", "");
  try {
    convert_project(dir / "maps.lyrx" / "styles", dir / "out");
    ADD_FAILURE() << "no error";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.what(), INPUT_MESSAGE);
  }
}

TEST(ConvertProject, ReadableSourceCreatesTheOutputFolder) {
  TempDir dir;
  // Two missing parents are created too. A layer without a renderer is skipped, yet the manifest
  // is still written.
  fs::path output = dir / "a" / "b" / "styles";
  Manifest manifest = convert_project(layer_file(dir, {layer("Parcels")}), output);
  EXPECT_EQ(summary(manifest), std::vector<std::string>{"Parcels skipped"});
  EXPECT_EQ(parse_json(read_text(output / "manifest.json")), as_list(manifest));
}

// The unsupported layer gets an entry with null file and style, and the next layer still converts.
TEST(ConvertProject, RefusedLayerBecomesUnsupportedAndTheRunGoesOn) {
  TempDir dir;
  fs::path output = dir / "out";
  Manifest manifest =
      convert_project(layer_file(dir, {layer("Heat", HEAT_MAP), layer("Roads", FILL)}), output);
  ASSERT_EQ(manifest.size(), 2u);
  EXPECT_EQ(manifest[0], parse_json(R"({"dataset": "Heat", "file": null, "style": null,
      "origin": "ArcGIS Pro LYRX layer renderer", "status": "unsupported",
      "warnings": ["Unsupported renderer: CIMHeatMapRenderer"]})"));
  EXPECT_EQ(summary(manifest)[1], "Roads converted");
  EXPECT_TRUE(fs::exists(output / "roads.sld"));
  EXPECT_FALSE(fs::exists(output / "heat.sld"));
  // manifest.json is written indented, beginning with an opening bracket and a newline.
  EXPECT_EQ(read_text(output / "manifest.json").substr(0, 2), "[\n");
  EXPECT_EQ(parse_json(read_text(output / "manifest.json")), as_list(manifest));
}

// A feature layer `name` of the dataset Roads, with `table` members added to its feature table.
std::string roads_layer(const std::string& name, const std::string& renderer,
                        const std::string& table = "") {
  return R"({"type": "CIMFeatureLayer", "name": ")" + name +
         R"(", "featureTable": {"dataConnection": {"dataset": "Roads"})" +
         (table.empty() ? "" : ", " + table) + R"(}, "renderer": )" + renderer + "}";
}

TEST(ConvertProject, ARefusedLayerAmongOthersOfItsDatasetCostsOnlyItsRules) {
  TempDir dir;
  // With these extensions, layers sharing the dataset Roads merge into one SLD. Each refusal or
  // unapplied filter becomes a warning of that dataset.
  const Extensions extensions = Extensions::parse("datasets,filters");
  // Listed top to bottom: drawn from the last to the first.
  fs::path source = layer_file(
      dir, {roads_layer("Heat", HEAT_MAP),
            roads_layer("Fill", FILL, R"x("definitionExpression": "LEVEL = 1 OR fn(LEVEL)")x"),
            roads_layer("Subtype", FILL, R"("subtypeValue": 3, "useSubtypeValue": true)"),
            roads_layer("Not a subtype", FILL, R"("subtypeValue": 3)")});
  // No annotation names and no preserve.
  Manifest manifest = convert_project(source, dir / "out", {}, false, extensions);
  ASSERT_EQ(manifest.size(), 1u);
  // "layers" lists the converted layers in drawing order, the reverse of the file's order. The
  // subtype value without useSubtypeValue brings no warning.
  EXPECT_EQ(manifest[0], parse_json(R"x({"dataset": "Roads", "file": "roads.sld",
      "style": "vemo_roads", "origin": "ArcGIS Pro LYRX layer renderer", "status": "converted",
      "warnings": ["Definition query is not applied: LEVEL = 1 OR fn(LEVEL)",
                   "Layer of this dataset is not converted: Heat (Unsupported renderer: CIMHeatMapRenderer)",
                   "Subtype filter is not applied: Subtype"],
      "layers": ["Not a subtype", "Subtype", "Fill"]})x"));
  const std::string document = read_text(dir / "out" / "roads.sld");
  std::size_t styles = 0;
  // Counts each occurrence, restarting one character past the last match.
  for (std::size_t at = document.find("<FeatureTypeStyle>"); at != std::string::npos;
       at = document.find("<FeatureTypeStyle>", at + 1)) {
    ++styles;
  }
  // One feature type style for each of the three converted layers; Heat adds none.
  EXPECT_EQ(styles, 3u);
  EXPECT_EQ(document.find("Heat"), std::string::npos);

  // When every layer is refused, the dataset is, with the refusal of the layer drawn first
  // (the last of the list: a layer file lists its layers top to bottom).
  manifest = convert_project(
      layer_file(dir, {roads_layer("Heat", HEAT_MAP), roads_layer("Other", R"({"type": "X"})")}),
      dir / "out", {}, false, extensions);
  EXPECT_EQ(summary(manifest), std::vector<std::string>{"Roads unsupported"});
  EXPECT_EQ(*manifest[0].find("warnings"),
            parse_json(R"(["Unsupported renderer: X"])"));
}

// Names are matched to datasets without regard to case. Here "ROADS" and "heat" add nothing, since
// Roads and Heat already have renderer entries. "ANNO" repeats "Anno", and only the first spelling
// stays. "parcels" replaces the skipped Parcels entry with an annotation entry under its own
// spelling. The result is Roads, Heat, Anno, parcels, then Wells.
TEST(ConvertProject, AnnotationNamesListedAlreadyAreSkipped) {
  TempDir dir;
  fs::path output = dir / "out";
  Manifest manifest = convert_project(
      layer_file(dir,
                 {layer("Roads", FILL), layer("Heat", HEAT_MAP), layer("Parcels"), layer("Wells")}),
      output, {"ROADS", "heat", "Anno", "ANNO", "parcels"});
  EXPECT_EQ(summary(manifest),
            (std::vector<std::string>{"Roads converted", "Heat unsupported", "Anno converted",
                                      "parcels converted", "Wells skipped"}));
  EXPECT_EQ(*manifest[2].find("origin"),
            Value("GDB annotation attributes; no saved APRX renderer"));
  EXPECT_TRUE(fs::exists(output / "anno.sld"));
  EXPECT_TRUE(fs::exists(output / "parcels.sld"));
}

// "Roads-1" and "roads_1" map to the same key roads_1, so both entries name one file. Its title
// shows the second dataset's name.
TEST(ConvertProject, DatasetsSharingAStyleKeyShareTheFile) {
  TempDir dir;
  fs::path output = dir / "out";
  Manifest manifest =
      convert_project(layer_file(dir, {layer("Roads-1", FILL), layer("roads_1", FILL)}), output);
  ASSERT_EQ(manifest.size(), 2u);
  EXPECT_EQ(*manifest[0].find("file"), Value("roads_1.sld"));
  EXPECT_EQ(*manifest[1].find("file"), Value("roads_1.sld"));
  EXPECT_NE(read_text(output / "roads_1.sld").find("<Title>roads_1</Title>"), std::string::npos);
}

TEST(ConvertProject, WithoutPreserveTheOldManifestIsNeitherReadNorMerged) {
  TempDir dir;
  fs::path output = dir / "out";
  // Bytes the JSON reader refuses: without preserve they are never read.
  write_text(output / "manifest.json", "\xEF\xBB\xBF not JSON");
  Manifest manifest = convert_project(layer_file(dir, {layer("Parcels")}), output);
  EXPECT_EQ(parse_json(read_text(output / "manifest.json")), as_list(manifest));
  // A valid old manifest is not merged either; the result matches the first run.
  write_text(output / "manifest.json", R"([{"dataset": "Old"}])");
  convert_project(layer_file(dir, {layer("Parcels")}), output);
  EXPECT_EQ(parse_json(read_text(output / "manifest.json")), as_list(manifest));
}

TEST(ConvertProject, PreserveMergesThePreviousManifest) {
  TempDir dir;
  fs::path output = dir / "out";
  // Traced: the new Roads, anno and Wells entries replace the old ROADS and Anno entries
  // regardless of case. The old converted parcels entry stands in for the new skipped Parcels one.
  // The new Imagery entry stays, and the old Imagery entry is appended as well. Of Gone and GONE,
  // one entry is kept, in Gone's place but with GONE's content, followed by Imagery and Other.
  write_text(output / "manifest.json", R"([
      {"dataset": "Gone", "n": 1},
      {"dataset": "ROADS", "status": "old"},
      {"dataset": "parcels", "file": "parcels.sld", "status": "converted", "x": [1.50, 1E2]},
      {"dataset": "Imagery", "status": "converted"},
      {"dataset": "GONE", "n": 2},
      {"dataset": "Anno", "status": "old"},
      {"dataset": "Other"}])");
  Manifest manifest =
      convert_project(layer_file(dir, {layer("Roads", FILL), layer("Parcels"), layer("Wells"),
                                       layer("Imagery", "", "CIMRasterLayer")}),
                      output, {"anno"}, true);
  Value expected = parse_json(R"([
      {"dataset": "Roads", "file": "roads.sld", "style": "vemo_roads",
       "origin": "ArcGIS Pro LYRX layer renderer", "status": "converted", "warnings": []},
      {"dataset": "anno", "file": "anno.sld", "style": "vemo_anno",
       "origin": "GDB annotation attributes; no saved APRX renderer", "status": "converted",
       "warnings": ["Annotation uses TextString, FontName, FontSize and Angle; proprietary glyph layout/reference scale, overrides and font styles are not reconstructed."]},
      {"dataset": "parcels", "file": "parcels.sld", "status": "converted", "x": [1.5, 100.0]},
      {"dataset": "Wells", "file": null, "style": null,
       "origin": "ArcGIS Pro LYRX layer without a saved renderer", "status": "skipped",
       "warnings": ["No saved 2D renderer was found in the LYRX layer definition."]},
      {"dataset": "Imagery", "file": null, "style": null, "origin": "ArcGIS Pro LYRX layer",
       "status": "unsupported", "layerType": "CIMRasterLayer",
       "warnings": ["Layer type CIMRasterLayer is not supported; no SLD was written."]},
      {"dataset": "GONE", "n": 2},
      {"dataset": "Imagery", "status": "converted"},
      {"dataset": "Other"}])");
  EXPECT_EQ(as_list(manifest), expected);
  std::string text = read_text(output / "manifest.json");
  EXPECT_EQ(parse_json(text), expected);
  // Nested arrays are indented by further levels, and numbers are rewritten, 1.50 as 1.5 and 1E2
  // as 100.0.
  EXPECT_NE(text.find("    \"x\": [\n      1.5,\n      100.0\n    ]\n"), std::string::npos);
}

TEST(ConvertProject, PreviousManifestThatIsNotJsonEndsTheRunBeforeAnyConversion) {
  // Three inputs the reader refuses, an empty file among them.
  const std::vector<std::string> cases = {"\xEF\xBB\xBF[]", "[{\"dataset\": \"R\xE9seau\"}]", ""};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    TempDir dir;
    fs::path output = dir / "out";
    write_text(output / "manifest.json", bytes);
    std::string reader_message;
    try {
      // Obtains the reader's own message, which the conversion must pass on unchanged inside a
      // ConversionError.
      json::parse(bytes);
    } catch (const json::JsonError& error) {
      reader_message = error.what();
    }
    ASSERT_FALSE(reader_message.empty());
    try {
      convert_project(layer_file(dir, {layer("Roads", FILL)}), output, {"Anno"}, true);
      ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), reader_message);
    }
    // Neither the layer nor the annotation was written, and the old bytes remain.
    EXPECT_FALSE(fs::exists(output / "roads.sld"));
    EXPECT_FALSE(fs::exists(output / "anno.sld"));
    EXPECT_EQ(read_text(output / "manifest.json"), bytes);
  }
}

// JSON that parses but has the wrong shape gives a plain runtime_error, not a ConversionError, and
// only after the documents are written.
TEST(ConvertProject, MalformedPreviousManifestEndsTheRunAfterTheConversions) {
  const std::string not_list = "The previous manifest.json is not a list; it was left unchanged.";
  const std::string bad_entry =
      "The previous manifest.json holds an entry that is not an object with a text "
      "\"dataset\"; it was left unchanged.";
  struct Case {
    const char* text;
    // Refers to one of the two strings above, which outlive the cases.
    const std::string& message;
  };
  const std::vector<Case> cases = {
      {R"({"dataset": "Roads"})", not_list},
      {"null", not_list},
      {R"([{"dataset": "Roads"}, {"dataset": 1}])", bad_entry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    fs::path output = dir / "out";
    write_text(output / "manifest.json", c.text);
    try {
      convert_project(layer_file(dir, {layer("Roads", FILL), layer("Parcels")}), output, {"Anno"},
                      true);
      ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
      ADD_FAILURE() << "a ConversionError: " << error.what();
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_TRUE(fs::exists(output / "roads.sld"));
    EXPECT_TRUE(fs::exists(output / "anno.sld"));
    // The previous manifest is left exactly as it was.
    EXPECT_EQ(read_text(output / "manifest.json"), c.text);
  }
}

TEST(ConvertProject, EmptyPreviousFormsAreEmpty) {
  // An empty object, an empty string and an empty array each count as no previous entries under
  // preserve.
  for (const char* text : {"{}", "\"\"", "[]"}) {
    SCOPED_TRACE(text);
    TempDir dir;
    fs::path output = dir / "out";
    write_text(output / "manifest.json", text);
    Manifest manifest = convert_project(layer_file(dir, {layer("Parcels")}), output, {}, true);
    EXPECT_EQ(summary(manifest), std::vector<std::string>{"Parcels skipped"});
  }
}

TEST(ConvertProject, PreviousManifestThatIsAFolderIsFileSystemError) {
  TempDir dir;
  fs::path output = dir / "out";
  // A folder where the previous manifest should be gives a file system error, not a
  // ConversionError.
  fs::create_directories(output / "manifest.json");
  EXPECT_THROW(convert_project(layer_file(dir, {layer("Parcels")}), output, {}, true),
               fs::filesystem_error);
}

TEST(ConvertProject, OutputThatIsAFileIsFileSystemError) {
  TempDir dir;
  write_text(dir / "out", "a file");
  // The output path is an existing file; the run fails and leaves its content as it was.
  EXPECT_THROW(convert_project(layer_file(dir, {layer("Parcels")}), dir / "out"),
               fs::filesystem_error);
  EXPECT_EQ(read_text(dir / "out"), "a file");
}

TEST(ConvertProject, MalformedLayerEndsTheRunAndKeepsTheOldManifest) {
  TempDir dir;
  fs::path output = dir / "out";
  write_text(output / "manifest.json", "old");
  // Broken has a simple renderer without a symbol, which raises CimError. Roads, listed before it,
  // is already written; Rivers, after it, is not.
  EXPECT_THROW(convert_project(layer_file(dir, {layer("Roads", FILL),
                                                layer("Broken", R"({"type": "CIMSimpleRenderer"})"),
                                                layer("Rivers", FILL)}),
                               output),
               CimError);
  EXPECT_TRUE(fs::exists(output / "roads.sld"));
  EXPECT_FALSE(fs::exists(output / "rivers.sld"));
  EXPECT_EQ(read_text(output / "manifest.json"), "old");
}

TEST(ConvertProject, FailedAnnotationEndsTheRun) {
  TempDir dir;
  fs::path output = dir / "out";
  write_text(output / "manifest.json", "old");
  // A folder in the way of the legend image makes the Anno annotation fail before Other is
  // reached.
  fs::create_directories(output / "anno_legend.png" / "blocked");
  EXPECT_THROW(convert_project(layer_file(dir, {layer("Roads", FILL)}), output, {"Anno", "Other"}),
               fs::filesystem_error);
  EXPECT_TRUE(fs::exists(output / "roads.sld"));
  EXPECT_FALSE(fs::exists(output / "other.sld"));
  EXPECT_EQ(read_text(output / "manifest.json"), "old");
}

TEST(ConvertProject, UnwritableManifestIsFileSystemError) {
  TempDir dir;
  fs::path output = dir / "out";
  // A non-empty folder named manifest.json makes the final write fail after roads.sld is written.
  fs::create_directories(output / "manifest.json" / "blocked");
  EXPECT_THROW(convert_project(layer_file(dir, {layer("Roads", FILL)}), output),
               fs::filesystem_error);
  EXPECT_TRUE(fs::exists(output / "roads.sld"));
  EXPECT_TRUE(fs::is_directory(output / "manifest.json"));
}

// Every file of a run reaches its final name together with the others, whether the run ends
// with its manifest or fails after some documents; no temporary file stays behind.
TEST(ConvertProject, FilesGetTheirFinalNamesAtTheEndOrOnFailure) {
  // Sorted, so the check does not depend on directory listing order.
  const auto names = [](const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  TempDir dir;
  fs::path source = layer_file(dir, {layer("Roads", FILL), layer("Parcels", FILL)});
  convert_project(source, dir / "out", {"Anno"});
  // The names include no leftover temporary files.
  EXPECT_EQ(names(dir / "out"),
            (std::vector<std::string>{"anno.sld", "anno_legend.png", "manifest.json", "parcels.sld",
                                      "roads.sld"}));

  // "null" makes the preserved manifest malformed, a failure that comes after the documents are
  // written.
  write_text(dir / "failed" / "manifest.json", "null");
  EXPECT_THROW(convert_project(source, dir / "failed", {}, true), std::runtime_error);
  // The documents written before the failure have their final names; the old manifest is
  // unchanged.
  EXPECT_EQ(names(dir / "failed"),
            (std::vector<std::string>{"manifest.json", "parcels.sld", "roads.sld"}));
  EXPECT_EQ(read_text(dir / "failed" / "manifest.json"), "null");
}

}  // namespace
}  // namespace stylvane
