#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace stylvane::text {

/// The number of characters (code points) of UTF-8 text that are not white space.
std::size_t count_non_white_space(std::string_view utf8);

/// Decodes strict Base64 (the standard alphabet with "=" padding) after ignoring every
/// white-space character: alphabet characters followed by exactly the padding that
/// completes the last group of four. A last group of one character, padding at the start,
/// inside the data, missing or surplus padding, anything after it and any other character
/// make it fail (nullopt). The unused low bits of the last character are not tested.
std::optional<std::string> decode_base64(std::string_view utf8);

/// Encodes bytes as Base64 with the standard alphabet and "=" padding, without line breaks.
std::string encode_base64(std::string_view bytes);

}  // namespace stylvane::text
