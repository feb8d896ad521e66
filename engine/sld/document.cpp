#include "sld/document.hpp"

#include <algorithm>

#include "errors.hpp"
#include "files.hpp"
#include "sld/context.hpp"
#include "sld/filters/definition_query.hpp"
#include "sld/scales.hpp"
#include "text/numbers.hpp"
#include "xml/writer.hpp"

namespace stylvane::sld {
namespace {

const std::vector<xml::Prefix>& sld_prefixes() {
  static const std::vector<xml::Prefix> PREFIXES{{SLD, ""}, {OGC, "ogc"}, {XLINK, "xlink"}};
  return PREFIXES;
}

// The depth of `element` below `root` (0 for the root itself); npos when it is not there.
std::size_t depth_of(const xml::Element& root, const xml::Element& element) {
  if (&root == &element) return 0;
  for (const auto& child : root.children()) {
    std::size_t depth = depth_of(*child, element);
    if (depth != std::string::npos) return depth + 1;
  }
  return std::string::npos;
}

// Serialised rules wait in memory up to this size, then go to the scratch file.
constexpr std::size_t BODY_BUFFER_BYTES = std::size_t{1} << 20;

bool has_symbolizer(const xml::Element& rule) {
  const auto& children = rule.children();
  return std::any_of(children.begin(), children.end(), [](const auto& child) {
    return child->name().ns == SLD && child->name().local.ends_with("Symbolizer");
  });
}

// A rule whose symbol layers all fall away stays in the standard output; a run that draws
// more of them writes none, as SLD wants a symbolizer in every rule.
bool drops_empty_rules(const LayerContext& context) {
  return context.has(Extension::CHARACTERS) || context.has(Extension::HATCHES) ||
         context.has(Extension::PICTURES) || context.has(Extension::MARKERS);
}

bool is_else_rule(const xml::Element& rule) {
  const auto& children = rule.children();
  return std::any_of(children.begin(), children.end(), [](const auto& child) {
    return child->name().ns == SLD && child->name().local == "ElseFilter";
  });
}

void add_attributes(xml::Element& element, Attributes attributes) {
  for (const auto& [name, value] : attributes) {
    if (name.starts_with("xlink:")) {
      element.add_attribute(XLINK, std::string(name.substr(6)), std::string(value));
    } else {
      element.add_attribute({}, std::string(name), std::string(value));
    }
  }
}

}  // namespace

xml::Element& node(xml::Element& parent, std::string_view tag, Attributes attributes) {
  std::string_view ns = tag.starts_with("ogc:") ? OGC : SLD;
  std::size_t colon = tag.rfind(':');
  std::string_view local = colon == std::string_view::npos ? tag : tag.substr(colon + 1);
  xml::Element& element = parent.append(ns, std::string(local));
  add_attributes(element, attributes);
  return element;
}

xml::Element& node(xml::Element& parent, std::string_view tag, std::string_view text,
                   Attributes attributes) {
  xml::Element& element = node(parent, tag, attributes);
  element.set_text(std::string(text));
  return element;
}

xml::Element& node_with_value(xml::Element& parent, std::string_view tag, const json::Value& text,
                              Attributes attributes) {
  if (text.is_array() || text.is_object()) {
    throw CimError("Malformed CIM: a list or an object where a text or a number belongs");
  }
  xml::Element& element = node(parent, tag, attributes);
  if (text.is_text()) {
    element.set_text(text.text());
  } else if (text.is_boolean()) {
    element.set_text(text.boolean() ? "True" : "False");
  } else if (text.is_number()) {
    element.set_text(text::number_text(text));
  }
  return element;
}

std::size_t rule_heading_end(const xml::Element& rule) {
  const auto& children = rule.children();
  std::size_t position = 0;
  while (position < children.size()) {
    const std::string& local = children[position]->name().local;
    if (local != "Name" && local != "Title" && local != "Abstract" && local != "LegendGraphic") {
      break;
    }
    ++position;
  }
  return position;
}

xml::Element& external_graphic(xml::Element& graphic, std::string_view file,
                               std::string_view mime) {
  xml::Element& external = node(graphic, "ExternalGraphic");
  node(external, "OnlineResource", {{"xlink:type", "simple"}, {"xlink:href", file}});
  node(external, "Format", mime);
  return external;
}

std::unique_ptr<xml::Element> new_document() {
  auto root = std::make_unique<xml::Element>(SLD, "StyledLayerDescriptor");
  root->add_attribute({}, "version", "1.0.0");
  return root;
}

std::string style_name(std::string_view key) {
  return "vemo_" + std::string(key);
}

std::string sld_file_name(std::string_view key) {
  return std::string(key) + ".sld";
}

std::string document_text(const xml::Element& root) {
  return xml::write_document(root, sld_prefixes());
}

void write_document(const xml::Element& root, std::string_view key, LayerContext& context) {
  context.write_file(sld_file_name(key), document_text(root));
}

DocumentWriter::DocumentWriter(const xml::Element& root, xml::Element& feature_style,
                               std::string_view key, LayerContext& context)
    : Rules(feature_style),
      root_(root),
      context_(context),
      key_(key),
      depth_(depth_of(root, feature_style) + 1),
      drop_empty_rules_(drops_empty_rules(context)),
      pieces_(sld_prefixes()) {}

xml::Element& DocumentWriter::add() {
  finish();
  return node(feature_style_, "Rule");
}

void DocumentWriter::scale_rules(const ScaleRange* range) {
  finish();
  range_ = range;
}

void DocumentWriter::query_rules(LayerQuery* query) {
  finish();
  query_ = query;
}

void DocumentWriter::next_feature_style(std::string title) {
  finish();
  if (separator_.empty()) {
    // The end tag of one FeatureTypeStyle and the start tag of the next, as the document form
    // writes them around the rules: the first line of the text after the rules and the last
    // line of the text before them.
    auto [head, tail] = pieces_.surround(root_, feature_style_);
    separator_ = tail.substr(0, tail.find('\n', 1));
    separator_ += std::string_view(head).substr(head.rfind('\n'));
  }
  break_pending_ = true;
  else_rule_ = false;
  pending_title_ = std::move(title);
}

bool DocumentWriter::has_else_rule() const {
  if (else_rule_) return true;
  // A rule in progress is finished under the query set now, which may replace its ElseFilter.
  if (query_ != nullptr) return false;
  const auto& rules = feature_style_.children();
  return std::any_of(rules.begin(), rules.end(),
                     [this](const auto& rule) { return is_kept(*rule) && is_else_rule(*rule); });
}

std::uint64_t DocumentWriter::mark() {
  finish();
  return (scratch_ ? scratch_->size() : 0) + body_.size();
}

void DocumentWriter::rewind(std::uint64_t position) {
  feature_style_.clear_children();
  const std::uint64_t flushed = scratch_ ? scratch_->size() : 0;
  if (position >= flushed) {
    body_.resize(static_cast<std::size_t>(position - flushed));
  } else {
    scratch_->truncate(position);
    body_.clear();
  }
}

bool DocumentWriter::is_kept(const xml::Element& rule) const {
  return !drop_empty_rules_ || has_symbolizer(rule);
}

void DocumentWriter::finish() {
  for (const auto& rule : feature_style_.children()) {
    // The query sees every class, so that all other values stay apart from a class left out.
    if (query_ != nullptr) query_->bound(*rule);
    if (!is_kept(*rule)) continue;
    if (break_pending_) {
      // The first FeatureTypeStyle is opened by the text before the rules.
      if (!body_.empty() || (scratch_ && scratch_->size() > 0)) body_ += separator_;
      if (!pending_title_.empty()) {
        xml::Element title(SLD, "Title");
        title.set_text(std::move(pending_title_));
        pieces_.append_child(body_, title, depth_);
      }
      break_pending_ = false;
      pending_title_.clear();
    }
    if (range_ != nullptr) write_scale_range(*rule, *range_);
    else_rule_ = else_rule_ || is_else_rule(*rule);
    pieces_.append_child(body_, *rule, depth_);
  }
  feature_style_.clear_children();
  if (body_.size() >= BODY_BUFFER_BYTES) {
    if (!scratch_) scratch_ = std::make_unique<ScratchFile>(context_.output());
    scratch_->append(body_);
    body_.clear();
  }
}

void DocumentWriter::commit() {
  finish();
  // Every rule written leaves text in the body or the scratch file.
  if (body_.empty() && !scratch_) {
    write_document(root_, key_, context_);
    return;
  }
  auto [head, tail] = pieces_.surround(root_, feature_style_);
  if (scratch_) {
    scratch_->append(body_);
    context_.batch().write(context_.output() / sld_file_name(key_), head, *scratch_, tail);
  } else {
    head += body_;
    head += tail;
    context_.write_file(sld_file_name(key_), head);
  }
}

}  // namespace stylvane::sld
