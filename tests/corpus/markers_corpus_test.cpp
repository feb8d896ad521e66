#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "converter.hpp"
#include "errors.hpp"
#include "images/png.hpp"
#include "support/support.hpp"
#include "support/svg_render.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;

// True when every path of a drawing is fully transparent.
bool all_transparent(const std::string& svg) {
  for (std::size_t at = svg.find("-opacity=\""); at != std::string::npos;
       at = svg.find("-opacity=\"", at + 1)) {
    if (svg.compare(at + 10, 4, "0.0\"") != 0) return false;
  }
  return true;
}

// Every SVG marker that the corpus produces draws something in a real SVG renderer, unless
// the drawing has no path (geometry of no drawable kind, or only components it cannot draw)
// or only fully transparent ones.
TEST(MarkerCorpus, EverySvgMarkerRendersToAPicture) {
  if (!testing::svg_renderer_available()) GTEST_SKIP() << "rsvg-convert is not installed";
  std::vector<fs::path> sources = testing::files_with_extension(testing::corpus_dir(), ".lyrx");
  std::vector<fs::path> projects = testing::files_with_extension(testing::corpus_dir(), ".aprx");
  sources.insert(sources.end(), projects.begin(), projects.end());
  if (sources.empty()) GTEST_SKIP() << "no corpus at " << testing::corpus_dir();

  int rendered = 0;
  int empty_drawings = 0;
  int transparent = 0;
  int pictures = 0;
  std::map<std::string, int> warnings;
  TempDir renders;
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.lexically_relative(testing::corpus_dir()).string());
    TempDir out;
    Manifest manifest;
    try {
      manifest = convert_project(source, out.path());
    } catch (const ConversionError&) {
      continue;  // a source refused as a whole has no markers
    }
    for (const ManifestEntry& entry : manifest) {
      for (const json::Value& warning : entry.find("warnings")->array()) ++warnings[warning.text()];
    }
    for (const fs::path& svg : testing::files_with_extension(out.path(), ".svg")) {
      SCOPED_TRACE(svg.filename().string());
      std::string text = read_text(svg);
      if (text.find("<path ") == std::string::npos) {
        ++empty_drawings;
        continue;
      }
      if (all_transparent(text)) {
        ++transparent;
        continue;
      }
      images::Image picture = testing::render_svg(svg, 64, 64, renders / "render.png");
      bool drawn = false;
      for (std::size_t i = 3; i < picture.rgba.size() && !drawn; i += 4) drawn = picture.rgba[i];
      EXPECT_TRUE(drawn) << "a blank picture";
      ++rendered;
    }
    for (const fs::path& png : testing::files_with_extension(out.path(), ".png")) {
      SCOPED_TRACE(png.filename().string());
      EXPECT_GT(images::decode_png(read_text(png), 50000000).width, 0u);
      ++pictures;
    }
  }
  std::cout << "corpus markers: " << rendered << " SVG rendered, " << empty_drawings
            << " SVG with nothing to draw, " << transparent << " SVG fully transparent, "
            << pictures << " PNG\n";
  for (const auto& [warning, count] : warnings) {
    std::cout << "  " << count << " x " << warning << "\n";
  }
  EXPECT_GT(rendered, 0);
}

}  // namespace
}  // namespace stylvane
