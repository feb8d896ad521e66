#include "text/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace stylvane::text {
namespace {

using namespace std::literals;

TEST(Base64, StrictDecoding) {
  struct Case {
    std::string_view text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", ""s},
      {"QUJD", "ABC"s},
      {"QQ==", "A"s},
      {"QUI=", "AB"s},
      {"QR==", "A"s},  // unused low bits are not tested
      {"AAEC/+7/", "\x00\x01\x02\xff\xee\xff"s},
      {" Q\tU\r\nJ\u00a0D\u3000\u2028", "ABC"s},
      {"QQ= =", "A"s},
      {"\u0085QU\u1680JD\u205f\x1c\x1d\x1e\x1f\x0b\x0c\u2000\u200a\u202f", "ABC"s},
      {"Q", std::nullopt},
      {"QQ", std::nullopt},
      {"QQ=", std::nullopt},
      {"QQ===", std::nullopt},
      {"QUI==", std::nullopt},
      {"QUJD=", std::nullopt},
      {"=QUJD", std::nullopt},
      {"QQ==QQ==", std::nullopt},
      {"Q=Q=", std::nullopt},
      {"QUJD-_", std::nullopt},
      {"QUJ\u00e9", std::nullopt},
      {"QUJD\u200b", std::nullopt},  // a zero-width space is not white space
      {"QU\x00JD"sv, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(decode_base64(c.text), c.bytes);
  }
}

TEST(Base64, EncodesWhatItDecodes) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(255 - i);
  for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
    SCOPED_TRACE(size);
    std::string encoded = encode_base64(bytes.substr(0, size));
    EXPECT_EQ(encoded.size(), (size + 2) / 3 * 4);
    EXPECT_EQ(decode_base64(encoded), bytes.substr(0, size));
  }
  EXPECT_EQ(encode_base64("A"), "QQ==");
  EXPECT_EQ(encode_base64("AB"), "QUI=");
  EXPECT_EQ(encode_base64("\xff\xee\xff"), "/+7/");
}

TEST(Base64, CountsCharactersThatAreNotWhiteSpace) {
  EXPECT_EQ(count_non_white_space(""), 0u);
  EXPECT_EQ(count_non_white_space(" \r\nAB\u00a0C\u3000"), 3u);
  EXPECT_EQ(count_non_white_space("\u00e9\U0001F600 x"), 3u);
}

}  // namespace
}  // namespace stylvane::text
