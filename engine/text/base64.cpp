#include "text/base64.hpp"

#include <array>
#include <cstdint>

#include "text/unicode.hpp"

namespace stylvane::text {
namespace {

constexpr std::uint8_t PAD = 64;
constexpr std::uint8_t SPACE = 65;
constexpr std::uint8_t INVALID = 66;
constexpr std::uint8_t NON_ASCII = 67;

// What each byte is: a six-bit value, padding, ASCII white space, a lead or continuation
// byte of a longer character, or anything else.
constexpr std::array<std::uint8_t, 256> CLASSES = [] {
  std::array<std::uint8_t, 256> classes{};
  classes.fill(INVALID);
  for (int i = 0; i < 26; ++i) {
    classes['A' + i] = static_cast<std::uint8_t>(i);
    classes['a' + i] = static_cast<std::uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) classes['0' + i] = static_cast<std::uint8_t>(52 + i);
  classes['+'] = 62;
  classes['/'] = 63;
  classes['='] = PAD;
  for (int c = 0x09; c <= 0x0D; ++c) classes[c] = SPACE;
  for (int c = 0x1C; c <= 0x20; ++c) classes[c] = SPACE;
  for (int c = 0x80; c <= 0xFF; ++c) classes[c] = NON_ASCII;
  return classes;
}();

// Skips a white-space character that starts at a byte of 0x80 or more; false for any other.
bool skip_wide_space(std::string_view utf8, std::size_t& pos) {
  std::size_t next = pos;
  auto lead = static_cast<unsigned char>(utf8[pos]);
  // Only well-formed two- and three-byte sequences can be white space.
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : (lead >= 0xE0 && lead <= 0xEF ? 3 : 0);
  if (length == 0 || utf8.size() - pos < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(utf8[pos + i]) & 0xC0) != 0x80) return false;
  }
  if (!is_white_space(next_code_point(utf8, next))) return false;
  pos = next;
  return true;
}

}  // namespace

std::size_t count_non_white_space(std::string_view utf8) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    auto c = static_cast<unsigned char>(utf8[pos]);
    if (c < 0x80) {
      count += CLASSES[c] != SPACE;
      ++pos;
    } else if (skip_wide_space(utf8, pos)) {
    } else {
      // One character: its lead byte and the continuation bytes that follow it.
      ++count;
      ++pos;
      while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) ++pos;
    }
  }
  return count;
}

std::optional<std::string> decode_base64(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size() / 4 * 3 + 3);
  std::uint32_t group = 0;
  int filled = 0;   // characters of the current group of four
  int padding = 0;  // "=" seen so far
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::uint8_t c = CLASSES[static_cast<unsigned char>(utf8[pos])];
    if (c < PAD) {
      if (padding != 0) return std::nullopt;
      group = group << 6 | c;
      if (++filled == 4) {
        bytes.push_back(static_cast<char>(group >> 16));
        bytes.push_back(static_cast<char>(group >> 8 & 0xFF));
        bytes.push_back(static_cast<char>(group & 0xFF));
        group = 0;
        filled = 0;
      }
      ++pos;
    } else if (c == PAD) {
      // Padding completes a group of two or three characters, and nothing else.
      if (filled < 2 || filled + ++padding > 4) return std::nullopt;
      ++pos;
    } else if (c == SPACE) {
      ++pos;
    } else if (c != NON_ASCII || !skip_wide_space(utf8, pos)) {
      return std::nullopt;
    }
  }
  if (filled == 0) return bytes;
  if (filled + padding != 4) return std::nullopt;
  bytes.push_back(static_cast<char>(group >> (filled == 2 ? 4 : 10)));
  if (filled == 3) bytes.push_back(static_cast<char>(group >> 2 & 0xFF));
  return bytes;
}

std::string encode_base64(std::string_view bytes) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(bytes[i])}; };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += ALPHABET[group >> shift & 63];
  }
  std::size_t left = bytes.size() - i;
  if (left > 0) {
    std::uint32_t group = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
    out += ALPHABET[group >> 18 & 63];
    out += ALPHABET[group >> 12 & 63];
    out += left == 2 ? ALPHABET[group >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace stylvane::text
