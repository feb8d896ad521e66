#include "sld/scales.hpp"

#include <cmath>
#include <string_view>

#include "sld/document.hpp"
#include "text/numbers.hpp"

namespace stylvane::sld {
namespace {

const json::Value* positive_bound(const json::Value& definition, std::string_view key) {
  const json::Value* value = definition.find(key);
  if (value == nullptr || value->is_boolean() || !value->is_number()) return nullptr;
  const double number = value->as_double();
  return std::isfinite(number) && number > 0 ? value : nullptr;
}

bool is_comparable(const json::Value* value) {
  return value != nullptr && !value->is_boolean() && value->is_number();
}

}  // namespace

ScaleRange layer_scale_range(const json::Value& definition) {
  return {positive_bound(definition, "maxScale"), positive_bound(definition, "minScale")};
}

ScaleRange narrowed(ScaleRange inner, ScaleRange outer) {
  ScaleRange range = inner;
  if (range.min_denominator == nullptr ||
      (is_comparable(range.min_denominator) && outer.min_denominator != nullptr &&
       text::compare_numbers(*outer.min_denominator, *range.min_denominator) > 0)) {
    if (outer.min_denominator != nullptr) range.min_denominator = outer.min_denominator;
  }
  if (range.max_denominator == nullptr ||
      (is_comparable(range.max_denominator) && outer.max_denominator != nullptr &&
       text::compare_numbers(*outer.max_denominator, *range.max_denominator) < 0)) {
    if (outer.max_denominator != nullptr) range.max_denominator = outer.max_denominator;
  }
  return range;
}

void write_scale_range(xml::Element& rule, ScaleRange range) {
  std::size_t position = 0;
  const auto& children = rule.children();
  while (position < children.size()) {
    const std::string& local = children[position]->name().local;
    if (local != "Name" && local != "Title" && local != "Abstract" && local != "LegendGraphic" &&
        local != "Filter" && local != "ElseFilter") {
      break;
    }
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
