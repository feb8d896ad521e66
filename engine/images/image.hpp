#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace stylvane::images {

/// An 8-bit RGBA picture: rows top to bottom, four bytes per pixel (red, green, blue,
/// alpha), not premultiplied.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

/// The pixel dimensions of a picture, read from its header.
struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

/// A picture that cannot be decoded or encoded; the text is the library's diagnosis.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace stylvane::images
