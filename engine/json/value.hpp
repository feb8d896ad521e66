#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace stylvane::json {

class Value;
struct Member;

/// The elements of a JSON array, in order.
using Array = std::vector<Value>;
/// The members of a JSON object, in document order; every key occurs once.
using Object = std::vector<Member>;

/// An integer beyond the 64-bit range, kept exactly as its decimal digits ("-" first when
/// negative, no leading zeros).
struct BigInteger {
  std::string digits;
  bool operator==(const BigInteger&) const = default;
};

/// A parsed CIM JSON value. Integers and reals are distinct kinds. Texts are UTF-8; an
/// unpaired surrogate from a "\uD800"-style escape is kept as its three-byte generalised
/// UTF-8 form (ED A0 80 .. ED BF BF) so that nothing of the input is lost; writers of XML
/// replace it, the manifest writer escapes it again.
class Value {
 public:
  enum class Kind : std::uint8_t { NUL, BOOLEAN, INTEGER, REAL, TEXT, ARRAY, OBJECT };

  // Defined below Member: some compilers need Member complete to build the variant.
  Value();
  Value(std::nullptr_t);
  explicit Value(bool b);
  Value(int i);
  Value(std::int64_t i);
  Value(BigInteger i);
  Value(double d);
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  Kind kind() const;
  bool is_null() const { return data_.index() == 0; }
  bool is_boolean() const { return data_.index() == 1; }
  /// True for integers of any size.
  bool is_integer() const { return data_.index() == 2 || data_.index() == 3; }
  bool is_real() const { return data_.index() == 4; }
  /// True for integers, reals and booleans: booleans count as 1 or 0 in arithmetic.
  bool is_number() const { return data_.index() >= 1 && data_.index() <= 4; }
  bool is_text() const { return data_.index() == 5; }
  bool is_array() const { return data_.index() == 6; }
  bool is_object() const { return data_.index() == 7; }

  /// Accessors below require the matching kind (std::bad_variant_access otherwise).
  bool boolean() const { return std::get<bool>(data_); }
  /// True when the integer fits 64 bits; then integer() gives it.
  bool is_small_integer() const { return data_.index() == 2; }
  std::int64_t integer() const { return std::get<std::int64_t>(data_); }
  const BigInteger& big_integer() const { return std::get<BigInteger>(data_); }
  double real() const { return std::get<double>(data_); }
  const std::string& text() const { return std::get<std::string>(data_); }
  const Array& array() const { return std::get<Array>(data_); }
  Array& array() { return std::get<Array>(data_); }
  const Object& object() const { return std::get<Object>(data_); }
  Object& object() { return std::get<Object>(data_); }

  /// The number as a double (booleans 1 or 0, big integers rounded to nearest);
  /// requires is_number().
  double as_double() const;

  /// The member's value, or nullptr when this is not an object or has no such member.
  const Value* find(std::string_view key) const;

  /// Sets a member of an object: a new key goes last, a repeated key keeps its first
  /// place and takes the new value. Requires is_object().
  void set(std::string key, Value value);

  bool operator==(const Value& other) const;

 private:
  std::variant<std::monostate, bool, std::int64_t, BigInteger, double, std::string, Array, Object>
      data_;
};

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(int i) : data_(std::int64_t{i}) {}
inline Value::Value(std::int64_t i) : data_(i) {}
inline Value::Value(BigInteger i) : data_(std::move(i)) {}
inline Value::Value(double d) : data_(d) {}
inline Value::Value(std::string s) : data_(std::move(s)) {}
inline Value::Value(std::string_view s) : data_(std::string(s)) {}
inline Value::Value(const char* s) : data_(std::string(s)) {}
inline Value::Value(Array a) : data_(std::move(a)) {}
inline Value::Value(Object o) : data_(std::move(o)) {}

/// The member's value in an ordered member list, or nullptr.
const Value* find(const Object& object, std::string_view key);

}  // namespace stylvane::json
