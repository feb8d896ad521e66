#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "converter.hpp"
#include "output_folder.hpp"
#include "project/style_packages.hpp"
#include "project/zip_builder.hpp"
#include "sld/context.hpp"
#include "support/support.hpp"
#include "xml/parser.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// An independent reader: python3's zipfile lists every entry with its compression method,
// language-encoding flag, system, mode bits, time, whether its bytes equal the file's and
// whether its stored stream is what zlib's default level makes of them.
constexpr std::string_view LISTER = R"(import os, struct, sys, zipfile, zlib
archive, folder = sys.argv[1], sys.argv[2]
def stream(i):
    with open(archive, "rb") as f:
        f.seek(i.header_offset + 26)
        name, extra = struct.unpack("<HH", f.read(4))
        f.seek(name + extra, 1)
        return f.read(i.compress_size)
def deflated(data):
    c = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()
with zipfile.ZipFile(archive) as z:
    assert z.testzip() is None
    offsets = [i.header_offset for i in z.infolist()]
    print("ordered" if offsets == sorted(offsets) else "unordered")
    for i in z.infolist():
        data = z.read(i)
        with open(os.path.join(folder, i.filename), "rb") as f:
            same = f.read() == data
        print("%s|%d|%d|%d|%o|%04d-%02d-%02d %02d:%02d:%02d|%s|%s" % ((i.filename,
              i.compress_type, i.flag_bits & 0x800, i.create_system, i.external_attr >> 16)
              + i.date_time + (same, stream(i) == deflated(data))))
)";

// What the lister should print for an entry: the file's own mode and local time.
std::string expected_line(const fs::path& folder, const std::string& name, bool utf8 = false) {
  struct stat status {};
  EXPECT_EQ(::stat((folder / name).c_str(), &status), 0) << name;
  std::tm local{};
  localtime_r(&status.st_mtim.tv_sec, &local);
  std::array<char, 128> line{};
  std::snprintf(line.data(), line.size(), "|8|%d|3|%o|%04d-%02d-%02d %02d:%02d:%02d|True|True",
                utf8 ? 0x800 : 0, status.st_mode & 0xFFFF, local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec / 2 * 2);
  return name + line.data();
}

std::string expected_listing(const fs::path& folder, const std::vector<std::string>& names) {
  std::string out = "ordered\n";
  for (const std::string& name : names) {
    bool ascii = std::all_of(name.begin(), name.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    out += expected_line(folder, name, !ascii) + "\n";
  }
  return out;
}

std::string listing(const TempDir& scratch, const fs::path& archive, const fs::path& folder) {
  fs::path script = scratch / "lister.py";
  if (!fs::exists(script)) write_text(script, LISTER);
  std::string command = "PYTHONIOENCODING=utf-8 python3 '" + script.string() + "' '" +
                        archive.string() + "' '" + folder.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run python3";
  std::string out;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  if (status != 0) out += "exit status " + std::to_string(status);
  return out;
}

std::string sld(const std::vector<std::string>& hrefs) {
  std::string text =
      "<?xml version='1.0' encoding='utf-8'?>\n"
      "<StyledLayerDescriptor xmlns=\"http://www.opengis.net/sld\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.0.0\">\n"
      "  <NamedLayer>\n    <UserStyle>\n      <FeatureTypeStyle>\n        <Rule>\n";
  for (const std::string& href : hrefs) {
    text +=
        "          <PointSymbolizer><Graphic><ExternalGraphic>"
        "<OnlineResource xlink:type=\"simple\" xlink:href=\"" +
        href +
        "\" /><Format>image/png</Format></ExternalGraphic></Graphic>"
        "</PointSymbolizer>\n";
  }
  return text +
         "        </Rule>\n      </FeatureTypeStyle>\n    </UserStyle>\n"
         "  </NamedLayer>\n</StyledLayerDescriptor>";
}

// A graphic of some thousand varied words, long enough that each deflate level makes a
// different stream of it.
std::string varied_svg() {
  constexpr std::string_view WORDS[] = {"<path d=\"M",
                                        " L",
                                        " Z\"/>",
                                        "0.5",
                                        "13.333333333333334",
                                        " fill=\"#ff0000\"",
                                        "\n  ",
                                        " stroke-width=\"2\""};
  std::string text = "<svg>";
  std::uint32_t state = 1;
  for (int i = 0; i < 4000; ++i) {
    state = state * 1103515245u + 12345u;
    text += WORDS[(state >> 16) % std::size(WORDS)];
  }
  return text + "</svg>";
}

std::string entry(std::string_view dataset, std::string_view file_json,
                  std::string_view status = "converted") {
  return "{\"dataset\": \"" + std::string(dataset) + "\", \"file\": " + std::string(file_json) +
         ", \"status\": \"" + std::string(status) + "\", \"warnings\": []}";
}

std::string manifest(const std::vector<std::string>& entries) {
  std::string text = "[\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += "  " + entries[i] + (i + 1 < entries.size() ? ",\n" : "\n");
  }
  return text + "]\n";
}

void set_mtime(const fs::path& path, std::time_t when) {
  timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

class PackageTest : public ::testing::Test {
 protected:
  fs::path out() const { return scratch_ / "out"; }
  fs::path archive() const { return scratch_ / "styles.zip"; }
  void file(std::string_view name, std::string_view text) { write_text(out() / name, text); }
  std::string list(const fs::path& zip) const { return listing(scratch_, zip, out()); }
  std::string list() const { return list(archive()); }

  TempDir scratch_;
};

TEST_F(PackageTest, PacksTheManifestItsDocumentsAndTheirLocalGraphicsInCodePointOrder) {
  file("manifest.json",
       manifest({entry("Roads", "\"roads.sld\""), entry("Notes", "\"notes.sld\""),
                 entry("Parcels", "null", "skipped"), entry("Water", "\"water.sld\"")}));
  file("roads.sld", sld({"roads_2_0.svg", "roads_1_0.png", "roads_2_0.svg"}));
  file("roads_1_0.png", "png bytes");
  file("roads_2_0.svg", varied_svg());
  file("notes.sld", sld({"notes_legend.png"}));
  file("notes_legend.png", std::string(5000, 'x'));
  file("water.sld", sld({}));
  file("Zebra.png", "not named anywhere");
  // Odd seconds: the format stores two-second steps.
  set_mtime(out() / "roads.sld", local_time(2021, 3, 4, 5, 6, 7));
  set_mtime(out() / "notes_legend.png", local_time(1980, 1, 1, 0, 0, 0));
  set_mtime(out() / "water.sld", local_time(2107, 12, 31, 23, 59, 59));
  fs::permissions(out() / "roads_1_0.png", fs::perms(0640));
  fs::permissions(out() / "notes.sld", fs::perms(0755));

  zip_output(out(), archive());

  EXPECT_EQ(list(),
            expected_listing(out(), {"manifest.json", "notes.sld", "notes_legend.png", "roads.sld",
                                     "roads_1_0.png", "roads_2_0.svg", "water.sld"}));
}

TEST_F(PackageTest, RunWithoutDocumentsPacksTheManifestAlone) {
  file("manifest.json",
       manifest({entry("Parcels", "null", "skipped"), entry("Elevation", "null", "unsupported")}));
  zip_output(out(), archive());
  EXPECT_EQ(list(), expected_listing(out(), {"manifest.json"}));
}

TEST_F(PackageTest, NamesThatAreNotBareLocalFilesAreLeftOut) {
  fs::create_directories(scratch_ / "elsewhere");
  write_text(scratch_ / "elsewhere" / "secret.png", "outside");
  write_text(scratch_ / "elsewhere" / "outside.sld", sld({"kept_by_outside.png"}));
  write_text(scratch_ / "escape.sld", sld({"kept_by_escape.png"}));
  file("manifest.json",
       manifest({
           entry("Roads", "\"roads.sld\""),
           entry("Carried", "\"carried.sld\""),  // an earlier run's document, now gone
           entry("Sub", "\"sub/inner.sld\""),
           entry("Up", "\"../escape.sld\""),
           entry("Absolute", "\"" + (scratch_ / "escape.sld").string() + "\""),
           entry("Linked", "\"linked.sld\""),
           entry("Dots", "\"..\""),
           entry("Dot", "\".\""),
           entry("Folder", "\"folder.sld\""),
           entry("Nul", "\"nul\\u0000.png\""),
           entry("Surrogate", "\"lone\\ud800.png\""),
           entry("Empty", "\"\""),
           entry("False", "false"),
           entry("Zero", "0"),
           entry("NoFile", "null"),
       }));
  file("roads.sld",
       sld({"http://example.com/a.png", "https://example.com/b.png", "sub/c.png", "../d.png",
            (scratch_ / "elsewhere" / "secret.png").string(), "", "out_link.png", "in_link.png",
            "folder_link", "missing.png", "folder.sld", "roads.png"}));
  file("roads.png", "packed");
  file("sub/c.png", "in a sub-folder");
  file("sub/inner.sld", sld({"kept_by_inner.png"}));
  file("kept_by_outside.png", "only an outside document names it");
  file("kept_by_escape.png", "only an escaping name leads to it");
  file("kept_by_inner.png", "only a document in a sub-folder names it");
  file("nul", "a name cut at its NUL byte would reach this");
  fs::create_directories(out() / "folder.sld");
  fs::create_symlink(scratch_ / "elsewhere" / "secret.png", out() / "out_link.png");
  fs::create_symlink(out() / "roads.png", out() / "in_link.png");
  fs::create_symlink(out() / "sub", out() / "folder_link");
  fs::create_symlink(scratch_ / "elsewhere" / "outside.sld", out() / "linked.sld");

  zip_output(out(), archive());

  EXPECT_EQ(list(),
            expected_listing(out(), {"in_link.png", "manifest.json", "roads.png", "roads.sld"}));
}

TEST_F(PackageTest, OutputFolderReachedThroughALinkIsResolvedFirst) {
  file("manifest.json", manifest({entry("Roads", "\"roads.sld\"")}));
  file("roads.sld", sld({"roads_0.svg"}));
  file("roads_0.svg", "<svg/>");
  fs::create_symlink(out(), scratch_ / "link");
  fs::create_directories(scratch_ / "zips");
  fs::create_symlink(scratch_ / "zips", scratch_ / "zip_link");

  zip_output(scratch_ / "link" / "", scratch_ / "zip_link" / "styles.zip");

  EXPECT_EQ(list(scratch_ / "zips" / "styles.zip"),
            expected_listing(out(), {"manifest.json", "roads.sld", "roads_0.svg"}));
}

TEST_F(PackageTest, ArchiveInsideTheFolderNeverPacksItself) {
  file("manifest.json",
       manifest({entry("Roads", "\"roads.sld\""), entry("Package", "\"package.zip\"")}));
  file("roads.sld", sld({"package.zip", "roads_0.svg"}));
  file("roads_0.svg", "<svg/>");
  fs::path inside = out() / "package.zip";

  zip_output(out(), inside);
  std::string first = read_text(inside);
  EXPECT_EQ(list(inside), expected_listing(out(), {"manifest.json", "roads.sld", "roads_0.svg"}));

  // A second run replaces the first archive and leaves it out as well.
  file("roads_0.svg", "<svg version='2'/>");
  zip_output(out(), inside);
  EXPECT_NE(read_text(inside), first);
  EXPECT_EQ(list(inside), expected_listing(out(), {"manifest.json", "roads.sld", "roads_0.svg"}));
}

// Temporary files that killed runs left are removed before packing, even when a manifest or
// a document names them.
TEST_F(PackageTest, LeftoverTemporariesAreRemovedAndNeverPacked) {
  file("manifest.json",
       manifest({entry("Roads", "\"roads.sld\""), entry("Stale", "\"roads.sld.tmp752770\"")}));
  file("roads.sld", sld({".stylvane-0123456789abcdef.tmp", "roads_0.svg"}));
  file("roads_0.svg", "<svg/>");
  file("roads.sld.tmp752770", "<StyledLayer");
  file(".stylvane-0123456789abcdef.tmp", "<sv");

  zip_output(out(), out() / "styles.zip");

  EXPECT_EQ(list(out() / "styles.zip"),
            expected_listing(out(), {"manifest.json", "roads.sld", "roads_0.svg"}));
  EXPECT_FALSE(fs::exists(out() / "roads.sld.tmp752770"));
  EXPECT_FALSE(fs::exists(out() / ".stylvane-0123456789abcdef.tmp"));
}

TEST_F(PackageTest, ArchiveThroughALinkToAPackedFileLeavesThatFileOut) {
  file("manifest.json", manifest({entry("Roads", "\"roads.sld\"")}));
  file("roads.sld", sld({"roads_0.svg"}));
  file("roads_0.svg", "<svg/>");
  fs::create_symlink(out() / "roads_0.svg", scratch_ / "styles.zip");

  zip_output(out(), archive());

  EXPECT_EQ(list(out() / "roads_0.svg"), expected_listing(out(), {"manifest.json", "roads.sld"}));
}

TEST_F(PackageTest, ArchiveReplacingTheManifestIsAValidEmptyArchive) {
  file("manifest.json", manifest({entry("Parcels", "null", "skipped")}));
  zip_output(out(), out() / "manifest.json");
  EXPECT_EQ(list(out() / "manifest.json"), "ordered\n");
}

TEST_F(PackageTest, NonAsciiNamesCarryTheLanguageEncodingFlag) {
  file("manifest.json", manifest({entry("Stra\\u00dfe", "\"stra\\u00dfe.sld\"")}));
  file(
      "stra\xc3\x9f"
      "e.sld",
      sld({"stra\xc3\x9f"
           "e_0.svg"}));
  file(
      "stra\xc3\x9f"
      "e_0.svg",
      "");
  zip_output(out(), archive());
  EXPECT_EQ(list(), expected_listing(out(), {"manifest.json",
                                             "stra\xc3\x9f"
                                             "e.sld",
                                             "stra\xc3\x9f"
                                             "e_0.svg"}));
}

TEST_F(PackageTest, TimestampsOutsideTheFormatAreRefusedAfterTheEarlierEntries) {
  struct Case {
    std::time_t when;
    std::string message;
  };
  const Case cases[] = {
      {local_time(1979, 12, 31, 23, 59, 59), "ZIP does not support timestamps before 1980"},
      {0, "ZIP does not support timestamps before 1980"},
      {local_time(2108, 1, 1, 0, 0, 0), "ZIP does not support timestamps after 2107"},
  };
  file("manifest.json", manifest({entry("Roads", "\"roads.sld\"")}));
  file("roads.sld", sld({"roads_0.svg", "roads_1.svg"}));
  file("roads_0.svg", "<svg/>");
  file("roads_1.svg", "<svg/>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " " + std::to_string(c.when));
    set_mtime(out() / "roads_0.svg", c.when);
    try {
      zip_output(out(), archive());
      ADD_FAILURE() << "no error";
    } catch (const ConversionError& error) {
      EXPECT_STREQ(error.what(), c.message.c_str());
    }
    EXPECT_EQ(list(), expected_listing(out(), {"manifest.json", "roads.sld"}));
  }
}

TEST_F(PackageTest, ManifestFailuresCreateNoArchive) {
  struct Case {
    std::string name;
    std::string manifest;  // empty: no manifest.json at all
    std::string message;
  };
  const Case cases[] = {
      {"missing", "", ""},
      {"bom", "\xEF\xBB\xBF[]", ""},
      {"not json", "[{\"file\": ", ""},
      {"not a list", "{}", "manifest.json does not hold a list"},
      {"entry not an object", "[\"roads.sld\"]",
       "manifest.json holds an entry that is not an object"},
      {"file not text", "[{\"file\": 5}]", "manifest.json holds a \"file\" value that is not text"},
      {"file a list", "[{\"file\": [\"roads.sld\"]}]",
       "manifest.json holds a \"file\" value that is not text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out());
    fs::create_directories(out());
    if (!c.manifest.empty()) file("manifest.json", c.manifest);
    if (c.name == "missing") {
      EXPECT_THROW(zip_output(out(), archive()), fs::filesystem_error);
    } else if (c.message.empty()) {
      EXPECT_THROW(zip_output(out(), archive()), ConversionError);
    } else {
      try {
        zip_output(out(), archive());
        ADD_FAILURE() << "no error";
      } catch (const ConversionError&) {
        ADD_FAILURE() << "a ConversionError";
      } catch (const fs::filesystem_error&) {
        ADD_FAILURE() << "a file-system error";
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), c.message.c_str());
      }
    }
    EXPECT_FALSE(fs::exists(archive()));
  }
}

TEST_F(PackageTest, DocumentThatIsNotWellFormedStopsBeforeTheArchiveIsTouched) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"<StyledLayerDescriptor><Rule></StyledLayerDescriptor>",
       "water.SLD: mismatched tag at line 1, column 32"},
      {"<!DOCTYPE StyledLayerDescriptor SYSTEM \"file:///etc/passwd\"><StyledLayerDescriptor/>",
       "water.SLD: document type declarations are not allowed at line 1, column 60"},
      {"", "water.SLD: no element found at line 1, column 1"},
  };
  file("manifest.json",
       manifest({entry("Roads", "\"roads.sld\""), entry("Water", "\"water.SLD\"")}));
  file("roads.sld", sld({}));
  write_text(archive(), "an earlier archive");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    file("water.SLD", c.text);
    try {
      zip_output(out(), archive());
      ADD_FAILURE() << "no error";
    } catch (const xml::ParseError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(read_text(archive()), "an earlier archive");
  }
}

TEST_F(PackageTest, ArchiveThatCannotBeCreatedIsAFileSystemError) {
  file("manifest.json", manifest({}));
  fs::create_directories(scratch_ / "a-folder");
  for (const fs::path& target : {scratch_ / "missing" / "styles.zip", scratch_ / "a-folder"}) {
    SCOPED_TRACE(target.string());
    try {
      zip_output(out(), target);
      ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& error) {
      EXPECT_EQ(error.path1(), target);
    }
  }
  EXPECT_FALSE(fs::exists(scratch_ / "missing"));
  EXPECT_TRUE(fs::is_directory(scratch_ / "a-folder"));
}

TEST_F(PackageTest, ExistingArchiveIsReplaced) {
  file("manifest.json", manifest({}));
  write_text(archive(), std::string(100000, 'z'));
  zip_output(out(), archive());
  EXPECT_EQ(list(), expected_listing(out(), {"manifest.json"}));
}

// The bare local names that a document's SLD OnlineResource elements refer to, as GeoServer
// resolves them against the folder it unpacked the style into.
void graphics_of(const xml::Element& element, std::set<std::string>& names) {
  if (element.name().local == "OnlineResource") {
    for (const xml::Attribute& attribute : element.attributes()) {
      if (attribute.name.local == "href" && attribute.value.find('/') == std::string::npos) {
        names.insert(attribute.value);
      }
    }
  }
  for (const auto& child : element.children()) graphics_of(*child, names);
}

// The names of a listing's entries, in its order.
std::vector<std::string> entry_names(const std::string& listing) {
  std::vector<std::string> names;
  std::size_t at = listing.find('\n');
  while (at != std::string::npos && at + 1 < listing.size()) {
    std::size_t end = listing.find('\n', at + 1);
    std::string line = listing.substr(at + 1, end - at - 1);
    names.push_back(line.substr(0, line.find('|')));
    at = end;
  }
  return names;
}

TEST_F(PackageTest, EveryStylePackageHoldsOneDocumentAndExactlyItsGraphics) {
  struct Case {
    std::string name;
    fs::path source;  // a layer file, or a folder packed into a project
    std::string extensions;
    std::vector<std::string> annotations;
  };
  const fs::path golden = testing::source_dir() / "tests" / "golden";
  const Case cases[] = {
      // Three layers of vector and picture markers, and an annotation style's legend.
      {"markers", golden / "markers" / "source.lyrx", "packages", {"Anno Roads"}},
      // Names whose keys coincide get keys with "_2", "_3": their graphics stay apart.
      {"keys", golden / "extension_keys" / "aprx", "packages,keys", {"Roads+1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out());
    fs::path source = c.source;
    if (fs::is_directory(source)) {
      source = scratch_ / "source.aprx";
      testing::zip_folder(c.source, source);
    }
    // The package of a document that this run does not write stays as it was.
    file("packages/earlier.zip", "an earlier run's package");
    Manifest manifest =
        convert_project(source, out(), c.annotations, false, Extensions::parse(c.extensions));

    std::set<std::string> expected_packages{"earlier.zip"};
    std::map<std::string, std::string> holder;  // every packed name and its package
    for (const ManifestEntry& entry : manifest) {
      const json::Value* document = entry.find("file");
      if (document == nullptr || !document->is_text()) continue;
      const std::string& name = document->text();
      const std::string package = name.substr(0, name.size() - 4) + ".zip";
      SCOPED_TRACE(package);
      expected_packages.insert(package);
      for (const json::Value& warning : entry.find("warnings")->array()) {
        EXPECT_FALSE(warning.text().starts_with("No style package") ||
                     warning.text().starts_with("The graphic"))
            << warning.text();
      }
      std::set<std::string> names{name};
      graphics_of(xml::parse_document(read_text(out() / name)).root(), names);
      std::string listed = list(out() / "packages" / package);
      // Each entry holds the bytes, time and mode bits of the file of that name in the
      // output folder; no entry is a folder, none lies below one, none is left out.
      EXPECT_EQ(listed, expected_listing(out(), {names.begin(), names.end()}));
      std::size_t documents = 0;
      for (const std::string& packed : entry_names(listed)) {
        if (packed.ends_with("sld")) ++documents;
        auto [other, added] = holder.emplace(packed, package);
        EXPECT_TRUE(added) << packed << " is in " << package << " and " << other->second;
      }
      EXPECT_EQ(documents, 1U);
    }
    std::set<std::string> written;
    for (const auto& file : fs::directory_iterator(out() / "packages")) {
      written.insert(file.path().filename().string());
    }
    EXPECT_EQ(written, expected_packages);
    EXPECT_EQ(read_text(out() / "packages" / "earlier.zip"), "an earlier run's package");

    // The run's own package never reaches into packages/.
    zip_output(out(), archive());
    for (const std::string& packed : entry_names(list())) {
      EXPECT_EQ(packed.find('/'), std::string::npos) << packed;
    }
  }
}

// A run's documents and graphics are still in its batch when the packages are made: the
// packages hold the bytes that the run wrote, not the folder's older files.
class StylePackageTest : public PackageTest {
 protected:
  ManifestEntry converted(std::string_view dataset, std::string_view document) {
    return testing::parse_json("{\"dataset\": \"" + std::string(dataset) + "\", \"file\": \"" +
                               std::string(document) + "\", \"status\": \"converted\", " +
                               "\"warnings\": [\"A layer warning.\"]}");
  }
  static std::vector<std::string> warnings(const ManifestEntry& entry) {
    std::vector<std::string> texts;
    for (const json::Value& text : entry.find("warnings")->array()) texts.push_back(text.text());
    return texts;
  }
};

TEST_F(StylePackageTest, DocumentThatCannotBeReadBackFailsItsPackageOnly) {
  fs::create_directories(out());
  file("good.sld", "an earlier run's document");
  file("good_0.svg", "an earlier run's graphic");
  file("packages/bad.zip", "an earlier run's package");
  std::vector<ManifestEntry> entries{converted("Bad", "bad.sld"), converted("Good", "good.sld"),
                                     converted("Also bad", "bad.sld")};
  {
    sld::RunContext run(out(), Extensions::parse("packages"));
    run.batch().write(out() / "bad.sld", "<StyledLayerDescriptor>\x01</StyledLayerDescriptor>");
    run.batch().write(out() / "good.sld", sld({"good_0.svg", "bad.sld", "missing.svg"}));
    run.batch().write(out() / "good_0.svg", "<svg/>");
    project::write_style_packages(run, entries);
    run.batch().commit();
  }
  const std::vector<std::string> bad{
      "A layer warning.",
      "No style package was written: the document cannot be read back (bad.sld: not "
      "well-formed (invalid token) at line 1, column 24)."};
  EXPECT_EQ(warnings(entries[0]), bad);
  EXPECT_EQ(warnings(entries[1]), std::vector<std::string>{"A layer warning."});
  EXPECT_EQ(warnings(entries[2]), bad);
  EXPECT_EQ(read_text(out() / "packages" / "bad.zip"), "an earlier run's package");
  // Another document that it refers to is no graphic: GeoServer could take it for the style.
  EXPECT_EQ(list(out() / "packages" / "good.zip"),
            expected_listing(out(), {"good.sld", "good_0.svg"}));
}

TEST_F(StylePackageTest, GraphicThatTwoDocumentsReferToIsNamedInTheirWarnings) {
  fs::create_directories(out());
  std::vector<ManifestEntry> entries{converted("Roads", "roads.sld"),
                                     converted("Roads 1", "roads_1.sld"),
                                     converted("Rivers", "rivers.sld")};
  {
    sld::RunContext run(out(), Extensions::parse("packages"));
    run.batch().write(out() / "roads.sld", sld({"roads_0.svg", "roads_1_0.svg"}));
    run.batch().write(out() / "roads_0.svg", "<svg/>");
    run.batch().write(out() / "roads_1_0.svg", "<svg version='1'/>");
    run.batch().write(out() / "roads_1.sld", sld({"roads_1_0.svg"}));
    run.batch().write(out() / "roads_1_0.svg", "<svg version='2'/>");
    run.batch().write(out() / "rivers.sld", sld({"rivers_0.svg"}));
    run.batch().write(out() / "rivers_0.svg", "<svg/>");
    project::write_style_packages(run, entries);
    run.batch().commit();
  }
  const std::string shared =
      "The graphic roads_1_0.svg belongs to roads.sld and roads_1.sld alike; both styles show "
      "the version written last.";
  EXPECT_EQ(warnings(entries[0]), (std::vector<std::string>{"A layer warning.", shared}));
  EXPECT_EQ(warnings(entries[1]), (std::vector<std::string>{"A layer warning.", shared}));
  EXPECT_EQ(warnings(entries[2]), std::vector<std::string>{"A layer warning."});
  EXPECT_EQ(read_text(out() / "roads_1_0.svg"), "<svg version='2'/>");
  EXPECT_EQ(list(out() / "packages" / "roads.zip"),
            expected_listing(out(), {"roads.sld", "roads_0.svg", "roads_1_0.svg"}));
  EXPECT_EQ(list(out() / "packages" / "roads_1.zip"),
            expected_listing(out(), {"roads_1.sld", "roads_1_0.svg"}));
}

TEST_F(PackageTest, LeftoverTemporariesOfPackagesAreRemoved) {
  file("manifest.json", manifest({}));
  file("packages/.stylvane-0123456789abcdef.tmp", "PK");
  file("packages/roads.zip", "kept");
  zip_output(out(), archive());
  EXPECT_FALSE(fs::exists(out() / "packages" / ".stylvane-0123456789abcdef.tmp"));
  EXPECT_EQ(read_text(out() / "packages" / "roads.zip"), "kept");
}

}  // namespace
}  // namespace stylvane
