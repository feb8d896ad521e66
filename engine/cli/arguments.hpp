#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stylvane::cli {

/// What the command line asks for.
struct Arguments {
  std::optional<std::string> project;
  std::optional<std::string> output;
  std::vector<std::string> annotation_datasets;
  bool preserve_unmatched = false;
  std::optional<std::string> zip_output;
  /// "-h" or "--help" came before any error: show the help and do nothing else.
  bool help = false;
  /// "--version" came before any error: show the version and do nothing else.
  bool version = false;
};

/// An argument syntax error; the message is the parser's own.
class UsageError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

/// Parses the arguments that follow the program name. Options may stand before, between
/// or after the positionals; a long option may be shortened to a prefix that names one
/// option only; "--name=value" gives an option its value; "--" makes every later argument
/// a positional. "--annotation-datasets" takes every following argument up to the next
/// option. The first "-h"/"--help" or "--version" ends the parsing. Throws UsageError.
Arguments parse_arguments(std::span<const std::string> arguments);

/// The usage line, "usage: " first, wrapped to `width` columns, with its final line feed.
std::string usage_text(std::string_view program, int width);

/// The whole help text, wrapped to `width` columns.
std::string help_text(std::string_view program, int width);

/// The width that help and usage are wrapped to: the COLUMNS environment variable when it
/// holds a positive number, else the terminal's width on standard output, else 80; less 2.
int text_width();

}  // namespace stylvane::cli
