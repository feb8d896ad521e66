#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/value.hpp"
#include "project/cim_xml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const stylvane::json::Value value = stylvane::project::read_cim_xml(
        std::string_view(reinterpret_cast<const char*>(data), size));
    (void)value;
  } catch (const stylvane::project::CimXmlError&) {
  }
  return 0;
}
