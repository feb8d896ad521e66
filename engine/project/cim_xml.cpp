#include "project/cim_xml.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "heap.hpp"
#include "json/members.hpp"
#include "json/reader.hpp"
#include "text/identifiers.hpp"
#include "xml/parser.hpp"

namespace stylvane::project {
namespace {

using json::Array;
using json::Member;
using json::Object;
using json::Value;

// Expanded names as the XML reader reports them: namespace, separator, local name.
constexpr std::string_view XSI_TYPE = "http://www.w3.org/2001/XMLSchema-instance\ntype";
constexpr std::string_view XSI_NIL = "http://www.w3.org/2001/XMLSchema-instance\nnil";
static_assert(XSI_TYPE[41] == xml::NAME_SEPARATOR && XSI_NIL[41] == xml::NAME_SEPARATOR);
constexpr std::string_view XML_SCHEMA = "http://www.w3.org/2001/XMLSchema";
constexpr std::string_view ARRAY_PREFIX = "ArrayOf";

/// The kind a leaf's text takes.
enum class Scalar : std::uint8_t { BY_TEXT, TEXT, NUMBER, BOOLEAN };

/// CIM members whose leaves are text even when they spell a number or a boolean: the
/// members the engine reads as text, and those that hold names, labels, expressions and
/// paths in layers saved as JSON. Sorted.
constexpr std::array<std::string_view, 56> TEXT_MEMBERS = {
    "alias",
    "capStyle",
    "catalogPath",
    "classBreakType",
    "dataset",
    "defaultLabel",
    "definitionExpression",
    "description",
    "displayField",
    "exclusionLabel",
    "expression",
    "expressionTitle",
    "featureDataset",
    "featureElevationExpression",
    "featureType",
    "field",
    "fieldName",
    "fontFamilyName",
    "fontStyleName",
    "gridType",
    "heading",
    "joinStyle",
    "key",
    "label",
    "layerType",
    "linePlacementMethod",
    "name",
    "normalizationField",
    "normalizationType",
    "objectName",
    "orderByBaseValue",
    "orderByFieldName",
    "pointPlacementMethod",
    "polygonPlacementMethod",
    "primitiveName",
    "separator",
    "source",
    "sourceURI",
    "subLayerID",
    "symbolName",
    "tags",
    "text",
    "textString",
    "thumbnail",
    "title",
    "truncationExcludedCharacters",
    "truncationMarkerCharacter",
    "truncationPreferredCharacters",
    "type",
    "uRI",
    "uniqueName",
    "url",
    "version",
    "whereClause",
    "workspaceConnectionString",
    "workspaceFactory",
};
static_assert(std::is_sorted(TEXT_MEMBERS.begin(), TEXT_MEMBERS.end()));

struct SchemaType {
  std::string_view name;
  Scalar scalar;
};

/// XML Schema types of scalar leaves, which also name the items of typed lists once their
/// first letter is lower-cased ("Double", "String"). Sorted by name.
constexpr std::array<SchemaType, 18> SCHEMA_TYPES = {{
    {"boolean", Scalar::BOOLEAN},
    {"byte", Scalar::NUMBER},
    {"decimal", Scalar::NUMBER},
    {"double", Scalar::NUMBER},
    {"float", Scalar::NUMBER},
    {"int", Scalar::NUMBER},
    {"integer", Scalar::NUMBER},
    {"long", Scalar::NUMBER},
    {"negativeInteger", Scalar::NUMBER},
    {"nonNegativeInteger", Scalar::NUMBER},
    {"nonPositiveInteger", Scalar::NUMBER},
    {"positiveInteger", Scalar::NUMBER},
    {"short", Scalar::NUMBER},
    {"string", Scalar::TEXT},
    {"unsignedByte", Scalar::NUMBER},
    {"unsignedInt", Scalar::NUMBER},
    {"unsignedLong", Scalar::NUMBER},
    {"unsignedShort", Scalar::NUMBER},
}};
static_assert(std::is_sorted(SCHEMA_TYPES.begin(), SCHEMA_TYPES.end(),
                             [](const SchemaType& a, const SchemaType& b) {
                               return a.name < b.name;
                             }));

/// The scalar kind of an XML Schema type name, or empty for a name not in the table.
std::optional<Scalar> schema_scalar(std::string_view name) {
  const auto found = std::lower_bound(
      SCHEMA_TYPES.begin(), SCHEMA_TYPES.end(), name,
      [](const SchemaType& type, std::string_view key) { return type.name < key; });
  if (found == SCHEMA_TYPES.end() || found->name != name) return std::nullopt;
  return found->scalar;
}

/// What an open element becomes when it closes.
enum class Shape : std::uint8_t {
  /// No type: a leaf, or an object without "type" once a child element arrives.
  UNDECIDED,
  OBJECT,
  LIST,
  /// "PointN", "EnvelopeN": the geometry object without "type".
  POINT,
  ENVELOPE,
  /// "Ring", "Path": the list of points or curve segments.
  PART,
  /// "PolygonN", "PolylineN": "rings" or "curveRings", "paths" or "curvePaths".
  POLYGON,
  POLYLINE,
};

/// The shape of an element of the CIM type `type` (not "ArrayOf").
Shape object_shape(std::string_view type) {
  if (type == "PointN") return Shape::POINT;
  if (type == "EnvelopeN") return Shape::ENVELOPE;
  if (type == "Ring" || type == "Path") return Shape::PART;
  if (type == "PolygonN") return Shape::POLYGON;
  if (type == "PolylineN") return Shape::POLYLINE;
  return Shape::OBJECT;
}

/// The JSON member name of a child element: its tag with the first letter lower-cased
/// ("URL" is "url"). Envelope bounds are lower-case throughout ("XMin" is "xmin").
std::string member_name(std::string_view tag, Shape parent) {
  std::string name(tag);
  if (tag == "URL" || (parent == Shape::ENVELOPE && tag.size() == 4 &&
                       std::string_view("XYZM").find(tag[0]) != std::string_view::npos &&
                       (tag.substr(1) == "Min" || tag.substr(1) == "Max"))) {
    std::transform(name.begin(), name.end(), name.begin(), text::ascii_lower);
  } else if (!name.empty()) {
    name[0] = text::ascii_lower(name[0]);
  }
  return name;
}

/// The number a leaf spells in the JSON reader's grammar, or as XML Schema writes an
/// infinite double ("INF", "-INF").
std::optional<Value> leaf_number(std::string_view text) {
  if (text == "INF") return Value(std::numeric_limits<double>::infinity());
  if (text == "-INF") return Value(-std::numeric_limits<double>::infinity());
  return json::parse_number(text);
}

/// The value of a leaf's text of the kind `scalar`; a text that does not spell its kind
/// stays text.
Value leaf_value(std::string&& text, Scalar scalar) {
  if (scalar == Scalar::TEXT) return Value(std::move(text));
  if (scalar != Scalar::NUMBER) {
    const bool schema = scalar == Scalar::BOOLEAN;
    if (text == "true" || (schema && text == "1")) return Value(true);
    if (text == "false" || (schema && text == "0")) return Value(false);
    if (schema) return Value(std::move(text));
  }
  if (std::optional<Value> number = leaf_number(text)) return std::move(*number);
  return Value(std::move(text));
}

/// [x, y], then z and m when present, of a point object; empty when it lacks x or y.
std::optional<Value> point_array(const Value* point) {
  if (point == nullptr) return std::nullopt;
  const Value* x = point->find("x");
  const Value* y = point->find("y");
  if (x == nullptr || y == nullptr) return std::nullopt;
  Array coordinates{*x, *y};
  for (std::string_view key : {"z", "m"}) {
    if (const Value* c = point->find(key)) coordinates.push_back(*c);
  }
  return Value(std::move(coordinates));
}

/// The JSON form of one curve segment: a line is its end point, a circular arc
/// {"a": [end, centre, minor, clockwise]}, a cubic Bézier curve {"b": [end, control 1,
/// control 2]}. Any other segment stays as read.
Value segment_value(Value&& segment) {
  const Value* type = segment.find("type");
  std::optional<Value> end = point_array(segment.find("toPoint"));
  if (type == nullptr || !type->is_text() || !end) return std::move(segment);
  if (type->text() == "Line") return std::move(*end);
  if (type->text() == "CircularArc") {
    std::optional<Value> centre = point_array(segment.find("centerPoint"));
    const Value* minor = segment.find("isMinor");
    const Value* counter_clockwise = segment.find("isCounterClockwise");
    if (centre && minor != nullptr && minor->is_boolean() && counter_clockwise != nullptr &&
        counter_clockwise->is_boolean()) {
      return Value(Object{{"a", Array{std::move(*end), std::move(*centre), minor->boolean() ? 1 : 0,
                                      counter_clockwise->boolean() ? 0 : 1}}});
    }
  } else if (type->text() == "BezierCurve") {
    const Value* controls = segment.find("controlPointArray");
    if (controls != nullptr && controls->is_array() && controls->array().size() == 2) {
      std::optional<Value> first = point_array(&controls->array()[0]);
      std::optional<Value> second = point_array(&controls->array()[1]);
      if (first && second) {
        return Value(Object{{"b", Array{std::move(*end), std::move(*first), std::move(*second)}}});
      }
    }
  }
  return std::move(segment);
}

/// A ring or path: its points as [x, y] lists, or its segments after the first segment's
/// start point.
Value part_value(Object&& members) {
  Array part;
  for (Member& member : members) {
    const bool points = member.key == "pointArray";
    if ((!points && member.key != "segmentArray") || !member.value.is_array()) continue;
    Array& list = member.value.array();
    part.reserve(list.size() + 1);
    for (Value& item : list) {
      if (points) {
        std::optional<Value> point = point_array(&item);
        part.push_back(point ? std::move(*point) : std::move(item));
        continue;
      }
      if (part.empty()) {
        if (std::optional<Value> start = point_array(item.find("fromPoint"))) {
          part.push_back(std::move(*start));
        }
      }
      part.push_back(segment_value(std::move(item)));
    }
    break;
  }
  return Value(std::move(part));
}

/// A polygon or polyline: {"hasZ", "hasM" when true, `lines` or `curves` (when any part
/// holds a curve segment), "spatialReference" when present}.
Value multipart_value(Object&& members, std::string_view parts, std::string_view lines,
                      std::string_view curves) {
  Object shape;
  for (std::string_view flag : {"hasZ", "hasM"}) {
    const Value* value = json::find(members, flag);
    if (value != nullptr && value->is_boolean() && value->boolean()) {
      shape.push_back(Member{std::string(flag), Value(true)});
    }
  }
  for (Member& member : members) {
    if (member.key == parts && member.value.is_array()) {
      const Array& list = member.value.array();
      const bool curved = std::any_of(list.begin(), list.end(), [](const Value& part) {
        return !part.is_array() || std::any_of(part.array().begin(), part.array().end(),
                                               [](const Value& item) { return !item.is_array(); });
      });
      shape.push_back(Member{std::string(curved ? curves : lines), std::move(member.value)});
    } else if (member.key == "spatialReference") {
      shape.push_back(std::move(member));
    }
  }
  return Value(std::move(shape));
}

/// One open element.
struct Frame {
  Shape shape;
  /// The kind of its text when it closes as a leaf.
  Scalar scalar;
  bool nil;
  /// Where its members and list items start in the shared buffers.
  std::size_t members;
  std::size_t items;
  /// The member of this object that the open child fills.
  std::size_t target = 0;
  std::unique_ptr<json::KeyIndex> index;
};

class ValueBuilder : public xml::StreamHandler {
 public:
  Value finish() { return std::move(root_); }

  void start(std::string_view name, const char* const* attributes) override {
    std::string_view tag = name;
    tag.remove_prefix(tag.rfind(xml::NAME_SEPARATOR) + 1);  // npos + 1 is 0
    std::string_view type;
    bool nil = false;
    for (const char* const* a = attributes; *a != nullptr; a += 2) {
      if (a[0] == XSI_TYPE) type = a[1];
      if (a[0] == XSI_NIL) nil = std::string_view(a[1]) == "true" || std::string_view(a[1]) == "1";
    }

    Scalar scalar = Scalar::BY_TEXT;
    std::optional<std::string> member;
    if (!frames_.empty()) {
      Frame& parent = frames_.back();
      if (parent.shape == Shape::UNDECIDED) parent.shape = Shape::OBJECT;
      if (parent.shape == Shape::LIST) {
        scalar = schema_scalar(member_name(tag, parent.shape)).value_or(Scalar::BY_TEXT);
      } else {
        member = member_name(tag, parent.shape);
        if (std::binary_search(TEXT_MEMBERS.begin(), TEXT_MEMBERS.end(), *member)) {
          scalar = Scalar::TEXT;
        }
      }
    }

    Shape shape = Shape::UNDECIDED;
    std::string_view cim_type;
    if (!type.empty()) {
      const std::size_t colon = type.find(':');
      const std::string_view prefix = colon == std::string_view::npos ? "" : type.substr(0, colon);
      const std::string_view local = type.substr(colon + 1);  // npos + 1 is 0
      if (namespace_of(prefix) == XML_SCHEMA) {
        scalar = schema_scalar(local).value_or(Scalar::TEXT);
      } else if (local.starts_with(ARRAY_PREFIX)) {
        shape = Shape::LIST;
      } else {
        shape = object_shape(local);
        if (shape == Shape::OBJECT) cim_type = local;
      }
    }

    if (member) {
      Frame& parent = frames_.back();
      parent.target = json::add_member(members_, parent.members, parent.index, std::move(*member));
    }
    frames_.push_back(Frame{shape, scalar, nil, members_.size(), items_.size(), 0, nullptr});
    if (!cim_type.empty()) members_.push_back(Member{"type", Value(cim_type)});
    text_.clear();
  }

  void end() override {
    Frame& frame = frames_.back();
    Value value;
    if (frame.nil) {
      members_.resize(frame.members);
      items_.resize(frame.items);
    } else if (frame.shape == Shape::UNDECIDED) {
      value = leaf_value(std::move(text_), frame.scalar);
    } else if (frame.shape == Shape::LIST) {
      Array list(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(frame.items)),
                 std::make_move_iterator(items_.end()));
      items_.resize(frame.items);
      value = Value(std::move(list));
    } else {
      Object members(
          std::make_move_iterator(members_.begin() + static_cast<std::ptrdiff_t>(frame.members)),
          std::make_move_iterator(members_.end()));
      members_.resize(frame.members);
      switch (frame.shape) {
        case Shape::PART:
          value = part_value(std::move(members));
          break;
        case Shape::POLYGON:
          value = multipart_value(std::move(members), "ringArray", "rings", "curveRings");
          break;
        case Shape::POLYLINE:
          value = multipart_value(std::move(members), "pathArray", "paths", "curvePaths");
          break;
        default:
          value = Value(std::move(members));
          break;
      }
    }
    frames_.pop_back();
    // Character data after a child element belongs to no leaf.
    text_.clear();
    if (frames_.empty()) {
      root_ = std::move(value);
    } else if (frames_.back().shape == Shape::LIST) {
      items_.push_back(std::move(value));
    } else {
      members_[frames_.back().target].value = std::move(value);
    }
  }

  void text(std::string_view text) override { text_.append(text); }

  void bind(std::string_view prefix, std::string_view uri) override {
    auto found = bindings_.find(prefix);
    if (found == bindings_.end()) found = bindings_.emplace(std::string(prefix), Uris()).first;
    found->second.emplace_back(uri);
    bound_.push_back(&*found);
  }

  void unbind() override {
    bound_.back()->second.pop_back();
    bound_.pop_back();
  }

 private:
  using Uris = std::vector<std::string>;
  using Bindings = std::map<std::string, Uris, std::less<>>;

  /// The namespace name bound to `prefix` where the parser stands, or empty.
  std::string_view namespace_of(std::string_view prefix) const {
    const auto found = bindings_.find(prefix);
    if (found == bindings_.end() || found->second.empty()) return {};
    return found->second.back();
  }

  std::vector<Frame> frames_;
  std::vector<Member> members_;
  std::vector<Value> items_;
  // Every prefix met with the namespace names bound to it, innermost last, and the
  // bindings in the order they were made, so that each lookup costs the same however many
  // declarations the document makes.
  Bindings bindings_;
  std::vector<Bindings::value_type*> bound_;
  std::string text_;
  Value root_;
};

}  // namespace

json::Value read_cim_xml(std::string_view utf8) {
  HugePageHeap heap(utf8.size());
  ValueBuilder builder;
  try {
    // The text is UTF-8 whatever its declaration says: the caller has decoded it.
    xml::parse_stream(utf8, builder, json::MAX_JSON_NESTING, "UTF-8");
  } catch (const xml::ParseError& error) {
    throw CimXmlError(error.what());
  }
  return builder.finish();
}

}  // namespace stylvane::project
