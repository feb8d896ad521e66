#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "converter.hpp"
#include "images/png.hpp"
#include "project/zip_builder.hpp"
#include "support/support.hpp"

namespace stylvane {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;

fs::path cases_dir() {
  return testing::source_dir() / "tests" / "golden";
}

// The files below `folder`, as sorted relative paths.
std::vector<std::string> files_below(const fs::path& folder) {
  std::vector<std::string> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Arguments {
  std::vector<std::string> annotations;
  bool preserve_unmatched = false;
  Extensions extensions;
};

// The case's optional "args" file: "annotation <name>", "preserve-unmatched" and
// "extensions <list>" lines.
Arguments read_arguments(const fs::path& file) {
  Arguments arguments;
  if (!fs::exists(file)) return arguments;
  std::istringstream lines(read_text(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.front() == '#') continue;
    if (line.starts_with("annotation ")) {
      arguments.annotations.push_back(line.substr(11));
    } else if (line == "preserve-unmatched") {
      arguments.preserve_unmatched = true;
    } else if (line.starts_with("extensions ")) {
      arguments.extensions = Extensions::parse(line.substr(11));
    } else {
      ADD_FAILURE() << file << ": unknown line: " << line;
    }
  }
  return arguments;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Describes where two versions of a file first differ.
std::string first_difference(const std::string& expected, const std::string& actual) {
  std::vector<std::string> want = split_lines(expected);
  std::vector<std::string> got = split_lines(actual);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  std::ostringstream out;
  out << "first difference at line " << line + 1
      << "\n  expected: " << (line < want.size() ? want[line] : "(end of file)")
      << "\n  actual:   " << (line < got.size() ? got[line] : "(end of file)");
  if (line == want.size() && line == got.size()) out << "\n  (the files differ in line ends)";
  return out.str();
}

// PNG files match when they decode to the same pixels, whatever their encoding.
void compare_pictures(const std::string& name, const std::string& expected,
                      const std::string& actual) {
  constexpr std::uint64_t MAX_PIXELS = 50000000;
  try {
    images::Image want = images::decode_png(expected, MAX_PIXELS);
    images::Image got = images::decode_png(actual, MAX_PIXELS);
    if (want.width != got.width || want.height != got.height) {
      ADD_FAILURE() << name << ": " << got.width << "x" << got.height << " pixels, expected "
                    << want.width << "x" << want.height;
      return;
    }
    auto [want_at, got_at] = std::mismatch(want.rgba.begin(), want.rgba.end(), got.rgba.begin());
    if (want_at != want.rgba.end()) {
      std::size_t pixel = static_cast<std::size_t>(want_at - want.rgba.begin()) / 4;
      ADD_FAILURE() << name << ": first different pixel at x " << pixel % want.width << ", y "
                    << pixel / want.width;
    }
  } catch (const images::ImageError& error) {
    ADD_FAILURE() << name << ": " << error.what();
  }
}

// Two files of the same name and kind: PNG files by their pixels, others by their bytes.
void compare_files(const std::string& name, const std::string& want, const std::string& got);

// Archives carry the times of their members: they match when they hold the same members, in
// the same order, with matching contents.
void compare_archives(const std::string& name, const std::string& expected,
                      const std::string& actual) {
  std::vector<testing::UnzippedMember> want = testing::unzip(expected);
  std::vector<testing::UnzippedMember> got = testing::unzip(actual);
  std::string want_names;
  std::string got_names;
  for (const auto& member : want) want_names += member.name + " ";
  for (const auto& member : got) got_names += member.name + " ";
  if (want_names != got_names) {
    ADD_FAILURE() << name << ": members " << got_names << "expected " << want_names;
    return;
  }
  for (std::size_t i = 0; i < want.size(); ++i) {
    compare_files(name + ": " + want[i].name, want[i].content, got[i].content);
  }
}

void compare_files(const std::string& name, const std::string& want, const std::string& got) {
  if (want == got) return;
  std::string extension = fs::path(name).extension().string();
  if (extension == ".png") {
    compare_pictures(name, want, got);
  } else if (extension == ".zip") {
    compare_archives(name, want, got);
  } else {
    ADD_FAILURE() << name << ": " << first_difference(want, got);
  }
}

// The one text of a conversion report that changes from run to run: its time, which the
// expected report holds as "(time of the run)".
std::string without_run_time(const std::string& name, std::string text) {
  if (name != "report.html") return text;
  std::size_t start = text.find("<time datetime=\"");
  std::size_t end = text.find("</time>", start);
  if (start == std::string::npos || end == std::string::npos) return text;
  return text.replace(start, end - start, "<time datetime=\"\">(time of the run)");
}

void compare_folders(const fs::path& expected, const fs::path& actual) {
  std::vector<std::string> want = files_below(expected);
  std::vector<std::string> got = files_below(actual);
  for (const std::string& name : want) {
    if (!std::binary_search(got.begin(), got.end(), name)) ADD_FAILURE() << "missing: " << name;
  }
  for (const std::string& name : got) {
    if (!std::binary_search(want.begin(), want.end(), name)) {
      ADD_FAILURE() << "unexpected: " << name;
      continue;
    }
    compare_files(name, read_text(expected / name),
                  without_run_time(name, read_text(actual / name)));
  }
}

void replace_expected(const fs::path& expected, const fs::path& actual) {
  fs::remove_all(expected);
  fs::create_directories(expected);
  fs::copy(actual, expected, fs::copy_options::recursive);
  for (const std::string& name : files_below(expected)) {
    std::string text = read_text(expected / name);
    std::string kept = without_run_time(name, text);
    if (kept != text) testing::write_text(expected / name, kept);
  }
}

void run_case(const fs::path& case_dir) {
  TempDir work;
  fs::path source;
  if (fs::is_directory(case_dir / "aprx")) {
    source = work / "source.aprx";
    testing::zip_folder(case_dir / "aprx", source);
  } else {
    source = case_dir / "source.lyrx";
    ASSERT_TRUE(fs::exists(source)) << "a case needs source.lyrx or an aprx/ folder";
  }
  Arguments arguments = read_arguments(case_dir / "args");
  fs::path output = work / "out";
  if (fs::is_directory(case_dir / "before")) {
    fs::create_directories(output);
    fs::copy(case_dir / "before", output, fs::copy_options::recursive);
  }
  try {
    convert_project(source, output, arguments.annotations, arguments.preserve_unmatched,
                    arguments.extensions);
  } catch (const std::exception& error) {
    FAIL() << "the run ended with: " << error.what();
  }

  fs::path expected = case_dir / "expected";
  if (std::getenv("STYLVANE_UPDATE_GOLDEN") != nullptr) replace_expected(expected, output);
  ASSERT_TRUE(fs::is_directory(expected))
      << "missing " << expected << " (STYLVANE_UPDATE_GOLDEN=1 writes it)";
  compare_folders(expected, output);
}

// Every folder of tests/golden/ is a case.
std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cases_dir())) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, WholeOutputFolder) {
  run_case(cases_dir() / GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace stylvane
