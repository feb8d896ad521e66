/*
 * Tests the WebP decoder on fixture files and on small containers built in place by chunk, riff
 * and the two header helpers. The decoding tests check exact RGBA for lossless and animated input
 * and a per-channel tolerance for lossy input. The size tests check that dimensions come from a
 * short prefix of the file. The rest pin the exact error text for over-large pictures and for
 * damaged or cut files. Where decoding succeeds, the pixel limit is exactly width times height, so
 * a picture at the limit is accepted.
 */
#include "images/webp.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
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
using testing::little_endian;
using testing::pixels;
using testing::Rgba;

// Builds one RIFF chunk: the four-character code, the payload length in four little-endian bytes,
// then the payload, plus one zero pad byte when the length is odd. The pad is not counted, so a
// 3-byte payload gives 4 + 4 + 3 + 1 = 12 bytes with a size field of 3.
std::string chunk(std::string_view fourcc, const std::string& payload) {
  return std::string(fourcc) + little_endian(payload.size(), 4) + payload +
         (payload.size() % 2 ? "\0"s : ""s);
}

// The size field counts the four WEBP bytes and the chunks but not the first eight bytes, so the
// result is always 12 bytes longer than chunks.
std::string riff(const std::string& chunks) {
  return "RIFF" + little_endian(4 + chunks.size(), 4) + "WEBP" + chunks;
}

// A lossless still whose header claims `width` x `height`, followed by a few zero bytes.
std::string lossless_header(std::uint32_t width, std::uint32_t height) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "\x2f" + string.
  std::string data = "\x2f";
  // Packs width − 1 into the low 14 bits and height − 1 into the next 14, since << binds tighter
  // than |. For 10 x 10 this gives 9 | 9 << 14 = 147465. Sizes up to 16384 fit their field.
  data += little_endian((width - 1) | (height - 1) << 14, 4);
  data.append(8, '\0');
  return riff(chunk("VP8L", data));
}

// An animation of a `width` x `height` canvas without frames.
std::string animation_header(std::uint32_t width, std::uint32_t height) {
  // The VP8X payload is ten bytes: four leading bytes, the first of them non-zero, then canvas
  // width and height, each less one, in three little-endian bytes. An ANIM chunk of six zero bytes
  // follows with no frame chunk, so the size can be read but nothing can be decoded.
  return riff(
      chunk("VP8X", "\x02\0\0\0"s + little_endian(width - 1, 3) + little_endian(height - 1, 3)) +
      chunk("ANIM", std::string(6, '\0')));
}

void expect_error(std::string_view bytes, std::uint64_t max_pixels, const char* message) {
  testing::expect_image_error(decode_webp, bytes, max_pixels, message);
}

TEST(WebP, DecodesLosslessWithAlphaToExactRgbaNotPremultiplied) {
  const std::string bytes = fixture("webp_lossless_alpha.webp");
  const Image image = decode_first_frame(bytes, 12);
  EXPECT_EQ(image.width, 4u);
  EXPECT_EQ(image.height, 3u);
  // Encoded with exact colours: even the fully transparent pixel keeps its blue.
  EXPECT_EQ(image.rgba, pixels({{255, 0, 0, 255},
                                {0, 255, 0, 128},
                                {0, 0, 255, 0},
                                {200, 100, 50, 128},
                                {10, 20, 30, 255},
                                {40, 50, 60, 1},
                                {70, 80, 90, 254},
                                {255, 255, 255, 255},
                                {0, 0, 0, 255},
                                {1, 2, 3, 4},
                                {250, 251, 252, 253},
                                {128, 64, 32, 16}}));
}

TEST(WebP, DecodesLossyWithinATolerance) {
  // 16 x 16 in four plain quadrants. Colours bleed across quadrant borders (chroma is
  // subsampled), so the inner 4 x 4 pixels of each quadrant are compared: red, green and blue
  // within 8, alpha (compressed without loss) exactly.
  struct Case {
    const char* name;
    std::array<Rgba, 4> quadrants;  // top left, top right, bottom left, bottom right
  };
  const std::vector<Case> cases = {
      {"webp_lossy.webp",
       {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}}},
      {"webp_lossy_alpha.webp",
       {{{255, 0, 0, 128}, {0, 255, 0, 255}, {0, 0, 255, 64}, {255, 255, 255, 200}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = decode_webp(fixture(c.name), 256);
    ASSERT_EQ(image.width, 16u);
    ASSERT_EQ(image.height, 16u);
    ASSERT_EQ(image.rgba.size(), 16u * 16 * 4);
    for (std::uint32_t y = 0; y < 16; ++y) {
      for (std::uint32_t x = 0; x < 16; ++x) {
        // Checks only rows and columns 2 to 5 within each 8-pixel half: x = 10 gives 10 % 8 = 2
        // and is checked, while x = 7 is skipped.
        if (x % 8 < 2 || x % 8 > 5 || y % 8 < 2 || y % 8 > 5) continue;
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        // The quadrant index is the row half times two plus the column half: pixel (10, 3) gives 0
        // * 2 + 1 = 1, the top right entry.
        const Rgba& expected = c.quadrants[y / 8 * 2 + x / 8];
        const std::uint8_t* pixel = image.rgba.data() + (y * 16 + x) * 4;
        for (int channel = 0; channel < 3; ++channel) {
          EXPECT_LE(std::abs(pixel[channel] - expected[channel]), 8) << "channel " << channel;
        }
        EXPECT_EQ(pixel[3], expected[3]);
      }
    }
  }
}

TEST(WebP, DecodesTheFirstFrameOfAnAnimationOnItsCanvas) {
  // An 8 x 6 canvas with an opaque white background colour, which is ignored; the first frame
  // is 4 x 2 at (2, 2); the second, opaque grey over the whole canvas, does not show.
  const std::string bytes = fixture("webp_animated.webp");
  // The limit 48 is the 8 x 6 canvas, not the 4 x 2 frame, so the limit is checked against the
  // canvas size.
  const Image image = decode_first_frame(bytes, 48);
  EXPECT_EQ(image.width, 8u);
  EXPECT_EQ(image.height, 6u);
  // Pixels the first frame does not cover stay CLEAR, because the background colour is not
  // painted.
  std::vector<Rgba> expected(48, CLEAR);
  const std::vector<Rgba> frame = {{255, 0, 0, 255},   {0, 255, 0, 128},  {0, 0, 255, 255},
                                   {200, 100, 50, 64}, {10, 20, 30, 255}, {40, 50, 60, 200},
                                   {70, 80, 90, 255},  {1, 2, 3, 4}};
  // Frame pixel i goes to canvas row 2 + i / 4 and column 2 + i % 4; i = 5 lands at row 3, column
  // 3, which is index 3 * 8 + 3 = 27.
  for (std::size_t i = 0; i < frame.size(); ++i) expected[(2 + i / 4) * 8 + 2 + i % 4] = frame[i];
  EXPECT_EQ(image.rgba, pixels(expected));
}

TEST(WebP, SizeComesFromTheHeaderAlone) {
  struct Case {
    const char* name;
    std::size_t header_bytes;  // enough for the size, far from the whole file
    std::uint32_t width;
    std::uint32_t height;
  };
  // The prefix lengths follow the header layout. The 12-byte container header and the 8-byte chunk
  // header make 20 bytes. The lossless size ends after one signature byte and four size bytes, at
  // 25. The lossy frame header and the VP8X payload each need ten more bytes, giving 30.
  const std::vector<Case> cases = {
      {"webp_lossless_alpha.webp", 25, 4, 3},
      {"webp_lossy.webp", 30, 16, 16},
      {"webp_lossy_alpha.webp", 30, 16, 16},
      {"webp_animated.webp", 30, 8, 6},  // the canvas
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = fixture(c.name);
    const Header header = read_header(bytes);
    EXPECT_EQ(header.format, Format::WEBP);
    EXPECT_EQ(header.size.width, c.width);
    EXPECT_EQ(header.size.height, c.height);
    const ImageSize size = webp_size(bytes.substr(0, c.header_bytes));
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

TEST(WebP, DecoderRefusesMorePixelsThanAllowedBeforeDecoding) {
  struct Case {
    const char* label;
    std::string bytes;
    std::uint64_t max_pixels;
    std::uint32_t width;
    std::uint32_t height;
    const char* message;
  };
  // The files are a header and nothing that decodes: decoding would fail otherwise.
  const std::vector<Case> cases = {
      {"still", lossless_header(10001, 5000), 50000000, 10001, 5000,
       "WebP image has more than 50000000 pixels"},
      {"animation", animation_header(10001, 5000), 50000000, 10001, 5000,
       "WebP image has more than 50000000 pixels"},
      {"one pixel too many", lossless_header(10, 10), 99, 10, 10,
       "WebP image has more than 99 pixels"},
      {"still within the limit", lossless_header(10, 10), 100, 10, 10,
       "cannot decode WebP: bitstream error"},
      {"animation within the limit", animation_header(10, 10), 100, 10, 10,
       "cannot read WebP animation: damaged container"},
  };
  // 10001 x 5000 = 50005000, which exceeds 50000000. A 10 x 10 picture is refused at a limit of 99
  // but passes at 100, where the header-only data then fails with a bitstream or container error,
  // so a count equal to the limit is allowed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ImageSize size = webp_size(c.bytes);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    expect_error(c.bytes, c.max_pixels, c.message);
  }
}

TEST(WebP, DecoderRefusesDamagedFiles) {
  // Cuts fall on either side of the header: 22 bytes stop three short of the 25 the lossless size
  // needs and fail while the header is read, while 50 bytes hold the whole header and fail only
  // during decoding.
  const std::string lossless = fixture("webp_lossless_alpha.webp");
  const std::string lossy = fixture("webp_lossy.webp");
  const std::string alpha = fixture("webp_lossy_alpha.webp");
  const std::string animated = fixture("webp_animated.webp");
  auto patched = [](std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  };
  // Offsets count from the start of the file. substr(20) removes the container and chunk headers,
  // and byte 20 is the first payload byte, which the lossless case calls the signature. Byte 4 is
  // the lowest byte of the container size. Byte 23 lies three bytes into the lossy frame, at its
  // start code.
  const std::vector<Case> cases = {
      {"empty", "", "not a WebP picture"},
      {"other format", "GIF89a" + std::string(40, '\0'), "not a WebP picture"},
      {"bare lossless bitstream", lossless.substr(20), "not a WebP picture"},
      {"container header only", lossless.substr(0, 12), "cannot read WebP header: not enough data"},
      {"lossless cut inside the header", lossless.substr(0, 22),
       "cannot read WebP header: not enough data"},
      {"lossless cut inside the data", lossless.substr(0, 50),
       "cannot decode WebP: not enough data"},
      {"lossless one byte short", lossless.substr(0, lossless.size() - 1),
       "cannot decode WebP: not enough data"},
      {"lossless signature", patched(lossless, 20, '\x2e'),
       "cannot read WebP header: bitstream error"},
      {"container size too large", patched(lossless, 4, '\x60'),
       "cannot decode WebP: not enough data"},
      {"lossy cut inside the frame header", lossy.substr(0, 28),
       "cannot read WebP header: not enough data"},
      {"lossy cut inside the data", lossy.substr(0, 50), "cannot decode WebP: not enough data"},
      {"lossy one byte short", lossy.substr(0, lossy.size() - 1),
       "cannot decode WebP: not enough data"},
      {"lossy start code", patched(lossy, 23, '\x9e'), "cannot read WebP header: bitstream error"},
      {"alpha cut inside the alpha", alpha.substr(0, 50), "cannot decode WebP: not enough data"},
      {"alpha one byte short", alpha.substr(0, alpha.size() - 1),
       "cannot decode WebP: not enough data"},
      {"animation cut inside the first frame", animated.substr(0, 100),
       "cannot read WebP animation: not enough data"},
      {"animation cut inside the second frame", animated.substr(0, animated.size() - 4),
       "cannot read WebP animation: not enough data"},
      {"first frame beyond the canvas", patched(animated, 0x34, '\x03'),
       "cannot read WebP animation: damaged container"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The limit 1000 is above every fixture's pixel count, the largest being 16 x 16 = 256, so
    // each failure comes from the bytes and not from the limit.
    expect_error(c.bytes, 1000, c.message);
  }
}

}  // namespace
}  // namespace stylvane::images
