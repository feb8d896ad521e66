#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "errors.hpp"
#include "project/inventory_fixtures.hpp"
#include "project/sources.hpp"
#include "support/support.hpp"

namespace stylvane::project {
namespace {

using namespace std::string_literals;
using testing::parse_json;
using testing::refusal;
using testing::styled_names;

constexpr std::uintmax_t FILE_LIMIT = 134217728;

std::string document(std::string_view elements) {
  return R"({"type":"CIMLayerDocument","layerDefinitions":[)" + std::string(elements) + "]}";
}

/// A feature layer element; `members` are its members before "type" (without braces).
std::string feature(std::string_view members, bool renderer = true) {
  std::string text = "{" + std::string(members);
  if (!members.empty()) text += ",";
  text += R"("type":"CIMFeatureLayer")";
  if (renderer) text += R"(,"renderer":{"type":"CIMSimpleRenderer"})";
  return text + "}";
}

std::string with_dataset(std::string_view dataset_json) {
  return R"("featureTable":{"dataConnection":{"dataset":)" + std::string(dataset_json) + "}}";
}

class LyrxInventory : public ::testing::Test {
 protected:
  std::filesystem::path file(std::string_view bytes) {
    auto path = dir_ / "layers.lyrx";
    testing::write_text(path, bytes);
    return path;
  }
  LayerInventory read(std::string_view bytes) { return read_lyrx_inventory(file(bytes)); }
  std::string refused(std::string_view bytes) {
    auto path = file(bytes);
    return refusal([&] { read_lyrx_inventory(path); });
  }

  testing::TempDir dir_;
};

TEST_F(LyrxInventory, NamesEachLayerByDatasetThenNameThenPosition) {
  struct Case {
    std::string what;
    std::string elements;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"dataset", feature(R"("name":"N",)" + with_dataset(R"("D")")), "D"},
      {"no dataset: name", feature(R"("name":"N","featureTable":{"dataConnection":{}})"), "N"},
      {"empty dataset: name", feature(R"("name":"N",)" + with_dataset(R"("")")), "N"},
      {"null dataset: name", feature(R"("name":"N",)" + with_dataset("null")), "N"},
      {"zero dataset: name", feature(R"("name":"N",)" + with_dataset("0")), "N"},
      {"no featureTable: name", feature(R"("name":"N")"), "N"},
      {"null featureTable: name", feature(R"("name":"N","featureTable":null)"), "N"},
      {"empty dataConnection: name", feature(R"("name":"N","featureTable":{"dataConnection":""})"),
       "N"},
      {"white-space dataset does not fall back to name",
       feature(R"("name":"N",)" + with_dataset("\" \\t\u3000\"")), "Layer 1"},
      {"non-text dataset does not fall back to name", feature(R"("name":"N",)" + with_dataset("5")),
       "Layer 1"},
      {"white-space name", feature(R"("name":"  ")"), "Layer 1"},
      {"non-text name", feature(R"("name":["N"])"), "Layer 1"},
      {"neither", feature(""), "Layer 1"},
      {"position counts skipped elements",
       R"(1,"x",{"type":"CIMGroupLayer","name":"G"},)" + feature(""), "Layer 4"},
      {"trimmed", feature(with_dataset("\"\u00A0 Roads\u3000\\t\u2028\"")), "Roads"},
      {"zero-width space is not white space", feature(with_dataset("\"\u200BRoads\"")),
       "\u200BRoads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(styled_names(read(document(c.elements))), std::vector<std::string>{c.expected});
  }
}

/// A feature layer named "Shown" whose connection has the JSON value `dataset`, the connection
/// text `connection` and the workspace factory `factory`.
std::string hosted(std::string_view dataset, std::string_view connection,
                   std::string_view factory = "FeatureService") {
  return feature(
      R"("name":"Shown","featureTable":{"dataConnection":{"workspaceConnectionString":")" +
      std::string(connection) + R"(","workspaceFactory":")" + std::string(factory) +
      R"(","dataset":)" + std::string(dataset) + "}}");
}

TEST_F(LyrxInventory, HostedLayersAreNamedAfterTheirServiceWhenAsked) {
  const std::string trails =
      "URL=https://h.example/server/rest/services/Hosted/Trails/FeatureServer";
  const std::string text =
      document(hosted(R"("0")", trails) + "," +
               hosted(R"("0")", "URL=https://h.example/arcgis/rest/services/Roads/FeatureServer"));
  EXPECT_EQ(refused(text), "The LYRX contains duplicate dataset names: 0");
  EXPECT_EQ(styled_names(read_lyrx_inventory(file(text), {.every_workspace = true})),
            (std::vector<std::string>{"Trails_0", "Roads_0"}));

  struct Case {
    std::string what;
    std::string element;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"more items and a trailing slash",
       hosted(R"(" 12 ")", "SERVER=x;url=https://h/rest/services/Trails/featureserver/;VERSION=1"),
       "Trails_12"},
      {"query after the service", hosted(R"("3")", trails + "?token=abc"), "Trails_3"},
      {"not a layer number", hosted(R"("Paths")", trails), "Paths"},
      {"a map service", hosted(R"("0")", "URL=https://h/rest/services/Trails/MapServer"),
       "Trails_0"},
      {"a service of another kind",
       hosted(R"("0")", "URL=https://h/rest/services/Trails/ImageServer"), "0"},
      {"no URL item", hosted(R"("0")", "SERVER=https://h/rest/services/Trails/FeatureServer"), "0"},
      {"no service before the server", hosted(R"("0")", "URL=FeatureServer"), "0"},
      {"another workspace", hosted(R"("0")", trails, "FileGDB"), "0"},
      {"a number from the layer's name", hosted("null", trails), "Shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        styled_names(read_lyrx_inventory(file(document(c.element)), {.every_workspace = true})),
        std::vector<std::string>{c.expected});
  }
}

TEST_F(LyrxInventory, SortsFeatureLayersByRenderer) {
  const std::string text =
      document(feature(R"("name":"Roads")", false) + "," + feature(R"("name":"Rail")") + "," +
               feature(R"("name":"ROADS")") + "," + feature(R"("name":"Parks")", false) + "," +
               feature(R"("name":" PARKS ")", false) + "," + feature(R"("name":"rail")", false));
  LayerInventory inventory = read(text);
  EXPECT_EQ(styled_names(inventory), (std::vector<std::string>{"Rail", "ROADS"}));
  EXPECT_EQ(inventory.unstyled, (std::vector<std::string>{"Parks"}));
  EXPECT_TRUE(inventory.unsupported.empty());
  json::Value parsed = parse_json(text);
  EXPECT_EQ(inventory.styled[0].layers[0].definition, parsed.find("layerDefinitions")->array()[1]);
}

TEST_F(LyrxInventory, OnlyUnstyledFeatureLayersSucceed) {
  LayerInventory inventory = read(
      document(feature(R"("name":"Roads")", false) + "," + feature(R"("name":"Roads")", false)));
  EXPECT_TRUE(inventory.styled.empty());
  EXPECT_EQ(inventory.unstyled, (std::vector<std::string>{"Roads"}));
  EXPECT_TRUE(inventory.unsupported.empty());
}

TEST_F(LyrxInventory, RecordsOtherLayerTypesWithoutMerging) {
  LayerInventory inventory =
      read(document(R"({"type":"CIMRasterLayer","name":"Elevation"},)"
                    R"({"type":"CIMRasterLayer","name":"Elevation"},)"
                    R"({"name":" Untyped ","renderer":{"a":1}},)"
                    R"({"type":"","name":"Empty"},)"
                    R"({"type":null,"name":"Null"},)"
                    R"({"type":7,"name":"Number"},)"
                    R"({"type":{"k":"V"},"name":"Object"},)"
                    R"({"type":"cimfeaturelayer","name":"Lower"},)"
                    R"({"type":"CIMGroupLayer","name":"Group","renderer":{"a":1}},)"
                    R"({"type":"CIMAnnotationLayer",)" +
                    with_dataset(R"(" Labels ")") + "}," + R"({"type":"CIMRasterLayer"})"));
  EXPECT_TRUE(inventory.styled.empty());
  EXPECT_TRUE(inventory.unstyled.empty());
  EXPECT_EQ(json::Value(inventory.unsupported), parse_json(R"([
    {"dataset":"Elevation","layerType":"CIMRasterLayer"},
    {"dataset":"Elevation","layerType":"CIMRasterLayer"},
    {"dataset":"Untyped","layerType":"unknown"},
    {"dataset":"Empty","layerType":"unknown"},
    {"dataset":"Null","layerType":"unknown"},
    {"dataset":"Number","layerType":"7"},
    {"dataset":"Object","layerType":"{\"k\":\"V\"}"},
    {"dataset":"Lower","layerType":"cimfeaturelayer"},
    {"dataset":"Labels","layerType":"CIMAnnotationLayer"},
    {"dataset":"Layer 11","layerType":"CIMRasterLayer"}])"));
}

TEST_F(LyrxInventory, RefusesEachFaultWithItsMessage) {
  const std::string good = document(feature(R"("name":"Roads")"));
  const std::u16string good16 =
      u"{\"type\":\"CIMLayerDocument\",\"layerDefinitions\":[{\"name\":\"Roads\","
      u"\"type\":\"CIMFeatureLayer\",\"renderer\":{\"a\":1}}]}";
  const std::string unreadable = "Not a readable ArcGIS Pro layer file: ";
  const std::string not_document = "The LYRX is not a CIMLayerDocument.";
  const std::string no_list = "The LYRX has no layerDefinitions list.";
  const std::string nothing = "The LYRX contains no convertible feature layers.";
  struct Case {
    std::string what;
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty file", "", unreadable},
      {"invalid JSON", R"({"type":"CIMLayerDocument",)", unreadable},
      {"invalid UTF-8", document(feature("\"name\":\"\xC0\xAF\"")), unreadable},
      {"UTF-16 with mark", "\xFF\xFE" + testing::utf16_bytes(good16, false), unreadable},
      {"UTF-16BE with mark", "\xFE\xFF" + testing::utf16_bytes(good16, true), unreadable},
      {"UTF-16 without mark", testing::utf16_bytes(good16, false), unreadable},
      {"UTF-32 with mark",
       "\xFF\xFE\x00\x00"s + testing::utf32_bytes(U"{\"type\":\"CIMLayerDocument\"}", false),
       unreadable},
      {"two UTF-8 marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + good, unreadable},
      {"nested a million levels deep", std::string(1000000, '['), unreadable},
      {"a list", "[]", not_document},
      {"a text", "\"CIMLayerDocument\"", not_document},
      {"no type", R"({"layerDefinitions":[]})", not_document},
      {"another type", R"({"type":"CIMMapDocument","layerDefinitions":[]})", not_document},
      {"type in other letter case", R"({"type":"cimLayerDocument","layerDefinitions":[]})",
       not_document},
      {"no layerDefinitions", R"({"type":"CIMLayerDocument"})", no_list},
      {"layerDefinitions an object", R"({"type":"CIMLayerDocument","layerDefinitions":{}})",
       no_list},
      {"layerDefinitions null", R"({"type":"CIMLayerDocument","layerDefinitions":null})", no_list},
      {"empty list", document(""), nothing},
      {"only skipped elements", document(R"(1,null,[],{"type":"CIMGroupLayer","name":"G"})"),
       nothing},
      {"duplicate styled names",
       document(feature(R"("name":"Roads")") + "," + feature(R"("name":"Rail")") + "," +
                feature(R"("name":" ROADS ")")),
       "The LYRX contains duplicate dataset names: ROADS"},
      {"duplicate through the position name",
       document(feature(R"("name":"layer 2")") + "," + feature("")),
       "The LYRX contains duplicate dataset names: Layer 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto path = file(c.bytes);
    std::string expected = c.expected == unreadable ? unreadable + path.string() : c.expected;
    EXPECT_EQ(refusal([&] { read_lyrx_inventory(path); }), expected);
  }

  auto missing = dir_ / "missing.lyrx";
  EXPECT_EQ(refusal([&] { read_lyrx_inventory(missing); }), unreadable + missing.string());
  auto folder = dir_ / "folder.lyrx";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(refusal([&] { read_lyrx_inventory(folder); }), unreadable + folder.string());
}

TEST_F(LyrxInventory, DropsOneUtf8Mark) {
  LayerInventory inventory = read("\xEF\xBB\xBF" + document(feature(R"("name":"Roads")")));
  EXPECT_EQ(styled_names(inventory), std::vector<std::string>{"Roads"});
}

TEST_F(LyrxInventory, ChecksTheFileSizeBeforeReading) {
  // A sparse file: larger than the limit, and not JSON at all.
  auto path = dir_ / "huge.lyrx";
  testing::write_text(path, "");
  std::filesystem::resize_file(path, FILE_LIMIT + 1);
  EXPECT_EQ(refusal([&] { read_lyrx_inventory(path); }), "LYRX exceeds the 128 MiB safety limit.");

  std::string text = document(feature(R"("name":"Roads")"));
  text.resize(FILE_LIMIT, ' ');
  LayerInventory inventory = read(text);
  EXPECT_EQ(styled_names(inventory), std::vector<std::string>{"Roads"});
}

TEST_F(LyrxInventory, MalformedConnectionEndsTheRun) {
  struct Case {
    std::string element;
    std::string expected;
  };
  const Case cases[] = {
      {feature(R"("featureTable":"table")"),
       R"(Malformed CIM: member "featureTable" must be an object)"},
      {R"({"type":"CIMRasterLayer","featureTable":{"dataConnection":7}})",
       R"(Malformed CIM: member "dataConnection" must be an object)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    auto path = file(document(c.element));
    try {
      read_lyrx_inventory(path);
      ADD_FAILURE() << "no failure";
    } catch (const CimError& error) {
      EXPECT_EQ(std::string(error.what()), c.expected);
    }
  }
}

TEST_F(LyrxInventory, EveryLayerKeepsTheLayersOfADatasetInDrawingOrder) {
  // The document lists the group, the group its layers top to bottom; the definitions stand in
  // another order.
  const std::string text = R"({"type":"CIMLayerDocument","layers":["CIMPATH=g.xml"],
    "layerDefinitions":[
      {"type":"CIMFeatureLayer","name":"Fill","uRI":"CIMPATH=fill.xml",
       "featureTable":{"dataConnection":{"dataset":"Roads"}},"renderer":{"type":"CIMSimpleRenderer"}},
      {"type":"CIMFeatureLayer","name":"Casing","uRI":"CIMPATH=casing.xml","maxScale":500,
       "featureTable":{"dataConnection":{"dataset":"roads"}},"renderer":{"type":"CIMSimpleRenderer"}},
      {"type":"CIMFeatureLayer","name":"Loose",
       "featureTable":{"dataConnection":{"dataset":"ROADS"}},"renderer":{"type":"CIMSimpleRenderer"}},
      {"type":"CIMGroupLayer","name":"Roads","uRI":"CIMPATH=G.xml","minScale":25000,
       "layers":["CIMPATH=fill.xml","CIMPATH=casing.xml"]}]})";
  LayerInventory inventory = read_lyrx_inventory(file(text), {.every_layer = true});
  ASSERT_EQ(inventory.styled.size(), 1u);
  EXPECT_EQ(inventory.styled[0].dataset, "Roads");
  std::vector<std::string> names;
  for (const StyledLayer& layer : inventory.styled[0].layers) {
    names.push_back(layer.definition.find("name")->text());
  }
  // A definition that no list names comes after the named ones in the table of contents.
  EXPECT_EQ(names, (std::vector<std::string>{"Loose", "Casing", "Fill"}));
  EXPECT_TRUE(inventory.styled[0].layers[0].group_scales.is_null());
  EXPECT_EQ(inventory.styled[0].layers[1].group_scales, parse_json(R"({"minScale":25000})"));
  EXPECT_EQ(refused(text), "The LYRX contains duplicate dataset names: roads");
}

}  // namespace
}  // namespace stylvane::project
