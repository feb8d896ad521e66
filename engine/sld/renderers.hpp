#pragma once

#include "json/value.hpp"
#include "sld/warnings.hpp"

namespace stylvane::sld {

/// Walks a renderer depth-first and warns once per geometric effect type other than dashes
/// ("ArcGIS-only geometry effect is not reproduced: {type}"). Throws CimError for an object
/// whose "type" is present but not text. With `offsets_drawn`, the offsets of strokes that are
/// drawn as line symbolizers (not those inside markers or fills) draw and need no warning.
void note_effects(const json::Value& value, WarningList& warnings, bool offsets_drawn = false);

}  // namespace stylvane::sld
