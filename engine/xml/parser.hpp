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

/// Parses a whole XML document (UTF-8, UTF-16 or another encoding that it declares and
/// the parser knows) into a namespace-aware tree. Attributes keep their order; namespace
/// declarations are not attributes. An element keeps its character data only when it has
/// no child elements. A document type declaration is refused, so no entity is ever
/// declared or loaded from outside. Throws ParseError, whose message begins with
/// "{source}: " when a source name is given.
Document parse_document(std::string_view text, std::string_view source = {});

}  // namespace stylvane::xml
