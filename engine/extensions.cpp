#include "extensions.hpp"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace stylvane {
namespace {

constexpr std::array<std::pair<std::string_view, Extension>, 16> NAMES{{
    {"characters", Extension::CHARACTERS},
    {"hatches", Extension::HATCHES},
    {"pictures", Extension::PICTURES},
    {"offsets", Extension::OFFSETS},
    {"scales", Extension::SCALES},
    {"labels", Extension::LABELS},
    {"filters", Extension::FILTERS},
    {"workspaces", Extension::WORKSPACES},
    {"rotation", Extension::ROTATION},
    {"halos", Extension::HALOS},
    {"defaults", Extension::DEFAULTS},
    {"markers", Extension::MARKERS},
    {"keys", Extension::KEYS},
    {"datasets", Extension::DATASETS},
    {"packages", Extension::PACKAGES},
    {"report", Extension::REPORT},
}};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

Extensions Extensions::parse(std::string_view list) {
  Extensions extensions;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view name = trimmed(list.substr(0, comma));
    if (name == "all") {
      for (const auto& [known, extension] : NAMES) extensions.add(extension);
    } else if (!name.empty()) {
      bool found = false;
      for (const auto& [known, extension] : NAMES) {
        if (name == known) {
          extensions.add(extension);
          found = true;
        }
      }
      if (!found) {
        std::string known_names = "all";
        for (const auto& entry : NAMES) known_names += ", " + std::string(entry.first);
        throw UnknownExtension("unknown extension in " + std::string(EXTENSIONS_VARIABLE) + ": " +
                               std::string(name) + " (known: " + known_names + ")");
      }
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return extensions;
}

std::vector<std::string_view> Extensions::names() const {
  std::vector<std::string_view> names;
  for (const auto& [name, extension] : NAMES) {
    if (has(extension)) names.push_back(name);
  }
  return names;
}

ExtensionSettings ExtensionSettings::from_environment() {
  ExtensionSettings settings;
  if (const char* list = std::getenv(EXTENSIONS_VARIABLE)) settings.list = list;
  if (const char* fonts = std::getenv(FONT_PATH_VARIABLE)) settings.font_folder = fonts;
  return settings;
}

Extensions ExtensionSettings::parsed() const {
  Extensions extensions = list ? Extensions::parse(*list) : Extensions();
  extensions.set_font_folder(font_folder);
  return extensions;
}

}  // namespace stylvane
