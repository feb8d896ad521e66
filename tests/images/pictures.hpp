#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "images/image.hpp"
#include "support/support.hpp"

namespace stylvane::testing {

/// One 8-bit RGBA pixel.
using Rgba = std::array<std::uint8_t, 4>;

inline constexpr Rgba CLEAR{0, 0, 0, 0};

/// The bytes of a picture in tests/images/fixtures.
inline std::string fixture(std::string_view name) {
  return read_text(source_dir() / "tests/images/fixtures" / name);
}

/// Pixels as the RGBA bytes of an image, in order.
inline std::vector<std::uint8_t> pixels(const std::vector<Rgba>& colours) {
  std::vector<std::uint8_t> bytes;
  for (const Rgba& colour : colours) bytes.insert(bytes.end(), colour.begin(), colour.end());
  return bytes;
}

/// The lowest `bytes` bytes of a value, least significant first.
inline std::string little_endian(std::uint32_t value, std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i) & 0xff);
  return text;
}

/// Expects `decode(bytes, max_pixels)` to throw ImageError with exactly `message`.
template <class Decode>
void expect_image_error(Decode decode, std::string_view bytes, std::uint64_t max_pixels,
                        const char* message) {
  try {
    decode(bytes, max_pixels);
    ADD_FAILURE() << "no error";
  } catch (const images::ImageError& error) {
    EXPECT_STREQ(error.what(), message);
  }
}

}  // namespace stylvane::testing
