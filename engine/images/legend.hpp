#pragma once

#include <cstdint>

#include "images/image.hpp"

namespace stylvane::images {

/// Width and height of the legend image of annotation styles, in pixels.
inline constexpr std::uint32_t LEGEND_WIDTH = 24;
inline constexpr std::uint32_t LEGEND_HEIGHT = 20;

/// The legend image of annotation styles: "Aa" in opaque black, DejaVu Sans at 13 pixels
/// with its left edge and ascender line at (2, 2), on a fully transparent 24 x 20 canvas.
/// The glyphs' coverage is the alpha of black pixels. Throws ImageError when the text
/// cannot be rendered (out of memory).
Image legend_image();

}  // namespace stylvane::images
