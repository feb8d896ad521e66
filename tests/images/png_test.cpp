/*
 * Tests the PNG functions against each other and against fixed bytes: images from sample_image go
 * through encode_png and come back through png_size and decode_png unchanged. Hand-made palette,
 * grey and RGB files must all come out as 8-bit RGBA. Error cases compare the exact ImageError
 * text, which tells failures while reading the header ("cannot read PNG header") from later ones
 * ("cannot decode PNG"). The pixel limit given to decode_png is checked from the header alone,
 * before any pixel data is needed.
 */
#include "images/png.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "images/pictures.hpp"

namespace stylvane::images {
namespace {

using namespace std::literals;

// Every channel varies, and fully transparent pixels keep their colour.
Image sample_image(std::uint32_t width, std::uint32_t height) {
  Image image{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Each channel has its own formula, so a swapped or shifted channel shows up; the casts
      // wrap, e.g. x 10, y 0 gives red 370, stored as 114.
      image.rgba.push_back(static_cast<std::uint8_t>(x * 37 + y));
      image.rgba.push_back(static_cast<std::uint8_t>(y * 53 + 7));
      image.rgba.push_back(static_cast<std::uint8_t>((x ^ y) * 11));
      // Alpha is 0 wherever x + y is a multiple of 3, e.g. x 1, y 2, where red is still 39.
      image.rgba.push_back(static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : x * 29 + y * 3));
    }
  }
  return image;
}

// Reads four bytes at `at` as an unsigned big-endian number, the byte order of PNG header fields;
// bytes 00 00 00 07 give 7.
std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

TEST(Png, EncodesEightBitRgbaThatDecodesToTheSamePixels) {
  const Image image = sample_image(7, 5);
  const std::string png = encode_png(image);

  // 33 bytes is the 8-byte signature plus the IHDR chunk (4 length, 4 type, 13 data and 4 checksum
  // bytes); every index checked below lies in that span.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n"sv);
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian(png, 16), 7u);
  EXPECT_EQ(big_endian(png, 20), 5u);
  EXPECT_EQ(png[24], 8) << "bit depth";
  EXPECT_EQ(png[25], 6) << "colour type RGBA";
  // The file ends with the 12-byte IEND chunk: a zero length and the type, then a 4-byte checksum
  // left unchecked here.
  EXPECT_EQ(png.substr(png.size() - 12, 8), "\0\0\0\0IEND"sv);

  const ImageSize size = png_size(png);
  EXPECT_EQ(size.width, 7u);
  EXPECT_EQ(size.height, 5u);
  // The limit 35 equals 7 × 5, so a picture of exactly the allowed size must decode.
  const Image decoded = decode_png(png, 35);
  EXPECT_EQ(decoded.width, 7u);
  EXPECT_EQ(decoded.height, 5u);
  EXPECT_EQ(decoded.rgba, image.rgba);
}

TEST(Png, EncoderRefusesAnEmptyOrMismatchedImage) {
  struct Case {
    const char* label;
    Image image;
    const char* message;
  };
  // The short buffer holds 15 bytes where 2 × 2 × 4 = 16 are needed.
  const std::vector<Case> cases = {
      {"empty", Image{0, 0, {}}, "cannot encode an empty image"},
      {"zero height", Image{3, 0, {}}, "cannot encode an empty image"},
      {"short buffer", Image{2, 2, std::vector<std::uint8_t>(15)},
       "cannot encode PNG: pixel buffer does not match the image size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      encode_png(c.image);
      ADD_FAILURE() << "no error";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Hand-made files of other colour types and bit depths.
TEST(Png, DecodesEveryColourTypeToRgbaWithTransparencyAndWithoutGamma) {
  struct Case {
    const char* label;
    std::string_view png;
    std::vector<std::uint8_t> rgba;
  };
  const std::vector<Case> cases = {
      {"palette with tRNS",
       "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
       "\x00\x01\x08\x03\x00\x00\x00\xc3\xfc\x8f\xb8\x00\x00\x00\x06\x50\x4c\x54\x45\xff\x00\x00"
       "\x00\xff\x00\xd2\x87\xef\x71\x00\x00\x00\x01\x74\x52\x4e\x53\x80\xad\x5e\x5b\x46\x00\x00"
       "\x00\x0b\x49\x44\x41\x54\x78\xda\x63\x60\x60\x04\x00\x00\x04\x00\x02\x2c\xde\x48\xad\x00"
       "\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82"sv,
       {255, 0, 0, 128, 0, 255, 0, 255}},
      {"16-bit grey",
       "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
       "\x00\x01\x10\x00\x00\x00\x00\x81\xd9\xfc\x15\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63"
       "\xf8\xff\x5f\xc8\x04\x00\x07\x56\x02\x45\xbe\x6a\xc3\x37\x00\x00\x00\x00\x49\x45\x4e\x44"
       "\xae\x42\x60\x82"sv,
       {255, 255, 255, 255, 0x12, 0x12, 0x12, 255}},
      {"grey with a transparent key",
       "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
       "\x00\x01\x08\x00\x00\x00\x00\xd1\x49\x20\x56\x00\x00\x00\x02\x74\x52\x4e\x53\x00\x40\x00"
       "\x4f\x8c\xa8\x00\x00\x00\x0b\x49\x44\x41\x54\x78\xda\x63\x70\x68\x00\x00\x01\x03\x00\xc1"
       "\x47\x85\x97\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82"sv,
       {0x40, 0x40, 0x40, 0, 0x80, 0x80, 0x80, 255}},
      {"RGB with gamma 1.0",
       "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
       "\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x04\x67\x41\x4d\x41\x00\x01\x86"
       "\xa0\x31\xe8\x96\x5f\x00\x00\x00\x0c\x49\x44\x41\x54\x78\xda\x63\x48\x99\x76\x02\x00\x03"
       "\x24\x01\xc3\x1e\xa8\xb7\x0f\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82"sv,
       {100, 150, 200, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every hand-made file has at most two pixels (2 × 1 or 1 × 1), so a limit of 2 lets all of
    // them through.
    const Image image = decode_png(c.png, 2);
    EXPECT_EQ(image.width * image.height * 4, c.rgba.size());
    EXPECT_EQ(image.rgba, c.rgba);
  }
}

TEST(Png, SixteenBitTransparencyKeyMatchesAllSixteenBits) {
  // The limit 6 is exactly the fixture's 3 × 2 pixels.
  const Image image = decode_png(testing::fixture("png_16bit_trns.png"), 6);
  ASSERT_EQ(image.width, 3u);
  ASSERT_EQ(image.height, 2u);
  // The key is compared before the samples are cut to their high bytes: one unit of blue
  // off the key stays opaque.
  EXPECT_EQ(image.rgba, (std::vector<std::uint8_t>{0x12, 0x56, 0x9a, 0,   0xff, 0x00, 0x80, 255,
                                                   0x01, 0x7f, 0xfe, 255, 0x12, 0x56, 0x9a, 255,
                                                   0x12, 0x56, 0x9a, 0,   0x00, 0x00, 0x00, 255}));
}

TEST(Png, DecoderRefusesGarbageAndDamagedFiles) {
  const std::string png = encode_png(sample_image(40, 30));
  std::string bad_crc = png;
  // Flipping one bit leaves every length valid, so the only fault left is the checksum.
  bad_crc[png.size() - 13] ^= 1;  // last byte of the IDAT checksum

  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  };
  // Fewer than 33 bytes or a wrong signature fail while reading the header; once the whole header
  // is present, any shortfall is reported by the decoding stage.
  const std::vector<Case> cases = {
      {"empty", "", "cannot read PNG header: end of stream"},
      {"text", "ABC", "cannot read PNG header: end of stream"},
      {"other signature", "GIF89a" + std::string(40, 'x'),
       "cannot read PNG header: invalid signature"},
      {"no end chunk", png.substr(0, png.size() - 12), "cannot decode PNG: end of stream"},
      {"signature only", png.substr(0, 8), "cannot read PNG header: end of stream"},
      {"cut inside the header", png.substr(0, 20), "cannot read PNG header: end of stream"},
      {"cut after the header", png.substr(0, 33), "cannot decode PNG: end of stream"},
      {"cut inside the pixel data", png.substr(0, png.size() / 2),
       "cannot decode PNG: end of stream"},
      {"damaged checksum", bad_crc, "cannot decode PNG: invalid chunk checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      decode_png(c.bytes, 1000000);
      ADD_FAILURE() << "no error";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(Png, SizeComesFromTheHeaderAlone) {
  const std::string png = encode_png(sample_image(40, 30));
  // The pixel data is missing, yet the header answers.
  const ImageSize size = png_size(png.substr(0, 33));
  EXPECT_EQ(size.width, 40u);
  EXPECT_EQ(size.height, 30u);
  try {
    // Bytes that start with another format's signature fail in png_size with the same message
    // decode_png gives.
    png_size("\xff\xd8\xff\xe0" + std::string(40, 'x'));
    ADD_FAILURE() << "no error";
  } catch (const ImageError& error) {
    EXPECT_STREQ(error.what(), "cannot read PNG header: invalid signature");
  }
}

TEST(Png, DecoderRefusesMorePixelsThanAllowedBeforeDecoding) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t max_pixels;
    const char* message;  // nullptr: decodes
  };
  // 10 × 10 at 100 shows the limit is inclusive; 1000 × 1 and 1 × 1000 show the product of both
  // sides is compared, not either side alone; a limit of 0 refuses even one pixel.
  const std::vector<Case> cases = {
      {10, 10, 100, nullptr},
      {10, 10, 99, "PNG image has more than 99 pixels"},
      {1000, 1, 999, "PNG image has more than 999 pixels"},
      {1, 1000, 999, "PNG image has more than 999 pixels"},
      {1, 1, 0, "PNG image has more than 0 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at most " +
                 std::to_string(c.max_pixels));
    // Only the header: refusal must not need the pixel data.
    const std::string header = encode_png(sample_image(c.width, c.height)).substr(0, 33);
    try {
      // A header within the limit passes the size check and then fails for lack of pixel data,
      // hence the "end of stream" expected for those cases.
      decode_png(header, c.max_pixels);
      ADD_FAILURE() << "no error";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message ? c.message : "cannot decode PNG: end of stream");
    }
  }
}

}  // namespace
}  // namespace stylvane::images
