/*
 * Wraps libspng to encode RGBA images as PNG in memory and to read a PNG's size or pixels.
 * Decoders come from open_decoder, which attaches the input buffer and caps ancillary chunk sizes.
 * decode_png then sets per-dimension limits, reads the header, checks the area against max_pixels,
 * sizes the output from libspng, decodes with tRNS applied and reads the remaining chunks. Each
 * libspng failure becomes an ImageError holding spng_strerror's text.
 */
#include "images/png.hpp"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace stylvane::images {
namespace {

// Bounds for ancillary chunks (text, profiles): a compressed text chunk must not expand
// into gigabytes.
constexpr std::size_t MAX_CHUNK_BYTES = std::size_t{1} << 26;
constexpr std::size_t MAX_CHUNK_CACHE_BYTES = std::size_t{1} << 26;
// The largest width or height that the PNG format allows.
constexpr std::uint64_t MAX_PNG_DIMENSION = 0x7fffffff;

struct ContextDeleter {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

struct BufferDeleter {
  void operator()(void* buffer) const { std::free(buffer); }
};

void check(int error, const char* what) {
  if (error != SPNG_OK) {
    throw ImageError(std::string(what) + ": " + spng_strerror(error));
  }
}

// Flags 0 make a decoder; encode_png passes SPNG_CTX_ENCODER.
Context new_context(int flags) {
  Context context(spng_ctx_new(flags));
  if (!context) throw ImageError("cannot create a PNG context: out of memory");
  return context;
}

Context open_decoder(std::string_view png) {
  Context context = new_context(0);
  check(spng_set_png_buffer(context.get(), png.data(), png.size()), "cannot read PNG");
  check(spng_set_chunk_limits(context.get(), MAX_CHUNK_BYTES, MAX_CHUNK_CACHE_BYTES),
        "cannot read PNG");
  return context;
}

}  // namespace

std::string encode_png(const Image& image) {
  if (image.width == 0 || image.height == 0) throw ImageError("cannot encode an empty image");
  // Multiplied in 64 bits: 65536 x 65536 x 4 is 2^34, which would wrap in 32 bits.
  if (image.rgba.size() != std::uint64_t{image.width} * image.height * 4) {
    throw ImageError("cannot encode PNG: pixel buffer does not match the image size");
  }
  Context context = new_context(SPNG_CTX_ENCODER);
  check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), "cannot encode PNG");
  // Level 9 trades encoding time for the smallest output.
  check(spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, 9), "cannot encode PNG");
  spng_ihdr ihdr{};
  ihdr.width = image.width;
  ihdr.height = image.height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  check(spng_set_ihdr(context.get(), &ihdr), "cannot encode PNG");
  check(spng_encode_image(context.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG,
                          SPNG_ENCODE_FINALIZE),
        "cannot encode PNG");
  std::size_t size = 0;
  int error = SPNG_OK;
  // The caller owns the buffer libspng returns; BufferDeleter releases it with std::free once it
  // is copied into the string.
  std::unique_ptr<void, BufferDeleter> buffer(spng_get_png_buffer(context.get(), &size, &error));
  check(error, "cannot encode PNG");
  if (!buffer) throw ImageError("cannot encode PNG: no output");
  return std::string(static_cast<const char*>(buffer.get()), size);
}

ImageSize png_size(std::string_view png) {
  Context context = open_decoder(png);
  spng_ihdr ihdr{};
  check(spng_get_ihdr(context.get(), &ihdr), "cannot read PNG header");
  return ImageSize{ihdr.width, ihdr.height};
}

Image decode_png(std::string_view png, std::uint64_t max_pixels) {
  Context context = open_decoder(png);
  // Refuses oversized dimensions while the header is read, before any allocation.
  auto limit =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(max_pixels, 1, MAX_PNG_DIMENSION));
  check(spng_set_image_limits(context.get(), limit, limit), "cannot read PNG");
  spng_ihdr ihdr{};
  int error = spng_get_ihdr(context.get(), &ihdr);
  // Dimension-limit errors and an oversized area get the same message, so callers see one reason.
  if (error == SPNG_EUSER_WIDTH || error == SPNG_EUSER_HEIGHT ||
      (error == SPNG_OK && std::uint64_t{ihdr.width} * ihdr.height > max_pixels)) {
    throw ImageError("PNG image has more than " + std::to_string(max_pixels) + " pixels");
  }
  check(error, "cannot read PNG header");
  std::size_t size = 0;
  // The RGBA8 output size comes from libspng and the header, never from a separate calculation
  // here.
  check(spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size), "cannot decode PNG");
  Image image{ihdr.width, ihdr.height, {}};
  image.rgba.resize(size);
  check(spng_decode_image(context.get(), image.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS),
        "cannot decode PNG");
  // Reads on to the end so that a damaged checksum or a missing end chunk is noticed.
  check(spng_decode_chunks(context.get()), "cannot decode PNG");
  return image;
}

}  // namespace stylvane::images
