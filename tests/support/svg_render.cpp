#include "support/svg_render.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "images/png.hpp"
#include "support/support.hpp"

namespace stylvane::testing {
namespace {

// Runs a program with its arguments, no shell; its exit status, or -1 when it did not run.
int run(std::vector<std::string> arguments, bool quiet = false) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (quiet) ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

bool svg_renderer_available() {
  return run({"rsvg-convert", "--version"}, true) == 0;
}

images::Image render_svg(const std::filesystem::path& svg, std::uint32_t width,
                         std::uint32_t height, const std::filesystem::path& png) {
  int status = run({"rsvg-convert", "-w", std::to_string(width), "-h", std::to_string(height), "-o",
                    png.string(), svg.string()});
  if (status != 0) {
    ADD_FAILURE() << "rsvg-convert refused " << svg << " (status " << status << ")";
    return {};
  }
  return images::decode_png(read_text(png), std::uint64_t{width} * height);
}

}  // namespace stylvane::testing
