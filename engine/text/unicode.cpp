#include "text/unicode.hpp"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <climits>
#include <stdexcept>
#include <vector>

namespace stylvane::text {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_ascii(std::string_view utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool is_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

void append_utf16(std::vector<char16_t>& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// ICU only sees runs without surrogates: an unpaired surrogate is written back byte for
// byte, and two adjacent ones never fuse into a pair. A surrogate is neither cased nor
// case-ignorable, so splitting there changes no final-sigma context.
void append_lowered(std::string& out, std::vector<char16_t>& run, std::vector<char16_t>& lowered) {
  if (run.empty()) return;
  if (run.size() > static_cast<std::size_t>(INT32_MAX / 3)) {
    throw std::length_error("text too long to lower-case");
  }
  auto length = static_cast<int32_t>(run.size());
  lowered.resize(run.size() + run.size() / 2 + 8);
  UErrorCode status = U_ZERO_ERROR;
  int32_t written = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), run.data(),
                                 length, "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    lowered.resize(static_cast<std::size_t>(written));
    status = U_ZERO_ERROR;
    written = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), run.data(), length,
                           "", &status);
  }
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("lower-casing failed: ") + u_errorName(status));
  }
  for (int32_t i = 0; i < written;) {
    char32_t unit = lowered[static_cast<std::size_t>(i++)];
    if (unit >= 0xD800 && unit <= 0xDBFF && i < written) {
      char32_t low = lowered[static_cast<std::size_t>(i)];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    append_utf8(out, unit);
  }
  run.clear();
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c <= 0x20) return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
  if (c < 0x85) return false;
  if (c == 0x85 || c == 0xA0 || c == 0x1680) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view utf8) {
  std::size_t begin = utf8.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t start = pos;
    if (!is_white_space(next_code_point(utf8, pos))) {
      if (begin == utf8.size()) begin = start;
      end = pos;
    }
  }
  if (begin == utf8.size()) return utf8.substr(0, 0);
  return utf8.substr(begin, end - begin);
}

bool is_blank(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (!is_white_space(next_code_point(utf8, pos))) return false;
  }
  return true;
}

std::string to_lower(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  if (is_ascii(utf8)) {
    for (char c : utf8) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return out;
  }
  std::vector<char16_t> run;
  std::vector<char16_t> lowered;
  run.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c = next_code_point(utf8, pos);
    if (is_surrogate(c)) {
      append_lowered(out, run, lowered);
      append_utf8(out, c);
    } else {
      append_utf16(run, c);
    }
  }
  append_lowered(out, run, lowered);
  return out;
}

std::string style_key(std::string_view dataset) {
  std::string lowered = to_lower(dataset);
  std::string key;
  key.reserve(lowered.size());
  for (std::size_t pos = 0; pos < lowered.size();) {
    char32_t c = next_code_point(lowered, pos);
    bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    key.push_back(kept ? static_cast<char>(c) : '_');
  }
  return key;
}

char32_t next_code_point(std::string_view utf8, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  unsigned char lead = byte(pos);
  std::size_t length = lead < 0x80   ? 1
                       : lead < 0xC0 ? 0
                       : lead < 0xE0 ? 2
                       : lead < 0xF0 ? 3
                       : lead < 0xF8 ? 4
                                     : 0;
  // Malformed input is outside the contract; it still never reads past the end.
  if (length == 0 || pos + length > utf8.size()) {
    ++pos;
    return REPLACEMENT;
  }
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return REPLACEMENT;
    }
    c = (c << 6) | (next & 0x3F);
  }
  pos += length;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace stylvane::text
