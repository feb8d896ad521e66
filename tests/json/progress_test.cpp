#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "json/reader.hpp"

namespace stylvane::json {
namespace {

// Wipes the text before every reported offset, as an owner that gives its pages back would.
class Wiper : public ReadProgress {
 public:
  explicit Wiper(std::string& text) : text_(text) {}
  void passed(std::size_t offset) override {
    offsets.push_back(offset);
    std::fill(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\0');
  }
  std::vector<std::size_t> offsets;

 private:
  std::string& text_;
};

// About 7 MiB of objects with texts, numbers and nested lists.
std::string large_text() {
  std::string text = "{\"items\": [";
  for (int i = 0; i < 80000; ++i) {
    if (i > 0) text += ",\n";
    text += R"(  {"name": "item )" + std::to_string(i) + R"(", "values": [)" + std::to_string(i) +
            R"(, 0.5, true, null], "nested": {"deep": ["x", {"y": -)" + std::to_string(i) + "}]}}";
  }
  return text + "], \"end\": 1}";
}

TEST(JsonProgress, PassedTextIsNeverReadAgain) {
  std::string text = large_text();
  const Value expected = parse(text);
  Wiper wiper(text);
  const Value read = parse(text, wiper);
  EXPECT_TRUE(read == expected);
  ASSERT_FALSE(wiper.offsets.empty());
  EXPECT_TRUE(std::is_sorted(wiper.offsets.begin(), wiper.offsets.end()));
  EXPECT_LE(wiper.offsets.back(), text.size());
}

TEST(JsonProgress, ErrorsNameTheirByte) {
  std::string text = large_text();
  // A comma before the last character, without insert: GCC 12 warns falsely (-Wrestrict) on
  // it at -O3.
  const char last = text.back();
  text.back() = ',';
  text += last;
  Wiper wiper(text);
  try {
    parse(text, wiper);
    FAIL() << "no error";
  } catch (const JsonError& error) {
    EXPECT_EQ(std::string(error.what()), "Illegal trailing comma before end of object: byte " +
                                             std::to_string(text.size() - 1));
  }
}

}  // namespace
}  // namespace stylvane::json
