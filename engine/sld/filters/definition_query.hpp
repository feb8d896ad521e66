#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "sld/filters/sql_filter.hpp"
#include "xml/tree.hpp"

namespace stylvane::sld {

/// The definition query that ArcGIS applies to a layer: its feature table's
/// "definitionExpression", or else the expression of the choice in "definitionFilterChoices"
/// that "definitionExpressionName" names. Nothing when the layer draws every feature.
std::optional<std::string> definition_query(const json::Value& definition);

/// A layer's definition query as it bounds every rule of that layer, symbol and label rules
/// alike, so that no rule draws a feature ArcGIS hides.
class LayerQuery {
 public:
  explicit LayerQuery(const SqlFilter& query);

  /// Bounds `rule`: its filter becomes the query AND the filter, a rule without filter gets
  /// the query. An "all other values" rule cannot carry a filter beside ElseFilter, so it
  /// gets the query AND NOT any filter of the rules bounded before it: the features of the
  /// layer that no class drew.
  void bound(xml::Element& rule);

 private:
  std::unique_ptr<xml::Element> query_;
  std::vector<std::unique_ptr<xml::Element>> classes_;
};

}  // namespace stylvane::sld
