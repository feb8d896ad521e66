/*
 * Turns outside text into report markup: attribute values and element content escaped by the XML
 * writer, a check that a reference is a bare file name, a percent-encoded relative URL, and a
 * quoted CSS font list.
 */
#include "report/markup.hpp"

#include "xml/writer.hpp"

namespace stylvane::report {

void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  xml::append_escaped_attribute(out, value);
  out += '"';
}

void append_text(std::string& out, std::string_view text) {
  xml::append_escaped_text(out, text);
}

bool is_local_reference(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos;
}

std::string local_url(std::string_view name) {
  static constexpr std::string_view HEX = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      // The high nibble is written first, then the low one: a space, 0x20, gives "%20", and each
      // byte of a multi-byte character is encoded on its own.
      out += HEX[byte >> 4];
      out += HEX[byte & 15];
    }
  }
  return out;
}

std::string css_font_families(const std::vector<std::string>& families) {
  std::string out;
  for (const std::string& family : families) {
    out += '\'';
    for (char c : family) {
      // Quotes and backslashes are escaped; control characters cannot stand in a CSS string.
      if (c == '\'' || c == '\\') {
        out += '\\';
        out += c;
      } else {
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
      }
    }
    out += "', ";
  }
  // For ["It's"] this gives 'It\'s', sans-serif.
  return out + "sans-serif";
}

}  // namespace stylvane::report
