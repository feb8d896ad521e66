#include "report/elements.hpp"

#include <charconv>
#include <cmath>

#include "sld/document.hpp"
#include "text/identifiers.hpp"

namespace stylvane::report {

bool is_sld(const xml::Element& element, std::string_view local) {
  return element.name().ns == sld::SLD && element.name().local == local;
}

const xml::Element* sld_child(const xml::Element& element, std::string_view local) {
  for (const auto& child : element.children()) {
    if (is_sld(*child, local)) return child.get();
  }
  return nullptr;
}

std::vector<const xml::Element*> sld_children(const xml::Element& element, std::string_view local) {
  std::vector<const xml::Element*> found;
  for (const auto& child : element.children()) {
    if (is_sld(*child, local)) found.push_back(child.get());
  }
  return found;
}

std::optional<std::string> literal_text(const xml::Element* element) {
  if (element == nullptr || !element->children().empty()) return std::nullopt;
  return element->text().value_or(std::string());
}

std::optional<double> number_value(std::string_view text) {
  while (!text.empty() && text::is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && text::is_ascii_space(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string> css_values(const xml::Element& element, std::string_view name) {
  std::vector<std::string> values;
  for (const xml::Element* parameter : sld_children(element, "CssParameter")) {
    const std::string* parameter_name = parameter->attribute({}, "name");
    if (parameter_name == nullptr || *parameter_name != name) continue;
    if (std::optional<std::string> value = literal_text(parameter)) {
      values.push_back(std::move(*value));
    }
  }
  return values;
}

std::optional<std::string> css_value(const xml::Element& element, std::string_view name) {
  std::vector<std::string> values = css_values(element, name);
  if (values.empty()) return std::nullopt;
  return std::move(values.back());
}

}  // namespace stylvane::report
