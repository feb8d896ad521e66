#pragma once

// Legend swatches: an SLD rule drawn as inline SVG, as a map server's legend draws it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "xml/tree.hpp"

namespace stylvane::report {

/// The natural size of a graphic file, in pixels (an SVG drawing: its view box).
struct GraphicSize {
  double width = 0;
  double height = 0;
};

/// Tells a swatch whether the page may show the graphic file `name`, a bare name of the
/// output folder, and its natural size; none when it may not (missing, or outside the
/// folder).
using GraphicLookup = std::function<std::optional<GraphicSize>(std::string_view name)>;

/// Draws the swatches of one page; the identifiers of its patterns are unique in the page.
class SwatchPainter {
 public:
  explicit SwatchPainter(GraphicLookup lookup) : lookup_(std::move(lookup)) {}

  /// Appends to `out` one inline SVG element that draws `rule`: its "LegendGraphic" when it
  /// has one, else its symbolizers in order, overlaid: polygons as a rectangle (fill colour
  /// and opacity, a graphic fill as a pattern of its graphic, the outline with its width and
  /// dashes), lines across the swatch (every stroke, dashes, offsets, graphic strokes as
  /// their graphic repeated), points at its centre (the referenced file, or the well-known
  /// mark drawn), text as a sample in the rule's font, size, colour and halo. Values that
  /// are expressions or not valid take the defaults of SLD. Graphics are referenced only by
  /// bare names that `lookup` accepts; a graphic it refuses is drawn as a dashed box.
  void draw(std::string& out, const xml::Element& rule);

 private:
  GraphicLookup lookup_;
  std::size_t next_id_ = 0;
};

}  // namespace stylvane::report
