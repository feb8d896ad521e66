#include "images/gif.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "images/decode.hpp"
#include "images/pictures.hpp"
#include "support/support.hpp"

namespace stylvane::images {
namespace {

using namespace std::literals;
using testing::CLEAR;
using testing::fixture;
using testing::pixels;
using testing::Rgba;

std::string word(std::uint32_t value) {
  return testing::little_endian(value, 2);
}

// A GIF89a screen descriptor, with a global map of two colours {1,2,3} and {4,5,6} or none.
std::string screen(std::uint32_t width, std::uint32_t height, bool global_map = true) {
  return "GIF89a" + word(width) + word(height) +
         (global_map ? "\x80\0\0\x01\x02\x03\x04\x05\x06"s : "\0\0\0"s);
}

// An image descriptor without a local map.
std::string image(std::uint32_t left, std::uint32_t top, std::uint32_t width,
                  std::uint32_t height) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "," + string.
  std::string out = ",";
  for (std::uint32_t value : {left, top, width, height}) out += word(value);
  out += '\0';
  return out;
}

// Pixel data of one pixel of value 0, 3, and a graphics control extension.
const std::string PIXEL_0 = "\x02\x02\x44\x01\x00"s;
const std::string PIXEL_3 = "\x02\x02\x5c\x01\x00"s;
std::string transparent_index(std::uint8_t index) {
  return "!\xf9\x04\x01\0\0"s + static_cast<char>(index) + "\0"s;
}

// The first frame of gif_animated.gif: 3 x 2 pixels from its local colour map.
const std::vector<Rgba> ANIMATED_FIRST_FRAME = {{10, 20, 30, 255}, {40, 50, 60, 255},
                                                {70, 80, 90, 255}, {100, 110, 120, 255},
                                                {70, 80, 90, 255}, {40, 50, 60, 255}};

// That frame placed at (left, top) on a transparent canvas, clipped to it.
std::vector<std::uint8_t> first_frame_on(std::uint32_t width, std::uint32_t height,
                                         std::uint32_t left, std::uint32_t top) {
  std::vector<Rgba> canvas(std::size_t{width} * height, CLEAR);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) {
      if (top + y < height && left + x < width) {
        canvas[(top + y) * width + left + x] = ANIMATED_FIRST_FRAME[y * 3 + x];
      }
    }
  }
  return pixels(canvas);
}

void expect_error(std::string_view bytes, std::uint64_t max_pixels, const char* message) {
  testing::expect_image_error(decode_gif, bytes, max_pixels, message);
}

TEST(Gif, DecodesTheFirstImageOfEachFixtureToExactRgba) {
  constexpr Rgba RED{255, 0, 0, 255};
  constexpr Rgba GREEN{0, 255, 0, 255};
  constexpr Rgba OTHER{18, 52, 86, 255};
  constexpr Rgba DARK{1, 2, 3, 255};
  constexpr Rgba LIGHT{250, 240, 230, 255};
  // Row y of the interlaced picture holds the colours y and 15 - y of its map.
  std::vector<Rgba> interlaced;
  for (int y = 0; y < 9; ++y) {
    for (int index : {y, 15 - y}) {
      interlaced.push_back({static_cast<std::uint8_t>(index * 16),
                            static_cast<std::uint8_t>(255 - index * 16),
                            static_cast<std::uint8_t>(index * 5 + 1), 255});
    }
  }
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> rgba;
  };
  const std::vector<Case> cases = {
      // Index 2 (blue in the map) is the transparent one.
      {"gif_transparent.gif", 4, 2, pixels({RED, GREEN, CLEAR, OTHER, OTHER, CLEAR, GREEN, RED})},
      {"gif_interlaced.gif", 2, 9, pixels(interlaced)},
      {"gif_87a.gif", 3, 2, pixels({LIGHT, DARK, LIGHT, DARK, LIGHT, DARK})},
      // The second frame, all yellow over the whole screen, does not show.
      {"gif_animated.gif", 6, 5, first_frame_on(6, 5, 2, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = fixture(c.name);
    const Header header = read_header(bytes);
    EXPECT_EQ(header.format, Format::GIF);
    EXPECT_EQ(header.size.width, c.width);
    EXPECT_EQ(header.size.height, c.height);
    const Image decoded = decode_first_frame(bytes, std::uint64_t{c.width} * c.height);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.rgba, c.rgba);
  }
}

TEST(Gif, OnlyTheFirstImageIsRead) {
  // Cut inside the pixel data of the second frame: the first one is whole.
  const std::string bytes = fixture("gif_animated.gif");
  const std::string cut = bytes.substr(0, bytes.size() - 6);
  EXPECT_EQ(decode_gif(cut, 30).rgba, first_frame_on(6, 5, 2, 1));
}

TEST(Gif, ComposesTheFirstImageOnTheLogicalScreenClippedToIt) {
  // The first frame of gif_animated.gif is 3 x 2 at (2, 1); only the screen size changes.
  struct Case {
    std::uint32_t screen_width;
    std::uint32_t screen_height;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t left;
    std::uint32_t top;
  };
  const std::vector<Case> cases = {
      {6, 5, 6, 5, 2, 1},  // inside
      {4, 2, 4, 2, 2, 1},  // reaching beyond the right and the bottom
      {2, 1, 2, 1, 2, 1},  // wholly outside: all transparent
      {0, 0, 3, 2, 0, 0},  // no screen: the image alone
      {7, 0, 3, 2, 0, 0},
  };
  const std::string original = fixture("gif_animated.gif");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen_width) + "x" + std::to_string(c.screen_height));
    const std::string bytes =
        original.substr(0, 6) + word(c.screen_width) + word(c.screen_height) + original.substr(10);
    const ImageSize size = gif_size(bytes);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    const Image decoded = decode_gif(bytes, 30);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.rgba, first_frame_on(c.width, c.height, c.left, c.top));
  }
}

TEST(Gif, TransparentIndexAndColourMapBoundsOfCraftedImages) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;  // nullptr: decodes to `rgba`
    Rgba rgba;
  };
  const std::vector<Case> cases = {
      {"global map", screen(1, 1) + image(0, 0, 1, 1) + PIXEL_0 + ";", nullptr, {1, 2, 3, 255}},
      {"transparent index", screen(1, 1) + transparent_index(0) + image(0, 0, 1, 1) + PIXEL_0,
       nullptr, CLEAR},
      {"the last control extension applies",
       screen(1, 1) + transparent_index(0) + transparent_index(1) + image(0, 0, 1, 1) + PIXEL_0,
       nullptr,
       {1, 2, 3, 255}},
      {"transparent index beyond the map",
       screen(1, 1) + transparent_index(3) + image(0, 0, 1, 1) + PIXEL_3, nullptr, CLEAR},
      {"index beyond the map",
       screen(1, 1) + image(0, 0, 1, 1) + PIXEL_3,
       "GIF pixel value 3 is beyond the colour map of 2 colours",
       {}},
      {"no colour map",
       screen(1, 1, false) + image(0, 0, 1, 1) + PIXEL_0,
       "GIF image has no colour map",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.message) {
      expect_error(c.bytes, 1, c.message);
    } else {
      const Image decoded = decode_gif(c.bytes, 1);
      EXPECT_EQ(decoded.rgba, pixels({c.rgba}));
    }
  }
}

TEST(Gif, SizeNeedsNoPixelData) {
  // Cut after the first image descriptor and the code size of its pixel data.
  const std::string bytes = fixture("gif_animated.gif").substr(0, 0x4b);
  const ImageSize size = gif_size(bytes);
  EXPECT_EQ(size.width, 6u);
  EXPECT_EQ(size.height, 5u);
  expect_error(bytes, 30, "cannot decode GIF: Failed to read from given file");
}

TEST(Gif, DecoderRefusesMorePixelsThanAllowedBeforeDecoding) {
  struct Case {
    const char* label;
    std::string bytes;
    std::uint64_t max_pixels;
    std::uint32_t width;
    std::uint32_t height;
    const char* message;
  };
  // The pixel data is cut after its code size: decoding would fail otherwise.
  const std::vector<Case> cases = {
      {"screen and image", screen(10001, 5000) + image(0, 0, 10001, 5000) + "\x02", 50000000, 10001,
       5000, "GIF image has more than 50000000 pixels"},
      {"screen", screen(10001, 5000) + image(0, 0, 1, 1) + "\x02", 50000000, 10001, 5000,
       "GIF image has more than 50000000 pixels"},
      {"image beyond a small screen", screen(1, 1) + image(0, 0, 10001, 5000) + "\x02", 50000000, 1,
       1, "GIF image has more than 50000000 pixels"},
      {"image on no screen", screen(0, 0) + image(9, 9, 10001, 5000) + "\x02", 50000000, 10001,
       5000, "GIF image has more than 50000000 pixels"},
      {"one pixel too many", screen(10, 10) + image(0, 0, 10, 10) + "\x02", 99, 10, 10,
       "GIF image has more than 99 pixels"},
      {"within the limit", screen(10, 10) + image(0, 0, 10, 10) + "\x02", 100, 10, 10,
       "cannot decode GIF: Failed to read from given file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ImageSize size = gif_size(c.bytes);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    expect_error(c.bytes, c.max_pixels, c.message);
  }
}

TEST(Gif, DecoderRefusesDamagedFiles) {
  // gif_transparent.gif: screen descriptor and map up to 25, control extension up to 33, image
  // descriptor up to 43, code size at 43, one block of pixel data from 44, end block at 50.
  const std::string gif = fixture("gif_transparent.gif");
  ASSERT_EQ(gif.size(), 52u);
  auto patched = [&gif](std::size_t at, char value) {
    std::string bytes = gif;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty", "", "cannot read GIF: Failed to read from given file"},
      {"other format", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'),
       "cannot read GIF: Data is not in GIF format"},
      {"signature only", gif.substr(0, 6), "cannot read GIF: No screen descriptor detected"},
      {"cut inside the colour map", gif.substr(0, 20),
       "cannot read GIF: No screen descriptor detected"},
      {"cut after the colour map", gif.substr(0, 25),
       "cannot read GIF: Failed to read from given file"},
      {"cut inside the control extension", gif.substr(0, 29),
       "cannot read GIF: Failed to read from given file"},
      {"cut inside the image descriptor", gif.substr(0, 38),
       "cannot read GIF: Failed to read from given file"},
      {"cut before the pixel data", gif.substr(0, 44),
       "cannot decode GIF: Failed to read from given file"},
      {"cut inside the pixel data", gif.substr(0, 47),
       "cannot decode GIF: Failed to read from given file"},
      {"cut before the end block", gif.substr(0, 50),
       "cannot decode GIF: Failed to read from given file"},
      {"unknown record", patched(33, 'X'), "cannot read GIF: Wrong record type detected"},
      {"control extension of 3 bytes", patched(27, '\x03'),
       "GIF graphics control extension is damaged"},
      {"code size beyond 8 bits", patched(43, '\x0c'),
       "cannot read GIF: Failed to read from given file"},
      {"pixel data ends early", screen(2, 1) + image(0, 0, 2, 1) + PIXEL_0,
       "cannot decode GIF: Image EOF detected before image complete"},
      {"no image", gif.substr(0, 25) + ";", "GIF has no image"},
      {"empty image", gif.substr(0, 38) + word(0) + gif.substr(40), "GIF image is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expect_error(c.bytes, 1000, c.message);
  }
}

}  // namespace
}  // namespace stylvane::images
