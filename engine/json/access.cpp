/*
 * Answers the questions other engine code asks of parsed JSON members: whether a member is absent,
 * whether a value counts as set, and what a member holds, with shared empty defaults when it is
 * absent. Kind errors go through fail_member, which throws CimError.
 */
#include "json/access.hpp"

namespace stylvane::json {

bool is_absent(const Value& object, std::string_view key) {
  return object.find(key) == nullptr;
}

bool is_set(const Value* value) {
  if (value == nullptr) return false;
  switch (value->kind()) {
    case Value::Kind::NUL:
      return false;
    case Value::Kind::BOOLEAN:
      return value->boolean();
    case Value::Kind::INTEGER:
      // An integer that is not small counts as set without its value being read.
      return !value->is_small_integer() || value->integer() != 0;
    case Value::Kind::REAL:
      return value->real() != 0.0;
    case Value::Kind::TEXT:
      return !value->text().empty();
    case Value::Kind::ARRAY:
      return !value->array().empty();
    case Value::Kind::OBJECT:
      return !value->object().empty();
  }
  return false;
}

const Value& empty_object() {
  static const Value EMPTY = Object{};
  return EMPTY;
}

const Array& empty_list() {
  static const Array EMPTY;
  return EMPTY;
}

const Value& object_member(const Value& object, std::string_view key) {
  // value_or gives the empty object only when the key is absent; a present null or other kind then
  // fails in expect.
  const Value& member = value_or<Value>(object, key, empty_object());
  expect<Object>(member, key);
  return member;
}

const Array& array_member(const Value& object, std::string_view key) {
  return value_or<Array>(object, key, empty_list());
}

Value number_member(const Value& object, std::string_view key, int fallback) {
  const Value* member = object.find(key);
  if (member == nullptr) return Value(fallback);
  // Returns the member itself, not its double, so an integer stays an integer.
  expect<double>(*member, key);
  return *member;
}

std::string_view text_or_empty(const Value& object, std::string_view key) {
  const Value* member = object.find(key);
  if (member == nullptr || !member->is_text()) return {};
  return member->text();
}

void fail_member(std::string_view key, std::string_view expected) {
  std::string message = "Malformed CIM: member \"";
  message += key;
  // "present" comes from required for a missing key; key "size" with "text" gives: member "size"
  // must be text.
  message += expected == "present" ? "\" is missing" : "\" must be ";
  if (expected != "present") message += expected;
  throw CimError(message);
}

}  // namespace stylvane::json
