#include "sld/labels/label_expressions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sld/document.hpp"
#include "xml/writer.hpp"

namespace stylvane::sld {
namespace {

// One piece as text: a field as {F}, a text as it is, a function as name(arguments).
std::string piece(const LabelNode& value) {
  switch (value.kind) {
    case LabelNode::Kind::FIELD:
      return "{" + value.text + "}";
    case LabelNode::Kind::TEXT:
      return value.text;
    case LabelNode::Kind::FUNCTION:
      break;
  }
  std::string out = value.text + "(";
  for (const LabelNode& argument : value.arguments) {
    if (&argument != &value.arguments.front()) out += ",";
    out += piece(argument);
  }
  return out + ")";
}

// The pieces of a join in one line, then "|" and their number; "(refused)" when refused.
std::string pieces(std::string_view expression, std::string_view engine) {
  std::optional<LabelNode> value = label_expression(expression, engine);
  if (!value) return "(refused)";
  if (value->kind != LabelNode::Kind::FUNCTION || value->text != "Concatenate") {
    return piece(*value) + "|1";
  }
  std::string out;
  for (const LabelNode& argument : value->arguments) out += piece(argument);
  return out + "|" + std::to_string(value->arguments.size());
}

// What write_label puts inside a "Label", on one line.
std::string label_xml(const LabelNode& value) {
  auto document = new_document();
  xml::Element& label = node(*document, "Label");
  write_label(label, value);
  std::string text = xml::write_document(label, {{SLD, ""}, {OGC, "ogc"}}, xml::Layout::ONE_LINE);
  std::size_t start = text.find('>', text.find("<Label")) + 1;
  return text.substr(start, text.size() - start - std::string_view("</Label>").size());
}

// A feature's value as GeoServer holds it: null, a text, a whole number or a double.
using Datum = std::variant<std::monostate, std::string, long long, double, bool>;
using Feature = std::map<std::string, Datum, std::less<>>;

// A small model of the GeoServer functions that labels use, as GeoTools evaluates them, for
// the values of the sample features below.
class Geoserver {
 public:
  explicit Geoserver(const Feature& feature) : feature_(feature) {}

  // The label drawn: the value's text, nothing for null.
  std::string show(const LabelNode& value) const { return text(evaluate(value)).value_or(""); }

 private:
  // Conversion to text: Java's Long and Double texts (shortest digits, ".0" for a whole
  // double), booleans as "true" and "false".
  static std::optional<std::string> text(const Datum& datum) {
    if (const std::string* s = std::get_if<std::string>(&datum)) return *s;
    if (const long long* i = std::get_if<long long>(&datum)) return std::to_string(*i);
    if (const bool* b = std::get_if<bool>(&datum)) return *b ? "true" : "false";
    if (const double* d = std::get_if<double>(&datum)) {
      char buffer[64];
      std::string out(buffer, std::to_chars(buffer, buffer + sizeof buffer, *d).ptr);
      if (out.find_first_of(".e") == std::string::npos) out += ".0";
      return out;
    }
    return std::nullopt;
  }

  // Conversion to a number; a text that is no number converts to null.
  static std::optional<double> number(const Datum& datum) {
    if (const long long* i = std::get_if<long long>(&datum)) return static_cast<double>(*i);
    if (const double* d = std::get_if<double>(&datum)) return *d;
    if (const std::string* s = std::get_if<std::string>(&datum)) {
      double value = 0;
      auto [end, error] = std::from_chars(s->data(), s->data() + s->size(), value);
      if (error == std::errc() && end == s->data() + s->size()) return value;
    }
    return std::nullopt;
  }

  static bool boolean(const Datum& datum) {
    if (const bool* b = std::get_if<bool>(&datum)) return *b;
    return text(datum) == "true";
  }

  // Java's DecimalFormat for patterns of "#", "0", "," and "." (English symbols, half to
  // even on the exact value of the double, as to_chars rounds).
  static std::string decimal_format(std::string_view pattern, double value) {
    std::size_t dot = pattern.find('.');
    std::string_view whole = pattern.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : pattern.substr(dot + 1);
    std::size_t min_fraction =
        static_cast<std::size_t>(std::count(fraction.begin(), fraction.end(), '0'));
    std::size_t min_whole = static_cast<std::size_t>(std::count(whole.begin(), whole.end(), '0'));
    std::size_t comma = whole.rfind(',');
    std::size_t grouping = comma == std::string_view::npos ? 0 : whole.size() - comma - 1;
    char buffer[512];
    std::string digits(buffer,
                       std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::fixed, static_cast<int>(fraction.size()))
                           .ptr);
    std::size_t point = digits.find('.');
    std::string integer = digits.substr(0, point);
    std::string decimals = point == std::string::npos ? "" : digits.substr(point + 1);
    while (decimals.size() > min_fraction && decimals.back() == '0') decimals.pop_back();
    while (integer.size() > min_whole && integer.front() == '0') integer.erase(0, 1);
    if (integer.empty() && decimals.empty()) integer = "0";
    if (grouping > 0) {
      std::string grouped;
      for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % grouping == 0) grouped += ',';
        grouped += integer[i];
      }
      integer = std::move(grouped);
    }
    return (std::signbit(value) ? "-" : "") + integer + (decimals.empty() ? "" : "." + decimals);
  }

  // Java's replaceAll for the patterns labels use: a text with its marks escaped, or one
  // class of the characters that are not cased letters (only ASCII letters are cased in the
  // samples). In the replacement "$1" is the match and "\" escapes.
  static std::string replace_all(std::string_view input, std::string_view pattern,
                                 std::string_view replacement) {
    auto substitute = [&](std::string_view match) {
      std::string out;
      for (std::size_t i = 0; i < replacement.size(); ++i) {
        if (replacement[i] == '\\') {
          out += replacement[++i];
        } else if (replacement.substr(i).starts_with("$1")) {
          out += match;
          ++i;
        } else {
          out += replacement[i];
        }
      }
      return out;
    };
    std::string out;
    // VBScript's Trim: the spaces at either end.
    if (pattern == "^ +| +\\z") {
      std::size_t begin = input.find_first_not_of(' ');
      if (begin == std::string_view::npos) return "";
      return std::string(input.substr(begin, input.find_last_not_of(' ') + 1 - begin));
    }
    // VBScript's Right: what comes before the last n characters.
    if (pattern.starts_with("(?s)^.*?(?=.{0,")) {
      std::size_t n = std::stoul(std::string(pattern.substr(pattern.find(',') + 1)));
      return std::string(input.substr(input.size() > n ? input.size() - n : 0));
    }
    if (pattern.starts_with("([^")) {
      for (std::size_t i = 0; i < input.size();) {
        unsigned char lead = static_cast<unsigned char>(input[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string_view character = input.substr(i, length);
        bool cased = length == 1 && std::isalpha(lead);
        out += cased ? std::string(character) : substitute(character);
        i += length;
      }
      return out;
    }
    std::string literal;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      literal += pattern[i] == '\\' ? pattern[++i] : pattern[i];
    }
    for (std::size_t i = 0; i < input.size();) {
      if (input.substr(i).starts_with(literal)) {
        out += substitute(literal);
        i += literal.size();
      } else {
        out += input[i++];
      }
    }
    return out;
  }

  // WordUtils.capitalizeFully: lower case, then a capital at the start and after each space.
  static std::string capitalize_fully(std::string text) {
    bool next = true;
    for (char& c : text) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (c == ' ') {
        next = true;
      } else if (next) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        next = false;
      }
    }
    return text;
  }

  static std::string cased(std::string text, int (*map)(int)) {
    for (char& c : text) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return text;
  }

  Datum evaluate(const LabelNode& value) const {
    if (value.kind == LabelNode::Kind::TEXT) return value.text;
    if (value.kind == LabelNode::Kind::FIELD) {
      auto found = feature_.find(value.text);
      return found == feature_.end() ? Datum() : found->second;
    }
    std::vector<Datum> a;
    for (const LabelNode& argument : value.arguments) a.push_back(evaluate(argument));
    const std::string& name = value.text;
    if (name == "Concatenate") {
      std::string out;
      for (const Datum& d : a) out += text(d).value_or("");
      return out;
    }
    if (name == "if_then_else") return boolean(a.at(0)) ? a.at(1) : a.at(2);
    if (name == "isNull") return std::holds_alternative<std::monostate>(a.at(0));
    if (name == "strLength") return static_cast<long long>(text(a.at(0)).value_or("").size());
    if (name == "equalTo" || name == "notEqualTo") {
      if (!text(a.at(0)) || !text(a.at(1))) return false;
      return (text(a.at(0)) == text(a.at(1))) == (name == "equalTo");
    }
    if (name == "not") return !boolean(a.at(0));
    if (name == "strIndexOf") {
      if (!text(a.at(0)) || !text(a.at(1))) return -1LL;
      std::size_t found = text(a.at(0))->find(*text(a.at(1)));
      return found == std::string::npos ? -1LL : static_cast<long long>(found);
    }
    if (name == "numberFormat") {
      std::optional<double> n = number(a.at(1));
      if (!n) return {};
      return decimal_format(*text(a.at(0)), *n);
    }
    std::optional<std::string> s = text(a.at(0));
    if (!s) return {};
    if (name == "strToUpperCase") return cased(*s, std::toupper);
    if (name == "strToLowerCase") return cased(*s, std::tolower);
    if (name == "strCapitalize") return capitalize_fully(*s);
    // strSubstring and strSubstringStart: null for an index outside the text.
    if (name == "strSubstring" || name == "strSubstringStart") {
      long long begin = std::stoll(*text(a.at(1)));
      long long end =
          name == "strSubstring" ? std::stoll(*text(a.at(2))) : static_cast<long long>(s->size());
      if (begin < 0 || end > static_cast<long long>(s->size()) || begin > end) return {};
      return s->substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    }
    if (name == "strReplace" && boolean(a.at(3))) {
      return replace_all(*s, *text(a.at(1)), *text(a.at(2)));
    }
    ADD_FAILURE() << "no model of " << name;
    return {};
  }

  const Feature& feature_;
};

const Feature FIRST = {
    {"acres", 12.3456},
    {"acres_intl", 1234.5},
    {"Length_ft", 1234.56},
    {"CONTOUR", 87.6},
    {"occur_year", {}},
    {"clu_number", "7"},
    {"wetland_label", "PC"},
    {"su_number", 3LL},
    {"su_letter", "a"},
    {"three_factors", "W F"},
    {"BEW_NR", "B 12"},
    {"BEW_FOERDE", "3.5"},
    {"ms_panasim", "12"},
    {"amud_no", "4"},
    {"ms_merkazia", "2020"},
    {"NAME", "mc-donald's road"},
    {"STREET", "elm st."},
    {"TYPE", "Place Of Worship"},
    {"OWNER", "  Smith & Sons  "},
};
const Feature SECOND = {
    {"acres", 0.5},         {"acres_intl", 2.0},
    {"Length_ft", 7.04},    {"CONTOUR", 15.49},
    {"occur_year", 2019LL}, {"clu_number", "8"},
    {"wetland_label", "W"}, {"su_number", 10LL},
    {"su_letter", ""},      {"three_factors", {}},
    {"BEW_NR", {}},         {"BEW_FOERDE", "12"},
    {"ms_panasim", "5"},    {"amud_no", {}},
    {"ms_merkazia", "1"},   {"NAME", "OAK HILL 2ND AVE"},
    {"STREET", {}},         {"TYPE", "School"},
    {"OWNER", "\tHill "},
};

struct FormCase {
  std::string engine;
  std::string expression;
  std::string label;   // the written content of the Label
  std::string first;   // the text GeoServer shows for FIRST
  std::string second;  // and for SECOND
};

std::string field(std::string_view name) {
  return "<ogc:PropertyName>" + std::string(name) + "</ogc:PropertyName>";
}
// A text of white space alone is a CDATA section: GeoServer would read it as empty.
std::string literal(std::string_view text) {
  if (text.empty()) return "<ogc:Literal />";
  bool blank = text.find_first_not_of(" \n") == std::string_view::npos;
  return "<ogc:Literal>" + (blank ? "<![CDATA[" + std::string(text) + "]]>" : std::string(text)) +
         "</ogc:Literal>";
}
std::string function(std::string_view name, const std::vector<std::string>& arguments) {
  std::string out = "<ogc:Function name=\"" + std::string(name) + "\">";
  for (const std::string& argument : arguments) out += argument;
  return out + "</ogc:Function>";
}
std::string format(std::string_view pattern, const std::string& number) {
  return function("numberFormat", {literal(pattern), number});
}
std::string empty(std::string_view name) {
  return function("equalTo", {function("strLength", {field(name)}), literal("0")});
}
std::string unless_null(std::string_view name, const std::string& value) {
  return function("if_then_else", {function("isNull", {field(name)}), literal(""), value});
}
std::string title(const std::string& text) {
  const std::string mark = "\xEE\x80\x80 ";
  std::string spaced = function(
      "strReplace", {text, literal("([^\\p{IsLowercase}\\p{IsUppercase}\\p{IsTitlecase}])"),
                     literal("$1" + mark), literal("true")});
  return function("strReplace", {function("strCapitalize", {spaced}), literal(mark), literal(""),
                                 literal("true")});
}

// VBScript's Left, Right, Mid and Trim as they are written.
std::string if_null(const std::string& part, const std::string& otherwise) {
  return function("if_then_else", {function("isNull", {part}), otherwise, part});
}
std::string left(const std::string& text, std::string_view length) {
  return if_null(function("strSubstring", {text, literal("0"), literal(length)}), text);
}
std::string rest(const std::string& text, std::string_view begin) {
  return if_null(function("strSubstringStart", {text, literal(begin)}), literal(""));
}
std::string replaced(const std::string& text, std::string_view pattern) {
  return function("strReplace", {text, literal(pattern), literal(""), literal("true")});
}
std::string choose(const std::string& test, const std::string& a, const std::string& b) {
  return function("if_then_else", {test, a, b});
}
std::string compare(std::string_view name, std::string_view field_name, std::string_view text) {
  return function(name, {field(field_name), literal(text)});
}
std::string contains(const std::string& text, std::string_view search) {
  return function(
      "not",
      {function("equalTo", {function("strIndexOf", {text, literal(search)}), literal("-1")})});
}

TEST(LabelExpressions, FormatsConditionsAndTextMethodsBecomeFunctions) {
  const std::string wetland_empty =
      function("Concatenate", {field("clu_number"), literal("\n"), field("wetland_label"),
                               literal("\n"), format("#.00", field("acres")), literal(" ac")});
  const std::string wetland_dated =
      function("Concatenate",
               {field("clu_number"), literal("\n"), field("wetland_label"), field("occur_year"),
                literal("\n"), format("#.00", field("acres")), literal(" ac")});
  const FormCase cases[] = {
      {"Arcade", "Text($feature.acres, '#.00') + \" ac\"",
       function("Concatenate", {format("#.00", field("acres")), literal(" ac")}), "12.35 ac",
       ".50 ac"},
      {"Arcade", "Round($feature.Length_ft, 1) + \" ft\"",
       function("Concatenate", {format("0.#", field("Length_ft")), literal(" ft")}), "1234.6 ft",
       "7 ft"},
      {"Arcade", "round($feature.CONTOUR, 0)", format("0", field("CONTOUR")), "88", "15"},
      // Rounding to the decimals shown is formatting once; other decimals round first.
      {"Arcade", "Text(Round($feature.acres_intl, 2), '#,###.00')",
       format("#,###.00", field("acres_intl")), "1,234.50", "2.00"},
      {"Arcade", "Text(Round($feature.acres_intl, 1), '#,##0.00')",
       format("#,##0.00", format("0.#", field("acres_intl"))), "1,234.50", "2.00"},
      {"Arcade",
       "Text($feature.su_number) + $feature.su_letter + TextFormatting.NewLine + "
       "Text($feature.acres, '#.00') + \" ac\" + TextFormatting.NewLine + "
       "$feature.three_factors",
       function("Concatenate",
                {field("su_number"), field("su_letter"), literal("\n"),
                 format("#.00", field("acres")), literal(" ac\n"), field("three_factors")}),
       "3a\n12.35 ac\nW F", "10\n.50 ac\n"},
      {"Arcade",
       "if(IsEmpty($feature.occur_year)) {\r\n    return $feature.clu_number + "
       "TextFormatting.NewLine + $feature.wetland_label + TextFormatting.NewLine + "
       "Text(Round($feature.acres,2), '#.00') + \" ac\"\r\n}\r\nelse {\r\n    return "
       "$feature.clu_number + TextFormatting.NewLine + $feature.wetland_label + "
       "$feature.occur_year + TextFormatting.NewLine + Text(Round($feature.acres,2), "
       "'#.00') + \" ac\"\r\n}",
       function("if_then_else", {empty("occur_year"), wetland_empty, wetland_dated}),
       "7\nPC\n12.35 ac", "8\nW2019\n.50 ac"},
      {"Arcade",
       "if(!IsEmpty($feature.occur_year)) {\n    return $feature.clu_number + "
       "TextFormatting.NewLine + $feature.wetland_label + TextFormatting.NewLine + "
       "Text($feature.acres, '#.00') + \" ac\"\n}\nelse {\n    return $feature.clu_number + "
       "TextFormatting.NewLine + $feature.wetland_label + $feature.occur_year + "
       "TextFormatting.NewLine + Text($feature.acres, '#.00') + \" ac\"\n}",
       function("if_then_else", {empty("occur_year"), wetland_dated, wetland_empty}),
       "7\nPC\n12.35 ac", "8\nW\n.50 ac"},
      {"Arcade",
       "$feature.wetland_label + IIf(IsEmpty($feature.occur_year), '', ' (' + "
       "$feature.occur_year + ')')",
       function(
           "Concatenate",
           {field("wetland_label"),
            function("if_then_else", {empty("occur_year"), literal(""),
                                      function("Concatenate", {literal(" ("), field("occur_year"),
                                                               literal(")")})})}),
       "PC", "W (2019)"},
      {"Arcade", "return iif(!isempty($feature.su_letter), $feature.su_letter, 'none');",
       function("if_then_else", {empty("su_letter"), literal("none"), field("su_letter")}), "a",
       "none"},
      // CStr of Null stops the script: no label where a field is null.
      {"VBScript",
       "cstr( [ms_panasim]  ) & \" - \" & cstr( [amud_no]  ) & vbnewline & cstr( "
       "[ms_merkazia]  ) ",
       unless_null("ms_panasim",
                   unless_null("amud_no", unless_null("ms_merkazia",
                                                      function("Concatenate",
                                                               {field("ms_panasim"), literal(" - "),
                                                                field("amud_no"), literal("\n"),
                                                                field("ms_merkazia")})))),
       "12 - 4\n2020", ""},
      {"VBScript", "Round([Length_ft], 1) & \" ft\"",
       function("Concatenate", {format("0.#", field("Length_ft")), literal(" ft")}), "1234.6 ft",
       "7 ft"},
      // "+" beside a text that reads as no number joins or stops the script; Null is Null.
      {"VBScript", "[BEW_NR] + \" / \" + [BEW_FOERDE] + \" l/s\"",
       unless_null("BEW_NR",
                   unless_null("BEW_FOERDE",
                               function("Concatenate", {field("BEW_NR"), literal(" / "),
                                                        field("BEW_FOERDE"), literal(" l/s")}))),
       "B 12 / 3.5 l/s", ""},
      {"VBScript", "CStr([ms_panasim]) + \"-\" + CStr([ms_merkazia])",
       unless_null(
           "ms_panasim",
           unless_null("ms_merkazia", function("Concatenate", {field("ms_panasim"), literal("-"),
                                                               field("ms_merkazia")}))),
       "12-2020", "5-1"},
      // VBScript's text functions give Null for Null, which "&" reads as the empty text.
      {"VBScript", "UCase([NAME])", function("strToUpperCase", {field("NAME")}), "MC-DONALD'S ROAD",
       "OAK HILL 2ND AVE"},
      {"VBScript", "LCase([STREET]) & \"!\"",
       function("Concatenate", {function("strToLowerCase", {field("STREET")}), literal("!")}),
       "elm st.!", "!"},
      // Trim takes the spaces alone: a tab stays.
      {"VBScript", "\"[\" & Trim([OWNER]) & \"]\"",
       function("Concatenate", {literal("["), replaced(field("OWNER"), "^ +| +\\z"), literal("]")}),
       "[Smith & Sons]", "[\tHill]"},
      // Left, Right and Mid stop at the end of a shorter text.
      {"VBScript", "Left([NAME], 3) & \"/\" & left([STREET],20)",
       function("Concatenate",
                {left(field("NAME"), "3"), literal("/"), left(field("STREET"), "20")}),
       "mc-/elm st.", "OAK/"},
      {"VBScript", "Right([NAME], 4) & \"/\" & RIGHT([STREET], 9)",
       function("Concatenate", {replaced(field("NAME"), "(?s)^.*?(?=.{0,4}\\z)"), literal("/"),
                                replaced(field("STREET"), "(?s)^.*?(?=.{0,9}\\z)")}),
       "road/elm st.", " AVE/"},
      {"VBScript", "Mid([NAME], 4, 6) & \"|\" & Mid([NAME], 10) & \"|\" & Mid([STREET], 5, 10)",
       function("Concatenate",
                {if_null(function("strSubstring", {field("NAME"), literal("3"), literal("9")}),
                         rest(field("NAME"), "3")),
                 literal("|"), rest(field("NAME"), "9"), literal("|"),
                 if_null(function("strSubstring", {field("STREET"), literal("4"), literal("14")}),
                         rest(field("STREET"), "4"))}),
       "donald|'s road|st.", " HILL |2ND AVE|"},
      {"VBScript", "\"MHW\"", literal("MHW"), "MHW", "MHW"},
      // A text function's value is a String: "+" joins it, and Null makes the chain Null.
      {"VBScript", "UCase([STREET]) + \" - \" + LCase([TYPE])",
       unless_null("STREET",
                   unless_null("TYPE", function("Concatenate",
                                                {function("strToUpperCase", {field("STREET")}),
                                                 literal(" - "),
                                                 function("strToLowerCase", {field("TYPE")})}))),
       "ELM ST. - place of worship", ""},
      {"VBScript",
       "Function FindLabel ( [TYPE] )\r\n  If [TYPE] = \"Place Of Worship\" Then\r\n"
       "    FindLabel = \"PW\"\r\n  ElseIf [TYPE] = \"School\" Then\r\n    FindLabel = \"Sch\"\r\n"
       "  Else\r\n    FindLabel = [TYPE]\r\n  End If\r\nEnd Function\r\n",
       choose(compare("equalTo", "TYPE", "Place Of Worship"), literal("PW"),
              choose(compare("equalTo", "TYPE", "School"), literal("Sch"), field("TYPE"))),
       "PW", "Sch"},
      // No branch taken leaves FindLabel Empty: no label.
      {"VBScript",
       "function FindLabel ( [TYPE], [NAME] )\n  ' class abbreviations\n  Dim label\n"
       "  label = UCase([NAME])\n  if [TYPE] <> \"School\" then\n"
       "    FindLabel = label & \" (PW)\"  ' worship\n  end if\nend function",
       choose(
           compare("notEqualTo", "TYPE", "School"),
           function("Concatenate", {function("strToUpperCase", {field("NAME")}), literal(" (PW)")}),
           literal("")),
       "MC-DONALD'S ROAD (PW)", ""},
      {"VBScript",
       "Function FindLabel([NAME], [STREET])\n  If InStr([NAME], \"road\") > 0 Then\n"
       "    FindLabel = \"Rd\"\n  ElseIf InStr(1, UCase([STREET]), \"ST\") > 0 Then\n"
       "    FindLabel = \"St\"\n  Else\n    FindLabel = Left([NAME], 3)\n  End If\nEnd Function",
       choose(contains(field("NAME"), "road"), literal("Rd"),
              choose(contains(function("strToUpperCase", {field("STREET")}), "ST"), literal("St"),
                     left(field("NAME"), "3"))),
       "Rd", "OAK"},
      // Null compared is Null, which If reads as false: "<>" too goes to Else.
      {"VBScript",
       "Function FindLabel([STREET])\n  If [STREET] <> \"elm st.\" Then\n"
       "    FindLabel = \"other\"\n  Else\n    FindLabel = \"elm\"\n  End If\nEnd Function",
       choose(compare("notEqualTo", "STREET", "elm st."), literal("other"), literal("elm")), "elm",
       "elm"},
      {"Python",
       "def FindLabel ( [NAME] ):\n  S = [NAME].title()\n  S = S.replace(\"'S\", \"'s\")\n"
       "  return S",
       unless_null("NAME", function("strReplace", {title(field("NAME")), literal("\\'S"),
                                                   literal("'s"), literal("true")})),
       "Mc-Donald's Road", "Oak Hill 2Nd Ave"},
      {"Python",
       "def FindLabel([NAME]):\r\n    # lower case, words tied\r\n    S = [NAME].lower()\r\n"
       "\r\n    return S.replace(' ', '$_') + '!'  # done\r\n",
       unless_null("NAME", function("Concatenate",
                                    {function("strReplace",
                                              {function("strToLowerCase", {field("NAME")}),
                                               literal("\\ "), literal("\\$_"), literal("true")}),
                                     literal("!")})),
       "mc-donald's$_road!", "oak$_hill$_2nd$_ave!"},
      {"Python", "[STREET].upper()",
       unless_null("STREET", function("strToUpperCase", {field("STREET")})), "ELM ST.", ""},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.engine + ": " + c.expression);
    std::optional<LabelNode> value = label_expression(c.expression, c.engine);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(label_xml(*value), c.label);
    EXPECT_EQ(Geoserver(FIRST).show(*value), c.first);
    EXPECT_EQ(Geoserver(SECOND).show(*value), c.second);
  }
}

struct Case {
  std::string engine;
  std::string expression;
  std::string expected;
};

// A VBScript FindLabel of two fields around `body`.
std::string fn(std::string_view body) {
  return "Function FindLabel([A], [B])\n " + std::string(body) + "\nEnd Function";
}

TEST(LabelExpressions, JoinsFieldsAndTextsOfEachLanguage) {
  const Case cases[] = {
      {"VBScript", "[NAME]", "{NAME}|1"},
      {"", "[NAME]", "{NAME}|1"},
      {"VBScript", "[STREET] & \" \" & [NUMBER]", "{STREET} {NUMBER}|3"},
      {"VBScript", "[A]&\"say \"\"hi\"\"\"&vbNewLine&[B]", "{A}say \"hi\"\n{B}|3"},
      {"VBScript", "[A] & VBCRLF & \"x\" & vblf", "{A}\nx\n|2"},
      {"VBScript", "\"\" & [A] & \"\"", "{A}|1"},
      {"VBScript", "([A] & \"-\") & [B]", "{A}-{B}|3"},
      // A text function gives a String, which "+" joins to a String.
      {"VBScript", "UCase([A]) + \" m\"",
       "if_then_else(isNull({A}),,Concatenate(strToUpperCase({A}), m))|1"},
      {"VBScript", fn("If [A] = \"x\" Then\n FindLabel = \"y\"\n End If"),
       "if_then_else(equalTo({A},x),y,)|1"},
      {"VBScript", fn("If InStr([A], \"x\") > 0 Then\n FindLabel = [B]\n End If"),
       "if_then_else(not(equalTo(strIndexOf({A},x),-1)),{B},)|1"},
      {"JScript", "[A] + \" m\"", "{A} m|2"},
      {"JScript", "\"No. \" + [A] + [B]", "No. {A}{B}|3"},
      {"JScript", "'a\\'b' + [A]", "a'b{A}|2"},
      {"Python", "[A] + '\\n' + [B]", "{A}\n{B}|3"},
      {"Python", "\"x\"", "x|1"},
      {"Python", "def FindLabel([A]):\n  return [A]", "{A}|1"},
      {"Arcade", "$feature.A + \" \" + $feature[\"B\"]", "{A} {B}|3"},
      {"Arcade", "$feature['NAME']", "{NAME}|1"},
      {"Arcade", "$feature.A + TextFormatting.NewLine + $feature.B", "{A}\n{B}|3"},
      {"Arcade", "Concatenate([$feature.A, $feature.B, 'x'], ', ')", "{A}, {B}, x|4"},
      {"Arcade", "Concatenate([$feature.A, $feature.B])", "{A}{B}|2"},
      {"Arcade", "Concatenate([$feature.A, $feature.B]) + $feature.C", "{A}{B}{C}|3"},
      {"Arcade", "$feature.A + ' ' + Round($feature.B, 2)", "{A} numberFormat(0.##,{B})|3"},
      {"Arcade", "$feature.A + ' ' + ($feature.B) + 'x'", "{A} {B}x|4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine + ": " + c.expression);
    EXPECT_EQ(pieces(c.expression, c.engine), c.expected);
  }
}

TEST(LabelExpressions, RefusesWhatCouldShowAnotherText) {
  std::string nested = "Function FindLabel([A])\n";
  for (int i = 0; i < 30; ++i) nested += "If [A] = \"x\" Then\n";
  nested += "FindLabel = \"y\"\n";
  for (int i = 0; i < 30; ++i) nested += "End If\n";
  nested += "End Function";
  const std::string doubling = "def FindLabel([A]):\n  S = [A] + '-'\n" + [] {
    std::string lines;
    for (int i = 0; i < 11; ++i) lines += "  S = S + S\n";
    return lines;
  }() + "  return S";
  const Case cases[] = {
      // A "+" of two fields may add numbers.
      {"JScript", "[A] + [B]", "(refused)"},
      {"JScript", "[A] + [B] + \" m\"", "(refused)"},
      {"Arcade", "$feature.A + $feature.B", "(refused)"},
      {"Python", "[A] + [B]", "(refused)"},
      // VBScript adds a number to a text that reads as one, and letters may be a currency.
      {"VBScript", "[A] + \" m\"", "(refused)"},
      {"VBScript", "[A] + \"-5\"", "(refused)"},
      {"VBScript", "[A] + [B]", "(refused)"},
      {"VBScript", "CStr([A]) + [B]", "(refused)"},
      {"VBScript", "Round([A], 1) + \" / \"", "(refused)"},
      {"VBScript", "([A] & [B]) + \" / \"", "(refused)"},
      {"Arcade", "$feature.A + Round($feature.B, 1)", "(refused)"},
      {"VBScript", "'a' & [A]", "(refused)"},
      {"VBScript", "UCase([A] & [B])", "(refused)"},
      {"VBScript", "StrReverse([A])", "(refused)"},
      // Text functions: whole numbers written out, in the arguments VBScript reads.
      {"VBScript", "UCase([A], 1)", "(refused)"},
      {"VBScript", "Left([A])", "(refused)"},
      {"VBScript", "Left([A], [B])", "(refused)"},
      {"VBScript", "Left([A], -1)", "(refused)"},
      {"VBScript", "Right([A], 1234567890)", "(refused)"},
      {"VBScript", "Mid([A], 0)", "(refused)"},
      {"VBScript", "Mid([A], 1, 2, 3)", "(refused)"},
      {"VBScript", "Round(UCase([A]), 1)", "(refused)"},
      {"VBScript", "InStr([A], \"x\")", "(refused)"},
      {"VBScript", "[A] & ", "(refused)"},
      {"VBScript", "[A B]", "(refused)"},
      {"VBScript", "[A.B]", "(refused)"},
      {"VBScript", "\"open", "(refused)"},
      {"VBScript", "vbTab & [A]", "(refused)"},
      {"VBScript", "Round([A], -1)", "(refused)"},
      {"VBScript", "Round([A], 16)", "(refused)"},
      {"VBScript", "Round(\"2.5\", 1)", "(refused)"},
      {"VBScript", "Round([A], 1", "(refused)"},
      {"VBScript", "CStr([A] & [B])", "(refused)"},
      // FindLabel: assignments and If blocks on fields compared with texts, and InStr > 0.
      {"VBScript", fn("If [A] > \"x\" Then\n FindLabel = \"y\"\n End If"), "(refused)"},
      {"VBScript", fn("If [A] = [B] Then\n FindLabel = \"y\"\n End If"), "(refused)"},
      {"VBScript", fn("If [A] = \"\" Then\n FindLabel = \"y\"\n End If"), "(refused)"},
      {"VBScript", fn("If [A] = \"x\" Then FindLabel = \"y\""), "(refused)"},
      {"VBScript", fn("If [A] = \"x\" Then\n FindLabel = \"y\""), "(refused)"},
      {"VBScript", fn("If [A] = \"x\" Then\n FindLabel = \"y\"\n Else\n Else\n End If"),
       "(refused)"},
      {"VBScript", fn("If InStr([A], \"\") > 0 Then\n FindLabel = \"y\"\n End If"), "(refused)"},
      {"VBScript", fn("If InStr([A], \"x\") = 0 Then\n FindLabel = \"y\"\n End If"), "(refused)"},
      {"VBScript", fn("If InStr([A], \"x\") > 1 Then\n FindLabel = \"y\"\n End If"), "(refused)"},
      {"VBScript", fn("If InStr(2, [A], \"x\") > 0 Then\n FindLabel = \"y\"\n End If"),
       "(refused)"},
      {"VBScript", fn("If InStr([A], \"x\", 1) > 0 Then\n FindLabel = \"y\"\n End If"),
       "(refused)"},
      // CStr of Null stops the script only where its branch runs.
      {"VBScript", fn("If [A] = \"x\" Then\n FindLabel = CStr([B])\n End If"), "(refused)"},
      {"VBScript", fn("FindLabel = [A]\n FindLabel = FindLabel & \"x\""), "(refused)"},
      {"VBScript", fn("FindLabel = other & [A]"), "(refused)"},
      {"VBScript", "Function FindLabel([A])\n FindLabel = [A]\n", "(refused)"},
      {"VBScript", "Function FindLabel([A])\n FindLabel = [A]\nEnd Function\n[A]", "(refused)"},
      {"VBScript", "Function FindLabel(A)\n FindLabel = \"x\"\nEnd Function", "(refused)"},
      {"VBScript", nested, "(refused)"},
      {"JScript", "[A] & \"x\"", "(refused)"},
      {"JScript", "\"a\\qb\" + [A]", "(refused)"},
      {"Arcade", "[A]", "(refused)"},
      {"Arcade", "IIf($feature.A > 1, 'big', 'small')", "(refused)"},
      {"Arcade", "IIf(IsEmpty('x'), 'a', 'b')", "(refused)"},
      {"Arcade", "if (IsEmpty($feature.A)) { return 'a' }", "(refused)"},
      {"Arcade", "if ($feature.A == 1) { return 'a' } else { return 'b' }", "(refused)"},
      {"Arcade", "if (IsEmpty($feature.A)) { return 'a' } else { return 'b' } 'c'", "(refused)"},
      {"Arcade",
       "if (IsEmpty($feature.A)) { return 'a' } else if (IsEmpty($feature.B)) { return 'b' } "
       "else { return 'c' }",
       "(refused)"},
      // Patterns that DecimalFormat and ArcGIS might read differently.
      {"Arcade", "Text($feature.A, '#.#0')", "(refused)"},
      {"Arcade", "Text($feature.A, '0#')", "(refused)"},
      {"Arcade", "Text($feature.A, '#,##.00')", "(refused)"},
      {"Arcade", "Text($feature.A, '#,###,##0.')", "(refused)"},
      {"Arcade", "Text($feature.A, '0.00%')", "(refused)"},
      {"Arcade", "Text($feature.A, 'YYYY-MM-DD')", "(refused)"},
      {"Arcade", "Text('x', '#.00')", "(refused)"},
      {"Arcade", "Text($feature.A, $feature.B)", "(refused)"},
      {"Arcade", "$feature.A;", "(refused)"},
      {"Arcade", "$feature.", "(refused)"},
      {"Arcade", "$feature[A]", "(refused)"},
      {"Arcade", "$feature[", "(refused)"},
      {"Arcade", "$feature['A", "(refused)"},
      {"Arcade", "Concatenate([$feature.A], ", "(refused)"},
      {"Arcade", "`${$feature.A} m`", "(refused)"},
      {"Arcade", "Concatenate($feature.A, $feature.B)", "(refused)"},
      {"Arcade", "Concatenate([$feature.A], $feature.B)", "(refused)"},
      {"Arcade", "TextFormatting.NewLineX + 'a'", "(refused)"},
      // Python: only title, upper, lower and replace of two texts, in an indented body.
      {"Python", "def FindLabel([A]):\nreturn [A]", "(refused)"},
      {"Python", "def FindLabel([A]):\n  S = [A].capitalize()\n  return S", "(refused)"},
      {"Python", "def FindLabel([A]):\n  return T", "(refused)"},
      {"Python", "def FindLabel([A]):\n  return [A]\n  S = [A]", "(refused)"},
      {"Python", "def FindLabel([A]):\n  S = [A]", "(refused)"},
      {"Python", "def FindLabel([A]):\n  return [A] +\n  '-'", "(refused)"},
      {"Python", "[A].replace('a')", "(refused)"},
      {"Python", "[A].replace('', 'x')", "(refused)"},
      {"Python", "[A].replace('a', 'b', 1)", "(refused)"},
      {"Python", "[A].Upper()", "(refused)"},
      {"Python", doubling, "(refused)"},
      {"VBScript", std::string(40, '(') + "[A]" + std::string(40, ')'), "(refused)"},
      {"Python",
       "[A]" +
           [] {
             std::string calls;
             for (int i = 0; i < 100; ++i) calls += ".upper()";
             return calls;
           }(),
       "(refused)"},
      {"SQL", "[A]", "(refused)"},
      {"VBScript", "", "(refused)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine + ": " + c.expression);
    EXPECT_EQ(pieces(c.expression, c.engine), c.expected);
  }
}

TEST(LabelExpressions, WritesOnePieceBareAndAJoinAsConcatenate) {
  EXPECT_EQ(label_xml(LabelNode::field("NAME")), "<ogc:PropertyName>NAME</ogc:PropertyName>");
  EXPECT_EQ(label_xml(*label_expression("[A] & \" - \" & [B] & \" \" & [C] & vbCrLf & [D]", "")),
            "<ogc:Function name=\"Concatenate\"><ogc:PropertyName>A</ogc:PropertyName>"
            "<ogc:Literal> - </ogc:Literal><ogc:PropertyName>B</ogc:PropertyName>"
            "<ogc:Literal><![CDATA[ ]]></ogc:Literal><ogc:PropertyName>C</ogc:PropertyName>"
            "<ogc:Literal><![CDATA[\n]]></ogc:Literal><ogc:PropertyName>D</ogc:PropertyName>"
            "</ogc:Function>");
}

}  // namespace
}  // namespace stylvane::sld
