#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "xml/tree.hpp"

namespace stylvane::xml {

/// Deepest element nesting that parse_document accepts; deeper documents are refused
/// before the tree could exhaust the stack.
inline constexpr std::size_t MAX_ELEMENT_DEPTH = 1000;

/// A document that is not well-formed XML, or that the parser refuses (a document type
/// declaration, nesting deeper than MAX_ELEMENT_DEPTH); the message says what and where.
class ParseError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

/// A parsed document. It owns the root element and the namespace names that the elements'
/// and attributes' names refer to, so the tree lives exactly as long as the document.
class Document {
 public:
  Document(std::unique_ptr<Element> root, std::set<std::string, std::less<>> namespaces)
      : namespaces_(std::move(namespaces)), root_(std::move(root)) {}

  const Element& root() const { return *root_; }
  Element& root() { return *root_; }

 private:
  // A node-based set: its strings never move, so the views held by the tree stay valid
  // when the document is moved.
  std::set<std::string, std::less<>> namespaces_;
  std::unique_ptr<Element> root_;
};

/// Separates the namespace name from the local name in the element and attribute names that
/// parse_stream reports: "{namespace}\n{local}", or the local name alone.
inline constexpr char NAME_SEPARATOR = '\n';

/// Receives the events of parse_stream in document order. Its functions must not throw.
class StreamHandler {
 public:
  virtual ~StreamHandler() = default;
  /// An element opens. `attributes` holds name, value, name, value... and ends with nullptr;
  /// namespace declarations are not among them.
  virtual void start(std::string_view name, const char* const* attributes) = 0;
  /// The innermost open element closes.
  virtual void end() = 0;
  /// Character data of the innermost open element, in one or more pieces.
  virtual void text(std::string_view text) = 0;
  /// `prefix` ("" for the default namespace) is bound to `uri` from the element that opens
  /// next to its end.
  virtual void bind(std::string_view prefix, std::string_view uri) {
    (void)prefix;
    (void)uri;
  }
  /// The most recent binding in force ends.
  virtual void unbind() {}
};

/// Streams a whole XML document to `handler` in one pass with a namespace-aware parser.
/// `encoding`, when given, overrides the document's own declaration. A document type
/// declaration is refused, and so are elements nested more than `max_depth` levels deep.
/// Throws ParseError, whose message says what and where and begins with "{source}: " when
/// a source name is given.
void parse_stream(std::string_view text, StreamHandler& handler, std::size_t max_depth,
                  const char* encoding = nullptr, std::string_view source = {});

/// Parses a whole XML document (UTF-8, UTF-16 or another encoding that it declares and
/// the parser knows) into a namespace-aware tree. Attributes keep their order; namespace
/// declarations are not attributes. An element keeps its character data only when it has
/// no child elements. A document type declaration is refused, so no entity is ever
/// declared or loaded from outside. Throws ParseError, whose message begins with
/// "{source}: " when a source name is given.
Document parse_document(std::string_view text, std::string_view source = {});

}  // namespace stylvane::xml
