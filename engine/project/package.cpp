#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "converter.hpp"
#include "files.hpp"
#include "json/access.hpp"
#include "output_folder.hpp"
#include "project/manifest.hpp"
#include "project/package_files.hpp"
#include "project/zip_writer.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view MANIFEST = "manifest.json";

class Package {
 public:
  Package(const fs::path& output, const fs::path& archive) : files_(output, archive) {}

  // Gathers the candidate names and reads every document they come from.
  void collect() {
    json::Value manifest = project::read_previous_manifest(files_.folder() / MANIFEST);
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
    project::ZipWriter writer(files_.archive());
    try {
      for (const std::string& name : names_) {
        std::optional<fs::path> location = files_.locate(name);
        if (!location) continue;
        auto document = documents_.find(name);
        project::PackageFiles::add(
            writer, name, *location,
            document != documents_.end() ? std::move(document->second) : std::nullopt);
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
  // Reads and parses a document of the manifest and adds its references; a document that
  // may not be packed is not read.
  void read_document(const std::string& name) {
    std::optional<std::string>& bytes = documents_[name];
    std::optional<fs::path> location = files_.locate(name);
    if (!location) return;
    bytes = project::PackageFiles::read_document(name, *location, names_);
  }

  project::PackageFiles files_;
  project::NameSet names_;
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
