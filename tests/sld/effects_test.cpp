/*
 * Tests note_effects, which adds a warning for each geometry offset effect that will not be
 * reproduced. With drawn_offsets true, a numeric offset on a stroke layer of the renderer's symbol
 * is drawn and gets no warning. Offsets that are not numbers, offsets on the symbol itself, and
 * strokes inside marker graphics stay warned.
 */
#include <gtest/gtest.h>

#include <string>

#include "sld/renderers.hpp"
#include "support/support.hpp"

namespace stylvane::sld {
namespace {

using testing::parse_json;

constexpr const char* OFFSET_WARNING =
    "ArcGIS-only geometry effect is not reproduced: CIMGeometricEffectOffset";

// A renderer whose one symbol holds `layers`, with `effects` on the symbol itself.
std::string renderer(const std::string& layers, const std::string& effects = "[]") {
  // The line symbol is wrapped in a CIMSymbolReference, so note_effects has to look through the
  // reference to reach the layers.
  return R"({"type": "CIMSimpleRenderer", "symbol": {"type": "CIMSymbolReference",
      "symbol": {"type": "CIMLineSymbol", "effects": )" +
         effects + R"(, "symbolLayers": [)" + layers + "]}}}";
}

std::string stroke(const std::string& offset) {
  return R"({"type": "CIMSolidStroke", "effects": [{"type": "CIMGeometricEffectOffset",
      "offset": )" +
         offset + "}]}";
}

TEST(NoteEffects, OnlyDrawnStrokeOffsetsLoseTheirWarning) {
  struct Case {
    std::string what;
    std::string renderer;
    bool drawn_offsets;
    bool warned;
  };
  const std::string marker_with_offset_stroke =
      R"({"type": "CIMVectorMarker", "markerGraphics": [{"type": "CIMMarkerGraphic",
          "symbol": {"type": "CIMPolygonSymbol", "symbolLayers": [)" +
      stroke("2") + "]}}]}";
  const Case cases[] = {
      {"stroke offset, offsets off", renderer(stroke("2")), false, true},
      {"stroke offset, offsets on", renderer(stroke("2")), true, false},
      {"negative real offset", renderer(stroke("-1.5")), true, false},
      {"offset that is not a number", renderer(stroke("\"far\"")), true, true},
      {"offset of the whole symbol", renderer("", R"([{"type": "CIMGeometricEffectOffset",
          "offset": 2}])"),
       true, true},
      {"stroke inside a marker", renderer(marker_with_offset_stroke), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WarningList warnings;
    note_effects(parse_json(c.renderer), warnings, c.drawn_offsets);
    EXPECT_EQ(!warnings.empty(), c.warned);
    // Only the kind of each warning is checked, not how many there are; each one must be the
    // offset warning.
    for (const std::string& warning : warnings) EXPECT_EQ(warning, OFFSET_WARNING);
  }
}

}  // namespace
}  // namespace stylvane::sld
