#pragma once

// Pieces of the report's markup that come from outside input, made safe for HTML and SVG.

#include <string>
#include <string_view>
#include <vector>

namespace stylvane::report {

/// Appends ` name="value"` with the value escaped for an attribute.
void append_attribute(std::string& out, std::string_view name, std::string_view value);

/// Appends `text` escaped as element content.
void append_text(std::string& out, std::string_view text);

/// Whether a reference (a graphic's "OnlineResource", a manifest's "file") may be followed at
/// all: a non-empty name without "/", and so without a folder or a scheme's "://".
bool is_local_reference(std::string_view name);

/// A bare file name of the output folder as a relative URL: every byte but letters, digits
/// and "-._~" percent-encoded, so that no part of a name reads as a scheme ("javascript:"),
/// a folder, a query or a fragment.
std::string local_url(std::string_view name);

/// A CSS font-family list of `families`, each as a quoted CSS string, ending in the generic
/// "sans-serif"; "sans-serif" alone when there are none.
std::string css_font_families(const std::vector<std::string>& families);

}  // namespace stylvane::report
