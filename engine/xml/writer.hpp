#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/tree.hpp"

namespace stylvane::xml {

/// A namespace URI and the prefix it is written with; an empty prefix makes it the
/// default namespace.
struct Prefix {
  std::string_view ns;
  std::string_view prefix;
};

/// How elements are laid out: SLD documents indent, SVG files stand on one line.
enum class Layout : std::uint8_t { INDENTED, ONE_LINE };

/// Serialises a tree in the engine's fixed form: the declaration
/// "<?xml version='1.0' encoding='utf-8'?>" and a line feed; every element with children
/// indented by two spaces per level, its end tag on its own line; childless elements keep
/// their text exactly; empty elements as "<name />"; namespace declarations on the root
/// before its attributes (the default namespace always, prefixed ones only when used, in
/// alphabetical order of prefix); text escapes & < >, attribute values also " CR LF TAB.
/// Characters XML 1.0 does not allow (and unpaired surrogates) become U+FFFD. No final line
/// break. Every namespace used in the tree must be in `prefixes`. With Layout::ONE_LINE no
/// white space at all is added between elements.
std::string write_document(const Element& root, const std::vector<Prefix>& prefixes,
                           Layout layout = Layout::INDENTED);

/// Escapes text content: & < > and characters XML does not allow.
void append_escaped_text(std::string& out, std::string_view text);
/// Escapes an attribute value: & < > " CR LF TAB and characters XML does not allow.
void append_escaped_attribute(std::string& out, std::string_view value);

}  // namespace stylvane::xml
