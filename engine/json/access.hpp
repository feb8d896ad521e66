#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "errors.hpp"
#include "json/value.hpp"

namespace stylvane::json {

/// True when `object` has no member `key` (a member holding null is not absent). A value
/// that is not an object has no members.
bool is_absent(const Value& object, std::string_view key);

/// True when the value is present and none of: null, false, 0, "", [], {}.
bool is_set(const Value* value);
inline bool is_set(const Value& value) {
  return is_set(&value);
}
/// True when `object`'s member `key` is set.
inline bool is_set(const Value& object, std::string_view key) {
  return is_set(object.find(key));
}

/// A shared empty object, the default of absent object members.
const Value& empty_object();
/// A shared empty list, the default of absent list members.
const Array& empty_list();

/// The member `key` as an object: an empty object when absent; CimError for null or any
/// other kind.
const Value& object_member(const Value& object, std::string_view key);
/// The member `key` as a list: an empty list when absent; CimError for null or any other
/// kind.
const Array& array_member(const Value& object, std::string_view key);
/// The member `key` as a number of its own kind, the integer `fallback` when absent;
/// CimError for any other kind.
Value number_member(const Value& object, std::string_view key, int fallback);
/// The member `key` when it is text; "" when absent or of another kind.
std::string_view text_or_empty(const Value& object, std::string_view key);

/// The kinds that required, value_or and optional can ask for:
/// Value (any kind), std::string (text), Array, Object, double (any number, booleans
/// count as 1 or 0) and bool.
template <class T>
struct Access;

/// Throws CimError naming the member and what it should have been.
[[noreturn]] void fail_member(std::string_view key, std::string_view expected);

template <>
struct Access<Value> {
  static constexpr std::string_view NAME = "a value";
  static bool accepts(const Value&) { return true; }
  static const Value& get(const Value& v) { return v; }
};
template <>
struct Access<std::string> {
  static constexpr std::string_view NAME = "text";
  static bool accepts(const Value& v) { return v.is_text(); }
  static const std::string& get(const Value& v) { return v.text(); }
};
template <>
struct Access<Array> {
  static constexpr std::string_view NAME = "a list";
  static bool accepts(const Value& v) { return v.is_array(); }
  static const Array& get(const Value& v) { return v.array(); }
};
template <>
struct Access<Object> {
  static constexpr std::string_view NAME = "an object";
  static bool accepts(const Value& v) { return v.is_object(); }
  static const Object& get(const Value& v) { return v.object(); }
};
template <>
struct Access<double> {
  static constexpr std::string_view NAME = "a number";
  static bool accepts(const Value& v) { return v.is_number(); }
  static double get(const Value& v) { return v.as_double(); }
};
template <>
struct Access<bool> {
  static constexpr std::string_view NAME = "a boolean";
  static bool accepts(const Value& v) { return v.is_boolean(); }
  static bool get(const Value& v) { return v.boolean(); }
};

/// Checks that `value` (the member `key`) is of kind T and returns it; throws CimError.
template <class T>
decltype(auto) expect(const Value& value, std::string_view key) {
  if (!Access<T>::accepts(value)) fail_member(key, Access<T>::NAME);
  return Access<T>::get(value);
}

/// The member `key` of `object` as T. Throws CimError when `object` is not an object,
/// the member is absent, or it is not of kind T.
template <class T>
decltype(auto) required(const Value& object, std::string_view key) {
  if (!object.is_object()) fail_member(key, "a member of an object");
  const Value* member = object.find(key);
  if (member == nullptr) fail_member(key, "present");
  return expect<T>(*member, key);
}

/// The member `key` of `object` as T, or `fallback` when it is absent (or `object` is not
/// an object). A present member of another kind throws CimError. For Value, std::string,
/// Array and Object the result refers into `object` or to `fallback`.
template <class T>
std::conditional_t<std::is_arithmetic_v<T>, T, const T&> value_or(
    const Value& object, std::string_view key,
    std::conditional_t<std::is_arithmetic_v<T>, T, const T&> fallback) {
  const Value* member = object.find(key);
  if (member == nullptr) return fallback;
  return expect<T>(*member, key);
}

/// The member `key` of `object` as T when present: a pointer (Value, std::string, Array,
/// Object) or std::optional (double, bool); empty when absent. Another kind throws CimError.
template <class T>
auto optional(const Value& object, std::string_view key) {
  const Value* member = object.find(key);
  if constexpr (std::is_arithmetic_v<T>) {
    return member == nullptr ? std::optional<T>{} : std::optional<T>{expect<T>(*member, key)};
  } else {
    return member == nullptr ? static_cast<const T*>(nullptr) : &expect<T>(*member, key);
  }
}

}  // namespace stylvane::json
