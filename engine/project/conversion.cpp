#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "converter.hpp"
#include "errors.hpp"
#include "files.hpp"
#include "output_folder.hpp"
#include "project/manifest.hpp"
#include "project/sources.hpp"
#include "project/style_packages.hpp"
#include "report/page.hpp"
#include "sld/context.hpp"
#include "sld/labels/annotation.hpp"
#include "sld/renderers.hpp"
#include "text/unicode.hpp"

namespace stylvane {
namespace {

using project::SourceKind;

SourceKind source_kind(const std::filesystem::path& source) {
  std::string extension = lowered_extension(source.native());
  if (extension == ".aprx") return SourceKind::PROJECT;
  if (extension == ".lyrx") return SourceKind::LAYER_FILE;
  throw ConversionError("Input must be an ArcGIS Pro .aprx project or .lyrx layer file.");
}

}  // namespace

Manifest convert_project(const std::filesystem::path& project, const std::filesystem::path& output,
                         const std::vector<std::string>& annotation_datasets,
                         bool preserve_unmatched, const Extensions& extensions,
                         const std::function<void()>& waiting) {
  const auto started = std::chrono::system_clock::now();
  SourceKind kind = source_kind(project);
  const project::ReadOptions options{extensions.has(Extension::WORKSPACES),
                                     extensions.has(Extension::DATASETS)};
  project::LayerInventory inventory = kind == SourceKind::PROJECT
                                          ? project::read_aprx_inventory(project, options)
                                          : project::read_lyrx_inventory(project, options);
  const project::SourceTexts& texts = project::source_texts(kind);

  // An empty path names the working folder, as "." does.
  const std::filesystem::path folder = output.empty() ? std::filesystem::path(".") : output;
  std::filesystem::create_directories(folder);
  // Held until the run's batch has put the new manifest in place, or given up on a failure.
  OutputLock lock(folder, waiting);
  // Layers that draw the same font's characters look the font up once.
  sld::RunContext run(folder, extensions);

  json::Value previous;
  bool has_previous = false;
  if (preserve_unmatched) {
    std::filesystem::path file = folder / "manifest.json";
    if (std::filesystem::exists(file)) {
      previous = project::read_previous_manifest(file);
      has_previous = true;
    }
  }

  Manifest manifest;
  manifest.reserve(inventory.styled.size() + annotation_datasets.size() +
                   inventory.unstyled.size() + inventory.unsupported.size());
  std::unordered_set<std::string> listed;

  std::vector<sld::DatasetLayer> layers;
  for (project::StyledDefinition& styled : inventory.styled) {
    layers.clear();
    for (const project::StyledLayer& layer : styled.layers) {
      layers.push_back({&layer.definition, &layer.group_scales});
    }
    try {
      sld::LayerContext context(run);
      for (const std::string& name : styled.left_out) {
        context.warn("Another layer of this dataset is not converted: " + name);
      }
      manifest.push_back(
          sld::convert_dataset(styled.dataset, layers, texts.renderer_origin, context));
    } catch (const ConversionError& error) {
      manifest.push_back(
          project::failed_entry(styled.dataset, texts.renderer_origin, error.what()));
    }
    listed.insert(text::name_key(styled.dataset));
    // Nothing reads the definitions again: release them before the next dataset is converted.
    styled.layers = {};
  }

  for (const std::string& name : annotation_datasets) {
    if (listed.insert(text::name_key(name)).second) {
      sld::LayerContext context(run);
      manifest.push_back(sld::annotation_style(name, context));
    }
  }

  // Every entry so far was made by this run: the documents they name were written now.
  if (extensions.has(Extension::PACKAGES)) project::write_style_packages(run, manifest);

  // Only now may a malformed previous manifest end the run, after every document was written.
  project::PreviousEntries previous_entries;
  if (has_previous) previous_entries = project::PreviousEntries(std::move(previous));

  for (const std::string& name : inventory.unstyled) {
    std::string key = text::name_key(name);
    if (listed.contains(key)) continue;
    ManifestEntry carried;
    if (previous_entries.take(key, carried)) {
      manifest.push_back(std::move(carried));
    } else {
      manifest.push_back(project::skipped_entry(name, kind));
    }
    listed.insert(std::move(key));
  }

  for (const json::Value& record : inventory.unsupported) {
    manifest.push_back(project::unsupported_entry(record, kind));
  }

  previous_entries.append_remaining(manifest, listed);

  // Before the manifest, which stays the last file of the batch.
  if (extensions.has(Extension::REPORT)) {
    report::write_report(run, manifest, {project.filename().string(), started, extensions.names()});
  }
  project::write_manifest(folder, manifest, run.batch());
  run.batch().commit();
  return manifest;
}

Manifest run_conversion(const ConversionRequest& request) {
  Manifest manifest = convert_project(request.source, request.output, request.annotation_datasets,
                                      request.preserve_unmatched,
                                      request.extension_settings.parsed(), request.waiting);
  if (request.archive) zip_output(request.output, *request.archive, request.waiting);
  return manifest;
}

}  // namespace stylvane
