#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "extensions.hpp"
#include "json/value.hpp"
#include "sld/context.hpp"
#include "xml/tree.hpp"

namespace stylvane::testing {

/// A fresh empty folder below the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// A run into an existing folder with one layer's conversion context, for tests of the
/// writers below a whole conversion. The files written take their names at commit, or
/// when the object ends.
class LayerRun {
 public:
  explicit LayerRun(const std::filesystem::path& folder, Extensions extensions = {})
      : run_(folder, std::move(extensions)), layer_(run_) {}

  sld::LayerContext& context() { return layer_; }
  sld::WarningList& warnings() { return layer_.warnings; }
  /// Gives the files written so far their names.
  void commit() { run_.batch().commit(); }

 private:
  sld::RunContext run_;
  sld::LayerContext layer_;
};

/// An OGC expression element as a short text: a literal or a property name as its text, an
/// operation as "Name(first,second)" with the local name of its element.
std::string expression_text(const xml::Element& expression);

/// The repository's root folder.
std::filesystem::path source_dir();
/// The corpus of real ArcGIS Pro files: the folder STYLVANE_CORPUS names, else shared/corpus
/// beside the checkout or one of its parents; it may be absent (tests then skip).
std::filesystem::path corpus_dir();
/// Every regular file below `folder` whose extension (lower-cased) is `extension`, sorted.
std::vector<std::filesystem::path> files_with_extension(const std::filesystem::path& folder,
                                                        std::string_view extension);

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, std::string_view text);

/// `units` as UTF-16 bytes in the given byte order.
std::string utf16_bytes(std::u16string_view units, bool big_endian);
/// `units` as UTF-32 bytes in the given byte order.
std::string utf32_bytes(std::u32string_view units, bool big_endian);

/// Parses UTF-8 JSON text; a test fixture convenience (throws on error).
json::Value parse_json(std::string_view text);

}  // namespace stylvane::testing
