#include "report/legend.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "report/elements.hpp"
#include "report/expressions.hpp"

namespace stylvane::report {
namespace {

constexpr std::string_view FONT_MARK = "ttf://";

std::string title_of(const xml::Element& element) {
  for (const char* name : {"Title", "Name"}) {
    std::optional<std::string> text = literal_text(sld_child(element, name));
    if (text && !text->empty()) return *text;
  }
  return {};
}

// A scale denominator as "1:250,000": whole numbers with groups of three, others as written.
std::string scale_text(const std::string& written) {
  std::optional<double> value = number_value(written);
  if (!value || *value != std::floor(*value) || std::fabs(*value) >= 1e15) return "1:" + written;
  std::string digits = std::to_string(static_cast<long long>(std::fabs(*value)));
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return std::string(*value < 0 ? "1:-" : "1:") + grouped;
}

std::string scales_of(const xml::Element& rule) {
  std::optional<std::string> min = literal_text(sld_child(rule, "MinScaleDenominator"));
  std::optional<std::string> max = literal_text(sld_child(rule, "MaxScaleDenominator"));
  if (min && max) return scale_text(*min) + " to " + scale_text(*max);
  if (min) return "from " + scale_text(*min);
  if (max) return "up to " + scale_text(*max);
  return "all scales";
}

std::string label_of(const xml::Element& rule) {
  const xml::Element* symbolizer = sld_child(rule, "TextSymbolizer");
  const xml::Element* label = symbolizer != nullptr ? sld_child(*symbolizer, "Label") : nullptr;
  if (label == nullptr) return {};
  if (label->children().empty()) return label->text().value_or("");
  std::string out;
  for (const auto& part : label->children()) {
    if (!out.empty()) out += " ";
    out += expression_text(*part);
  }
  return out;
}

void collect_styles(const xml::Element& element, std::vector<LegendStyle>& styles) {
  if (is_sld(element, "FeatureTypeStyle")) {
    LegendStyle& style = styles.emplace_back();
    style.title = title_of(element);
    for (const xml::Element* rule : sld_children(element, "Rule")) {
      style.rules.push_back(
          {rule, title_of(*rule), filter_text(*rule), scales_of(*rule), label_of(*rule)});
    }
    return;
  }
  for (const auto& child : element.children()) collect_styles(*child, styles);
}

void add_once(std::vector<std::string>& families, std::string family) {
  if (!family.empty() && std::find(families.begin(), families.end(), family) == families.end()) {
    families.push_back(std::move(family));
  }
}

void collect_fonts(const xml::Element& element, std::vector<std::string>& families) {
  if (is_sld(element, "Font")) {
    for (std::string& family : css_values(element, "font-family")) {
      add_once(families, std::move(family));
    }
  } else if (is_sld(element, "WellKnownName")) {
    std::optional<std::string> name = literal_text(&element);
    if (name && name->starts_with(FONT_MARK)) {
      std::string_view rest = std::string_view(*name).substr(FONT_MARK.size());
      add_once(families, std::string(rest.substr(0, rest.find('#'))));
    }
  }
  for (const auto& child : element.children()) collect_fonts(*child, families);
}

}  // namespace

std::vector<LegendStyle> read_legend(const xml::Element& root) {
  std::vector<LegendStyle> styles;
  collect_styles(root, styles);
  return styles;
}

std::vector<std::string> rule_fonts(const xml::Element& rule) {
  std::vector<std::string> families;
  collect_fonts(rule, families);
  return families;
}

}  // namespace stylvane::report
