#include "text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace stylvane::text {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

const char32_t WHITE_SPACE[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                                0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

TEST(WhiteSpace, IsExactlyTheTwentyNineCharacters) {
  int count = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    bool listed = false;
    for (char32_t w : WHITE_SPACE) listed = listed || w == c;
    if (is_white_space(c)) ++count;
    if (is_white_space(c) != listed) ADD_FAILURE() << "U+" << std::hex << unsigned(c);
  }
  EXPECT_EQ(count, 29);
}

TEST(WhiteSpace, NearMissesAreNotWhiteSpace) {
  for (char32_t c : {0x08, 0x0E, 0x1B, 0x21, 0x84, 0x86, 0x9F, 0xA1, 0x180E, 0x200B, 0x200C, 0x200D,
                     0x2027, 0x202A, 0x205E, 0x2060, 0x3001, 0xFEFF}) {
    SCOPED_TRACE(unsigned(c));
    EXPECT_FALSE(is_white_space(c));
  }
}

TEST(Trim, RemovesWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const std::string ideographic = utf8(0x3000);
  const std::string nbsp = utf8(0xA0);
  const std::string zwsp = utf8(0x200B);
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"a", "a"},
      {" \t\na b\r\n ", "a b"},
      {ideographic + "Straße" + nbsp + utf8(0x2029), "Straße"},
      {utf8(0x85) + "x" + utf8(0x1F), "x"},
      {zwsp + "x" + zwsp, zwsp + "x" + zwsp},
      {"x" + ideographic + "y", "x" + ideographic + "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim(c.text), c.trimmed);
  }
}

TEST(IsBlank, TrueOnlyForWhiteSpaceOrNothing) {
  std::string all;
  for (char32_t c : WHITE_SPACE) append_utf8(all, c);
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(all));
  EXPECT_FALSE(is_blank(all + "."));
  EXPECT_FALSE(is_blank(utf8(0x200B)));
  EXPECT_FALSE(is_blank(utf8(0xFEFF)));
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on " " + string.
  std::string mongolian_separator = " ";
  mongolian_separator += utf8(0x180E);
  mongolian_separator += ' ';
  EXPECT_FALSE(is_blank(mongolian_separator));
}

TEST(ToLower, UsesTheFullRootLocaleMapping) {
  struct Case {
    std::string text;
    std::string lowered;
  };
  const Case cases[] = {
      {"", ""},
      {"Roads AND Rivers 2020", "roads and rivers 2020"},
      {"ÀÉÎ Ölfeld", "àéî ölfeld"},
      {"Straße", "straße"},
      {"\u1E9E", "ß"},                                           // capital sharp s
      {"\u0130stanbul", "i\u0307stanbul"},                       // one character becomes two
      {"\u212A", "k"},                                           // Kelvin sign
      {"I", "i"},                                                // no Turkish dotless i
      {"\u01C5", "\u01C6"},                                      // title-case digraph
      {"\u216B", "\u217B"},                                      // Roman numeral twelve
      {"\uFF21\uFF22", "\uFF41\uFF42"},                          // full-width letters
      {"\U00010400", "\U00010428"},                              // Deseret, outside the BMP
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
      {"\u03A3", "\u03C3"},                                      // a lone sigma is not final
      {"A\u03A3.", "a\u03C2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_lower(c.text), c.lowered);
  }
}

TEST(ToLower, PassesUnpairedSurrogatesThroughUnchanged) {
  const std::string high = "\xED\xA0\xBD";  // U+D83D
  const std::string low = "\xED\xB8\x80";   // U+DE00
  EXPECT_EQ(to_lower("A" + high + "B"), "a" + high + "b");
  EXPECT_EQ(to_lower(low + "\u00C4"), low + "\u00E4");
  // Two encoded halves stay two sequences: they never fuse into one four-byte character.
  EXPECT_EQ(to_lower(high + low + "\u0130"), high + low + "i\u0307");
  EXPECT_EQ(to_lower("\u03A3" + high), "\u03C3" + high);
}

TEST(StyleKey, LowerCasesThenReplacesEveryOtherCodePoint) {
  struct Case {
    std::string name;
    std::string key;
  };
  const Case cases[] = {
      {"Roads", "roads"},
      {"Land Use-2020", "land_use_2020"},
      {"Straße", "stra_e"},
      {"Ölfeld", "_lfeld"},
      {"\u212A", "k"},
      {"\u0130", "i_"},
      {"Ø", "_"},
      {"  a--b  ", "__a__b__"},
      {"snake_case_9", "snake_case_9"},
      {"\U0001F600x", "_x"},
      {"", ""},
      {"\xED\xA0\xBD", "_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(style_key(c.name), c.key);
  }
}

TEST(CodePoints, RoundTripEveryLengthAndSurrogates) {
  for (char32_t c : {0x00, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFD,
                     0xFFFF, 0x10000, 0x10FFFF}) {
    SCOPED_TRACE(unsigned(c));
    std::string text = utf8(c) + "z";
    std::size_t pos = 0;
    EXPECT_EQ(next_code_point(text, pos), c);
    EXPECT_EQ(pos, text.size() - 1);
  }
  EXPECT_EQ(utf8(0xD800), "\xED\xA0\x80");
  EXPECT_EQ(utf8(0xDFFF), "\xED\xBF\xBF");
  EXPECT_EQ(utf8(0x10FFFF), "\xF4\x8F\xBF\xBF");
}

TEST(CodePoints, TruncatedInputNeverReadsPastTheEnd) {
  std::string truncated = "\xE2\x82";
  std::size_t pos = 0;
  EXPECT_EQ(next_code_point(truncated, pos), U'\uFFFD');
  EXPECT_EQ(pos, 1u);
}

}  // namespace
}  // namespace stylvane::text
