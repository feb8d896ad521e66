#include "json/reader.hpp"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "heap.hpp"
#include "json/members.hpp"
#include "text/unicode.hpp"

namespace stylvane::json {
namespace {

constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;

/// Nonzero when any byte of `x` is zero; the lowest set bit marks the first such byte.
constexpr std::uint64_t zero_bytes(std::uint64_t x) {
  return (x - ONES) & ~x & HIGHS;
}

/// Nonzero when any byte of `x` needs attention inside a string: '"', '\\', a control
/// character or a byte of a multi-byte sequence. The lowest set bit marks the first one.
constexpr std::uint64_t string_specials(std::uint64_t x) {
  return zero_bytes(x ^ (ONES * '"')) | zero_bytes(x ^ (ONES * '\\')) |
         ((x - ONES * 0x20) & ~x & HIGHS) | (x & HIGHS);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The length of the well-formed UTF-8 sequence that starts at `p` with a byte >= 0x80, or
/// 0 when it is ill-formed (overlong, surrogate, beyond U+10FFFF, truncated).
std::size_t utf8_sequence_length(const char* p, const char* end) {
  const auto byte = [&](std::size_t i) -> unsigned {
    return p + i < end ? static_cast<unsigned char>(p[i]) : 0u;
  };
  const auto tail = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
  const unsigned lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return tail(byte(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned second = byte(1);
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return second >= low && second <= high && tail(byte(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned second = byte(1);
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return second >= low && second <= high && tail(byte(2)) && tail(byte(3)) ? 4 : 0;
  }
  return 0;
}

/// Where the first ill-formed UTF-8 sequence of `text` starts, or npos.
std::size_t find_invalid_utf8(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if ((chunk & HIGHS) == 0) {
        p += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    const std::size_t length = utf8_sequence_length(p, end);
    if (length == 0) return static_cast<std::size_t>(p - text.data());
    p += length;
  }
  return std::string_view::npos;
}

/// "line L column C (byte B)" for a byte offset; the column counts characters.
std::string location(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  std::size_t column = 1;
  for (std::size_t i = line_start; i < offset; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return "line " + std::to_string(line) + " column " + std::to_string(column) + " (byte " +
         std::to_string(offset) + ")";
}

/// The value of a real number literal beyond the double range: infinity when it is too
/// large, zero (keeping the sign) when it is too small.
double out_of_range(const char* start, const char* end, bool negative) {
  // The decimal exponent of the first significant digit decides which side it is on.
  const char* p = start + (negative ? 1 : 0);
  std::int64_t position = 0;  // digits before the point, minus leading zeros
  bool significant = false;
  bool after_point = false;
  for (; p != end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      after_point = true;
    } else if (!significant) {
      if (*p != '0') {
        significant = true;
        if (!after_point) ++position;
      } else if (after_point) {
        --position;
      }
    } else if (!after_point) {
      ++position;
    }
  }
  std::int64_t exponent = 0;
  if (p != end) {
    ++p;
    bool exponent_negative = false;
    if (*p == '+' || *p == '-') exponent_negative = *p++ == '-';
    for (; p != end; ++p) {
      exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), 1'000'000'000);
    }
    if (exponent_negative) exponent = -exponent;
  }
  const double magnitude =
      significant && position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

/// How the JSON number literal at the start of a text scans.
struct NumberScan {
  /// One past the literal; nullptr when the text there is no number.
  const char* end;
  /// Digits before the point (0 when none is there).
  std::size_t digits;
  /// The integer part's value, exact up to 18 digits.
  std::uint64_t magnitude;
  bool negative;
  /// With a fraction or an exponent.
  bool real;
};

NumberScan scan_number(const char* p, const char* const end) {
  NumberScan scan{nullptr, 0, 0, false, false};
  if (p != end && *p == '-') {
    scan.negative = true;
    ++p;
  }
  if (p == end || !is_digit(*p)) return scan;
  const char* const digits = p;
  if (*p == '0') {
    ++p;
  } else {
    while (p != end && is_digit(*p)) {
      scan.magnitude = scan.magnitude * 10 + static_cast<unsigned>(*p - '0');
      ++p;
    }
  }
  scan.digits = static_cast<std::size_t>(p - digits);
  if (p != end && *p == '.') {
    scan.real = true;
    ++p;
    if (p == end || !is_digit(*p)) return scan;
    while (p != end && is_digit(*p)) ++p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    scan.real = true;
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !is_digit(*p)) return scan;
    while (p != end && is_digit(*p)) ++p;
  }
  scan.end = p;
  return scan;
}

/// The value of the scanned number literal that starts at `start`: an integer (exact beyond
/// 64 bits) without fraction and exponent, else a real.
Value number_value(const char* start, const NumberScan& scan) {
  if (!scan.real) {
    // Up to 18 digits cannot overflow the accumulator nor the 64-bit range.
    if (scan.digits <= 18) {
      const auto value = static_cast<std::int64_t>(scan.magnitude);
      return Value(scan.negative ? -value : value);
    }
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(start, scan.end, value);
    (void)stop;
    if (error == std::errc{}) return Value(value);
    return Value(BigInteger{std::string(start, scan.end)});
  }
  double value = 0;
  const auto [stop, error] = std::from_chars(start, scan.end, value);
  (void)stop;
  if (error == std::errc::result_out_of_range) value = out_of_range(start, scan.end, scan.negative);
  return Value(value);
}

/// One container being read.
struct Frame {
  bool object;
  /// Where its elements or members start in the shared buffer.
  std::size_t start;
  /// The member whose value is being read (objects).
  std::size_t target = 0;
  std::unique_ptr<KeyIndex> index;
};

/// How much text is read between two reports of progress.
constexpr std::size_t PROGRESS_STEP = std::size_t{4} << 20;

class Parser {
 public:
  explicit Parser(std::string_view text, ReadProgress* progress = nullptr)
      : text_(text),
        p_(text.data()),
        end_(text.data() + text.size()),
        progress_(progress),
        next_report_(progress != nullptr ? text.data() + std::min(PROGRESS_STEP, text.size())
                                         : end_) {}

  Value run() {
    skip_white_space();
    for (;;) {
      // A value starts here.
      if (p_ == end_) fail("Expecting value", p_);
      Value value;
      switch (*p_) {
        case '{':
          open(true);
          skip_white_space();
          if (p_ != end_ && *p_ == '}') {
            ++p_;
            value = close_object();
            break;
          }
          read_key();
          continue;
        case '[':
          open(false);
          skip_white_space();
          if (p_ != end_ && *p_ == ']') {
            ++p_;
            value = close_array();
            break;
          }
          continue;
        case '"':
          value = Value(read_string());
          break;
        case 't':
          value = Value(literal("true", true));
          break;
        case 'f':
          value = Value(literal("false", false));
          break;
        case 'n':
          literal("null", 0);
          break;
        case 'N':
          value = Value(literal("NaN", std::numeric_limits<double>::quiet_NaN()));
          break;
        case 'I':
          value = Value(literal("Infinity", std::numeric_limits<double>::infinity()));
          break;
        default:
          value = read_number();
          break;
      }
      if (p_ > next_report_) report();
      // A value is complete: store it, then close every container that ends here.
      for (;;) {
        if (frames_.empty()) {
          skip_white_space();
          if (p_ != end_) fail("Extra data", p_);
          return value;
        }
        Frame& frame = frames_.back();
        if (frame.object) {
          members_[frame.target].value = std::move(value);
        } else {
          elements_.push_back(std::move(value));
        }
        skip_white_space();
        if (p_ == end_) {
          fail(frame.object ? "Expecting ',' delimiter or '}'" : "Expecting ',' delimiter or ']'",
               p_);
        }
        const char c = *p_;
        if (c == ',') {
          ++p_;
          skip_white_space();
          if (frame.object) {
            if (p_ != end_ && *p_ == '}') fail("Illegal trailing comma before end of object", p_);
            read_key();
          } else if (p_ != end_ && *p_ == ']') {
            fail("Illegal trailing comma before end of array", p_);
          }
          break;
        }
        if (frame.object && c == '}') {
          ++p_;
          value = close_object();
        } else if (!frame.object && c == ']') {
          ++p_;
          value = close_array();
        } else {
          fail(frame.object ? "Expecting ',' delimiter or '}'" : "Expecting ',' delimiter or ']'",
               p_);
        }
      }
      skip_white_space();
    }
  }

 private:
  [[noreturn]] void fail(std::string_view what, const char* at) const {
    std::string message(what);
    message += ": ";
    const auto offset = static_cast<std::size_t>(at - text_.data());
    // The text already passed may be gone: only the byte offset is certain then.
    message += progress_ == nullptr ? location(text_, offset) : "byte " + std::to_string(offset);
    throw JsonError(message);
  }

  void report() {
    // A value has just ended at p_; the reader never goes back before it.
    progress_->passed(static_cast<std::size_t>(p_ - text_.data()));
    next_report_ = p_ + std::min(PROGRESS_STEP, static_cast<std::size_t>(end_ - p_));
  }

  void skip_white_space() {
    while (p_ != end_) {
      const char c = *p_;
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++p_;
    }
  }

  template <class T>
  T literal(std::string_view word, T result) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      fail("Expecting value", p_);
    }
    p_ += word.size();
    return result;
  }

  void open(bool object) {
    if (frames_.size() == MAX_JSON_NESTING) fail("Nesting too deep", p_);
    ++p_;
    frames_.push_back(Frame{object, object ? members_.size() : elements_.size(), 0, nullptr});
  }

  Value close_array() {
    const std::size_t start = frames_.back().start;
    Array array(std::make_move_iterator(elements_.begin() + static_cast<std::ptrdiff_t>(start)),
                std::make_move_iterator(elements_.end()));
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(start), elements_.end());
    frames_.pop_back();
    return Value(std::move(array));
  }

  Value close_object() {
    const std::size_t start = frames_.back().start;
    Object object(std::make_move_iterator(members_.begin() + static_cast<std::ptrdiff_t>(start)),
                  std::make_move_iterator(members_.end()));
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(start), members_.end());
    frames_.pop_back();
    return Value(std::move(object));
  }

  /// Reads `"key" :` inside the innermost object and makes its member the target of the
  /// next value: a repeated key keeps its first place and takes the later value.
  void read_key() {
    if (p_ == end_ || *p_ != '"') fail("Expecting property name enclosed in double quotes", p_);
    Frame& frame = frames_.back();
    frame.target = add_member(members_, frame.start, frame.index, read_string());
    skip_white_space();
    if (p_ == end_ || *p_ != ':') fail("Expecting ':' delimiter", p_);
    ++p_;
    skip_white_space();
  }

  /// Reads a string starting at its opening quote.
  std::string read_string() {
    const char* const opening = p_;
    ++p_;
    std::string out;
    const char* chunk = p_;
    for (;;) {
      if constexpr (std::endian::native == std::endian::little) {
        while (end_ - p_ >= 8) {
          std::uint64_t bytes;
          std::memcpy(&bytes, p_, 8);
          const std::uint64_t specials = string_specials(bytes);
          if (specials != 0) {
            p_ += std::countr_zero(specials) / 8;
            break;
          }
          p_ += 8;
        }
      }
      if (p_ == end_) fail("Unterminated string starting at", opening);
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(chunk, p_);
        ++p_;
        return out;
      }
      if (c == '\\') {
        out.append(chunk, p_);
        read_escape(out, opening);
        chunk = p_;
      } else if (c < 0x20) {
        fail("Invalid control character at", p_);
      } else if (c >= 0x80) {
        const std::size_t length = utf8_sequence_length(p_, end_);
        if (length == 0) fail("Invalid UTF-8 byte sequence", p_);
        p_ += length;
      } else {
        ++p_;
      }
    }
  }

  /// Reads one escape at the backslash and appends what it stands for.
  void read_escape(std::string& out, const char* opening) {
    const char* const backslash = p_;
    ++p_;
    if (p_ == end_) fail("Unterminated string starting at", opening);
    switch (*p_) {
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case '/':
        out.push_back('/');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        char32_t c = read_hex4(backslash);
        if (c >= 0xD800 && c <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
          const char* const second = p_;
          ++p_;
          const char32_t low = read_hex4(second);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          } else {
            // Not a pair: the first stands alone and the second escape is read anew.
            p_ = second;
          }
        }
        text::append_utf8(out, c);
        return;
      }
      default:
        fail("Invalid \\escape", backslash);
    }
    ++p_;
  }

  /// Reads the four hex digits after "\u" (p_ at the 'u') and leaves p_ after them.
  char32_t read_hex4(const char* backslash) {
    if (end_ - p_ < 5) fail("Invalid \\uXXXX escape", backslash);
    char32_t c = 0;
    for (int i = 1; i <= 4; ++i) {
      const int digit = hex_value(p_[i]);
      if (digit < 0) fail("Invalid \\uXXXX escape", backslash);
      c = (c << 4) | static_cast<char32_t>(digit);
    }
    p_ += 5;
    return c;
  }

  Value read_number() {
    const char* const start = p_;
    if (end_ - p_ >= 2 && p_[0] == '-' && p_[1] == 'I') {
      return Value(literal("-Infinity", -std::numeric_limits<double>::infinity()));
    }
    const NumberScan scan = scan_number(p_, end_);
    if (scan.end == nullptr) fail(scan.digits == 0 ? "Expecting value" : "Invalid number", start);
    p_ = scan.end;
    return number_value(start, scan);
  }

  std::string_view text_;
  const char* p_;
  const char* const end_;
  ReadProgress* progress_;
  const char* next_report_;
  std::vector<Frame> frames_;
  std::vector<Value> elements_;
  std::vector<Member> members_;
};

/// Converts UTF-16 or UTF-32 bytes (without byte-order mark) to UTF-8, refusing every
/// invalid sequence.
std::string convert_to_utf8(std::string_view bytes, const char* encoding, std::size_t mark_length) {
  // ICU counts in 32-bit integers; map entries are far smaller.
  if (bytes.size() > std::numeric_limits<std::int32_t>::max() / 2) {
    throw JsonError(std::string("Text too large to decode from ") + encoding);
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(encoding, &status),
                                                               &ucnv_close);
  if (U_FAILURE(status)) {
    throw JsonError(std::string("Cannot decode ") + encoding + ": " + u_errorName(status));
  }
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::u16string units(bytes.size() / 2 + 1, u'\0');
  const char* source = bytes.data();
  UChar* target = reinterpret_cast<UChar*>(units.data());
  ucnv_toUnicode(converter.get(), &target, target + units.size(), &source,
                 bytes.data() + bytes.size(), nullptr, true, &status);
  if (U_FAILURE(status)) {
    char invalid[32];
    int8_t invalid_length = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter.get(), invalid, &invalid_length, &ignored);
    if (U_FAILURE(ignored)) invalid_length = 0;
    const std::size_t offset =
        static_cast<std::size_t>(source - bytes.data()) - static_cast<std::size_t>(invalid_length);
    std::string message = status == U_TRUNCATED_CHAR_FOUND
                              ? std::string("Truncated ") + encoding + " text at byte "
                              : std::string("Invalid ") + encoding + " byte sequence at byte ";
    throw JsonError(message + std::to_string(offset + mark_length));
  }
  const auto length = static_cast<std::int32_t>(target - reinterpret_cast<UChar*>(units.data()));
  const auto* const start = reinterpret_cast<const UChar*>(units.data());
  std::int32_t written = 0;
  u_strToUTF8(nullptr, 0, &written, start, length, &status);
  status = U_ZERO_ERROR;
  std::string out(static_cast<std::size_t>(written), '\0');
  u_strToUTF8(out.data(), written, &written, start, length, &status);
  if (U_FAILURE(status)) {
    throw JsonError(std::string("Cannot decode ") + encoding + ": " + u_errorName(status));
  }
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace

Value parse(std::string_view utf8) {
  HugePageHeap heap(utf8.size());
  return Parser(utf8).run();
}

Value parse(std::string_view utf8, ReadProgress& progress) {
  HugePageHeap heap(utf8.size());
  return Parser(utf8, &progress).run();
}

std::optional<Value> parse_number(std::string_view text) {
  constexpr double INFINITE = std::numeric_limits<double>::infinity();
  if (text == "NaN") return Value(std::numeric_limits<double>::quiet_NaN());
  if (text == "Infinity") return Value(INFINITE);
  if (text == "-Infinity") return Value(-INFINITE);
  const char* const end = text.data() + text.size();
  const NumberScan scan = scan_number(text.data(), end);
  if (scan.end != end) return std::nullopt;
  return number_value(text.data(), scan);
}

std::string_view decode_detected(std::string_view bytes, std::string& converted) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto starts_with = [&](std::string_view mark) { return bytes.starts_with(mark); };
  const auto convert = [&](std::string_view units, const char* encoding, std::size_t mark) {
    converted = convert_to_utf8(units, encoding, mark);
    return std::string_view(converted);
  };
  using namespace std::string_view_literals;
  if (starts_with("\x00\x00\xFE\xFF"sv)) return convert(bytes.substr(4), "UTF-32BE", 4);
  if (starts_with("\xFF\xFE\x00\x00"sv)) return convert(bytes.substr(4), "UTF-32LE", 4);
  if (starts_with("\xFE\xFF"sv)) return convert(bytes.substr(2), "UTF-16BE", 2);
  if (starts_with("\xFF\xFE"sv)) return convert(bytes.substr(2), "UTF-16LE", 2);
  std::string_view utf8 = drop_utf8_bom(bytes);
  if (utf8.size() == bytes.size()) {
    if (bytes.size() >= 4) {
      if (at(0) == 0) {
        return convert(bytes, at(1) != 0 ? "UTF-16BE" : "UTF-32BE", 0);
      }
      if (at(1) == 0) {
        return convert(bytes, at(2) != 0 || at(3) != 0 ? "UTF-16LE" : "UTF-32LE", 0);
      }
    } else if (bytes.size() == 2) {
      if (at(0) == 0) return convert(bytes, "UTF-16BE", 0);
      if (at(1) == 0) return convert(bytes, "UTF-16LE", 0);
    }
  }
  const std::size_t invalid = find_invalid_utf8(utf8);
  if (invalid != std::string_view::npos) {
    throw JsonError("Invalid UTF-8 byte sequence at byte " +
                    std::to_string(invalid + bytes.size() - utf8.size()));
  }
  return utf8;
}

std::string_view drop_utf8_bom(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\xEF\xBB\xBF"sv)) bytes.remove_prefix(3);
  return bytes;
}

}  // namespace stylvane::json
