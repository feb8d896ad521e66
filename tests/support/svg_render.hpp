#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "images/image.hpp"

namespace stylvane::testing {

/// True when the SVG renderer (librsvg's rsvg-convert) can be run.
bool svg_renderer_available();

/// Renders an SVG file with rsvg-convert into a `width` x `height` PNG at `png` on a
/// transparent background and returns its pixels. Fails the calling test (and returns an
/// empty image) when the renderer refuses the file.
images::Image render_svg(const std::filesystem::path& svg, std::uint32_t width,
                         std::uint32_t height, const std::filesystem::path& png);

/// The alpha of the rendered pixel at (x, y).
inline int alpha(const images::Image& picture, std::uint32_t x, std::uint32_t y) {
  return picture.rgba[(std::size_t{y} * picture.width + x) * 4 + 3];
}

}  // namespace stylvane::testing
