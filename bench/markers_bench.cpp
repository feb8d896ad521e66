#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "converter.hpp"
#include "images/png.hpp"
#include "text/base64.hpp"

namespace {

namespace fs = std::filesystem;

// A 24 x 24 RGBA picture with a gradient and soft edges, as a data URI.
std::string picture_uri() {
  stylvane::images::Image image{24, 24, {}};
  for (std::uint32_t y = 0; y < 24; ++y) {
    for (std::uint32_t x = 0; x < 24; ++x) {
      image.rgba.insert(image.rgba.end(),
                        {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), 160,
                         static_cast<std::uint8_t>(x < 2 || y < 2 ? 80 : 255)});
    }
  }
  return "data:image/png;base64," +
         stylvane::text::encode_base64(stylvane::images::encode_png(image));
}

// A vector marker whose graphic is a curve ring: a circle drawn by two elliptic arcs, a
// Bezier petal and a circular arc, filled and outlined.
std::string vector_marker(int c) {
  std::string red = std::to_string(c % 256);
  return R"({"type":"CIMVectorMarker","enable":true,"size":8,"rotation":15,)"
         R"("frame":{"xmin":-5,"ymin":-5,"xmax":5,"ymax":5},"markerGraphics":[)"
         R"({"type":"CIMMarkerGraphic","geometry":{"curveRings":[[[0,5],)"
         R"({"a":[[0,-5],[0,0],0,1]},{"a":[[0,5],[0,0],0,1]}],)"
         R"([[0,0],{"b":[[3.5,2.25],[1.25,3.75],[3.125,0.5]]},{"c":[[0,0],[2.5,-1.5]]}]]},)"
         R"("symbol":{"type":"CIMPolygonSymbol","symbolLayers":[)"
         R"({"type":"CIMSolidStroke","enable":true,"width":0.7,"color":{"type":"CIMRGBColor","values":[0,0,0,100]}},)"
         R"({"type":"CIMSolidFill","enable":true,"color":{"type":"CIMRGBColor","values":[)" +
         red + R"(,120,40,100]}}]}}]})";
}

/// A layer file of one point layer with a unique-value renderer of `classes` classes; with
/// markers, each class symbol holds a vector marker and a picture marker besides its stroke.
std::string layer_file(int classes, bool markers) {
  const std::string picture = picture_uri();
  std::string out =
      R"({"type":"CIMLayerDocument","layerDefinitions":[{"type":"CIMFeatureLayer","name":"Wells",)"
      R"("featureTable":{"dataConnection":{"dataset":"wells"}},"renderer":{)"
      R"("type":"CIMUniqueValueRenderer","fields":["KIND"],"groups":[{"classes":[)";
  for (int c = 0; c < classes; ++c) {
    if (c > 0) out += ',';
    out += R"({"label":"Kind )" + std::to_string(c) + R"(","values":[{"fieldValues":[)" +
           std::to_string(c) +
           R"(]}],"symbol":{"type":"CIMSymbolReference","symbol":{)"
           R"("type":"CIMPointSymbol","symbolLayers":[)";
    if (markers) {
      out += vector_marker(c) + R"(,{"type":"CIMPictureMarker","enable":true,"size":12,"url":")" +
             picture + R"("},)";
    }
    out += R"({"type":"CIMSolidStroke","enable":true,"width":1,)"
           R"("color":{"type":"CIMRGBColor","values":[0,0,0,100]}}]}}})";
  }
  out += "]}]}}]}";
  return out;
}

/// One whole run, layer file to manifest: 1,000 classes with or without their two markers.
void convert_markers(benchmark::State& state) {
  bool markers = state.range(1) != 0;
  fs::path folder = fs::temp_directory_path() / ("stylvane-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::string source = layer_file(static_cast<int>(state.range(0)), markers);
  { std::ofstream(folder / "source.lyrx", std::ios::binary) << source; }
  for (auto _ : state) {
    stylvane::Manifest manifest = stylvane::convert_project(folder / "source.lyrx", folder / "out");
    benchmark::DoNotOptimize(manifest);
  }
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder / "out")) files += entry.is_regular_file();
  state.counters["files"] = static_cast<double>(files);
  state.counters["files_per_second"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(markers ? "with markers" : "without markers");
  fs::remove_all(folder);
}

BENCHMARK(convert_markers)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
