#pragma once

// OGC filters and expressions of SLD documents in the form a person reads.

#include <string>

#include "xml/tree.hpp"

namespace stylvane::report {

/// An OGC expression as text: a field by its name, a literal as a number or as a quoted
/// text ('it''s'), a function as name(arguments), arithmetic with + - * / and brackets
/// where they are needed. Names and texts with letters beyond ASCII stand between the marks
/// U+2068 and U+2069, so that right-to-left ones keep their place in the line.
std::string expression_text(const xml::Element& expression);

/// The filter of an SLD rule as text: comparisons (TYPE = 'residential'), IS NULL, LIKE
/// with % and _, BETWEEN, joined by AND, OR and NOT with brackets where they are needed;
/// "all other values" for an ElseFilter; empty when the rule has no filter.
std::string filter_text(const xml::Element& rule);

}  // namespace stylvane::report
