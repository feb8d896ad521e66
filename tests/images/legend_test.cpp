#include "images/legend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace stylvane::images {
namespace {

struct Pixel {
  std::uint8_t r, g, b, a;
};

Pixel pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &image.rgba[(std::size_t{y} * image.width + x) * 4];
  return Pixel{p[0], p[1], p[2], p[3]};
}

TEST(Legend, IsATransparentTwentyFourByTwentyCanvas) {
  const Image image = legend_image();
  ASSERT_EQ(image.width, 24u);
  ASSERT_EQ(image.height, 20u);
  ASSERT_EQ(image.rgba.size(), 24u * 20u * 4u);
  const std::array<std::array<std::uint32_t, 2>, 4> corners{{{0, 0}, {23, 0}, {0, 19}, {23, 19}}};
  for (const auto& [x, y] : corners) {
    SCOPED_TRACE(::testing::Message() << "corner " << x << "," << y);
    const Pixel p = pixel(image, x, y);
    EXPECT_EQ(p.r + p.g + p.b + p.a, 0);
  }
}

TEST(Legend, DrawsBlackTextFromTheTopLeftAnchor) {
  const Image image = legend_image();
  ASSERT_EQ(image.rgba.size(), std::size_t{image.width} * image.height * 4);
  std::uint32_t left = image.width, top = image.height, right = 0, bottom = 0;
  std::uint8_t strongest = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const Pixel p = pixel(image, x, y);
      // Transparent pixels stay (0, 0, 0, 0); drawn ones are black with coverage as alpha.
      ASSERT_EQ(p.r, 0) << x << "," << y;
      ASSERT_EQ(p.g, 0) << x << "," << y;
      ASSERT_EQ(p.b, 0) << x << "," << y;
      if (p.a == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
      strongest = std::max(strongest, p.a);
    }
  }
  EXPECT_EQ(strongest, 255) << "the text is opaque black";
  // "A" starts at the left edge; its apex lies a little below the ascender line at y 2.
  EXPECT_GE(left, 2u);
  EXPECT_LE(left, 3u);
  EXPECT_GE(top, 3u);
  EXPECT_LE(top, 7u);
  // Two letters of a 13-pixel font, standing on the baseline 13 pixels below the anchor,
  // wholly inside the canvas.
  EXPECT_GE(right - left + 1, 12u);
  EXPECT_LE(right, 21u);
  EXPECT_GE(bottom, 13u);
  EXPECT_LE(bottom, 15u);
}

}  // namespace
}  // namespace stylvane::images
