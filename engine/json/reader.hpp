#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace stylvane::json {

/// The deepest nesting of arrays and objects that parse accepts. Real CIM documents stay
/// below 100; the limit keeps every recursive walk of a tree (destruction included) far
/// from the end of the stack.
inline constexpr std::size_t MAX_JSON_NESTING = 1000;

/// A decoding or syntax error of the JSON reader; the message says what and where.
class JsonError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

/// Parses UTF-8 JSON text (standard JSON plus NaN, Infinity and -Infinity) into a value in
/// one pass. The text must be valid UTF-8; a byte-order mark is not accepted here.
/// Throws JsonError.
Value parse(std::string_view utf8);

/// Told how far the reader has read: the text before `offset` is not read again.
class ReadProgress {
 public:
  virtual ~ReadProgress() = default;
  /// Called now and then with a growing offset into the text.
  virtual void passed(std::size_t offset) = 0;
};

/// As parse, telling `progress` how far it has read, so that the owner of a large text can
/// give back what lies behind; a syntax error then names its place by byte only.
Value parse(std::string_view utf8, ReadProgress& progress);

/// The number that `text` spells exactly in the reader's number grammar (a JSON number,
/// NaN, Infinity or -Infinity, nothing around it), kept as parse keeps it; empty otherwise.
std::optional<Value> parse_number(std::string_view text);

/// Turns the bytes of a project map entry into UTF-8 text: UTF-32 or UTF-16 by byte-order
/// mark or by the position of zero bytes, converted into `converted`; else UTF-8, validated
/// in place, with one leading mark dropped. Returns the text, which lies in `bytes` or in
/// `converted`. An invalid byte sequence throws JsonError.
std::string_view decode_detected(std::string_view bytes, std::string& converted);

/// Drops one leading UTF-8 byte-order mark.
std::string_view drop_utf8_bom(std::string_view bytes);

}  // namespace stylvane::json
