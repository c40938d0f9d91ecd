#include "engine/analysis/stepping/plot_stepping.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "circuit/file/settings_keys.h"
#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "core/utilities/random.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/run_warnings.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/analysis/stepping/stepping_lookup.h"
#include "engine/analysis/transient.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/kit_cases.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

std::vector<CStepping>* ListOf(const std::function<std::vector<CStepping>*()>& provider) {
  return provider ? provider() : nullptr;
}

CStepping* EntryOf(std::vector<CStepping>* list, int index) {
  return list && index >= 0 && index < static_cast<int>(list->size())
             ? &(*list)[static_cast<std::size_t>(index)]
             : nullptr;
}

int SlotOf(const CThread& context) { return std::max(0, context.threadIndex); }

// A row as the stepping record of a run: the same kind and method bits; a
// row in use with no kind and no name steps the temperature.
void RowToRecord(const ParamRef& row, CStepping& record) {
  record = CStepping{};
  record.flags = row.flags & (kStepLog | kStepLinear | kStepModel | kStepComponent |
                              kStepOn | kStepSymbolic | kStepList | kSteppingLoopGain |
                              kSteppingFundamental);
  constexpr std::uint32_t kKinds = kStepModel | kStepComponent | kStepSymbolic;
  record.name = row.name;
  record.param = row.parameter;
  record.fromText = row.fromText;
  record.toText = row.toText;
  record.stepText = row.stepText;
  if ((row.flags & kStepOn) && !(row.flags & kKinds) && row.name.empty()) {
    record.flags |= kStepVariable;
    record.name = "TEMP";
  }
}

// The temperature list a stepped temperature row gives: the list itself,
// or "to,from,step" with the range mode.
void TakeTemperatureRow(const CStepping& record, PlotStepping& stepping) {
  if (record.flags & kStepList) {
    stepping.temperatureText = record.fromText;
    stepping.temperatureMode = 1;
  } else {
    stepping.temperatureText = record.toText + "," + record.fromText + "," + record.stepText;
    stepping.temperatureMode = record.flags & kStepLog ? 2 : 0;
  }
}

SteppingBinding* BindingAt(CStepping& record, int slot) {
  if (!record.bindings || slot >= static_cast<int>(record.bindings->size())) return nullptr;
  return &(*record.bindings)[static_cast<std::size_t>(slot)];
}

PlotStepping* ActiveStepping(CThread* context) {
  CG2DDoc* doc = context ? context->runPlotDocument : nullptr;
  PlotStepping* s = doc ? doc->stepping.get() : nullptr;
  return s && s->table.steppingOn && s->active ? s : nullptr;
}

// The stepped value of a .define while its run generates a circuit.
std::optional<std::string> SteppedDefineValue(CThread* context, std::string_view /*scoped*/,
                                              std::string_view name) {
  PlotStepping* s = ActiveStepping(context);
  if (!s) return std::nullopt;
  for (CStepping& record : s->table.records) {
    if (!record.bound || !(record.flags & kStepSymbolic) || !str_equal_nocase(record.lookupName, name))
      continue;
    SteppingBinding* binding = BindingAt(record, SlotOf(*context));
    if (!binding) continue;
    if ((record.methodFlags & kStepList) && binding->appliedIndex < record.ListCount())
      return record.listTexts[static_cast<std::size_t>(binding->appliedIndex)];
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", binding->applied);
    return std::string(text);
  }
  return std::nullopt;
}

// The stepped values of a case on its context: the first values at the
// first case of each temperature, then the next combination; a new netlist
// when a value needs one.
int ApplyCaseSteps(CG2DDoc& doc, PlotStepping& s, CThread& context) {
  SteppingTable& table = s.table;
  const int slot = SlotOf(context);
  // A context bound for the first time (a further run context).
  for (CStepping& record : table.records)
    if (record.bound && !BindingAt(record, slot)) {
      if (const int code = RebindSteppedRecords(table, context, slot)) return code;
      break;
    }
  // Values move once per step case: the drivers may prepare a case several
  // times (Monte Carlo runs, the DC run's second sweep).
  const bool newTemperature = doc.temperatures.index != s.preparedTemperature;
  const bool newCase = newTemperature || doc.stepIndex != s.preparedStep;
  int regenerate = 0, symbolic = 0;
  bool advance = newCase && doc.monteCarloIndex == 1;
  // The model program's item moves all its values at every case.
  const bool modelProgram = SteppingLists().modelProgram && SteppingLists().modelProgram(doc);
  const bool simultaneous = table.simultaneous;
  if (modelProgram) {
    table.simultaneous = true;
    advance = true;
  }
  int code = 0;
  if (doc.stepIndex == 1 && newCase) code = SetFirstStepValues(table, context, slot);
  if (!code) code = ApplySteps(table, context, slot, advance, &regenerate, &symbolic);
  table.simultaneous = simultaneous;
  if (code && modelProgram)
    for (CStepping& record : table.records) record.bound = 0;
  // Nominal values after a case with Monte Carlo deviates: a new netlist.
  if (!code && !doc.monteCarloActive && context.ranWithDeviates) regenerate = 1;
  s.preparedStep = doc.stepIndex;
  s.preparedTemperature = doc.temperatures.index;
  if (code || !regenerate) return code;
  context.ranWithDeviates = 0;
  return RegenerateSteppedCase(doc, context);
}

}  // namespace

int RegenerateSteppedCase(CG2DDoc& doc, CThread& context) {
  const int slot = SlotOf(context);
  // The case's circuit replaces the one before (the bindings are found
  // again below).
  ClearThreadBindings(doc, slot);
  int code = doc.ReRunGenerate(&context, 0);
  context.regeneratedForCase = 1;
  PlotStepping* s = doc.stepping.get();
  if (s && s->active) {
    if (!code) code = RebindSteppedRecords(s->table, context, slot);
    if (!code) code = ReapplySteppedValues(s->table, context, slot);
  }
  // A transient-type case sets its new circuit up again.
  if (!code && (doc.analysisKind == kAnalysisTransient || doc.analysisKind == kAnalysisHmDistortion ||
                doc.analysisKind == kAnalysisImDistortion))
    code = TransientSetup(context);
  // Other runs load the new circuit's file sources here (the transient
  // set-up loads them itself).
  else if (!code && FileSources().load)
    code = FileSources().load(context);
  return code;
}

PlotSteppingHooks& SteppingDocumentHooks() {
  static PlotSteppingHooks hooks;
  return hooks;
}

bool IsValueStepped(CThread& context, CDevice* device) {
  PlotStepping* s = ActiveStepping(&context);
  CPassiveValue* passive = PassiveOf(device);
  if (!s || !passive) return false;
  for (CStepping& record : s->table.records) {
    if (!record.bound || !record.directTarget) continue;
    const SteppingBinding* binding = BindingAt(record, SlotOf(context));
    if (binding && binding->target == &passive->value) return true;
  }
  return false;
}

int GetSteppedMosGeometry(CThread& context, DrawingItem* part, double* length, double* width) {
  PlotStepping* s = ActiveStepping(&context);
  if (!s || !part) return 0;
  const std::string name = GetScopedPartName(&context, part);
  int known = 0;
  const std::size_t rows = std::min<std::size_t>(s->records.size(), kUserSteppingRows);
  for (std::size_t i = 0; i < rows; ++i) {
    CStepping& record = s->records[i];
    if (!record.bound || !record.directTarget || !(record.flags & kStepComponent) ||
        !str_equal_nocase(record.lookupName, name))
      continue;
    const SteppingBinding* binding = BindingAt(record, SlotOf(context));
    if (!binding) continue;
    if (str_equal_nocase(record.param, "value.l")) {
      *length = binding->applied;
      known |= 1;
    } else if (str_equal_nocase(record.param, "value.w")) {
      *width = binding->applied;
      known |= 2;
    }
  }
  return known;
}

void ApplySteppedModelParameter(CThread& context, ModelRecord& model) {
  PlotStepping* s = ActiveStepping(&context);
  if (!s) return;
  for (CStepping& record : s->table.records) {
    if (!record.bound || record.directTarget || record.modelType != model.modelType ||
        !str_equal_nocase(record.modelName, model.scopedName))
      continue;
    const SteppingBinding* binding = BindingAt(record, SlotOf(context));
    const auto slot = static_cast<std::size_t>(record.paramIndex);
    if (binding && record.paramIndex >= 0 && slot < model.ModelValues.size()) {
      const std::uint8_t given = slot < model.ModelGiven.size() ? model.ModelGiven[slot] : 0;
      SetModelParameter(model, record.paramIndex, binding->applied);
      if (slot < model.ModelGiven.size()) model.ModelGiven[slot] = given;
    }
  }
}

void InstallSteppingServices() {
  DefineTableHooks definitions = SetDefineTableHooks({});
  definitions.valueOverride = SteppedDefineValue;
  SetDefineTableHooks(definitions);
  ExpansionHooks expansion = SetExpansionHooks({});
  expansion.steppedGeometry = GetSteppedMosGeometry;
  SetExpansionHooks(expansion);
  // A model bound while a stepped case is generated takes its stepped value
  // at once, so that the devices are built for it.
  ModelBindingHooks binding = SetModelBindingHooks({});
  binding.prepareRun = [previous = binding.prepareRun](CThread& context, ModelRecord& model) {
    if (previous) previous(context, model);
    ApplySteppedModelParameter(context, model);
  };
  SetModelBindingHooks(binding);
  SolveHooks().valueVaried = [](CThread& context, CDevice* device) {
    return IsValueStepped(context, device);
  };
}

// ---- the document's rows and runs

int CG2DDoc::SetupSteps(CThread* context, int keep) {
  stepCases = 0;
  if (!context) return 0;
  try {
    if (!stepping) stepping = std::make_shared<PlotStepping>();
    PlotStepping& s = *stepping;
    // The table points into the records: it goes before they are made anew.
    s.table = SteppingTable{};
    s.active = 0;
    const int rows = std::clamp<int>(paramRowsInUse, 0, kMaxSteppingCases);
    if (!keep || static_cast<int>(s.records.size()) != rows) {
      s.records.assign(static_cast<std::size_t>(rows), CStepping{});
      for (int i = 0; i < rows; ++i) RowToRecord(stepRecords[i], s.records[static_cast<std::size_t>(i)]);
    }
    // Every record the run steps starts unbound (the tools' lists too).
    if (!keep) UnbindAllSteps(*this);
    s.active = 0;
    s.preparedStep = -1;
    s.temperatureText.clear();
    for (const CStepping& record : s.records)
      if ((record.flags & kStepVariable) && (record.flags & kStepOn)) TakeTemperatureRow(record, s);
    s.table = SteppingTable{};
    // The records of the run: the document's rows, or the lists of the tools
    // that drive it.
    std::vector<CStepping*> run;
    const auto ownRow = [&s](const CStepping* record) {
      return !s.records.empty() && record >= s.records.data() && record < s.records.data() + s.records.size();
    };
    for (ParamIterator it(*this, true); it.Current(); it.Next())
      if (!s.steppingOff || !ownRow(it.Current())) run.push_back(it.Current());
    s.table.records = SteppingRecords(std::move(run));
    s.table.simultaneous = simultaneousStepping != 0;
    s.table.acAnalysis = analysisKind == kAnalysisAC;
    s.table.optimizerRun = optimizerRun != 0;
    s.table.distortion = analysisKind == kAnalysisHmDistortion || analysisKind == kAnalysisImDistortion;
    const int slot = SlotOf(*context);
    context->regeneratedForCase = 0;  // the run generates its circuit afresh
    int code = orvx::SetupSteps(s.table, *context, slot);
    if (code) {
      if (optimizerRun || GetRunHost().BatchRun()) return code;
      const int row = s.table.errorRow;
      if (s.table.distortion && row >= kDistortionSweepRow) {
        // A sweep row of a distortion run: shown at its analysis limit.
        const bool im = analysisKind == kAnalysisImDistortion;
        const int field = row == kDistortionSweepRow ? (im ? 1 : 0) : (im ? 5 : 2);
        if (code != kErrAlreadyReported) {
          const std::string text = LimitFieldText(field);
          ShowRunErrorCode(context, 1, -1, field, text.c_str(), code);
        }
        return kErrAlreadyReported;
      }
      if (SteppingDocumentHooks().postCommand) SteppingDocumentHooks().postCommand(*this, kCmdSteppingDialog);
      return code;
    }
    stepCases = s.table.stepCases;
    if (s.table.steppingOn) {
      if ((code = SaveSteppedOriginals(s.table, *context, slot)) != 0) return code;
      s.active = 1;
      if (SteppingDocumentHooks().countUse) SteppingDocumentHooks().countUse(kUsageStepping);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

void CG2DDoc::RestoreSteps(CThread* context) {
  PlotStepping* s = stepping.get();
  if (!s) return;
  s->temperatureText.clear();
  if (!context || !s->active) return;
  // A worst-case dialog puts its own values back (unless an optimizer works
  // with it or on this document).
  const bool worstCaseKeeps =
      ListOf(SteppingLists().worstCase) && !optimizerRun && !ListOf(SteppingLists().optimizer);
  // A circuit generated again for a case keeps that case's .define values
  // until the next analysis generates it anew.
  if (!worstCaseKeeps) RestoreSteppedValues(s->table, *context, SlotOf(*context));
  s->active = 0;
}

int CG2DDoc::PrepareRunCase(CThread* context, int firstOfSteppedBatch) {
  if (!context) return 0;
  (void)firstOfSteppedBatch;  // the stepping table knows its first case itself
  PrepareWarningsForRun(*context);
  // The Monte Carlo values the context's last case drew go back first.
  EndMonteCarloCase(*this, *context);
  // The case's numbers: CASE reads the Monte Carlo run.
  context->resultCode.store(0);
  context->caseValue = monteCarloIndex;
  // A case number below the one the context ran last starts the cases
  // again (a DC sweep only while its second source has not moved on).
  const bool continues = CaseContinuesSweep(context);
  context->stepRestart = stepIndex < context->lastStepCase && continues ? 1 : 0;
  context->caseRestart = monteCarloIndex < context->lastMonteCarloCase && continues ? 1 : 0;
  context->lastStepCase = stepIndex;
  context->lastMonteCarloCase = monteCarloIndex;
  // The generator of a seeded run: its own sequence for each branch, so a
  // case draws the same values whichever context runs it.
  const int seed = context->options.SEED;
  if (seed > 0) SetRandomSeed(&context->random, BranchSeed(seed, static_cast<int>(branches.size())));

  PlotStepping* s = stepping.get();
  if (s && s->active)
    if (const int code = ApplyCaseSteps(*this, *s, *context)) return code;
  if (singlePass) return 0;
  const RunLifecycleHooks& lifecycle = LifecycleHooks();
  if (lifecycle.transferFunctionRun && lifecycle.transferFunctionRun(*context) &&
      lifecycle.setupTransferFunction)
    if (const int code = lifecycle.setupTransferFunction(*context)) return code;
  // The Monte Carlo deviates of the case (the first run keeps the nominal
  // values with the zero-tolerance option).
  if (monteCarloActive && SteppingDocumentHooks().setupMonteCarloCase) {
    const bool deviates =
        context->caseValue >=
        MonteCarloThreshold(*this, LifecycleHooks().worstCaseOpen && LifecycleHooks().worstCaseOpen());
    if (const int code = SteppingDocumentHooks().setupMonteCarloCase(*this, *context, deviates)) return code;
    context->ranWithDeviates = deviates ? 1 : 0;
  }

  // The models start the case from their values as given; a transient-type
  // case checks them and sets its devices to the case temperature here (AC
  // and DC cases do it in their own bodies, after their operating-point and
  // sweep-point generation). The kit devices start each case from their
  // first start values, before that check.
  PrepareKitRunCase(*context);
  RestoreModelParameters(context);
  // The case numbers its points from 0 (a curve that skips its first point
  // skips each case's first).
  context->pointCounter = -1;
  if (analysisKind == kAnalysisTransient || analysisKind == kAnalysisHmDistortion ||
      analysisKind == kAnalysisImDistortion)
    if (const int code = PrepareCaseTemperature(*context)) return code;
  if (!GetRunHost().BatchRun() && !noDisplay && SlotOf(*context) == 0 && kind != 9 && kind != 10)
    DrawRunLabelsInViews();
  if (lifecycle.resetCaseFamilies) lifecycle.resetCaseFamilies(*context);

  // The case's title names its temperature (when there are several) and its
  // stepped values.
  if (s) {
    std::string title = SteppingCaseTitle(*s);
    if (temperatures.severalTemperatures) {
      char text[48];
      std::snprintf(text, sizeof text, "TEMP=%g", temperatures.current);
      title = title.empty() ? std::string(text) : std::string(text) + " " + title;
    }
    if (!title.empty()) {
      context->RunMessage(kRunMsgNumericOutput | kRunMsgOutputFile, "Stepping %s\n", title.c_str());
      // The case's numeric output file names its values before its reports.
      if (numericOut.settings.write && !numericOutputFile && context->outputFile)
        std::fprintf(context->outputFile, "Stepping %s\n", title.c_str());
    }
  }
  return EvaluateFourierWindow(*this, *context);
}

std::string SteppingCaseTitle(const PlotStepping& stepping) {
  std::string title;
  if (!stepping.active) return title;  // the records of a run set up for stepping only
  for (const CStepping& record : stepping.table.records) {
    if (!record.bound) continue;
    std::string value;
    if (record.currentIndex >= 0 && record.currentIndex < record.ListCount())
      value = record.listTexts[static_cast<std::size_t>(record.currentIndex)];
    if (value.empty()) {
      char text[40];
      std::snprintf(text, sizeof text, "%g", record.currentValue);
      value = text;
    }
    if (!title.empty()) title += ' ';
    title += record.GetParamName(false) + "=" + value;
  }
  return title;
}

void UnbindAllSteps(CG2DDoc& document) {
  for (ParamIterator it(document, false); it.Current(); it.Next()) it.Current()->UnbindAll();
}

void ClearThreadBindings(CG2DDoc& document, int slot) {
  for (ParamIterator it(document, false); it.Current(); it.Next())
    if (SteppingBinding* binding = BindingAt(*it.Current(), slot)) binding->target = nullptr;
}

CThread* SteppingCircuitContext(const CG2DDoc& document) {
  const CCTDoc* circuit = document.ownerDoc;
  if (!circuit || !circuit->threads || circuit->threadsInUse < 1) return nullptr;
  return circuit->threads[0];
}

int SteppingSymbolicCount(const CG2DDoc& document) {
  const CThread* context = SteppingCircuitContext(document);
  const CDefineTable* definitions = context ? context->definitions : nullptr;
  return definitions ? definitions->totalCount : 0;
}

namespace {

// A row as the dialog edits it: its own texts and flags, without the
// temperature reading a run gives a row with no kind and no name.
CStepping DialogRecordOfRow(const ParamRef& row) {
  CStepping record;
  record.name = row.name;
  record.param = row.parameter;
  record.fromText = row.fromText;
  record.toText = row.toText;
  record.stepText = row.stepText;
  record.flags = row.flags;
  return record;
}

bool SameRowTexts(const CStepping& a, const CStepping& b) {
  return a.name == b.name && a.param == b.param && a.fromText == b.fromText && a.toText == b.toText &&
         a.stepText == b.stepText && a.flags == b.flags;
}

}  // namespace

std::vector<CStepping> SteppingDialogRecords(CG2DDoc& document) {
  if (!document.stepping) document.stepping = std::make_shared<PlotStepping>();
  const std::vector<CStepping>& kept = document.stepping->dialogRows;
  const std::size_t rows = std::min<std::size_t>(kUserSteppingRows, kMaxSteppingCases);
  std::vector<CStepping> out(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    out[i] = DialogRecordOfRow(document.stepRecords[i]);
    if (i < kept.size() && SameRowTexts(kept[i], out[i])) out[i] = kept[i];
  }
  return out;
}

void StoreSteppingDialogRecords(CG2DDoc& document, const std::vector<CStepping>& loaded,
                                const std::vector<CStepping>& records) {
  if (!document.stepping) document.stepping = std::make_shared<PlotStepping>();
  const std::size_t rows = std::min({records.size(), loaded.size(), static_cast<std::size_t>(kMaxSteppingCases)});
  for (std::size_t i = 0; i < rows; ++i) {
    // A row the dialog left as it found it keeps every bit it had.
    if (SameRowTexts(loaded[i], records[i])) continue;
    ParamRef& row = document.stepRecords[i];
    const CStepping& record = records[i];
    row.name = record.name;
    row.parameter = record.param;
    row.fromText = record.fromText;
    row.toText = record.toText;
    row.stepText = record.stepText;
    row.flags = record.flags;
  }
  document.stepping->dialogRows.assign(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(rows));
}

std::string GetStepParamName(CG2DDoc& document, int row, bool keepValueWord) {
  if ((document.analysisKind == kAnalysisHmDistortion || document.analysisKind == kAnalysisImDistortion) &&
      row == kDistortionInputRow)
    return "VIN";
  PlotStepping* s = document.stepping.get();
  if (!s || row < 0 || row >= static_cast<int>(s->records.size())) return {};
  return s->records[static_cast<std::size_t>(row)].GetParamName(keepValueWord);
}

std::string GetStepValueText(CG2DDoc& document, int row, int index) {
  PlotStepping* s = document.stepping.get();
  if (!s || row < 0 || row >= static_cast<int>(s->records.size())) return {};
  const CStepping& record = s->records[static_cast<std::size_t>(row)];
  // The texts may be fewer than the values (a record made without them).
  return index >= 0 && index < record.ListCount() && static_cast<std::size_t>(index) < record.listTexts.size()
             ? record.listTexts[static_cast<std::size_t>(index)]
             : std::string();
}

// ---- ParamIterator

ParamIterator::ParamIterator(CG2DDoc& document, bool worstCase)
    : document_(&document), worstCase_(worstCase) {
  // An optimizer run under a worst-case dialog steps the optimizer's list
  // alone.
  const bool optimizerUnderWorstCase = document.optimizerRun && ListOf(SteppingLists().worstCase);
  documentCount_ =
      document.stepping && !optimizerUnderWorstCase ? static_cast<int>(document.stepping->records.size()) : 0;
  Select();
}

CStepping* ParamIterator::Select() {
  current_ = nullptr;
  if (index_ < 0) return nullptr;
  const SteppingListHooks& lists = SteppingLists();
  if (lists.modelProgram)
    if (std::vector<CStepping>* item = lists.modelProgram(*document_))
      return current_ = EntryOf(item, index_);
  std::vector<CStepping>* optimizer = ListOf(lists.optimizer);
  if (worstCase_) {
    std::vector<CStepping>* worstCase = ListOf(lists.worstCase);
    if (document_->optimizerRun && worstCase) return current_ = EntryOf(optimizer, index_);
    if (worstCase && !document_->optimizerRun && lists.worstCaseRun && lists.worstCaseRun())
      return current_ = optimizer ? nullptr : EntryOf(worstCase, index_);
  }
  if (index_ < documentCount_ && document_->stepping)
    return current_ = &document_->stepping->records[static_cast<std::size_t>(index_)];
  if (document_->optimizerRun) current_ = EntryOf(optimizer, index_ - documentCount_);
  return current_;
}

CStepping* ParamIterator::First(int n) {
  index_ = n;
  return Select();
}

CStepping* ParamIterator::Next() {
  ++index_;
  return Select();
}

CStepping* ParamIterator::Previous() {
  --index_;
  return Select();
}

CStepping* ParamIterator::Last() {
  // The list in use may run past the document's rows: walk to its end.
  int last = -1;
  for (index_ = 0; Select(); ++index_) last = index_;
  index_ = last;
  return Select();
}

}  // namespace orvx
