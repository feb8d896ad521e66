#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    std::string converted;
    const stylvane::json::Value value =
        stylvane::json::parse(stylvane::json::decode_detected(bytes, converted));
    (void)value;
  } catch (const stylvane::json::JsonError&) {
  }
  try {
    // The layer-file path: UTF-8 only, one mark dropped.
    const stylvane::json::Value value = stylvane::json::parse(stylvane::json::drop_utf8_bom(bytes));
    (void)value;
  } catch (const stylvane::json::JsonError&) {
  }
  return 0;
}
