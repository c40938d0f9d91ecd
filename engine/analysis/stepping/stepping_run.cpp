#include "engine/analysis/stepping/stepping_run.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/model_reprocess.h"
#include "engine/analysis/stepping/stepping_lookup.h"
#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// Raised while a range is evaluated: the message number and the
// evaluator's text (empty when the number says it all).
struct SteppingError {
  int code;
  std::string text;
};

double Evaluate(const std::string& text, CThread& context, int code) {
  std::string error;
  const double value = EvaluateTextInContext(text.c_str(), &error, &context, -1, 0, 0);
  if (!error.empty() || text.empty()) throw SteppingError{code, error};
  return value;
}

SteppingBinding* BindingOf(CStepping& record, int slot) {
  if (!record.bindings || slot < 0 || slot >= static_cast<int>(record.bindings->size())) return nullptr;
  return &(*record.bindings)[slot];
}

// The name the duplicate check compares: "name.param" or the name alone,
// upper case and whole (two long names that share their first characters
// name different quantities).
std::string DuplicateKey(const CStepping& record) {
  return str_upper_copy(record.param.empty() ? record.name : record.name + "." + record.param);
}

void ReportNamed(CThread& context, const std::string& name, int code) {
  ReportMessage(&context, 0, "tE", name.c_str(), code);
}

int FailedBinding(const CStepping& record) {
  if (record.flags & kStepModel) return kMsgStepModelNotFound;
  if (record.flags & kStepComponent) return kMsgStepComponentNotFound;
  return kMsgStepTargetNotFound;
}

void BindRange(CStepping& record, CThread& context) {
  if (record.methodFlags & kStepList) {
    const int code = record.ParseList(&context);
    if (code) throw SteppingError{code == kErrAlreadyReported ? 0 : code, {}};
    record.fromValue = record.flags & kStepSymbolic ? 0 : record.listValues.front();
    return;
  }
  record.fromValue = Evaluate(record.fromText, context, kMsgBadStepFrom);
  record.toValue = Evaluate(record.toText, context, kMsgBadStepTo);
  const double step = Evaluate(record.stepText, context, kMsgBadStepValue);
  const bool logarithmic = (record.methodFlags & kStepLinear) == 0;
  // A log range is checked with the factor as typed: once limited, a range
  // across zero would show as a negative factor instead of its own error.
  if (logarithmic) {
    if (const int code = CheckLogStep(record.fromValue, record.toValue, step)) throw SteppingError{code, {}};
  }
  record.stepValue = LimitStep(record.fromValue, record.toValue, step, logarithmic);
  if (!logarithmic && record.stepValue == 0 && record.toValue != record.fromValue)
    throw SteppingError{kMsgBadStepValue, {}};
}

}  // namespace

SteppingServices& SteppingHooks() {
  static SteppingServices services;
  return services;
}

SteppingListHooks& SteppingLists() {
  static SteppingListHooks hooks;
  return hooks;
}

bool WorstCaseDialogOpen() { return SteppingLists().worstCase && SteppingLists().worstCase(); }

bool WorstCaseRunning() { return SteppingLists().worstCaseRun && SteppingLists().worstCaseRun(); }

int SetupStepValue(CStepping& record, CThread& context, int slot, bool report, bool acAnalysis, bool keep) {
  record.lastResult = 0;
  if (slot < 0) return 0;
  try {
    if (!record.bindings) record.bindings = std::make_shared<std::vector<SteppingBinding>>();
    if (static_cast<int>(record.bindings->size()) <= slot) record.bindings->resize(slot + 1);
  } catch (const std::bad_alloc&) {
    return record.lastResult = kErrOutOfMemory;
  }
  const SteppingBinding previous = (*record.bindings)[slot];
  (*record.bindings)[slot] = SteppingBinding();
  if (keep && record.bound) {
    // The values written so far stay with the binding.
    SteppingBinding& kept = (*record.bindings)[slot];
    kept.savedGiven = previous.savedGiven;
    kept.applied = previous.applied;
    kept.appliedIndex = previous.appliedIndex;
  } else {
    keep = false;
    record.Unbind();
  }
  if (!(record.flags & kStepOn)) return record.bound = 0;
  record.lookupName = str_upper_copy(record.name);
  if (record.lookupName.empty()) return 0;
  if (record.flags & kStepVariable) return 0;  // the temperature list of the analysis steps it

  int result = 0;
  SteppingBinding& binding = (*record.bindings)[slot];
  SteppingTarget target;
  if (record.flags & kSteppingFundamental)
    target.value = &context.distortionFrequency;  // the context's own quantity
  else if (record.flags & kSteppingLoopGain)
    target.value = &context.loopGain.value;  // the injection mode of a stability case
  else
    target = SteppingHooks().findTarget ? SteppingHooks().findTarget(context, record)
                                        : FindSteppingTarget(context, record, acAnalysis);
  record.bound = 0;
  binding.part = target.part;
  if (target.value || target.model || target.define) {
    record.bound = 1;
    record.multiplicity = target.multiplicity;
    record.modelType = target.modelType;
    record.paramIndex = target.paramIndex;
    record.needsRegenerate = target.needsRegenerate || (record.flags & kStepSymbolic) != 0;
    if (target.value) {
      binding.target = target.value;
      // A worst-case run spreads its Monte Carlo draws by its own applied
      // tolerance; other runs leave the part's tolerance alone.
      binding.tolerance = WorstCaseRunning() ? target.tolerance : nullptr;
      binding.given =
          target.given ? target.given : GivenFlagRef{target.givenFlag, target.givenFlag ? 4 : 0, 0xffffffffu};
      if (!keep) binding.savedGiven = binding.given.Get();
      record.directTarget = 1;
    } else if (target.model) {
      binding.target = target.model;
      record.directTarget = 0;
      if (!keep) record.modelName = target.model->scopedName;
    } else {
      binding.define = target.define;
      if (!keep) record.defineText = target.defineText;
    }
    if (record.needsRegenerate) context.regenerateFlag = 1;
  } else if (target.code) {
    result = target.code;
    if (report) {
      if (target.code == kMsgStepQuantityNotFound)
        ReportMessage(&context, 0, "E", target.code, record.param.c_str(), record.name.c_str());
      else
        ReportNamed(context, record.name, target.code);
      result = kErrAlreadyReported;
    }
  }
  if (keep) return record.lastResult = result;
  record.methodFlags = record.flags & kSteppingMethodMask;
  if (result == 0) {
    try {
      BindRange(record, context);
      if (!record.bound) throw SteppingError{FailedBinding(record), "\x01"};
    } catch (const SteppingError& e) {
      record.bound = 0;
      if (e.code == 0) {
        result = kErrAlreadyReported;  // the list reader has reported it
      } else if (!report) {
        result = e.code;
      } else {
        if (e.text == "\x01")
          ReportNamed(context, record.name, e.code);
        else if (e.text.empty())
          ReportMessage(&context, 0, "E", e.code);
        else
          ReportText(&context, 0, "%s\n%s", LoadStringAlloc(e.code).c_str(), e.text.c_str());
        result = kErrAlreadyReported;
      }
    }
  } else {
    record.bound = 0;
  }
  return record.lastResult = result;
}

namespace {

// The value of a .define record's list text (symbolic lists keep texts).
double SymbolicValue(CThread& context, const std::string& text) {
  std::string error;
  const double value = EvaluateTextInContext(text.c_str(), &error, &context, -1, 0, 0);
  return error.empty() ? value : 0;
}

}  // namespace

int ApplyStepOperation(CStepping& record, CThread& context, int slot, int operation, bool advance) {
  if (!record.bound) return 0;
  SteppingBinding* binding = BindingOf(record, slot);
  if (!binding) return 0;
  const bool symbolic = binding->define != nullptr && !binding->target;
  if (!symbolic && !binding->target) return 0;
  double* direct = record.directTarget ? static_cast<double*>(binding->target) : nullptr;
  ModelRecord* model =
      !record.directTarget && !symbolic ? static_cast<ModelRecord*>(binding->target) : nullptr;
  const auto current = [&]() -> double {
    if (direct) return *direct;
    if (model) return ModelValueOf(*model, record.paramIndex);
    return binding->applied;
  };
  // Writes a value; the model path checks it first (check set).
  const auto write = [&](double value, bool check) -> int {
    const double old = current();
    if (direct) {
      *direct = value;
      if (binding->tolerance) *binding->tolerance = record.appliedTolerance;
      binding->given.Set(1);
    } else if (model) {
      if (const int code = SetModelValue(context, record, *binding, *model, value, check)) return code;
    } else if (binding->tolerance) {
      *binding->tolerance = record.appliedTolerance;
    }
    if (record.paramIndex >= 0 && NeedsModelReprocess(record.modelType, record.paramIndex, 0, value, old))
      binding->changed = 1;
    return 0;
  };
  const auto listValue = [&](int index) {
    if (index < 0 || index >= record.ListCount()) return record.currentValue;
    return symbolic ? SymbolicValue(context, record.listTexts[index]) : record.listValues[index];
  };
  switch (operation) {
    case kStepFirst: {
      record.currentIndex = 0;
      binding->appliedIndex = 0;
      if (symbolic && (record.methodFlags & kStepList)) record.fromValue = listValue(0);
      if (symbolic) record.savedValue = SymbolicValue(context, record.defineText);
      if (const int code = write(record.fromValue, true)) return code;
      record.currentValue = binding->applied = record.fromValue;
      return 0;
    }
    case kStepNext:
      if (record.skipAdvance) {
        record.skipAdvance = 0;
      } else if (advance) {
        // A worst-case dialog sets ranges of its own: no clamping then.
        const bool clamp = !WorstCaseDialogOpen();
        record.currentIndex = record.stepNumber;
        if (record.methodFlags & kStepList) {
          record.currentValue = listValue(record.currentIndex);
        } else if (record.methodFlags & kStepLinear) {
          record.currentValue += record.stepValue;
          const bool beyond = record.stepValue > 0 ? record.currentValue > record.toValue
                                                   : record.currentValue < record.toValue;
          if (beyond && clamp) record.currentValue = record.toValue;
        } else {
          record.currentValue *= record.stepValue;
          const bool beyond = record.stepValue > 1
                                  ? std::fabs(record.currentValue) > std::fabs(record.toValue)
                                  : std::fabs(record.currentValue) < std::fabs(record.toValue);
          if (beyond && clamp) record.currentValue = record.toValue;
        }
      }
      if (const int code = write(record.currentValue, true)) return code;
      binding->applied = record.currentValue;
      binding->appliedIndex = record.currentIndex;
      return 0;
    case kStepRestore:
      if (direct) {
        *direct = record.savedValue;
        if (binding->tolerance) *binding->tolerance = record.savedTolerance;
        binding->given.Set(binding->savedGiven);
      } else if (model) {
        SetModelValue(context, record, *binding, *model, record.savedValue, false);
      } else if (binding->tolerance) {
        *binding->tolerance = record.savedTolerance;
      }
      return 0;
    case kStepReapply:
      if (const int code = write(binding->applied, true)) return code;
      record.maxStepNumber = std::max(record.maxStepNumber, record.stepNumber);
      return 0;
    case kStepCapture:
      if (model) {
        const auto slotIndex = static_cast<std::size_t>(record.paramIndex);
        record.savedValue = ModelValueOf(*model, record.paramIndex);
        binding->savedGiven = slotIndex < model->ModelGiven.size() ? model->ModelGiven[slotIndex] : 0;
        record.savedTolerance = 0;
        if (model->hasTolerances && model->tolerances && slotIndex < model->tolerances->size()) {
          const ToleranceRecord& tolerance = (*model->tolerances)[slotIndex];
          record.savedTolerance = tolerance.lot;
          const double reference = model->ModelSnapshot && slotIndex < model->ModelSnapshot->size()
                                       ? (*model->ModelSnapshot)[slotIndex]
                                       : record.savedValue;
          if (tolerance.percent && reference != 0) {
            record.savedLotPercent = tolerance.lot != 0 ? tolerance.lot / reference * 100 : 0;
            record.savedDevPercent = tolerance.dev != -1 ? tolerance.dev / reference * 100 : 0;
          }
        }
      } else if (symbolic) {
        record.savedValue = SymbolicValue(context, record.defineText);
        record.savedTolerance = binding->tolerance ? *binding->tolerance : 0;
      } else {
        record.savedValue = *direct;
        record.savedTolerance = binding->tolerance ? *binding->tolerance : 0;
        binding->savedGiven = binding->given.Get();
      }
      return 0;
    default:
      return 0;
  }
}

int SetupSteps(SteppingTable& table, CThread& context, int slot) {
  table.stepCases = 0;
  table.errorRow = -1;
  context.regenerateFlag = 0;
  const int rows = static_cast<int>(table.records.size());
  int result = 0;
  // The distortion runs' own sweep rows are checked quietly: their errors
  // are shown at the analysis limit of the sweep.
  const auto sweepRow = [&table](int i) { return table.distortion && i >= kDistortionSweepRow; };
  for (int i = 0; i < rows && result == 0; ++i) {
    result = SetupStepValue(table.records[i], context, slot, !sweepRow(i), table.acAnalysis, false);
    if (result) table.errorRow = i;
    if (!result && sweepRow(i) && !table.optimizerRun) table.records[i].SortList();
  }
  for (int i = 0; i < rows && result == 0; ++i) {
    CStepping& record = table.records[i];
    if (!record.bound) continue;
    record.CountSteps(WorstCaseRunning());
    if (record.stepCount > kMaxStepCount) {
      table.errorRow = i;
      result = kMsgTooManySteps;
      if (!sweepRow(i)) {
        ReportMessage(&context, 0, "E", kMsgTooManySteps, kMaxStepCount);
        result = kErrAlreadyReported;
      }
    }
  }
  constexpr std::uint32_t kKindBits = kStepModel | kStepComponent | kStepSymbolic;
  for (int i = 0; i < rows && result == 0; ++i) {
    const CStepping& a = table.records[i];
    if (!a.bound) continue;
    for (int j = i + 1; j < rows && result == 0; ++j) {
      const CStepping& b = table.records[j];
      if (!b.bound || (a.flags & kKindBits) != (b.flags & kKindBits) || a.modelType != b.modelType) continue;
      if (DuplicateKey(a) != DuplicateKey(b)) continue;
      const std::string name = a.param.empty() ? a.name : a.name + "." + a.param;
      ReportMessage(&context, 0, "E", kMsgDuplicateStep, name.c_str());
      table.errorRow = j;
      result = kErrAlreadyReported;
    }
  }
  if (result == 0 && table.simultaneous) {
    int count = -1;
    int unequal = -1;
    for (int i = 0; i < rows; ++i) {
      const CStepping& record = table.records[i];
      if (!record.bound) continue;
      if (count >= 0 && record.stepCount != count && unequal < 0) unequal = i;
      if (count < 0) count = record.stepCount;
    }
    if (unequal >= 0) {
      std::vector<std::string> lines;
      for (const CStepping& record : table.records) {
        if (!record.bound) continue;
        char line[160];
        const std::string name = record.param.empty() ? record.name : record.name + "." + record.param;
        std::snprintf(line, sizeof line, "%.100s steps=%d", name.c_str(), record.stepCount);
        lines.emplace_back(line);
      }
      std::vector<const char*> labels;
      for (const std::string& line : lines) labels.push_back(line.c_str());
      labels.push_back(nullptr);
      ReportMessage(&context, 0, "lE", labels.data(), kMsgUnequalStepCounts);
      table.errorRow = unequal;
      result = kErrAlreadyReported;
    }
  }
  table.steppingOn = 0;
  table.moreThanOneStep = 0;
  table.stepCases = 1;
  if (result) return result;
  long long cases = table.simultaneous ? 0 : 1;
  for (const CStepping& record : table.records) {
    if (!record.bound) continue;
    table.steppingOn = 1;
    if (record.stepCount > 1) table.moreThanOneStep = 1;
    if (table.simultaneous)
      cases = record.stepCount;
    else
      cases = std::min<long long>(cases * std::max(record.stepCount, 1), 1LL << 30);
  }
  table.stepCases = static_cast<int>(std::max<long long>(cases, 1));
  return 0;
}

int SetFirstStepValues(SteppingTable& table, CThread& context, int slot) {
  bool metBound = false;
  for (int i = static_cast<int>(table.records.size()) - 1; i >= 0; --i) {
    CStepping& record = table.records[i];
    record.stepNumber = 0;
    if (!record.bound) continue;
    if (const int code = ApplyStepOperation(record, context, slot, kStepFirst, false)) return code;
    if (metBound && !table.simultaneous) record.stepNumber = 1;
    metBound = true;
    // The first advance of each record writes its first value again.
    record.skipAdvance = 1;
  }
  // A circuit generated for an earlier case holds that case's structure.
  if (context.regeneratedForCase) context.regenerateFlag = 1;
  return 0;
}

int ApplySteps(SteppingTable& table, CThread& context, int slot, bool advance, int* regenerateOut,
               int* symbolicOut) {
  int regenerate = context.regenerateFlag;
  bool moved = false;
  int result = 0;
  for (int i = static_cast<int>(table.records.size()) - 1; i >= 0 && result == 0; --i) {
    CStepping& record = table.records[i];
    if (!record.bound) continue;
    if (!advance) {
      result = ApplyStepOperation(record, context, slot, kStepNext, false);
    } else if (record.stepNumber < record.stepCount && !moved) {
      result = ApplyStepOperation(record, context, slot, kStepNext, true);
      ++record.stepNumber;
      if (!table.simultaneous) moved = true;
    } else if (table.simultaneous) {
      // at its last value
    } else if (moved) {
      result = ApplyStepOperation(record, context, slot, kStepNext, false);
    } else {
      result = ApplyStepOperation(record, context, slot, kStepRestore, false);
      record.stepNumber = 1;
      if (result == 0) result = ApplyStepOperation(record, context, slot, kStepFirst, false);
    }
    if (record.needsRegenerate) {
      regenerate = 1;
      if ((record.flags & kStepSymbolic) && symbolicOut) *symbolicOut = 1;
    }
    if (SteppingBinding* binding = BindingOf(record, slot); binding && binding->changed) {
      binding->changed = 0;
      regenerate = 1;
    }
    record.maxStepNumber = std::max(record.maxStepNumber, record.stepNumber);
  }
  // A stepped size may select another bin of a binned model.
  if (result == 0 && !table.optimizerRun)
    for (CStepping& record : table.records) {
      if (regenerate) break;
      const SteppingBinding* binding = BindingOf(record, slot);
      if (record.bound && binding && BinnedModelChanged(context, *binding)) regenerate = 1;
    }
  context.regenerateFlag = 0;
  if (regenerateOut) *regenerateOut = regenerate;
  return result;
}

int SaveSteppedOriginals(SteppingTable& table, CThread& context, int slot) {
  for (int i = static_cast<int>(table.records.size()) - 1; i >= 0; --i)
    if (const int code = ApplyStepOperation(table.records[i], context, slot, kStepCapture, false))
      return code;
  return 0;
}

int RestoreSteppedValues(SteppingTable& table, CThread& context, int slot) {
  for (int i = static_cast<int>(table.records.size()) - 1; i >= 0; --i) {
    CStepping& record = table.records[i];
    if (record.flags & kStepSymbolic) continue;
    if (const int code = ApplyStepOperation(record, context, slot, kStepRestore, false)) return code;
  }
  return 0;
}

int ReapplySteppedValues(SteppingTable& table, CThread& context, int slot) {
  for (CStepping& record : table.records)
    if (const int code = ApplyStepOperation(record, context, slot, kStepReapply, false)) return code;
  return 0;
}

int RebindSteppedRecords(SteppingTable& table, CThread& context, int slot) {
  int result = 0;
  for (CStepping& record : table.records) {
    if (!record.bound) continue;
    const int code = SetupStepValue(record, context, slot, false, table.acAnalysis, true);
    if (code && !result) result = code;
  }
  return result;
}

}  // namespace orvx
