#include "project/package_files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "sld/document.hpp"
#include "xml/parser.hpp"

namespace stylvane::project {
namespace {

namespace fs = std::filesystem;

// A name that can name a file of the folder and an archive entry: no NUL byte, and no
// unpaired surrogate that the JSON reader kept in its three-byte form (ED A0..BF xx).
bool is_storable(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto byte = static_cast<unsigned char>(name[i]);
    if (byte == 0) return false;
    if (byte == 0xED && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0xA0) {
      return false;
    }
  }
  return true;
}

bool is_inside(const fs::path& location, const fs::path& folder) {
  auto [folder_end, location_at] =
      std::mismatch(folder.begin(), folder.end(), location.begin(), location.end());
  return folder_end == folder.end() && location_at != location.end();
}

// Gathers the bare local references of every SLD OnlineResource as the document streams
// by, without building its tree.
class ReferenceCollector final : public xml::StreamHandler {
 public:
  explicit ReferenceCollector(NameSet& names)
      : names_(names),
        resource_(std::string(sld::SLD) + xml::NAME_SEPARATOR + "OnlineResource"),
        href_(std::string(sld::XLINK) + xml::NAME_SEPARATOR + "href") {}

  void start(std::string_view name, const char* const* attributes) override {
    if (name != resource_) return;
    for (; attributes[0] != nullptr; attributes += 2) {
      // A reference with a scheme ("://") has a "/" as well.
      std::string_view href = attributes[1];
      if (attributes[0] == href_ && !href.empty() && href.find('/') == std::string_view::npos) {
        names_.emplace(href);
      }
    }
  }
  void end() override {}
  void text(std::string_view) override {}

 private:
  NameSet& names_;
  const std::string resource_;
  const std::string href_;
};

}  // namespace

fs::path resolved_path(const fs::path& path) {
  return fs::weakly_canonical(fs::absolute(path.empty() ? fs::path(".") : path));
}

PackageFiles::PackageFiles(const fs::path& folder, const fs::path& archive,
                           const WriteBatch* staged)
    : given_folder_(folder),
      folder_(resolved_path(folder)),
      archive_(resolved_path(archive)),
      staged_(staged) {}

std::optional<fs::path> PackageFiles::locate(std::string_view name) const {
  if (!is_storable(name) || name.find('/') != std::string_view::npos) return std::nullopt;
  // A staged file lies in the folder and takes the bare name itself, replacing whatever
  // (a link too) has it now.
  if (staged_ != nullptr) {
    if (std::optional<fs::path> temporary = staged_->staged(given_folder_ / fs::path(name))) {
      return temporary;
    }
  }
  std::error_code error;
  fs::path path = folder_ / fs::path(name);
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  fs::path location = fs::canonical(path, error);
  if (error || !is_inside(location, folder_) || location == archive_) return std::nullopt;
  return location;
}

std::string PackageFiles::read_document(std::string_view name, const fs::path& location,
                                        NameSet& references) {
  std::string bytes = read_file(location);
  ReferenceCollector collector(references);
  xml::parse_stream(bytes, collector, xml::MAX_ELEMENT_DEPTH, nullptr, name);
  return bytes;
}

void PackageFiles::add(ZipWriter& writer, const std::string& name, const fs::path& location,
                       std::optional<std::string> bytes) {
  struct stat status {};
  if (::stat(location.c_str(), &status) != 0) {
    throw fs::filesystem_error("cannot read file", location,
                               std::error_code(errno, std::generic_category()));
  }
  writer.add(name, bytes ? std::move(*bytes) : read_file(location), status.st_mtim.tv_sec,
             status.st_mode);
}

}  // namespace stylvane::project
