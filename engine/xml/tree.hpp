#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stylvane::xml {

/// A name in a namespace. The namespace is a URI; empty means no namespace (plain
/// attribute names).
struct QName {
  std::string_view ns;
  std::string local;
};

/// One attribute: a (possibly namespaced) name and its text value.
struct Attribute {
  QName name;
  std::string value;
};

/// An element of an in-memory XML tree. It carries either text or children, never both.
/// Children are owned and never move, so references to them stay valid while the tree
/// grows.
class Element {
 public:
  Element(std::string_view ns, std::string local) : name_{ns, std::move(local)} {}

  const QName& name() const { return name_; }
  const std::vector<Attribute>& attributes() const { return attributes_; }
  const std::optional<std::string>& text() const { return text_; }
  const std::vector<std::unique_ptr<Element>>& children() const { return children_; }

  /// Appends an attribute after the existing ones.
  void add_attribute(std::string_view ns, std::string local, std::string value) {
    attributes_.push_back(Attribute{QName{ns, std::move(local)}, std::move(value)});
  }
  /// Replaces the value of an existing attribute in its place, or appends a new one.
  void set_attribute(std::string_view ns, std::string_view local, std::string value) {
    for (Attribute& attribute : attributes_) {
      if (attribute.name.ns == ns && attribute.name.local == local) {
        attribute.value = std::move(value);
        return;
      }
    }
    add_attribute(ns, std::string(local), std::move(value));
  }
  /// The value of an attribute, or nullptr when the element has none of that name.
  const std::string* attribute(std::string_view ns, std::string_view local) const {
    for (const Attribute& attribute : attributes_) {
      if (attribute.name.ns == ns && attribute.name.local == local) return &attribute.value;
    }
    return nullptr;
  }
  void set_text(std::string text) { text_ = std::move(text); }
  /// Whether the text is written as a CDATA section, which readers that drop a text of white
  /// space alone keep.
  bool cdata() const { return cdata_; }
  void set_cdata(bool cdata) { cdata_ = cdata; }
  /// Appends a new child element after the existing ones and returns it.
  Element& append(std::string_view ns, std::string local) {
    children_.push_back(std::make_unique<Element>(ns, std::move(local)));
    return *children_.back();
  }
  /// Inserts a new child element before the child at `position` (after the last one when
  /// `position` is the number of children) and returns it.
  Element& insert(std::size_t position, std::string_view ns, std::string local) {
    auto child = std::make_unique<Element>(ns, std::move(local));
    Element& inserted = *child;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), std::move(child));
    return inserted;
  }
  /// Removes every child after the first `keep` (every child when `keep` is 0).
  void clear_children(std::size_t keep = 0) {
    if (keep < children_.size()) {
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(keep), children_.end());
    }
  }
  /// Appends a new child `local` in namespace `ns` that takes over every present child, in
  /// order, and becomes this element's only child; returns it.
  Element& wrap_children(std::string_view ns, std::string local) {
    auto group = std::make_unique<Element>(ns, std::move(local));
    group->children_ = std::move(children_);
    children_.clear();
    children_.push_back(std::move(group));
    return *children_.back();
  }

 private:
  QName name_;
  std::vector<Attribute> attributes_;
  std::optional<std::string> text_;
  bool cdata_ = false;
  std::vector<std::unique_ptr<Element>> children_;
};

}  // namespace stylvane::xml
