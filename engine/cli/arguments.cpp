#include "cli/arguments.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace stylvane::cli {
namespace {

enum class Option { HELP, ANNOTATION_DATASETS, PRESERVE_UNMATCHED, ZIP_OUTPUT, VERSION };

struct OptionString {
  std::string_view text;
  Option option;
};

// In the order the options are declared, which is the order an ambiguity lists them in.
constexpr OptionString OPTION_STRINGS[] = {
    {"-h", Option::HELP},
    {"--help", Option::HELP},
    {"--annotation-datasets", Option::ANNOTATION_DATASETS},
    {"--preserve-unmatched", Option::PRESERVE_UNMATCHED},
    {"--zip-output", Option::ZIP_OUTPUT},
    {"--version", Option::VERSION},
};

std::string_view option_name(Option option) {
  switch (option) {
    case Option::HELP:
      return "-h/--help";
    case Option::ANNOTATION_DATASETS:
      return "--annotation-datasets";
    case Option::PRESERVE_UNMATCHED:
      return "--preserve-unmatched";
    case Option::ZIP_OUTPUT:
      return "--zip-output";
    case Option::VERSION:
      return "--version";
  }
  return {};
}

// One argument as the parser sees it before acting on any.
struct Token {
  enum class Kind { POSITIONAL, OPTION, UNKNOWN, SEPARATOR };
  Kind kind = Kind::POSITIONAL;
  Option option = Option::HELP;
  // The option's full spelling ("-h" or "--help" for the help option).
  std::string_view spelling;
  // The value written after "=" (or after "-h" in "-hh").
  std::optional<std::string> attached;
};

const OptionString* exact_option(std::string_view text) {
  for (const OptionString& candidate : OPTION_STRINGS) {
    if (candidate.text == text) return &candidate;
  }
  return nullptr;
}

// "-5", "-0.5", "-.5": negative numbers are values, not options.
bool is_negative_number(std::string_view text) {
  if (text.size() < 2 || text[0] != '-') return false;
  std::string_view rest = text.substr(1);
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return std::all_of(rest.begin(), rest.end(), is_digit);
  std::string_view fraction = rest.substr(dot + 1);
  return !fraction.empty() && std::all_of(rest.begin(), rest.begin() + dot, is_digit) &&
         std::all_of(fraction.begin(), fraction.end(), is_digit);
}

Token option_token(const OptionString& option, std::optional<std::string> attached) {
  return {Token::Kind::OPTION, option.option, option.text, std::move(attached)};
}

Token classify(std::string_view text) {
  if (text.empty() || text[0] != '-') return {};
  if (const OptionString* option = exact_option(text)) return option_token(*option, {});
  if (text.size() == 1) return {};
  std::size_t equals = text.find('=');
  if (equals != std::string_view::npos) {
    if (const OptionString* option = exact_option(text.substr(0, equals))) {
      return option_token(*option, std::string(text.substr(equals + 1)));
    }
  }
  std::vector<Token> matches;
  if (text[1] == '-') {
    std::string_view prefix = text.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string_view::npos) attached = std::string(text.substr(equals + 1));
    for (const OptionString& option : OPTION_STRINGS) {
      if (option.text.starts_with(prefix)) matches.push_back(option_token(option, attached));
    }
  } else {
    // A one-letter option may have its value attached: "-hh".
    for (const OptionString& option : OPTION_STRINGS) {
      if (option.text == text.substr(0, 2)) {
        matches.push_back(option_token(option, std::string(text.substr(2))));
      } else if (option.text.starts_with(text)) {
        matches.push_back(option_token(option, {}));
      }
    }
  }
  if (matches.size() > 1) {
    std::string message = "ambiguous option: " + std::string(text) + " could match ";
    for (std::size_t i = 0; i < matches.size(); ++i) {
      if (i > 0) message += ", ";
      message += matches[i].spelling;
    }
    throw UsageError(message);
  }
  if (matches.size() == 1) return std::move(matches.front());
  if (is_negative_number(text) || text.find(' ') != std::string_view::npos) return {};
  return {Token::Kind::UNKNOWN, Option::HELP, {}, {}};
}

// The value quoted the way the error messages show it: 'value', or "value" when it holds
// a single quote and no double quote.
std::string quoted(std::string_view value) {
  char quote =
      value.find('\'') != std::string_view::npos && value.find('"') == std::string_view::npos
          ? '"'
          : '\'';
  std::string out(1, quote);
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == quote) {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char HEX[] = "0123456789abcdef";
      out += "\\x";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += quote;
  return out;
}

[[noreturn]] void ignored_value(Option option, std::string_view value) {
  throw UsageError("argument " + std::string(option_name(option)) + ": ignored explicit argument " +
                   quoted(value));
}

// Characters, not bytes, decide the layout.
std::size_t length(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

constexpr std::string_view USAGE_PREFIX = "usage: ";
constexpr std::string_view OPTIONAL_USAGE[] = {
    "[-h]", "[--annotation-datasets [ANNOTATION_DATASETS ...]]", "[--preserve-unmatched]",
    "[--zip-output ZIP_OUTPUT]", "[--version]"};
constexpr std::string_view POSITIONAL_USAGE[] = {"[project]", "[output]"};
constexpr std::string_view DESCRIPTION =
    "Stylvane: convert APRX or LYRX styles into GeoServer SLD.";

struct HelpEntry {
  std::string_view invocation;
  std::string_view help;
};
constexpr HelpEntry POSITIONAL_HELP[] = {{"project", {}}, {"output", {}}};
constexpr HelpEntry OPTIONAL_HELP[] = {
    {"-h, --help", "show this help message and exit"},
    {"--annotation-datasets [ANNOTATION_DATASETS ...]", {}},
    {"--preserve-unmatched", {}},
    {"--zip-output ZIP_OUTPUT", {}},
    {"--version", "show program's version number and exit"},
};
// Entries of a section are indented by two columns.
constexpr int SECTION_INDENT = 2;
// The help column never lies further right than this.
constexpr int MAX_HELP_POSITION = 24;
// Wrapped texts get at least this many columns, however narrow the terminal.
constexpr int MIN_TEXT_WIDTH = 11;

// Lays parts out on lines of at most `width` columns: a part that does not fit starts a
// new line (a line never stays empty). Every line starts with `indent`; with a `first`
// text, the first line starts with that text instead and the parts continue after it.
std::vector<std::string> usage_lines(const std::vector<std::string_view>& parts,
                                     std::string_view indent, int width,
                                     std::optional<std::string_view> first = {}) {
  std::vector<std::string> lines;
  std::string line;
  bool empty = true;
  long used = static_cast<long>(first ? length(*first) : indent.size()) - 1;
  for (std::string_view part : parts) {
    long size = static_cast<long>(length(part));
    if (used + 1 + size > width && !empty) {
      lines.push_back(std::string(indent) + line);
      line.clear();
      empty = true;
      used = static_cast<long>(indent.size()) - 1;
    }
    if (!empty) line += ' ';
    line += part;
    empty = false;
    used += size + 1;
  }
  if (!empty) lines.push_back(std::string(indent) + line);
  if (first && !lines.empty()) lines.front().erase(0, indent.size());
  return lines;
}

// Greedy word wrap of a text whose words are single-space separated. Every word of the
// fixed texts is shorter than MIN_TEXT_WIDTH, so no word is ever broken.
std::vector<std::string> wrap(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (!line.empty() && static_cast<long>(line.size() + 1 + word.size()) > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string help_entry(const HelpEntry& entry, int width, int help_position) {
  std::string indent(SECTION_INDENT, ' ');
  if (entry.help.empty()) return indent + std::string(entry.invocation) + "\n";
  int help_width = std::max(width - help_position, MIN_TEXT_WIDTH);
  int invocation_width = help_position - SECTION_INDENT - 2;
  std::vector<std::string> lines = wrap(entry.help, help_width);
  std::string out = indent + std::string(entry.invocation);
  std::size_t first = 0;
  if (static_cast<int>(entry.invocation.size()) <= invocation_width) {
    out.append(static_cast<std::size_t>(invocation_width) - entry.invocation.size() + 2, ' ');
    out += lines[0] + "\n";
    first = 1;
  } else {
    out += "\n";
  }
  for (std::size_t i = first; i < lines.size(); ++i) {
    out.append(static_cast<std::size_t>(help_position), ' ');
    out += lines[i] + "\n";
  }
  return out;
}

// Python-style int(): blanks around, an optional sign, digits with single underscores
// between them.
std::optional<long> integer_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::string_view text = value;
  constexpr std::string_view BLANKS = " \t\n\r\f\v";
  std::size_t begin = text.find_first_not_of(BLANKS);
  if (begin == std::string_view::npos) return std::nullopt;
  text = text.substr(begin, text.find_last_not_of(BLANKS) - begin + 1);
  bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '_' || text.back() == '_') return std::nullopt;
  long number = 0;
  constexpr long CAP = std::numeric_limits<int>::max() / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      if (text[i - 1] == '_') return std::nullopt;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    number = std::min(number * 10 + (c - '0'), CAP);
  }
  return negative ? -number : number;
}

}  // namespace

Arguments parse_arguments(std::span<const std::string> arguments) {
  std::vector<Token> tokens;
  tokens.reserve(arguments.size());
  bool separated = false;
  for (const std::string& argument : arguments) {
    if (separated) {
      tokens.emplace_back();
    } else if (argument == "--") {
      tokens.push_back({Token::Kind::SEPARATOR, Option::HELP, {}, {}});
      separated = true;
    } else {
      tokens.push_back(classify(argument));
    }
  }

  Arguments result;
  std::vector<std::string_view> unrecognised;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    const std::string& argument = arguments[i];
    if (token.kind == Token::Kind::SEPARATOR) continue;
    if (token.kind == Token::Kind::UNKNOWN) {
      unrecognised.push_back(argument);
      continue;
    }
    if (token.kind == Token::Kind::POSITIONAL) {
      if (!result.project) {
        result.project = argument;
      } else if (!result.output) {
        result.output = argument;
      } else {
        unrecognised.push_back(argument);
      }
      continue;
    }
    auto is_value = [&](std::size_t at) {
      return at < tokens.size() && tokens[at].kind == Token::Kind::POSITIONAL;
    };
    switch (token.option) {
      case Option::HELP:
        if (token.attached) {
          // "-hh" repeats the help flag; anything else attached is refused.
          std::string_view rest = *token.attached;
          if (token.spelling[1] == '-' || rest.empty()) ignored_value(token.option, rest);
          while (!rest.empty() && rest[0] == 'h') rest.remove_prefix(1);
          if (!rest.empty()) ignored_value(token.option, rest);
        }
        result.help = true;
        return result;
      case Option::VERSION:
        if (token.attached) ignored_value(token.option, *token.attached);
        result.version = true;
        return result;
      case Option::PRESERVE_UNMATCHED:
        if (token.attached) ignored_value(token.option, *token.attached);
        result.preserve_unmatched = true;
        break;
      case Option::ZIP_OUTPUT:
        if (token.attached) {
          result.zip_output = *token.attached;
        } else if (is_value(i + 1)) {
          result.zip_output = arguments[++i];
        } else {
          throw UsageError("argument --zip-output: expected one argument");
        }
        break;
      case Option::ANNOTATION_DATASETS:
        result.annotation_datasets.clear();
        if (token.attached) {
          result.annotation_datasets.push_back(*token.attached);
        } else {
          while (is_value(i + 1)) result.annotation_datasets.push_back(arguments[++i]);
        }
        break;
    }
  }
  if (!unrecognised.empty()) {
    std::string message = "unrecognized arguments:";
    for (std::string_view argument : unrecognised) {
      message += ' ';
      message += argument;
    }
    throw UsageError(message);
  }
  return result;
}

std::string usage_text(std::string_view program, int width) {
  std::vector<std::string_view> optionals(std::begin(OPTIONAL_USAGE), std::end(OPTIONAL_USAGE));
  std::vector<std::string_view> positionals(std::begin(POSITIONAL_USAGE),
                                            std::end(POSITIONAL_USAGE));
  std::string usage(program);
  for (const auto* parts : {&optionals, &positionals}) {
    for (std::string_view part : *parts) {
      if (!usage.empty()) usage += ' ';
      usage += part;
    }
  }
  long prefix = static_cast<long>(USAGE_PREFIX.size());
  long program_length = static_cast<long>(length(program));
  if (prefix + static_cast<long>(length(usage)) > width) {
    std::vector<std::string> lines;
    if (4 * (prefix + program_length) <= 3L * width) {
      // A short program name: the parts continue beside it, aligned after it.
      std::string indent(static_cast<std::size_t>(prefix + program_length + 1), ' ');
      std::vector<std::string_view> first{program};
      first.insert(first.end(), optionals.begin(), optionals.end());
      lines = usage_lines(first, indent, width, USAGE_PREFIX);
      std::vector<std::string> more = usage_lines(positionals, indent, width);
      lines.insert(lines.end(), more.begin(), more.end());
    } else {
      // A long one stands alone on the first line.
      std::string indent(USAGE_PREFIX.size(), ' ');
      std::vector<std::string_view> all = optionals;
      all.insert(all.end(), positionals.begin(), positionals.end());
      lines = usage_lines(all, indent, width);
      if (lines.size() > 1) {
        lines = usage_lines(optionals, indent, width);
        std::vector<std::string> more = usage_lines(positionals, indent, width);
        lines.insert(lines.end(), more.begin(), more.end());
      }
      lines.insert(lines.begin(), std::string(program));
    }
    usage.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) usage += '\n';
      usage += lines[i];
    }
  }
  return std::string(USAGE_PREFIX) + usage + "\n";
}

std::string help_text(std::string_view program, int width) {
  std::string out = usage_text(program, width) + "\n";
  for (const std::string& line : wrap(DESCRIPTION, std::max(width, MIN_TEXT_WIDTH))) {
    out += line + "\n";
  }
  int help_position = std::min(MAX_HELP_POSITION, std::max(width - 20, 2 * SECTION_INDENT));
  out += "\npositional arguments:\n";
  for (const HelpEntry& entry : POSITIONAL_HELP) out += help_entry(entry, width, help_position);
  out += "\noptions:\n";
  for (const HelpEntry& entry : OPTIONAL_HELP) out += help_entry(entry, width, help_position);
  return out;
}

int text_width() {
  long columns = integer_variable("COLUMNS").value_or(0);
  long lines = integer_variable("LINES").value_or(0);
  if (columns <= 0 || lines <= 0) {
    winsize size{};
    long terminal = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    if (columns <= 0) columns = terminal > 0 ? terminal : 80;
  }
  return static_cast<int>(columns) - 2;
}

}  // namespace stylvane::cli
