#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "files.hpp"

#include "json/value.hpp"
#include "xml/tree.hpp"
#include "xml/writer.hpp"

namespace stylvane::sld {

inline constexpr std::string_view SLD = "http://www.opengis.net/sld";
inline constexpr std::string_view OGC = "http://www.opengis.net/ogc";
inline constexpr std::string_view XLINK = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view SVG = "http://www.w3.org/2000/svg";

/// (name, value) pairs; a name beginning with "xlink:" is in the XLink namespace.
using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

/// Appends a new element to `parent` and returns it. A tag beginning with "ogc:" is in the
/// OGC namespace, any other in the SLD namespace; the local name is what follows the last
/// colon.
xml::Element& node(xml::Element& parent, std::string_view tag, Attributes attributes = {});
/// As above, with text: texts unchanged, numbers by number_text, booleans "True"/"False",
/// null no text. Throws CimError for a list or an object.
xml::Element& node_with_value(xml::Element& parent, std::string_view tag, const json::Value& text,
                              Attributes attributes);
// A template, so that a braced attribute list never converts to a JSON value.
template <class V>
requires std::same_as<V, json::Value> xml::Element& node(xml::Element& parent, std::string_view tag,
                                                         const V& text,
                                                         Attributes attributes = {}) {
  return node_with_value(parent, tag, text, attributes);
}
xml::Element& node(xml::Element& parent, std::string_view tag, std::string_view text,
                   Attributes attributes = {});
inline xml::Element& node(xml::Element& parent, std::string_view tag, const char* text,
                          Attributes attributes = {}) {
  return node(parent, tag, std::string_view(text), attributes);
}
inline xml::Element& node(xml::Element& parent, std::string_view tag, const std::string& text,
                          Attributes attributes = {}) {
  return node(parent, tag, std::string_view(text), attributes);
}

/// Appends the OGC comparison `op` (such as "ogc:PropertyIsEqualTo") of the field `field`
/// with `literal`, both written as node writes them; returns it.
template <class Field, class Literal>
xml::Element& comparison(xml::Element& parent, std::string_view op, const Field& field,
                         const Literal& literal) {
  xml::Element& element = node(parent, op);
  node(element, "ogc:PropertyName", field);
  node(element, "ogc:Literal", literal);
  return element;
}

/// Appends "ogc:PropertyIsNull" of the field `field`, written as node writes it; returns it.
template <class Field>
xml::Element& property_is_null(xml::Element& parent, const Field& field) {
  xml::Element& element = node(parent, "ogc:PropertyIsNull");
  node(element, "ogc:PropertyName", field);
  return element;
}

/// Appends to `graphic` an "ExternalGraphic" that links to `file` (a simple XLink) in the
/// format `mime`; returns it.
xml::Element& external_graphic(xml::Element& graphic, std::string_view file, std::string_view mime);

/// The position in `rule` of its first child after its name, title, abstract and legend
/// graphic: where its filter stands or belongs.
std::size_t rule_heading_end(const xml::Element& rule);

struct ScaleRange;
class LayerContext;
class LayerQuery;

/// Where the rules of a document go, in order, as they are made.
class Rules {
 public:
  /// Rules that are appended to `feature_style` and stay there.
  explicit Rules(xml::Element& feature_style) : feature_style_(feature_style) {}
  virtual ~Rules() = default;
  Rules(const Rules&) = delete;
  Rules& operator=(const Rules&) = delete;

  /// Appends a new "Rule" after the others and returns it; the rule before it is finished.
  virtual xml::Element& add() { return node(feature_style_, "Rule"); }

 protected:
  xml::Element& feature_style_;
};

/// An SLD document that is written to its file rule by rule: a rule is serialised as soon as
/// the next one begins and then dropped, so that the tree never holds more than one rule and
/// the text of long documents waits in a scratch file of the output folder. The file itself
/// goes to the run's batch only at commit, as write_document would have written the whole
/// tree. With any of the extensions that draw symbol layers (characters, hatches, pictures,
/// markers), a rule without a symbolizer is left out.
class DocumentWriter final : public Rules {
 public:
  /// `root` is a document skeleton; its element `feature_style`, still empty, receives the
  /// rules. Both and the context must outlive the writer.
  DocumentWriter(const xml::Element& root, xml::Element& feature_style, std::string_view key,
                 LayerContext& context);

  /// Writes out the rule in progress and drops it from the tree, then begins a new one.
  xml::Element& add() override;

  /// Finishes the rule in progress; the rules finished from now on get the scale
  /// denominators of `range`, none when it is null. The range must outlive its use.
  void scale_rules(const ScaleRange* range);

  /// Finishes the rule in progress; the rules finished from now on are bounded by `query`,
  /// none when it is null. The query must outlive its use.
  void query_rules(LayerQuery* query);

  /// Finishes the rule in progress; the rules from now on go to a new FeatureTypeStyle after
  /// the present one, titled `title` when it is not empty. The new one is opened with its
  /// first rule, so that no FeatureTypeStyle stays empty.
  void next_feature_style(std::string title = {});

  /// Whether a rule of the current FeatureTypeStyle, finished or in progress, holds an
  /// "ElseFilter" (one that a layer query turned into a filter does not count).
  bool has_else_rule() const;

  /// Where the document stands after the rule in progress, which is finished.
  std::uint64_t mark();
  /// Drops everything written after `position`, a mark, with the rule in progress.
  void rewind(std::uint64_t position);

  /// Finishes the last rule and writes the document as "{key}.sld" through the run's batch.
  /// Throws std::filesystem::filesystem_error.
  void commit();

 private:
  void finish();
  bool is_kept(const xml::Element& rule) const;

  const xml::Element& root_;
  LayerContext& context_;
  std::string key_;
  std::size_t depth_;
  // Whether rules without a symbolizer are left out.
  bool drop_empty_rules_;
  xml::PieceWriter pieces_;
  const ScaleRange* range_ = nullptr;
  LayerQuery* query_ = nullptr;
  // A new FeatureTypeStyle waits for its first rule: whether one is asked for, and its title.
  bool break_pending_ = false;
  // Whether a finished rule of the current FeatureTypeStyle holds an "ElseFilter".
  bool else_rule_ = false;
  std::string pending_title_;
  // The text between the rules of two FeatureTypeStyles, once it is needed.
  std::string separator_;
  std::string body_;
  std::unique_ptr<ScratchFile> scratch_;
};

/// The root of a new SLD document: "StyledLayerDescriptor" with version "1.0.0".
std::unique_ptr<xml::Element> new_document();

/// The UserStyle name of a key: "vemo_{key}".
std::string style_name(std::string_view key);
/// The SLD file name of a key: "{key}.sld".
std::string sld_file_name(std::string_view key);

/// The text of an SLD document in its fixed on-disk form.
std::string document_text(const xml::Element& root);
/// Writes the document as "{key}.sld" in the output folder, through the run's batch.
/// Throws std::filesystem::filesystem_error.
void write_document(const xml::Element& root, std::string_view key, LayerContext& context);

}  // namespace stylvane::sld
