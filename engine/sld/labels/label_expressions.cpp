/*
 * Picks the reader for a label expression by its engine name and returns that reader's GeoServer
 * expression, or nothing when the engine is unknown.
 */
#include "sld/labels/label_expressions.hpp"

#include "sld/labels/expressions/arcade.hpp"
#include "sld/labels/expressions/python.hpp"
#include "sld/labels/expressions/reader.hpp"
#include "sld/labels/expressions/vbscript.hpp"

namespace stylvane::sld {

std::optional<LabelNode> label_expression(std::string_view expression, std::string_view engine) {
  // An empty engine name is read as VBScript; names match exactly, letter case counting.
  if (engine.empty() || engine == "VBScript") return expressions::vbscript_label(expression);
  // JScript's labels are the joins that every reader reads.
  if (engine == "JScript") return expressions::ScriptReader(expression, {}).script();
  if (engine == "Python") return expressions::python_label(expression);
  if (engine == "Arcade") return expressions::arcade_label(expression);
  // Any other engine gives nothing, which labels() reports as an unsupported label expression.
  return std::nullopt;
}

}  // namespace stylvane::sld
