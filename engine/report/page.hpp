#pragma once

// The conversion report "report.html": one self-contained page that shows what a run
// wrote, layer by layer, with the legend of every document and the fonts they need.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter.hpp"
#include "sld/symbols/glyphs.hpp"

namespace stylvane::sld {
class RunContext;
}

namespace stylvane::report {

/// The report's file name in the output folder.
inline constexpr std::string_view REPORT_FILE = "report.html";

/// What the head of a report says about its run.
struct RunFacts {
  /// The source's file name.
  std::string source;
  /// When the run started.
  std::chrono::system_clock::time_point time;
  /// The names of the switched-on extensions.
  std::vector<std::string_view> extensions;
};

/// Where a report reads the files of its output folder and learns about fonts.
class ReportSources {
 public:
  virtual ~ReportSources() = default;
  /// The bytes of the file `name` of the output folder, a bare name; none when the folder
  /// holds no such file that may be read. Throws std::filesystem::filesystem_error when it
  /// cannot be read.
  virtual std::optional<std::string> file(std::string_view name) = 0;
  /// Where the font family `family` is found here.
  virtual sld::FontPlace font(std::string_view family) = 0;
};

/// The text of the report of a run that wrote `manifest`: the run's facts and counts, one
/// section per manifest entry in order with the legend of its document, read back from
/// `sources`, and the table of the fonts that the documents use. A document that cannot be
/// read or parsed gets a row that says so. Only the time of the run depends on more than its
/// arguments.
std::string report_page(const Manifest& manifest, const RunFacts& facts, ReportSources& sources);

/// Writes the report of the run `run`, whose manifest is `manifest`, as "report.html" of its
/// output folder through the run's batch, which must not have committed yet: the documents
/// and graphics of the run are read back from the batch, those of earlier runs from the
/// folder. Throws std::filesystem::filesystem_error.
void write_report(sld::RunContext& run, const Manifest& manifest, const RunFacts& facts);

}  // namespace stylvane::report
