#include "project/package_files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "output_folder.hpp"
#include "sld/document.hpp"
#include "xml/parser.hpp"

namespace stylvane::project {
namespace {

namespace fs = std::filesystem;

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

PackageFiles::PackageFiles(const fs::path& folder, const fs::path& archive,
                           const WriteBatch* staged)
    : given_folder_(folder),
      folder_(resolved_path(folder)),
      archive_(resolved_path(archive)),
      staged_(staged) {}

std::optional<fs::path> PackageFiles::locate(std::string_view name) const {
  if (!is_bare_name(name)) return std::nullopt;
  // A staged file lies in the folder and takes the bare name itself, replacing whatever
  // (a link too) has it now.
  if (staged_ != nullptr) {
    if (std::optional<fs::path> temporary = staged_->staged(given_folder_ / fs::path(name))) {
      return temporary;
    }
  }
  std::optional<fs::path> location = file_in_folder(folder_, name);
  if (location && *location == archive_) return std::nullopt;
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
