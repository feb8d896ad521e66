#pragma once

#include <string>
#include <string_view>

#include "xml/parser.hpp"

namespace stylvane::testing {

/// Parses `body`, the content of an SLD "Rule" element (SLD the default namespace, "ogc"
/// bound), as the rule of a document; the rule is the document's root.
inline xml::Document sld_rule(std::string_view body) {
  return xml::parse_document(
      "<Rule xmlns=\"http://www.opengis.net/sld\" xmlns:ogc=\"http://www.opengis.net/ogc\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
      std::string(body) + "</Rule>");
}

/// How often `part` occurs in `text`.
inline std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

}  // namespace stylvane::testing
