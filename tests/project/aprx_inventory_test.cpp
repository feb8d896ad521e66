/*
 * Runs read_aprx_inventory and read_aprx_definitions on ZIP archives that the zip_builder helpers
 * write into a per-test temporary folder. The inventory sorts layers from map CIM entries into
 * three groups: styled FileGDB datasets, unstyled ones whose renderer is unset, and unsupported
 * sources counted per map layer. The tests pin down which entries are visited and in what order,
 * and the size limits checked on declared sizes before reading. They also fix which refusal wins
 * when several checks fail, the accepted text encodings, and how a project index and its CIMPATH
 * references widen the set of entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "errors.hpp"
#include "project/inventory_fixtures.hpp"
#include "project/sources.hpp"
#include "project/zip_builder.hpp"
#include "support/support.hpp"

namespace stylvane::project {
namespace {

using namespace std::string_literals;
using testing::declared_only;
using testing::deflated;
using testing::map_layer;
using testing::parse_json;
using testing::refusal;
using testing::stored;
using testing::styled_names;
using testing::ZipMember;

const std::string NO_DEFINITIONS =
    "No renderer-bearing FileGDB layers were found in the APRX maps.";
const std::string INVALID = "Invalid map CIM JSON in APRX entry: ";
const std::string TOO_MUCH = "Map CIM data exceeds the 512 MiB safety limit.";
const std::string TOO_LARGE = "Map CIM entry exceeds the 128 MiB safety limit: ";
// 128 MiB per entry; four entries of this size make exactly the 512 MiB project limit, so any byte
// more passes it.
constexpr std::uint32_t ENTRY_LIMIT = 134217728;

class AprxInventory : public ::testing::Test {
 protected:
  // Every call writes to the same project.aprx in the fixture's temporary folder.
  std::filesystem::path project(const std::vector<ZipMember>& members) {
    return testing::write_zip(dir_ / "project.aprx", members);
  }
  LayerInventory read(const std::vector<ZipMember>& members) {
    return read_aprx_inventory(project(members));
  }
  // The archive is written outside the lambda so that only reading can produce the refusal.
  std::string refused(const std::vector<ZipMember>& members) {
    auto path = project(members);
    return refusal([&] { read_aprx_inventory(path); });
  }

  testing::TempDir dir_;
};

// A stored, uncompressed member holding a FileGDB layer of dataset with a renderer, the smallest
// entry that ends up styled.
ZipMember styled(std::string name, std::string_view dataset) {
  return stored(std::move(name), map_layer("FileGDB", dataset));
}

// Bytes that are not a ZIP archive, an empty file, truncations, a missing path and a directory all
// give one refusal naming the path.
TEST_F(AprxInventory, RefusesWhatIsNotAReadableArchive) {
  const std::string archive = testing::zip_bytes({styled("map/a.json", "Roads")});
  struct Case {
    std::string what;
    std::string bytes;
  };
  // 22 bytes is the smallest ZIP end of central directory record. Dropping them removes the
  // record, and taking 10 of them leaves a partial one.
  const Case cases[] = {
      {"JSON text", R"({"type":"CIMMapDocument"})"},
      {"empty file", ""},
      {"archive cut in half", archive.substr(0, archive.size() / 2)},
      {"archive without its end record", archive.substr(0, archive.size() - 22)},
      {"end record only, cut", archive.substr(archive.size() - 22, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto path = dir_ / "broken.aprx";
    testing::write_text(path, c.bytes);
    EXPECT_EQ(refusal([&] { read_aprx_inventory(path); }),
              "Not a readable ArcGIS Pro project archive: " + path.string());
  }
  auto missing = dir_ / "missing.aprx";
  EXPECT_EQ(refusal([&] { read_aprx_inventory(missing); }),
            "Not a readable ArcGIS Pro project archive: " + missing.string());
  auto folder = dir_ / "folder.aprx";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(refusal([&] { read_aprx_inventory(folder); }),
            "Not a readable ArcGIS Pro project archive: " + folder.string());
}

// Each damaged member changes one field of a valid map/a.json so that one check fails. Rows with
// several faults show which check is reached first.
TEST_F(AprxInventory, RefusalsNameTheFirstFailingCheck) {
  const std::string layer = map_layer("FileGDB", "Roads");
  // Declares the layer's length but holds 4000 more bytes, so inflating runs past the declared
  // size.
  ZipMember inflates_past = deflated("map/a.json", layer + std::string(4000, ' '));
  inflates_past.size = static_cast<std::uint32_t>(layer.size());
  ZipMember stored_past = stored("map/a.json", layer + " ");
  stored_past.size = static_cast<std::uint32_t>(layer.size());
  // Declares 100 bytes more than the entry holds, once stored and once deflated.
  ZipMember holds_less = stored("map/a.json", layer);
  holds_less.size += 100;
  ZipMember inflates_less = deflated("map/a.json", layer);
  inflates_less.size += 100;
  ZipMember checksum = stored("map/a.json", layer);
  // Flipping one bit of the declared CRC-32 leaves only the checksum to fail: the lowest bit for
  // stored data, the highest for deflated data.
  checksum.crc ^= 1;
  ZipMember deflated_checksum = deflated("map/a.json", layer);
  deflated_checksum.crc ^= 0x80000000;
  // A local header that declares an extra field it does not hold moves the data start: the
  // checksum catches it.
  ZipMember moved = stored("map/a.json", layer);
  moved.local_extra_length = 1;
  ZipMember signature = stored("map/a.json", layer);
  // The ZIP local file header signature is 0x04034b50; this one differs in its lowest bit.
  signature.local_signature = 0x04034b51;
  ZipMember other_name = stored("map/a.json", layer);
  // The local header's name must match the central directory's in full, so a longer name that
  // starts with the right one is caught too.
  other_name.local_name = "map/b.json";
  ZipMember longer_name = stored("map/a.json", layer);
  longer_name.local_name = "map/a.jsonx";

  struct Case {
    std::string what;
    std::vector<ZipMember> members;
    std::string expected;
  };
  // The name filter rejects maps/, a .bak suffix, directories, a top-level map.json, map/ below
  // another folder, a leading slash and a top-level GISProject.json holding a layer. Four declared
  // sizes of ENTRY_LIMIT reach exactly 512 MiB, and the fifth byte passes it. This total counts
  // only map entries and is checked before any entry's own limit, so 0xFFFFFFFE alone gives
  // TOO_MUCH.
  const std::vector<Case> cases = {
      {"empty archive", {}, "The APRX contains no map CIM JSON entries."},
      {"no member qualifies",
       {styled("maps/x.json", "A"), styled("map/x.json.bak", "B"), stored("map/", ""),
        styled("map/x.json/", "C"), styled("map.json", "D"), styled("x/map/y.json", "E"),
        styled("/map/z.json", "F"), styled("GISProject.json", "G")},
       "The APRX contains no map CIM JSON entries."},
      {"declared sizes add up past the project limit",
       {declared_only("map/a.json", ENTRY_LIMIT), declared_only("map/b.json", ENTRY_LIMIT),
        declared_only("map/c.json", ENTRY_LIMIT), declared_only("map/d.json", ENTRY_LIMIT),
        declared_only("map/e.json", 1)},
       TOO_MUCH},
      {"the project limit is checked before any entry's",
       {declared_only("map/a.json", 0xFFFFFFFE)},
       TOO_MUCH},
      {"members outside map/ do not count towards the limit",
       {declared_only("images/a.png", 0xFFFFFFFE), styled("map/a.json", "Roads"),
        declared_only("map/b.json", ENTRY_LIMIT + 1)},
       TOO_LARGE + "map/b.json"},
      {"one entry past the entry limit",
       {declared_only("map/big.json", ENTRY_LIMIT + 1)},
       TOO_LARGE + "map/big.json"},
      {"invalid JSON", {stored("map/a.json", R"({"featureTable":)")}, INVALID + "map/a.json"},
      {"empty entry", {stored("map/a.json", "")}, INVALID + "map/a.json"},
      {"invalid UTF-8", {stored("map/a.json", "{\"a\":\"\xFF\"}")}, INVALID + "map/a.json"},
      {"invalid UTF-16",
       {stored("map/a.json", "\xFF\xFE"s + testing::utf16_bytes(u"{\"a\":\"", false) + "\x00\xDC"s +
                                 testing::utf16_bytes(u"\"}", false))},
       INVALID + "map/a.json"},
      {"nested a million levels deep",
       {stored("map/a.json", std::string(1000000, '['))},
       INVALID + "map/a.json"},
      {"checksum mismatch, stored", {checksum}, INVALID + "map/a.json"},
      {"checksum mismatch, deflated", {deflated_checksum}, INVALID + "map/a.json"},
      {"local header moves the data", {moved}, INVALID + "map/a.json"},
      {"local header signature damaged", {signature}, INVALID + "map/a.json"},
      {"local header names another member", {other_name}, INVALID + "map/a.json"},
      {"local header name longer", {longer_name}, INVALID + "map/a.json"},
      {"damaged local header visited before a too large entry",
       {declared_only("map/b.json", ENTRY_LIMIT + 1), signature},
       INVALID + "map/a.json"},
      {"CIM XML that is not well-formed",
       {stored("map/a.json", "  <CIMFeatureLayer><Name>")},
       "Invalid map CIM XML in APRX entry: map/a.json"},
      {"inflates past its declared size", {inflates_past}, INVALID + "map/a.json"},
      {"stored data longer than declared", {stored_past}, INVALID + "map/a.json"},
      {"stored data shorter than declared", {holds_less}, INVALID + "map/a.json"},
      {"inflates to less than declared", {inflates_less}, INVALID + "map/a.json"},
      {"invalid entry visited before a too large one",
       {declared_only("map/b.json", ENTRY_LIMIT + 1), stored("map/a.json", "[")},
       INVALID + "map/a.json"},
      {"too large entry visited before an invalid one",
       {stored("map/b.json", "["), declared_only("map/a.json", ENTRY_LIMIT + 1)},
       TOO_LARGE + "map/a.json"},
      {"invalid entry after good ones",
       {styled("map/a.json", "Roads"), stored("map/b.json", "nul"), styled("map/c.json", "Rail")},
       INVALID + "map/b.json"},
      {"only FileGDB layers without renderer",
       {stored("map/a.json", map_layer("FileGDB", "Roads", false)),
        stored("map/b.json", map_layer("FileGDB", "Rail", false))},
       NO_DEFINITIONS},
      {"only skipped entries",
       {stored("map/a.json", "[1,2]"), stored("map/b.json", map_layer("FileGDB", " \\t")),
        stored("map/c.json", map_layer("", "Roads")), stored("map/d.json", "{}")},
       NO_DEFINITIONS},
  };
  // Entry checks run in lower-case name order, not archive order. map/a.json is visited before
  // map/b.json though it comes second in the archive, so its fault is reported. Entries that parse
  // but have no usable source are skipped, and a project whose layers are only unstyled or skipped
  // is refused with NO_DEFINITIONS.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refused(c.members), c.expected);
  }
}

// Failures tied to one member's format or to its CIM structure are thrown as std::runtime_error
// and are not ConversionError refusals.
TEST_F(AprxInventory, UnreadableMembersAndMalformedStructuresAreNotRefusals) {
  ZipMember encrypted = styled("map/a.json", "Roads");
  // Bit 0 of the general-purpose flags marks an encrypted member.
  encrypted.flags = 1;
  ZipMember bzip2 = styled("map/a.json", "Roads");
  // Method 12 is bzip2, which the reader does not inflate.
  bzip2.method = 12;
  ZipMember unknown = styled("map/a.json", "Roads");
  unknown.method = 77;
  // Labelled as deflated, method 8, with four 0xFF bytes that form no valid deflate stream.
  ZipMember corrupt = stored("map/a.json", "\xFF\xFF\xFF\xFF");
  corrupt.method = 8;
  corrupt.size = 10;

  struct Case {
    std::string what;
    ZipMember member;
    std::string expected;
  };
  const Case cases[] = {
      {"encrypted member", encrypted, "Cannot read APRX entry map/a.json: it is encrypted"},
      {"compression method not read", bzip2,
       "Cannot read APRX entry map/a.json: unsupported compression method 12"},
      {"unknown compression method", unknown,
       "Cannot read APRX entry map/a.json: unsupported compression method 77"},
      {"corrupt deflate stream", corrupt, "Cannot read APRX entry map/a.json: "},
      {"featureTable not an object",
       stored("map/a.json", R"({"featureTable":"table","renderer":{"a":1}})"),
       R"(Malformed CIM: member "featureTable" must be an object)"},
      {"dataConnection not an object",
       stored("map/a.json", R"({"featureTable":{"dataConnection":[1]}})"),
       R"(Malformed CIM: member "dataConnection" must be an object)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto path = project({c.member});
    try {
      read_aprx_inventory(path);
      ADD_FAILURE() << "no failure";
    } catch (const ConversionError& error) {
      ADD_FAILURE() << "refused: " << error.what();
    } catch (const std::runtime_error& error) {
      // libzip words the corrupt stream itself; the rest of the texts are ours.
      std::string text = error.what();
      // Rows ending in ": " check only this prefix and that some wording follows it.
      if (c.expected.ends_with(": ")) {
        EXPECT_TRUE(text.starts_with(c.expected)) << text;
        EXPECT_GT(text.size(), c.expected.size());
      } else {
        EXPECT_EQ(text, c.expected);
      }
    }
  }
}

// The top folder must be map, in any letter case, at the very start of the name. Deeper folders
// and ".." segments are allowed, and the .json suffix matches in any case. Visiting order compares
// the lower-cased decoded names.
TEST_F(AprxInventory, SelectsMapEntriesAtAnyDepthAndVisitsThemInLowerCaseNameOrder) {
  std::vector<ZipMember> members = {
      styled("map/c.json", "c"),         styled("MAP/Layer.JSON", "Layer"),
      styled("map/sub/x.json", "x"),     styled("maps/x.json", "not 1"),
      styled("map/x.json.bak", "not 2"), styled("Map/B.json", "B"),
      styled("map/a.json", "a"),         styled("x/map/y.json", "not 3"),
      styled("map/../up.json", "up"),    styled("/map/abs.json", "not 4"),
      styled("map/Z.json", "Z"),         styled("map/é.json", "é"),
  };
  // Bit 11, 0x800, of the general-purpose flags marks the name as UTF-8; without it the bytes of é
  // would be read as code page 437.
  members[11].flags = 0x800;
  LayerInventory inventory = read(members);
  // "." sorts before letters; "z" (U+007A) before "é" (U+00E9); "map/sub" after "map/layer".
  EXPECT_EQ(styled_names(inventory),
            (std::vector<std::string>{"up", "a", "B", "c", "Layer", "x", "Z", "é"}));
}

// Both names lower-case to map/x.json, so directory order breaks the tie. Roads and ROADS are one
// dataset and its first visited definition is kept, so the id tells which entry came first.
TEST_F(AprxInventory, EqualLowerCaseNamesKeepTheirDirectoryOrder) {
  auto first = stored("MAP/X.json", R"({"id":1,"featureTable":{"dataConnection":)"
                                    R"({"workspaceFactory":"FileGDB","dataset":"Roads"}},)"
                                    R"("renderer":{"a":1}})");
  auto second = stored("map/x.json", R"({"id":2,"featureTable":{"dataConnection":)"
                                     R"({"workspaceFactory":"FileGDB","dataset":"ROADS"}},)"
                                     R"("renderer":{"a":1}})");
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "lower-case name first" : "upper-case name first");
    LayerInventory inventory =
        read(swapped ? std::vector{second, first} : std::vector{first, second});
    ASSERT_EQ(inventory.styled.size(), 1u);
    EXPECT_EQ(inventory.styled[0].dataset, swapped ? "ROADS" : "Roads");
    EXPECT_EQ(inventory.styled[0].layers[0].definition.find("id")->integer(), swapped ? 2 : 1);
  }
}

// The decoded name shows up in the refusal of content that is not JSON. UTF-8 bytes without flag
// 0x800 are read as code page 437 and come out as two other characters.
TEST_F(AprxInventory, DecodesMemberNamesAsCodePage437UnlessFlaggedUtf8) {
  struct Case {
    std::string what;
    std::string raw;
    std::uint16_t flags;
    std::string shown;
  };
  const Case cases[] = {
      {"code page 437", "map/\x8E\x84.json", 0, "map/Ää.json"},
      {"UTF-8 flag", "map/\xC3\x84\xC3\xA4.json", 0x800, "map/Ää.json"},
      {"UTF-8 bytes without the flag", "map/\xC3\x84.json", 0, "map/├ä.json"},
      {"code page 437 upper half", "MAP/\xE1\x9A.JSON", 0, "MAP/ßÜ.JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipMember member = stored(c.raw, "not JSON");
    member.flags = c.flags;
    EXPECT_EQ(refused({member}), INVALID + c.shown);
  }
}

// Map entries of several workspaces, letter cases and renderers.
std::vector<ZipMember> mixed_workspaces() {
  auto layer = [](std::string_view factory, std::string_view dataset, bool renderer = true) {
    return map_layer(factory, dataset, renderer);
  };
  // Only the exact spelling FileGDB is supported, so filegdb and FILEGDB go to unsupported.
  // Datasets and unsupported factories match ignoring case, beyond ASCII too as Äpfel and äPFEL
  // show, but " Spaced " and "spaced" stay apart.
  return {
      stored("map/01.json", layer("FileGDB", "Roads", false)),
      stored("map/02.json", layer("FileGDB", "Rail")),
      stored("map/03.json", layer("FileGDB", "ROADS")),
      stored("map/04.json", layer("FileGDB", "Parks", false)),
      stored("map/05.json", layer("FileGDB", "PARKS", false)),
      stored("map/06.json", layer("FileGDB", "rail", false)),
      stored("map/07.json", layer("Shapefile", "Rivers")),
      stored("map/08.json", layer("shapefile", "RIVERS", false)),
      stored("map/09.json", layer("SHAPEFILE", "rivers")),
      stored("map/10.json", layer("Shapefile", "Lakes")),
      stored("map/11.json", layer("FeatureService", "Rivers")),
      stored("map/12.json", layer("filegdb", "Äpfel")),
      stored("map/13.json", layer("FILEGDB", "äPFEL")),
      stored("map/14.json", layer("FileGDB", " Spaced ")),
      stored("map/15.json", layer("FileGDB", "spaced")),
  };
}

// A dataset is styled when any of its entries has a renderer, and it takes the spelling and place
// of its first styled entry. 01 Roads lacks one, so ROADS from 03 comes after Rail from 02, and
// unstyled rail joins Rail. Unsupported sources keep first-seen order and spelling with their
// entry count, three for Shapefile Rivers.
TEST_F(AprxInventory, SortsLayersByWorkspaceAndRenderer) {
  LayerInventory inventory = read(mixed_workspaces());
  EXPECT_EQ(styled_names(inventory),
            (std::vector<std::string>{"Rail", "ROADS", " Spaced ", "spaced"}));
  EXPECT_EQ(inventory.unstyled, (std::vector<std::string>{"Parks"}));
  const json::Value expected = parse_json(R"([
    {"dataset":"Rivers","workspaceFactory":"Shapefile","mapLayerCount":3},
    {"dataset":"Lakes","workspaceFactory":"Shapefile","mapLayerCount":1},
    {"dataset":"Rivers","workspaceFactory":"FeatureService","mapLayerCount":1},
    {"dataset":"Äpfel","workspaceFactory":"filegdb","mapLayerCount":2}])");
  EXPECT_EQ(json::Value(inventory.unsupported), expected);
}

// every_workspace treats any factory as FileGDB. Rivers from Shapefile and from FeatureService
// merge, both Äpfel spellings merge, and nothing is left unsupported.
TEST_F(AprxInventory, EveryWorkspaceSortsAsFileGdbWhenAsked) {
  LayerInventory inventory =
      read_aprx_inventory(project(mixed_workspaces()), {.every_workspace = true});
  EXPECT_EQ(styled_names(inventory), (std::vector<std::string>{"Rail", "ROADS", "Rivers", "Lakes",
                                                               "Äpfel", " Spaced ", "spaced"}));
  EXPECT_EQ(inventory.unstyled, (std::vector<std::string>{"Parks"}));
  EXPECT_TRUE(inventory.unsupported.empty());
}

// A hosted layer's dataset is only its layer id. With every_workspace, its name is the service
// name between rest/services/ and /FeatureServer in workspaceConnectionString, then an underscore
// and the id.
TEST_F(AprxInventory, EveryWorkspaceNamesHostedLayersAfterTheirService) {
  auto hosted = [](std::string_view service, bool renderer = true) {
    std::string layer = map_layer("FeatureService", "0", renderer);
    // Inserts the connection string just before workspaceFactory, inside dataConnection.
    return layer.insert(layer.find(R"("workspaceFactory")"),
                        R"("workspaceConnectionString":"URL=https://h/rest/services/)" +
                            std::string(service) + R"(/FeatureServer",)");
  };
  const std::vector<ZipMember> members = {stored("map/a.json", hosted("Trails")),
                                          stored("map/b.json", hosted("Roads")),
                                          stored("map/c.json", hosted("Parks", false))};
  LayerInventory inventory = read_aprx_inventory(project(members), {.every_workspace = true});
  EXPECT_EQ(styled_names(inventory), (std::vector<std::string>{"Trails_0", "Roads_0"}));
  EXPECT_EQ(inventory.unstyled, (std::vector<std::string>{"Parks_0"}));
  // Without every workspace they stay one unsupported source, as found.
  LayerInventory standard = read(members);
  ASSERT_EQ(standard.unsupported.size(), 1u);
  EXPECT_EQ(standard.unsupported[0].find("dataset")->text(), "0");
  // All three share dataset 0 and factory FeatureService, so they count as one source with three
  // map layers.
  EXPECT_EQ(standard.unsupported[0].find("mapLayerCount")->integer(), 3);
}

TEST_F(AprxInventory, FirstDefinitionInVisitingOrderWins) {
  auto with_id = [](int id, std::string_view dataset) {
    return R"({"id":)" + std::to_string(id) +
           R"(,"featureTable":{"dataConnection":{"workspaceFactory":"FileGDB","dataset":")" +
           std::string(dataset) + R"("}},"renderer":{"type":"CIMSimpleRenderer"}})";
  };
  const std::string text = with_id(1, "Roads");
  LayerInventory inventory =
      read({stored("map/b.json", with_id(2, "roads")), stored("map/A.json", text),
            stored("map/c.json", map_layer("FileGDB", "Roads", false))});
  ASSERT_EQ(inventory.styled.size(), 1u);
  EXPECT_EQ(inventory.styled[0].dataset, "Roads");
  EXPECT_EQ(inventory.styled[0].layers[0].definition, parse_json(text));
  EXPECT_TRUE(inventory.unstyled.empty());
}

// An entry is skipped when it is not an object, when featureTable or dataConnection is unset, or
// when workspaceFactory is unset or missing. It is also skipped when dataset is not text or holds
// only whitespace, Unicode spaces included. A set featureTable or dataConnection of another kind
// throws instead.
TEST_F(AprxInventory, SkipsEntriesWithoutUsableDatasetOrFactory) {
  const std::vector<std::string> skipped = {
      "[1,2,3]",
      "\"text\"",
      map_layer("FileGDB", " \\t\u3000\u00A0"),
      map_layer("FileGDB", ""),
      map_layer("", "Roads"),
      R"({"featureTable":{"dataConnection":{"workspaceFactory":"FileGDB","dataset":7}},"renderer":{"a":1}})",
      R"({"featureTable":{"dataConnection":{"workspaceFactory":null,"dataset":"Roads"}},"renderer":{"a":1}})",
      R"({"featureTable":{"dataConnection":{"workspaceFactory":0,"dataset":"Roads"}},"renderer":{"a":1}})",
      R"({"featureTable":{"dataConnection":{"dataset":"Roads"}},"renderer":{"a":1}})",
      R"({"featureTable":{"dataConnection":{"workspaceFactory":"FileGDB"}},"renderer":{"a":1}})",
      R"({"featureTable":null,"renderer":{"a":1}})",
      R"({"featureTable":"","renderer":{"a":1}})",
      R"({"featureTable":{"dataConnection":[]},"renderer":{"a":1}})",
      R"({"workspaceFactory":"FileGDB","dataset":"Roads","renderer":{"a":1}})",
  };
  for (const std::string& text : skipped) {
    SCOPED_TRACE(text);
    // The Shapefile entry keeps the read from being refused, so the skipped entry can be shown to
    // leave no trace.
    LayerInventory inventory =
        read({stored("map/a.json", text), stored("map/b.json", map_layer("Shapefile", "Kept"))});
    EXPECT_TRUE(inventory.styled.empty());
    EXPECT_TRUE(inventory.unstyled.empty());
    EXPECT_EQ(
        json::Value(inventory.unsupported),
        parse_json(R"([{"dataset":"Kept","workspaceFactory":"Shapefile","mapLayerCount":1}])"));
  }
}

// The renderer follows is_set: null, {}, false, 0, [] and "" leave Roads unstyled, while 1 or "x"
// style it as an object does.
TEST_F(AprxInventory, RendererMustBeSetToStyle) {
  struct Case {
    std::string renderer;
    bool styled;
  };
  const Case cases[] = {{"null", false},     {"{}", false}, {"false", false},
                        {"0", false},        {"[]", false}, {"\"\"", false},
                        {"{\"a\":1}", true}, {"1", true},   {"\"x\"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    const std::string text =
        R"({"featureTable":{"dataConnection":{"workspaceFactory":"FileGDB","dataset":"Roads"}},"renderer":)" +
        c.renderer + "}";
    LayerInventory inventory =
        read({stored("map/a.json", text), stored("map/b.json", map_layer("FileGDB", "Other"))});
    EXPECT_EQ(styled_names(inventory), c.styled ? (std::vector<std::string>{"Roads", "Other"})
                                                : (std::vector<std::string>{"Other"}));
    EXPECT_EQ(inventory.unstyled,
              c.styled ? std::vector<std::string>{} : std::vector<std::string>{"Roads"});
  }
}

// Non-text factories key by source_value_text, compared ignoring case. The number 5 and the text
// "5" both give 5, and the two objects differ only in case. Each pair is therefore one source,
// keeping the first entry's value and dataset spelling.
TEST_F(AprxInventory, FactoriesThatAreNotTextKeepTheirValueAndKeyByTheirJsonText) {
  auto layer = [](std::string_view factory, std::string_view dataset) {
    return R"({"featureTable":{"dataConnection":{"workspaceFactory":)" + std::string(factory) +
           R"(,"dataset":")" + std::string(dataset) + R"("}}})";
  };
  LayerInventory inventory = read({
      stored("map/1.json", layer("5", "A")),
      stored("map/2.json", layer("\"5\"", "a")),
      stored("map/3.json", layer("true", "A")),
      stored("map/4.json", layer(R"({"Kind":"X"})", "A")),
      stored("map/5.json", layer(R"({"kind":"x"})", "A")),
      stored("map/6.json", layer("[1.5]", "A")),
  });
  EXPECT_EQ(json::Value(inventory.unsupported), parse_json(R"([
    {"dataset":"A","workspaceFactory":5,"mapLayerCount":2},
    {"dataset":"A","workspaceFactory":true,"mapLayerCount":1},
    {"dataset":"A","workspaceFactory":{"Kind":"X"},"mapLayerCount":2},
    {"dataset":"A","workspaceFactory":[1.5],"mapLayerCount":1}])"));
  EXPECT_EQ(source_value_text(parse_json(R"({"Kind":"X","n":[1,2.0,null,"q\"\n"]})")),
            R"({"Kind":"X","n":[1,2.0,null,"q\"\u000a"]})");
  // Text comes out as itself, unquoted.
  EXPECT_EQ(source_value_text(json::Value("FileGDB")), "FileGDB");
}

// Each entry's encoding is recognised with or without a byte-order mark, for UTF-8, UTF-16 and
// UTF-32 in both byte orders, stored or deflated. The dataset holds a character beyond the Basic
// Multilingual Plane, so UTF-16 needs a surrogate pair.
TEST_F(AprxInventory, DetectsTheEncodingOfEachEntry) {
  const std::u32string text32 =
      U"{\"featureTable\":{\"dataConnection\":{\"workspaceFactory\":\"FileGDB\","
      U"\"dataset\":\"Straße €\U0001D11E\"}},\"renderer\":{\"a\":1}}";
  const std::u16string text16 =
      u"{\"featureTable\":{\"dataConnection\":{\"workspaceFactory\":\"FileGDB\","
      u"\"dataset\":\"Straße €\U0001D11E\"}},\"renderer\":{\"a\":1}}";
  const std::string text8 = map_layer("FileGDB", "Straße €\U0001D11E");
  using testing::utf16_bytes;
  using testing::utf32_bytes;
  struct Case {
    std::string what;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8", text8},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + text8},
      {"UTF-16LE with mark", "\xFF\xFE" + utf16_bytes(text16, false)},
      {"UTF-16BE with mark", "\xFE\xFF" + utf16_bytes(text16, true)},
      {"UTF-16LE", utf16_bytes(text16, false)},
      {"UTF-16BE", utf16_bytes(text16, true)},
      {"UTF-32LE with mark", "\xFF\xFE\x00\x00"s + utf32_bytes(text32, false)},
      {"UTF-32BE with mark", "\x00\x00\xFE\xFF"s + utf32_bytes(text32, true)},
      {"UTF-32LE", utf32_bytes(text32, false)},
      {"UTF-32BE", utf32_bytes(text32, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool compressed : {false, true}) {
      ZipMember member =
          compressed ? deflated("map/a.json", c.bytes) : stored("map/a.json", c.bytes);
      EXPECT_EQ(styled_names(read({member})), (std::vector<std::string>{"Straße €\U0001D11E"}));
    }
  }
}

TEST_F(AprxInventory, LimitsApplyToDeclaredSizesBeforeAnythingIsRead) {
  // The members hold no data: a limit that passes lets the reader go on to find the entry
  // damaged, a limit that fails stops it before.
  auto four_full = [] {
    return std::vector<ZipMember>{
        declared_only("map/a.json", ENTRY_LIMIT), declared_only("map/b.json", ENTRY_LIMIT),
        declared_only("map/c.json", ENTRY_LIMIT), declared_only("map/d.json", ENTRY_LIMIT)};
  };
  // Four full entries make exactly 512 MiB, which passes, so the reader reaches map/a.json and
  // finds no data.
  EXPECT_EQ(refused(four_full()), INVALID + "map/a.json");
  auto one_more = four_full();
  one_more.push_back(declared_only("map/e.json", 1));
  // One byte more than 512 MiB in total.
  EXPECT_EQ(refused(one_more), TOO_MUCH);
  auto three_and_less = four_full();
  // One byte less in map/d.json makes room for the fifth entry: exactly 512 MiB again.
  three_and_less[3].size = ENTRY_LIMIT - 1;
  three_and_less.push_back(declared_only("map/e.json", 1));
  EXPECT_EQ(refused(three_and_less), INVALID + "map/a.json");

  // Exactly ENTRY_LIMIT passes the entry check; one byte more fails it.
  EXPECT_EQ(refused({declared_only("map/a.json", ENTRY_LIMIT)}), INVALID + "map/a.json");
  EXPECT_EQ(refused({declared_only("map/a.json", ENTRY_LIMIT + 1)}), TOO_LARGE + "map/a.json");
  // The oversized map/b.json is refused after map/a.json was read, since each entry's limit is
  // checked when it is visited.
  EXPECT_EQ(refused({styled("map/a.json", "Roads"), declared_only("map/b.json", ENTRY_LIMIT + 1)}),
            TOO_LARGE + "map/b.json");
}

TEST_F(AprxInventory, ReadsAnEntryOfExactlyTheEntryLimit) {
  std::string text = map_layer("FileGDB", "Roads");
  // Spaces after the JSON value keep it valid while bringing it to exactly 128 MiB, which is then
  // inflated and parsed in full.
  text.resize(ENTRY_LIMIT, ' ');
  LayerInventory inventory = read({deflated("map/a.json", text)});
  EXPECT_EQ(styled_names(inventory), (std::vector<std::string>{"Roads"}));
}

// 5000 members outside map/ are passed over. ".." in a name is not resolved, so
// map/../../etc/evil.json still counts as a map entry while /map/absolute.json does not.
TEST_F(AprxInventory, SurvivesHostileArchives) {
  std::vector<ZipMember> many;
  for (int i = 0; i < 5000; ++i) many.push_back(stored("other/" + std::to_string(i), "x"));
  many.push_back(styled("map/../../etc/evil.json", "Evil"));
  many.push_back(styled("/map/absolute.json", "Absolute"));
  many.push_back(styled("map/../x.json", "Up"));
  auto path = project(many);
  // Archive bytes before reading, compared at the end.
  const std::string before = testing::read_text(path);
  LayerInventory inventory = read_aprx_inventory(path);
  EXPECT_EQ(styled_names(inventory), (std::vector<std::string>{"Evil", "Up"}));

  // Reading leaves the folder exactly as it was.
  std::vector<std::filesystem::path> files;
  // Walking the folder shows that nothing was extracted next to the archive.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    files.push_back(entry.path());
  }
  EXPECT_EQ(files, std::vector<std::filesystem::path>{path});
  EXPECT_EQ(testing::read_text(path), before);
}

/// A project index listing maps by their "CIMPATH=" references.
std::string project_index(const std::vector<std::string>& map_paths) {
  std::string json = R"({"type":"CIMGISProject","projectItems":[)";
  // A layout item comes first and only Map items are followed, so the styled layer in
  // layout/l.json must stay out.
  json += R"({"type":"CIMProjectItem","itemType":"Layout","catalogPath":"CIMPATH=layout/l.json"})";
  for (const std::string& path : map_paths) {
    json += R"(,{"type":"CIMProjectItem","itemType":"Map","catalogPath":"CIMPATH=)" + path + "\"}";
  }
  return json + "]}";
}

/// A map or group layer listing its layers by their "CIMPATH=" references.
std::string layer_list(std::string_view type, const std::vector<std::string>& paths) {
  std::string json = R"({"type":")" + std::string(type) + R"(","layers":[)";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // No comma before the first reference keeps the array valid JSON.
    json += (i == 0 ? "\"CIMPATH=" : ",\"CIMPATH=") + paths[i] + "\"";
  }
  return json + "]}";
}

// Entries reached from the index's maps join the map/ entries, followed through layer lists, group
// layers and subtype group layers. All are visited in lower-case name order, hence Rail, Roads and
// Tram before Parks and Water. References resolve ignoring case, missing targets are passed over
// and a group listing itself does not loop. JSON under an .xml name is read as JSON, and layout or
// unlisted layers stay out.
TEST_F(AprxInventory, FollowsEveryMapOfTheProjectIndex) {
  LayerInventory inventory = read({
      stored("GISProject.json",
             project_index({"main_map/main_map.json", "Other/OTHER.json", "missing/m.json"})),
      stored("main_map/main_map.json",
             layer_list("CIMMap", {"main_map/roads.json", "main_map/group.json",
                                   "main_map/absent.json", "main_map/subtypes.json"})),
      // A group layer that lists itself, and a JSON member under an XML name.
      stored("main_map/group.json",
             layer_list("CIMGroupLayer", {"main_map/rail.xml", "main_map/group.json"})),
      stored("main_map/subtypes.json",
             R"({"type":"CIMSubtypeGroupLayer","subtypeLayers":["CIMPATH=main_map/tram.json"]})"),
      styled("main_map/tram.json", "Tram"),
      stored("main_map/rail.xml", "\n  " + map_layer("FileGDB", "Rail")),
      styled("main_map/roads.json", "Roads"),
      stored("other/other.json", layer_list("CIMMap", {"other/WATER.json", "other/shp.json"})),
      styled("other/water.json", "Water"),
      stored("other/shp.json", map_layer("Shapefile", "Rivers")),
      styled("layout/l.json", "In a layout"),
      styled("main_map/orphan.json", "Not in a map"),
      styled("map/a.json", "Parks"),
  });
  EXPECT_EQ(styled_names(inventory),
            (std::vector<std::string>{"Rail", "Roads", "Tram", "Parks", "Water"}));
  ASSERT_EQ(inventory.unsupported.size(), 1u);
  EXPECT_EQ(inventory.unsupported[0].find("dataset")->text(), "Rivers");
}

/// A named FileGDB layer of `dataset` with a renderer.
std::string named_layer(std::string_view name, std::string_view dataset) {
  return R"({"type":"CIMFeatureLayer","name":")" + std::string(name) +
         R"(","featureTable":{"dataConnection":{"workspaceFactory":"FileGDB","dataset":")" +
         std::string(dataset) + R"("}},"renderer":{"type":"CIMSimpleRenderer"}})";
}

/// The names of the layers of each styled dataset, as "dataset: layer, layer".
std::vector<std::string> layer_names(const LayerInventory& inventory) {
  std::vector<std::string> out;
  for (const StyledDefinition& styled : inventory.styled) {
    std::string line = styled.dataset + ":";
    for (const StyledLayer& layer : styled.layers) {
      line += " " + layer.definition.find("name")->text();
    }
    // The left-out part is added only when layers of the dataset were not kept.
    if (!styled.left_out.empty()) line += " | left out:";
    for (const std::string& name : styled.left_out) line += " " + name;
    out.push_back(line);
  }
  return out;
}

TEST_F(AprxInventory, LayersOfOneDatasetStandInDrawingOrderWithTheirGroupsRanges) {
  // Top to bottom of the table of contents: Fill, the group (Casing, the inner group (Shadow)).
  auto path = project({
      stored("GISProject.json", project_index({"m/map.json"})),
      stored("m/map.json", layer_list("CIMMap", {"m/top.json", "m/group.json", "m/rivers.json"})),
      stored("m/group.json", R"({"type":"CIMGroupLayer","minScale":50000,"maxScale":1000,)"
                             R"("layers":["CIMPATH=m/mid.json","CIMPATH=m/inner.json"]})"),
      stored("m/inner.json",
             R"({"type":"CIMGroupLayer","maxScale":2000,"layers":["CIMPATH=m/low.json"]})"),
      stored("m/low.json", named_layer("Shadow", "roads")),
      stored("m/mid.json", named_layer("Casing", "Roads")),
      stored("m/rivers.json", named_layer("Rivers", "Rivers")),
      stored("m/top.json", named_layer("Fill", "ROADS")),
  });

  // every_layer keeps every layer of a dataset, across spellings, bottom to top of the table of
  // contents. Each layer's group_scales gathers its groups' ranges: Shadow gets minScale 50000
  // from the outer group and maxScale 2000 where the inner group sets 2000 and the outer 1000.
  // Casing has only the outer group's range, and layers outside groups get null.
  LayerInventory merged = read_aprx_inventory(path, {.every_layer = true});
  EXPECT_EQ(layer_names(merged),
            (std::vector<std::string>{"roads: Shadow Casing Fill", "Rivers: Rivers"}));
  const std::vector<StyledLayer>& layers = merged.styled[0].layers;
  EXPECT_EQ(layers[0].group_scales, parse_json(R"({"minScale":50000,"maxScale":2000})"));
  EXPECT_EQ(layers[1].group_scales, parse_json(R"({"minScale":50000,"maxScale":1000})"));
  EXPECT_TRUE(layers[2].group_scales.is_null());
  EXPECT_TRUE(merged.styled[1].layers[0].group_scales.is_null());

  // One layer per dataset, the first in visiting order; the others are named.
  EXPECT_EQ(layer_names(read_aprx_inventory(path)),
            (std::vector<std::string>{"roads: Shadow | left out: Casing Fill", "Rivers: Rivers"}));
}

// Without an index, name order puts map/a.json above map/b.json, so listed bottom to top Second
// comes before First.
TEST_F(AprxInventory, LayersNoMapNamesStandInNameOrderBelowTheOthers) {
  LayerInventory inventory =
      read_aprx_inventory(project({stored("map/a.json", named_layer("First", "Roads")),
                                   stored("map/b.json", named_layer("Second", "Roads"))}),
                          {.every_layer = true});
  EXPECT_EQ(layer_names(inventory), std::vector<std::string>{"Roads: Second First"});
}

// Entries reached through the index get the same checks as map/ entries. Faults are reported in
// lower-case name order whatever the list order, and their sizes count towards 512 MiB with map/
// entries. A map that does not parse, as JSON or as XML, is refused.
TEST_F(AprxInventory, MapsAndLayersOfTheIndexShareTheRefusalsOfMapEntries) {
  const std::string index = project_index({"m/m.json"});
  ZipMember damaged_map = stored("m/m.json", layer_list("CIMMap", {"m/a.json"}));
  // Damages the local header signature of the map entry itself rather than a layer.
  damaged_map.local_signature = 0x04034b51;
  struct Case {
    std::string what;
    std::vector<ZipMember> members;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"invalid layer in visiting order",
       {stored("GISProject.json", index),
        stored("m/m.json", layer_list("CIMMap", {"m/b.json", "m/a.json"})), stored("m/a.json", "{"),
        declared_only("m/b.json", ENTRY_LIMIT + 1)},
       INVALID + "m/a.json"},
      {"too large layer in visiting order",
       {stored("GISProject.json", index),
        stored("m/m.json", layer_list("CIMMap", {"m/b.json", "m/a.json"})),
        declared_only("m/a.json", ENTRY_LIMIT + 1), stored("m/b.json", "{")},
       TOO_LARGE + "m/a.json"},
      {"layers count towards the project limit",
       {stored("GISProject.json", index),
        stored("m/m.json", layer_list("CIMMap", {"m/a.json", "m/b.json", "m/c.json", "m/d.json"})),
        declared_only("m/a.json", ENTRY_LIMIT), declared_only("m/b.json", ENTRY_LIMIT),
        declared_only("m/c.json", ENTRY_LIMIT), declared_only("map/x.json", ENTRY_LIMIT),
        declared_only("m/d.json", 1)},
       TOO_MUCH},
      {"an index with only maps in XML that is not well-formed",
       {stored("GISProject.xml", "<CIMGISProject>"), styled("m/m.xml", "Roads")},
       "The APRX contains no map CIM JSON entries."},
      {"a map in JSON that is not well-formed",
       {stored("GISProject.json", project_index({"m/good.json", "m/m.json"})),
        stored("m/good.json", layer_list("CIMMap", {"m/a.json"})), styled("m/a.json", "Roads"),
        stored("m/m.json", "{\"layers\":[\"CIMPATH=m/b.json\""), styled("m/b.json", "Rail")},
       INVALID + "m/m.json"},
      {"a map in XML that is not well-formed",
       {stored("GISProject.json", project_index({"m/m.xml"})),
        stored("m/m.xml", "<CIMMap><Layers>"), styled("map/a.json", "Roads")},
       "Invalid map CIM XML in APRX entry: m/m.xml"},
      {"a map whose local header is damaged",
       {stored("GISProject.json", index), damaged_map},
       INVALID + "m/m.json"},
      {"a damaged map visited after a too large layer",
       {stored("GISProject.json", project_index({"m/m.xml", "k/k.json"})),
        stored("m/m.xml", "<CIMMap>"), stored("k/k.json", layer_list("CIMMap", {"k/a.json"})),
        declared_only("k/a.json", ENTRY_LIMIT + 1)},
       TOO_LARGE + "k/a.json"},
      {"an index whose map has no layer",
       {stored("GISProject.json", index), stored("m/m.json", R"({"type":"CIMMap"})")},
       "The APRX contains no map CIM JSON entries."},
  };
  // An XML index that is not well-formed is not refused but leaves no maps, and a map listing no
  // layers adds none, so both rows find no map entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refused(c.members), c.expected);
  }
}

// Each index here yields no map: it does not parse or is not an object, projectItems is not a
// list, or catalogPath is not text or lacks the CIMPATH= prefix. Other indexes fail because
// itemType is not exactly Map or the map's layers member is not a list. None is refused, and only
// map/a.json's Parks ends up styled.
TEST_F(AprxInventory, AnUnusableIndexLeavesTheMapEntriesAlone) {
  const std::vector<std::string> indexes = {
      "{",
      "[1]",
      R"({"projectItems":{"itemType":"Map","catalogPath":"CIMPATH=m/m.json"}})",
      R"({"projectItems":[{"itemType":"Map","catalogPath":["CIMPATH=m/m.json"]}]})",
      R"({"projectItems":[{"itemType":"Map","catalogPath":"m/m.json"}]})",
      R"({"projectItems":[{"itemType":"map","catalogPath":"CIMPATH=m/m.json"}]})",
      R"({"projectItems":[{"itemType":"Map","catalogPath":"CIMPATH=m/layers.json"}]})",
  };
  for (const std::string& index : indexes) {
    SCOPED_TRACE(index);
    LayerInventory inventory = read({
        stored("GISProject.json", index),
        stored("m/m.json", layer_list("CIMMap", {"m/roads.json"})),
        stored("m/layers.json", R"({"type":"CIMMap","layers":"CIMPATH=m/roads.json"})"),
        styled("m/roads.json", "Roads"),
        styled("map/a.json", "Parks"),
    });
    EXPECT_EQ(styled_names(inventory), (std::vector<std::string>{"Parks"}));
  }
}

// read_aprx_definitions returns only the styled definitions in visiting order. It refuses with
// NO_DEFINITIONS a project holding only unsupported layers, which read_aprx_inventory accepts.
TEST_F(AprxInventory, DefinitionsAloneRequireAStyledLayer) {
  auto path = project({styled("map/b.json", "B"), stored("map/a.json", map_layer("Shapefile", "S")),
                       styled("map/c.json", "C")});
  std::vector<StyledDefinition> definitions = read_aprx_definitions(path);
  ASSERT_EQ(definitions.size(), 2u);
  EXPECT_EQ(definitions[0].dataset, "B");
  EXPECT_EQ(definitions[0].layers[0].definition, parse_json(map_layer("FileGDB", "B")));
  EXPECT_EQ(definitions[1].dataset, "C");

  auto unsupported_only = project({stored("map/a.json", map_layer("Shapefile", "S"))});
  EXPECT_EQ(read_aprx_inventory(unsupported_only).unsupported.size(), 1u);
  EXPECT_EQ(refusal([&] { read_aprx_definitions(unsupported_only); }), NO_DEFINITIONS);
}

}  // namespace
}  // namespace stylvane::project
