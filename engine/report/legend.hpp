#pragma once

// The legend of an SLD document: its rules as a map server lists them.

#include <string>
#include <vector>

#include "xml/tree.hpp"

namespace stylvane::report {

/// One rule of a legend.
struct LegendRule {
  /// The rule element, which the swatch draws.
  const xml::Element* rule = nullptr;
  /// The rule's "Title", else its "Name"; empty when it has neither.
  std::string title;
  /// The readable filter (see filter_text); empty for every feature.
  std::string filter;
  /// The scale range: "all scales", "1:1,000 to 1:250,000", "from 1:1,000", "up to 1:250,000".
  std::string scales;
  /// The readable label of the rule's first text symbolizer; empty when it has none.
  std::string label;
};

/// The rules of one "FeatureTypeStyle", in order.
struct LegendStyle {
  /// Its "Title", else its "Name"; empty when it has neither.
  std::string title;
  std::vector<LegendRule> rules;
};

/// Every "FeatureTypeStyle" of a document, of every layer and user style, in document order.
/// The rules point into `root`, which must outlive the result.
std::vector<LegendStyle> read_legend(const xml::Element& root);

/// The font families that a rule asks the server for, in order of first use, each once:
/// the literal "font-family" values of its text symbolizers and the families of its
/// "ttf://{family}#{code}" marks.
std::vector<std::string> rule_fonts(const xml::Element& rule);

}  // namespace stylvane::report
