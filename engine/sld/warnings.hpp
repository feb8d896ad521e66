#pragma once

#include <string>
#include <vector>

#include "json/value.hpp"

namespace stylvane::sld {

/// The warnings of one layer's conversion, in the order they arose; repeats allowed.
using WarningList = std::vector<std::string>;

/// The distinct warnings sorted by code point, as a JSON list of texts.
json::Array sorted_warnings(const WarningList& warnings);

}  // namespace stylvane::sld
