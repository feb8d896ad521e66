#include "images/bmp.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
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

constexpr std::uint64_t NO_LIMIT = std::numeric_limits<std::uint64_t>::max();

constexpr Rgba BLACK{0, 0, 0, 255};
constexpr Rgba WHITE{255, 255, 255, 255};
constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba GREEN{0, 255, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};

std::string le16(std::uint32_t value) {
  return testing::little_endian(value, 2);
}

std::string le32(std::uint32_t value) {
  return testing::little_endian(value, 4);
}

// `bytes` with the little-endian field of `size` (1, 2 or 4) bytes at `at` set to `value`.
std::string patched(std::string bytes, std::size_t at, std::uint32_t value, std::size_t size = 4) {
  bytes.replace(at, size, le32(value).substr(0, size));
  return bytes;
}

// A picture header of `size` bytes (40, or 56 and more with the four masks inside).
std::string info_header(std::int32_t width, std::int32_t height, std::uint32_t bits,
                        std::uint32_t compression, std::uint32_t size = 40,
                        std::array<std::uint32_t, 4> masks = {}) {
  std::string header = le32(size) + le32(static_cast<std::uint32_t>(width)) +
                       le32(static_cast<std::uint32_t>(height)) + le16(1) + le16(bits) +
                       le32(compression) + std::string(20, '\0');
  if (size >= 56) {
    for (std::uint32_t mask : masks) header += le32(mask);
  }
  header.resize(size, '\0');
  return header;
}

// A whole file: the file header, then `headers` (picture header, masks, palette), then the
// pixel data.
std::string bmp_file(const std::string& headers, const std::string& pixel_data) {
  const auto offset = static_cast<std::uint32_t>(14 + headers.size());
  return "BM" + le32(offset + static_cast<std::uint32_t>(pixel_data.size())) + le32(0) +
         le32(offset) + headers + pixel_data;
}

std::string bgra(std::uint8_t blue, std::uint8_t green, std::uint8_t red, std::uint8_t fourth) {
  return {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red),
          static_cast<char>(fourth)};
}

const std::vector<std::uint8_t> PIXELS_24_BIT = pixels({RED,
                                                        GREEN,
                                                        BLUE,
                                                        {1, 2, 3, 255},
                                                        {250, 251, 252, 255},
                                                        {128, 64, 32, 255},
                                                        BLACK,
                                                        WHITE,
                                                        {9, 99, 199, 255}});

TEST(Bmp, DecodesEveryFixtureToExactRgba) {
  constexpr Rgba DARK{10, 20, 30, 255};
  constexpr Rgba LIGHT{200, 150, 100, 255};
  constexpr Rgba YELLOW{255, 255, 0, 255};
  constexpr Rgba SLATE{17, 34, 51, 255};
  struct Case {
    const char* label;
    std::string bytes;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> rgba;
  };
  const std::string bit24 = fixture("bmp_24bit.bmp");
  const std::vector<Case> cases = {
      {"1-bit, two colours by default, bits after the row ignored", fixture("bmp_1bit.bmp"), 9, 2,
       pixels({LIGHT, DARK, LIGHT, LIGHT, DARK, DARK, LIGHT, DARK, LIGHT,  //
               DARK, LIGHT, DARK, DARK, LIGHT, LIGHT, DARK, LIGHT, DARK})},
      {"4-bit, six colours used", fixture("bmp_4bit.bmp"), 5, 3,
       pixels({BLACK, RED, GREEN, BLUE, YELLOW,  //
               SLATE, YELLOW, BLUE, GREEN, RED,  //
               RED, RED, SLATE, SLATE, BLACK})},
      {"8-bit, 256 colours", fixture("bmp_8bit.bmp"), 4, 2,
       pixels({{0, 255, 0, 255},
               {7, 248, 3, 255},
               {128, 127, 64, 255},
               {255, 0, 127, 255},
               {200, 55, 100, 255},
               {3, 252, 1, 255},
               {64, 191, 32, 255},
               {1, 254, 0, 255}})},
      {"16-bit 5-5-5, top bit ignored", fixture("bmp_16bit_555.bmp"), 3, 2,
       pixels({RED, GREEN, BLUE, {8, 123, 132, 255}, {247, 16, 0, 255}, WHITE})},
      {"16-bit 5-6-5 bit fields", fixture("bmp_16bit_565.bmp"), 3, 2,
       pixels({WHITE, BLACK, {132, 130, 132, 255}, {8, 4, 8, 255}, {82, 202, 165, 255}, RED})},
      {"24-bit bottom-up", bit24, 3, 3, PIXELS_24_BIT},
      {"24-bit without the last row's padding", bit24.substr(0, bit24.size() - 3), 3, 3,
       PIXELS_24_BIT},
      {"32-bit top-down, V5 header with an alpha mask", fixture("bmp_32bit_v5_alpha.bmp"), 3, 2,
       pixels({{10, 20, 30, 0},
               {40, 50, 60, 128},
               {70, 80, 90, 255},
               {255, 0, 0, 1},
               {0, 255, 0, 254},
               {0, 0, 0, 64}})},
      {"RLE8 with runs, absolute runs, delta and early end", fixture("bmp_rle8.bmp"), 6, 4,
       pixels({RED,   GREEN, BLUE,  RED,   CLEAR, CLEAR,  //
               CLEAR, CLEAR, CLEAR, CLEAR, BLUE,  BLUE,   //
               GREEN, GREEN, CLEAR, CLEAR, CLEAR, CLEAR,  //
               RED,   RED,   RED,   GREEN, BLUE,  BLACK})},
      {"RLE4 with alternating runs, an odd absolute run, delta and early end",
       fixture("bmp_rle4.bmp"), 7, 3, pixels({CLEAR, CLEAR, CLEAR, CLEAR, CLEAR, CLEAR, RED,    //
                                              WHITE, RED,   BLUE,  BLACK, WHITE, CLEAR, CLEAR,  //
                                              WHITE, RED,   WHITE, RED,   WHITE, BLUE,  BLUE})},
      {"OS/2 1.x core header, RGB triples", fixture("bmp_os2.bmp"), 3, 2,
       pixels({{0, 255, 7, 255},
               {16, 239, 7, 255},
               {32, 223, 7, 255},
               {240, 15, 7, 255},
               {224, 31, 7, 255},
               {48, 207, 7, 255}})},
      {"OS/2 2.x header", fixture("bmp_os2v2.bmp"), 2, 2,
       pixels({{250, 240, 230, 255}, {100, 110, 120, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Image image = decode_bmp(c.bytes, c.width * c.height);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.rgba, c.rgba);
  }
}

// The fourth byte of a 32-bit pixel is alpha only where a mask says so; masks of any width
// scale exactly to 8 bits.
TEST(Bmp, TakesAlphaAndChannelsFromTheMasks) {
  const std::string two_pixels = bgra(30, 20, 10, 128) + bgra(60, 50, 40, 0);
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::uint8_t> rgba;
  };
  const std::vector<Case> cases = {
      {"no masks, 40-byte header: opaque", bmp_file(info_header(2, 1, 32, 0), two_pixels),
       pixels({{10, 20, 30, 255}, {40, 50, 60, 255}})},
      {"no masks, V5 header with an alpha mask: alpha",
       bmp_file(info_header(2, 1, 32, 0, 124, {0, 0, 0, 0xff000000}), two_pixels),
       pixels({{10, 20, 30, 128}, {40, 50, 60, 0}})},
      {"no masks, V5 header with alpha mask 0: opaque",
       bmp_file(info_header(2, 1, 32, 0, 124), two_pixels),
       pixels({{10, 20, 30, 255}, {40, 50, 60, 255}})},
      {"bit fields without an alpha mask: opaque",
       bmp_file(info_header(2, 1, 32, 3, 108, {0xff0000, 0xff00, 0xff, 0}), two_pixels),
       pixels({{10, 20, 30, 255}, {40, 50, 60, 255}})},
      {"an alpha mask but alpha 0 everywhere: opaque",
       bmp_file(info_header(2, 1, 32, 3, 124, {0xff0000, 0xff00, 0xff, 0xff000000}),
                bgra(30, 20, 10, 0) + bgra(60, 50, 40, 0)),
       pixels({{10, 20, 30, 255}, {40, 50, 60, 255}})},
      {"4-4-4-4 alpha bit fields after a 40-byte header",
       bmp_file(
           info_header(2, 1, 16, 6) + le32(0x0f00) + le32(0x00f0) + le32(0x000f) + le32(0xf000),
           le16(0x8f3c) + le16(0x0001)),
       pixels({{255, 51, 204, 136}, {0, 0, 17, 0}})},
      {"10-bit and 20-bit masks, top bits and a zero mask ignored",
       bmp_file(info_header(2, 1, 32, 3, 56, {0x3ff00000, 0x000fffff, 0, 0}),
                le32(0xc0000000 | 512 << 20 | 0x80000) + le32(0x3ff00001)),
       pixels({{128, 128, 0, 255}, {255, 0, 0, 255}})},
      {"one mask of all 32 bits",
       bmp_file(info_header(2, 1, 32, 3, 56, {0, 0xffffffff, 0, 0}),
                le32(0x80000000) + le32(0xffffffff)),
       pixels({{0, 128, 0, 255}, {0, 255, 0, 255}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Image image = decode_bmp(c.bytes, 2);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 1u);
    EXPECT_EQ(image.rgba, c.rgba);
  }
}

TEST(Bmp, SizeComesFromTheHeaderAlone) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
  };
  const std::vector<Case> cases = {
      {"bmp_1bit.bmp", 9, 2}, {"bmp_8bit.bmp", 4, 2}, {"bmp_32bit_v5_alpha.bmp", 3, 2},  // top-down
      {"bmp_rle4.bmp", 7, 3}, {"bmp_os2.bmp", 3, 2},  {"bmp_os2v2.bmp", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = fixture(c.name);
    const std::uint32_t header_size = static_cast<std::uint8_t>(bytes[14]);
    // Without palette and pixel data, the header still answers.
    const ImageSize size = bmp_size(std::string_view(bytes).substr(0, 14 + header_size));
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    const Header header = read_header(bytes);
    EXPECT_EQ(header.format, Format::BMP);
    EXPECT_EQ(header.size.width, c.width);
    EXPECT_EQ(header.size.height, c.height);
  }
}

TEST(Bmp, RefusesDamagedHeadersInSizeAndDecoding) {
  const std::string bit24 = fixture("bmp_24bit.bmp");
  const std::string bit16 = fixture("bmp_16bit_565.bmp");
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty", "", "not a BMP picture"},
      {"other signature", "BA" + bit24.substr(2), "not a BMP picture"},
      {"file header only", bit24.substr(0, 14), "BMP header is truncated"},
      {"cut inside the picture header", bit24.substr(0, 30), "BMP header is truncated"},
      {"masks cut off", bit16.substr(0, 60), "BMP header is truncated"},
      {"unknown header size", patched(bit24, 14, 41), "BMP header size 41 is not supported"},
      {"two planes", patched(bit24, 26, 2, 2), "BMP header gives 2 colour planes instead of 1"},
      {"negative width", patched(bit24, 18, static_cast<std::uint32_t>(-3)),
       "BMP header gives a width of -3"},
      {"zero width", patched(bit24, 18, 0), "BMP header gives a width of 0"},
      {"zero height", patched(bit24, 22, 0), "BMP header gives a height of 0"},
      {"zero height, core header", patched(fixture("bmp_os2.bmp"), 20, 0, 2),
       "BMP header gives a height of 0"},
      {"2 bits per pixel", patched(bit24, 28, 2, 2), "BMP bit count 2 is not supported"},
      {"no bit count", patched(bit24, 28, 0, 2), "BMP bit count 0 is not supported"},
      {"embedded JPEG", patched(bit24, 30, 4), "BMP with an embedded JPEG picture is not decoded"},
      {"embedded PNG", patched(bit24, 30, 5), "BMP with an embedded PNG picture is not decoded"},
      {"CMYK compression", patched(bit24, 30, 11), "BMP compression 11 is not supported"},
      {"RLE8 at 24 bits", patched(bit24, 30, 1),
       "BMP compression 1 does not allow 24 bits per pixel"},
      {"bit fields at 24 bits", patched(bit24, 30, 3),
       "BMP compression 3 does not allow 24 bits per pixel"},
      {"top-down RLE", patched(fixture("bmp_rle8.bmp"), 22, static_cast<std::uint32_t>(-4)),
       "BMP with run-length compression cannot be stored top-down"},
      {"OS/2 Huffman compression", patched(fixture("bmp_os2v2.bmp"), 30, 3),
       "BMP with OS/2 Huffman compression is not decoded"},
      {"mask with a gap", patched(bit16, 58, 0x07a0),
       "BMP colour mask 0x000007A0 is not contiguous"},
      {"overlapping masks", patched(bit16, 58, 0x0fe0), "BMP colour masks overlap"},
      {"mask beyond 16 bits", patched(bit16, 54, 0x1f800),
       "BMP colour mask 0x0001F800 exceeds 16 bits per pixel"},
      {"pixel offset inside the masks", patched(bit16, 10, 60),
       "BMP pixel data offset 60 lies inside the header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      bmp_size(c.bytes);
      ADD_FAILURE() << "no error from bmp_size";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    try {
      decode_bmp(c.bytes, NO_LIMIT);
      ADD_FAILURE() << "no error from decode_bmp";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(Bmp, RefusesDamagedPaletteAndPixelData) {
  const std::string bit24 = fixture("bmp_24bit.bmp");
  const std::string bit4 = fixture("bmp_4bit.bmp");
  const std::string rle8 = fixture("bmp_rle8.bmp");
  constexpr std::size_t RLE8_DATA = 14 + 40 + 4 * 4;
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"cut inside the palette", bit4.substr(0, 70), "BMP palette is truncated"},
      {"pixel offset beyond the file", patched(bit24, 10, 1000),
       "BMP pixel data offset 1000 lies beyond the end of the file"},
      {"no pixel rows", bit24.substr(0, 54), "BMP pixel data is truncated"},
      {"cut inside the last row", bit24.substr(0, bit24.size() - 4), "BMP pixel data is truncated"},
      {"cut inside the first row", bit24.substr(0, 60), "BMP pixel data is truncated"},
      {"huge width, tiny data", patched(bit24, 18, 0x7fffffff), "BMP pixel data is truncated"},
      {"2^31 rows top-down, tiny data", patched(bit24, 22, 0x80000000),
       "BMP pixel data is truncated"},
      {"index beyond the colours used", patched(bit4, 46, 5),
       "BMP palette index 5 is beyond the 5 colours of the palette"},
      // The pixel data now starts at palette entry 100: only the entries before it are colours.
      {"palette cut short by the pixel offset", patched(fixture("bmp_8bit.bmp"), 10, 54 + 4 * 100),
       "BMP palette index 155 is beyond the 100 colours of the palette"},
      {"RLE without end marker", rle8.substr(0, rle8.size() - 2),
       "BMP run-length data ends without an end-of-bitmap marker"},
      {"RLE cut inside an absolute run", rle8.substr(0, RLE8_DATA + 5),
       "BMP run-length data ends without an end-of-bitmap marker"},
      {"RLE cut inside a delta", rle8.substr(0, RLE8_DATA + 14),
       "BMP run-length data ends without an end-of-bitmap marker"},
      {"RLE run past the row", patched(rle8, RLE8_DATA, 7, 1),
       "BMP run-length data runs past the end of a row"},
      {"RLE absolute run past the row", patched(rle8, RLE8_DATA, 4, 1),
       "BMP run-length data runs past the end of a row"},
      {"RLE delta past the row", patched(rle8, RLE8_DATA + 14, 5, 1),
       "BMP run-length data runs past the end of a row"},
      {"RLE delta above the picture", rle8.substr(0, RLE8_DATA) + "\0\2\0\5\0\1"s,
       "BMP run-length data runs past the last row"},
      {"RLE line ends past the last row",
       rle8.substr(0, RLE8_DATA) + std::string(10, '\0') + "\0\1"s,
       "BMP run-length data runs past the last row"},
      {"RLE index beyond the palette", patched(rle8, RLE8_DATA + 1, 4, 1),
       "BMP palette index 4 is beyond the 4 colours of the palette"},
      {"RLE4 index beyond the palette", patched(fixture("bmp_rle4.bmp"), 70 + 1, 0x14, 1),
       "BMP palette index 4 is beyond the 4 colours of the palette"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      decode_bmp(c.bytes, NO_LIMIT);
      ADD_FAILURE() << "no error";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(Bmp, DecoderRefusesMorePixelsThanAllowedBeforeDecoding) {
  struct Case {
    std::int32_t width;
    std::int32_t height;
    std::uint32_t compression;
    const char* message;
  };
  // Only the headers and an end-of-bitmap marker: any allocation of the claimed size
  // would come before the data is found missing.
  const std::vector<Case> cases = {
      {10001, 5000, 0, "BMP image has more than 50000000 pixels"},
      {10001, -5000, 0, "BMP image has more than 50000000 pixels"},
      {10000, 5000, 0, "BMP pixel data is truncated"},
      {10001, 5000, 1, "BMP image has more than 50000000 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " compression " +
                 std::to_string(c.compression));
    const std::string palette(256 * 4, '\0');
    const std::string bytes =
        bmp_file(info_header(c.width, c.height, 8, c.compression) + palette, "\0\1"s);
    const ImageSize size = bmp_size(bytes);
    EXPECT_EQ(size.width, static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(size.height, static_cast<std::uint32_t>(c.height < 0 ? -c.height : c.height));
    try {
      decode_bmp(bytes, 50000000);
      ADD_FAILURE() << "no error";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace stylvane::images
