#include "project/style_packages.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "files.hpp"
#include "json/access.hpp"
#include "output_folder.hpp"
#include "project/package_files.hpp"
#include "project/zip_writer.hpp"
#include "xml/parser.hpp"

namespace stylvane::project {
namespace {

namespace fs = std::filesystem;

// Adds `text` to the entry's warnings, which stay sorted by code point and without repeats.
void add_warning(ManifestEntry& entry, std::string text) {
  for (auto& [key, value] : entry.object()) {
    if (key != "warnings" || !value.is_array()) continue;
    json::Array& warnings = value.array();
    auto at = std::lower_bound(warnings.begin(), warnings.end(), text,
                               [](const json::Value& warning, const std::string& wanted) {
                                 return warning.is_text() && warning.text() < wanted;
                               });
    if (at == warnings.end() || !at->is_text() || at->text() != text) {
      warnings.emplace(at, std::move(text));
    }
    return;
  }
}

// GeoServer takes the first top-level file whose name ends in "sld" for the style: a
// package holds its own document only.
bool reads_as_document(std::string_view name) {
  constexpr std::string_view SUFFIX = "sld";
  return name.size() >= SUFFIX.size() &&
         std::equal(SUFFIX.begin(), SUFFIX.end(), name.end() - SUFFIX.size(),
                    [](char want, char got) { return want == (got | 0x20); });
}

// A document of the run with the entries that name it.
struct StyleDocument {
  std::string name;
  std::vector<ManifestEntry*> entries;

  void warn(const std::string& text) const {
    for (ManifestEntry* entry : entries) add_warning(*entry, text);
  }
};

// The documents that the entries name, in the order of their first entries.
std::vector<StyleDocument> documents_of(std::span<ManifestEntry> entries) {
  std::vector<StyleDocument> documents;
  std::map<std::string, std::size_t, std::less<>> places;
  for (ManifestEntry& entry : entries) {
    if (!entry.is_object()) continue;
    const json::Value* file = entry.find("file");
    if (!json::is_set(file) || !file->is_text()) continue;
    const std::string& name = file->text();
    if (name.find('/') != std::string::npos || lowered_extension(name) != ".sld") continue;
    auto [place, added] = places.emplace(name, documents.size());
    if (added) documents.push_back({name, {}});
    documents[place->second].entries.push_back(&entry);
  }
  return documents;
}

// The package of `document` as bytes, and the graphics it holds added to `graphics`; none,
// with a warning, when the document cannot be read back or a file cannot be dated.
std::optional<std::string> package_bytes(const StyleDocument& document, const PackageFiles& files,
                                         NameSet& graphics) {
  std::optional<fs::path> location = files.locate(document.name);
  if (!location) return std::nullopt;
  NameSet references;
  std::string bytes;
  try {
    bytes = PackageFiles::read_document(document.name, *location, references);
  } catch (const xml::ParseError& error) {
    document.warn("No style package was written: the document cannot be read back (" +
                  std::string(error.what()) + ").");
    return std::nullopt;
  }
  ZipWriter writer = ZipWriter::in_memory(files.archive());
  references.insert(document.name);
  try {
    // The names come in code-point order, the document among them.
    for (const std::string& name : references) {
      if (name == document.name) {
        PackageFiles::add(writer, name, *location, std::move(bytes));
        continue;
      }
      if (reads_as_document(name)) continue;
      std::optional<fs::path> graphic = files.locate(name);
      if (!graphic) continue;
      PackageFiles::add(writer, name, *graphic);
      graphics.insert(name);
    }
  } catch (const ConversionError& error) {
    document.warn("No style package was written: " + std::string(error.what()) + ".");
    return std::nullopt;
  }
  return writer.finish();
}

}  // namespace

void write_style_packages(sld::RunContext& run, std::span<ManifestEntry> entries) {
  const std::vector<StyleDocument> documents = documents_of(entries);
  if (documents.empty()) return;
  const fs::path folder = run.output() / PACKAGE_FOLDER;
  fs::create_directories(folder);
  // The document that first packed each graphic. GeoServer keeps the graphics of all styles
  // in one folder, where a later upload replaces an earlier one's file of the same name.
  std::map<std::string, const StyleDocument*, std::less<>> holders;
  for (const StyleDocument& document : documents) {
    const fs::path archive =
        folder / (document.name.substr(0, extension_start(document.name)) + ".zip");
    const PackageFiles files(run.output(), archive, &run.batch());
    NameSet graphics;
    std::optional<std::string> bytes = package_bytes(document, files, graphics);
    if (!bytes) continue;
    run.batch().write(archive, *bytes);
    for (const std::string& name : graphics) {
      auto [holder, added] = holders.emplace(name, &document);
      if (added) continue;
      const std::string text = "The graphic " + name + " belongs to " + holder->second->name +
                               " and " + document.name +
                               " alike; both styles show the version written last.";
      holder->second->warn(text);
      document.warn(text);
    }
  }
}

}  // namespace stylvane::project
