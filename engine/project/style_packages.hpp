#pragma once

#include <span>

#include "converter.hpp"
#include "sld/context.hpp"

namespace stylvane::project {

/// Writes, through the run's batch, one style package "{key}.zip" into the output folder's
/// PACKAGE_FOLDER for every document that `entries` (the entries that this run made) name:
/// a flat archive of the document, as the run wrote it, and the local graphics it refers
/// to, with the same rules for what may go in as the run's own package. A document that
/// cannot be read back, or whose package would hold a file time that the format cannot
/// store, gets no package, and every entry that names it a warning that says so. A graphic
/// that two packages hold is named in a warning of the entries of both. Throws
/// std::filesystem::filesystem_error.
void write_style_packages(sld::RunContext& run, std::span<ManifestEntry> entries);

}  // namespace stylvane::project
