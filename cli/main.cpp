#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.hpp"
#include "extensions.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  std::optional<std::string_view> extensions;
  if (const char* list = std::getenv(stylvane::EXTENSIONS_VARIABLE)) extensions = list;
  const char* fonts = std::getenv(stylvane::FONT_PATH_VARIABLE);
  return stylvane::cli::main(arguments, std::cout, std::cerr, extensions,
                             fonts != nullptr ? fonts : "");
}
