#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "converter.hpp"
#include "files.hpp"
#include "json/access.hpp"
#include "output_folder.hpp"
#include "project/manifest.hpp"
#include "project/zip_writer.hpp"
#include "sld/document.hpp"
#include "xml/parser.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view MANIFEST = "manifest.json";

// Appends the bare local references of every SLD OnlineResource below `element`.
void collect_references(const xml::Element& element, std::set<std::string, std::less<>>& names) {
  if (element.name().ns == sld::SLD && element.name().local == "OnlineResource") {
    for (const xml::Attribute& attribute : element.attributes()) {
      if (attribute.name.ns != sld::XLINK || attribute.name.local != "href") continue;
      // A reference with a scheme ("://") has a "/" as well.
      const std::string& href = attribute.value;
      if (!href.empty() && href.find('/') == std::string::npos) names.insert(href);
    }
  }
  for (const auto& child : element.children()) collect_references(*child, names);
}

class Package {
 public:
  Package(const fs::path& output, const fs::path& archive)
      : folder_(resolved_path(output)), archive_(resolved_path(archive)) {}

  // Gathers the candidate names and reads every document they come from.
  void collect() {
    json::Value manifest = project::read_previous_manifest(folder_ / MANIFEST);
    if (!manifest.is_array()) throw std::runtime_error("manifest.json does not hold a list");
    names_.emplace(MANIFEST);
    for (const json::Value& entry : manifest.array()) {
      if (!entry.is_object())
        throw std::runtime_error("manifest.json holds an entry that is not an object");
      const json::Value* file = entry.find("file");
      if (!json::is_set(file)) continue;
      if (!file->is_text()) {
        throw std::runtime_error("manifest.json holds a \"file\" value that is not text");
      }
      const std::string& name = file->text();
      if (name.find('/') != std::string::npos) continue;
      names_.insert(name);
      if (lowered_extension(name) == ".sld" && !documents_.contains(name)) read_document(name);
    }
  }

  // Writes the archive of every candidate that is a regular file inside the folder.
  void write() {
    project::ZipWriter writer(archive_);
    try {
      for (const std::string& name : names_) {
        std::optional<fs::path> location = locate(name);
        if (!location) continue;
        struct stat status {};
        if (::stat(location->c_str(), &status) != 0) {
          throw fs::filesystem_error("cannot read file", *location,
                                     std::error_code(errno, std::generic_category()));
        }
        auto document = documents_.find(name);
        std::string bytes = document != documents_.end() && document->second
                                ? std::move(*document->second)
                                : read_file(*location);
        writer.add(name, std::move(bytes), status.st_mtim.tv_sec, status.st_mode);
      }
    } catch (...) {
      // The entries written so far make a valid archive; the first failure is the one
      // reported.
      try {
        writer.close();
      } catch (...) {
      }
      throw;
    }
    writer.close();
  }

 private:
  // The resolved file a name leads to when it may be packed: an existing regular file
  // (symbolic links followed) that lies inside the folder and is not the archive.
  std::optional<fs::path> locate(std::string_view name) const {
    std::optional<fs::path> location = file_in_folder(folder_, name);
    if (location && *location == archive_) return std::nullopt;
    return location;
  }

  // Reads and parses a document of the manifest and adds its references; a document that
  // may not be packed is not read.
  void read_document(const std::string& name) {
    std::optional<std::string>& bytes = documents_[name];
    std::optional<fs::path> location = locate(name);
    if (!location) return;
    bytes = read_file(*location);
    xml::Document document = xml::parse_document(*bytes, name);
    collect_references(document.root(), names_);
  }

  fs::path folder_;
  fs::path archive_;
  // Distinct names in code-point order: UTF-8 compares byte-wise in that order.
  std::set<std::string, std::less<>> names_;
  // The documents read so far, kept for packing; empty for one that may not be packed.
  std::map<std::string, std::optional<std::string>, std::less<>> documents_;
};

}  // namespace

void zip_output(const fs::path& output, const fs::path& archive_path,
                const std::function<void()>& waiting) {
  // The manifest and the files it names are read while no other run changes them.
  OutputLock lock(output.empty() ? fs::path(".") : output, waiting);
  Package package(output, archive_path);
  package.collect();
  package.write();
}

}  // namespace stylvane
