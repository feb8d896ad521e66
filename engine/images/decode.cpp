/*
 * Tells picture formats apart by their leading signature bytes and sends each to its own reader.
 * identify maps the bytes to a Format, or throws when nothing matches. read_header then asks the
 * matching reader only for the picture size, and decode_first_frame passes the bytes to the
 * matching decoder. Formats that are recognised but not decoded come back as Format::OTHER:
 * read_header returns them without a size, while decode_first_frame refuses them.
 */
#include "images/decode.hpp"

#include <array>

#include "images/bmp.hpp"
#include "images/gif.hpp"
#include "images/jpeg.hpp"
#include "images/png.hpp"
#include "images/tiff.hpp"
#include "images/webp.hpp"

namespace stylvane::images {
namespace {

using namespace std::literals;

// The length is checked first, so bytes too short for the signature simply fail to match instead
// of reaching substr with a start beyond their end.
bool starts_with_at(std::string_view bytes, std::size_t at, std::string_view signature) {
  return bytes.size() >= at + signature.size() && bytes.substr(at, signature.size()) == signature;
}

// Signatures of formats that are recognised but not decoded: naming them lets a caller tell
// a picture of the wrong kind from bytes that are no picture at all.
constexpr std::array FOREIGN_SIGNATURES{
    "\x00\x00\x01\x00"sv,                // Windows icon
    "\x00\x00\x02\x00"sv,                // Windows cursor
    "8BPS"sv,                            // Photoshop
    "qoif"sv,                            // QOI
    "\x00\x00\x00\x0cjP  \r\n\x87\n"sv,  // JPEG 2000
    "\xff\x4f\xff\x51"sv,                // JPEG 2000 codestream
    "\xff\x0a"sv,                        // JPEG XL codestream
    "\x00\x00\x00\x0cJXL \r\n\x87\n"sv,  // JPEG XL container
    "gimp xcf"sv,                        // GIMP
};

// Every decoded format is tried before the foreign signatures. TIFF is matched in both byte
// orders, "II" for little-endian and "MM" for big-endian, with 42 ('*') for classic TIFF and 43
// ('+') for BigTIFF.
Format identify(std::string_view bytes) {
  if (starts_with_at(bytes, 0, "\x89PNG\r\n\x1a\n"sv)) return Format::PNG;
  if (starts_with_at(bytes, 0, "\xff\xd8\xff"sv)) return Format::JPEG;
  if (starts_with_at(bytes, 0, "GIF87a"sv) || starts_with_at(bytes, 0, "GIF89a"sv)) {
    return Format::GIF;
  }
  if (starts_with_at(bytes, 0, "II*\0"sv) || starts_with_at(bytes, 0, "MM\0*"sv) ||
      starts_with_at(bytes, 0, "II+\0"sv) || starts_with_at(bytes, 0, "MM\0+"sv)) {
    return Format::TIFF;
  }
  // A RIFF container keeps its size in bytes 4 to 7, so the form type is compared at byte 8.
  if (starts_with_at(bytes, 0, "RIFF"sv) && starts_with_at(bytes, 8, "WEBP"sv)) {
    return Format::WEBP;
  }
  if (starts_with_at(bytes, 0, "BM"sv)) return Format::BMP;
  for (std::string_view signature : FOREIGN_SIGNATURES) {
    if (starts_with_at(bytes, 0, signature)) return Format::OTHER;
  }
  // ISO base media files (AVIF, HEIF): a "ftyp" box first.
  if (starts_with_at(bytes, 4, "ftyp"sv)) return Format::OTHER;
  throw ImageError("not a picture of any known format");
}

}  // namespace

Header read_header(std::string_view bytes) {
  // The size stays value-initialised when the format is OTHER.
  Header header{identify(bytes), {}};
  switch (header.format) {
    case Format::PNG:
      header.size = png_size(bytes);
      break;
    case Format::JPEG:
      header.size = jpeg_size(bytes);
      break;
    case Format::BMP:
      header.size = bmp_size(bytes);
      break;
    case Format::GIF:
      header.size = gif_size(bytes);
      break;
    case Format::TIFF:
      header.size = tiff_size(bytes);
      break;
    case Format::WEBP:
      header.size = webp_size(bytes);
      break;
    case Format::OTHER:
      break;
  }
  return header;
}

Image decode_first_frame(std::string_view bytes, std::uint64_t max_pixels) {
  switch (identify(bytes)) {
    case Format::PNG:
      return decode_png(bytes, max_pixels);
    case Format::JPEG:
      return decode_jpeg(bytes, max_pixels);
    case Format::BMP:
      return decode_bmp(bytes, max_pixels);
    case Format::GIF:
      return decode_gif(bytes, max_pixels);
    case Format::TIFF:
      return decode_tiff(bytes, max_pixels);
    case Format::WEBP:
      return decode_webp(bytes, max_pixels);
    case Format::OTHER:
      break;
  }
  // Reached only for Format::OTHER; bytes that match no signature have already thrown in identify.
  throw ImageError("pictures of this format are not decoded");
}

}  // namespace stylvane::images
