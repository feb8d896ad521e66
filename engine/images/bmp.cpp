#include "images/bmp.hpp"

namespace stylvane::images {

ImageSize bmp_size(std::string_view) {
  throw ImageError("BMP pictures are not decoded yet");
}

Image decode_bmp(std::string_view, std::uint64_t) {
  throw ImageError("BMP pictures are not decoded yet");
}

}  // namespace stylvane::images
