/*
 * Tests `labels`, which turns a layer definition's label classes into SLD rules appended to a
 * FeatureTypeStyle, and `point_marker_size`, which finds the largest marker size in a renderer.
 * Each test builds JSON text, usually through `one_class` and `field_class`, runs it through
 * `label_definition`, and inspects the resulting element tree and warning list through the
 * `Labelled` helpers. Most tests are tables of cases run under SCOPED_TRACE, so a failing row
 * names its input. The expected numbers show heights, offsets, halo sizes and marker sizes scaled
 * by four thirds, so a height of 10 becomes 13.333333333333334, while the rounded vendor options
 * keep three decimals.
 */
#include "sld/labels/labels.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "errors.hpp"
#include "sld/document.hpp"
#include "support/support.hpp"
#include "text/numbers.hpp"

namespace stylvane::sld {
namespace {

using testing::parse_json;

// Expected once for each rule that `labels` writes, and never for a class that writes no rule.
constexpr const char* MAPLEX =
    "GeoServer label collision/placement and installed-font fallback can differ from ArcGIS "
    "Maplex.";
// A renderer whose symbol has no layers and which has no fields, so it adds no marker size to any
// displacement and cannot back a DomainName lookup.
constexpr const char* SIMPLE_RENDERER = R"({"type": "CIMSimpleRenderer", "symbol": {}})";

// The label rules that `labels` appends to an empty FeatureTypeStyle, and its warnings.
struct Labelled {
  // Owns the FeatureTypeStyle; each of its direct children is one label rule written by `labels`.
  std::unique_ptr<xml::Element> style;
  // Filled from the run after `labels` returns, in the order the warnings were raised.
  WarningList warnings;

  // Counts only direct children, so elements nested inside a rule never add to the count.
  std::size_t rules() const { return style->children().size(); }
  // The first element named `local` in document order, or nullptr.
  const xml::Element* find(std::string_view local) const { return find_in(*style, local); }
  // The text of the first element named `local`, or "(none)" when there is none.
  std::string text(std::string_view local) const {
    // Searches the whole tree, so with several rules this reads the first rule that has the
    // element.
    const xml::Element* element = find(local);
    // An element that exists but has no text gives "", which keeps it apart from the "(none)" of a
    // missing element.
    return element == nullptr ? "(none)" : element->text().value_or("");
  }
  // The texts of the named element's children, joined by "|".
  std::string children(std::string_view local) const {
    const xml::Element* element = find(local);
    // A missing element gives "(none)", while an element with no children gives "".
    if (element == nullptr) return "(none)";
    std::string joined;
    for (const auto& child : element->children()) {
      // Compares the owning pointers, so the separator goes before every child except the first
      // one by identity, even when texts repeat.
      if (child != element->children().front()) joined += "|";
      // A child without text adds an empty segment, which is how the "5||" in the recode test
      // shows a null label and a null code.
      joined += child->text().value_or("");
    }
    return joined;
  }
  // The text of the VendorOption with that name, or "(none)".
  std::string option(std::string_view name) const {
    // The sentinel doubles as the "not found" answer, and the `found == "(none)"` test below keeps
    // the first matching option in document order.
    std::string found = "(none)";
    // Walks every rule, not only the first, so an option from any rule can be found.
    visit(*style, [&](const xml::Element& e) {
      // The name attribute is looked up with no namespace.
      const std::string* attribute = e.attribute({}, "name");
      if (e.name().local == "VendorOption" && attribute != nullptr && *attribute == name &&
          found == "(none)") {
        found = e.text().value_or("");
      }
    });
    return found;
  }
  // The local names of the TextSymbolizer's children, joined by spaces.
  std::string symbolizer_layout() const {
    std::string names;
    const xml::Element* symbolizer = find("TextSymbolizer");
    if (symbolizer == nullptr) return "(none)";
    for (const auto& child : symbolizer->children()) {
      if (!names.empty()) names += " ";
      names += child->name().local;
      // Named children show as "VendorOption=followLine", so a layout string pins both which
      // options are written and their order.
      if (const std::string* name = child->attribute({}, "name")) names += "=" + *name;
    }
    return names;
  }

  template <class F>
  static void visit(const xml::Element& element, F&& f) {
    // Called on the root too, so an option placed directly on the style would still be seen.
    f(element);
    for (const auto& child : element.children()) visit(*child, f);
  }
  // Pre-order, depth first, returning the element itself when it matches; it is static so tests
  // can search inside one rule or one Halo rather than the whole style.
  static const xml::Element* find_in(const xml::Element& element, std::string_view local) {
    if (element.name().local == local) return &element;
    for (const auto& child : element.children()) {
      // Returns the first match from the earliest child subtree, so later siblings are searched
      // only when earlier ones hold no match.
      if (const xml::Element* found = find_in(*child, local)) return found;
    }
    return nullptr;
  }
};

Labelled label_definition(const json::Value& definition, const Extensions& extensions = {}) {
  // Starts with no children, so `rules()` counts only what `labels` appends.
  Labelled out{std::make_unique<xml::Element>(SLD, "FeatureTypeStyle"), {}};
  // Label rules write no file.
  testing::LayerRun run(".", extensions);
  // `labels` throws CimError on a malformed definition, and the exception leaves this function
  // before any Labelled is built, which MalformedClassesEndTheRun relies on.
  labels(*out.style, definition, run.context());
  // Copied only after `labels` finishes, so it holds every warning from the whole run.
  out.warnings = run.warnings();
  return out;
}

// A labelled layer with the one label class given and the renderer given.
json::Value one_class(std::string_view label_class, std::string_view renderer = SIMPLE_RENDERER) {
  // Plain string concatenation: `label_class` and `renderer` are pasted in unescaped, so each must
  // already be valid JSON text.
  return parse_json(R"({"labelVisibility": true, "renderer": )" + std::string(renderer) +
                    R"(, "labelClasses": [)" + std::string(label_class) + "]}");
}

Labelled label(std::string_view label_class, std::string_view renderer = SIMPLE_RENDERER) {
  return label_definition(one_class(label_class, renderer));
}

// A "$feature.NAME" class with the given text symbol and placement members.
std::string field_class(std::string_view text_symbol, std::string_view placement) {
  // `text_symbol` members land inside textSymbol.symbol and `placement` members inside
  // maplexLabelPlacementProperties; empty strings give empty objects, so the defaults of `labels`
  // apply.
  return R"({"expression": "$feature.NAME", "textSymbol": {"symbol": {)" +
         std::string(text_symbol) + R"(}}, "maplexLabelPlacementProperties": {)" +
         std::string(placement) + "}}";
}

// A field label needs "$feature." plus an ASCII identifier that starts with a letter or
// underscore; a domain label needs DomainName($feature, followed by optional whitespace and one
// quoted identifier. Anything around the match, even one space or a newline, rejects the whole
// expression.
TEST(Labels, ExpressionsMatchOnlyAsAWholeText) {
  struct Case {
    const char* expression;  // JSON text of the expression
    const char* label;       // the Label's content, or nullptr for an unsupported expression
  };
  // The accepted whitespace after the comma covers ASCII controls such as tab, newline and
  // vertical tab, plus Unicode spaces; zero-width space and escape are rejected. The two quotes
  // need not match each other.
  const Case cases[] = {
      {R"j("$feature.NAME")j", "NAME"},
      {R"j("$feature._x9")j", "_x9"},
      {R"j("$feature.a")j", "a"},
      {R"j("DomainName($feature, 'STATUS')")j", "Recode STATUS"},
      {R"j("DomainName($feature,'STATUS')")j", "Recode STATUS"},
      {R"j("DomainName($feature,\t\"STATUS\")")j", "Recode STATUS"},
      {R"j("DomainName($feature,'STATUS\")")j", "Recode STATUS"},
      {R"j("DomainName($feature,\"STATUS')")j", "Recode STATUS"},
      {R"j("DomainName($feature,\n\r\u000b\f \u001c\u001f\u0085\u00a0'STATUS')")j",
       "Recode STATUS"},
      {R"j("DomainName($feature,\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000'STATUS')")j",
       "Recode STATUS"},
      {R"j("$feature.NAME ")j", nullptr},
      {R"j("$feature.NAME\n")j", nullptr},
      {R"j(" $feature.NAME")j", nullptr},
      {R"j("$feature['NAME']")j", nullptr},
      {R"j("[NAME]")j", nullptr},
      {R"j("$feature.")j", nullptr},
      {R"j("$feature.9a")j", nullptr},
      {R"j("$feature.NA-ME")j", nullptr},
      {R"j("$feature.NAMÉ")j", nullptr},
      {R"j("$feature.NAME.x")j", nullptr},
      {R"j("$FEATURE.NAME")j", nullptr},
      {R"j("$feature.NAME + $feature.TYPE")j", nullptr},
      {R"j("DomainName( $feature, 'STATUS')")j", nullptr},
      {R"j("DomainName($feature , 'STATUS')")j", nullptr},
      {R"j("DomainName($feature, 'STATUS' )")j", nullptr},
      {R"j("DomainName($feature, 'STATUS') ")j", nullptr},
      {R"j("DomainName($feature, STATUS)")j", nullptr},
      {R"j("DomainName($feature, '')")j", nullptr},
      {R"j("DomainName($feature, 'STATUS'")j", nullptr},
      {R"j("DomainName($feature, 'STATUS', 1)")j", nullptr},
      {R"j("DomainName($feature, '9STATUS')")j", nullptr},
      {R"j("DomainName($feature,\u200b'STATUS')")j", nullptr},
      {R"j("DomainName($feature,\u001b'STATUS')")j", nullptr},
      {R"j("domainname($feature, 'STATUS')")j", nullptr},
      {R"j("")j", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // Parsed on its own so the expected warning carries the expression's decoded string, which for
    // the empty expression leaves the warning ending after the colon.
    json::Value expression = parse_json(c.expression);
    Labelled out = label(R"({"expression": )" + std::string(c.expression) + "}",
                         R"({"type": "CIMUniqueValueRenderer", "fields": ["STATUS"]})");
    if (c.label == nullptr) {
      // An unsupported expression writes no rule, so no Maplex warning appears either.
      EXPECT_EQ(out.rules(), 0u);
      EXPECT_EQ(out.warnings, WarningList{"Unsupported label expression: " + expression.text()});
      continue;
    }
    ASSERT_EQ(out.rules(), 1u);
    EXPECT_EQ(out.warnings, WarningList{MAPLEX});
    // The Label's first child is either a plain PropertyName whose text is the field, or a Recode
    // Function.
    const xml::Element* content = out.find("Label")->children().front().get();
    // For a Function, the shown text is its name plus its children joined by "|"; with no renderer
    // groups the only child is the STATUS PropertyName, giving "Recode STATUS".
    std::string shown = content->name().local == "Function"
                            ? *content->attribute({}, "name") + " " + out.children("Function")
                            : content->text().value_or("");
    EXPECT_EQ(shown, c.label);
  }
}

// The renderer's "fields" must be a list of exactly one string equal, case-sensitively, to the
// named field; the renderer type is not checked, and a class-breaks renderer's single "field"
// member does not count.
TEST(Labels, DomainLookupNeedsTheRendererToHoldExactlyThatField) {
  struct Case {
    const char* renderer;
    bool recoded;
  };
  const Case cases[] = {
      {R"({"type": "CIMUniqueValueRenderer", "fields": ["STATUS"]})", true},
      {R"({"type": "CIMSimpleRenderer", "fields": ["STATUS"]})", true},
      {R"({"type": "CIMUniqueValueRenderer", "fields": ["status"]})", false},
      {R"({"type": "CIMUniqueValueRenderer", "fields": ["STATUS", "TYPE"]})", false},
      {R"({"type": "CIMUniqueValueRenderer", "fields": []})", false},
      {R"({"type": "CIMUniqueValueRenderer", "fields": "STATUS"})", false},
      {R"({"type": "CIMUniqueValueRenderer", "fields": [7]})", false},
      {R"({"type": "CIMClassBreaksRenderer", "field": "STATUS", "breaks": []})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    Labelled out = label(R"j({"expression": "DomainName($feature, 'STATUS')"})j", c.renderer);
    EXPECT_EQ(out.rules(), c.recoded ? 1u : 0u);
    // A failed lookup writes no rule, so the mapping warning takes the place of the Maplex warning
    // instead of joining it.
    EXPECT_EQ(out.warnings, WarningList{c.recoded ? MAPLEX
                                                  : "Domain label lacks a saved code-to-label "
                                                    "mapping: STATUS"});
  }
}

// Only the first fieldValue of each value is used, so ["2", "x"] pairs 2 with Open. A class
// without a label pairs each code with the code's own text, a null label gives an empty label, a
// class without values adds nothing, and the empty group is skipped.
TEST(Labels, RecodePairsEveryCodeWithItsClassLabel) {
  Labelled out = label(R"j({"expression": "DomainName($feature, 'STATUS')"})j", R"({
      "type": "CIMUniqueValueRenderer", "fields": ["STATUS"], "groups": [
        {"classes": [
          {"label": "Open", "values": [{"fieldValues": ["1"]}, {"fieldValues": ["2", "x"]}]},
          {"values": [{"fieldValues": [3]}, {"fieldValues": [4.0]}]},
          {"label": null, "values": [{"fieldValues": ["5"]}]},
          {"label": "Unused"}]},
        {},
        {"classes": [{"label": "Closed", "values": [{"fieldValues": [null]}]}]}]})");
  // Only the first Function in the tree is checked, which here is the Recode inside the Label.
  const xml::Element* function = out.find("Function");
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(*function->attribute({}, "name"), "Recode");
  EXPECT_EQ(function->children().front()->name().local, "PropertyName");
  // Trace: STATUS is the property, then 1 Open, 2 Open, 3 3, 4.0 4.0 (the real keeps its ".0"), 5
  // with an empty label, and the null code with Closed.
  EXPECT_EQ(out.children("Function"), "STATUS|1|Open|2|Open|3|3|4.0|4.0|5|||Closed");
}

// With labelVisibility missing, false, null or 0, nothing else is read: a non-list labelClasses
// and non-text expressions neither throw nor warn.
TEST(Labels, NothingWithoutLabelVisibility) {
  const char* definitions[] = {
      R"({"renderer": {}, "labelClasses": [{"expression": "$feature.NAME"}]})",
      R"({"renderer": {}, "labelVisibility": false, "labelClasses": [{"expression": "[X]"}]})",
      R"({"renderer": {}, "labelVisibility": null, "labelClasses": "not a list"})",
      R"({"renderer": {}, "labelVisibility": 0, "labelClasses": [{"expression": 5}]})",
  };
  for (const char* definition : definitions) {
    SCOPED_TRACE(definition);
    Labelled out = label_definition(parse_json(definition));
    EXPECT_EQ(out.rules(), 0u);
    EXPECT_TRUE(out.warnings.empty());
  }
}

// Classes with visibility false, 0 or null are skipped silently; the empty class has no expression
// and warns with an empty expression; "[D]" warns as unsupported before its filter is looked at; a
// non-empty whereClause warns with the class name, or an empty one; an empty or null whereClause
// counts as no filter.
TEST(Labels, SkippedFilteredAndWrittenClassesInOrder) {
  Labelled out = label_definition(parse_json(R"({"labelVisibility": 1, "renderer": {},
      "labelClasses": [
        {"visibility": false, "expression": "[A]"},
        {"visibility": 0, "expression": "[B]"},
        {"visibility": null, "expression": "[C]"},
        {"expression": "$feature.FIRST", "whereClause": ""},
        {},
        {"expression": "[D]", "whereClause": "D > 1"},
        {"expression": "$feature.E", "whereClause": "E > 1"},
        {"expression": "$feature.F", "whereClause": "F > 1", "name": "Big F"},
        {"visibility": true, "expression": "$feature.SECOND"},
        {"expression": "$feature.THIRD", "whereClause": null}]})"));
  // Warnings follow class order: one Maplex warning per written rule, interleaved with the
  // warnings of the classes that write nothing.
  EXPECT_EQ(out.warnings, (WarningList{
                              MAPLEX,
                              "Unsupported label expression: ",
                              "Unsupported label expression: [D]",
                              "Filtered label class requires a translated filter: ",
                              "Filtered label class requires a translated filter: Big F",
                              MAPLEX,
                              MAPLEX,
                          }));
  // Only FIRST, SECOND and THIRD reach a rule; the filtered and unsupported classes write none.
  ASSERT_EQ(out.rules(), 3u);
  std::string fields;
  for (const auto& rule : out.style->children()) {
    // Each written rule carries a plain field label here, so its first PropertyName holds that
    // field.
    fields += Labelled::find_in(*rule, "PropertyName")->text().value_or("") + " ";
  }
  EXPECT_EQ(fields, "FIRST SECOND THIRD ");
}

// Without the DEFAULTS extension a class with no visibility member is labelled; with it only a
// class saved with visibility true is, and a class left unlabelled is never checked, so its
// unsupported expression raises no warning.
TEST(Labels, ClassWithoutVisibilityIsSwitchedOffUnderDefaults) {
  const json::Value definition = parse_json(R"({"labelVisibility": true, "renderer": {},
      "labelClasses": [
        {"expression": "$feature.UNSAID"},
        {"visibility": true, "expression": "$feature.SHOWN"},
        {"visibility": false, "expression": "$feature.HIDDEN"},
        {"expression": "[UNSUPPORTED]"}]})");
  struct Case {
    const char* name;
    bool defaults;
    const char* fields;  // the label fields of the rules, in order
    std::size_t warnings;
  };
  // Standard: UNSAID and SHOWN each add a Maplex warning and the unsupported class adds its own,
  // for 3. Defaults: only SHOWN's Maplex warning remains.
  const Case cases[] = {
      {"standard: a class without the member is labelled", false, "UNSAID SHOWN ", 3},
      {"defaults: only the class saved as visible", true, "SHOWN ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Extensions extensions;
    // Extensions start empty, so the standard case runs with no extension at all.
    if (c.defaults) extensions.add(Extension::DEFAULTS);
    Labelled out = label_definition(definition, extensions);
    std::string fields;
    for (const auto& rule : out.style->children()) {
      fields += Labelled::find_in(*rule, "PropertyName")->text().value_or("") + " ";
    }
    EXPECT_EQ(fields, c.fields);
    // The unsupported class warns only while it is labelled.
    EXPECT_EQ(out.warnings.size(), c.warnings);
  }
}

// maximumScale becomes MinScaleDenominator and minimumScale becomes MaxScaleDenominator, always
// written Min first whatever the JSON order. Zero, null and false leave the bound out, an integer
// stays an integer, and a real keeps its ".0", so 2.5e7 shows as 25000000.0.
TEST(Labels, ScaleRangeKeepsTheNumberKinds) {
  struct Case {
    const char* scales;
    const char* rule;  // the rule's children before the TextSymbolizer
  };
  const Case cases[] = {
      {R"("maximumScale": 0, "minimumScale": 0)", ""},
      {R"("maximumScale": null, "minimumScale": false)", ""},
      {R"("maximumScale": 5000, "minimumScale": 100000)",
       "MinScaleDenominator=5000 MaxScaleDenominator=100000 "},
      {R"("minimumScale": 100000, "maximumScale": 5000.0)",
       "MinScaleDenominator=5000.0 MaxScaleDenominator=100000 "},
      {R"("minimumScale": 2.5e7)", "MaxScaleDenominator=25000000.0 "},
      {R"("maximumScale": 1128.497176)", "MinScaleDenominator=1128.497176 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scales);
    Labelled out = label(R"({"expression": "$feature.NAME", )" + std::string(c.scales) + "}");
    ASSERT_EQ(out.rules(), 1u);
    std::string children;
    for (const auto& child : out.style->children().front()->children()) {
      // Stops at the TextSymbolizer, so only the elements written before it, here the scale
      // denominators, are collected.
      if (child->name().local == "TextSymbolizer") break;
      children += child->name().local + "=" + child->text().value_or("") + " ";
    }
    EXPECT_EQ(children, c.rule);
  }
}

TEST(Labels, FontFromTheTextSymbol) {
  struct Case {
    const char* text_symbol;
    const char* font;
  };
  // Font children in order: family, the fixed fallback family, size, style, weight. The default
  // height is 10, giving 13.333333333333334; 8 gives 10.666666666666666. Style names match
  // case-insensitively: any "Bold" in the name sets bold weight and "Italic" sets italic style,
  // while "Oblique" changes neither. A null family gives an empty family, and a height of true
  // counts as 1.
  const Case cases[] = {
      {"", "sans-serif|DejaVu Sans|13.333333333333334|normal|normal"},
      {R"("fontFamilyName": "Arial", "height": 8, "fontStyleName": "Bold")",
       "Arial|DejaVu Sans|10.666666666666666|normal|bold"},
      {R"("fontStyleName": "Bold Italic", "height": 7)",
       "sans-serif|DejaVu Sans|9.333333333333334|italic|bold"},
      {R"("fontStyleName": "SemiBold")", "sans-serif|DejaVu Sans|13.333333333333334|normal|bold"},
      {R"("fontStyleName": "Oblique")", "sans-serif|DejaVu Sans|13.333333333333334|normal|normal"},
      {R"("fontStyleName": "BOLD ITALIC", "height": 10.5)",
       "sans-serif|DejaVu Sans|14.0|italic|bold"},
      {R"("fontStyleName": "LightItalic", "height": 0.75)",
       "sans-serif|DejaVu Sans|1.0|italic|normal"},
      {R"("fontFamilyName": null, "height": true)",
       "|DejaVu Sans|1.3333333333333333|normal|normal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text_symbol);
    Labelled out = label(field_class(c.text_symbol, ""));
    EXPECT_EQ(out.children("Font"), c.font);
  }
}

TEST(Labels, PointDisplacementIsTwoThirdsOfTheHeightPlusTheOffset) {
  struct Case {
    const char* text_symbol;
    const char* offset;  // appended to the placement settings
    const char* displacement;
  };
  // Trace: height 8 gives two thirds, 5.333333333333333; height 10 with primaryOffset 3 gives
  // 6.666666666666667 plus four thirds of 3, which is 4, for 10.666666666666668; height 7.5 with
  // offset 1.5 gives 5 plus 2, which is 7.0; a negative offset subtracts.
  const Case cases[] = {
      {R"("height": 8)", "", "0|5.333333333333333"},
      {"", "", "0|6.666666666666667"},
      {R"("height": 10.0)", "", "0|6.666666666666667"},
      {R"("height": 10)", R"(, "primaryOffset": 3)", "0|10.666666666666668"},
      {R"("height": 7.5)", R"(, "primaryOffset": 1.5)", "0|7.0"},
      {R"("height": 8)", R"(, "primaryOffset": -1.5)", "0|3.333333333333333"},
      // The exact two thirds of 2^53 + 1, not two thirds of its nearest double.
      {R"("height": 9007199254740993)", "", "0|6004799503160662.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text_symbol) + c.offset);
    Labelled out =
        label(field_class(c.text_symbol, R"("featureType": "Point")" + std::string(c.offset)));
    EXPECT_EQ(out.children("Displacement"), c.displacement);
  }
}

TEST(Labels, PlacementByFeatureType) {
  struct Case {
    const char* placement;
    const char* layout;
    const char* offset;  // the LinePlacement's offset, or "(none)" for a PointPlacement
  };
  // The symbolizer layout of a point or polygon class with no extra options.
  const char* plain = "Label Font LabelPlacement Fill VendorOption=conflictResolution";
  // A line class adds followLine and allowOverruns before conflictResolution.
  const char* line =
      "Label Font LabelPlacement Fill VendorOption=followLine VendorOption=allowOverruns "
      "VendorOption=conflictResolution";
  // featureType matches case-sensitively, so "line" is placed as a point. polygonAlign is added
  // only for a Polygon class whose method is CurvedInPolygon. A line's PerpendicularOffset is four
  // thirds of primaryOffset, so -1.5 becomes -2.0, and a polygon's offset is ignored.
  const Case cases[] = {
      {"", plain, "(none)"},
      {R"("featureType": "Polygon", "primaryOffset": 3)", plain, "(none)"},
      {R"("featureType": "Polygon", "polygonPlacementMethod": "CurvedInPolygon")",
       "Label Font LabelPlacement Fill VendorOption=polygonAlign VendorOption=conflictResolution",
       "(none)"},
      {R"("featureType": "Polygon", "polygonPlacementMethod": "HorizontalInPolygon")", plain,
       "(none)"},
      {R"("featureType": "Point", "polygonPlacementMethod": "CurvedInPolygon")", plain, "(none)"},
      {R"("featureType": "line")", plain, "(none)"},
      {R"("featureType": "Line")", line, "0.0"},
      {R"("featureType": "Line", "primaryOffset": -1.5,
          "polygonPlacementMethod": "CurvedInPolygon")",
       line, "-2.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    Labelled out = label(field_class("", c.placement));
    EXPECT_EQ(out.symbolizer_layout(), c.layout);
    EXPECT_EQ(out.text("PerpendicularOffset"), c.offset);
    // A case expects a PointPlacement exactly when it expects no PerpendicularOffset.
    bool point = std::string_view(c.offset) == "(none)";
    EXPECT_EQ(out.find("PointPlacement") != nullptr, point);
    // Every point placement anchors at the centre.
    EXPECT_EQ(out.children("AnchorPoint"), point ? "0.5|0.5" : "(none)");
    // Only a featureType of exactly "Point", which these cases write first, gets a Displacement.
    EXPECT_EQ(out.find("Displacement") != nullptr,
              std::string_view(c.placement).starts_with(R"("featureType": "Point")"));
  }
}

TEST(Labels, LineOptions) {
  struct Case {
    const char* placement;
    const char* follow_line;
    const char* allow_overruns;
  };
  // followLine is true only for exactly "OffsetCurvedFromLine"; the lower-case spelling gives
  // false. allowOverruns defaults to true and otherwise shows canOverrunFeature as lower-case
  // text, so null gives "none" and "Yes" gives "yes".
  const Case cases[] = {
      {"", "false", "true"},
      {R"("linePlacementMethod": "OffsetCurvedFromLine")", "true", "true"},
      {R"("linePlacementMethod": "CenteredStraightOnLine", "canOverrunFeature": false)", "false",
       "false"},
      {R"("linePlacementMethod": "offsetcurvedfromline", "canOverrunFeature": true)", "false",
       "true"},
      {R"("canOverrunFeature": null)", "false", "none"},
      {R"("canOverrunFeature": 1)", "false", "1"},
      {R"("canOverrunFeature": 0.5)", "false", "0.5"},
      {R"("canOverrunFeature": "Yes")", "false", "yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    std::string placement = R"("featureType": "Line")";
    // An empty case leaves the placement as just the Line feature type, so every row tests the
    // line defaults.
    if (*c.placement != '\0') placement += ", " + std::string(c.placement);
    Labelled out = label(field_class("", placement));
    EXPECT_EQ(out.option("followLine"), c.follow_line);
    EXPECT_EQ(out.option("allowOverruns"), c.allow_overruns);
  }
}

TEST(Labels, ZonePrioritiesBecomeDisplacementModes) {
  struct Case {
    const char* label;
    const char* placement;
    const char* modes;  // "(none)" when the zone priorities are not used
  };
  // Zones are ordered by rank, ascending, with ties broken by the mode name alphabetically, so
  // with eight equal ranks the modes come out sorted. Ranks compare by value across kinds, so true
  // counts as 1 and 2 ties with 2.0. Zones ranked zero, negative, NaN or non-numeric are left out,
  // as are unknown or wrongly cased member names; when no zone remains the option is not written.
  const Case cases[] = {
      {"ranked",
       R"("pointExternalZonePriorities": {"type": "CIMMaplexExternalZonePriorities",
          "aboveRight": 1, "aboveCenter": 2, "aboveLeft": 2, "centerRight": 3, "belowRight": 4,
          "centerLeft": 5, "belowCenter": 6, "belowLeft": 7})",
       "NE, N, NW, E, SE, W, S, SW"},
      {"eight equal ranks",
       R"("pointExternalZonePriorities": {"aboveLeft": 1, "aboveCenter": 1, "aboveRight": 1,
          "centerRight": 1, "belowRight": 1, "belowCenter": 1, "belowLeft": 1,
          "centerLeft": 1})",
       "E, N, NE, NW, S, SE, SW, W"},
      {"ranks compared by value across kinds",
       R"("pointExternalZonePriorities": {"aboveLeft": 2, "aboveCenter": 1.5, "belowLeft": 2.0,
          "belowRight": true, "centerLeft": 10, "centerRight": 9.99})",
       "SE, N, NW, SW, E, W"},
      {"zero, negative, NaN and non-numbers left out",
       R"("pointExternalZonePriorities": {"aboveLeft": 0, "aboveCenter": -1, "aboveRight": NaN,
          "centerRight": "1", "belowRight": null, "belowCenter": false, "belowLeft": [1],
          "centerLeft": 3, "center": 1, "AboveLeft": 1})",
       "W"},
      {"every rank 0",
       R"("pointExternalZonePriorities": {"aboveLeft": 0, "aboveCenter": 0, "aboveRight": 0})",
       "(none)"},
      {"no priorities", R"("pointExternalZonePriorities": {})", "(none)"},
      {"absent priorities", "", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Priorities are read only for a Point class placed AroundPoint with priorities enabled; the
    // cases append the ranks to this.
    std::string placement =
        R"("featureType": "Point", "pointPlacementMethod": "AroundPoint",
           "enablePointPlacementPriorities": true)";
    if (*c.placement != '\0') placement += ", " + std::string(c.placement);
    Labelled out = label(field_class("", placement));
    EXPECT_EQ(out.option("displacementMode"), c.modes);
    bool used = std::string_view(c.modes) != "(none)";
    // With no marker and the default height of 10, the distance is four thirds of 10, rounded to
    // three decimals: 13.333.
    EXPECT_EQ(out.option("maxDisplacement"), used ? "13.333" : "(none)");
    // When modes are written the fixed Displacement is dropped; otherwise the default two thirds
    // of 10 stays.
    EXPECT_EQ(out.children("Displacement"), used ? "(none)" : "0|6.666666666666667");
    if (used) {
      EXPECT_EQ(out.symbolizer_layout(),
                "Label Font LabelPlacement Fill VendorOption=maxDisplacement "
                "VendorOption=displacementMode VendorOption=conflictResolution");
    }
  }
}

TEST(Labels, ZonePrioritiesOnlyAroundPointsWhenEnabled) {
  const char* ranks = R"("pointExternalZonePriorities": {"aboveRight": 1})";
  struct Case {
    const char* placement;
    bool used;
  };
  // Only the first case enables priorities: the numeric 1 counts as enabled, while false, a
  // missing member, OnTopPoint and a Polygon class each leave the ranks unread.
  const Case cases[] = {
      {R"("featureType": "Point", "pointPlacementMethod": "AroundPoint",
          "enablePointPlacementPriorities": 1)",
       true},
      {R"("featureType": "Point", "pointPlacementMethod": "AroundPoint",
          "enablePointPlacementPriorities": false)",
       false},
      {R"("featureType": "Point", "pointPlacementMethod": "AroundPoint")", false},
      {R"("featureType": "Point", "pointPlacementMethod": "OnTopPoint",
          "enablePointPlacementPriorities": true)",
       false},
      {R"("featureType": "Polygon", "pointPlacementMethod": "AroundPoint",
          "enablePointPlacementPriorities": true)",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    Labelled out = label(field_class("", std::string(c.placement) + ", " + ranks));
    EXPECT_EQ(out.option("displacementMode"), c.used ? "NE" : "(none)");
  }
}

TEST(Labels, MaxDisplacementClearsTheLargestMarker) {
  struct Case {
    const char* renderer;
    const char* text_symbol;
    const char* offset;  // appended to the placement settings
    const char* distance;
  };
  // maxDisplacement is four thirds of height plus largest marker size plus primaryOffset, rounded
  // to three decimals. Trace: 10 + 6 gives 21.333; 10 + 2 offset gives 16.0; 8 + 6.5 gives 19.333;
  // 10 + 4 - 1 gives 17.333; 8.5 + 5 gives 18.0.
  const Case cases[] = {
      {R"({"symbol": {"symbolLayers": [{"type": "CIMVectorMarker", "size": 6}]}})",
       R"("height": 10)", "", "21.333"},
      {SIMPLE_RENDERER, R"("height": 10)", "", "13.333"},
      {SIMPLE_RENDERER, R"("height": 10)", R"(, "primaryOffset": 2)", "16.0"},
      {R"({"symbol": {"symbolLayers": [{"type": "CIMPictureMarker", "size": 6.5}]}})",
       R"("height": 8)", "", "19.333"},
      {R"({"symbol": {"symbolLayers": [{"type": "CIMCharacterMarker", "size": 4}]}})",
       R"("height": 10)", R"(, "primaryOffset": -1)", "17.333"},
      {R"({"symbol": {"symbolLayers": [{"type": "CIMVectorMarker", "size": 5}]}})",
       R"("height": 8.5)", "", "18.0"},
      {R"({"symbol": {"symbolLayers": [{"type": "CIMVectorMarker", "size": 4}]}})",
       R"("height": 10)", "", "18.667"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.renderer) + " " + c.text_symbol + c.offset);
    std::string placement =
        R"("featureType": "Point", "pointPlacementMethod": "AroundPoint",
           "enablePointPlacementPriorities": true,
           "pointExternalZonePriorities": {"aboveRight": 1})" +
        std::string(c.offset);
    Labelled out = label(field_class(c.text_symbol, placement), c.renderer);
    EXPECT_EQ(out.option("maxDisplacement"), c.distance);
  }
}

TEST(Labels, HaloIsOpaqueWhite) {
  struct Case {
    const char* halo;
    const char* radius;  // "(none)" when no halo is written
  };
  // Without the HALOS extension, a halo size of zero, 0.0, null or an empty string writes no halo,
  // and any other size writes a white, fully opaque halo of four thirds the size, ignoring the
  // halo symbol's own colour.
  const Case cases[] = {
      {"", "(none)"},
      {R"("haloSize": 0)", "(none)"},
      {R"("haloSize": 0.0)", "(none)"},
      {R"("haloSize": null)", "(none)"},
      {R"("haloSize": "")", "(none)"},
      {R"("haloSize": 1)", "1.3333333333333333"},
      {R"("haloSize": 2.5, "haloSymbol": {"symbolLayers": [{"type": "CIMSolidFill",
          "color": {"values": [255, 0, 0, 50]}}]})",
       "3.3333333333333335"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.halo);
    Labelled out = label(field_class(c.halo, ""));
    EXPECT_EQ(out.text("Radius"), c.radius);
    if (std::string_view(c.radius) != "(none)") {
      const xml::Element* halo = out.find("Halo");
      // The Halo holds a Radius and a Fill and nothing else.
      EXPECT_EQ(halo->children().size(), 2u);
      const xml::Element* fill = Labelled::find_in(*halo, "Fill");
      ASSERT_NE(fill, nullptr);
      EXPECT_EQ(fill->children()[0]->text(), "#ffffff");
      // Opacity stays 1.0 even though the halo symbol's fill has an alpha of 50.
      EXPECT_EQ(fill->children()[1]->text(), "1.0");
    }
  }
}

// The label of one class with one extension switched on.
Labelled label_with(Extension extension, std::string_view label_class) {
  Extensions extensions;
  extensions.add(extension);
  return label_definition(one_class(label_class), extensions);
}

TEST(Labels, HalosAsTheTextSymbolHasThemWithTheHaloExtension) {
  struct Case {
    const char* halo;
    const char* radius;  // "(none)" when no halo is written
    const char* fill;    // the halo's fill colour and opacity
  };
  // With HALOS, the colour and opacity come from the first enabled CIMSolidFill of the halo
  // symbol; strokes and disabled fills are passed over. A size of zero, or a symbol with no fill,
  // writes no halo.
  const Case cases[] = {
      // ArcGIS draws no halo without a halo symbol, whatever its size.
      {R"("haloSize": 1)", "(none)", ""},
      {R"("haloSize": 1, "haloSymbol": null)", "(none)", ""},
      {R"("haloSize": 1, "haloSymbol": {"type": "CIMPolygonSymbol", "symbolLayers": [
          {"type": "CIMSolidFill", "color": {"values": [0, 0, 0, 100]}}]})",
       "1.3333333333333333", "#000000|1.0"},
      {R"("haloSize": 2, "haloSymbol": {"symbolLayers": [{"type": "CIMSolidStroke"},
          {"type": "CIMSolidFill", "enable": false, "color": {"values": [255, 0, 0, 100]}},
          {"type": "CIMSolidFill", "color": {"type": "CIMHSVColor", "values": [120, 100, 100, 40]}},
          {"type": "CIMSolidFill", "color": {"values": [0, 0, 255, 100]}}]})",
       "2.6666666666666665", "#00ff00|0.4"},
      {R"("haloSize": 0, "haloSymbol": {"symbolLayers": [{"type": "CIMSolidFill"}]})", "(none)",
       ""},
      {R"("haloSize": 1, "haloSymbol": {"symbolLayers": [{"type": "CIMSolidStroke"}]})", "(none)",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.halo);
    Labelled out = label_with(Extension::HALOS, field_class(c.halo, ""));
    EXPECT_EQ(out.text("Radius"), c.radius);
    if (std::string_view(c.radius) == "(none)") continue;
    // Only reached for cases that expect a radius, so a Halo exists here.
    const xml::Element* fill = Labelled::find_in(*out.find("Halo"), "Fill");
    ASSERT_NE(fill, nullptr);
    // Colour and opacity joined by "|"; the HSV fill of hue 120 at full saturation and value gives
    // #00ff00, and its alpha of 40 gives 0.4.
    EXPECT_EQ(*fill->children()[0]->text() + "|" + *fill->children()[1]->text(), c.fill);
  }
}

TEST(Labels, RotationByAFieldOnlyWithTheRotationExtension) {
  struct Case {
    const char* members;  // of the label class
    const char* rotation;
  };
  // With ROTATION, an enabled Maplex rotation field is used, otherwise a non-empty standard
  // rotation field. An Arithmetic rotation is negated with Mul by -1, and any other type subtracts
  // 90 with Sub; a disabled Maplex rotation or an empty standard field writes none.
  const Case cases[] = {
      {R"("maplexLabelPlacementProperties": {"featureType": "Point", "rotationProperties": {
          "type": "CIMMaplexRotationProperties", "enable": true, "rotationType": "Arithmetic",
          "rotationField": "rotation"}})",
       "Mul(rotation,-1)"},
      {R"("maplexLabelPlacementProperties": {"featureType": "Polygon", "rotationProperties": {
          "enable": true, "rotationField": "angle"}})",
       "Sub(angle,90)"},
      {R"("maplexLabelPlacementProperties": {"featureType": "Point", "rotationProperties": {
          "enable": false, "rotationField": "angle"}})",
       "(none)"},
      {R"("maplexLabelPlacementProperties": {"featureType": "Point"},
          "standardLabelPlacementProperties": {"rotationType": "Arithmetic",
          "rotationField": "turn"})",
       "Mul(turn,-1)"},
      {R"("maplexLabelPlacementProperties": {"featureType": "Point"},
          "standardLabelPlacementProperties": {"rotationField": ""})",
       "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    const std::string label_class =
        R"({"expression": "$feature.NAME", "textSymbol": {"symbol": {}}, )" +
        std::string(c.members) + "}";
    Labelled rotated = label_with(Extension::ROTATION, label_class);
    const xml::Element* rotation = rotated.find("Rotation");
    EXPECT_EQ(rotation != nullptr ? testing::expression_text(*rotation->children()[0]) : "(none)",
              c.rotation);
    // The same class without the extension writes no Rotation and instead warns once for each case
    // that would have rotated.
    Labelled plain = label(label_class);
    EXPECT_EQ(plain.find("Rotation"), nullptr);
    const bool turned = std::string_view(c.rotation) != "(none)";
    EXPECT_EQ(std::count_if(plain.warnings.begin(), plain.warnings.end(),
                            [](const std::string& w) {
                              return w.starts_with("Label rotation by field is not reproduced: ");
                            }),
              turned ? 1 : 0);
  }
  // Rotation follows the displacement in the point placement, as its schema orders them.
  Labelled point = label_with(Extension::ROTATION, R"({"expression": "$feature.NAME",
      "maplexLabelPlacementProperties": {"featureType": "Point", "rotationProperties": {
      "enable": true, "rotationField": "r"}}})");
  const xml::Element* placement = point.find("PointPlacement");
  // The point placement holds the anchor point, the displacement and the rotation, in that order.
  ASSERT_EQ(placement->children().size(), 3u);
  EXPECT_EQ(placement->children()[1]->name().local, "Displacement");
  EXPECT_EQ(placement->children()[2]->name().local, "Rotation");
}

TEST(Labels, TextColourFromTheFirstSolidFillOfTheGlyphs) {
  struct Case {
    const char* layers;
    const char* fill;
  };
  // The text Fill defaults to opaque black when there is no CIMSolidFill; otherwise the first
  // solid fill is used even when disabled, and later layers are ignored. Alpha is a percentage, so
  // 40 gives 0.4; the HSV colour with hue 240 and value 50 gives #000080.
  const Case cases[] = {
      {"[]", "#000000|1.0"},
      {R"([{"type": "CIMSolidStroke", "color": {"values": [255, 0, 0, 100]}}])", "#000000|1.0"},
      {R"([{"type": "CIMSolidStroke", "color": {"values": [255, 0, 0, 100]}},
          {"type": "CIMSolidFill", "color": {"values": [0, 77, 168, 40]}},
          {"type": "CIMSolidFill", "color": {"values": [255, 255, 255, 100]}}])",
       "#004da8|0.4"},
      {R"([{"type": "CIMSolidFill", "enable": false, "color": {"values": [0, 255, 0, 100]}}])",
       "#00ff00|1.0"},
      {R"([{"type": "CIMSolidFill", "color": {"type": "CIMHSVColor",
          "values": [240, 100, 50, 100]}}])",
       "#000080|1.0"},
      {R"([{"type": "CIMSolidFill", "color": {"values": [1, 2, 3, 100]}}, {"enable": true}])",
       "#010203|1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layers);
    Labelled out =
        label(field_class(R"("symbol": {"symbolLayers": )" + std::string(c.layers) + "}", ""));
    const xml::Element* symbolizer = out.find("TextSymbolizer");
    const xml::Element* fill = nullptr;
    // Keeps the last Fill child, so a Halo's nested Fill is never picked, since only direct
    // children are scanned.
    for (const auto& child : symbolizer->children()) {
      if (child->name().local == "Fill") fill = child.get();
    }
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(
        fill->children()[0]->text().value_or("") + "|" + fill->children()[1]->text().value_or(""),
        c.fill);
  }
}

TEST(Labels, SpaceAroundIsTheBufferShareOfTheScaledHeight) {
  struct Case {
    const char* height;
    const char* buffer;
    const char* space;
  };
  // spaceAround is labelBuffer percent of four thirds of the height, rounded to three decimals.
  // Trace: height 10 scales to 13.333, and 15 percent of that is 2.0; height 8 with 10 percent
  // gives 1.067. A buffer that is not positive or not numeric, or a height that is not positive,
  // writes nothing, while true counts as 1.
  const Case cases[] = {
      {"10", "15", "2.0"},
      {"8", "10", "1.067"},
      {"9", "12.5", "1.5"},
      // Exactly 0.0625: the tie goes to the even digit.
      {"1", "4.6875", "0.062"},
      {"10", "0", "(none)"},
      {"10", "-5", "(none)"},
      {"10", "NaN", "(none)"},
      {"10", "\"15\"", "(none)"},
      {"10", "null", "(none)"},
      {"0", "15", "(none)"},
      {"-2", "15", "(none)"},
      {"10", "true", "0.133"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.height) + " " + c.buffer);
    Labelled out = label(field_class(R"("height": )" + std::string(c.height),
                                     R"("labelBuffer": )" + std::string(c.buffer)));
    EXPECT_EQ(out.option("spaceAround"), c.space);
  }
  // With neither height nor labelBuffer, no spaceAround is written.
  EXPECT_EQ(label(field_class("", "")).option("spaceAround"), "(none)");
}

TEST(Labels, MaplexWarningOncePerWrittenRule) {
  Labelled out = label_definition(parse_json(R"({"labelVisibility": true, "renderer": {},
      "labelClasses": [{"expression": "$feature.A"}, {"expression": "$feature.B"},
                       {"expression": "$feature.C"}]})"));
  EXPECT_EQ(out.rules(), 3u);
  // Three classes, three rules, three identical warnings: the Maplex warning is not merged across
  // rules.
  EXPECT_EQ(out.warnings, (WarningList{MAPLEX, MAPLEX, MAPLEX}));
}

TEST(Labels, MalformedClassesEndTheRun) {
  struct Case {
    const char* label;
    std::string definition;
  };
  // Builds a visible layer around one raw class; the renderer defaults to SIMPLE_RENDERER.
  auto with_class = [](std::string_view label_class, std::string_view renderer = SIMPLE_RENDERER) {
    return R"({"labelVisibility": true, "renderer": )" + std::string(renderer) +
           R"(, "labelClasses": [)" + std::string(label_class) + "]}";
  };
  // A unique-value renderer on S whose only value has an empty fieldValues list, so the domain
  // lookup finds a value with no code.
  const std::string uv_renderer = R"({"type": "CIMUniqueValueRenderer", "fields": ["S"],
      "groups": [{"classes": [{"values": [{"fieldValues": []}]}]}]})";
  // Each case is a member with the wrong JSON kind for a place `labels` reads, or a null where an
  // object or text is needed; the last three are malformed renderer values met only while building
  // a domain lookup.
  const Case cases[] = {
      {"labelClasses not a list", R"({"labelVisibility": true, "renderer": {},
          "labelClasses": {"expression": "$feature.A"}})"},
      {"labelClasses null", R"({"labelVisibility": true, "renderer": {}, "labelClasses": null})"},
      {"class not an object", with_class("5")},
      {"expression not text", with_class(R"({"expression": 5})")},
      {"expression null", with_class(R"({"expression": null})")},
      {"filtered class name not text",
       with_class(R"({"expression": "$feature.A", "whereClause": "A > 1", "name": 7})")},
      {"textSymbol null", with_class(R"({"expression": "$feature.A", "textSymbol": null})")},
      {"text symbol null",
       with_class(R"({"expression": "$feature.A", "textSymbol": {"symbol": null}})")},
      {"placement null", with_class(R"({"expression": "$feature.A",
          "maplexLabelPlacementProperties": null})")},
      {"placement not an object", with_class(R"({"expression": "$feature.A",
          "maplexLabelPlacementProperties": []})")},
      {"fontStyleName not text", with_class(field_class(R"("fontStyleName": 1)", ""))},
      {"height not a number", with_class(field_class(R"("height": "10")", ""))},
      {"height null", with_class(field_class(R"("height": null)", ""))},
      {"haloSize not a number", with_class(field_class(R"("haloSize": "1")", ""))},
      {"glyph layer without type",
       with_class(field_class(R"("symbol": {"symbolLayers": [{}]})", ""))},
      {"glyph layer not an object",
       with_class(field_class(R"("symbol": {"symbolLayers": [1]})", ""))},
      {"glyph symbol null", with_class(field_class(R"("symbol": null)", ""))},
      {"line offset not a number",
       with_class(field_class("", R"("featureType": "Line", "primaryOffset": "2")"))},
      {"point offset not a number",
       with_class(field_class("", R"("featureType": "Point", "primaryOffset": null)"))},
      {"linePlacementMethod not text",
       with_class(field_class("", R"("featureType": "Line", "linePlacementMethod": 3)"))},
      {"canOverrunFeature a list",
       with_class(field_class("", R"("featureType": "Line", "canOverrunFeature": [])"))},
      {"zone priorities not an object",
       with_class(field_class("", R"("featureType": "Point", "pointPlacementMethod": "AroundPoint",
          "enablePointPlacementPriorities": true, "pointExternalZonePriorities": null)"))},
      {"domain value with an empty fieldValues list",
       with_class(R"j({"expression": "DomainName($feature, 'S')"})j", uv_renderer)},
      {"domain value whose fieldValues is not a list",
       with_class(
           R"j({"expression": "DomainName($feature, 'S')"})j",
           R"({"fields": ["S"], "groups": [{"classes": [{"values": [{"fieldValues": "A"}]}]}]})")},
      {"domain label a list", with_class(R"j({"expression": "DomainName($feature, 'S')"})j",
                                         R"({"fields": ["S"], "groups": [{"classes": [{"label": [],
                      "values": [{"fieldValues": [1]}]}]}]})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Only that CimError is thrown is checked; the thrown message and any warnings raised before
    // it are not.
    EXPECT_THROW(label_definition(parse_json(c.definition)), CimError);
  }
}

TEST(Labels, MembersNotComputedWithAreNotChecked) {
  // An offset of a polygon class and zone priorities that are not enabled are never read.
  Labelled out = label(field_class(R"("haloSize": false)",
                                   R"("featureType": "Polygon", "primaryOffset": "x",
                                      "pointExternalZonePriorities": 5, "labelBuffer": "x",
                                      "linePlacementMethod": 1)"));
  // The run reaches a written rule, which shows none of those members made `labels` throw.
  EXPECT_EQ(out.rules(), 1u);
}

TEST(PointMarkerSize, LargestFiniteMarkerSizeWithItsKind) {
  struct Case {
    const char* renderer;
    const char* size;
    bool real;
  };
  // Only CIMVectorMarker, CIMCharacterMarker and CIMPictureMarker sizes count; fills and 3D
  // markers are skipped. Sizes are found in the symbol, in groups' classes, in defaultSymbol, in
  // breaks' nested symbols, inside markerGraphics and in a bare layer list. NaN, Infinity, text,
  // null and missing sizes are skipped, and an empty search gives the integer 0.
  const Case cases[] = {
      {"{}", "0", false},
      {R"({"symbol": {"symbolLayers": [{"type": "CIMSolidFill", "size": 9}]}})", "0", false},
      {R"({"symbol": {"symbolLayers": [{"type": "CIMVectorMarker", "size": 6}]}})", "6", false},
      {R"({"groups": [{"classes": [
          {"symbol": {"symbolLayers": [{"type": "CIMCharacterMarker", "size": 8}]}},
          {"symbol": {"symbolLayers": [{"type": "CIMPictureMarker", "size": 7.5}]}}]}],
          "defaultSymbol": {"symbolLayers": [{"type": "CIMVectorMarker", "size": 8.25}]}})",
       "8.25", true},
      {R"({"symbol": {"symbolLayers": [{"type": "CIMglTFMarker3D", "size": 50},
          {"type": "CIMVectorMarker", "size": 3}]}})",
       "3", false},
      {R"([{"type": "CIMVectorMarker", "size": NaN}, {"type": "CIMVectorMarker",
          "size": Infinity}, {"type": "CIMVectorMarker", "size": "12"},
          {"type": "CIMVectorMarker", "size": null}, {"type": "CIMVectorMarker"}])",
       "0", false},
      {R"({"type": "CIMVectorMarker", "size": 4, "markerGraphics": [{"symbol":
          {"symbolLayers": [{"type": "CIMVectorMarker", "size": 10}]}}]})",
       "10", false},
      {R"([{"type": "CIMVectorMarker", "size": 6.0}, {"type": "CIMVectorMarker", "size": 6}])",
       "6.0", true},
      {R"([{"type": "CIMVectorMarker", "size": 6}, {"type": "CIMVectorMarker", "size": 6.0}])", "6",
       false},
      {R"([{"type": "CIMVectorMarker", "size": -3}])", "-3", false},
      {R"([{"type": "CIMVectorMarker", "size": true}])", "1", false},
      {R"([{"type": "CIMVectorMarker", "size": 9007199254740992.0},
          {"type": "CIMVectorMarker", "size": 9007199254740993}])",
       "9007199254740993", false},
      {R"({"breaks": [{"symbol": {"symbol": {"symbolLayers": [{"type": "CIMSolidStroke"},
          {"type": "CIMVectorMarker", "size": 12, "markerPlacement": {}}]}}}]})",
       "12", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    json::Value size = point_marker_size(parse_json(c.renderer));
    // The text shows the kind as well, since a real always keeps its ".0".
    EXPECT_EQ(text::number_text(size), c.size);
    // Checked separately because a whole-number real and an integer can both print without a
    // fraction only when the kind differs.
    EXPECT_EQ(size.is_real(), c.real);
  }
}

}  // namespace
}  // namespace stylvane::sld
