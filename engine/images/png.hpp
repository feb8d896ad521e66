#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "images/image.hpp"

namespace stylvane::images {

/// Encodes an image as an RGBA PNG with maximum compression. Throws ImageError for an
/// empty image or one whose pixel buffer does not match its size.
std::string encode_png(const Image& image);

/// Reads the width and height from a PNG's header without decoding any pixel data.
/// Throws ImageError when the bytes are not a PNG or its header is damaged.
ImageSize png_size(std::string_view png);

/// Decodes a PNG of any colour type and bit depth to 8-bit RGBA, its transparency chunk
/// applied and no gamma correction. A picture of more than `max_pixels` pixels is refused
/// before any pixel data is decoded. Throws ImageError.
Image decode_png(std::string_view png, std::uint64_t max_pixels);

}  // namespace stylvane::images
