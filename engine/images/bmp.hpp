#pragma once

#include <cstdint>
#include <string_view>

#include "images/image.hpp"

namespace stylvane::images {

/// Reads the width and height from a BMP header without decoding any pixel data.
/// Throws ImageError when the bytes are not a BMP picture or its header is damaged.
ImageSize bmp_size(std::string_view bytes);

/// Decodes the first frame of a BMP picture to 8-bit RGBA, not premultiplied. A picture of
/// more than `max_pixels` pixels is refused before any pixel data is decoded. Throws
/// ImageError for truncated or damaged data.
Image decode_bmp(std::string_view bytes, std::uint64_t max_pixels);

}  // namespace stylvane::images
