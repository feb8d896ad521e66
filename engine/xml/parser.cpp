#include "xml/parser.hpp"

#include <expat.h>

#include <algorithm>
#include <vector>

namespace stylvane::xml {
namespace {

// Separates the namespace name from the local name in the names expat reports. A local
// name never holds a line feed, so the last one found is the separator.
constexpr char SEPARATOR = '\n';

// Feeds the text in pieces that fit expat's int length.
constexpr std::size_t CHUNK = std::size_t{1} << 24;

class TreeBuilder {
 public:
  explicit TreeBuilder(XML_Parser parser) : parser_(parser) {}

  Document finish() { return Document(std::move(root_), std::move(namespaces_)); }

  // Our own reason to stop, or empty when expat's own error applies.
  const std::string& refusal() const { return refusal_; }
  // Where the refused construct starts.
  XML_Size refusal_line() const { return refusal_line_; }
  XML_Size refusal_column() const { return refusal_column_; }

  static void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<TreeBuilder*>(data)->start(name, attributes);
  }
  static void XMLCALL on_end(void* data, const XML_Char*) {
    static_cast<TreeBuilder*>(data)->end();
  }
  static void XMLCALL on_text(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<TreeBuilder*>(data);
    if (!self->open_.empty()) self->text_.append(text, static_cast<std::size_t>(length));
  }
  static void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                 int) {
    static_cast<TreeBuilder*>(data)->refuse("document type declarations are not allowed");
  }

 private:
  struct Name {
    std::string_view ns;
    std::string local;
  };

  Name split(std::string_view expat_name) {
    std::size_t cut = expat_name.rfind(SEPARATOR);
    if (cut == std::string_view::npos) return {{}, std::string(expat_name)};
    std::string_view ns = expat_name.substr(0, cut);
    auto found = namespaces_.find(ns);
    if (found == namespaces_.end()) found = namespaces_.emplace(ns).first;
    return {*found, std::string(expat_name.substr(cut + 1))};
  }

  void start(const XML_Char* expat_name, const XML_Char** attributes) {
    if (open_.size() >= MAX_ELEMENT_DEPTH) {
      refuse("elements are nested more than " + std::to_string(MAX_ELEMENT_DEPTH) + " levels deep");
      return;
    }
    Name name = split(expat_name);
    Element* element;
    if (open_.empty()) {
      root_ = std::make_unique<Element>(name.ns, std::move(name.local));
      element = root_.get();
    } else {
      element = &open_.back()->append(name.ns, std::move(name.local));
    }
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
      Name attribute = split(a[0]);
      element->add_attribute(attribute.ns, std::move(attribute.local), a[1]);
    }
    open_.push_back(element);
    text_.clear();
  }

  void end() {
    Element* element = open_.back();
    open_.pop_back();
    if (element->children().empty() && !text_.empty()) element->set_text(std::move(text_));
    // Character data between child elements belongs to no element of the tree.
    text_.clear();
  }

  void refuse(std::string reason) {
    refusal_ = std::move(reason);
    refusal_line_ = XML_GetCurrentLineNumber(parser_);
    refusal_column_ = XML_GetCurrentColumnNumber(parser_);
    XML_StopParser(parser_, XML_FALSE);
  }

  XML_Parser parser_;
  std::set<std::string, std::less<>> namespaces_;
  std::unique_ptr<Element> root_;
  std::vector<Element*> open_;
  std::string text_;
  std::string refusal_;
  XML_Size refusal_line_ = 0;
  XML_Size refusal_column_ = 0;
};

struct ParserDeleter {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

Document parse_document(std::string_view text, std::string_view source) {
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser(
      XML_ParserCreateNS(nullptr, SEPARATOR));
  if (!parser) throw std::bad_alloc();
  TreeBuilder builder(parser.get());
  XML_SetUserData(parser.get(), &builder);
  XML_SetElementHandler(parser.get(), TreeBuilder::on_start, TreeBuilder::on_end);
  XML_SetCharacterDataHandler(parser.get(), TreeBuilder::on_text);
  XML_SetStartDoctypeDeclHandler(parser.get(), TreeBuilder::on_doctype);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

  std::size_t done = 0;
  for (;;) {
    std::size_t piece = std::min(CHUNK, text.size() - done);
    bool last = done + piece == text.size();
    if (XML_Parse(parser.get(), text.data() + done, static_cast<int>(piece), last) !=
        XML_STATUS_OK) {
      bool refused = !builder.refusal().empty();
      std::string reason =
          refused ? builder.refusal() : XML_ErrorString(XML_GetErrorCode(parser.get()));
      XML_Size line = refused ? builder.refusal_line() : XML_GetCurrentLineNumber(parser.get());
      XML_Size column =
          refused ? builder.refusal_column() : XML_GetCurrentColumnNumber(parser.get());
      std::string where = source.empty() ? std::string() : std::string(source) + ": ";
      throw ParseError(where + reason + " at line " + std::to_string(line) + ", column " +
                       std::to_string(column + 1));
    }
    done += piece;
    if (last) break;
  }
  return builder.finish();
}

}  // namespace stylvane::xml
