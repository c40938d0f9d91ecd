/*
 * Turns a stepping record into the place in a generated circuit where its value lives, and writes
 * stepped model parameters there. FindSteppingTarget picks one lookup by the record's kind; the
 * result carries either a message code or a pointer to a device value, a model with a parameter
 * index, or a definition. SetModelValue uses the index stored in the record and keeps the model,
 * its tolerances and its private copies in step. BinnedModelChanged then tells whether the part's
 * present size calls for another model entry.
 */
#include "engine/analysis/stepping/stepping_lookup.h"

#include <string_view>

#include "catalog/component_type.h"
#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/device_quantities.h"
#include "engine/context/define_table.h"
#include "engine/context/generation_state.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

constexpr std::size_t kMaxParamName = 90;
constexpr int kTypeCurrentSource = 11, kTypeVoltageSource = 30;

std::string UpperParam(std::string_view param) {
  // Names are cut to 90 characters before the uppercase copy is made, so longer names that differ
  // only after that point look the same.
  std::string p(param.substr(0, std::min(param.size(), kMaxParamName)));
  return str_upper_copy(p);
}

bool StartsWithValueDot(std::string_view p) { return p.size() >= 6 && str_equal_nocase(p.substr(0, 6), "VALUE."); }

// The parameter of a model path: its index, or the message saying why not.
void BindModelParameter(SteppingTarget& target, ModelRecord* model, int modelType, const std::string& name) {
  target.model = model;
  target.modelType = modelType;
  target.paramIndex = name.empty() ? -1 : ModelParamIndex(modelType, name);
  // A null model marks the failed binding, while modelType stays set. On success the code is left
  // alone, so callers must set it to 0 before calling.
  if (target.paramIndex < 0) {
    target.model = nullptr;
    target.code = name.empty() ? kMsgStepNoParameter : kMsgStepUnknownParameter;
    return;
  }
  const ModelParameter* record = ModelParamRecord(modelType, target.paramIndex);
  if (record && record->ValueType != kValueNumber) {
    target.model = nullptr;
    target.code = kMsgStepNotNumeric;
  }
}

SteppingTarget FindComponent(CThread& context, const CStepping& record, bool acAnalysis) {
  SteppingTarget target;
  // The code starts as the failure and is cleared once a binding with a device or a model is
  // found, so the early return needs no code of its own.
  target.code = kMsgStepComponentNotFound;
  DrawingItem* part = FindPart(context, record.lookupName, -1);
  const PartBinding* binding = part ? FindPartBinding(context, part) : nullptr;
  if (!binding || (!binding->device && !binding->model)) return target;
  target.code = 0;
  target.part = part;
  ModelRecord* model = binding->model;
  const int modelType = model ? model->modelType : -1;
  std::string param = UpperParam(record.param);
  const int type = binding->typeNumber;
  // A source's plain value is its DC value.
  if ((type == kTypeCurrentSource || type == kTypeVoltageSource) && str_equal_nocase(param, "VALUE"))
    param = "DC.VALUE";
  // Only kit types read "VALUE.X" as model parameter X. For other types the same text goes on to
  // the device quantities, so this test must come before the general ones.
  const bool kit = modelType >= 0 && (ModelTypeRow(modelType).TypeFlags & kTypeKit);
  if (model && kit && StartsWithValueDot(param)) {
    BindModelParameter(target, model, modelType, param.substr(6));
    return target;
  }
  // With a model, a bare name such as "BF" is a model parameter. An empty parameter also goes this
  // way and ends as kMsgStepNoParameter, while "VALUE" and "DC.VALUE" fall through to the device.
  if (model && !str_equal_nocase(param, "VALUE") && !str_equal_nocase(param, "DC.VALUE") &&
      !StartsWithValueDot(param)) {
    BindModelParameter(target, model, modelType, param);
    return target;
  }
  const DeviceQuantity quantity = FindDeviceQuantity(binding->device, type, modelType, param, acAnalysis);
  target.modelType = modelType;
  if (!quantity.value) {
    target.code = kMsgStepQuantityNotFound;
    return target;
  }
  target.value = quantity.value;
  target.given = quantity.given;
  target.needsRegenerate = quantity.needsRegenerate;
  CPassiveValue* passive = PassiveOf(binding->device);
  CLotTolerance* lot = LotToleranceOf(binding->device);
  // The lot tolerance belongs to the passive's main value, so it is attached only when the
  // quantity found is that very field and not another one of the same device.
  if (passive && lot && lot->lotGiven && lot->LotToleranceRecord() && quantity.value == &passive->value)
    target.tolerance = &lot->LotToleranceRecord()->lot;
  return target;
}

SteppingTarget FindModel(CThread& context, const CStepping& record) {
  SteppingTarget target;
  target.code = kMsgStepModelNotFound;
  const std::string& name = record.lookupName;
  // Only the first blank splits the name: "NPN Q1" gives keyword "NPN" and model "Q1". A name
  // without a blank cannot be looked up.
  const std::size_t blank = name.find(' ');
  if (blank == std::string::npos) return target;
  const std::string keyword(str_trim_blanks(std::string_view(name).substr(0, blank)));
  const std::string modelName(str_trim_blanks(std::string_view(name).substr(blank + 1)));
  const int type = ModelTypeIndex(keyword);
  if (type < 0) return target;
  // The search may settle on a sibling type, and parameter indexes belong to a type's own table,
  // so the parameter is bound with foundType and not with the keyword's type.
  int foundType = type;
  ModelRecord* model = FindBoundModelOfKind(context, type, modelName, &foundType);
  if (!model) return target;
  target.code = 0;
  BindModelParameter(target, model, foundType, UpperParam(record.param));
  return target;
}

SteppingTarget FindDefine(CThread& context, const CStepping& record) {
  SteppingTarget target;
  target.code = kMsgStepTargetNotFound;
  CDefineTable* table = context.definitions;
  if (!table) return target;
  int index = -1;
  // The top level's definitions (a function is not a value to step).
  DefineEntry* entry = table->Lookup(record.lookupName, 1, 1, 0, &index);
  if (!entry || entry->IsFunction()) return target;
  target.code = 0;
  target.define = entry;
  // The text as written is preferred; the entry's value stands in when no written text was kept.
  target.defineText = entry->writtenValue.empty() ? entry->value : entry->writtenValue;
  target.needsRegenerate = 1;
  return target;
}

}  // namespace

SteppingTarget FindSteppingTarget(CThread& context, const CStepping& record, bool acAnalysis) {
  // When several kind bits are set, symbolic goes before model and model before component. A
  // record with none of them gets kMsgStepTargetNotFound.
  if (record.flags & kStepSymbolic) return FindDefine(context, record);
  if (record.flags & kStepModel) return FindModel(context, record);
  if (record.flags & kStepComponent) return FindComponent(context, record, acAnalysis);
  SteppingTarget none;
  none.code = kMsgStepTargetNotFound;
  return none;
}

double ModelValueOf(const ModelRecord& model, int paramIndex) {
  // The value as given (the working slot may hold the check's conversion).
  const auto slot = static_cast<std::size_t>(paramIndex);
  return paramIndex >= 0 && slot < model.ModelValues.size() ? ModelReferenceValue(model, paramIndex) : 0;
}

namespace {

void WriteOne(ModelRecord& model, const CStepping& record, double value, std::uint8_t given) {
  // A negative index turns into a huge slot number here, so the size test below rejects it as
  // well.
  const auto slot = static_cast<std::size_t>(record.paramIndex);
  if (slot >= model.ModelValues.size()) return;
  SetModelParameter(model, record.paramIndex, value);
  if (slot < model.ModelGiven.size()) model.ModelGiven[slot] = given;
  // Percentage tolerances follow the stepped value.
  if (model.hasTolerances && model.tolerances && slot < model.tolerances->size()) {
    ToleranceRecord& tolerance = (*model.tolerances)[slot];
    if (tolerance.percent) {
      // A lot of 0 and a dev of -1 are left as they are. Otherwise the width is recomputed from
      // the saved percentage: 5 percent at a value of 200 gives 10.
      if (tolerance.lot != 0) tolerance.lot = record.savedLotPercent * 0.01 * value;
      if (tolerance.dev != -1) tolerance.dev = record.savedDevPercent * 0.01 * value;
    }
  }
}

}  // namespace

int SetModelValue(CThread& context, const CStepping& record, const SteppingBinding& binding, ModelRecord& model,
                  double value, bool check) {
  if (record.paramIndex < 0) return 0;
  // The check runs before the first write, so a refused value leaves the model and its copies as
  // they were.
  if (check &&
      CheckModelParameterValue(nullptr, record.name, {}, {}, record.paramIndex, model.modelType, value, -1) != 0)
    return kErrAlreadyReported;
  // A checked write marks the parameter as set by the program; an unchecked one puts back the
  // given mark saved in the binding.
  const std::uint8_t given = check ? kSetByProgram : static_cast<std::uint8_t>(binding.savedGiven);
  WriteOne(model, record, value, given);
  // The private copies made from this model take the value too.
  for (int t = 0; t < kModelTypeCount; ++t)
    for (CNode* n = context.modelLists[t].head; n; n = n->next) {
      // Copies are found by their sourceModel pointer in the lists of all model types. They get
      // the same value and given mark, but only copies made directly from this model match.
      auto* copy = static_cast<ModelRecord*>(n);
      if (copy != &model && copy->sourceModel == &model) WriteOne(*copy, record, value, given);
    }
  return 0;
}

int BinnedModelChanged(CThread& context, const SteppingBinding& binding) {
  auto* part = static_cast<DrawingItem*>(binding.part);
  const PartBinding* generated = part ? FindPartBinding(context, part) : nullptr;
  if (!generated || !generated->model || !generated->device) return 0;
  const int type = generated->model->modelType;
  double length = 0, width = 0;
  // The binned MOSFET models: BSIM3 (36, 37) and BSIM4 (39, 40).
  if (type != 36 && type != 37 && type != 39 && type != 40) return 0;
  if (!generated->device->DrawnSize(&length, &width)) return 0;
  const int entry = FindBinnedModelForPart(context, part, length, width, nullptr);
  // A negative entry means that no bin was found, which counts as unchanged.
  return entry >= 0 && entry != generated->model->entryIndex ? 1 : 0;
}

}  // namespace orvx
