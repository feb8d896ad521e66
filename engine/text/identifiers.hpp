#pragma once

#include <cstddef>
#include <string_view>

// ASCII identifiers, digits, spaces and letter case as label expressions and SQL clauses
// write them.
namespace stylvane::text {

/// A space, tab, carriage return or line feed.
constexpr bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
/// An ASCII letter or "_": what an identifier starts with.
constexpr bool is_identifier_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
/// An ASCII letter, digit or "_".
constexpr bool is_identifier_part(char c) {
  return is_identifier_start(c) || is_ascii_digit(c);
}

/// The length of the ASCII identifier that `text` starts with; 0 when it starts with none.
constexpr std::size_t identifier_length(std::string_view text) {
  if (text.empty() || !is_identifier_start(text.front())) return 0;
  std::size_t length = 1;
  while (length < text.size() && is_identifier_part(text[length])) ++length;
  return length;
}

/// True when the whole text is one ASCII identifier.
constexpr bool is_identifier(std::string_view text) {
  return !text.empty() && identifier_length(text) == text.size();
}

/// The letter lower-cased when it is an ASCII capital; any other byte as it is.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Equality with ASCII letter case ignored.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace stylvane::text
