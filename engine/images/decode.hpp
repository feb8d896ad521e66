#pragma once

#include <cstdint>
#include <string_view>

#include "images/image.hpp"

namespace stylvane::images {

/// Picture formats identified by their content. OTHER is a format that is recognised by its
/// signature but that the engine does not decode; its size is unknown (0 x 0).
enum class Format : std::uint8_t { PNG, JPEG, BMP, GIF, TIFF, WEBP, OTHER };

/// The format and pixel size of a picture, read from its header.
struct Header {
  Format format = Format::OTHER;
  ImageSize size;
};

/// Identifies the picture format of `bytes` by content and reads its size from the header;
/// no pixel data is decoded and nothing is allocated from a size field. Throws ImageError
/// for bytes of no known format and for a damaged header.
Header read_header(std::string_view bytes);

/// Decodes the first frame (of an animation or a multi-page file) of a picture of one of
/// the six decodable formats as 8-bit RGBA, not premultiplied. A picture of more than
/// `max_pixels` pixels is refused before any pixel data is decoded. Throws ImageError for
/// truncated or damaged data and for Format::OTHER.
Image decode_first_frame(std::string_view bytes, std::uint64_t max_pixels);

}  // namespace stylvane::images
