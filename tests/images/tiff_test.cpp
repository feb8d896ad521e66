/*
 * Exercises decode_tiff and tiff_size on fixture files and on small files assembled in memory.
 * build_tiff writes one little-endian directory followed by its strips and fills in the strip
 * offsets and byte counts itself; picture_fields supplies the basic fields of an uncompressed
 * picture, and with() swaps or adds fields, so each case states only how it differs. Results are
 * compared as RGBA bytes, with a small tolerance where the library's RGBA interface premultiplies
 * and divides again. The limit tests pair each decode with PeakMemory to show that refusal comes
 * before large allocations, and the damage tests capture standard error to show that errors arrive
 * only as ImageError.
 */
#include "images/tiff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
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

// TIFF field type codes: SHORT values take 2 bytes and LONG values 4, the only distinction size_of
// and the encoder make.
constexpr std::uint16_t SHORT = 3;
constexpr std::uint16_t LONG = 4;

struct Field {
  std::uint16_t tag;
  std::uint16_t type;
  std::vector<std::uint32_t> values;
};

void append_little_endian(std::string& out, std::uint32_t value, std::size_t bytes) {
  out += stylvane::testing::little_endian(value, bytes);
}

// A little-endian TIFF of one directory, which comes first, followed by its strips (one
// strip a plane when the planes are separate).
std::string build_tiff(std::vector<Field> fields, const std::vector<std::string>& strips) {
  std::vector<std::uint32_t> sizes;
  for (const std::string& strip : strips) sizes.push_back(static_cast<std::uint32_t>(strip.size()));
  // Tag 273 starts as zeros, one offset per strip, and is filled in once the layout is known; tag
  // 279 gets the strip byte counts.
  fields.push_back({273, LONG, std::vector<std::uint32_t>(strips.size())});
  fields.push_back({279, LONG, sizes});
  // TIFF wants directory entries in ascending tag order; sorting also makes the out-of-line values
  // land in the order data_at counts them.
  std::sort(fields.begin(), fields.end(),
            [](const Field& a, const Field& b) { return a.tag < b.tag; });
  const auto size_of = [](const Field& field) {
    return field.values.size() * (field.type == SHORT ? 2 : 4);
  };
  // Strips start after the 8-byte header, the 2-byte entry count, 12 bytes per entry, the 4-byte
  // next-directory offset and every value too long for its entry. E.g. the 2 × 1 RGB fields plus
  // 273 and 279 make 9 entries: 8 + 2 + 108 + 4 = 122, and the three bits SHORTs (6 bytes) push
  // the strip to 128.
  std::size_t data_at = 8 + 2 + 12 * fields.size() + 4;
  for (const Field& field : fields) {
    if (size_of(field) > 4) data_at += size_of(field);
  }
  for (Field& field : fields) {
    if (field.tag != 273) continue;
    for (std::size_t i = 0; i < strips.size(); ++i) {
      field.values[i] = static_cast<std::uint32_t>(data_at);
      data_at += strips[i].size();
    }
  }
  // "II" marks little-endian order, followed by 42 as a 16-bit number; the next four bytes point
  // to the directory at offset 8, right after this header.
  std::string out = "II*\0"s;
  append_little_endian(out, 8, 4);
  append_little_endian(out, static_cast<std::uint32_t>(fields.size()), 2);
  std::string values;
  std::size_t values_at = 8 + 2 + 12 * fields.size() + 4;
  for (const Field& field : fields) {
    append_little_endian(out, field.tag, 2);
    append_little_endian(out, field.type, 2);
    append_little_endian(out, static_cast<std::uint32_t>(field.values.size()), 4);
    std::string encoded;
    for (std::uint32_t value : field.values) {
      append_little_endian(encoded, value, field.type == SHORT ? 2 : 4);
    }
    // Values of 4 bytes or fewer sit in the entry itself, padded with zeros; longer ones get an
    // offset into the block that follows the directory.
    if (encoded.size() <= 4) {
      out += encoded + std::string(4 - encoded.size(), '\0');
    } else {
      append_little_endian(out, static_cast<std::uint32_t>(values_at + values.size()), 4);
      values += encoded;
    }
  }
  // A next-directory offset of zero ends the chain, so the file holds one page.
  append_little_endian(out, 0, 4);
  out += values;
  for (const std::string& strip : strips) out += strip;
  return out;
}

// The fields of a picture in one strip a plane, without compression unless added.
std::vector<Field> picture_fields(std::uint32_t width, std::uint32_t height,
                                  std::vector<std::uint32_t> bits, std::uint32_t photometric) {
  // Tag 277 takes the sample count from the length of bits, and tag 278 equals the height, so one
  // strip holds every row.
  const auto samples = static_cast<std::uint32_t>(bits.size());
  return {{256, LONG, {width}}, {257, LONG, {height}},       {258, SHORT, std::move(bits)},
          {259, SHORT, {1}},    {262, SHORT, {photometric}}, {277, SHORT, {samples}},
          {278, LONG, {height}}};
}

// Replaces the field with the same tag or appends it; order does not matter because build_tiff
// sorts.
std::vector<Field> with(std::vector<Field> fields, const std::vector<Field>& more) {
  for (const Field& field : more) {
    const auto same = std::find_if(fields.begin(), fields.end(),
                                   [&](const Field& f) { return f.tag == field.tag; });
    if (same != fields.end()) {
      *same = field;
    } else {
      fields.push_back(field);
    }
  }
  return fields;
}

// E.g. 200 × 257 = 51400 is written low byte first, and its high byte is 200.
std::string samples16(std::initializer_list<std::uint16_t> values) {
  std::string out;
  for (std::uint16_t value : values) append_little_endian(out, value, 2);
  return out;
}

// Runs of one byte, in the PackBits scheme: a count byte of -127 repeats the next one 128 times.
std::string packbits_of(char byte, std::size_t count) {
  std::string out;
  // Each run packs 128 bytes into 2; the strip sizes used below are multiples of 128, e.g. 524288
  // bytes become 4096 runs.
  for (std::size_t i = 0; i < count / 128; ++i) out += "\x81"s + byte;
  return out;
}

// Builds a side × side picture in four flat quarters; rgb holds four triples for top left, top
// right, bottom left and bottom right, and alpha is always 255.
std::vector<std::uint8_t> quadrants(std::uint32_t side, const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      // E.g. side 16 at x 10, y 3: 0 × 2 + 1 = quadrant 1, the triple at rgb[3..5].
      const std::size_t quadrant = (y >= side / 2) * 2 + (x >= side / 2);
      rgba.insert(rgba.end(), rgb.begin() + quadrant * 3, rgb.begin() + quadrant * 3 + 3);
      rgba.push_back(255);
    }
  }
  return rgba;
}

TEST(Tiff, DecodesFixturesToExactRgba) {
  // Expected pixels of tiff_tiled.tif; red follows x and green follows y, so a misplaced tile
  // shows up.
  std::vector<std::uint8_t> gradient;
  for (std::uint32_t y = 0; y < 18; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) {
      gradient.insert(gradient.end(), {static_cast<std::uint8_t>(x * 12),
                                       static_cast<std::uint8_t>(y * 14), 100, 255});
    }
  }
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> rgba;
  };
  const std::vector<Case> cases = {
      // Semi-transparent pixels keep their colour exactly, even under alpha 1 and 0.
      {"tiff_rgba_unassociated.tif", 4, 2, {200, 100, 50, 1,  10,  20, 30,  128, 255, 0,   0,
                                            0,   1,   2,  3,  255, 0,  0,   0,   255, 255, 255,
                                            255, 254, 77, 66, 55,  7,  128, 128, 128, 127}},
      {"tiff_palette.tif", 4, 2, {255, 0,   0,   255, 0,   128, 0,   255, 20,  40,  250,
                                  255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 20,  40,  250, 255, 255, 0,   0,   255}},
      // 0x0000, 0x1234, 0x80ff, 0xffff: the high byte of each sample.
      {"tiff_grey16.tif",
       4,
       1,
       {0, 0, 0, 255, 0x12, 0x12, 0x12, 255, 0x80, 0x80, 0x80, 255, 255, 255, 255, 255}},
      {"tiff_lzw.tif", 16, 16,
       quadrants(16, {220, 40, 40, 40, 180, 60, 50, 70, 200, 240, 240, 240})},
      // Page 2 is a blue 3 x 1 picture.
      {"tiff_multipage.tif",
       2,
       2,
       {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}},
      // 16 x 16 tiles, cut at the right and bottom edges.
      {"tiff_tiled.tif", 20, 18, gradient},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = decode_tiff(fixture(c.name), 50000000);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.rgba, c.rgba);
  }
}

// Pictures the RGBA interface reads, and alpha of both kinds on either path.
TEST(Tiff, DecodesAlphaOrientationAndPlanesToUnpremultipliedRgba) {
  const std::vector<std::uint32_t> rgba8 = {8, 8, 8, 8};
  const std::vector<std::uint32_t> rgba16 = {16, 16, 16, 16};
  const Field unassociated{338, SHORT, {2}};
  const Field associated{338, SHORT, {1}};
  struct Case {
    const char* label;
    std::string tiff;
    std::vector<std::uint8_t> rgba;
    // Premultiplying by the RGBA interface and dividing again loses up to this much.
    int tolerance;
  };
  // With associated alpha the colours come out divided by alpha, and the fully transparent pixel
  // is 0, 0, 0, 0. Unassociated 8-bit alpha keeps the colour even at alpha 1, while the 16-bit
  // case, read through the RGBA interface, turns its alpha-0 pixel into 0, 0, 0, 0.
  const std::vector<Case> cases = {
      {"associated alpha",
       build_tiff(with(picture_fields(3, 1, rgba8, 2), {associated}),
                  {"\x64\x32\x19\x80\x00\x00\x00\x00\x0a\x14\x1e\xff"s}),
       {199, 100, 50, 128, 0, 0, 0, 0, 10, 20, 30, 255},
       0},
      {"grey with unassociated alpha",
       build_tiff(with(picture_fields(2, 1, {8, 8}, 1), {unassociated}), {"\xc8\x01\x64\x80"s}),
       {200, 200, 200, 1, 100, 100, 100, 128},
       0},
      {"16-bit samples with unassociated alpha",
       build_tiff(
           with(picture_fields(2, 1, rgba16, 2), {unassociated}),
           {samples16({200 * 257, 100 * 257, 50 * 257, 128 * 257, 7 * 257, 8 * 257, 9 * 257, 0})}),
       {200, 100, 50, 128, 0, 0, 0, 0},
       1},
      {"separate planes with unassociated alpha",
       build_tiff(with(picture_fields(2, 1, rgba8, 2), {unassociated, {284, SHORT, {2}}}),
                  {"\xc8\x0a"s, "\x64\x14"s, "\x32\x1e"s, "\x80\xff"s}),
       {200, 100, 50, 128, 10, 20, 30, 255},
       1},
      {"rows stored bottom up",
       build_tiff(with(picture_fields(1, 2, {8, 8, 8}, 2), {{274, SHORT, {4}}}),
                  {"\xff\x00\x00\x00\x00\xff"s}),
       {0, 0, 255, 255, 255, 0, 0, 255},
       0},
      {"bilevel, white is zero",
       build_tiff(picture_fields(4, 1, {1}, 0), {"\xa0"s}),
       {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Image image = decode_tiff(c.tiff, 50000000);
    ASSERT_EQ(image.rgba.size(), c.rgba.size());
    for (std::size_t i = 0; i < c.rgba.size(); ++i) {
      SCOPED_TRACE("byte " + std::to_string(i));
      // A tolerance of 0 demands the exact byte.
      EXPECT_NEAR(image.rgba[i], c.rgba[i], c.tolerance);
    }
  }
}

TEST(Tiff, SizeComesFromTheFirstDirectoryAlone) {
  // Its last 4 × 2 × 4 = 32 bytes are the pixels, which the second case cuts off.
  const std::string rgba = fixture("tiff_rgba_unassociated.tif");
  struct Case {
    const char* label;
    std::string tiff;
    std::uint32_t width;
    std::uint32_t height;
  };
  const std::vector<Case> cases = {
      {"two pages", fixture("tiff_multipage.tif"), 2, 2},
      // The directory comes first: without the pixel data the header still answers.
      {"no pixel data", rgba.substr(0, rgba.size() - 32), 4, 2},
      {"big picture, tiny data",
       build_tiff(picture_fields(10001, 5000, {8, 8, 8}, 2), {"\x01\x02\x03"s}), 10001, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // tiff_size applies no pixel limit and never reads the strips, so 10001 × 5000 with three
    // bytes of data still answers.
    const ImageSize size = tiff_size(c.tiff);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
  try {
    tiff_size("\xff\xd8\xff\xe0" + std::string(40, 'x'));
    ADD_FAILURE() << "no error";
  } catch (const ImageError& error) {
    // The library's own message follows the "cannot read TIFF header" prefix.
    EXPECT_STREQ(error.what(),
                 "cannot read TIFF header: picture: Not a TIFF or MDI file, bad magic number 55551 "
                 "(0xd8ff)");
  }
}

TEST(Tiff, RefusesMorePixelsOrLargerStripsThanAllowedBeforeDecoding) {
  const std::string rgba = fixture("tiff_rgba_unassociated.tif");
  const std::vector<std::uint32_t> rgba16 = {16, 16, 16, 16};
  struct Case {
    const char* label;
    std::string tiff;
    std::uint64_t max_pixels;
    const char* message;  // nullptr: decodes
  };
  // 10001 × 5000 = 50005000 pixels, just over the limit. 200000000 is 50000000 × 4, one RGBA frame
  // at the pixel limit; an 8000 × 6000 strip or tile of four 16-bit samples needs 8000 × 6000 × 8
  // = 384000000 bytes.
  const std::vector<Case> cases = {
      {"10001 x 5000", build_tiff(picture_fields(10001, 5000, {8, 8, 8}, 2), {"\x01\x02\x03"s}),
       50000000, "TIFF image has more than 50000000 pixels"},
      {"4 x 2 at most 8", rgba, 8, nullptr},
      {"4 x 2 at most 7", rgba, 7, "TIFF image has more than 7 pixels"},
      // 48 megapixels of 16-bit RGBA in one LZW strip: the strip alone takes 384 MB.
      {"strip larger than one RGBA frame",
       build_tiff(with(picture_fields(8000, 6000, rgba16, 2), {{259, SHORT, {5}}}), {"\x80"s}),
       50000000,
       "cannot decode TIFF: a strip or tile of 384000000 bytes is larger than the limit of "
       "200000000 bytes"},
      {"tile larger than one RGBA frame",
       build_tiff(with(picture_fields(8000, 6000, rgba16, 2),
                       {{259, SHORT, {5}}, {322, LONG, {8000}}, {323, LONG, {6000}}}),
                  {"\x80"s}),
       50000000,
       "cannot decode TIFF: a strip or tile of 384000000 bytes is larger than the limit of "
       "200000000 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Created inside the loop, so each case measures from its own starting size.
    stylvane::testing::PeakMemory memory;
    try {
      const Image image = decode_tiff(c.tiff, c.max_pixels);
      EXPECT_EQ(c.message, nullptr) << "no error";
    } catch (const ImageError& error) {
      ASSERT_NE(c.message, nullptr) << error.what();
      EXPECT_STREQ(error.what(), c.message);
    }
    // Refused before the picture (up to 200 MB) is allocated.
    if (memory.available()) {
      // 16 << 20 is 16 MiB, far below a 384000000-byte strip, so the check passes only if the
      // refusal comes first.
      EXPECT_LT(memory.growth(), 16 << 20);
    }
  }
}

TEST(Tiff, DecoderRefusesTruncatedAndDamagedFilesSilently) {
  const std::string rgba = fixture("tiff_rgba_unassociated.tif");
  const std::string lzw = fixture("tiff_lzw.tif");
  const std::string tiled = fixture("tiff_tiled.tif");
  const std::string palette = fixture("tiff_palette.tif");
  const std::string grey16 = fixture("tiff_grey16.tif");
  std::string damaged_lzw = lzw;
  // Overwrites 8 bytes near the end of the LZW data.
  damaged_lzw.replace(lzw.size() - 30, 8, "\xff\xff\xff\xff\xff\xff\xff\xff"sv);
  // Shared by the cases that change one field of a 2 × 1 RGB picture; the 6 pixel bytes are its 2
  // × 3 samples.
  const std::vector<Field> rgb = picture_fields(2, 1, {8, 8, 8}, 2);
  const std::string pixels = "\x01\x02\x03\x04\x05\x06"s;
  std::string strip_beyond_the_end = build_tiff(rgb, {pixels});
  // The one strip's offset (tag 273, one LONG) moved past the end of the file.
  strip_beyond_the_end.replace(strip_beyond_the_end.find("\x11\x01\x04\x00\x01\x00\x00\x00"s) + 8,
                               4, "\x00\x10\x00\x00"s);

  struct Case {
    const char* label;
    std::string tiff;
    const char* message;
  };
  // The stage prefix follows when the library fails: "cannot read TIFF header" while the directory
  // is read, which also covers width zero and the bad fill order, and "cannot decode TIFF" once
  // pixels are read.
  const std::vector<Case> cases = {
      {"empty", "", "cannot read TIFF header: picture: Cannot read TIFF header"},
      {"no directory", "II*\0\0\0\0\0"s, "cannot read TIFF header: the file holds no picture"},
      {"header only", "II*\0\x08\0\0\0"s,
       "cannot read TIFF header: TIFFFetchDirectory: picture: Can not read TIFF directory count"},
      {"cut inside the directory", rgba.substr(0, 40),
       "cannot read TIFF header: TIFFFetchDirectory: picture: Can not read TIFF directory"},
      {"cut inside 8-bit RGBA strips", rgba.substr(0, rgba.size() - 10),
       "cannot decode TIFF: TIFFReadEncodedStrip: Read error at scanline 4294967295; got 6 "
       "bytes, expected 16"},
      {"cut inside the last LZW strip", lzw.substr(0, lzw.size() - 20),
       "cannot decode TIFF: TIFFFillStrip: Read error at scanline 0; got 45 bytes, expected 65"},
      {"cut inside the last tile", tiled.substr(0, tiled.size() - 100),
       "cannot decode TIFF: TIFFFillTile: Read error at row 16, col 16, tile 2; got 33 bytes, "
       "expected 90"},
      {"cut inside PackBits palette data", palette.substr(0, palette.size() - 1),
       "cannot decode TIFF: TIFFFillStrip: Read error at scanline 4294967295; got 3 bytes, "
       "expected 4"},
      {"cut inside 16-bit samples", grey16.substr(0, grey16.size() - 1),
       "cannot decode TIFF: TIFFFillStrip: Read error at scanline 4294967295; got 7 bytes, "
       "expected 8"},
      {"damaged LZW data", damaged_lzw, "cannot decode TIFF: picture: Using code not yet in table"},
      {"strip beyond the end", strip_beyond_the_end,
       "cannot decode TIFF: TIFFReadEncodedStrip: Read error at scanline 4294967295; got 0 "
       "bytes, expected 6"},
      {"width zero", build_tiff(with(rgb, {{256, LONG, {0}}}), {pixels}),
       "cannot read TIFF header: TIFFScanlineSize64: Computed scanline size is zero"},
      // libtiff reports the value and goes on.
      {"fill order 99", build_tiff(with(rgb, {{266, SHORT, {99}}}), {pixels}),
       "cannot read TIFF header: _TIFFVSetField: picture: Bad value 99 for \"FillOrder\" tag"},
      {"32-bit floating-point samples",
       build_tiff(with(picture_fields(1, 1, {32, 32, 32}, 2), {{339, SHORT, {3, 3, 3}}}),
                  {std::string(12, '\0')}),
       "cannot decode TIFF: Sorry, can not handle images with 32-bit samples"},
      {"unknown compression", build_tiff(with(rgb, {{259, SHORT, {12345}}}), {pixels}),
       "cannot decode TIFF: picture: Compression scheme 12345 strip decoding is not implemented"},
  };
  // Created before the loop, so anything the library prints during these cases is captured.
  stylvane::testing::StderrCapture stderr_capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      decode_tiff(c.tiff, 50000000);
      ADD_FAILURE() << "no error";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // Even where the library reports a value and carries on, nothing may reach standard error.
  EXPECT_EQ(stderr_capture.text(), "");
}

// Two frames would mean a full-size copy beside the picture.
TEST(Tiff, DecodesIntoThePictureWithoutAFullSizeCopy) {
  constexpr std::uint32_t SIDE = 2048;
  constexpr std::uint32_t ROWS_PER_STRIP = 64;
  struct Case {
    const char* label;
    std::vector<std::uint32_t> bits;
    std::uint8_t alpha;
  };
  const std::vector<Case> cases = {
      {"8-bit RGBA, read directly", {8, 8, 8, 8}, 0x80},
      {"16-bit RGB, read through the RGBA interface", {16, 16, 16}, 0xff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // 8-bit RGBA: 2048 × 64 × 4 × 8 / 8 = 524288 bytes a strip; 16-bit RGB: 2048 × 64 × 3 × 16 / 8
    // = 786432; 2048 / 64 gives 32 strips.
    const std::size_t strip_bytes =
        std::size_t{SIDE} * ROWS_PER_STRIP * c.bits.size() * c.bits[0] / 8;
    const std::vector<std::string> strips(SIDE / ROWS_PER_STRIP, packbits_of('\x80', strip_bytes));
    std::vector<Field> fields = with(picture_fields(SIDE, SIDE, c.bits, 2),
                                     {{259, SHORT, {32773}}, {278, LONG, {ROWS_PER_STRIP}}});
    // Only the four-sample picture gets unassociated alpha, so its 0x80 alpha comes through; the
    // three-sample picture comes out opaque.
    if (c.bits.size() == 4) fields.push_back({338, SHORT, {2}});
    const std::string tiff = build_tiff(fields, strips);
    // Constructed after the file is built, so only decoding counts.
    stylvane::testing::PeakMemory memory;
    const Image image = decode_tiff(tiff, 50000000);
    ASSERT_EQ(image.width, SIDE);
    ASSERT_EQ(image.height, SIDE);
    // The bottom-right pixel shows that decoding reached the end; every sample is 0x80, or 0x8080
    // cut to its high byte.
    const std::uint8_t* last = &image.rgba[image.rgba.size() - 4];
    EXPECT_EQ(std::vector<std::uint8_t>(last, last + 4),
              (std::vector<std::uint8_t>{0x80, 0x80, 0x80, c.alpha}));
    if (!memory.available()) GTEST_SKIP() << "no peak memory figures on this system";
    // One frame is 2048 × 2048 × 4 = 16777216 bytes; growth under 1.5 frames (25165824 bytes)
    // leaves room for the picture and a strip but not for a second full frame.
    const std::int64_t frame = std::int64_t{SIDE} * SIDE * 4;
    EXPECT_LT(memory.growth(), frame * 3 / 2);
  }
}

}  // namespace
}  // namespace stylvane::images
