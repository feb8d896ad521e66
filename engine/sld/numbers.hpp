#pragma once

#include <cmath>

#include "json/value.hpp"

namespace stylvane::sld {

/// True when the value is an integer or a real with a finite value. Booleans, texts, null,
/// lists and objects are not numbers here; NaN, the infinities and integers beyond the
/// largest finite double are not finite.
inline bool is_finite_number(const json::Value& value) {
  if (value.is_boolean() || !value.is_number()) return false;
  return std::isfinite(value.as_double());
}

/// True when an offset effect's "offset" is a finite number: only such an offset is drawn.
inline bool is_finite_offset(const json::Value& effect) {
  const json::Value* offset = effect.find("offset");
  return offset != nullptr && is_finite_number(*offset);
}

}  // namespace stylvane::sld
