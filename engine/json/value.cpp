/*
 * Implements the parts of Value that are not inline: mapping the variant's alternatives to kinds,
 * numeric conversion, member lookup and replacement, and equality. The variant index order is
 * null, bool, int64, BigInteger, double, string, Array, Object, and every switch here relies on
 * it.
 */
#include "json/value.hpp"

#include <charconv>
#include <cmath>

namespace stylvane::json {

// Both integer alternatives (64-bit and BigInteger) report INTEGER, so callers tell them apart
// only through is_small_integer.
Value::Kind Value::kind() const {
  switch (data_.index()) {
    case 0:
      return Kind::NUL;
    case 1:
      return Kind::BOOLEAN;
    case 2:
    case 3:
      return Kind::INTEGER;
    case 4:
      return Kind::REAL;
    case 5:
      return Kind::TEXT;
    case 6:
      return Kind::ARRAY;
    default:
      return Kind::OBJECT;
  }
}

double Value::as_double() const {
  switch (data_.index()) {
    case 1:
      return std::get<bool>(data_) ? 1.0 : 0.0;
    case 2:
      return static_cast<double>(std::get<std::int64_t>(data_));
    case 3: {
      const std::string& digits = std::get<BigInteger>(data_).digits;
      double d = 0;
      // from_chars rounds to nearest and gives ERANGE (value untouched) beyond double.
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
      (void)ptr;
      // The digits exceed double's range, so this gives an infinity whose sign follows the leading
      // '-'. For example, "-1" followed by 400 zeros gives -HUGE_VAL.
      if (ec == std::errc::result_out_of_range) {
        d = digits.front() == '-' ? -HUGE_VAL : HUGE_VAL;
      }
      return d;
    }
    default:
      return std::get<double>(data_);
  }
}

// A linear scan that returns the first member whose key matches.
const Value* find(const Object& object, std::string_view key) {
  for (const Member& m : object) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  return json::find(std::get<Object>(data_), key);
}

// Throws std::bad_variant_access when this is not an object. The linear search is what keeps a
// replaced key in its original position.
void Value::set(std::string key, Value value) {
  Object& members = std::get<Object>(data_);
  for (Member& m : members) {
    if (m.key == key) {
      m.value = std::move(value);
      return;
    }
  }
  members.push_back(Member{std::move(key), std::move(value)});
}

// Variant equality requires the same alternative, so an int64 never equals a BigInteger. Objects
// compare member by member in order, so the same members in a different order are unequal.
bool Value::operator==(const Value& other) const {
  return data_ == other.data_;
}

}  // namespace stylvane::json
