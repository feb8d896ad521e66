#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "converter.hpp"

namespace {

namespace fs = std::filesystem;

std::string fill_symbol(int red, int green) {
  return R"({"type":"CIMSymbolReference","symbol":{"type":"CIMPolygonSymbol","symbolLayers":[)"
         R"({"type":"CIMSolidStroke","enable":true,"width":0.7,"capStyle":"Round",)"
         R"("joinStyle":"Round","color":{"type":"CIMRGBColor","values":[110,110,110,100]}},)"
         R"({"type":"CIMSolidFill","enable":true,"color":{"type":"CIMRGBColor","values":[)" +
         std::to_string(red) + "," + std::to_string(green) + ",190,100]}}]}}";
}

/// A layer file of `layers` feature layers, each with a unique-value renderer of `classes`
/// classes over two fields, and a default symbol.
std::string layer_file(int layers, int classes) {
  std::string out = R"({"type":"CIMLayerDocument","layerDefinitions":[)";
  for (int l = 0; l < layers; ++l) {
    if (l > 0) out += ',';
    out += R"({"type":"CIMFeatureLayer","name":"Parcels )" + std::to_string(l) +
           R"(","featureTable":{"dataConnection":{"dataset":"parcels_)" + std::to_string(l) +
           R"("}},"renderer":{"type":"CIMUniqueValueRenderer","fields":["ZONE","KIND"],)"
           R"("groups":[{"type":"CIMUniqueValueGroup","classes":[)";
    for (int c = 0; c < classes; ++c) {
      if (c > 0) out += ',';
      out += R"({"type":"CIMUniqueValueClass","label":"Zone )" + std::to_string(c) +
             R"(","values":[{"type":"CIMUniqueValue","fieldValues":["Z)" + std::to_string(c) +
             R"(",)" + std::to_string(c % 7) + R"(]}],"symbol":)" + fill_symbol(c % 256, l % 256) +
             "}";
    }
    out += R"(]}],"defaultSymbol":)" + fill_symbol(200, 200) + "}}";
  }
  out += "]}";
  return out;
}

/// One whole run, layer file to manifest, over 200 layers of 500 classes (about 90 MB of SLD).
void convert_layer_file(benchmark::State& state) {
  fs::path folder = fs::temp_directory_path() / ("stylvane-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::string source =
      layer_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  { std::ofstream(folder / "source.lyrx", std::ios::binary) << source; }
  for (auto _ : state) {
    stylvane::Manifest manifest = stylvane::convert_project(folder / "source.lyrx", folder / "out");
    benchmark::DoNotOptimize(manifest);
  }
  std::uintmax_t written = 0;
  for (const auto& entry : fs::directory_iterator(folder / "out")) written += entry.file_size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
  state.counters["source_bytes"] = static_cast<double>(source.size());
  state.counters["written_bytes"] = static_cast<double>(written);
  fs::remove_all(folder);
}

BENCHMARK(convert_layer_file)->Args({200, 500})->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
