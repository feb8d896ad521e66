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

void fail_member(std::string_view key, std::string_view expected) {
  std::string message = "Malformed CIM: member \"";
  message += key;
  message += expected == "present" ? "\" is missing" : "\" must be ";
  if (expected != "present") message += expected;
  throw CimError(message);
}

}  // namespace stylvane::json
