/*
 * Copies the process arguments into strings and returns the command-line interface's exit code.
 */
#include <string>
#include <vector>

#include "cli/cli.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return stylvane::cli::main(arguments);
}
