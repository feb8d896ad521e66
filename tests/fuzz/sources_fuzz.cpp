// Feeds arbitrary bytes to both source readers, as a project and as a layer file. A refusal,
// a malformed CIM structure or an unreadable archive member is an expected outcome; any
// other exception, and every crash, leak or sanitizer report, is a finding.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "errors.hpp"
#include "project/sources.hpp"

namespace {

const std::filesystem::path& scratch_file() {
  static const std::filesystem::path path = [] {
    std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                       ? std::filesystem::path("/dev/shm")
                                       : std::filesystem::temp_directory_path();
    return folder / ("stylvane-sources-fuzz-" + std::to_string(::getpid()));
  }();
  static const bool cleanup = std::atexit([] { ::unlink(path.c_str()); }) == 0;
  (void)cleanup;
  return path;
}

template <class Read>
void run(Read read, const std::filesystem::path& path) {
  try {
    read(path);
  } catch (const stylvane::ConversionError&) {
  } catch (const stylvane::CimError&) {
  } catch (const std::runtime_error& error) {
    const std::string text = error.what();
    if (text.starts_with("Cannot read APRX entry ") ||
        text.starts_with("Cannot read the APRX directory"))
      return;
    std::fprintf(stderr, "unexpected exception: %s\n", error.what());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& path = scratch_file();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  for (bool every_workspace : {false, true}) {
    run(
        [every_workspace](const std::filesystem::path& project) {
          return stylvane::project::read_aprx_inventory(project,
                                                        {every_workspace, every_workspace});
        },
        path);
    run(
        [every_workspace](const std::filesystem::path& layer_file) {
          return stylvane::project::read_lyrx_inventory(layer_file,
                                                        {every_workspace, every_workspace});
        },
        path);
  }
  return 0;
}
