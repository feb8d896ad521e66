#include "images/jpeg.hpp"

#include <turbojpeg.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stylvane::images {
namespace {

struct HandleDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

struct Header {
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colourspace = 0;
};

const unsigned char* data_of(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Every failure counts, a warning (TJERR_WARNING) as much as a fatal error: libjpeg-turbo only
// warns about a truncated or corrupt stream and fills what it could not decode with grey.
[[noreturn]] void fail(tjhandle handle, const char* what) {
  throw ImageError(std::string(what) + ": " + tjGetErrorStr2(handle));
}

Handle new_decompressor() {
  Handle handle(tjInitDecompress());
  if (!handle) {
    throw ImageError(std::string("cannot create a JPEG decompressor: ") + tjGetErrorStr2(nullptr));
  }
  return handle;
}

Header read_header(tjhandle handle, std::string_view jpeg) {
  Header header;
  if (tjDecompressHeader3(handle, data_of(jpeg), jpeg.size(), &header.width, &header.height,
                          &header.subsampling, &header.colourspace) != 0) {
    fail(handle, "cannot read JPEG header");
  }
  // A stream of tables only (no frame) is accepted by the library and leaves the size unset.
  if (header.width <= 0 || header.height <= 0) {
    throw ImageError("cannot read JPEG header: the stream holds no picture");
  }
  return header;
}

// Walks the marker segments before the first scan, where libjpeg looks for the same marker.
bool has_adobe_marker(std::string_view jpeg) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
  constexpr unsigned APP14 = 0xee;
  constexpr unsigned SOS = 0xda;
  constexpr unsigned EOI = 0xd9;
  std::size_t at = 2;  // after SOI
  while (at + 4 <= jpeg.size() && byte(at) == 0xff) {
    const unsigned marker = byte(at + 1);
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    if (marker == SOS || marker == EOI) return false;
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // TEM, RSTn: no length
      at += 2;
      continue;
    }
    const std::size_t length = std::size_t{byte(at + 2)} << 8 | byte(at + 3);
    if (length < 2) return false;
    const std::string_view body = jpeg.substr(at + 4, length - 2);
    if (marker == APP14 && body.size() >= 12 && body.substr(0, 5) == "Adobe") return true;
    at += 2 + length;
  }
  return false;
}

// The paper left free by one colour ink and by the black ink, as a channel value; each argument
// is the paper free of that ink alone (255 - ink).
std::uint8_t free_of_both(unsigned free_of_colour, unsigned free_of_black) {
  return static_cast<std::uint8_t>((free_of_colour * free_of_black + 127) / 255);
}

// Converts CMYK pixels to RGBA in place. A CMYK JPEG without an Adobe segment stores the amount
// of each ink, 0 for none and 255 for full coverage. Adobe applications mark their files with an
// APP14 "Adobe" segment and store every value inverted, 255 for no ink; libjpeg hands both on
// unchanged. Red is then (255 - C) x (255 - K) / 255 on the true ink amounts, rounded, and so on.
void cmyk_to_rgba(std::vector<std::uint8_t>& pixels, bool inverted) {
  for (std::size_t at = 0; at + 4 <= pixels.size(); at += 4) {
    unsigned free_of[4];
    for (std::size_t i = 0; i < 4; ++i) {
      free_of[i] = inverted ? pixels[at + i] : 255u - pixels[at + i];
    }
    pixels[at] = free_of_both(free_of[0], free_of[3]);
    pixels[at + 1] = free_of_both(free_of[1], free_of[3]);
    pixels[at + 2] = free_of_both(free_of[2], free_of[3]);
    pixels[at + 3] = 255;
  }
}

}  // namespace

ImageSize jpeg_size(std::string_view bytes) {
  Handle handle = new_decompressor();
  const Header header = read_header(handle.get(), bytes);
  return ImageSize{static_cast<std::uint32_t>(header.width),
                   static_cast<std::uint32_t>(header.height)};
}

Image decode_jpeg(std::string_view bytes, std::uint64_t max_pixels) {
  Handle handle = new_decompressor();
  const Header header = read_header(handle.get(), bytes);
  const auto width = static_cast<std::uint32_t>(header.width);
  const auto height = static_cast<std::uint32_t>(header.height);
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > max_pixels) {
    throw ImageError("JPEG image has more than " + std::to_string(max_pixels) + " pixels");
  }
  const bool cmyk = header.colourspace == TJCS_CMYK || header.colourspace == TJCS_YCCK;
  // CMYK takes four bytes a pixel like RGBA: both are decoded straight into the picture.
  Image image{width, height, {}};
  image.rgba.resize(pixels * 4);
  // Without a limit, a progressive stream of thousands of scans takes very long to decode.
  const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  if (tjDecompress2(handle.get(), data_of(bytes), bytes.size(), image.rgba.data(), header.width, 0,
                    header.height, cmyk ? TJPF_CMYK : TJPF_RGBA, flags) != 0) {
    fail(handle.get(), "cannot decode JPEG");
  }
  if (cmyk) cmyk_to_rgba(image.rgba, has_adobe_marker(bytes));
  return image;
}

}  // namespace stylvane::images
