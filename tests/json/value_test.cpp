/*
 * Checks the JSON value type and the member accessors of json/access.hpp on text parsed by
 * parse_json. It covers the kind each literal gets, conversion to double, and finding, replacing
 * and comparing members. It also covers how the accessors treat absent, empty or wrongly typed
 * members, comparing each accessor failure by its full CimError message.
 */
#include "json/value.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "json/access.hpp"
#include "support/support.hpp"

namespace stylvane::json {
namespace {

using testing::parse_json;

// Kind follows the literal's form, not its range: 30 digits, beyond 64 bits, is still INTEGER,
// while 1.0 is REAL. Booleans count as numbers but not as integers.
TEST(JsonValue, KindsOfParsedValues) {
  struct Case {
    std::string_view text;
    Value::Kind kind;
    bool integer;
    bool number;
  };
  const Case cases[] = {
      {"null", Value::Kind::NUL, false, false},
      {"true", Value::Kind::BOOLEAN, false, true},
      {"1", Value::Kind::INTEGER, true, true},
      {"123456789012345678901234567890", Value::Kind::INTEGER, true, true},
      {"1.0", Value::Kind::REAL, false, true},
      {"\"1\"", Value::Kind::TEXT, false, false},
      {"[1]", Value::Kind::ARRAY, false, false},
      {"{}", Value::Kind::OBJECT, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value value = parse_json(c.text);
    EXPECT_EQ(value.kind(), c.kind);
    EXPECT_EQ(value.is_integer(), c.integer);
    EXPECT_EQ(value.is_number(), c.number);
  }
}

// true and false convert to 1.0 and 0.0; integers of any length go to the nearest double.
TEST(JsonValue, AsDouble) {
  struct Case {
    std::string_view text;
    double expected;
  };
  const Case cases[] = {
      {"true", 1.0},
      {"false", 0.0},
      {"-12", -12.0},
      {"2.5", 2.5},
      {"9223372036854775807", 9223372036854775807.0},
      // Rounded to the nearest double, not truncated.
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"-123456789012345678901234567890", -1.2345678901234568e29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_json(c.text).as_double(), c.expected);
  }
  // Integers beyond the double range become infinities.
  EXPECT_EQ(parse_json("1" + std::string(400, '0')).as_double(),
            std::numeric_limits<double>::infinity());
  // 1 followed by 400 zeros is far above the largest finite double, about 1.8e308.
  EXPECT_EQ(parse_json("-1" + std::string(400, '0')).as_double(),
            -std::numeric_limits<double>::infinity());
}

// find returns null when the key is absent or the holder is not an object, as for the array and
// the text here.
TEST(JsonValue, FindAndSet) {
  Value object = parse_json(R"({"a": 1, "b": null})");
  ASSERT_NE(object.find("b"), nullptr);
  EXPECT_TRUE(object.find("b")->is_null());
  EXPECT_EQ(object.find("c"), nullptr);
  EXPECT_EQ(Value(Array{Value(1)}).find("a"), nullptr);
  EXPECT_EQ(Value("a").find("a"), nullptr);

  // set appends a new key but replaces an existing one in place, so "a" keeps its first position.
  object.set("c", Value(3));
  object.set("a", Value("again"));
  EXPECT_EQ(object, parse_json(R"({"a": "again", "b": null, "c": 3})"));
  // Object equality compares members in order.
  EXPECT_NE(object, parse_json(R"({"b": null, "a": "again", "c": 3})"));
}

// Kinds must match before values are compared: 1, 1.0 and true differ though all convert to one
// double. Spacing in the source does not matter.
TEST(JsonValue, EqualityDistinguishesKinds) {
  EXPECT_NE(parse_json("1"), parse_json("1.0"));
  EXPECT_NE(parse_json("1"), parse_json("true"));
  EXPECT_NE(parse_json("0"), parse_json("null"));
  EXPECT_EQ(parse_json("[1, {\"a\": [2]}]"), parse_json("[1,{\"a\":[2]}]"));
}

// Only a missing key or a holder that is not an object makes a member absent. Members holding null
// or 0 are present, and an array is not looked up by index.
TEST(JsonAccess, IsAbsent) {
  const Value object = parse_json(R"({"n": null, "z": 0})");
  EXPECT_FALSE(is_absent(object, "n"));
  EXPECT_FALSE(is_absent(object, "z"));
  EXPECT_TRUE(is_absent(object, "x"));
  EXPECT_TRUE(is_absent(parse_json("[1]"), "0"));
  EXPECT_TRUE(is_absent(parse_json("null"), "n"));
}

// Unset are null, false, every zero form, empty text and empty containers; whitespace, the text
// "0", NaN and [null] are set. 1e-400 lies below the smallest positive double, reads as zero and
// is unset.
TEST(JsonAccess, IsSet) {
  struct Case {
    std::string_view text;
    bool set;
  };
  const Case cases[] = {
      {"null", false},   {"false", false},
      {"true", true},    {"0", false},
      {"-0", false},     {"0.0", false},
      {"-0.0", false},   {"1", true},
      {"-1", true},      {"0.5", true},
      {"NaN", true},     {"123456789012345678901234567890", true},
      {"1e-400", false}, {"\"\"", false},
      {"\" \"", true},   {"\"0\"", true},
      {"[]", false},     {"[null]", true},
      {"{}", false},     {"{\"a\": null}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value value = parse_json(c.text);
    EXPECT_EQ(is_set(value), c.set);
    const Value holder(Object{Member{"m", value}});
    EXPECT_EQ(is_set(holder, "m"), c.set);
  }
  // A null pointer and a missing member both count as unset.
  EXPECT_FALSE(is_set(nullptr));
  EXPECT_FALSE(is_set(parse_json("{}"), "m"));
}

// Returns the CimError message thrown by call, or "(no error)" when it returns; other exceptions
// propagate and fail the test.
std::string cim_error_of(const auto& call) {
  try {
    call();
  } catch (const CimError& error) {
    return error.what();
  }
  return "(no error)";
}

// required<double> takes a boolean as 1.0 or 0.0, but required<bool> rejects numbers.
// required<Value> returns any present member, null included.
TEST(JsonAccess, Required) {
  const Value object = parse_json(R"({"name": "Roads", "width": 2, "flag": true,
                                      "list": [1], "sub": {"a": 1}, "none": null})");
  EXPECT_EQ(required<std::string>(object, "name"), "Roads");
  EXPECT_EQ(required<double>(object, "width"), 2.0);
  EXPECT_EQ(required<double>(object, "flag"), 1.0);
  EXPECT_TRUE(required<bool>(object, "flag"));
  EXPECT_EQ(required<Array>(object, "list").size(), 1u);
  EXPECT_EQ(required<Object>(object, "sub").front().key, "a");
  EXPECT_TRUE(required<Value>(object, "none").is_null());

  struct Case {
    std::string_view what;
    std::function<void()> call;
    std::string_view message;
  };
  // The null member that required<Value> returned above is not text.
  const Case cases[] = {
      {"missing", [&] { required<std::string>(object, "type"); },
       "Malformed CIM: member \"type\" is missing"},
      {"missing value", [&] { required<Value>(object, "type"); },
       "Malformed CIM: member \"type\" is missing"},
      {"text", [&] { required<std::string>(object, "width"); },
       "Malformed CIM: member \"width\" must be text"},
      {"null is no text", [&] { required<std::string>(object, "none"); },
       "Malformed CIM: member \"none\" must be text"},
      {"number", [&] { required<double>(object, "name"); },
       "Malformed CIM: member \"name\" must be a number"},
      {"boolean", [&] { required<bool>(object, "width"); },
       "Malformed CIM: member \"width\" must be a boolean"},
      {"list", [&] { required<Array>(object, "sub"); },
       "Malformed CIM: member \"sub\" must be a list"},
      {"object", [&] { required<Object>(object, "list"); },
       "Malformed CIM: member \"list\" must be an object"},
      {"not an object", [&] { required<Value>(parse_json("[1]"), "a"); },
       "Malformed CIM: member \"a\" must be a member of an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cim_error_of(c.call), c.message);
  }
}

// value_or returns the fallback by reference when the member is missing or the holder is not an
// object, but a present member of the wrong kind still throws. optional gives a pointer for text
// and a std::optional for numbers and booleans.
TEST(JsonAccess, ValueOrAndOptional) {
  const Value object = parse_json(R"({"name": "Roads", "width": 2.5, "flag": false})");
  const std::string fallback = "none";
  EXPECT_EQ(value_or<std::string>(object, "name", fallback), "Roads");
  EXPECT_EQ(&value_or<std::string>(object, "other", fallback), &fallback);
  EXPECT_EQ(value_or<double>(object, "width", 1.0), 2.5);
  EXPECT_EQ(value_or<double>(object, "other", 1.0), 1.0);
  EXPECT_FALSE(value_or<bool>(object, "flag", true));
  // An array holder counts as missing here, whereas required rejects it.
  EXPECT_EQ(value_or<double>(parse_json("[]"), "width", 7.0), 7.0);
  EXPECT_EQ(cim_error_of([&] { value_or<double>(object, "name", 1.0); }),
            "Malformed CIM: member \"name\" must be a number");

  EXPECT_EQ(*optional<std::string>(object, "name"), "Roads");
  EXPECT_EQ(optional<std::string>(object, "other"), nullptr);
  EXPECT_EQ(optional<double>(object, "width"), 2.5);
  EXPECT_EQ(optional<double>(object, "other"), std::nullopt);
  EXPECT_EQ(optional<bool>(object, "flag"), false);
  EXPECT_EQ(cim_error_of([&] { optional<Array>(object, "name"); }),
            "Malformed CIM: member \"name\" must be a list");
  EXPECT_EQ(cim_error_of([&] { optional<bool>(object, "width"); }),
            "Malformed CIM: member \"width\" must be a boolean");
}

}  // namespace
}  // namespace stylvane::json
