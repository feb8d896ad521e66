/*
 * Runs expat over one whole document and passes its events to a StreamHandler. parse_stream
 * creates a namespace-aware parser, feeds it the text in pieces and routes every callback through
 * a Driver. The Driver counts element depth and stops the parser at a document type declaration or
 * at nesting deeper than the limit, remembering the reason and position. TreeBuilder is the
 * handler that parse_document uses: it turns the events into an Element tree and collects the
 * namespace names in a set that the resulting Document owns. On failure the Driver's own refusal
 * takes precedence over expat's error code.
 */
#include "xml/parser.hpp"

#include <expat.h>

#include <algorithm>
#include <vector>

namespace stylvane::xml {
namespace {

// Feeds the text in pieces that fit expat's int length.
constexpr std::size_t CHUNK = std::size_t{1} << 24;

/// Passes expat's events on to a StreamHandler and stops the parser at what it refuses.
class Driver {
 public:
  // The parser is kept only so that refuse can read the position and stop it; the Driver does not
  // own it.
  Driver(XML_Parser parser, StreamHandler& handler, std::size_t max_depth)
      : parser_(parser), handler_(handler), max_depth_(max_depth) {}

  // Our own reason to stop, or empty when expat's own error applies.
  const std::string& refusal() const { return refusal_; }
  // Where the refused construct starts.
  XML_Size refusal_line() const { return refusal_line_; }
  XML_Size refusal_column() const { return refusal_column_; }

  static void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<Driver*>(data);
    // Once a refusal is recorded, no further event reaches the handler.
    if (!self->refusal_.empty()) return;
    // With max_depth 1000, the 1000th nested element raises depth_ from 999 to 1000 and is
    // accepted; the 1001st finds 1000 and is refused. With 0 even the root is refused.
    if (self->depth_ >= self->max_depth_) {
      self->refuse("elements are nested more than " + std::to_string(self->max_depth_) +
                   " levels deep");
      return;
    }
    ++self->depth_;
    self->handler_.start(name, attributes);
  }
  static void XMLCALL on_end(void* data, const XML_Char*) {
    // Expat may still report the end of an element refused at its start.
    auto* self = static_cast<Driver*>(data);
    if (!self->refusal_.empty()) return;
    // Skipping ends after a refusal keeps depth_ balanced, because the refused start never
    // incremented it.
    --self->depth_;
    self->handler_.end();
  }
  static void XMLCALL on_text(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<Driver*>(data);
    // Character data reaches the handler only while an element is open.
    if (self->refusal_.empty() && self->depth_ > 0) {
      self->handler_.text(std::string_view(text, static_cast<std::size_t>(length)));
    }
  }
  static void XMLCALL on_bind(void* data, const XML_Char* prefix, const XML_Char* uri) {
    // Expat passes null for the default prefix and for the URI of an undeclaration such as
    // xmlns=""; both become "".
    static_cast<Driver*>(data)->handler_.bind(prefix == nullptr ? "" : prefix,
                                              uri == nullptr ? "" : uri);
  }
  static void XMLCALL on_unbind(void* data, const XML_Char*) {
    static_cast<Driver*>(data)->handler_.unbind();
  }
  static void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                 int) {
    // The refusal comes at the start of the declaration, before any entity in it is read.
    static_cast<Driver*>(data)->refuse("document type declarations are not allowed");
  }

 private:
  void refuse(std::string reason) {
    refusal_ = std::move(reason);
    // The position is taken at the moment of refusal, so the error points at the refused construct
    // rather than wherever expat is when XML_Parse returns.
    refusal_line_ = XML_GetCurrentLineNumber(parser_);
    refusal_column_ = XML_GetCurrentColumnNumber(parser_);
    // XML_FALSE makes the stop final; XML_Parse then fails and parse_stream reports refusal_.
    XML_StopParser(parser_, XML_FALSE);
  }

  XML_Parser parser_;
  StreamHandler& handler_;
  std::size_t max_depth_;
  std::size_t depth_ = 0;
  std::string refusal_;
  XML_Size refusal_line_ = 0;
  XML_Size refusal_column_ = 0;
};

// open_ is the stack of open elements; text_ gathers character data since the last start or end
// event.
class TreeBuilder : public StreamHandler {
 public:
  Document finish() { return Document(std::move(root_), std::move(namespaces_)); }

  void start(std::string_view expat_name, const char* const* attributes) override {
    Name name = split(expat_name);
    Element* element;
    if (open_.empty()) {
      root_ = std::make_unique<Element>(name.ns, std::move(name.local));
      element = root_.get();
    } else {
      // The reference stays valid as the tree grows because children are held through unique_ptr.
      element = &open_.back()->append(name.ns, std::move(name.local));
    }
    for (const char* const* a = attributes; *a != nullptr; a += 2) {
      Name attribute = split(a[0]);
      element->add_attribute(attribute.ns, std::move(attribute.local), a[1]);
    }
    open_.push_back(element);
    // For "<a>x<b/>y</a>", the start of b discards "x", the end of b discards nothing, and a keeps
    // no text at its end because it has a child.
    text_.clear();
  }

  void end() override {
    Element* element = open_.back();
    open_.pop_back();
    // An element with no character data keeps an unset text, not an empty one.
    if (element->children().empty() && !text_.empty()) element->set_text(std::move(text_));
    // Character data between child elements belongs to no element of the tree.
    text_.clear();
  }

  void text(std::string_view text) override { text_.append(text); }

 private:
  struct Name {
    std::string_view ns;
    std::string local;
  };

  Name split(std::string_view expat_name) {
    // A local name never holds the separator, so the last one found is it.
    std::size_t cut = expat_name.rfind(NAME_SEPARATOR);
    if (cut == std::string_view::npos) return {{}, std::string(expat_name)};
    std::string_view ns = expat_name.substr(0, cut);
    auto found = namespaces_.find(ns);
    // The view returned points into a set node that never moves, so the Document can carry it
    // along.
    if (found == namespaces_.end()) found = namespaces_.emplace(ns).first;
    return {*found, std::string(expat_name.substr(cut + 1))};
  }

  std::set<std::string, std::less<>> namespaces_;
  std::unique_ptr<Element> root_;
  std::vector<Element*> open_;
  std::string text_;
};

struct ParserDeleter {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

void parse_stream(std::string_view text, StreamHandler& handler, std::size_t max_depth,
                  const char* encoding, std::string_view source) {
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser(
      XML_ParserCreateNS(encoding, NAME_SEPARATOR));
  if (!parser) throw std::bad_alloc();
  Driver driver(parser.get(), handler, max_depth);
  XML_SetUserData(parser.get(), &driver);
  XML_SetElementHandler(parser.get(), Driver::on_start, Driver::on_end);
  XML_SetCharacterDataHandler(parser.get(), Driver::on_text);
  XML_SetNamespaceDeclHandler(parser.get(), Driver::on_bind, Driver::on_unbind);
  XML_SetStartDoctypeDeclHandler(parser.get(), Driver::on_doctype);
  // Together with the refused doctype, no parameter entity is ever parsed.
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  std::size_t done = 0;
  for (;;) {
    // A 40 MiB text goes in three calls of 16 MiB, 16 MiB and 8 MiB, the last marked final. An
    // empty text gives one final call of zero bytes, and expat reports the missing root as an
    // error.
    std::size_t piece = std::min(CHUNK, text.size() - done);
    bool last = done + piece == text.size();
    if (XML_Parse(parser.get(), text.data() + done, static_cast<int>(piece), last) !=
        XML_STATUS_OK) {
      bool refused = !driver.refusal().empty();
      std::string reason =
          refused ? driver.refusal() : XML_ErrorString(XML_GetErrorCode(parser.get()));
      XML_Size line = refused ? driver.refusal_line() : XML_GetCurrentLineNumber(parser.get());
      XML_Size column =
          refused ? driver.refusal_column() : XML_GetCurrentColumnNumber(parser.get());
      std::string where = source.empty() ? std::string() : std::string(source) + ": ";
      // Expat's columns count from 0, so one is added; lines already count from 1.
      throw ParseError(where + reason + " at line " + std::to_string(line) + ", column " +
                       std::to_string(column + 1));
    }
    done += piece;
    if (last) break;
  }
}

Document parse_document(std::string_view text, std::string_view source) {
  TreeBuilder builder;
  // A null encoding leaves the choice to the document's own declaration.
  parse_stream(text, builder, MAX_ELEMENT_DEPTH, nullptr, source);
  return builder.finish();
}

}  // namespace stylvane::xml
