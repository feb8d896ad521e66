#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

class Writer;

/// Writes an indented document in pieces, in the form of write_document: the children of one
/// element (the slot) one by one as they are made, then the rest of the document around them.
/// Only the namespaces that the pieces and the rest use are declared.
class PieceWriter {
 public:
  explicit PieceWriter(std::vector<Prefix> prefixes);
  ~PieceWriter();
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  /// Appends `element` as a child at `depth` (the slot's depth plus one): a line break, its
  /// indentation, then the element. Throws std::invalid_argument as write_document does.
  void append_child(std::string& out, const Element& element, std::size_t depth);

  /// Appends the start of `element` at `depth` (a line break, its indentation and its start
  /// tag, not its children), which stays open for the children given to append_child at
  /// `depth` + 1 until close_child. Throws std::invalid_argument as write_document does, and
  /// for an element with text.
  void open_child(std::string& out, const Element& element, std::size_t depth);
  /// Appends the end of an element that open_child opened at `depth`: a line break, its
  /// indentation and its end tag.
  void close_child(std::string& out, const Element& element, std::size_t depth);

  /// The document of `root` up to the end of the start tag of `slot`, an element of the tree,
  /// and the children `slot` holds now; and from the line break before the end tag of `slot`
  /// to the end: the text around the children given to append_child. Throws
  /// std::invalid_argument as write_document does, and for a slot with text.
  std::pair<std::string, std::string> surround(const Element& root, const Element& slot);

 private:
  std::vector<Prefix> prefixes_;
  std::unique_ptr<Writer> writer_;
};

/// Escapes text content: & < > and characters XML does not allow.
void append_escaped_text(std::string& out, std::string_view text);
/// Escapes an attribute value: & < > " CR LF TAB and characters XML does not allow.
void append_escaped_attribute(std::string& out, std::string_view value);

}  // namespace stylvane::xml
