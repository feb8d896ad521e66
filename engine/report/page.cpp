/*
 * Builds the self-contained HTML conversion report from a manifest and writes it through the run's
 * batch. A Page appends to one output string in a fixed order: the header with counts, the table
 * of contents, one section per manifest entry with its legend table, then the font table. Legend
 * rows both draw swatches, whose graphic sizes come through a per-page cache, and collect the font
 * families that the final table lists, so the font table must follow every section. RunSources
 * supplies files, preferring what this run's batch wrote over what already sits in the output
 * folder.
 */
#include "report/page.hpp"

#include <algorithm>
#include <ctime>
#include <exception>
#include <map>
#include <utility>

#include "files.hpp"
#include "images/decode.hpp"
#include "output_folder.hpp"
#include "report/elements.hpp"
#include "report/legend.hpp"
#include "report/markup.hpp"
#include "report/swatches.hpp"
#include "sld/context.hpp"
#include "xml/parser.hpp"

namespace stylvane::report {
namespace {

// Where a graphic file's natural size cannot be read (a damaged picture), it is shown at this
// size, as a browser shows an image it cannot draw.
constexpr GraphicSize UNKNOWN_SIZE{16, 16};

// The status that the window shows in green; every other one needs review (orange).
constexpr std::string_view CONVERTED = "converted";

// Embedded in the page's style element so the report needs no other file; the class names here
// match those the page writes, such as status converted and review, unreadable, installed and
// missing.
constexpr std::string_view STYLE = R"(
body { margin: 0; font: 14px/1.45 'DejaVu Sans', 'Segoe UI', Arial, sans-serif; color: #183642; background: #f2f6f7; }
header { background: #0b2935; color: #ffffff; padding: 20px 26px 22px; }
header .brand { margin: 0; color: #73ddd2; font-size: 10px; font-weight: 700; letter-spacing: 2px; }
header h1 { margin: 2px 0 10px; font-size: 23px; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 2px 14px; margin: 0 0 12px; color: #bdd6db; }
dl.facts dt { font-weight: 700; color: #ffffff; }
dl.facts dd, dl.entry dd { margin: 0; overflow-wrap: anywhere; }
ul.counts { display: flex; flex-wrap: wrap; gap: 10px; list-style: none; margin: 0; padding: 0; }
ul.counts li { background: #173d49; border-radius: 6px; padding: 5px 12px; }
ul.counts strong { font-size: 17px; margin-right: 4px; }
main { padding: 18px 26px 30px; max-width: 1200px; }
nav ol { columns: 3 220px; margin: 6px 0 0; }
section { background: #ffffff; border: 1px solid #d3e0e2; border-radius: 10px; margin: 16px 0; padding: 6px 20px 16px; }
h2 { font-size: 17px; margin: 12px 0 8px; }
.status { font-size: 12px; font-weight: 700; border-radius: 10px; padding: 1px 9px; margin-left: 8px; vertical-align: middle; }
.status.converted { color: #16744a; background: #e3f4ea; }
.status.review { color: #a35412; background: #fbeee2; }
dl.entry { display: grid; grid-template-columns: max-content 1fr; gap: 2px 14px; margin: 0 0 8px; }
dl.entry dt { font-weight: 700; color: #42616d; }
ul.warnings { margin: 4px 0 10px; padding-left: 20px; color: #a35412; }
.quiet { color: #7a969f; font-style: italic; }
table { border-collapse: collapse; width: 100%; margin-top: 8px; }
th { text-align: left; color: #dff4f2; background: #173d49; padding: 6px 10px; font-size: 12px; }
td { border-top: 1px solid #e3ecee; padding: 5px 10px; vertical-align: middle; overflow-wrap: break-word; }
tr.style th { background: #dceced; color: #193d49; }
td.swatch { width: 160px; }
td.swatch svg { display: block; background: #ffffff; border: 1px solid #e3ecee; }
td.filter code { font-family: 'DejaVu Sans Mono', monospace; font-size: 12px; color: #244653; }
.label { color: #42616d; font-size: 12px; }
tr.unreadable td { color: #a35412; }
td.installed { color: #16744a; }
td.missing { color: #a35412; font-weight: 700; }
)";

// Formats the time in UTC through gmtime_r and strftime; strftime returns 0 when the text does not
// fit the 64-byte buffer, which yields an empty string.
std::string utc_text(std::chrono::system_clock::time_point time, const char* format) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char buffer[64];
  std::size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
  return std::string(buffer, length);
}

// Returns null when the entry is not an object, lacks the key, or holds a non-text value there;
// callers turn that null into an empty string or a default.
const std::string* member_text(const ManifestEntry& entry, std::string_view key) {
  const json::Value* value = entry.is_object() ? entry.find(key) : nullptr;
  return value != nullptr && value->is_text() ? &value->text() : nullptr;
}

// The status as the window shows it: an entry without one counts as converted.
std::string status_of(const ManifestEntry& entry) {
  const std::string* status = member_text(entry, "status");
  return status != nullptr ? *status : std::string(CONVERTED);
}

// Non-text items of the list are skipped, and a missing or non-array "warnings" member gives an
// empty list.
std::vector<std::string> warnings_of(const ManifestEntry& entry) {
  std::vector<std::string> warnings;
  const json::Value* list = entry.is_object() ? entry.find("warnings") : nullptr;
  if (list == nullptr || !list->is_array()) return warnings;
  for (const json::Value& warning : list->array()) {
    if (warning.is_text()) warnings.push_back(warning.text());
  }
  return warnings;
}

void status_badge(std::string& out, const std::string& status) {
  out += "<span";
  // Any status other than exactly "converted" gets the orange review class, while its own text is
  // still shown.
  append_attribute(out, "class", status == CONVERTED ? "status converted" : "status review");
  out += '>';
  append_text(out, status);
  out += "</span>";
}

// The natural size of a graphic file: an SVG drawing's view box (or its width and height),
// a picture's pixels.
GraphicSize graphic_size(const std::string& bytes) {
  // Content whose first non-whitespace byte is '<' is taken as SVG; anything else goes to the
  // picture header reader.
  std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && bytes[first] == '<') {
    try {
      xml::Document document = xml::parse_document(bytes);
      const xml::Element& root = document.root();
      if (const std::string* box = root.attribute({}, "viewBox")) {
        std::vector<double> values;
        std::string_view rest = *box;
        // Splits on single spaces or commas and keeps only tokens that parse as numbers: "0 0 24
        // 16" gives width 24 and height 16. A box that does not yield exactly four numbers with a
        // positive width and height falls through to the width and height attributes.
        while (!rest.empty()) {
          std::size_t end = rest.find_first_of(" ,");
          if (std::optional<double> value = number_value(rest.substr(0, end))) {
            values.push_back(*value);
          }
          rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        if (values.size() == 4 && values[2] > 0 && values[3] > 0) return {values[2], values[3]};
      }
      const std::string* width = root.attribute({}, "width");
      const std::string* height = root.attribute({}, "height");
      double w = width != nullptr ? number_value(*width).value_or(0) : 0;
      double h = height != nullptr ? number_value(*height).value_or(0) : 0;
      if (w > 0 && h > 0) return {w, h};
    } catch (const xml::ParseError&) {
    }
    // An XML parse error, or no usable box or size, gives the fallback size rather than an error.
    return UNKNOWN_SIZE;
  }
  try {
    images::Header header = images::read_header(bytes);
    if (header.size.width > 0 && header.size.height > 0) {
      return {static_cast<double>(header.size.width), static_cast<double>(header.size.height)};
    }
  } catch (const images::ImageError&) {
  }
  return UNKNOWN_SIZE;
}

// One page in the making.
class Page {
 public:
  // Swatch graphic lookups go through graphic(), so each referenced file is read and measured at
  // most once per page.
  Page(const Manifest& manifest, const RunFacts& facts, ReportSources& sources)
      : manifest_(manifest),
        facts_(facts),
        sources_(sources),
        swatches_([this](std::string_view name) { return graphic(name); }) {}

  // Sections run before fonts() because row() fills fonts_ while drawing legends; out_ is moved
  // out at the end, leaving it without the page.
  std::string text() {
    head();
    out_ += "<main>\n";
    contents();
    for (std::size_t i = 0; i < manifest_.size(); ++i) section(i);
    fonts();
    out_ += "</main>\n</body>\n</html>\n";
    return std::move(out_);
  }

 private:
  void head() {
    // A status other than the three counted names adds to no count; warnings add up across all
    // entries, and exactly one gives the singular label.
    std::size_t converted = 0, unsupported = 0, skipped = 0, warnings = 0;
    for (const ManifestEntry& entry : manifest_) {
      std::string status = status_of(entry);
      converted += status == CONVERTED;
      unsupported += status == "unsupported";
      skipped += status == "skipped";
      warnings += warnings_of(entry).size();
    }
    out_ += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n";
    out_ += "<meta charset=\"utf-8\" />\n";
    out_ += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n";
    out_ += "<title>Conversion report: ";
    append_text(out_, facts_.source);
    out_ += "</title>\n<style>";
    out_ += STYLE;
    out_ += "</style>\n</head>\n<body>\n<header>\n<p class=\"brand\">STYLVANE</p>\n";
    out_ += "<h1>Conversion report</h1>\n<dl class=\"facts\">\n<dt>Source</dt><dd>";
    append_text(out_, facts_.source);
    out_ += "</dd>\n<dt>Run</dt><dd><time";
    append_attribute(out_, "datetime", utc_text(facts_.time, "%Y-%m-%dT%H:%M:%SZ"));
    out_ += '>';
    append_text(out_, utc_text(facts_.time, "%Y-%m-%d %H:%M:%S UTC"));
    out_ += "</time></dd>\n<dt>Extensions</dt><dd>";
    std::string names;
    // Names are joined with ", "; with no extensions the cell reads "none".
    for (std::string_view name : facts_.extensions) {
      names += std::string(names.empty() ? "" : ", ") + std::string(name);
    }
    append_text(out_, names.empty() ? "none" : names);
    out_ += "</dd>\n</dl>\n<ul class=\"counts\">\n";
    count(converted, "converted");
    count(unsupported, "unsupported");
    count(skipped, "skipped");
    count(warnings, warnings == 1 ? "warning" : "warnings");
    out_ += "</ul>\n</header>\n";
  }

  void count(std::size_t number, std::string_view what) {
    out_ += "<li><strong>" + std::to_string(number) + "</strong> " + std::string(what) + "</li>\n";
  }

  void contents() {
    out_ += "<nav>\n<h2>Layers</h2>\n<ol>\n";
    for (std::size_t i = 0; i < manifest_.size(); ++i) {
      out_ += "<li><a";
      // Links are numbered from 1, matching the ids that section() gives, so entry 0 links to
      // "#layer-1".
      append_attribute(out_, "href", "#layer-" + std::to_string(i + 1));
      out_ += '>';
      const std::string* dataset = member_text(manifest_[i], "dataset");
      append_text(out_, dataset != nullptr ? *dataset : std::string());
      out_ += "</a>";
      status_badge(out_, status_of(manifest_[i]));
      out_ += "</li>\n";
    }
    out_ += "</ol>\n<p><a href=\"#fonts\">Fonts the server needs</a></p>\n</nav>\n";
  }

  void section(std::size_t index) {
    const ManifestEntry& entry = manifest_[index];
    const std::string* dataset = member_text(entry, "dataset");
    const std::string* file = member_text(entry, "file");
    const std::string* origin = member_text(entry, "origin");
    out_ += "<section class=\"layer\"";
    append_attribute(out_, "id", "layer-" + std::to_string(index + 1));
    out_ += ">\n<h2>";
    append_text(out_, dataset != nullptr ? *dataset : std::string());
    status_badge(out_, status_of(entry));
    out_ += "</h2>\n<dl class=\"entry\">\n<dt>Document</dt><dd>";
    // A missing or empty "file" shows "none" and skips the legend. A name that is not a bare file
    // name, such as "a/b.sld", is shown as text rather than a link; RunSources returns nothing for
    // such names, so its legend reports it as not in the output folder.
    bool has_file = file != nullptr && !file->empty();
    if (!has_file) {
      out_ += "<span class=\"quiet\">none</span>";
    } else if (is_local_reference(*file)) {
      out_ += "<a";
      append_attribute(out_, "href", local_url(*file));
      out_ += '>';
      append_text(out_, *file);
      out_ += "</a>";
    } else {
      append_text(out_, *file);
    }
    out_ += "</dd>\n<dt>Origin</dt><dd>";
    append_text(out_, origin != nullptr ? *origin : std::string());
    out_ += "</dd>\n</dl>\n";
    std::vector<std::string> warnings = warnings_of(entry);
    if (warnings.empty()) {
      out_ += "<p class=\"quiet\">No warnings.</p>\n";
    } else {
      out_ += "<ul class=\"warnings\">\n";
      for (const std::string& warning : warnings) {
        out_ += "<li>";
        append_text(out_, warning);
        out_ += "</li>\n";
      }
      out_ += "</ul>\n";
    }
    // The dataset is passed down so each font the legend finds is credited to this layer.
    if (has_file) legend(*file, dataset != nullptr ? *dataset : std::string());
    out_ += "</section>\n";
  }

  void legend(const std::string& file, const std::string& dataset) {
    out_ +=
        "<table class=\"legend\">\n<thead><tr><th>Symbol</th><th>Rule</th><th>Filter</th>"
        "<th>Scales</th></tr></thead>\n<tbody>\n";
    // A read failure keeps the exception's message as the problem, and an absent file gets its own
    // wording. A parse failure overwrites it, so the row names whichever step failed.
    std::optional<std::string> bytes;
    std::string problem;
    try {
      bytes = sources_.file(file);
      if (!bytes) problem = "it is not in the output folder";
    } catch (const std::exception& error) {
      problem = error.what();
    }
    std::optional<xml::Document> document;
    if (bytes) {
      try {
        document.emplace(xml::parse_document(*bytes, file));
      } catch (const std::exception& error) {
        problem = error.what();
      }
    }
    if (!document) {
      out_ += "<tr class=\"unreadable\"><td colspan=\"4\">";
      append_text(out_, "The document " + file + " could not be read: " + problem);
      out_ += "</td></tr>\n</tbody>\n</table>\n";
      return;
    }
    std::vector<LegendStyle> styles = read_legend(document->root());
    for (std::size_t s = 0; s < styles.size(); ++s) {
      // Headings appear only with two or more styles: the second of three, titled "Roads", reads
      // "Feature type style 2 of 3: Roads".
      if (styles.size() > 1) {
        out_ += "<tr class=\"style\"><th colspan=\"4\">";
        append_text(out_, "Feature type style " + std::to_string(s + 1) + " of " +
                              std::to_string(styles.size()) +
                              (styles[s].title.empty() ? "" : ": " + styles[s].title));
        out_ += "</th></tr>\n";
      }
      for (const LegendRule& rule : styles[s].rules) row(rule, dataset);
    }
    // Placed after the loop, the no-rules row appears only when no style was read; styles that
    // hold no rules add no rows.
    if (styles.empty()) {
      out_ += "<tr><td colspan=\"4\" class=\"quiet\">The document has no rules.</td></tr>\n";
    }
    out_ += "</tbody>\n</table>\n";
  }

  void row(const LegendRule& rule, const std::string& dataset) {
    out_ += "<tr class=\"rule\"><td class=\"swatch\">";
    swatches_.draw(out_, *rule.rule);
    out_ += "</td><td>";
    if (rule.title.empty()) {
      out_ += "<span class=\"quiet\">untitled</span>";
    } else {
      append_text(out_, rule.title);
    }
    if (!rule.label.empty()) {
      out_ += "<div class=\"label\">";
      append_text(out_, "Label: " + rule.label);
      out_ += "</div>";
    }
    out_ += "</td><td class=\"filter\">";
    if (rule.filter.empty()) {
      out_ += "<span class=\"quiet\">every feature</span>";
    } else {
      out_ += "<code>";
      append_text(out_, rule.filter);
      out_ += "</code>";
    }
    out_ += "</td><td>";
    append_text(out_, rule.scales);
    out_ += "</td></tr>\n";
    // try_emplace offers the next free slot of fonts_ as the index, so a family seen for the first
    // time gets a new entry in order of first use, and one seen before reuses its slot. The key is
    // copied into font_index_ before the family is moved into fonts_, and each dataset is listed
    // once per family, even when several rules use it.
    for (std::string& family : rule_fonts(*rule.rule)) {
      auto [place, added] = font_index_.try_emplace(family, fonts_.size());
      if (added) fonts_.push_back({std::move(family), {}});
      std::vector<std::string>& layers = fonts_[place->second].second;
      if (std::find(layers.begin(), layers.end(), dataset) == layers.end()) {
        layers.push_back(dataset);
      }
    }
  }

  void fonts() {
    out_ += "<section id=\"fonts\">\n<h2>Fonts the server needs</h2>\n";
    if (fonts_.empty()) {
      out_ += "<p class=\"quiet\">The documents name no font.</p>\n</section>\n";
      return;
    }
    out_ +=
        "<p>A map server draws text and font marks of a font that it lacks with another "
        "font, without a warning: these fonts must be installed there.</p>\n";
    out_ +=
        "<table class=\"fonts\">\n<thead><tr><th>Font family</th><th>Used by</th>"
        "<th>Here</th></tr></thead>\n<tbody>\n";
    for (const auto& [family, layers] : fonts_) {
      out_ += "<tr><td";
      // The family cell is styled in that family itself, with sans-serif as the fallback, so the
      // reader sees the name in that font where the browser has it.
      append_attribute(out_, "style", "font-family: " + css_font_families({family}));
      out_ += '>';
      append_text(out_, family);
      out_ += "</td><td>";
      std::string users;
      for (const std::string& layer : layers) users += (users.empty() ? "" : ", ") + layer;
      append_text(out_, users);
      sld::FontPlace place = sources_.font(family);
      // MISSING is marked as not installed; FONT_FOLDER and any other place are marked as
      // installed, the first naming the font folder.
      out_ += place == sld::FontPlace::MISSING ? "</td><td class=\"missing\">not installed"
              : place == sld::FontPlace::FONT_FOLDER
                  ? "</td><td class=\"installed\">in the font folder"
                  : "</td><td class=\"installed\">installed";
      out_ += "</td></tr>\n";
    }
    out_ += "</tbody>\n</table>\n</section>\n";
  }

  // Caches every outcome, including an absent file. A filesystem error counts as absent, so the
  // swatch shows its graphic as refused instead of failing the report.
  std::optional<GraphicSize> graphic(std::string_view name) {
    auto known = graphics_.find(name);
    if (known != graphics_.end()) return known->second;
    std::optional<GraphicSize> size;
    try {
      if (std::optional<std::string> bytes = sources_.file(name)) size = graphic_size(*bytes);
    } catch (const std::filesystem::filesystem_error&) {
    }
    graphics_.emplace(std::string(name), size);
    return size;
  }

  const Manifest& manifest_;
  const RunFacts& facts_;
  ReportSources& sources_;
  SwatchPainter swatches_;
  std::string out_;
  // Keyed with std::less<> so a std::string_view name can be looked up without building a string.
  std::map<std::string, std::optional<GraphicSize>, std::less<>> graphics_;
  // Every font family in order of first use, with the layers that use it.
  std::vector<std::pair<std::string, std::vector<std::string>>> fonts_;
  // Maps a font family to its index in fonts_.
  std::map<std::string, std::size_t, std::less<>> font_index_;
};

// The files of a run: those it wrote, from its batch; those of earlier runs, from the folder.
class RunSources final : public ReportSources {
 public:
  // The folder path is resolved once, at construction, and reused for every lookup.
  explicit RunSources(sld::RunContext& run) : run_(run), folder_(resolved_path(run.output())) {}

  // Refuses names that are not bare file names before any lookup. The batch is asked first, so a
  // file this run wrote and has not yet committed wins over an older copy in the folder.
  std::optional<std::string> file(std::string_view name) override {
    if (!is_local_reference(name)) return std::nullopt;
    if (std::optional<std::string> bytes = run_.batch().read_back(run_.output() / name)) {
      return bytes;
    }
    if (std::optional<std::filesystem::path> location = file_in_folder(folder_, name)) {
      return read_file(*location);
    }
    return std::nullopt;
  }

  sld::FontPlace font(std::string_view family) override { return run_.fonts().place(family); }

 private:
  sld::RunContext& run_;
  std::filesystem::path folder_;
};

}  // namespace

// A fresh Page per call, so its caches and font list never carry over between reports.
std::string report_page(const Manifest& manifest, const RunFacts& facts, ReportSources& sources) {
  return Page(manifest, facts, sources).text();
}

void write_report(sld::RunContext& run, const Manifest& manifest, const RunFacts& facts) {
  RunSources sources(run);
  // The page is built from its sources before the write, so every read-back happens while the
  // batch still holds this run's files.
  run.batch().write(run.output() / REPORT_FILE, report_page(manifest, facts, sources));
}

}  // namespace stylvane::report
