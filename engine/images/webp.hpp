#pragma once

#include <cstdint>
#include <string_view>

#include "images/image.hpp"

namespace stylvane::images {

/// Reads the width and height from a WebP header without decoding any pixel data.
/// Throws ImageError when the bytes are not a WebP picture or its header is damaged.
ImageSize webp_size(std::string_view bytes);

/// Decodes the first frame of a WebP picture to 8-bit RGBA, not premultiplied. A picture of
/// more than `max_pixels` pixels is refused before any pixel data is decoded. Throws
/// ImageError for truncated or damaged data.
Image decode_webp(std::string_view bytes, std::uint64_t max_pixels);

}  // namespace stylvane::images
