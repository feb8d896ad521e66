#include "sld/scales.hpp"

#include <string_view>

#include "sld/document.hpp"
#include "sld/numbers.hpp"
#include "text/numbers.hpp"

namespace stylvane::sld {
namespace {

const json::Value* positive_bound(const json::Value& definition, std::string_view key) {
  const json::Value* value = definition.find(key);
  return value != nullptr && is_finite_number(*value) && value->as_double() > 0 ? value : nullptr;
}

// The bound of `own` and `other` that wins by `sign` of their comparison; a missing bound
// never wins, and `own` stays when it is not a number.
const json::Value* tighter(const json::Value* own, const json::Value* other, int sign) {
  if (other == nullptr) return own;
  if (own == nullptr) return other;
  if (own->is_boolean() || !own->is_number()) return own;
  return text::compare_numbers(*other, *own) * sign > 0 ? other : own;
}

}  // namespace

ScaleRange layer_scale_range(const json::Value& definition) {
  return {positive_bound(definition, "maxScale"), positive_bound(definition, "minScale")};
}

ScaleRange narrowed(ScaleRange inner, ScaleRange outer) {
  return {tighter(inner.min_denominator, outer.min_denominator, 1),
          tighter(inner.max_denominator, outer.max_denominator, -1)};
}

ScaleRange drawn_range(const json::Value& definition, const json::Value* groups) {
  ScaleRange own = layer_scale_range(definition);
  if (groups == nullptr || !groups->is_object()) return own;
  return narrowed(own, layer_scale_range(*groups));
}

bool is_empty(ScaleRange range) {
  return range.min_denominator != nullptr && range.max_denominator != nullptr &&
         text::compare_numbers(*range.min_denominator, *range.max_denominator) > 0;
}

void write_scale_range(xml::Element& rule, ScaleRange range) {
  std::size_t position = rule_heading_end(rule);
  const auto& children = rule.children();
  if (position < children.size() && (children[position]->name().local == "Filter" ||
                                     children[position]->name().local == "ElseFilter")) {
    ++position;
  }
  if (range.min_denominator != nullptr) {
    rule.insert(position++, SLD, "MinScaleDenominator")
        .set_text(text::number_text(*range.min_denominator));
  }
  if (range.max_denominator != nullptr) {
    rule.insert(position, SLD, "MaxScaleDenominator")
        .set_text(text::number_text(*range.max_denominator));
  }
}

}  // namespace stylvane::sld
