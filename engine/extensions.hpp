#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stylvane {

/// A conversion beyond the specified output, switched on by its name.
enum class Extension : std::uint8_t {
  CHARACTERS,
  HATCHES,
  PICTURES,
  OFFSETS,
  SCALES,
  LABELS,
  FILTERS,
  WORKSPACES,
  ROTATION,
  HALOS,
  DEFAULTS,
  MARKERS,
  KEYS,
  DATASETS,
  PACKAGES,
  REPORT,
};

/// The environment variable from which both front ends read the switched-on extensions.
inline constexpr const char* EXTENSIONS_VARIABLE = "STYLVANE_EXTENSIONS";
/// The environment variable that names a folder of extra fonts for drawn character markers.
inline constexpr const char* FONT_PATH_VARIABLE = "STYLVANE_FONT_PATH";

/// A name in the extension list that is none of the known names.
class UnknownExtension : public std::invalid_argument {
 public:
  using invalid_argument::invalid_argument;
};

/// The set of switched-on extensions. Empty by default: every output stays as specified.
class Extensions {
 public:
  bool has(Extension extension) const { return (bits_ >> static_cast<unsigned>(extension)) & 1U; }
  void add(Extension extension) { bits_ |= 1U << static_cast<unsigned>(extension); }
  bool empty() const { return bits_ == 0; }

  /// A folder searched for fonts before the fonts installed here; empty for none.
  const std::string& font_folder() const { return font_folder_; }
  void set_font_folder(std::string folder) { font_folder_ = std::move(folder); }

  /// Reads "all" or a comma-separated list of names ("characters", "hatches", "pictures",
  /// "offsets", "scales", "labels", "filters", "workspaces", "rotation", "halos", "defaults",
  /// "markers", "keys", "datasets", "packages", "report"); spaces around a name and empty
  /// items are ignored, so an empty text switches nothing on. Throws UnknownExtension naming
  /// the first unknown name.
  static Extensions parse(std::string_view list);

  /// The names of the switched-on extensions, in the order parse lists them.
  std::vector<std::string_view> names() const;

 private:
  std::uint32_t bits_ = 0;
  std::string font_folder_;
};

/// The extension settings of the environment, as they stand when a run starts.
struct ExtensionSettings {
  /// The value of STYLVANE_EXTENSIONS, when it is set.
  std::optional<std::string> list;
  /// The value of STYLVANE_FONT_PATH; empty when it is not set.
  std::string font_folder;

  /// Reads both variables.
  static ExtensionSettings from_environment();
  /// The extensions the list names (none without a list), with the font folder. Throws
  /// UnknownExtension.
  Extensions parsed() const;
};

}  // namespace stylvane
