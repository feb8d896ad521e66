#include "images/tiff.hpp"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace stylvane::images {
namespace {

// The largest single allocation libtiff may make: one RGBA frame of a 50-megapixel picture,
// which holds the largest strip or tile of 8-bit RGBA samples such a picture can have. With
// the picture itself, decoding holds about two frames at most.
constexpr tmsize_t MAX_LIBRARY_ALLOCATION = tmsize_t{50'000'000} * 4;

// The picture's bytes as a file for libtiff, and the first error libtiff reported.
struct Source {
  std::string_view bytes;
  std::uint64_t position = 0;
  std::string error;
};

tmsize_t read_bytes(thandle_t handle, void* buffer, tmsize_t size) {
  auto* source = static_cast<Source*>(handle);
  if (size < 0) return -1;
  const std::uint64_t left =
      source->position < source->bytes.size() ? source->bytes.size() - source->position : 0;
  const std::uint64_t count = std::min(left, static_cast<std::uint64_t>(size));
  if (count > 0) std::memcpy(buffer, source->bytes.data() + source->position, count);
  source->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t write_bytes(thandle_t, void*, tmsize_t) {
  return -1;
}

// Offsets arrive as unsigned numbers: a negative one wraps around, as libtiff passes it.
toff_t seek(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<Source*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) {
    base = source->position;
  } else if (whence == SEEK_END) {
    base = source->bytes.size();
  } else if (whence != SEEK_SET) {
    return static_cast<toff_t>(-1);
  }
  const std::uint64_t position = base + offset;
  if (position > static_cast<std::uint64_t>(INT64_MAX)) return static_cast<toff_t>(-1);
  source->position = position;
  return position;
}

int close_file(thandle_t) {
  return 0;
}

toff_t file_size(thandle_t handle) {
  return static_cast<Source*>(handle)->bytes.size();
}

// No mapping: libtiff then reads through read_bytes, which never passes the buffer's end.
int map_file(thandle_t, void**, toff_t*) {
  return 0;
}

void unmap_file(thandle_t, void*, toff_t) {}

// Returning 1 keeps libtiff from calling its global handlers, which print to stderr.
int keep_first_error(TIFF*, void* user_data, const char* module, const char* format,
                     va_list arguments) {
  auto* source = static_cast<Source*>(user_data);
  if (source->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    source->error = module && *module ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;
}

int ignore_warning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct TiffDeleter {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffDeleter>;

// Any error libtiff reports makes the picture unreadable, even where libtiff itself carries
// on (it reports a bad tag value, for one, and goes on without the tag).
void check(const Source& source, const char* what) {
  if (!source.error.empty()) throw ImageError(std::string(what) + ": " + source.error);
}

// Opens the picture and reads its first directory.
Tiff open_tiff(Source& source) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) throw ImageError("cannot create TIFF options: out of memory");
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MAX_LIBRARY_ALLOCATION);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_first_error, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignore_warning, nullptr);
  // "m": no memory mapping.
  Tiff tiff(TIFFClientOpenExt("picture", "rm", &source, read_bytes, write_bytes, seek, close_file,
                              file_size, map_file, unmap_file, options.get()));
  check(source, "cannot read TIFF header");
  // libtiff opens a file whose first directory offset is 0 as one without pictures: no error.
  if (!tiff) throw ImageError("cannot read TIFF header: the file holds no picture");
  return tiff;
}

ImageSize read_size(TIFF* tiff) {
  ImageSize size;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &size.width) != 1 ||
      TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &size.height) != 1 || size.width == 0 ||
      size.height == 0) {
    throw ImageError("cannot read TIFF header: the picture has no pixels");
  }
  return size;
}

struct RgbaReader {
  TIFFRGBAImage image{};
  bool begun = false;
  RgbaReader() = default;
  RgbaReader(const RgbaReader&) = delete;
  RgbaReader& operator=(const RgbaReader&) = delete;
  ~RgbaReader() {
    if (begun) TIFFRGBAImageEnd(&image);
  }
};

// c = round(c * 255 / a), at most 255; where a is 0 the colour is lost.
void unpremultiply(std::vector<std::uint8_t>& rgba) {
  for (std::size_t at = 0; at + 4 <= rgba.size(); at += 4) {
    const unsigned alpha = rgba[at + 3];
    if (alpha == 255) continue;
    for (std::size_t i = 0; i < 3; ++i) {
      rgba[at + i] = alpha == 0 ? 0
                                : static_cast<std::uint8_t>(
                                      std::min((rgba[at + i] * 255u + alpha / 2) / alpha, 255u));
    }
  }
}

// Where the channels of one pixel lie in 8-bit contiguous samples.
struct Layout {
  std::uint16_t samples = 0;
  bool grey = false;
  bool alpha = false;  // the sample after the colour is alpha
};

void copy_pixels(const std::uint8_t* from, std::uint8_t* to, std::uint32_t count,
                 const Layout& layout) {
  const std::size_t colours = layout.grey ? 1 : 3;
  for (std::uint32_t i = 0; i < count; ++i, from += layout.samples, to += 4) {
    to[0] = from[0];
    to[1] = layout.grey ? from[0] : from[1];
    to[2] = layout.grey ? from[0] : from[2];
    to[3] = layout.alpha ? from[colours] : 255;
  }
}

// 8-bit contiguous RGB or grey samples, stored top row first, read without the RGBA
// interface, which premultiplies unassociated alpha and so loses colour where alpha is small.
bool reads_directly(TIFF* tiff, const TIFFRGBAImage& rgba, Layout& layout) {
  std::uint16_t photometric = 0;
  std::uint16_t bits = 0;
  std::uint16_t planar = 0;
  std::uint16_t format = 0;
  std::uint16_t orientation = 0;
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1 ||
      (photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_MINISBLACK)) {
    return false;
  }
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  if (bits != 8 || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT ||
      orientation != ORIENTATION_TOPLEFT) {
    return false;
  }
  layout.samples = rgba.samplesperpixel;
  layout.grey = photometric == PHOTOMETRIC_MINISBLACK;
  // The RGBA interface has already decided which extra sample, if any, is alpha.
  layout.alpha = rgba.alpha != 0;
  const std::uint16_t needed = (layout.grey ? 1 : 3) + (layout.alpha ? 1 : 0);
  return layout.samples >= needed;
}

bool read_strips(TIFF* tiff, Image& image, const Layout& layout) {
  std::uint32_t rows_per_strip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  rows_per_strip = std::clamp<std::uint32_t>(rows_per_strip, 1, image.height);
  const std::size_t row_bytes = std::size_t{image.width} * layout.samples;
  std::vector<std::uint8_t> strip(row_bytes * rows_per_strip);
  for (std::uint32_t top = 0; top < image.height; top += rows_per_strip) {
    const std::uint32_t rows = std::min(rows_per_strip, image.height - top);
    const auto size = static_cast<tmsize_t>(row_bytes * rows);
    if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, top, 0), strip.data(), size) != size) {
      return false;
    }
    for (std::uint32_t row = 0; row < rows; ++row) {
      copy_pixels(strip.data() + row * row_bytes,
                  image.rgba.data() + (std::size_t{top} + row) * image.width * 4, image.width,
                  layout);
    }
  }
  return true;
}

bool read_tiles(TIFF* tiff, Image& image, const Layout& layout) {
  std::uint32_t tile_width = 0;
  std::uint32_t tile_height = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_height);
  if (tile_width == 0 || tile_height == 0) return false;
  const std::size_t row_bytes = std::size_t{tile_width} * layout.samples;
  std::vector<std::uint8_t> tile(row_bytes * tile_height);
  const auto size = static_cast<tmsize_t>(tile.size());
  for (std::uint32_t top = 0; top < image.height; top += tile_height) {
    for (std::uint32_t left = 0; left < image.width; left += tile_width) {
      if (TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, left, top, 0, 0), tile.data(), size) !=
          size) {
        return false;
      }
      // Tiles on the right and bottom edges reach past the picture.
      const std::uint32_t rows = std::min(tile_height, image.height - top);
      const std::uint32_t columns = std::min(tile_width, image.width - left);
      for (std::uint32_t row = 0; row < rows; ++row) {
        copy_pixels(tile.data() + row * row_bytes,
                    image.rgba.data() + ((std::size_t{top} + row) * image.width + left) * 4,
                    columns, layout);
      }
    }
  }
  return true;
}

// The RGBA interface writes one 32-bit word a pixel into the picture's own buffer; each word
// is then rewritten in place as the bytes R, G, B, A.
bool read_through_rgba_interface(TIFFRGBAImage& rgba, Image& image) {
  rgba.req_orientation = ORIENTATION_TOPLEFT;
  auto* raster = reinterpret_cast<std::uint32_t*>(image.rgba.data());
  if (TIFFRGBAImageGet(&rgba, raster, image.width, image.height) != 1) return false;
  for (std::size_t at = 0; at + 4 <= image.rgba.size(); at += 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, image.rgba.data() + at, 4);
    image.rgba[at] = static_cast<std::uint8_t>(TIFFGetR(word));
    image.rgba[at + 1] = static_cast<std::uint8_t>(TIFFGetG(word));
    image.rgba[at + 2] = static_cast<std::uint8_t>(TIFFGetB(word));
    image.rgba[at + 3] = static_cast<std::uint8_t>(TIFFGetA(word));
  }
  return true;
}

}  // namespace

ImageSize tiff_size(std::string_view bytes) {
  Source source{bytes, 0, {}};
  Tiff tiff = open_tiff(source);
  return read_size(tiff.get());
}

Image decode_tiff(std::string_view bytes, std::uint64_t max_pixels) {
  Source source{bytes, 0, {}};
  Tiff tiff = open_tiff(source);
  const ImageSize size = read_size(tiff.get());
  const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
  if (pixels > max_pixels) {
    throw ImageError("TIFF image has more than " + std::to_string(max_pixels) + " pixels");
  }
  char message[1024] = {};
  if (TIFFRGBAImageOK(tiff.get(), message) != 1) {
    check(source, "cannot decode TIFF");
    throw ImageError(std::string("cannot decode TIFF: ") + message);
  }
  // libtiff holds one decoded strip or tile (of each plane) beside the picture: refusing a
  // larger one now spares allocating the picture first.
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t samples = 1;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  const std::uint64_t piece =
      (TIFFIsTiled(tiff.get()) ? TIFFTileSize64(tiff.get()) : TIFFStripSize64(tiff.get())) *
      (planar == PLANARCONFIG_SEPARATE ? samples : 1);
  check(source, "cannot decode TIFF");
  if (piece > static_cast<std::uint64_t>(MAX_LIBRARY_ALLOCATION)) {
    throw ImageError("cannot decode TIFF: a strip or tile of " + std::to_string(piece) +
                     " bytes is larger than the limit of " +
                     std::to_string(MAX_LIBRARY_ALLOCATION) + " bytes");
  }
  RgbaReader reader;
  if (TIFFRGBAImageBegin(&reader.image, tiff.get(), 1, message) != 1) {
    check(source, "cannot decode TIFF");
    throw ImageError(std::string("cannot decode TIFF: ") + message);
  }
  reader.begun = true;
  Image image{size.width, size.height, {}};
  image.rgba.resize(pixels * 4);
  Layout layout;
  bool premultiplied = reader.image.alpha == EXTRASAMPLE_ASSOCALPHA;
  bool read = false;
  if (reads_directly(tiff.get(), reader.image, layout)) {
    read = TIFFIsTiled(tiff.get()) ? read_tiles(tiff.get(), image, layout)
                                   : read_strips(tiff.get(), image, layout);
  } else {
    read = read_through_rgba_interface(reader.image, image);
    // The interface premultiplies unassociated alpha of RGB samples (and only of those).
    premultiplied = premultiplied || (reader.image.alpha == EXTRASAMPLE_UNASSALPHA &&
                                      reader.image.photometric == PHOTOMETRIC_RGB);
  }
  check(source, "cannot decode TIFF");
  if (!read) throw ImageError("cannot decode TIFF: the pixel data cannot be read");
  if (premultiplied) unpremultiply(image.rgba);
  return image;
}

}  // namespace stylvane::images
