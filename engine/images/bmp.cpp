/*
 * Decodes BMP pictures into 8-bit RGBA with rows ordered from the top. parse_header reads the
 * 14-byte file header and the picture header after it, refuses sizes, compressions and bit counts
 * it cannot handle, and fills in the colour masks and the offset where a palette would start.
 * decode_bmp checks the pixel count and builds a Palette for 8 bits or fewer. It then hands the
 * pixel data to decode_rows for plain and masked pixels, or to decode_run_lengths for RLE8 and
 * RLE4. Every failure is thrown as an ImageError.
 */
#include "images/bmp.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace stylvane::images {
namespace {

using namespace std::literals;

// Besides the leading "BM", only the pixel data offset at byte 10 is read from this header; the
// picture header's own size field starts right after it, at byte 14.
constexpr std::size_t FILE_HEADER_SIZE = 14;

// Sizes of the picture header that follows the file header.
constexpr std::uint32_t CORE_HEADER = 12;        // OS/2 1.x: 16-bit sizes, RGB palette
constexpr std::uint32_t OS2_SHORT_HEADER = 16;   // OS/2 2.x with its leading fields only
constexpr std::uint32_t INFO_HEADER = 40;        // masks, if any, follow the header
constexpr std::uint32_t RGB_MASKS_HEADER = 52;   // red, green and blue masks inside
constexpr std::uint32_t RGBA_MASKS_HEADER = 56;  // and the alpha mask
constexpr std::uint32_t OS2_HEADER = 64;         // OS/2 2.x
constexpr std::uint32_t V4_HEADER = 108;
constexpr std::uint32_t V5_HEADER = 124;

// Values of the compression field at byte 30; check_compression decides which of them are decoded,
// and with which bit counts.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_JPEG = 4;
constexpr std::uint32_t BI_PNG = 5;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

// Where the fields of the 40-byte header and its successors lie, from the file's start.
constexpr std::size_t WIDTH_AT = 18;
constexpr std::size_t HEIGHT_AT = 22;
constexpr std::size_t PLANES_AT = 26;
constexpr std::size_t BITS_AT = 28;
constexpr std::size_t COMPRESSION_AT = 30;
constexpr std::size_t COLOURS_USED_AT = 46;
// 14 + 40: the first byte after a 40-byte header, where its masks follow; larger headers keep
// their masks at this same place inside themselves.
constexpr std::size_t MASKS_AT = 54;

// Indexes into Masks in the order red, green, blue, alpha.
enum Channel : std::uint8_t { RED, GREEN, BLUE, ALPHA };
using Masks = std::array<std::uint32_t, 4>;

// What parse_header learns about a picture. palette_offset is also where the headers and any
// trailing masks end. Palette entries are 3 bytes after a 12-byte header and 4 otherwise, and the
// masks stay zero for 8 bits or fewer.
struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool top_down = false;
  std::uint32_t bits = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t pixel_offset = 0;
  std::size_t palette_offset = 0;
  std::size_t palette_entry_size = 4;
  std::uint32_t colours_used = 0;  // 0: every colour the bit count can index
  Masks masks{};                   // for 16 and 32 bits per pixel
};

// Always eight upper-case digits after "0x", so 0x7c00 prints as "0x00007C00" in the mask error
// messages.
std::string hex(std::uint32_t value) {
  constexpr auto DIGITS = "0123456789ABCDEF"sv;
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) text += DIGITS[(value >> shift) & 0xf];
  return text;
}

// Every field read goes through here, so a read beyond the end of the bytes throws instead of
// running past them; fields are little-endian, low byte first.
std::uint32_t le16(std::string_view bytes, std::size_t at) {
  if (bytes.size() < at + 2) throw ImageError("BMP header is truncated");
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::uint32_t le32(std::string_view bytes, std::size_t at) {
  // Two bounded 16-bit reads, so a 32-bit field that is cut short also throws.
  return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

bool is_os2_v2(std::uint32_t header_size) {
  return header_size == OS2_SHORT_HEADER || header_size == OS2_HEADER;
}

// The OS/2 checks come first because numbers 3 and 4 mean other compressions there and must not
// reach the generic messages; OS/2 numbers above 4 are refused outright.
void check_compression(const Header& header, std::uint32_t header_size) {
  const std::uint32_t compression = header.compression;
  // OS/2 2.x gives numbers 3 and 4 other meanings, and has no masks.
  if (is_os2_v2(header_size) && compression == BI_BITFIELDS) {
    throw ImageError("BMP with OS/2 Huffman compression is not decoded");
  }
  if (is_os2_v2(header_size) && compression == BI_JPEG) {
    throw ImageError("BMP with OS/2 24-bit run-length compression is not decoded");
  }
  if (is_os2_v2(header_size) && compression > BI_JPEG) {
    throw ImageError("BMP compression " + std::to_string(compression) + " is not supported");
  }
  if (compression == BI_JPEG) throw ImageError("BMP with an embedded JPEG picture is not decoded");
  if (compression == BI_PNG) throw ImageError("BMP with an embedded PNG picture is not decoded");
  if (compression > BI_ALPHABITFIELDS) {
    throw ImageError("BMP compression " + std::to_string(compression) + " is not supported");
  }
  const std::uint32_t bits = header.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    throw ImageError("BMP bit count " + std::to_string(bits) + " is not supported");
  }
  // By here compression is 0, 1, 2, 3 or 6: plain pixels take any supported bit count, RLE8 only
  // 8, RLE4 only 4, and the two mask compressions only 16 or 32.
  const bool fits = compression == BI_RGB    ? true
                    : compression == BI_RLE8 ? bits == 8
                    : compression == BI_RLE4 ? bits == 4
                                             : bits == 16 || bits == 32;
  if (!fits) {
    throw ImageError("BMP compression " + std::to_string(compression) + " does not allow " +
                     std::to_string(bits) + " bits per pixel");
  }
  // decode_run_lengths always counts rows from the bottom, so a top-down run-length picture is
  // refused rather than flipped.
  if (header.top_down && (compression == BI_RLE8 || compression == BI_RLE4)) {
    throw ImageError("BMP with run-length compression cannot be stored top-down");
  }
}

// Non-contiguous and overlapping masks have no agreed meaning; no writer makes them.
void check_masks(const Masks& masks, std::uint32_t bits) {
  // seen collects the bits of the masks checked so far, to detect overlap; a zero mask is an
  // absent channel and is skipped.
  std::uint32_t seen = 0;
  for (std::uint32_t mask : masks) {
    if (mask == 0) continue;
    // At 16 bits a mask such as 0x10000 would select a bit the pixel does not have; at 32 bits
    // every mask fits.
    if (bits < 32 && mask >> bits != 0) {
      throw ImageError("BMP colour mask " + hex(mask) + " exceeds " + std::to_string(bits) +
                       " bits per pixel");
    }
    // Shifting out the trailing zeros leaves 2^k - 1 exactly when the mask is contiguous, and that
    // shares no bit with its successor: 0x03e0 gives 0x1f, and 0x1f & 0x20 is 0, while 0x0500
    // gives 5, and 5 & 6 is 4. The 64-bit type keeps 0xffffffff + 1 from wrapping to zero.
    const std::uint64_t shifted = mask >> std::countr_zero(mask);
    if ((shifted & (shifted + 1)) != 0) {
      throw ImageError("BMP colour mask " + hex(mask) + " is not contiguous");
    }
    if ((seen & mask) != 0) throw ImageError("BMP colour masks overlap");
    seen |= mask;
  }
}

// Reads the masks of 16- and 32-bit pixels; returns where the headers and masks end.
std::size_t read_masks(std::string_view bytes, std::uint32_t header_size, Header& header) {
  const std::size_t headers_end = FILE_HEADER_SIZE + header_size;
  Masks& masks = header.masks;
  if (header.compression == BI_BITFIELDS || header.compression == BI_ALPHABITFIELDS) {
    // After a 40-byte header the masks follow it; larger headers hold them.
    const bool following = header_size == INFO_HEADER;
    // A 40-byte header is followed by three masks, or four for compression 6, so the palette
    // starts at 54 + 12 = 66 or 54 + 16 = 70. A 52-byte header holds three masks and 56 bytes or
    // more hold four, and the palette then starts after the header.
    const std::size_t count = following ? (header.compression == BI_ALPHABITFIELDS ? 4 : 3)
                                        : (header_size >= RGBA_MASKS_HEADER ? 4 : 3);
    for (std::size_t i = 0; i < count; ++i) masks[i] = le32(bytes, MASKS_AT + 4 * i);
    check_masks(masks, header.bits);
    return following ? MASKS_AT + 4 * count : headers_end;
  }
  // Without masks from the header, 16-bit pixels hold 5 bits each of red, green and blue with the
  // top bit unused, and 32-bit pixels hold blue, green and red from the lowest byte; other bit
  // counts keep zero masks.
  if (header.bits == 16) masks = {0x7c00, 0x03e0, 0x001f, 0};
  if (header.bits == 32) {
    masks = {0xff0000, 0xff00, 0xff, 0};
    // The fourth byte is alpha only where the header says so; otherwise writers leave
    // anything there, often zero, and the picture is opaque.
    const bool alpha_field = header_size >= RGBA_MASKS_HEADER && header_size != OS2_HEADER;
    // The alpha field lies at 54 + 12 = 66. Only the exact mask 0xff000000 turns on alpha; any
    // other value there leaves the picture opaque.
    if (alpha_field && le32(bytes, MASKS_AT + 12) == 0xff000000) {
      masks[ALPHA] = 0xff000000;
    }
  }
  return headers_end;
}

Header parse_header(std::string_view bytes) {
  if (!bytes.starts_with("BM"sv)) throw ImageError("not a BMP picture");
  Header header;
  header.pixel_offset = le32(bytes, 10);
  const std::uint32_t header_size = le32(bytes, FILE_HEADER_SIZE);
  // The header size is the only version marker, so anything but the eight known sizes is refused
  // before any other field is read.
  if (header_size != CORE_HEADER && header_size != OS2_SHORT_HEADER && header_size != INFO_HEADER &&
      header_size != RGB_MASKS_HEADER && header_size != RGBA_MASKS_HEADER &&
      header_size != OS2_HEADER && header_size != V4_HEADER && header_size != V5_HEADER) {
    throw ImageError("BMP header size " + std::to_string(header_size) + " is not supported");
  }
  // From here every header field lies within bytes; masks that follow a 40-byte header are still
  // bounded by le32.
  if (bytes.size() < FILE_HEADER_SIZE + header_size) throw ImageError("BMP header is truncated");

  std::uint32_t planes = 0;
  // The 12-byte header holds unsigned 16-bit width and height at 18 and 20, so it cannot mark
  // top-down rows and needs only zero checks.
  if (header_size == CORE_HEADER) {
    header.width = le16(bytes, 18);
    header.height = le16(bytes, 20);
    planes = le16(bytes, 22);
    header.bits = le16(bytes, 24);
    header.palette_entry_size = 3;
    if (header.width == 0) throw ImageError("BMP header gives a width of 0");
  } else {
    // Newer headers hold signed 32-bit sizes: a negative height means rows are stored from the
    // top, and a width that is not positive is refused.
    const auto width = static_cast<std::int32_t>(le32(bytes, WIDTH_AT));
    const auto height = static_cast<std::int32_t>(le32(bytes, HEIGHT_AT));
    if (width <= 0) throw ImageError("BMP header gives a width of " + std::to_string(width));
    header.width = static_cast<std::uint32_t>(width);
    header.top_down = height < 0;
    // Unsigned negation: a height of -2^31 gives 2^31 rows.
    header.height = header.top_down ? 0u - static_cast<std::uint32_t>(height)
                                    : static_cast<std::uint32_t>(height);
    planes = le16(bytes, PLANES_AT);
    header.bits = le16(bytes, BITS_AT);
    // A 16-byte header ends at byte 14 + 16 = 30, exactly where the compression field would start,
    // so it keeps BI_RGB and a colours_used of 0.
    if (header_size > OS2_SHORT_HEADER) {
      header.compression = le32(bytes, COMPRESSION_AT);
      header.colours_used = le32(bytes, COLOURS_USED_AT);
    }
  }
  if (header.height == 0) throw ImageError("BMP header gives a height of 0");
  if (planes != 1) {
    throw ImageError("BMP header gives " + std::to_string(planes) + " colour planes instead of 1");
  }
  check_compression(header, header_size);
  header.palette_offset = read_masks(bytes, header_size, header);
  // This also keeps the palette room computed in Palette, pixel_offset minus palette_offset, from
  // wrapping below zero.
  if (header.pixel_offset < header.palette_offset) {
    throw ImageError("BMP pixel data offset " + std::to_string(header.pixel_offset) +
                     " lies inside the header");
  }
  return header;
}

// Built only for 1, 4 and 8 bits per pixel, so at most 2^8 = 256 entries, the size of colours_.
class Palette {
 public:
  Palette(std::string_view bytes, const Header& header) {
    const std::uint32_t capacity = std::uint32_t{1} << header.bits;
    // Entries beyond what the bit count can index are never used.
    count_ =
        header.colours_used == 0 || header.colours_used > capacity ? capacity : header.colours_used;
    // A palette cut short by the start of the pixel data keeps the entries before it.
    const std::size_t room =
        (header.pixel_offset - header.palette_offset) / header.palette_entry_size;
    // For example, an 8-bit picture with a 40-byte header and a pixel offset of 1078 has room for
    // (1078 - 54) / 4 = 256 entries, all it can index.
    if (room < count_) count_ = static_cast<std::uint32_t>(room);
    // The entries that are kept must still lie inside the file; a file that ends early is refused
    // rather than given a shorter palette.
    if (bytes.size() < header.palette_offset + count_ * header.palette_entry_size) {
      throw ImageError("BMP palette is truncated");
    }
    const char* entry = bytes.data() + header.palette_offset;
    for (std::uint32_t i = 0; i < count_; ++i, entry += header.palette_entry_size) {
      // Stored blue, green, red (and a reserved byte that is not alpha).
      colours_[i] = {static_cast<std::uint8_t>(entry[2]), static_cast<std::uint8_t>(entry[1]),
                     static_cast<std::uint8_t>(entry[0]), 255};
    }
  }

  // An index without a colour is damaged data, not black.
  const std::array<std::uint8_t, 4>& operator[](std::uint32_t index) const {
    // count_ may be below 2^bits after colours_used or the pixel offset shortened the palette, so
    // an index that the bit count allows can still be refused.
    if (index >= count_) {
      throw ImageError("BMP palette index " + std::to_string(index) + " is beyond the " +
                       std::to_string(count_) + " colours of the palette");
    }
    return colours_[index];
  }

 private:
  std::array<std::array<std::uint8_t, 4>, 256> colours_{};
  std::uint32_t count_ = 0;
};

// One channel of a masked pixel, scaled exactly to 8 bits: v of n bits becomes
// round(v * 255 / (2^n - 1)).
class MaskedChannel {
 public:
  // A zero mask marks a missing channel, which always reads as `absent`: 0 for colours and 255 for
  // alpha, as decode_rows passes them. Channels of up to 16 bits get a table of max_ + 1 entries,
  // 32 for a 5-bit channel; wider ones are scaled for each pixel.
  MaskedChannel(std::uint32_t mask, std::uint8_t absent) : mask_(mask), absent_(absent) {
    if (mask == 0) return;
    shift_ = static_cast<unsigned>(std::countr_zero(mask));
    max_ = mask >> shift_;
    if (max_ < (1u << 16)) {
      table_.resize(std::size_t{max_} + 1);
      for (std::uint32_t v = 0; v <= max_; ++v) table_[v] = scale(v);
    }
  }

  std::uint8_t operator()(std::uint32_t pixel) const {
    if (mask_ == 0) return absent_;
    const std::uint32_t value = (pixel & mask_) >> shift_;
    return table_.empty() ? scale(value) : table_[value];
  }

 private:
  // The maximum is odd, so the quotient never ends in exactly one half.
  std::uint8_t scale(std::uint32_t value) const {
    // Integer form of floor(v * 255 / max + 1/2): for a 5-bit channel, max 31, v = 16 gives (8160
    // + 31) / 62 = 132, and v = 31 gives 255. The 64-bit products keep 32-bit masks from
    // overflowing.
    return static_cast<std::uint8_t>((std::uint64_t{value} * 510 + max_) /
                                     (std::uint64_t{max_} * 2));
  }

  std::uint32_t mask_;
  std::uint8_t absent_;
  unsigned shift_ = 0;
  std::uint32_t max_ = 0;
  std::vector<std::uint8_t> table_;
};

// Read as unsigned, so bytes above 127 do not sign-extend when they are shifted or combined.
std::uint8_t byte_at(const char* bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

void put(std::uint8_t* out, const std::array<std::uint8_t, 4>& colour) {
  out[0] = colour[0];
  out[1] = colour[1];
  out[2] = colour[2];
  out[3] = colour[3];
}

void decode_rows(std::string_view data, const Header& header, const Palette* palette,
                 Image& image) {
  const std::uint64_t row_bits = std::uint64_t{header.width} * header.bits;
  // Stored rows are padded to whole 32-bit words: width 3 at 24 bits needs 72 bits, so row_bytes
  // is 9 and stride is (72 + 31) / 32 * 4 = 12.
  const std::uint64_t stride = (row_bits + 31) / 32 * 4;
  const std::uint64_t row_bytes = (row_bits + 7) / 8;
  // The padding of the last row may be missing: every pixel is still there.
  if (data.size() < row_bytes || (data.size() - row_bytes) / stride < header.height - 1) {
    throw ImageError("BMP pixel data is truncated");
  }
  image.rgba.resize(std::size_t{header.width} * header.height * 4);

  const MaskedChannel red(header.masks[RED], 0);
  const MaskedChannel green(header.masks[GREEN], 0);
  const MaskedChannel blue(header.masks[BLUE], 0);
  const MaskedChannel alpha(header.masks[ALPHA], 255);
  std::uint8_t any_alpha = 0;

  const std::size_t width = header.width;
  for (std::size_t row = 0; row < header.height; ++row) {
    const char* in = data.data() + row * stride;
    // Stored rows run from the bottom unless the header's height was negative, so the first stored
    // row lands in the last output row.
    const std::size_t out_row = header.top_down ? row : header.height - 1 - row;
    std::uint8_t* out = image.rgba.data() + out_row * width * 4;
    switch (header.bits) {
      case 1:
      case 4:
      case 8: {
        // Indices fill each byte from the high bits down: at 4 bits x = 0 uses shift 4 and x = 1
        // shift 0, and at 1 bit x = 0 uses shift 7. palette is never null here, since decode_bmp
        // builds one for every bit count up to 8.
        const unsigned per_byte = 8 / header.bits;
        const std::uint32_t index_mask = (1u << header.bits) - 1;
        for (std::size_t x = 0; x < width; ++x, out += 4) {
          const unsigned shift = 8 - header.bits * (x % per_byte + 1);
          put(out, (*palette)[(byte_at(in, x / per_byte) >> shift) & index_mask]);
        }
        break;
      }
      // 24-bit pixels are stored blue, green, red, and they are always opaque.
      case 24:
        for (std::size_t x = 0; x < width; ++x, out += 4, in += 3) {
          out[0] = byte_at(in, 2);
          out[1] = byte_at(in, 1);
          out[2] = byte_at(in, 0);
          out[3] = 255;
        }
        break;
      // 16 and 32 bits: the pixel is put together little-endian from 2 or 4 bytes and split by the
      // masks, whether they came from the header or from read_masks.
      default:
        for (std::size_t x = 0; x < width; ++x, out += 4) {
          std::uint32_t pixel = byte_at(in, 0) | std::uint32_t{byte_at(in, 1)} << 8;
          if (header.bits == 32) {
            pixel |= std::uint32_t{byte_at(in, 2)} << 16 | std::uint32_t{byte_at(in, 3)} << 24;
          }
          in += header.bits / 8;
          out[0] = red(pixel);
          out[1] = green(pixel);
          out[2] = blue(pixel);
          out[3] = alpha(pixel);
          // any_alpha stays 0 only when every pixel's alpha is 0.
          any_alpha |= out[3];
        }
        break;
    }
  }
  // Some writers declare an alpha channel and leave it zero everywhere; a picture that shows
  // nothing at all is no useful marker, so such a picture is read as opaque.
  if (header.masks[ALPHA] != 0 && any_alpha == 0) {
    for (std::size_t at = 3; at < image.rgba.size(); at += 4) image.rgba[at] = 255;
  }
}

// Pixels that the stream skips (delta, early end of line or bitmap) stay transparent. A
// run that leaves its row or the picture is damaged data, not clipped.
void decode_run_lengths(std::string_view data, const Header& header, const Palette& palette,
                        Image& image) {
  // resize fills with zeros, so pixels the stream never writes keep an alpha of 0.
  image.rgba.resize(std::size_t{header.width} * header.height * 4);
  const bool rle4 = header.compression == BI_RLE4;
  const std::uint32_t width = header.width;
  const std::uint32_t height = header.height;
  // at is the read position in data; the current pixel (x, y), with y = 0, is written to output
  // row height - 1.
  std::size_t at = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;  // counted from the bottom row

  auto next = [&]() -> std::uint8_t {
    if (at >= data.size()) {
      throw ImageError("BMP run-length data ends without an end-of-bitmap marker");
    }
    return static_cast<std::uint8_t>(data[at++]);
  };
  // Claims `count` pixels at the current position and returns the first.
  auto claim = [&](std::uint32_t count) -> std::uint8_t* {
    // y may equal height after an end of line or delta on the top row, so a write there is refused
    // here.
    if (y >= height) throw ImageError("BMP run-length data runs past the last row");
    // x never exceeds width, so width - x cannot wrap.
    if (count > width - x) throw ImageError("BMP run-length data runs past the end of a row");
    std::uint8_t* out =
        image.rgba.data() + ((std::size_t{height} - 1 - y) * width + x) * std::size_t{4};
    x += count;
    return out;
  };

  for (;;) {
    const std::uint8_t count = next();
    const std::uint8_t value = next();
    if (count > 0) {
      std::uint8_t* out = claim(count);
      // In RLE4 the value byte holds two indices, high nibble first, which alternate along the
      // run; in RLE8 the run repeats one index. The second index is looked up only for runs longer
      // than one, so the unused low nibble of a one-pixel run is never checked against the
      // palette.
      const auto& first = palette[rle4 ? value >> 4 : value];
      const auto& second = rle4 && count > 1 ? palette[value & 0xf] : first;
      for (std::uint32_t i = 0; i < count; ++i, out += 4) put(out, i % 2 == 0 ? first : second);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        // An end of line on the top row moves y to height, which is allowed; a second one would go
        // past the last row.
        if (y >= height) throw ImageError("BMP run-length data runs past the last row");
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2: {  // delta
        const std::uint8_t right = next();
        const std::uint8_t up = next();
        // Both offsets are bounded, so x stays at most width and y at most height.
        if (right > width - x) throw ImageError("BMP run-length data runs past the end of a row");
        if (up > height - y) throw ImageError("BMP run-length data runs past the last row");
        x += right;
        y += up;
        break;
      }
      default: {  // absolute run, padded to an even number of bytes
        // Absolute runs hold `value` pixels, two per byte in RLE4, and take whole 16-bit words: 5
        // RLE4 pixels use 3 bytes padded to 4, and 3 RLE8 pixels use 3 bytes padded to 4. Values
        // 0, 1 and 2 are escapes, so value is at least 3 here.
        const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
        const std::size_t padded = bytes + bytes % 2;
        // at never passes data.size(), so the subtraction cannot wrap.
        if (data.size() - at < padded) {
          throw ImageError("BMP run-length data ends without an end-of-bitmap marker");
        }
        std::uint8_t* out = claim(value);
        const char* in = data.data() + at;
        for (std::uint32_t i = 0; i < value; ++i, out += 4) {
          const std::uint8_t byte = byte_at(in, rle4 ? i / 2 : i);
          put(out, palette[rle4 ? (i % 2 == 0 ? byte >> 4 : byte & 0xf) : byte]);
        }
        at += padded;
        break;
      }
    }
  }
}

}  // namespace

// Runs the full header check, so an unsupported compression or bit count throws here as well,
// though no pixels are read.
ImageSize bmp_size(std::string_view bytes) {
  const Header header = parse_header(bytes);
  return ImageSize{header.width, header.height};
}

Image decode_bmp(std::string_view bytes, std::uint64_t max_pixels) {
  const Header header = parse_header(bytes);
  const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
  // Checked before the palette and pixel data are touched, so an oversized picture is refused
  // without any decoding.
  if (pixels > max_pixels) {
    throw ImageError("BMP image has more than " + std::to_string(max_pixels) + " pixels");
  }
  // rgba needs 4 bytes per pixel, and this check keeps width * height * 4 within size_t.
  if (pixels > std::numeric_limits<std::size_t>::max() / 4) {
    throw ImageError("BMP image is too large for memory");
  }
  const bool indexed = header.bits <= 8;
  // Run-length pictures always have 4 or 8 bits per pixel, so the *palette below holds a value
  // whenever they reach it.
  const std::optional<Palette> palette =
      indexed ? std::optional<Palette>(std::in_place, bytes, header) : std::nullopt;
  // Checked before substr, which needs an offset no greater than the size.
  if (header.pixel_offset > bytes.size()) {
    throw ImageError("BMP pixel data offset " + std::to_string(header.pixel_offset) +
                     " lies beyond the end of the file");
  }
  const std::string_view data = bytes.substr(header.pixel_offset);
  Image image{header.width, header.height, {}};
  if (header.compression == BI_RLE8 || header.compression == BI_RLE4) {
    decode_run_lengths(data, header, *palette, image);
  } else {
    decode_rows(data, header, palette ? &*palette : nullptr, image);
  }
  return image;
}

}  // namespace stylvane::images
