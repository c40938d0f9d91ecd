/*
 * Reads attributes and models for a part and ties the part to its device. The readers share an
 * error code that the caller passes along: once it is set they do no further work, so several
 * reads can follow one another before a single check.
 */
#include "engine/gen/part_values.h"

#include <cmath>
#include <limits>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {

std::string ReadPartText(CThread& context, DrawingItem* part, std::uint64_t attribute, int* code) {
  if (*code) return {};
  return std::string(str_trim_blanks(GetPartAttribute(context, part, attribute, code)));
}

// A failed read also gives the fallback, so the caller must check the code before using the
// number.
double EvaluateOptionalAttribute(CThread& context, DrawingItem* part, std::uint64_t attribute,
                                 double fallback, int* code) {
  if (ReadPartText(context, part, attribute, code).empty() || *code) return fallback;
  return EvaluatePartAttribute(context, part, attribute, code);
}

ModelRecord* BindModelOfType(CThread& context, DrawingItem* part, int modelType, int* code) {
  if (*code) return nullptr;
  const char* name = GetAttributeText(part, kAttrIdModel);
  ModelRecord* model = nullptr;
  if (name && !str_trim_blanks(name).empty())
    model = FindPartModel(context, part, code);
  else
    model = FindModel(context, part, modelType, -1, false, true, code);
  // Ensures that a null result comes with a code set, so testing either one is enough.
  if (!model && !*code) *code = kErrAlreadyReported;
  return model;
}

double ModelParameterValue(const ModelRecord* model, int index) {
  return model && index >= 0 && static_cast<std::size_t>(index) < model->ModelValues.size()
             ? model->ModelValues[static_cast<std::size_t>(index)]
             : 0.0;
}

void LinkPartAndDevice(CThread& context, DrawingItem* part, CDevice* device) {
  if (!part || !device) return;
  device->part = static_cast<ComponentItem*>(part);
  // Creates the binding if the part has none yet, and otherwise replaces just its device.
  context.generation.partBindings[part].device = device;
}

}  // namespace orvx
