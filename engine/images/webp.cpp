#include "images/webp.hpp"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <string>

namespace stylvane::images {
namespace {

using namespace std::literals;

struct DemuxerDeleter {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxerDeleter>;

// A frame of a demuxed animation, released with the object.
struct Frame {
  WebPIterator iterator{};
  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame() { WebPDemuxReleaseIterator(&iterator); }
};

const char* status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK:
      return "no error";
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported feature";
    case VP8_STATUS_SUSPENDED:
      return "suspended";
    case VP8_STATUS_USER_ABORT:
      return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "not enough data";
  }
  return "unknown error";
}

void check(VP8StatusCode status, const char* what) {
  if (status != VP8_STATUS_OK) throw ImageError(std::string(what) + ": " + status_text(status));
}

const std::uint8_t* data_of(std::string_view bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

WebPBitstreamFeatures read_features(std::string_view bytes) {
  // libwebp also takes a bare bitstream without its container; a picture file has one.
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF"sv || bytes.substr(8, 4) != "WEBP"sv) {
    throw ImageError("not a WebP picture");
  }
  WebPBitstreamFeatures features{};
  check(WebPGetFeatures(data_of(bytes), bytes.size(), &features), "cannot read WebP header");
  return features;
}

// Decodes a still bitstream as RGBA into `rgba`, whose rows lie `stride` bytes apart and of
// which `size` bytes may be written. libwebp refuses a bitstream larger than that.
void decode_into(const std::uint8_t* data, std::size_t data_size, std::uint8_t* rgba,
                 std::size_t stride, std::size_t size) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw ImageError("cannot decode WebP: library mismatch");
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = rgba;
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = size;
  const VP8StatusCode status = WebPDecode(data, data_size, &config);
  WebPFreeDecBuffer(&config.output);
  check(status, "cannot decode WebP");
}

// The first frame of an animation, composed on a transparent canvas as the library's
// animation decoder does (its background colour ignored). That decoder is not used: it keeps
// two canvases of its own besides the copy we would return.
Image decode_animation(std::string_view bytes, ImageSize canvas) {
  const WebPData data{data_of(bytes), bytes.size()};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  Demuxer demuxer(WebPDemuxPartial(&data, &state));
  if (!demuxer) throw ImageError("cannot read WebP animation: damaged container");
  if (state != WEBP_DEMUX_DONE) throw ImageError("cannot read WebP animation: not enough data");
  if (WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH) != canvas.width ||
      WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT) != canvas.height) {
    throw ImageError("cannot read WebP animation: damaged container");
  }
  Frame frame;
  if (!WebPDemuxGetFrame(demuxer.get(), 1, &frame.iterator)) {
    throw ImageError("WebP animation has no frame");
  }
  const WebPIterator& it = frame.iterator;
  // The demuxer keeps frames inside the canvas; checked again as the offsets address memory.
  if (it.x_offset < 0 || it.y_offset < 0 || it.width <= 0 || it.height <= 0 ||
      std::uint64_t(it.x_offset) + std::uint64_t(it.width) > canvas.width ||
      std::uint64_t(it.y_offset) + std::uint64_t(it.height) > canvas.height) {
    throw ImageError("cannot read WebP animation: frame outside the canvas");
  }
  Image image{canvas.width, canvas.height, {}};
  image.rgba.resize(std::uint64_t{image.width} * image.height * 4);
  const std::size_t stride = std::size_t{image.width} * 4;
  const std::size_t offset = std::size_t(it.y_offset) * stride + std::size_t(it.x_offset) * 4;
  const std::size_t size = std::size_t(it.height - 1) * stride + std::size_t(it.width) * 4;
  decode_into(it.fragment.bytes, it.fragment.size, image.rgba.data() + offset, stride, size);
  return image;
}

}  // namespace

ImageSize webp_size(std::string_view bytes) {
  // An animation reports its canvas.
  const WebPBitstreamFeatures features = read_features(bytes);
  return ImageSize{static_cast<std::uint32_t>(features.width),
                   static_cast<std::uint32_t>(features.height)};
}

Image decode_webp(std::string_view bytes, std::uint64_t max_pixels) {
  const WebPBitstreamFeatures features = read_features(bytes);
  const ImageSize size{static_cast<std::uint32_t>(features.width),
                       static_cast<std::uint32_t>(features.height)};
  if (std::uint64_t{size.width} * size.height > max_pixels) {
    throw ImageError("WebP image has more than " + std::to_string(max_pixels) + " pixels");
  }
  if (features.has_animation) return decode_animation(bytes, size);
  Image image{size.width, size.height, {}};
  image.rgba.resize(std::uint64_t{image.width} * image.height * 4);
  decode_into(data_of(bytes), bytes.size(), image.rgba.data(), std::size_t{image.width} * 4,
              image.rgba.size());
  return image;
}

}  // namespace stylvane::images
