#include "images/jpeg.hpp"

namespace stylvane::images {

ImageSize jpeg_size(std::string_view) {
  throw ImageError("JPEG pictures are not decoded yet");
}

Image decode_jpeg(std::string_view, std::uint64_t) {
  throw ImageError("JPEG pictures are not decoded yet");
}

}  // namespace stylvane::images
