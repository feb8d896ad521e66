/*
 * Tests decode_detected, which picks a text encoding from a byte-order mark or, without one, from
 * the pattern of zero bytes, and returns UTF-8. Valid input in every UTF-8, UTF-16 and UTF-32
 * variant must give the same text. Invalid or cut input must throw a JsonError naming the encoding
 * and a byte offset. UTF-8 input is returned in place, not copied.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/reader.hpp"
#include "support/support.hpp"

namespace stylvane::json {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The sample text "{"é":"€😀"}" holds one-, two-, three- and four-byte characters.
constexpr std::string_view SAMPLE_UTF8 = "{\"\xC3\xA9\":\"\xE2\x82\xAC\xF0\x9F\x98\x80\"}";

// The decoded text as a string of its own.
std::string decoded(std::string_view bytes) {
  std::string converted;
  // The view may refer to converted or to bytes; copying it here keeps the result valid after
  // converted goes out of scope.
  return std::string(decode_detected(bytes, converted));
}

std::string error_of(std::string_view bytes) {
  try {
    decoded(bytes);
  } catch (const JsonError& error) {
    return error.what();
  }
  // Reached only when decoding succeeds, so a missing exception shows up as a wrong message.
  return "(no error)";
}

TEST(JsonDecode, EachDetectedEncoding) {
  const std::u16string sample16 = u"{\"\u00E9\":\"\u20AC\U0001F600\"}";
  const std::u32string sample32 = U"{\"\u00E9\":\"\u20AC\U0001F600\"}";
  struct Case {
    std::string_view what;
    std::string bytes;
    std::string expected;
  };
  // The mark is dropped and the rest decoded. A mark with nothing after it gives empty text, and
  // only the first mark is removed, so a second one survives in its UTF-8 form. Short inputs with
  // no zero byte are read as UTF-8.
  const Case cases[] = {
      {"UTF-32BE with mark", "\x00\x00\xFE\xFF"s + testing::utf32_bytes(sample32, true),
       std::string(SAMPLE_UTF8)},
      {"UTF-32LE with mark", "\xFF\xFE\x00\x00"s + testing::utf32_bytes(sample32, false),
       std::string(SAMPLE_UTF8)},
      {"UTF-16BE with mark", "\xFE\xFF"s + testing::utf16_bytes(sample16, true),
       std::string(SAMPLE_UTF8)},
      {"UTF-16LE with mark", "\xFF\xFE"s + testing::utf16_bytes(sample16, false),
       std::string(SAMPLE_UTF8)},
      {"UTF-8 with mark", "\xEF\xBB\xBF"s + std::string(SAMPLE_UTF8), std::string(SAMPLE_UTF8)},
      {"UTF-8", std::string(SAMPLE_UTF8), std::string(SAMPLE_UTF8)},
      {"UTF-32BE", testing::utf32_bytes(sample32, true), std::string(SAMPLE_UTF8)},
      {"UTF-32LE", testing::utf32_bytes(sample32, false), std::string(SAMPLE_UTF8)},
      {"UTF-16BE", testing::utf16_bytes(sample16, true), std::string(SAMPLE_UTF8)},
      {"UTF-16LE", testing::utf16_bytes(sample16, false), std::string(SAMPLE_UTF8)},
      // Without a mark the zero bytes decide; a first character beyond U+00FF in UTF-16LE
      // has a non-zero second byte and reads as UTF-8 (and fails there).
      {"UTF-16LE, zero third byte", testing::utf16_bytes(u"1\u0100", false), "1\u0100"},
      {"UTF-16BE, two bytes", testing::utf16_bytes(u"7", true), "7"},
      {"UTF-16LE, two bytes", testing::utf16_bytes(u"7", false), "7"},
      {"UTF-32BE, one digit", testing::utf32_bytes(U"7", true), "7"},
      {"UTF-32LE, one digit", testing::utf32_bytes(U"7", false), "7"},
      {"UTF-16 mark only", "\xFF\xFE"s, ""},
      {"UTF-32 mark only", "\x00\x00\xFE\xFF"s, ""},
      {"UTF-8 mark only", "\xEF\xBB\xBF"s, ""},
      {"empty", "", ""},
      {"one byte", "7", "7"},
      {"three bytes", "[1]", "[1]"},
      {"two bytes without zero", "{}", "{}"},
      // A UTF-16 byte-order mark inside the text stays a character.
      {"UTF-16LE second mark", "\xFF\xFE\xFF\xFE"s + testing::utf16_bytes(u"1", false),
       "\xEF\xBB\xBF"
       "1"},
      {"UTF-8 second mark",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "1"s,
       "\xEF\xBB\xBF"
       "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decoded(c.bytes), c.expected);
  }
}

TEST(JsonDecode, Utf8StaysWhereItIs) {
  // UTF-8 is only validated: the text is the input itself, after a dropped mark.
  std::string bytes = "\xEF\xBB\xBF";
  bytes += SAMPLE_UTF8;
  std::string converted;
  const std::string_view text = decode_detected(bytes, converted);
  // Pointer equality shows the text is a view into the input, three bytes in past the mark, with
  // no copy made.
  EXPECT_EQ(text.data(), bytes.data() + 3);
  EXPECT_EQ(text, SAMPLE_UTF8);
  EXPECT_TRUE(converted.empty());
}

TEST(JsonDecode, UtfThirtyTwoMarkWinsOverUtfSixteenMark) {
  // FF FE 00 00 is the UTF-32LE mark even though it starts like the UTF-16LE one.
  EXPECT_EQ(decoded("\xFF\xFE\x00\x00\x31\x00\x00\x00"sv), "1");
  // With 31 00 after FF FE, these four bytes cannot be a UTF-32 mark, so the UTF-16LE mark
  // applies.
  EXPECT_EQ(decoded("\xFF\xFE\x31\x00"sv), "1");
}

TEST(JsonDecode, DecodedTextParses) {
  // Converted text goes to parse and gives the same tree as the same document written directly in
  // UTF-8.
  const Value value =
      parse(decoded("\xFE\xFF"s + testing::utf16_bytes(u"{\"a\": [1, 2.5]}", true)));
  EXPECT_EQ(value, parse("{\"a\": [1, 2.5]}"));
}

TEST(JsonDecode, InvalidSequences) {
  struct Case {
    std::string_view what;
    std::string bytes;
    std::string_view message;
  };
  // Offsets count bytes from the start of the input, mark included, and point at the first unit of
  // the bad sequence. After FF FE and the quote's 22 00, the lone high surrogate starts at byte 4.
  // After a three-byte mark and a quote, the UTF-8 surrogate also starts at byte 4.
  const Case cases[] = {
      {"UTF-16LE lone high surrogate",
       "\xFF\xFE"s + testing::utf16_bytes(u"\"", false) + "\x00\xD8\x22\x00"s,
       "Invalid UTF-16LE byte sequence at byte 4"},
      {"UTF-16BE lone low surrogate", testing::utf16_bytes(u"\"", true) + "\xDC\x00\x00\x22"s,
       "Invalid UTF-16BE byte sequence at byte 2"},
      {"UTF-16BE reversed pair", "\xFE\xFF\xDC\x00\xD8\x00"s,
       "Invalid UTF-16BE byte sequence at byte 2"},
      {"UTF-16LE high surrogate at the end", testing::utf16_bytes(u"12", false) + "\x3D\xD8"s,
       "Truncated UTF-16LE text at byte 4"},
      {"UTF-16LE odd byte count", "\xFF\xFE\x31\x00\x32"s, "Truncated UTF-16LE text at byte 4"},
      {"UTF-16BE odd byte count", "\x00\x31\x00\x32\x00"s, "Truncated UTF-16BE text at byte 4"},
      {"UTF-32LE beyond U+10FFFF", "\xFF\xFE\x00\x00\x00\x00\x11\x00"s,
       "Invalid UTF-32LE byte sequence at byte 4"},
      {"UTF-32BE surrogate", testing::utf32_bytes(U"1", true) + "\x00\x00\xD8\x00"s,
       "Invalid UTF-32BE byte sequence at byte 4"},
      {"UTF-32LE truncated", testing::utf32_bytes(U"12", false) + "\x33\x00"s,
       "Truncated UTF-32LE text at byte 8"},
      {"UTF-8 overlong", "[\"\xC0\x80\"]"s, "Invalid UTF-8 byte sequence at byte 2"},
      {"UTF-8 surrogate after mark", "\xEF\xBB\xBF\"\xED\xA0\x80\""s,
       "Invalid UTF-8 byte sequence at byte 4"},
      {"UTF-8 truncated", "\"abc\xE2\x82"s, "Invalid UTF-8 byte sequence at byte 4"},
      {"UTF-8 beyond U+10FFFF", "\"\xF4\x90\x80\x80\""s, "Invalid UTF-8 byte sequence at byte 1"},
      {"UTF-8 after a long ASCII run", std::string(100, ' ') + "\xFF",
       "Invalid UTF-8 byte sequence at byte 100"},
  };
  // A trailing surrogate or an odd byte count is reported as truncation: in UTF-16LE the text 12
  // takes bytes 0 to 3, so the surrogate at byte 4 has nothing after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_of(c.bytes), c.message);
  }
}

}  // namespace
}  // namespace stylvane::json
