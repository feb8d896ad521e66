#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "extensions.hpp"
#include "files.hpp"
#include "sld/style_keys.hpp"
#include "sld/symbols/glyphs.hpp"
#include "sld/visual_variables.hpp"
#include "sld/warnings.hpp"

namespace stylvane::sld {

/// What the layers of one run share: the output folder, the switched-on extensions, the
/// batch through which every file of the run reaches the disk, the font files found so far
/// and the style keys given out. Whoever starts a run owns one; nothing of it outlives the run, and
/// two runs never share one, so that runs on different threads cannot meet.
class RunContext {
 public:
  /// `output` must exist before the first file is written.
  RunContext(std::filesystem::path output, Extensions extensions)
      : output_(std::move(output)),
        extensions_(std::move(extensions)),
        fonts_(extensions_.font_folder()),
        keys_(extensions_.has(Extension::KEYS)) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  const std::filesystem::path& output() const { return output_; }
  const Extensions& extensions() const { return extensions_; }
  WriteBatch& batch() { return batch_; }
  FontCache& fonts() { return fonts_; }
  StyleKeys& keys() { return keys_; }

 private:
  std::filesystem::path output_;
  Extensions extensions_;
  WriteBatch batch_;
  FontCache fonts_;
  StyleKeys keys_;
};

/// Everything one layer's conversion may read or change besides its CIM: its run and its
/// own warnings. Made where a layer's conversion starts and passed down by reference.
class LayerContext {
 public:
  explicit LayerContext(RunContext& run) : run_(run) {}
  LayerContext(const LayerContext&) = delete;
  LayerContext& operator=(const LayerContext&) = delete;

  const std::filesystem::path& output() const { return run_.output(); }
  bool has(Extension extension) const { return run_.extensions().has(extension); }
  const Extensions& extensions() const { return run_.extensions(); }
  FontCache& fonts() { return run_.fonts(); }
  /// The style key of `dataset` in this run (see StyleKeys).
  std::string style_key(std::string_view dataset) { return run_.keys().key(dataset); }

  /// Writes `bytes` as the file `file_name` of the output folder, through the run's batch.
  /// Throws std::filesystem::filesystem_error.
  void write_file(std::string_view file_name, std::string_view bytes) {
    run_.batch().write(output() / file_name, bytes);
  }
  WriteBatch& batch() { return run_.batch(); }

  /// Adds a warning of this layer.
  void warn(std::string text) { warnings.push_back(std::move(text)); }

  /// The layer's warnings, in the order they arose.
  WarningList warnings;
  /// The renderer's turn and size of every point marker by a field, where drawn.
  CarriedVariables variables;
  /// The scale range that the group layers holding the layer allow (see drawn_range); null
  /// when none bounds it.
  const json::Value* group_scales = nullptr;

 private:
  RunContext& run_;
};

}  // namespace stylvane::sld
