#include "images/gif.hpp"

namespace stylvane::images {

ImageSize gif_size(std::string_view) {
  throw ImageError("GIF pictures are not decoded yet");
}

Image decode_gif(std::string_view, std::uint64_t) {
  throw ImageError("GIF pictures are not decoded yet");
}

}  // namespace stylvane::images
