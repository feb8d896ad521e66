/*
 * Tests convert, which turns a JSON layer definition (a CIM renderer, plus label classes where
 * present) into an SLD file in an output folder and returns a manifest entry describing it. Golden
 * cases compare whole documents stored under cases/. The other tests build small definitions
 * inline and check the warnings, the error type thrown and what is left on disk. Two error types
 * are kept apart: ConversionError for a definition that is well formed but refused, and CimError
 * for malformed CIM. After either error no new output file may be found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "converter.hpp"
#include "errors.hpp"
#include "json/access.hpp"
#include "support/support.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;
using testing::parse_json;
using testing::read_text;
using testing::TempDir;

// Resolved from testing::source_dir(), so in update mode the golden files are rewritten in the
// source tree, not in a build folder.
fs::path cases_dir() {
  return testing::source_dir() / "tests" / "sld" / "cases";
}

// Every cases/<name>.json holds a dataset, a layer definition, the expected warnings and,
// optionally, "extensions" (a list as STYLVANE_EXTENSIONS takes it); cases/<name>.sld is the
// whole expected document.
TEST(Convert, GoldenDocuments) {
  // Any value of the variable turns update mode on, even an empty one. In update mode each .sld is
  // overwritten with the actual text before it is compared, so only the warnings check can then
  // fail.
  bool update = std::getenv("STYLVANE_UPDATE_GOLDEN") != nullptr;
  int cases = 0;
  for (const fs::path& path : testing::files_with_extension(cases_dir(), ".json")) {
    SCOPED_TRACE(path.filename().string());
    ++cases;
    json::Value golden = parse_json(read_text(path));
    const std::string& dataset = json::required<std::string>(golden, "dataset");
    TempDir out;
    const Extensions extensions =
        Extensions::parse(json::value_or<std::string>(golden, "extensions", std::string()));
    // Every case uses the same origin string; only the dataset, definition and extensions vary
    // from file to file.
    ManifestEntry entry = convert(dataset, json::required<json::Value>(golden, "definition"),
                                  out.path(), "ArcGIS Pro 2D renderer", extensions);
    // The output name is taken from the returned entry rather than rebuilt from the dataset,
    // because convert chooses it (see "Land Use-2020" becoming land_use_2020.sld in
    // EntryMembersInOrder).
    const std::string& file = json::required<std::string>(entry, "file");
    std::string actual = read_text(out / file);
    // A copy is made first because replace_extension changes the path in place, and the loop
    // variable is a const reference.
    fs::path expected_path = fs::path(path).replace_extension(".sld");
    if (update) testing::write_text(expected_path, actual);
    // A missing golden file stops this case, so a run with STYLVANE_UPDATE_GOLDEN set is how a new
    // case gets its .sld.
    ASSERT_TRUE(fs::exists(expected_path)) << "missing " << expected_path;
    EXPECT_EQ(read_text(expected_path), actual);
    // The warnings are compared as whole JSON values, so their order matters as well as their
    // text.
    EXPECT_EQ(json::required<json::Value>(golden, "warnings"),
              json::required<json::Value>(entry, "warnings"));
  }
  // Guards against the loop passing vacuously: if the cases folder were empty or moved, no case
  // would run and nothing would fail.
  EXPECT_GE(cases, 4);
}

// The default rule shows in zones.sld as "<ElseFilter />". Without the DEFAULTS extension, any
// defaultSymbol gives a default rule whatever useDefaultSymbol says. With the extension,
// useDefaultSymbol must also be true. With no defaultSymbol there is never a default rule, even
// when the switch is on.
TEST(Convert, UniqueValueDefaultRuleFollowsTheSwitchWithTheDefaultsExtension) {
  struct Case {
    const char* members;
    bool by_default;     // a default rule without the extension
    bool with_defaults;  // with it
  };
  const Case cases[] = {
      {R"("defaultSymbol": {"type": "CIMPolygonSymbol"})", true, false},
      {R"("defaultSymbol": {"type": "CIMPolygonSymbol"}, "useDefaultSymbol": true)", true, true},
      {R"("defaultSymbol": {"type": "CIMPolygonSymbol"}, "useDefaultSymbol": false)", true, false},
      {R"("useDefaultSymbol": true)", false, false},
  };
  Extensions defaults;
  defaults.add(Extension::DEFAULTS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    // The members are spliced in after the groups array, hence the trailing ", " in the raw string
    // and the two closing braces appended after them.
    json::Value definition = parse_json(
        R"({"renderer": {"type": "CIMUniqueValueRenderer", "fields": ["ZONE"], "groups": [
        {"classes": [{"values": [{"fieldValues": ["R"]}], "symbol": {"type":
        "CIMPolygonSymbol"}}]}], )" +
        std::string(c.members) + "}}");
    // Each definition is converted twice, with an empty Extensions and with DEFAULTS alone, and
    // each result is checked against its matching column.
    for (const bool with_defaults : {false, true}) {
      TempDir out;
      convert("zones", definition, out.path(), "ArcGIS Pro 2D renderer",
              with_defaults ? defaults : Extensions{});
      EXPECT_EQ(read_text(out / "zones.sld").find("<ElseFilter />") != std::string::npos,
                with_defaults ? c.with_defaults : c.by_default);
    }
  }
}

// Unknown colour models are warned once per model, in sorted order (DeviceN before Spot), and a
// size visual variable on a simple renderer is warned rather than refused.
TEST(Convert, UnknownColourModelsAndVisualVariablesAreWarned) {
  TempDir out;
  json::Value definition = parse_json(R"({"renderer": {"type": "CIMSimpleRenderer",
      "visualVariables": [{"type": "CIMSizeVisualVariable"}],
      "symbol": {"type": "CIMPolygonSymbol", "symbolLayers": [{"type": "CIMSolidFill",
      "color": {"type": "CIMSpotColor", "values": [1, 2, 3, 100]}}]}},
      "labelClasses": [{"textSymbol": {"symbol": {"symbol": {"symbolLayers": [
      {"type": "CIMSolidFill", "color": {"type": "CIMDeviceNColor", "values": [0, 0, 0, 100]}},
      {"type": 7}]}}}}]})");
  ManifestEntry entry = convert("parcels", definition, out.path());
  EXPECT_EQ(json::required<json::Value>(entry, "warnings"),
            parse_json(R"(["Unsupported colour model: CIMDeviceNColor",
            "Unsupported colour model: CIMSpotColor",
            "Visual variable is not reproduced: CIMSizeVisualVariable"])"));
  // The spot colour's first three values 1, 2, 3 are still written as two hex digits each, giving
  // #010203; the fourth value is not part of the colour text.
  EXPECT_NE(read_text(out / "parcels.sld").find("#010203"), std::string::npos)
      << "the colour keeps its reading";
}

// For simple and unique-value renderers, visualVariables saved as a lone object, a string, a
// boolean or a number is handled like a list and gives one warning. A class-breaks renderer
// refuses any visualVariables value with a ConversionError.
TEST(Convert, VisualVariablesSavedOtherThanAsAListConvertExceptForClassBreaks) {
  // The same polygon symbol is spliced into all three renderers, so only the renderer type and the
  // visual variables differ between cases.
  const char* const symbol = R"("symbol": {"type": "CIMPolygonSymbol"})";
  struct Renderer {
    const char* name;
    std::string members;
  };
  const Renderer renderers[] = {
      {"simple", R"("type": "CIMSimpleRenderer", )" + std::string(symbol)},
      {"unique values", R"("type": "CIMUniqueValueRenderer", "fields": ["Z"], "groups":
          [{"classes": [{"values": [{"fieldValues": ["A"]}], )" +
                            std::string(symbol) + "}]}]"},
      {"class breaks", R"("type": "CIMClassBreaksRenderer", "field": "POP",
          "breaks": [{"upperBound": 10, )" +
                           std::string(symbol) + "}]"},
  };
  struct Variables {
    const char* value;
    const char* warning;  // for the renderers that convert
  };
  // Only the first value carries a "type", so only its warning names the variable; the others end
  // with an empty name after ": ".
  const Variables variables[] = {
      {R"({"type": "CIMSizeVisualVariable"})",
       "Visual variable is not reproduced: CIMSizeVisualVariable"},
      {R"({"field": "SIZE"})", "Visual variable is not reproduced: "},
      {R"("CIMColorVisualVariable")", "Visual variable is not reproduced: "},
      {"true", "Visual variable is not reproduced: "},
      {"3", "Visual variable is not reproduced: "},
  };
  for (const Renderer& renderer : renderers) {
    for (const Variables& v : variables) {
      SCOPED_TRACE(std::string(renderer.name) + ": " + v.value);
      TempDir out;
      json::Value definition = parse_json(R"({"renderer": {)" + renderer.members +
                                          R"(, "visualVariables": )" + v.value + "}}");
      // Any visualVariables value makes the class-breaks conversion throw; ADD_FAILURE records a
      // conversion that returned normally instead.
      if (std::string_view(renderer.name) == "class breaks") {
        try {
          convert("towns", definition, out.path());
          ADD_FAILURE() << "converted";
        } catch (const ConversionError& error) {
          EXPECT_STREQ(error.what(), "Class-break visual variables are not supported.");
        }
        continue;
      }
      ManifestEntry entry = convert("towns", definition, out.path());
      // Exactly one warning is expected for each value, even when the value is a scalar rather
      // than a list.
      EXPECT_EQ(json::required<json::Value>(entry, "warnings"), json::Array{v.warning});
      EXPECT_TRUE(fs::exists(out / "towns.sld"));
    }
  }
}

// A unique-value renderer keyed on an Arcade valueExpressionInfo is refused with a
// ConversionError. The same renderer without the expression and without fields is instead a
// CimError.
TEST(Convert, UniqueValuesOfAnArcadeExpressionAreRefusedAsALayer) {
  TempDir out;
  json::Value definition = parse_json(R"({"renderer": {"type": "CIMUniqueValueRenderer",
      "valueExpressionInfo": {"type": "CIMExpressionInfo",
        "expression": "$feature.KIND + ', ' + $feature.ERA"},
      "groups": [{"classes": [{"values": [{"fieldValues": ["Ditch, 1985"]}],
        "symbol": {"type": "CIMLineSymbol"}}]}]}})");
  try {
    convert("drains", definition, out.path());
    ADD_FAILURE() << "converted";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "Unique-value Arcade expressions are not supported.");
  }
  // The folder must be entirely empty, not merely lack drains.sld, so nothing partial or temporary
  // is left behind.
  EXPECT_TRUE(fs::is_empty(out.path()));
  // Without an expression, missing fields stay malformed CIM.
  json::Value plain = parse_json(R"({"renderer": {"type": "CIMUniqueValueRenderer",
      "groups": [{"classes": [{"values": [{"fieldValues": ["A"]}],
        "symbol": {"type": "CIMLineSymbol"}}]}]}})");
  EXPECT_THROW(convert("drains", plain, out.path()), CimError);
}

TEST(Convert, EntryMembersInOrder) {
  TempDir out;
  json::Value definition = parse_json(R"({"renderer": {"type": "CIMSimpleRenderer",
      "symbol": {"type": "CIMPolygonSymbol", "symbolLayers": [{"type": "CIMCharacterMarker"},
      {"type": "CIMCharacterMarker"}, {"type": "CIMBlurMarker"}]}}})");
  ManifestEntry entry =
      convert("Land Use-2020", definition, out.path(), "ArcGIS Pro LYRX layer renderer");
  // The file stem is the dataset lowercased, with the space and hyphen turned into underscores
  // ("Land Use-2020" to land_use_2020), and the style name prefixes that stem with "vemo_". The
  // two CIMCharacterMarker layers give a single warning, so duplicate warnings are merged.
  EXPECT_EQ(entry, parse_json(R"({"dataset": "Land Use-2020", "file": "land_use_2020.sld",
      "style": "vemo_land_use_2020", "origin": "ArcGIS Pro LYRX layer renderer",
      "status": "converted", "warnings": ["Unsupported symbol layer: CIMBlurMarker",
      "Unsupported symbol layer: CIMCharacterMarker"]})"));
  // With no origin argument, the entry's origin defaults to "ArcGIS Pro 2D renderer".
  ManifestEntry fallback = convert("Roads", definition, out.path());
  EXPECT_EQ(json::required<std::string>(fallback, "origin"), "ArcGIS Pro 2D renderer");
}

// Warnings sort by code point, not by locale. "CIMZed" ('Z', 0x5A) comes before "CIMcharacter"
// ('c', 0x63), and "CIMÄ" (U+00C4) comes after both. The geometry-effect warning starts with 'A'
// and so comes first.
TEST(Convert, WarningsSortByCodePoint) {
  TempDir out;
  json::Value definition = parse_json(R"({"renderer": {"type": "CIMSimpleRenderer",
      "symbol": {"type": "CIMPointSymbol", "symbolLayers": [{"type": "CIMcharacter"},
      {"type": "CIMZed"}, {"type": "CIMÄ"},
      {"type": "CIMSolidFill", "effects": [{"type": "CIMGeometricEffectWave"}]}]}}})");
  ManifestEntry entry = convert("x", definition, out.path());
  EXPECT_EQ(json::required<json::Value>(entry, "warnings"),
            parse_json(R"(["ArcGIS-only geometry effect is not reproduced: CIMGeometricEffectWave",
                "Unsupported symbol layer: CIMZed", "Unsupported symbol layer: CIMcharacter",
                "Unsupported symbol layer: CIMÄ"])"));
}

// A refused renderer must leave an existing output untouched: roads.sld (the file name for dataset
// "Roads") reads "earlier run" before and after.
TEST(Convert, RefusedRenderersWriteNothing) {
  struct Case {
    const char* renderer;
    const char* message;
  };
  const Case cases[] = {
      {R"({"type": "CIMHeatMapRenderer"})", "Unsupported renderer: CIMHeatMapRenderer"},
      {R"({"type": "CIMClassBreaksRenderer", "field": "POP", "breaks": []})",
       "Class-break renderer has no saved class breaks."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    TempDir out;
    testing::write_text(out / "roads.sld", "earlier run");
    // The definition is built with set rather than parsed, so each case's renderer text is parsed
    // on its own.
    json::Value definition = json::Object{};
    definition.set("renderer", parse_json(c.renderer));
    try {
      convert("Roads", definition, out.path());
      ADD_FAILURE() << "no ConversionError";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(read_text(out / "roads.sld"), "earlier run");
  }
}

// Each definition breaks the CIM shape at a different depth: a missing or null renderer, a
// non-string type, symbolLayers as an object, a layer without a type, a string width, fieldValues
// as a string, groups holding a string, and so on. Every one must throw CimError and leave no
// roads.sld. The last heat-map case is a CimError, unlike the plain heat-map renderer, which gives
// the ConversionError seen in RefusedRenderersWriteNothing.
TEST(Convert, MalformedCimIsNotAConversionError) {
  const char* definitions[] = {
      R"({})",
      R"({"renderer": null})",
      R"({"renderer": {}})",
      R"({"renderer": {"type": 5}})",
      R"({"renderer": {"type": "CIMSimpleRenderer"}})",
      R"({"renderer": {"type": "CIMSimpleRenderer", "symbol": null}})",
      R"({"renderer": {"type": "CIMSimpleRenderer", "symbol": {"symbol": {}}}})",
      R"({"renderer": {"type": "CIMSimpleRenderer", "symbol": {"type": "CIMLineSymbol",
          "symbolLayers": {"type": "CIMSolidStroke"}}}})",
      R"({"renderer": {"type": "CIMSimpleRenderer", "symbol": {"type": "CIMLineSymbol",
          "symbolLayers": [{"enable": true}]}}})",
      R"({"renderer": {"type": "CIMSimpleRenderer", "symbol": {"type": "CIMLineSymbol",
          "symbolLayers": [7]}}})",
      R"({"renderer": {"type": "CIMSimpleRenderer", "symbol": {"type": "CIMLineSymbol",
          "symbolLayers": [{"type": "CIMSolidStroke", "width": "2"}]}}})",
      R"({"renderer": {"type": "CIMSimpleRenderer", "symbol": {"type": "CIMLineSymbol",
          "symbolLayers": [{"type": "CIMSolidStroke", "effects": [{"dashTemplate": []}]}]}}})",
      R"({"renderer": {"type": "CIMSimpleRenderer", "symbol": {"type": "CIMLineSymbol",
          "symbolLayers": [{"type": "CIMSolidFill", "color": {"values": [1, 2, 3]}}]}}})",
      R"({"renderer": {"type": "CIMUniqueValueRenderer", "groups": [{"classes": [
          {"values": [{"fieldValues": ["a"]}], "symbol": {"type": "CIMPolygonSymbol"}}]}]}})",
      R"({"renderer": {"type": "CIMUniqueValueRenderer", "fields": ["F"], "groups": [{"classes": [
          {"values": [{"fieldValues": "A"}], "symbol": {"type": "CIMPolygonSymbol"}}]}]}})",
      R"({"renderer": {"type": "CIMUniqueValueRenderer", "groups": [{"classes": [{}]}]}})",
      R"({"renderer": {"type": "CIMUniqueValueRenderer", "groups": ["group"]}})",
      R"({"renderer": {"type": "CIMUniqueValueRenderer", "groups": [{"classes": "many"}]}})",
      R"({"renderer": {"type": "CIMHeatMapRenderer", "colorScheme": {"type": ["x"]}}})",
  };
  for (const char* text : definitions) {
    SCOPED_TRACE(text);
    TempDir out;
    EXPECT_THROW(convert("Roads", parse_json(text), out.path()), CimError);
    EXPECT_FALSE(fs::exists(out / "roads.sld"));
  }
}

// A null classes, an empty-string values and a zero symbolLayers are all read as empty lists and
// convert. By contrast, the string "many" as classes is among the malformed cases above.
TEST(Convert, UnsetListsCountAsEmpty) {
  TempDir out;
  json::Value definition = parse_json(R"({"renderer": {"type": "CIMUniqueValueRenderer",
      "groups": [{"classes": null}, {"classes": [{"values": "", "symbol":
      {"type": "CIMPolygonSymbol", "symbolLayers": 0}}]}]}})");
  convert("Empty", definition, out.path());
  // The indentation in the searched text pins that the class with no values gets an empty
  // ogc:Filter directly after its title "1".
  EXPECT_NE(read_text(out / "empty.sld").find("<Title>1</Title>\n          <ogc:Filter />\n"),
            std::string::npos);
}

}  // namespace
}  // namespace stylvane
