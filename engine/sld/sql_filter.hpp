#pragma once

#include <cstddef>
#include <string_view>

#include "xml/tree.hpp"

namespace stylvane::sld {

/// Deepest nesting of parentheses and NOT that sql_filter accepts.
inline constexpr std::size_t MAX_SQL_NESTING = 64;

/// Appends to `parent` the OGC filter expression of a SQL where clause, when the clause lies in
/// the subset map authors write: a field compared with a number or a quoted text (= <> != < >
/// <= >=), [NOT] IN (...), IS [NOT] NULL, [NOT] LIKE with % and _, AND, OR, NOT and
/// parentheses; field names bare, in double quotes or in brackets; keywords in any letter
/// case. Returns false, leaving `parent` unchanged, for anything else, so that a filter
/// never means something other than the clause.
bool sql_filter(xml::Element& parent, std::string_view clause);

}  // namespace stylvane::sld
