#pragma once

// Reading the parts of a parsed SLD document that a legend shows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/tree.hpp"

namespace stylvane::report {

/// The first child of `element` in the SLD namespace named `local`, or nullptr.
const xml::Element* sld_child(const xml::Element& element, std::string_view local);

/// Every child of `element` in the SLD namespace named `local`, in order.
std::vector<const xml::Element*> sld_children(const xml::Element& element, std::string_view local);

/// Whether `element` is the SLD element `local`.
bool is_sld(const xml::Element& element, std::string_view local);

/// The text of `element` when it holds text and no child elements (a literal value); none
/// for a missing element or an expression.
std::optional<std::string> literal_text(const xml::Element* element);

/// The number that a whole text spells (white space around it allowed), when it is finite.
std::optional<double> number_value(std::string_view text);

/// The literal value of the last "CssParameter" named `name` among the children of
/// `element` that holds one; none when there is none (missing, or expressions only).
std::optional<std::string> css_value(const xml::Element& element, std::string_view name);

/// The literal values of every "CssParameter" named `name` among the children of
/// `element`, in order.
std::vector<std::string> css_values(const xml::Element& element, std::string_view name);

}  // namespace stylvane::report
