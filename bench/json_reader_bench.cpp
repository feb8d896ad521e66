#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.hpp"

namespace {

/// Writes pretty-printed JSON the way ArcGIS Pro lays out its documents: two spaces per level
/// and " : " between key and value.
class Writer {
 public:
  std::string out;

  void begin_object(std::string_view key = {}) { begin(key, '{'); }
  void begin_array(std::string_view key = {}) { begin(key, '['); }
  void end_object() { end('}'); }
  void end_array() { end(']'); }

  void text(std::string_view key, std::string_view value) {
    start(key);
    out += '"';
    out += value;
    out += '"';
  }
  void raw(std::string_view key, std::string_view value) {
    start(key);
    out += value;
  }
  void integer(std::string_view key, std::int64_t value) { raw(key, std::to_string(value)); }
  void real(std::string_view key, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    raw(key, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
  }

 private:
  void start(std::string_view key) {
    if (!first_.empty()) {
      if (!first_.back()) out += ',';
      first_.back() = false;
      out += '\n';
      out.append(2 * first_.size(), ' ');
    }
    if (!key.empty()) {
      out += '"';
      out += key;
      out += "\" : ";
    }
  }
  void begin(std::string_view key, char bracket) {
    start(key);
    out += bracket;
    first_.push_back(true);
  }
  void end(char bracket) {
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) {
      out += '\n';
      out.append(2 * first_.size(), ' ');
    }
    out += bracket;
  }

  std::vector<bool> first_;
};

/// A deterministic CIM-like layer document of about `target` bytes: feature layers with
/// unique-value renderers whose classes hold polygon symbols, vector markers with geometry
/// and, now and then, a picture marker with an embedded base64 picture.
std::string cim_document(std::size_t target) {
  std::mt19937_64 random(20240611);
  const auto pick = [&](std::uint64_t n) { return random() % n; };
  const auto coordinate = [&] {
    return static_cast<double>(static_cast<std::int64_t>(pick(2'000'000'000)) - 1'000'000'000) /
           997.0;
  };
  static constexpr std::string_view BASE64 =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

  Writer w;
  w.out.reserve(target + target / 8);
  w.begin_object();
  w.text("type", "CIMLayerDocument");
  w.text("version", "3.2.0");
  w.integer("build", 49743);
  w.begin_array("layerDefinitions");
  for (int layer = 0; w.out.size() < target; ++layer) {
    const std::string name = "Parcels \\\"zone\\\" " + std::to_string(layer);
    w.begin_object();
    w.text("type", "CIMFeatureLayer");
    w.text("name", name);
    w.text("uRI", "CIMPATH=map/layer_" + std::to_string(layer) + ".json");
    w.text("description",
           "Flurst\xC3\xBC"
           "cke und Geb\xC3\xA4ude\\nZeile 2\\t\\u00e9");
    w.raw("visibility", "true");
    w.begin_object("featureTable");
    w.text("type", "CIMFeatureTable");
    w.text("displayField", "NAME");
    w.begin_object("dataConnection");
    w.text("type", "CIMStandardDataConnection");
    w.text("workspaceConnectionString", "DATABASE=..\\\\data\\\\parcels.gdb");
    w.text("workspaceFactory", "FileGDB");
    w.text("dataset", "parcels_" + std::to_string(layer));
    w.text("datasetType", "esriDTFeatureClass");
    w.end_object();
    w.end_object();
    w.begin_object("renderer");
    w.text("type", "CIMUniqueValueRenderer");
    w.begin_array("fields");
    w.text({}, "LAND_USE");
    w.end_array();
    w.begin_array("groups");
    w.begin_object();
    w.text("type", "CIMUniqueValueGroup");
    w.begin_array("classes");
    const int classes = 20 + static_cast<int>(pick(60));
    for (int c = 0; c < classes; ++c) {
      w.begin_object();
      w.text("type", "CIMUniqueValueClass");
      w.text("label", "Class " + std::to_string(c));
      w.text("patch", "Default");
      w.begin_object("symbol");
      w.text("type", "CIMSymbolReference");
      w.begin_object("symbol");
      w.text("type", "CIMPolygonSymbol");
      w.begin_array("symbolLayers");

      w.begin_object();
      w.text("type", "CIMSolidStroke");
      w.raw("enable", "true");
      w.text("capStyle", "Round");
      w.text("joinStyle", "Round");
      w.integer("miterLimit", 10);
      w.real("width", 0.69999999999999996);
      w.begin_object("color");
      w.text("type", "CIMRGBColor");
      w.begin_array("values");
      for (int i = 0; i < 3; ++i) w.integer({}, static_cast<std::int64_t>(pick(256)));
      w.integer({}, 100);
      w.end_array();
      w.end_object();
      w.end_object();

      if (pick(3) == 0) {
        w.begin_object();
        w.text("type", "CIMVectorMarker");
        w.raw("enable", "true");
        w.real("size", 8.5);
        w.begin_array("markerGraphics");
        w.begin_object();
        w.text("type", "CIMMarkerGraphic");
        w.begin_object("geometry");
        w.begin_array("rings");
        w.begin_array();
        const int points = 5 + static_cast<int>(pick(40));
        for (int p = 0; p < points; ++p) {
          w.begin_array();
          w.real({}, coordinate());
          w.real({}, coordinate());
          w.end_array();
        }
        w.end_array();
        w.end_array();
        w.end_object();
        w.end_object();
        w.end_array();
        w.end_object();
      }

      if (pick(25) == 0) {
        std::string url = "data:image/png;base64,";
        const std::size_t length = 2'000 + pick(30'000);
        for (std::size_t i = 0; i < length; ++i) url += BASE64[pick(64)];
        w.begin_object();
        w.text("type", "CIMPictureMarker");
        w.raw("enable", "true");
        w.text("url", url);
        w.end_object();
      }

      w.begin_object();
      w.text("type", "CIMSolidFill");
      w.raw("enable", "true");
      w.begin_object("color");
      w.text("type", "CIMHSVColor");
      w.begin_array("values");
      w.real({}, static_cast<double>(pick(3600)) / 10.0);
      w.integer({}, static_cast<std::int64_t>(pick(101)));
      w.integer({}, static_cast<std::int64_t>(pick(101)));
      w.integer({}, 100);
      w.end_array();
      w.end_object();
      w.end_object();

      w.end_array();
      w.end_object();
      w.end_object();
      w.begin_array("values");
      w.begin_object();
      w.text("type", "CIMUniqueValue");
      w.begin_array("fieldValues");
      w.text({}, std::to_string(pick(100000)));
      w.end_array();
      w.end_object();
      w.end_array();
      w.raw("visible", "true");
      w.end_object();
    }
    w.end_array();
    w.end_object();
    w.end_array();
    w.end_object();
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return std::move(w.out);
}

const std::string& document() {
  static const std::string text = cim_document(100'000'000);
  return text;
}

void parse_into_tree(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    stylvane::json::Value value = stylvane::json::parse(text);
    benchmark::DoNotOptimize(value);
    state.PauseTiming();
    value = stylvane::json::Value();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["document_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(parse_into_tree)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void decode_detected_utf8(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    std::string converted;
    std::string_view decoded = stylvane::json::decode_detected(text, converted);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(decode_detected_utf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
