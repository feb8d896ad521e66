/*
 * Checks the JPEG decoder and size reader against fixture files. It covers colour accuracy across
 * colour spaces, reading the size from headers alone, refusing oversized pictures before the
 * buffer is allocated, exact messages for truncated or damaged streams with nothing written to
 * stderr, and peak memory while decoding large pictures. Two helpers find marker segments by their
 * two-byte code and turn CMYK inks into expected RGB. Each test walks a table of cases under
 * SCOPED_TRACE, so a failure names its case.
 */
#include "images/jpeg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "images/pictures.hpp"
#include "images/probes.hpp"
#include "support/support.hpp"

namespace stylvane::images {
namespace {

using namespace std::literals;
using stylvane::testing::fixture;

// The offset of the first marker segment of this kind.
std::size_t marker(const std::string& jpeg, char code) {
  // Searches the whole stream for the first 0xFF byte followed by the code. The markers looked up
  // here all sit before the entropy-coded data.
  const std::size_t at = jpeg.find("\xff"s + code);
  EXPECT_NE(at, std::string::npos);
  return at;
}

struct Colour {
  int r;
  int g;
  int b;
};

// What remains of white paper under the inks: (255 - ink) x (255 - black) / 255, rounded.
Colour from_ink(int c, int m, int y, int k) {
  // Adding 127 before dividing by 255 rounds to nearest. For example, from_ink(51, 102, 0, 64)
  // gives paper(51) = (204 * 191 + 127) / 255 = 153, paper(102) = 115 and paper(0) = 191.
  const auto paper = [&](int ink) { return ((255 - ink) * (255 - k) + 127) / 255; };
  return {paper(c), paper(m), paper(y)};
}

// Every fixture holds four flat quadrants, top left, top right, bottom left, bottom right.
// The inner 4 x 4 pixels of each quadrant lie clear of the blur at the quadrant borders that
// chroma subsampling brings.
TEST(Jpeg, DecodesEveryColourSpaceToRgbaNearTheSourceColours) {
  // Lossy compression at quality 95 moves no channel further than this from its source.
  constexpr int TOLERANCE = 2;
  // The colours are listed in quadrant order: top left, top right, bottom left, bottom right.
  const std::vector<Colour> rgb = {{220, 40, 40}, {40, 180, 60}, {50, 70, 200}, {240, 240, 240}};
  // The same inks in both CMYK files; the Adobe file stores them inverted.
  const std::vector<Colour> cmyk = {from_ink(0, 0, 0, 0), from_ink(255, 0, 0, 0),
                                    from_ink(0, 128, 255, 0), from_ink(51, 102, 0, 64)};
  struct Case {
    const char* name;
    std::uint32_t side;
    std::vector<Colour> quadrants;
  };
  const std::vector<Case> cases = {
      {"jpeg_blocks_420.jpg", 32, rgb},
      {"jpeg_progressive.jpg", 32, rgb},
      {"jpeg_rgb.jpg", 16, rgb},
      {"jpeg_grey.jpg", 16, {{30, 30, 30}, {200, 200, 200}, {90, 90, 90}, {255, 255, 255}}},
      {"jpeg_cmyk_adobe.jpg", 16, cmyk},
      {"jpeg_cmyk_plain.jpg", 16, cmyk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = decode_jpeg(fixture(c.name), 50000000);
    ASSERT_EQ(image.width, c.side);
    ASSERT_EQ(image.height, c.side);
    ASSERT_EQ(image.rgba.size(), std::size_t{c.side} * c.side * 4);
    // Starts at byte 3 and steps by 4, so only the alpha byte of each pixel is checked, and every
    // one must be opaque.
    for (std::size_t at = 3; at < image.rgba.size(); at += 4) ASSERT_EQ(image.rgba[at], 255);
    const std::uint32_t half = c.side / 2;
    for (std::size_t quadrant = 0; quadrant < 4; ++quadrant) {
      const Colour expected = c.quadrants[quadrant];
      // Each quadrant has sides of half, so half / 2 - 2 centres a 4 x 4 window in it. For side 32
      // and quadrant 3, left = 16 + 8 - 2 = 22 and the window covers columns 22 to 25. For side 16
      // and quadrant 0, it covers columns 2 to 5.
      const std::uint32_t left = (quadrant % 2) * half + half / 2 - 2;
      const std::uint32_t top = (quadrant / 2) * half + half / 2 - 2;
      for (std::uint32_t y = top; y < top + 4; ++y) {
        for (std::uint32_t x = left; x < left + 4; ++x) {
          SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
          // The offset is widened to size_t before multiplying, so the row offset cannot wrap in
          // 32 bits.
          const std::uint8_t* pixel = &image.rgba[(std::size_t{y} * c.side + x) * 4];
          EXPECT_NEAR(pixel[0], expected.r, TOLERANCE);
          EXPECT_NEAR(pixel[1], expected.g, TOLERANCE);
          EXPECT_NEAR(pixel[2], expected.b, TOLERANCE);
        }
      }
    }
  }
}

TEST(Jpeg, CmykFixturesDifferInTheAdobeMarkerOnly) {
  // The colours above only prove the inversion if one file has the marker and one has not.
  EXPECT_EQ(fixture("jpeg_cmyk_adobe.jpg").substr(2, 10),
            "\xff\xee\x00\x0e"
            "Adobe\x00"sv);
  EXPECT_EQ(fixture("jpeg_cmyk_plain.jpg").find("Adobe"), std::string::npos);
}

TEST(Jpeg, SizeComesFromTheHeaderAlone) {
  const std::string jpeg = fixture("jpeg_blocks_420.jpg");
  const std::size_t scan = marker(jpeg, '\xda');
  // The big-endian segment length at scan + 2 counts its own two bytes but not the marker's two.
  // Adding 2 makes scan + scan_header the first byte of entropy-coded data.
  const std::size_t scan_header = 2 + (static_cast<unsigned char>(jpeg[scan + 2]) << 8 |
                                       static_cast<unsigned char>(jpeg[scan + 3]));
  // Up to the header of the first scan, without any pixel data.
  const ImageSize size = jpeg_size(jpeg.substr(0, scan + scan_header));
  EXPECT_EQ(size.width, 32u);
  EXPECT_EQ(size.height, 32u);
  try {
    jpeg_size("\x89PNG\r\n\x1a\n" + std::string(40, 'x'));
    ADD_FAILURE() << "no error";
  } catch (const ImageError& error) {
    EXPECT_STREQ(error.what(), "cannot read JPEG header: Not a JPEG file: starts with 0x89 0x50");
  }
}

TEST(Jpeg, RefusesMorePixelsThanAllowedBeforeDecoding) {
  std::string claims_more = fixture("jpeg_blocks_420.jpg");
  // Past the SOF0 marker (2 bytes), its length (2) and precision (1), frame + 5 starts the
  // big-endian height then width. 0x1388 is 5000 and 0x2711 is 10001.
  const std::size_t frame = marker(claims_more, '\xc0');
  // 10001 x 5000 in the frame header, 32 x 32 pixels of data.
  claims_more.replace(frame + 5, 4, "\x13\x88\x27\x11"sv);
  const ImageSize size = jpeg_size(claims_more);
  EXPECT_EQ(size.width, 10001u);
  EXPECT_EQ(size.height, 5000u);

  struct Case {
    const char* label;
    std::string jpeg;
    std::uint64_t max_pixels;
    const char* message;  // nullptr: decodes
  };
  const std::vector<Case> cases = {
      {"10001 x 5000", claims_more, 50000000, "JPEG image has more than 50000000 pixels"},
      {"32 x 32 at most 1024", fixture("jpeg_blocks_420.jpg"), 1024, nullptr},
      {"32 x 32 at most 1023", fixture("jpeg_blocks_420.jpg"), 1023,
       "JPEG image has more than 1023 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Memory is measured per case. A growth below 16 MiB shows the 10001 x 5000 x 4 byte picture
    // was never allocated.
    stylvane::testing::PeakMemory memory;
    try {
      const Image image = decode_jpeg(c.jpeg, c.max_pixels);
      // A case reaching this line decoded without throwing, so it must be one that expects no
      // message.
      EXPECT_EQ(c.message, nullptr) << "no error";
    } catch (const ImageError& error) {
      ASSERT_NE(c.message, nullptr) << error.what();
      EXPECT_STREQ(error.what(), c.message);
    }
    // Refused before the 200 MB picture is allocated.
    if (memory.available()) {
      EXPECT_LT(memory.growth(), 16 << 20);
    }
  }
}

TEST(Jpeg, DecoderRefusesTruncatedAndDamagedStreamsSilently) {
  const std::string jpeg = fixture("jpeg_blocks_420.jpg");
  const std::size_t frame = marker(jpeg, '\xc0');
  const std::size_t table = marker(jpeg, '\xc4');
  const std::size_t scan = marker(jpeg, '\xda');
  // data is the offset of the first byte after the scan header, where the entropy-coded data
  // begins.
  const std::size_t data = scan + 2 +
                           (static_cast<unsigned char>(jpeg[scan + 2]) << 8 |
                            static_cast<unsigned char>(jpeg[scan + 3]));
  // Copies the fixture and overwrites bytes in place without changing its length, so at +
  // bytes.size() must stay within the stream.
  const auto patched = [&](std::size_t at, std::string_view bytes) {
    // Overwritten in place: GCC 12 at -O3 warns falsely (-Wrestrict) on string::replace.
    std::string copy = jpeg;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
    return copy;
  };
  std::string restart_in_data = jpeg;
  // Puts an RST3 marker halfway through the entropy-coded data of a stream that declares no
  // restart interval.
  restart_in_data.insert((data + jpeg.size()) / 2, "\xff\xd3");

  struct Case {
    const char* label;
    std::string jpeg;
    const char* message;
  };
  // In the frame header, frame + 4 is the sample precision and frame + 7 the width. In the Huffman
  // table segment, table + 5 is the first byte after its length and class byte.
  const std::vector<Case> cases = {
      {"empty", "", "cannot read JPEG header: tjDecompressHeader3(): Invalid argument"},
      {"start of image only", jpeg.substr(0, 2),
       "cannot read JPEG header: the stream holds no picture"},
      {"tables only", "\xff\xd8\xff\xd9", "cannot read JPEG header: the stream holds no picture"},
      {"cut inside the frame header", jpeg.substr(0, frame + 6),
       "cannot read JPEG header: Bogus marker length"},
      {"cut before the first scan", jpeg.substr(0, scan),
       "cannot read JPEG header: Invalid JPEG file structure: missing SOS marker"},
      {"cut after the scan header", jpeg.substr(0, data),
       "cannot decode JPEG: Premature end of JPEG file"},
      {"cut inside the scan", jpeg.substr(0, (data + jpeg.size()) / 2),
       "cannot decode JPEG: Premature end of JPEG file"},
      {"no end of image", jpeg.substr(0, jpeg.size() - 2),
       "cannot decode JPEG: Premature end of JPEG file"},
      {"width zero", patched(frame + 7, "\x00\x00"sv),
       "cannot read JPEG header: Empty JPEG image (DNL not supported)"},
      {"twelve-bit samples", patched(frame + 4, "\x0c"sv),
       "cannot read JPEG header: Unsupported JPEG data precision 12"},
      {"damaged Huffman table", patched(table + 5, "\xff\xff"sv),
       "cannot read JPEG header: Bogus Huffman table definition"},
      {"restart marker without restart interval", restart_in_data,
       "cannot decode JPEG: Corrupt JPEG data: premature end of data segment"},
      {"more than 500 scans", fixture("jpeg_many_scans.jpg"),
       "cannot decode JPEG: Progressive JPEG image has more than 500 scans"},
  };
  // Captures stderr across every case. The check after the loop requires that the decoder printed
  // no warnings while refusing these streams.
  stylvane::testing::StderrCapture stderr_capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      decode_jpeg(c.jpeg, 50000000);
      ADD_FAILURE() << "no error";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_EQ(stderr_capture.text(), "");
}

// Two frames would mean a full-size copy beside the picture.
TEST(Jpeg, DecodesIntoThePictureWithoutAFullSizeCopy) {
  struct Case {
    const char* name;
    Colour colour;
  };
  const std::vector<Case> cases = {
      {"jpeg_large_arithmetic.jpg", {10, 120, 230}},
      {"jpeg_large_cmyk.jpg", from_ink(51, 102, 0, 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpeg = fixture(c.name);
    stylvane::testing::PeakMemory memory;
    const Image image = decode_jpeg(jpeg, 50000000);
    ASSERT_EQ(image.width, 2048u);
    ASSERT_EQ(image.height, 2048u);
    // Index (1024 * 2048 + 1024) * 4 is the pixel at the centre of the 2048 x 2048 picture, well
    // away from any edge.
    const std::uint8_t* middle = &image.rgba[(1024 * 2048 + 1024) * 4];
    EXPECT_NEAR(middle[0], c.colour.r, 3);
    EXPECT_NEAR(middle[1], c.colour.g, 3);
    EXPECT_NEAR(middle[2], c.colour.b, 3);
    EXPECT_EQ(middle[3], 255);
    // GTEST_SKIP leaves the whole test body, so any later case is not decoded at all.
    if (!memory.available()) GTEST_SKIP() << "no peak memory figures on this system";
    // One RGBA picture is 2048 * 2048 * 4 = 16,777,216 bytes. Growth must stay below 1.5 pictures:
    // the picture itself plus less than half its size in working memory, which a second full-size
    // copy would exceed.
    const std::int64_t frame = 2048 * 2048 * 4;
    EXPECT_LT(memory.growth(), frame * 3 / 2);
  }
}

}  // namespace
}  // namespace stylvane::images
