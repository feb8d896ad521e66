#include "images/webp.hpp"

namespace stylvane::images {

ImageSize webp_size(std::string_view) {
  throw ImageError("WebP pictures are not decoded yet");
}

Image decode_webp(std::string_view, std::uint64_t) {
  throw ImageError("WebP pictures are not decoded yet");
}

}  // namespace stylvane::images
