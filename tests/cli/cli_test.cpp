#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/cli.hpp"
#include "support/support.hpp"

namespace stylvane::cli {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts the built program in `folder` with COLUMNS set to `columns` and `environment`
// added; its standard output and error go to the files ".stdout" and ".stderr" there.
pid_t start_program(const std::vector<std::string>& arguments, const fs::path& folder,
                    const std::string& columns,
                    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  std::string program = STYLVANE_BINARY_DIR "/stylvane";
  fs::path out_file = folder / ".stdout";
  fs::path err_file = folder / ".stderr";
  pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::chdir(folder.c_str()) != 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::setenv("COLUMNS", columns.c_str(), 1) != 0) {
      ::_exit(127);
    }
    ::unsetenv("LINES");
    ::unsetenv("STYLVANE_EXTENSIONS");
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

// Waits for a program that start_program started in `folder` and collects what it wrote.
Outcome finish_program(pid_t child, const fs::path& folder) {
  fs::path out_file = folder / ".stdout";
  fs::path err_file = folder / ".stderr";
  Outcome result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = read_text(out_file);
  result.err = read_text(err_file);
  fs::remove(out_file);
  fs::remove(err_file);
  return result;
}

// Runs the built program in `folder` (see start_program).
Outcome run_program(const std::vector<std::string>& arguments, const fs::path& folder,
                    const std::string& columns,
                    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  return finish_program(start_program(arguments, folder, columns, environment), folder);
}

constexpr std::string_view USAGE =
    "usage: stylvane [-h] [--annotation-datasets [ANNOTATION_DATASETS ...]]\n"
    "                [--preserve-unmatched] [--zip-output ZIP_OUTPUT] [--version]\n"
    "                [project] [output]\n";

constexpr std::string_view HELP_80 =
    "usage: stylvane [-h] [--annotation-datasets [ANNOTATION_DATASETS ...]]\n"
    "                [--preserve-unmatched] [--zip-output ZIP_OUTPUT] [--version]\n"
    "                [project] [output]\n"
    "\n"
    "Stylvane: convert APRX or LYRX styles into GeoServer SLD.\n"
    "\n"
    "positional arguments:\n"
    "  project\n"
    "  output\n"
    "\n"
    "options:\n"
    "  -h, --help            show this help message and exit\n"
    "  --annotation-datasets [ANNOTATION_DATASETS ...]\n"
    "  --preserve-unmatched\n"
    "  --zip-output ZIP_OUTPUT\n"
    "  --version             show program's version number and exit\n";

constexpr std::string_view HELP_40 =
    "usage: stylvane [-h]\n"
    "                [--annotation-datasets [ANNOTATION_DATASETS ...]]\n"
    "                [--preserve-unmatched]\n"
    "                [--zip-output ZIP_OUTPUT]\n"
    "                [--version]\n"
    "                [project] [output]\n"
    "\n"
    "Stylvane: convert APRX or LYRX styles\n"
    "into GeoServer SLD.\n"
    "\n"
    "positional arguments:\n"
    "  project\n"
    "  output\n"
    "\n"
    "options:\n"
    "  -h, --help      show this help\n"
    "                  message and exit\n"
    "  --annotation-datasets [ANNOTATION_DATASETS ...]\n"
    "  --preserve-unmatched\n"
    "  --zip-output ZIP_OUTPUT\n"
    "  --version       show program's\n"
    "                  version number and\n"
    "                  exit\n";

constexpr std::string_view SUPPLY =
    "stylvane: error: Supply the source file and output directory.\n";

// A layer file whose only layer is of a kind that is not converted.
constexpr std::string_view RASTER_ONLY = R"({"type": "CIMLayerDocument", "layerDefinitions": [)"
                                         R"({"type": "CIMRasterLayer", "name": "Elevation"}]})";

// A feature layer whose "featureTable" is set but is not an object.
constexpr std::string_view MALFORMED =
    R"({"type": "CIMLayerDocument", "layerDefinitions": [)"
    R"({"type": "CIMFeatureLayer", "name": "Roads", "featureTable": 5,)"
    R"( "renderer": {"type": "CIMSimpleRenderer"}}]})";

// An entry of an earlier run for a dataset that the source no longer holds.
constexpr std::string_view EARLIER_MANIFEST =
    R"([{"dataset": "Gone", "file": "gone.sld", "style": "vemo_gone",)"
    R"( "origin": "ArcGIS Pro 2D renderer", "status": "converted", "warnings": []}])";

struct Case {
  std::string name;
  std::vector<std::string> arguments;
  int status;
  std::string out;
  // "{dir}" stands for the working folder, resolved.
  std::string err;
  // Files to write into the working folder before the run.
  std::vector<std::pair<std::string, std::string_view>> files = {};
  std::vector<std::string> present = {};
  std::vector<std::string> absent = {};
  std::string columns = "80";
  // Compare only the beginning of standard error.
  bool err_prefix = false;
};

std::string usage_error(std::string_view message) {
  return std::string(USAGE) + "stylvane: error: " + std::string(message) + "\n";
}

TEST(CommandLine, RunsTheBuiltProgram) {
  const Case cases[] = {
      {"no arguments", {}, 2, "", std::string(USAGE) + std::string(SUPPLY)},
      {"only a source",
       {"roads.lyrx"},
       2,
       "",
       std::string(USAGE) + std::string(SUPPLY),
       {{"roads.lyrx", RASTER_ONLY}}},
      {"annotation names swallow the positionals",
       {"--annotation-datasets", "Notes", "Labels", "roads.lyrx", "out"},
       2,
       "",
       std::string(USAGE) + std::string(SUPPLY),
       {{"roads.lyrx", RASTER_ONLY}},
       {},
       {"out"}},
      {"version with positionals",
       {"--version", "roads.lyrx", "out"},
       0,
       "Stylvane 0.2.0\n",
       "",
       {{"roads.lyrx", RASTER_ONLY}},
       {},
       {"out"}},
      {"version after an unknown option", {"--colour", "--version"}, 0, "Stylvane 0.2.0\n", ""},
      {"unknown option",
       {"roads.lyrx", "out", "--colour"},
       2,
       "",
       usage_error("unrecognized arguments: --colour"),
       {{"roads.lyrx", RASTER_ONLY}},
       {},
       {"out"}},
      {"third positional",
       {"roads.lyrx", "out", "more"},
       2,
       "",
       usage_error("unrecognized arguments: more"),
       {{"roads.lyrx", RASTER_ONLY}},
       {},
       {"out"}},
      {"ambiguous prefix",
       {"--=x", "roads.lyrx", "out"},
       2,
       "",
       usage_error("ambiguous option: --=x could match --help, --annotation-datasets, "
                   "--preserve-unmatched, --zip-output, --version"),
       {{"roads.lyrx", RASTER_ONLY}},
       {},
       {"out"}},
      {"zip output without a value",
       {"roads.lyrx", "out", "--zip-output"},
       2,
       "",
       usage_error("argument --zip-output: expected one argument"),
       {{"roads.lyrx", RASTER_ONLY}},
       {},
       {"out"}},
      {"zip output followed by an option",
       {"--zip-output", "--version", "roads.lyrx", "out"},
       2,
       "",
       usage_error("argument --zip-output: expected one argument")},
      {"switch with a value",
       {"--pre=yes", "roads.lyrx", "out"},
       2,
       "",
       usage_error("argument --preserve-unmatched: ignored explicit argument 'yes'")},
      {"shapefile source",
       {"roads.shp", "out"},
       2,
       "",
       usage_error("Input must be an ArcGIS Pro .aprx project or .lyrx layer file."),
       {{"roads.shp", "not a layer file"}},
       {},
       {"out"}},
      {"every layer unsupported",
       {"roads.lyrx", "out"},
       0,
       "Exported 0 styles to out.\n",
       "",
       {{"roads.lyrx", RASTER_ONLY}},
       {"out/manifest.json"}},
      {"output with a trailing slash",
       {"roads.lyrx", "out/"},
       0,
       "Exported 0 styles to out.\n",
       "",
       {{"roads.lyrx", RASTER_ONLY}},
       {"out/manifest.json"}},
      {"options before the positionals, output in a loose spelling",
       {"--zip-output", "styles.zip", "--preserve-unmatched", "roads.lyrx", "./out//"},
       0,
       "Exported 0 styles to out.\n",
       "",
       {{"roads.lyrx", RASTER_ONLY}},
       {"out/manifest.json", "styles.zip"}},
      {"empty output path is the working folder",
       {"roads.lyrx", "", "--zip-output", "styles.zip"},
       0,
       "Exported 0 styles to ..\n",
       "",
       {{"roads.lyrx", RASTER_ONLY}},
       {"manifest.json", "styles.zip"}},
      {"option prefixes and an attached value",
       {"--pre", "roads.lyrx", "out", "--zip=styles.zip"},
       0,
       "Exported 0 styles to out.\n",
       "",
       {{"roads.lyrx", RASTER_ONLY}},
       {"out/manifest.json", "styles.zip"}},
      {"annotation names after the positionals, package inside the output folder",
       {"roads.lyrx", "out", "--annotation-datasets", "Notes", "--zip-output", "out/styles.zip"},
       0,
       "Exported 1 styles to out.\n",
       "",
       {{"roads.lyrx", RASTER_ONLY}},
       {"out/manifest.json", "out/notes.sld", "out/notes_legend.png", "out/styles.zip"}},
      {"carried-over converted entry counts",
       {"roads.lyrx", "out", "--preserve-unmatched"},
       0,
       "Exported 1 styles to out.\n",
       "",
       {{"roads.lyrx", RASTER_ONLY}, {"out/manifest.json", EARLIER_MANIFEST}}},
      {"package folder missing",
       {"roads.lyrx", "out", "--zip-output", "missing/styles.zip"},
       2,
       "",
       usage_error("No such file or directory: '{dir}/missing/styles.zip'"),
       {{"roads.lyrx", RASTER_ONLY}},
       {"out/manifest.json"},
       {"missing"}},
      {"malformed CIM structure",
       {"broken.lyrx", "out"},
       1,
       "",
       "stylvane: unexpected failure: ",
       {{"broken.lyrx", MALFORMED}},
       {},
       {"out/manifest.json"},
       "80",
       true},
      {"help", {"roads.lyrx", "-h", "--colour"}, 0, std::string(HELP_80), ""},
      {"help on a narrow terminal", {"--help"}, 0, std::string(HELP_40), "", {}, {}, {}, "40"},
      {"usage on a narrow terminal",
       {},
       2,
       "",
       "usage: stylvane\n"
       "       [-h]\n"
       "       [--annotation-datasets [ANNOTATION_DATASETS ...]]\n"
       "       [--preserve-unmatched]\n"
       "       [--zip-output ZIP_OUTPUT]\n"
       "       [--version]\n"
       "       [project]\n"
       "       [output]\n" +
           std::string(SUPPLY),
       {},
       {},
       {},
       "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    for (const auto& [name, text] : c.files) write_text(folder / name, text);
    Outcome run = run_program(c.arguments, folder.path(), c.columns);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    std::string err = c.err;
    if (std::size_t at = err.find("{dir}"); at != std::string::npos) {
      err.replace(at, 5, fs::canonical(folder.path()).string());
    }
    if (c.err_prefix) {
      EXPECT_TRUE(run.err.starts_with(err)) << run.err;
      EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, err);
    }
    for (const std::string& name : c.present) EXPECT_TRUE(fs::exists(folder / name)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(folder / name)) << name;
  }
}

TEST(CommandLine, ExtensionsComeFromTheEnvironment) {
  TempDir dir;
  write_text(dir / "roads.lyrx", RASTER_ONLY);
  Outcome unknown = run_program({"roads.lyrx", "out"}, dir.path(), "80",
                                {{"STYLVANE_EXTENSIONS", "labels, hatch"}});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  const std::string message = usage_error("unknown extension in STYLVANE_EXTENSIONS: hatch (");
  EXPECT_TRUE(unknown.err.starts_with(message.substr(0, message.size() - 1))) << unknown.err;
  EXPECT_TRUE(unknown.err.ends_with(", defaults, markers, keys, datasets, packages, report)\n")) << unknown.err;
  EXPECT_FALSE(fs::exists(dir / "out"));
  for (const char* list : {"", "all", "labels,scales"}) {
    SCOPED_TRACE(list);
    Outcome run =
        run_program({"roads.lyrx", "out"}, dir.path(), "80", {{"STYLVANE_EXTENSIONS", list}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Exported 0 styles to out.\n");
  }
}

// Another run holds the output folder (here the test itself): the program says once that it
// waits, and converts once the folder is free.
TEST(CommandLine, SaysOnceThatItWaitsForAnotherRunIntoTheFolder) {
  TempDir dir;
  write_text(dir / "roads.lyrx", RASTER_ONLY);
  fs::create_directories(dir / "out");
  int held = ::open((dir / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  pid_t child =
      start_program({"roads.lyrx", "./out/", "--zip-output", "out/styles.zip"}, dir.path(), "80");
  const auto said_nothing = [&] {
    std::error_code missing;
    return fs::file_size(dir / ".stderr", missing) == 0 || missing;
  };
  const auto running = [&] {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  };
  // The line comes before the program blocks; a program that did not wait would end.
  while (said_nothing() && running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "manifest.json"));
  ::close(held);
  Outcome run = finish_program(child, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Exported 0 styles to out.\n");
  EXPECT_EQ(run.err, "stylvane: waiting for another conversion into out to finish\n");
  EXPECT_TRUE(fs::exists(dir / "out" / "styles.zip"));
}

TEST(CommandLine, ResultLineNormalisesTheOutputPath) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"out/", "out"},
      {"./out", "out"},
      {"a//b/./c/", "a/b/c"},
      {"", "."},
      {".", "."},
      {"./", "."},
      {"/", "/"},
      {"//srv//styles/", "/srv/styles"},
      {"a/..", "a/.."},
      {"/./", "/"},
  };
  for (const auto& [path, shown] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(normalised_path(path), shown);
  }
}

}  // namespace
}  // namespace stylvane::cli
