#include "images/tiff.hpp"

namespace stylvane::images {

ImageSize tiff_size(std::string_view) {
  throw ImageError("TIFF pictures are not decoded yet");
}

Image decode_tiff(std::string_view, std::uint64_t) {
  throw ImageError("TIFF pictures are not decoded yet");
}

}  // namespace stylvane::images
