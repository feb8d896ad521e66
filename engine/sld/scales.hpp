#pragma once

#include "json/value.hpp"
#include "xml/tree.hpp"

namespace stylvane::sld {

/// The scale denominators between which something is drawn; a null bound is none.
struct ScaleRange {
  const json::Value* min_denominator = nullptr;
  const json::Value* max_denominator = nullptr;
};

/// A layer's own scale range: "maxScale" is the zoomed-in limit (the smallest denominator),
/// "minScale" the zoomed-out one; a bound that is not a positive finite number (0 is how
/// ArcGIS Pro says none) is none.
ScaleRange layer_scale_range(const json::Value& definition);

/// The range where both are drawn: the larger smallest denominator and the smaller largest.
/// A bound that is not a number in `inner` is kept as it stands.
ScaleRange narrowed(ScaleRange inner, ScaleRange outer);

/// Where a layer is drawn: its own range narrowed by `groups`, the range of the group layers
/// that hold it in the form of a layer's own ("minScale", "maxScale"); null for none.
ScaleRange drawn_range(const json::Value& definition, const json::Value* groups);

/// Whether nothing lies in the range: its smallest denominator exceeds its largest.
bool is_empty(ScaleRange range);

/// Writes "MinScaleDenominator" and "MaxScaleDenominator" of `range` into `rule`, after its
/// title and filter, where the rule's schema places them.
void write_scale_range(xml::Element& rule, ScaleRange range);

}  // namespace stylvane::sld
