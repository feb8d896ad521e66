// Drives the whole conversion of a layer file: the input bytes become "in.lyrx", which is
// converted into "out" and, when that succeeds, packed into "out.zip". A refusal, malformed
// CIM, undecodable JSON or a file-system failure is an expected outcome; any other exception
// escapes and is reported as a crash, like every sanitizer report. The words of CIM layer
// files are in conversion.dict beside this file (-dict=tests/fuzz/conversion.dict), and
// tests/fuzz/conversion_seeds builds seeds from real files.
//
// Built twice: conversion_fuzz converts with no extension; conversion_all_fuzz is built with
// STYLVANE_FUZZ_EXTENSIONS (a list as Extensions::parse reads it, "all") and
// STYLVANE_FUZZ_FONT, a font file linked into a font folder of its own so that drawn
// character markers find a font there as well as among the installed ones.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "converter.hpp"
#include "errors.hpp"
#include "extensions.hpp"
#include "json/reader.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& scratch_folder();

void remove_scratch_folder() {
  std::error_code ignored;
  fs::remove_all(scratch_folder(), ignored);
}

// A folder of this process, removed at exit. The exit handler is registered after the path
// is built, so it runs before the path is destroyed.
const fs::path& scratch_folder() {
  static const fs::path folder = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path path = base / ("stylvane-conversion-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  static const bool cleanup = std::atexit(remove_scratch_folder) == 0;
  (void)cleanup;
  return folder;
}

// The extensions of every run, with their font folder; none in the plain build.
const stylvane::Extensions& run_extensions() {
  static const stylvane::Extensions extensions = [] {
    stylvane::Extensions parsed;
#ifdef STYLVANE_FUZZ_EXTENSIONS
    parsed = stylvane::Extensions::parse(STYLVANE_FUZZ_EXTENSIONS);
#endif
#ifdef STYLVANE_FUZZ_FONT
    const fs::path font(STYLVANE_FUZZ_FONT);
    const fs::path fonts = scratch_folder() / "fonts";
    fs::create_directories(fonts);
    fs::create_symlink(font, fonts / font.filename());
    parsed.set_font_folder(fonts.string());
#endif
    return parsed;
  }();
  return extensions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& folder = scratch_folder();
  const fs::path input = folder / "in.lyrx";
  const fs::path output = folder / "out";
  const fs::path archive = folder / "out.zip";
  fs::remove_all(output);
  fs::remove(archive);

  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  try {
    stylvane::convert_project(input, output, {}, false, run_extensions());
    stylvane::zip_output(output, archive);
  } catch (const stylvane::ConversionError&) {
  } catch (const stylvane::CimError&) {
  } catch (const stylvane::json::JsonError&) {
  } catch (const fs::filesystem_error&) {
  }
  return 0;
}
