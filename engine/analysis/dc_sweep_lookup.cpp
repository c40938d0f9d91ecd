// The names a DC sweep variable can give, looked up in the generated
// circuit of a context: a part's swept value, a .PARAM that the circuit's
// generation reads, a model's parameter. The .PARAM's value reaches the
// circuit when it is generated again: the definition table asks for it.
#include "engine/analysis/dc_sweep_lookup.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "catalog/model_types.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/context/dc_sweep_settings.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/generation_state.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kKindResistor = 2, kKindCurrentSource = 11, kKindPulse = 13, kKindUserSource = 16,
              kKindSine = 17, kKindVoltageSource = 30, kKindWavSource = 154;

// The swept .PARAM values of each context, by upper-cased name. A node of
// a std::map keeps its address while others are added, so a cell stays
// valid for the whole run.
struct ParameterCells {
  std::mutex lock;
  std::unordered_map<const CThread*, std::map<std::string, double>> cells;
};
ParameterCells& Parameters() {
  static ParameterCells cells;
  return cells;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  return str_upper_copy(u);
}

double* ComponentCell(CThread& context, const std::string& partName, int* deviceKind) {
  *deviceKind = 0;
  DrawingItem* part = FindPart(context, partName, -1);
  const PartBinding* binding = part ? FindPartBinding(context, part) : nullptr;
  if (!binding || !binding->device) return nullptr;
  *deviceKind = binding->typeNumber;
  CDevice* device = binding->device;
  switch (binding->typeNumber) {
    case kKindResistor:
      if (CPassiveValue* p = PassiveOf(device)) return &p->value;
      return nullptr;
    case kKindCurrentSource:
    case kKindVoltageSource:
      return device->SweptCell(SweptSource::kDc);
    case kKindPulse:
      return device->SweptCell(SweptSource::kPulse);
    case kKindSine:
      return device->SweptCell(SweptSource::kSine);
    case kKindUserSource:
    case kKindWavSource:
      return device->SweptCell(SweptSource::kFile);
    default:
      return nullptr;
  }
}

double* ParameterCell(CThread& context, const std::string& name) {
  CDefineTable* table = context.definitions;
  if (!table) return nullptr;
  int index = -1;
  // A function is no value to sweep.
  DefineEntry* entry = table->Lookup(name, 1, 1, 0, &index);
  if (!entry || entry->IsFunction()) return nullptr;
  ParameterCells& p = Parameters();
  std::lock_guard<std::mutex> hold(p.lock);
  return &p.cells[&context][Upper(name)];
}


double* ModelParameterCell(CThread& context, const std::string& type, const std::string& model,
                           const std::string& parameter, int* foundType, int* error) {
  *error = kMsgSweepNameUnknown;
  int modelType = -1;
  ModelRecord* record = FindBoundModelOfKind(context, ModelTypeIndex(type), model, &modelType);
  *foundType = modelType;
  if (!record) return nullptr;
  const int index = ModelParamIndex(modelType, parameter);
  if (index < 0 || static_cast<std::size_t>(index) >= record->ModelValues.size()) {
    *error = kMsgSweepModelParameter;
    return nullptr;
  }
  *error = 0;
  // The model check starts from the reference values (it converts units in
  // the working slots): the sweep writes the reference value.
  const auto slot = static_cast<std::size_t>(index);
  if (record->ModelSnapshot && slot < record->ModelSnapshot->size()) return &(*record->ModelSnapshot)[slot];
  return &record->ModelValues[slot];
}

// During a DC run a .PARAM named by a sweep variable takes the variable's
// present value, written as "%.17g".
std::optional<std::string> SweptDefinitionValue(CThread* context, std::string_view /*scoped*/,
                                                std::string_view name) {
  if (!context || !context->runPlotDocument || context->runPlotDocument->analysisKind != kAnalysisDC ||
      !context->runPlotDocument->dcCasesRunning)
    return std::nullopt;
  CG2DDoc& doc = *context->runPlotDocument;
  for (int v = 0; v < 2; ++v) {
    if (doc.sweepKind[v] != kSweepParameter || (v == 1 && doc.sweepMethod[1] == kSweepNone)) continue;
    SweepName n;
    if (SplitSweepName(doc.LimitFieldText(v == 0 ? kDCFieldName1 : kDCFieldName2), &n) || n.first != "PARAM" ||
        !str_equal_nocase(n.second, name))
      continue;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", SweepStateOf(doc, *context).value[v]);
    return std::string(text);
  }
  return std::nullopt;
}

}  // namespace

void ApplySweptValueToModel(CG2DDoc& doc, CThread& context, ModelRecord& model, int modelType) {
  for (int v = 0; v < 2; ++v) {
    if (doc.sweepKind[v] != kSweepModelParameter || (v == 1 && doc.sweepMethod[1] == kSweepNone)) continue;
    const int sweptType =
        doc.sweepModelRow[v] >= 0 ? doc.sweepModelRow[v] : ModelTypeIndex(doc.sweepModelType[v]);
    if (sweptType != modelType || !str_equal_nocase(doc.sweepModel[v], model.scopedName)) continue;
    const int index = ModelParamIndex(modelType, doc.sweepParameter[v]);
    if (index < 0 || static_cast<std::size_t>(index) >= model.ModelValues.size()) continue;
    const auto slot = static_cast<std::size_t>(index);
    const std::uint8_t given = slot < model.ModelGiven.size() ? model.ModelGiven[slot] : 0;
    SetModelParameter(model, index, SweepStateOf(doc, context).value[v]);
    if (slot < model.ModelGiven.size()) model.ModelGiven[slot] = given;
  }
}

void InstallDCSweepServices() {
  DCSweepServices& s = DCSweepHooks();
  s.componentCell = ComponentCell;
  s.parameterCell = ParameterCell;
  s.modelParameterCell = ModelParameterCell;
  DefineTableHooks definitions = SetDefineTableHooks({});
  definitions.valueOverride = [previous = definitions.valueOverride](CThread* context, std::string_view scoped,
                                                                     std::string_view name) {
    if (auto value = SweptDefinitionValue(context, scoped, name)) return value;
    return previous ? previous(context, scoped, name) : std::nullopt;
  };
  SetDefineTableHooks(definitions);
  // A model bound while a DC run generates the circuit again keeps the
  // swept value of its parameter.
  ModelBindingHooks binding = SetModelBindingHooks({});
  binding.prepareRun = [previous = binding.prepareRun](CThread& context, ModelRecord& model) {
    if (previous) previous(context, model);
    if (context.runPlotDocument && context.runPlotDocument->analysisKind == kAnalysisDC &&
        context.runPlotDocument->dcCasesRunning)
      ApplySweptValueToModel(*context.runPlotDocument, context, model, model.modelType);
  };
  SetModelBindingHooks(binding);
}

}  // namespace orvx
