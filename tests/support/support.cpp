#include "support/support.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "json/reader.hpp"

namespace stylvane::testing {

TempDir::TempDir() {
  std::random_device random;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("stylvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path source_dir() {
  return STYLVANE_SOURCE_DIR;
}

std::filesystem::path corpus_dir() {
  if (const char* named = std::getenv("STYLVANE_CORPUS"); named != nullptr && *named != '\0') {
    return named;
  }
  // Without STYLVANE_CORPUS the corpus may lie in shared/corpus beside the checkout, or beside one of its parents
  // when the checkout is a worktree further down.
  std::filesystem::path start(STYLVANE_SOURCE_DIR);
  for (std::filesystem::path folder = start.parent_path(); !folder.empty();
       folder = folder.parent_path()) {
    std::filesystem::path candidate = folder / "shared" / "corpus";
    if (std::filesystem::is_directory(candidate)) return candidate;
    if (folder == folder.root_path()) break;
  }
  return start.parent_path() / "shared" / "corpus";
}

std::vector<std::filesystem::path> files_with_extension(const std::filesystem::path& folder,
                                                        std::string_view extension) {
  std::vector<std::filesystem::path> found;
  if (!std::filesystem::is_directory(folder)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == extension) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void write_text(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string utf16_bytes(std::u16string_view units, bool big_endian) {
  std::string out;
  for (char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  }
  return out;
}

std::string utf32_bytes(std::u32string_view units, bool big_endian) {
  std::string out;
  for (char32_t unit : units) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? 24 - 8 * i : 8 * i;
      out += static_cast<char>((unit >> shift) & 0xFF);
    }
  }
  return out;
}

std::string expression_text(const xml::Element& expression) {
  if (expression.children().empty()) return expression.text().value_or("");
  std::string text = expression.name().local + "(";
  for (const auto& operand : expression.children()) {
    if (operand != expression.children().front()) text += ",";
    text += expression_text(*operand);
  }
  return text + ")";
}

json::Value parse_json(std::string_view text) {
  return json::parse(text);
}

}  // namespace stylvane::testing
