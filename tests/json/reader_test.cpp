/*
 * Tests parse, parse_number and drop_utf8_bom. The tests cover which kind each number becomes, how
 * containers keep member order and collapse repeated keys, and how escapes and raw UTF-8 in
 * strings are handled. They also check the exact text of every error, whose position gives a
 * one-based line and column and a zero-based byte. error_of turns a parse into its message, or
 * "(no error)", so each case is a single string comparison. Further tests cover the nesting limit,
 * very deep and very long inputs, and reading again after a multi-megabyte text.
 */
#include "json/reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace stylvane::json {
namespace {

using namespace std::string_view_literals;

std::string error_of(std::string_view text) {
  try {
    parse(text);
  } catch (const JsonError& error) {
    return error.what();
  }
  return "(no error)";
}

std::vector<std::string> keys_of(const Value& value) {
  std::vector<std::string> keys;
  // Collects keys in the order object() holds them, so comparing the lists checks member order.
  for (const Member& member : value.object()) keys.push_back(member.key);
  return keys;
}

TEST(JsonReader, ScalarsKeepTheirKind) {
  struct Case {
    std::string_view text;
    Value expected;
  };
  // Integers that fit in std::int64_t stay small integers, both ends of its range included, and
  // one step beyond either end becomes a BigInteger. Any fraction or exponent gives a real, so
  // 100.0 and 1e2 are reals equal to 100. A huge exponent on zero still gives 0.0.
  const Case cases[] = {
      {"100", Value(100)},
      {"100.0", Value(100.0)},
      {"1e2", Value(100.0)},
      {"1E+2", Value(100.0)},
      {"2.5E-3", Value(0.0025)},
      {"-7", Value(-7)},
      {"0", Value(0)},
      {"-0", Value(0)},
      {"123.456e-2", Value(1.23456)},
      {"999999999999999999", Value(std::int64_t{999999999999999999})},
      {"1000000000000000000", Value(std::int64_t{1000000000000000000})},
      {"9223372036854775807", Value(std::numeric_limits<std::int64_t>::max())},
      {"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
      {"9223372036854775808", Value(BigInteger{"9223372036854775808"})},
      {"-9223372036854775809", Value(BigInteger{"-9223372036854775809"})},
      {"123456789012345678901234567890", Value(BigInteger{"123456789012345678901234567890"})},
      {"true", Value(true)},
      {"false", Value(false)},
      {"null", Value()},
      {"\"text\"", Value("text")},
      {"\"\"", Value("")},
      {" \t\r\n 5 \t\r\n ", Value(5)},
      {"1e-320", Value(1e-320)},
      {"0.0e999999999999", Value(0.0)},
      {"1.7976931348623157e308", Value(1.7976931348623157e308)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value value = parse(c.text);
    EXPECT_EQ(value, c.expected);
    // Kind and the small-integer flag are checked apart from ==, so the test does not depend on
    // whether equality tells an integer from a real of the same amount.
    EXPECT_EQ(value.kind(), c.expected.kind());
    EXPECT_EQ(value.is_small_integer(), c.expected.is_small_integer());
  }
}

TEST(JsonReader, NegativeZeroIntegerIsZeroButRealKeepsSign) {
  // An integer has no negative zero, so -0 reads as plain 0, while -0.0 is a real with its sign
  // bit set.
  EXPECT_TRUE(parse("-0").is_small_integer());
  EXPECT_EQ(parse("-0").integer(), 0);
  EXPECT_TRUE(std::signbit(parse("-0.0").real()));
  EXPECT_FALSE(std::signbit(parse("0.0").real()));
}

TEST(JsonReader, RealsBeyondTheDoubleRange) {
  struct Case {
    std::string_view text;
    double expected;
    bool negative;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Magnitudes too large become infinity with the input's sign, and magnitudes too small become
  // zero, negative for -1e-400, however many digits the exponent has. 100000e305 is 1e310 and
  // overflows even though its written exponent is in range.
  const Case cases[] = {
      {"1e400", inf, false},
      {"-1e400", -inf, true},
      {"1E+99999999999999999999", inf, false},
      {"0.1e400", inf, false},
      {"100000e305", inf, false},
      {"0.0001e-400", 0.0, false},
      {"1e-400", 0.0, false},
      {"-1e-400", 0.0, true},
      {"1000e-400", 0.0, false},
      {"12345678901234567890123456789e-99999999999999999999", 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value value = parse(c.text);
    ASSERT_TRUE(value.is_real());
    EXPECT_EQ(value.real(), c.expected);
    EXPECT_EQ(std::signbit(value.real()), c.negative);
  }
}

TEST(JsonReader, BareWordsAreReals) {
  // NaN is checked with isnan because it never compares equal, not even to itself.
  const Value nan = parse("NaN");
  ASSERT_TRUE(nan.is_real());
  EXPECT_TRUE(std::isnan(nan.real()));
  EXPECT_EQ(parse("Infinity"), Value(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(parse("-Infinity"), Value(-std::numeric_limits<double>::infinity()));
  // The bare words also work as array elements, where the next comma or bracket ends them.
  const Value list = parse("[NaN,Infinity,-Infinity]");
  ASSERT_EQ(list.array().size(), 3u);
  EXPECT_TRUE(std::isnan(list.array()[0].real()));
  EXPECT_EQ(list.array()[2].real(), -std::numeric_limits<double>::infinity());
}

TEST(JsonReader, ParseNumberTakesExactlyOneNumber) {
  struct Case {
    std::string_view text;
    Value expected;
  };
  const Case numbers[] = {
      {"12", Value(12)},
      {"-7", Value(-7)},
      {"1.5", Value(1.5)},
      {"2E-3", Value(2e-3)},
      {"1e400", Value(std::numeric_limits<double>::infinity())},
      {"-Infinity", Value(-std::numeric_limits<double>::infinity())},
      {"123456789012345678901234567890", Value(BigInteger{"123456789012345678901234567890"})},
  };
  for (const Case& c : numbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_number(c.text), c.expected);
  }
  // parse_number returns an optional; NaN is checked through it with isnan instead of equality.
  EXPECT_TRUE(std::isnan(parse_number("NaN")->real()));
  // Anything other than exactly one number gives std::nullopt instead of an error. This includes
  // surrounding space, a leading zero, a plus sign, a bare dot, a hex form or another kind of
  // value.
  for (std::string_view text :
       {"", "-", "01", "+1", "1.", ".5", "1e", " 1", "1 ", "0x1", "Inf", "true", "\"1\"", "[1]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_number(text), std::nullopt);
  }
}

TEST(JsonReader, ContainersKeepOrderAndShape) {
  // Members come back in document order, b, a, c, not sorted, and the same holds inside nested
  // objects.
  const Value value = parse(R"({"b": [1, 2.5, "x", [], {}], "a": {"z": null, "y": true}, "c": 3})");
  EXPECT_EQ(keys_of(value), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(*value.find("b"),
            Value(Array{Value(1), Value(2.5), Value("x"), Value(Array{}), Value(Object{})}));
  EXPECT_EQ(keys_of(*value.find("a")), (std::vector<std::string>{"z", "y"}));
  EXPECT_EQ(*value.find("c"), Value(3));
}

TEST(JsonReader, RepeatedKeyKeepsFirstPlaceAndLastValue) {
  struct Case {
    std::string_view text;
    std::string_view expected;  // the same document without repeats
  };
  // Each object collapses its own repeats: a later value replaces the earlier one in the earlier
  // position, so in the first case a stays first with value 3. Keys in different objects, as in
  // the last two cases, never merge.
  const Case cases[] = {
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {R"({"a":[1],"a":{"b":2}})", R"({"a":{"b":2}})"},
      {R"({"x":{"a":1,"a":2},"a":5,"x":7})", R"({"x":7,"a":5})"},
      {R"({"x":{"a":1,"b":{"a":3,"a":4}},"y":{"a":2}})",
       R"({"x":{"a":1,"b":{"a":4}},"y":{"a":2}})"},
      {R"([{"a":1,"a":2},{"a":3}])", R"([{"a":2},{"a":3}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.text), parse(c.expected));
  }
}

TEST(JsonReader, RepeatedKeysInLargeObjects) {
  // Enough members that the reader indexes the keys; repeats before and after that point.
  for (int count : {10, 24, 25, 26, 40, 1000}) {
    SCOPED_TRACE(count);
    std::string text = "{";
    for (int i = 0; i < count; ++i)
      text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Appends repeats of k3, of the last numbered key and of k0, plus one new key, inner, whose
    // own k3 repeat collapses. For a count of 10 the object ends with 11 members, inner last.
    text += "\"k3\":\"three\",\"inner\":{\"k3\":1,\"k3\":2},\"k" + std::to_string(count - 1) +
            "\":\"last\",\"k0\":[0]}";
    const Value value = parse(text);
    const Object& members = value.object();
    ASSERT_EQ(members.size(), static_cast<std::size_t>(count + 1));
    // k0 keeps index 0 but now holds [0], the last value written for it.
    EXPECT_EQ(members[0], (Member{"k0", Value(Array{Value(0)})}));
    EXPECT_EQ(members[3], (Member{"k3", Value("three")}));
    EXPECT_EQ(members[5], (Member{"k5", Value(5)}));
    EXPECT_EQ(members[static_cast<std::size_t>(count - 1)].value, Value("last"));
    EXPECT_EQ(members.back(), (Member{"inner", Value(Object{Member{"k3", Value(2)}})}));
  }
}

TEST(JsonReader, Escapes) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\u0000")", "\0"sv},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      // Unpaired surrogates keep their three-byte form.
      {R"("\uD800")", "\xED\xA0\x80"},
      {R"("\uDFFF")", "\xED\xBF\xBF"},
      {R"("\uDC00\uD800")", "\xED\xB0\x80\xED\xA0\x80"},
      {R"("\uD800\u0041")",
       "\xED\xA0\x80"
       "A"},
      {R"("\uD800x")", "\xED\xA0\x80x"},
      {R"("\uD800\n")", "\xED\xA0\x80\n"},
      {R"("\uD800\uD83D\uDE00")", "\xED\xA0\x80\xF0\x9F\x98\x80"},
      {R"("a\uD800b")",
       "a\xED\xA0\x80"
       "b"},
      {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\"", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Value value = parse(c.text);
    ASSERT_TRUE(value.is_text());
    EXPECT_EQ(value.text(), c.expected);
  }
}

TEST(JsonReader, SpecialCharactersAtEveryOffsetOfLongStrings) {
  // The string scanner looks at several bytes at once: put the interesting byte everywhere.
  for (std::size_t offset = 0; offset < 40; ++offset) {
    SCOPED_TRACE(offset);
    const std::string before(offset, 'a');
    // The tail length runs from 37 down to 25 as offset % 13 grows, so the special byte also sits
    // at many distances from the end.
    const std::string after(37 - offset % 13, 'b');
    EXPECT_EQ(parse("\"" + before + "\\n" + after + "\"").text(), before + "\n" + after);
    EXPECT_EQ(parse("\"" + before + "\xC3\xA9" + after + "\"").text(), before + "\xC3\xA9" + after);
    EXPECT_EQ(parse("\"" + before + "\"").text(), before);
    // The column is offset + 2 because columns start at 1 and the opening quote takes column 1;
    // the byte is offset + 1, counted from zero.
    EXPECT_EQ(error_of("\"" + before + "\t" + after + "\""),
              "Invalid control character at: line 1 column " + std::to_string(offset + 2) +
                  " (byte " + std::to_string(offset + 1) + ")");
    EXPECT_EQ(error_of("\"" + before + "\xFF" + after + "\""),
              "Invalid UTF-8 byte sequence: line 1 column " + std::to_string(offset + 2) +
                  " (byte " + std::to_string(offset + 1) + ")");
  }
}

TEST(JsonReader, Utf8Validation) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"\xC2\x80", true},
      {"\xDF\xBF", true},
      {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},       // U+D7FF
      {"\xEE\x80\x80", true},       // U+E000
      {"\xEF\xBF\xBF", true},       // U+FFFF
      {"\xF0\x90\x80\x80", true},   // U+10000
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\x80", false},          // overlong
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x80\x80", false},      // overlong
      {"\xE0\x9F\xBF", false},      // overlong
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xED\xBF\xBF", false},      // surrogate U+DFFF
      {"\xF4\x90\x80\x80", false},  // U+110000
      {"\xF5\x80\x80\x80", false},
      {"\xF8\x88\x80\x80\x80", false},
      {"\xFF", false},
      {"\xFE", false},
      {"\x80", false},  // lone continuation byte
      {"\xBF", false},
      {"\xC3", false},  // truncated before the closing quote
      {"\xE2\x82", false},
      {"\xF0\x9F\x98", false},
      {"\xC3\x41", false},
      {"\xE2\x28\xA1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + string.
    std::string text = "\"";
    text += c.bytes;
    text += '"';
    if (c.valid) {
      EXPECT_EQ(parse(text).text(), c.bytes);
    } else {
      // Each bad sequence sits right after the opening quote, so every error names byte 1, the
      // start of the sequence, whatever its length.
      EXPECT_EQ(error_of(text), "Invalid UTF-8 byte sequence: line 1 column 2 (byte 1)");
    }
  }
  // Truncated at the very end of the input.
  EXPECT_EQ(error_of("\"\xE2\x82"), "Invalid UTF-8 byte sequence: line 1 column 2 (byte 1)");
  // Raw UTF-8 outside a string cannot start any value, so the error is the general one at byte 0.
  EXPECT_EQ(error_of("\xC3\xA9"), "Expecting value: line 1 column 1 (byte 0)");
}

TEST(JsonReader, ErrorMessages) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"", "Expecting value: line 1 column 1 (byte 0)"},
      {"  \n ", "Expecting value: line 2 column 2 (byte 4)"},
      {"\xEF\xBB\xBF{}", "Expecting value: line 1 column 1 (byte 0)"},
      {"\f1", "Expecting value: line 1 column 1 (byte 0)"},
      {"tru", "Expecting value: line 1 column 1 (byte 0)"},
      {"nul", "Expecting value: line 1 column 1 (byte 0)"},
      {"True", "Expecting value: line 1 column 1 (byte 0)"},
      {"nan", "Expecting value: line 1 column 1 (byte 0)"},
      {"-Inf", "Expecting value: line 1 column 1 (byte 0)"},
      {"-", "Expecting value: line 1 column 1 (byte 0)"},
      {"+1", "Expecting value: line 1 column 1 (byte 0)"},
      {".5", "Expecting value: line 1 column 1 (byte 0)"},
      {"-x", "Expecting value: line 1 column 1 (byte 0)"},
      {"[1, ]", "Illegal trailing comma before end of array: line 1 column 5 (byte 4)"},
      {"[,1]", "Expecting value: line 1 column 2 (byte 1)"},
      {"{\"a\":1,}", "Illegal trailing comma before end of object: line 1 column 8 (byte 7)"},
      {"{\"a\" 1}", "Expecting ':' delimiter: line 1 column 6 (byte 5)"},
      {"{\"a\"", "Expecting ':' delimiter: line 1 column 5 (byte 4)"},
      {"{\"a\":}", "Expecting value: line 1 column 6 (byte 5)"},
      {"{1:2}", "Expecting property name enclosed in double quotes: line 1 column 2 (byte 1)"},
      {"{'a':2}", "Expecting property name enclosed in double quotes: line 1 column 2 (byte 1)"},
      {"{\"a\":1,2}",
       "Expecting property name enclosed in double quotes: line 1 column 8 (byte 7)"},
      {"{", "Expecting property name enclosed in double quotes: line 1 column 2 (byte 1)"},
      {"[1 2]", "Expecting ',' delimiter or ']': line 1 column 4 (byte 3)"},
      {"[1", "Expecting ',' delimiter or ']': line 1 column 3 (byte 2)"},
      {"[", "Expecting value: line 1 column 2 (byte 1)"},
      {"[1}", "Expecting ',' delimiter or ']': line 1 column 3 (byte 2)"},
      {"{\"a\":1 \"b\":2}", "Expecting ',' delimiter or '}': line 1 column 8 (byte 7)"},
      {"{\"a\":1]", "Expecting ',' delimiter or '}': line 1 column 7 (byte 6)"},
      {"{\"a\":1", "Expecting ',' delimiter or '}': line 1 column 7 (byte 6)"},
      {"[01]", "Expecting ',' delimiter or ']': line 1 column 3 (byte 2)"},
      {"1.", "Invalid number: line 1 column 1 (byte 0)"},
      {"[-1.e5]", "Invalid number: line 1 column 2 (byte 1)"},
      {"1e", "Invalid number: line 1 column 1 (byte 0)"},
      {"1e+", "Invalid number: line 1 column 1 (byte 0)"},
      {"1 2", "Extra data: line 1 column 3 (byte 2)"},
      {"{} x", "Extra data: line 1 column 4 (byte 3)"},
      {"\"\xC3\xA9\" x", "Extra data: line 1 column 5 (byte 5)"},
      {"[\n  1,\n  x]", "Expecting value: line 3 column 3 (byte 9)"},
      {"[\r\n  1,\r\n  x]", "Expecting value: line 3 column 3 (byte 11)"},
      {"\"abc", "Unterminated string starting at: line 1 column 1 (byte 0)"},
      {"[\"abc\\\"]", "Unterminated string starting at: line 1 column 2 (byte 1)"},
      {"\"abc\\", "Unterminated string starting at: line 1 column 1 (byte 0)"},
      {"\"a\x01\"", "Invalid control character at: line 1 column 3 (byte 2)"},
      {"\"a\nb\"", "Invalid control character at: line 1 column 3 (byte 2)"},
      {"\"\\x\"", "Invalid \\escape: line 1 column 2 (byte 1)"},
      {"\"\\U0041\"", "Invalid \\escape: line 1 column 2 (byte 1)"},
      {"\"\\u12G4\"", "Invalid \\uXXXX escape: line 1 column 2 (byte 1)"},
      {"\"\\u12\"", "Invalid \\uXXXX escape: line 1 column 2 (byte 1)"},
      {"\"\\u12", "Invalid \\uXXXX escape: line 1 column 2 (byte 1)"},
      {"\"\\uD800\\u12\"", "Invalid \\uXXXX escape: line 1 column 8 (byte 7)"},
      {"\"\\uD800\\x\"", "Invalid \\escape: line 1 column 8 (byte 7)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(error_of(c.text), c.message);
  }
}

TEST(JsonReader, NestingUpToTheLimit) {
  // Exactly MAX_JSON_NESTING arrays, each inside the last, make the deepest text allowed.
  const std::string deepest =
      std::string(MAX_JSON_NESTING, '[') + std::string(MAX_JSON_NESTING, ']');
  const Value value = parse(deepest);
  const Value* inner = &value;
  // Descends MAX_JSON_NESTING − 1 levels from the outer array to reach the innermost one, which is
  // empty.
  for (std::size_t depth = 1; depth < MAX_JSON_NESTING; ++depth) inner = &inner->array().front();
  EXPECT_EQ(*inner, Value(Array{}));

  const std::string too_deep =
      std::string(MAX_JSON_NESTING + 1, '[') + std::string(MAX_JSON_NESTING + 1, ']');
  // The error names the first bracket past the limit; byte 1000 for that bracket means the
  // expected text assumes a limit of 1000.
  EXPECT_EQ(error_of(too_deep), "Nesting too deep: line 1 column 1001 (byte 1000)");
}

TEST(JsonReader, AMillionOpeningBracketsEndInAnError) {
  EXPECT_EQ(error_of(std::string(1'000'000, '[')),
            "Nesting too deep: line 1 column 1001 (byte 1000)");
  std::string objects;
  for (int i = 0; i < 1'000'000; ++i) objects += "{\"a\":";
  // Each object level takes five bytes, so the 1001st level opens at 1000 * 5 = 5000, the byte the
  // error names.
  EXPECT_EQ(error_of(objects), "Nesting too deep: line 1 column 5001 (byte 5000)");
  std::string mixed;
  for (int i = 0; i < 500'000; ++i) mixed += "[{\"a\":";
  // Each six-byte piece opens two levels, so 500 pieces reach 1000 levels at byte 3000, where the
  // next bracket is one too deep.
  EXPECT_EQ(error_of(mixed), "Nesting too deep: line 1 column 3001 (byte 3000)");
}

// Texts of a few megabytes build their tree in heap room taken in huge pages: the tree is
// whole, a failure at the very end still throws, and later texts are read as before.
TEST(JsonReader, TextsOfSeveralMegabytesParseWhole) {
  constexpr int COUNT = 60'000;
  std::string text = "[";
  for (int i = 0; i < COUNT; ++i) {
    if (i > 0) text += ",\n";
    text += R"({"type": "CIMUniqueValueClass", "label": "Zone )" + std::to_string(i) +
            R"(", "values": [)" + std::to_string(i) + "]}";
  }
  text += "]";
  // Confirms the text is over 4 MiB, so it is large enough for the huge-page path described above.
  ASSERT_GT(text.size(), std::size_t{4} << 20);
  // Parses twice, so a second text of this size is read correctly as well as the first.
  for (int round = 0; round < 2; ++round) {
    const Value value = parse(text);
    ASSERT_EQ(value.array().size(), static_cast<std::size_t>(COUNT));
    for (int i : {0, 1, COUNT / 2, COUNT - 1}) {
      const Object& members = value.array()[static_cast<std::size_t>(i)].object();
      ASSERT_EQ(members.size(), 3u);
      EXPECT_EQ(members[1].value, Value("Zone " + std::to_string(i)));
      EXPECT_EQ(members[2].value, Value(Array{Value(i)}));
    }
  }
  std::string unfinished = text.substr(0, text.size() - 1);
  // Removing the final ] must still throw; only the fixed start of the message is compared, so its
  // position is not checked.
  EXPECT_EQ(error_of(unfinished).substr(0, 33), "Expecting ',' delimiter or ']': l");
  // A small text read after the large ones parses as usual.
  EXPECT_EQ(parse(R"({"a": [1, 2.5]})"), Value(Object{Member{"a", Value(Array{1, 2.5})}}));
}

TEST(JsonReader, DropsOneUtf8ByteOrderMark) {
  EXPECT_EQ(drop_utf8_bom("\xEF\xBB\xBF{}"), "{}");
  EXPECT_EQ(drop_utf8_bom("\xEF\xBB\xBF\xEF\xBB\xBF{}"), "\xEF\xBB\xBF{}");
  EXPECT_EQ(drop_utf8_bom("{}"), "{}");
  // Two bytes of a mark are not a mark and are left as they are.
  EXPECT_EQ(drop_utf8_bom("\xEF\xBB"), "\xEF\xBB");
  EXPECT_EQ(drop_utf8_bom(""), "");
}

}  // namespace
}  // namespace stylvane::json
