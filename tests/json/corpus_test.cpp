/*
 * Parses each .lyrx file in the corpus directory after dropping a UTF-8 mark and expects an
 * object; a JsonError fails only that file, and with no files the test is skipped.
 */
#include <gtest/gtest.h>

#include "json/reader.hpp"
#include "support/support.hpp"

namespace stylvane::json {
namespace {

TEST(JsonCorpus, EveryLayerFileParses) {
  const auto files = testing::files_with_extension(testing::corpus_dir(), ".lyrx");
  if (files.empty()) GTEST_SKIP() << "no corpus at " << testing::corpus_dir();
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const std::string bytes = testing::read_text(file);
    try {
      const Value value = parse(drop_utf8_bom(bytes));
      EXPECT_TRUE(value.is_object());
    } catch (const JsonError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

}  // namespace
}  // namespace stylvane::json
