#pragma once

#include <stdexcept>
#include <string_view>

#include "json/value.hpp"

namespace stylvane::project {

/// A CIM XML member that is not well-formed, declares a document type, or nests deeper than
/// json::MAX_JSON_NESTING; the message says what and where.
class CimXmlError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

/// Reads a CIM XML document, already decoded to UTF-8 text, into the value tree the JSON
/// reader gives for the same member saved as JSON: typed elements become objects whose first
/// member is "type", "ArrayOf" elements lists, leaves texts, numbers or booleans, and the
/// ArcObjects geometry its JSON form. Throws CimXmlError.
json::Value read_cim_xml(std::string_view utf8);

}  // namespace stylvane::project
