/*
 * Turns the limit fields of a harmonic or intermodulation distortion run into document settings,
 * two sweep rows and an input source that gives a pure sine. CheckDistLimits drives the work; the
 * helpers resolve part names to devices, split and build the sweeps, and find the oscillator.
 * Results travel in the document and in two context pointers, distortionLO and distortionInput,
 * which refer to the circuit's own records and not to copies. PrepareDistSource uses the
 * distortionFrequency the context has at the call, so a new fundamental needs another call.
 * StoreDistCaseValues relies on the resistor names and the oscillator pointer that the check left
 * behind.
 */
#include "plots/distortion/distortion_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/independent_sources.h"
#include "engine/run/run_utilities.h"
#include "engine/run/source_value_text.h"
#include "engine/spice/model_binding.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

constexpr int kF0Row = kDistortionSweepRow, kLevelRow = kDistortionSweepRow + 1;
// The SIN parameters of a source's description: offset, amplitude,
// frequency, delay, damping, phase.
constexpr int kSinOffset = 0, kSinFrequency = 2, kSinDelay = 3, kSinDamping = 4, kSinPhase = 5;

bool Harmonic(const CAnalysisLimitsDoc& document) { return document.analysisKind == kAnalysisHmDistortion; }

// Null unless the item is a component with a definition and a device already made for it. A null
// item is accepted, so the result of FindPart can be passed straight in, and callers may use
// binding->device without another test.
const PartBinding* BindingOf(CThread& context, DrawingItem* item) {
  if (!item || item->kind != kItemComponent) return nullptr;
  auto* component = static_cast<ComponentItem*>(item);
  if (!component->definition) return nullptr;
  const PartBinding* binding = FindPartBinding(context, item);
  return binding && binding->device ? binding : nullptr;
}

CIndependentSourceRecord* SineSpiceSource(const PartBinding& binding) {
  if (binding.typeNumber != kTypeISpice && binding.typeNumber != kTypeVSpice) return nullptr;
  auto* source = binding.device ? binding.device->AsIndependentSource() : nullptr;
  return source && source->description.transientType == kSourceFunctionSin ? source : nullptr;
}

bool IsNone(std::string_view text) { return str_equal_nocase(std::string(text), "none"); }

class Checker {
 public:
  Checker(CAnalysisLimitsDoc& document, CThread* context)
      : doc_(document), context_(context), fields_(DistFields(document.analysisKind)) {}

  const std::string& Field(int n) const { return doc_.limitStrings[static_cast<std::size_t>(n)]; }
  void Code(int field, int code, const char* text = nullptr) {
    ShowRunErrorCode(context_, 1, -1, field, text ? text : Field(field).c_str(), code);
  }
  void Mark(int field) { doc_.SelectLimitField(1, field, -1); }
  // Shows the message unless a lower call already did, and returns kErrAlreadyReported in both
  // cases, so the caller can pass the result on and the user sees one message.
  int Fail(int field, int code, const char* text = nullptr) {
    if (code != kErrAlreadyReported) Code(field, code, text);
    return kErrAlreadyReported;
  }

  CAnalysisLimitsDoc& doc_;
  CThread* context_;
  DistFieldIndices fields_;
};

// The amplitude parameter the level sweep writes.
const char* AmplitudeParameter(int type) {
  return type == kTypeISpice ? "sin.ia" : type == kTypeVSpice ? "sin.va" : "A";
}

}  // namespace

DistFieldIndices DistFields(int analysis) {
  // The values are positional, in the member order of DistFieldIndices. A harmonic run has its
  // source in field 1 and its level in field 2, after the frequency list in field 0. An
  // intermodulation run has them in 3 and 5, because fields 0, 1, 2 and 4 hold F1, F2, the
  // oscillator and the F1 level.
  if (analysis == kAnalysisHmDistortion) return {1, 2, 3, 4, 5, 6, 7, 9};
  return {3, 5, 6, 7, 8, 9, 10, 11};
}

bool IsDistInputSource(CThread& context, DrawingItem* item) {
  const PartBinding* binding = BindingOf(context, item);
  if (!binding) return false;
  return SineSpiceSource(*binding) || binding->typeNumber == kTypeSineSource;
}

bool HasDistInputSource(CThread& context) {
  const int section = context.GetActiveSectionIndex();
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) continue;
    const char* name = GetAttributeText(item, kAttrIdPart);
    if (name && *name && IsDistInputSource(context, item)) return true;
  }
  return false;
}

CResistorRecord* FindDistResistor(CThread& context, std::string_view name) {
  if (name.empty()) return nullptr;
  DrawingItem* part = FindPart(context, name, -1);
  const PartBinding* binding = part ? FindPartBinding(context, part) : nullptr;
  return binding && binding->device ? binding->device->AsResistorRecord() : nullptr;
}

// Walks the text once and closes an item at each separator outside parentheses. "1m, 2m" gives two
// items, since the blank after the comma finds nothing collected; "max(1,2) 3" gives "max(1,2)"
// and "3".
std::vector<std::string> SplitDistItems(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    // A closing parenthesis without an opening one must not take the depth below 0, or the
    // separators after it would stop counting.
    if (c == ')' && depth > 0) --depth;
    if (depth == 0 && (c == ',' || c == ' ' || c == '\t')) {
      if (!item.empty()) items.push_back(item);
      item.clear();
      continue;
    }
    item += c;
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

int BuildDistStep(CAnalysisLimitsDoc& document, CThread* /*context*/, ParamRef& row, int method, int field) {
  // Cleared first so that a build that fails leaves the row switched off. Callers must add their
  // own flags, name and parameter afterwards.
  row.flags = 0;
  if (method == 1) {
    int status = 0;
    row.fromText = document.GetLimitText(field, &status);
    if (status) return status;
    row.toText.clear();
    row.stepText.clear();
    row.flags = kStepList | kStepOn;
    return 0;
  }
  LimitValue end, start, step;
  int count = 0;
  if (const int code = document.EvalLimitField(field, &end, &start, &step, &count)) return code;
  // A range field gives its end first: "100m,1m,2" steps from 1m to 100m.
  if (count < 2) start = end;
  // A missing step counts as 0. The single value "5m" thus becomes start 5m, end 5m and step 0,
  // which the linear method accepts because the ends are equal.
  if (count < 3) step.value = 0;
  char stepText[40];
  std::snprintf(stepText, sizeof stepText, "%.16g", step.value);
  row.fromText = start.text;
  row.toText = end.text;
  row.stepText = stepText;
  if (method == 0) {
    // With step 0 the sweep could not get from one end to the other: "100m,1m" is refused, "1m,1m"
    // is not.
    if (step.value == 0 && start.value != end.value) return kMsgBadStepValue;
    row.flags = kStepLinear | kStepOn;
    return 0;
  }
  if (const int code = CheckLogStep(start.value, end.value, step.value)) return code;
  row.flags = kStepLog | kStepOn;
  return 0;
}

int EvalDistF1(CAnalysisLimitsDoc& document, CThread* context, bool report) {
  double f1 = 0;
  int count = 0;
  if (report) {
    if (document.EvalLimitFieldValues(0, &f1, nullptr, nullptr, &count)) return kErrAlreadyReported;
  } else {
    const std::string text = document.GetLimitText(0);
    if (EvalLimitListValues(context, text.c_str(), &f1, nullptr, nullptr, &count)) return kErrAlreadyReported;
  }
  document.F1 = f1;
  // Tested as greater than 0, so NaN is refused together with zero and negative values.
  if (f1 > 0) return 0;
  if (report) ShowRunErrorCode(context, 1, -1, 0, document.limitStrings[0].c_str(), kMsgBadF1);
  return kErrAlreadyReported;
}

// Points distortionLO at the frequency inside the oscillator's source or model record, so a later
// reader gets the value in force at that moment. The pointer holds only while that record and its
// value array stay in place. It is cleared first, so "none" succeeds with null and an error leaves
// nothing from an earlier call.
int FindDistLO(CAnalysisLimitsDoc& document, CThread* context, bool report) {
  if (context) context->distortionLO = nullptr;
  const std::string& name = document.limitStrings[2];
  if (IsNone(name)) return 0;
  double* frequency = nullptr;
  if (context && !name.empty()) {
    DrawingItem* part = FindPart(*context, name, -1);
    if (const PartBinding* binding = BindingOf(*context, part)) {
      if (CIndependentSourceRecord* source = SineSpiceSource(*binding))
        frequency = &source->description.parameters[kSinFrequency];
      else if (binding->typeNumber == kTypeSineSource && binding->model &&
               !binding->model->ModelValues.empty())
        frequency = &binding->model->ModelValues[0];
    }
  }
  if (frequency) {
    context->distortionLO = frequency;
    return 0;
  }
  if (report) {
    if (name.empty())
      ShowRunErrorCode(context, 1, -1, 2, "", kMsgNoLOSource);
    else
      ShowRunErrorCode(context, 1, -1, 2, name.c_str(), kMsgBadLOSource);
  }
  return kErrAlreadyReported;
}

// Gives 0 with distortionInput null when the part is missing or unsuitable. On success the
// source's own description or model values have been overwritten, so this belongs after the other
// checks.
int PrepareDistSource(CAnalysisLimitsDoc& document, CThread* context) {
  if (!context) return 0;
  context->distortionInput = nullptr;
  DrawingItem* part =
      document.inputSourceName.empty() ? nullptr : FindPart(*context, document.inputSourceName, -1);
  const PartBinding* binding = BindingOf(*context, part);
  if (!binding) return 0;
  const double fundamental = context->distortionFrequency;
  if (CIndependentSourceRecord* source = SineSpiceSource(*binding)) {
    // A pure sine about 0 at the fundamental; the level sweep sets its
    // amplitude. The AC values make it the noise run's input too.
    SourceDescription& d = source->description;
    context->distortionInput = source;
    d.dc = 0;
    d.acMagnitude = 1;
    d.acPhase = 0;
    d.parameters[kSinOffset] = 0;
    d.parameters[kSinFrequency] = fundamental;
    d.parameters[kSinDelay] = 0;
    d.parameters[kSinDamping] = 0;
    d.parameters[kSinPhase] = 0;
    // All six parameters must count as given: a source described with three, up to the frequency,
    // goes from 3 to 6, while a larger count is kept.
    d.parameterCount = std::max(d.parameterCount, kSinPhase + 1);
    return 1;
  }
  if (binding->typeNumber == kTypeSineSource) {
    context->distortionInput = binding->device;
    if (ModelRecord* model = binding->model) {
      const int count = static_cast<int>(model->ModelValues.size());
      // Value 0 is the frequency and value 1 is left for the level sweep; with five values, 2 to 4
      // become 0.
      for (int i = 0; i < count; ++i)
        if (i != 1) SetModelParameter(*model, i, i == 0 ? fundamental : 0.0);
    }
    return 1;
  }
  return 0;
}

// Works through the numbered steps and returns at the first failure, so their order decides which
// message the user sees. An error of the level sweep is held back until the harmonics field has
// been tested, and the source is overwritten last.
int CheckDistLimits(CAnalysisLimitsDoc& document, CThread* context) {
  Checker c(document, context);
  const DistFieldIndices& f = c.fields_;
  const bool harmonic = Harmonic(document);
  // 1: the input source.
  document.inputSourceName = c.Field(f.source);
  DrawingItem* input = nullptr;
  if (context) {
    context->distortionLO = nullptr;
    context->distortionInput = nullptr;
    if (!document.inputSourceName.empty()) input = FindPart(*context, document.inputSourceName, -1);
  }
  // 2, 3: the load and source resistors.
  document.loadResistorName = c.Field(f.load);
  if (document.loadResistorName.empty()) {
    document.ActivateCircuitWindow();
    return c.Fail(f.load, kMsgNoLoadResistor);
  }
  // A null context ends the check here at the latest, which is what allows the plain dereferences
  // further down.
  if (!context || !FindDistResistor(*context, document.loadResistorName))
    return c.Fail(f.load, kMsgBadLoadResistor);
  document.sourceResistorName = c.Field(f.sourceRes);
  if (document.sourceResistorName.empty()) {
    document.ActivateCircuitWindow();
    return c.Fail(f.sourceRes, kMsgNoSourceResistor);
  }
  if (!IsNone(document.sourceResistorName) && !FindDistResistor(*context, document.sourceResistorName))
    return c.Fail(f.sourceRes, kMsgBadSourceResistor);
  // 4: the harmonics to evaluate (an empty field is refused below).
  constexpr int kHarmonicsField = 10;
  if (harmonic) {
    document.harmonicsText = c.Field(kHarmonicsField);
    if (!document.harmonicsText.empty()) {
      double value = 0;
      int count = 0;
      if (document.EvalLimitFieldValues(kHarmonicsField, &value, nullptr, nullptr, &count))
        return kErrAlreadyReported;
      // Fewer than 2 harmonics are raised to 2: "7" gives 7, while "1" gives 2 and the field is
      // rewritten. The negated test below also catches NaN.
      document.harmonicCount = std::max(2, ClampToInt(value));
      if (!(value >= 2)) {
        document.limitStrings[kHarmonicsField] = "2";
        if (document.LimitsDialogOpen()) document.FillLimitsDialog(true);
      }
    }
  } else if (const int code = FindDistLO(document, context, true)) {
    return code;
  }
  // 6: the input source must be usable.
  const PartBinding* binding = context ? BindingOf(*context, input) : nullptr;
  // IsDistInputSource makes the same BindingOf lookup, so once this is true the binding is not
  // null and step 8 can read its typeNumber.
  const bool usable = context && IsDistInputSource(*context, input);
  const auto sourceError = [&] {
    if (c.Field(f.source).empty())
      c.Code(f.source, kMsgNoInputSource);
    else
      c.Code(f.source, kMsgBadInputSource);
    c.Mark(f.amplitude);
    return kErrAlreadyReported;
  };
  if (!usable) return sourceError();
  // 7: the frequency sweep (harmonic) or the two tones (intermodulation).
  ParamRef& f0Row = document.stepRecords[kF0Row];
  document.paramRowsInUse = std::max<int>(document.paramRowsInUse, kLevelRow + 1);
  if (harmonic) {
    const std::vector<std::string> items = SplitDistItems(c.Field(0));
    if (items.size() == 1 && document.freqMethod != 1) {
      document.freqMethod = 1;
      document.ShowSweepMethod(1);
    }
    int code =
        items.empty() ? kMsgBadStepValue : BuildDistStep(document, context, f0Row, document.freqMethod, 0);
    if (!code) {
      // Added after BuildDistStep, which starts by clearing the flags.
      f0Row.flags |= kSteppingFundamental;
      f0Row.name = "F";
      f0Row.parameter.clear();
      // A temporary record is expanded only to find the highest frequency: the list "1k,10k,100k"
      // gives a topFrequency of 100k. The row itself keeps its texts.
      CStepping record;
      record.flags = f0Row.flags;
      record.name = f0Row.name;
      record.fromText = f0Row.fromText;
      record.toText = f0Row.toText;
      record.stepText = f0Row.stepText;
      code = SetupStepValue(record, *context, 0, false);
      if (!code) {
        record.CountSteps();
        if (record.listValues.empty())
          code = kMsgEmptyStepList;
        else
          document.topFrequency = *std::max_element(record.listValues.begin(), record.listValues.end());
      }
    }
    if (code) {
      document.topFrequency = 0;
      c.Mark(f.amplitude);
      return c.Fail(0, code);
    }
  } else {
    f0Row.flags &= ~kStepOn;
    double f2 = 0;
    int count = 0;
    if (document.EvalLimitFieldValues(1, &f2, nullptr, nullptr, &count)) {
      document.topFrequency = 0;
      return kErrAlreadyReported;
    }
    document.F2 = document.topFrequency = f2;
    if (const int code = EvalDistF1(document, context, true)) return code;
    double level = 0;
    if (document.EvalLimitFieldValues(4, &level, nullptr, nullptr, &count)) return kErrAlreadyReported;
    document.F1Level = level;
  }
  // 8: the input-level sweep.
  ParamRef& levelRow = document.stepRecords[kLevelRow];
  const std::vector<std::string> levels = SplitDistItems(c.Field(f.amplitude));
  // One value cannot form a range, and two under the logarithmic method lack a step, so both are
  // taken as a list: "1m,10m" then stands for those two levels. Two values under the linear method
  // stay a range and fail in BuildDistStep unless they are equal.
  if ((levels.size() == 2 && document.ampMethod == 2) || (levels.size() == 1 && document.ampMethod != 1)) {
    document.CloseLimitsDialog();
    document.ampMethod = 1;
  }
  int levelCode = levels.empty() ? kMsgBadStepValue : 0;
  if (!levelCode) {
    levelCode = BuildDistStep(document, context, levelRow, document.ampMethod, f.amplitude);
    levelRow.flags |= kStepComponent;
    levelRow.name = c.Field(f.source);
    levelRow.parameter = AmplitudeParameter(binding->typeNumber);
  }
  // 9, 10.
  if (harmonic && document.harmonicsText.empty()) {
    c.Code(kHarmonicsField, kMsgNoHarmonics);
    c.Mark(f.amplitude);
    return kErrAlreadyReported;
  }
  if (levelCode) return c.Fail(f.amplitude, levelCode);
  // 11.
  return PrepareDistSource(document, context) ? 0 : sourceError();
}

// Reads the devices as they stand now, so it belongs after the current case's values are in place.
// A resistor that is "none" or not found leaves its branch value as it was.
void StoreDistCaseValues(CAnalysisLimitsDoc& document, CThread& context) {
  const int c = context.caseIndex;
  if (c < 0 || c >= static_cast<int>(document.branches.size())) return;
  BranchRecord& branch = document.branches[static_cast<std::size_t>(c)];
  if (const CResistorRecord* load = FindDistResistor(context, document.loadResistorName))
    branch.loadResistance = load->resistance;
  if (!IsNone(document.sourceResistorName))
    if (const CResistorRecord* source = FindDistResistor(context, document.sourceResistorName))
      branch.sourceResistance = source->resistance;
  // Without an oscillator the frequency is set to 0, so no older value remains.
  if (!Harmonic(document)) branch.loFrequency = context.distortionLO ? *context.distortionLO : 0;
}

}  // namespace orvx
