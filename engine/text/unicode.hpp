#pragma once

#include <string>
#include <string_view>

namespace stylvane::text {

/// True for the 29 white-space characters: U+0009..U+000D, U+001C..U+001F, U+0020, U+0085,
/// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

/// The text without white space at either end.
std::string_view trim(std::string_view utf8);

/// True when the text holds no character other than white space (also when empty).
bool is_blank(std::string_view utf8);

/// The full Unicode lower-case form (root locale: one character may become two; no
/// Turkish rules). Unpaired surrogates pass through unchanged.
std::string to_lower(std::string_view utf8);

/// The key of a name: its full lower-case form, untrimmed. Names compare by key.
inline std::string name_key(std::string_view utf8) {
  return to_lower(utf8);
}

/// The file-safe key of a dataset name: lower-cased, then every code point other than
/// a-z, 0-9 and "_" replaced by one "_".
std::string style_key(std::string_view dataset);

/// Decodes the next code point of (generalised) UTF-8 at `pos` and advances `pos`.
/// A surrogate encoded in three bytes decodes as itself. Input must be well-formed.
char32_t next_code_point(std::string_view utf8, std::size_t& pos);

/// Appends the UTF-8 form of a code point (a surrogate gets its three-byte form).
void append_utf8(std::string& out, char32_t c);

}  // namespace stylvane::text
