#include "sld/document.hpp"

#include "errors.hpp"
#include "files.hpp"
#include "text/numbers.hpp"
#include "xml/writer.hpp"

namespace stylvane::sld {
namespace {

void add_attributes(xml::Element& element, Attributes attributes) {
  for (const auto& [name, value] : attributes) {
    if (name.starts_with("xlink:")) {
      element.add_attribute(XLINK, std::string(name.substr(6)), std::string(value));
    } else {
      element.add_attribute({}, std::string(name), std::string(value));
    }
  }
}

}  // namespace

xml::Element& node(xml::Element& parent, std::string_view tag, Attributes attributes) {
  std::string_view ns = tag.starts_with("ogc:") ? OGC : SLD;
  std::size_t colon = tag.rfind(':');
  std::string_view local = colon == std::string_view::npos ? tag : tag.substr(colon + 1);
  xml::Element& element = parent.append(ns, std::string(local));
  add_attributes(element, attributes);
  return element;
}

xml::Element& node(xml::Element& parent, std::string_view tag, std::string_view text,
                   Attributes attributes) {
  xml::Element& element = node(parent, tag, attributes);
  element.set_text(std::string(text));
  return element;
}

xml::Element& node_with_value(xml::Element& parent, std::string_view tag, const json::Value& text,
                              Attributes attributes) {
  if (text.is_array() || text.is_object()) {
    throw CimError("Malformed CIM: a list or an object where a text or a number belongs");
  }
  xml::Element& element = node(parent, tag, attributes);
  if (text.is_text()) {
    element.set_text(text.text());
  } else if (text.is_boolean()) {
    element.set_text(text.boolean() ? "True" : "False");
  } else if (text.is_number()) {
    element.set_text(text::number_text(text));
  }
  return element;
}

std::unique_ptr<xml::Element> new_document() {
  auto root = std::make_unique<xml::Element>(SLD, "StyledLayerDescriptor");
  root->add_attribute({}, "version", "1.0.0");
  return root;
}

std::string style_name(std::string_view key) {
  return "vemo_" + std::string(key);
}

std::string sld_file_name(std::string_view key) {
  return std::string(key) + ".sld";
}

std::string document_text(const xml::Element& root) {
  return xml::write_document(root, {{SLD, ""}, {OGC, "ogc"}, {XLINK, "xlink"}});
}

void write_document(const xml::Element& root, const std::filesystem::path& output,
                    std::string_view key) {
  write_file_atomically(output / sld_file_name(key), document_text(root));
}

}  // namespace stylvane::sld
