/*
 * Draws the toleranced values of Monte Carlo cases, writes them into a context's netlist and puts
 * the originals back when the case ends. The document's MonteCarloRun holds what its contexts
 * share (the Gaussian table, the active flag, the first seed), while each context's
 * MonteCarloCaseState holds its draws and the values to restore. BeginMonteCarloRun must come
 * before the cases, since it sets the run count and builds the table. If a draw needs a new
 * netlist, the values are saved by name or position, the circuit is generated again, and the
 * Restore functions can write them into the new records.
 */
#include "engine/analysis/stepping/monte_carlo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "catalog/analysis_kinds.h"
#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "core/math/random.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/services/expression_service.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/random.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/model_reprocess.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/source_values.h"
#include "engine/run/run_utilities.h"
#include "engine/spice/model_binding.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/calculate_text.h"

namespace orvx {
namespace {

// The grid of the Gaussian table: 1001 points 0.01 apart from 5 to 15,
// read as standard deviations x = b - 10.
constexpr double kGridStart = 5.0;
constexpr double kGridStep = (15.0 - 5.0) * 0.001;
// Sets how finely the table resolves the curve: the centre point gets 39894 entries, and points
// more than 4.75 deviations out round to none.
constexpr double kSamplesPerUnitDensity = 100000.0;
constexpr double kInverseRootTwoPi = 0.3989422804014327;
// An untracked Normal draw outside the band is drawn again; a tolerance that
// no draw can meet (not a number) ends with the nominal after this many.
constexpr int kMaxOutlierRedraws = 10000;

constexpr int kPassiveFamilies[3] = {kFamResistor, kFamCapacitor, kFamInductor};
constexpr int kSourceSlots = kSourceFieldCount;

// Turns a tolerance's number into an index of the case's pre-drawn numbers. Tolerances with the
// same number then move together; -1 means a draw of its own.
int Tracking(std::uint8_t number) { return number < kPreDrawnNumbers ? number : -1; }

// The two fields mark "none" differently: 0 for lot, -1 for dev. A dev of 0 therefore counts as
// toleranced.
bool Toleranced(const ToleranceRecord& t) { return t.lot != 0 || t.dev != -1; }

// A negative result, also given when no hook is set, means that no worst-case analysis is under
// way; the callers test for that with >= 0.
int WorstCaseMethod() {
  const MonteCarloHooks& hooks = MonteCarloServices();
  return hooks.worstCaseMethod ? hooks.worstCaseMethod() : -1;
}
bool WorstCaseMonteCarloMethod(int method) { return method == 2 || method == 3; }

// Creates the run state on first use, so callers can rely on a reference. Code that must not
// create it tests document.monteCarlo itself, as RunActive does.
MonteCarloRun& RunOf(CG2DDoc& document) {
  if (!document.monteCarlo) document.monteCarlo = std::make_shared<MonteCarloRun>();
  return *document.monteCarlo;
}

bool RunActive(const CG2DDoc* document) {
  return document && document->monteCarlo && document->monteCarlo->active;
}

// A context with a negative thread index uses slot 0.
int SlotOf(const CThread& context) { return std::max(0, context.threadIndex); }

// The binding on this context of a bound record of the document's stepping
// that the predicate picks; null when none.
template <class Pick>
const SteppingBinding* SteppedBinding(CG2DDoc& document, CThread& context, Pick pick) {
  PlotStepping* s = document.stepping.get();
  if (!s || !s->active || !s->table.steppingOn) return nullptr;
  const int slot = SlotOf(context);
  for (CStepping& record : s->table.records) {
    if (!record.bound || !record.bindings || slot >= static_cast<int>(record.bindings->size())) continue;
    // Each context slot has its own binding of a stepped record, so the lookup must not return
    // that of another slot.
    const SteppingBinding& binding = (*record.bindings)[static_cast<std::size_t>(slot)];
    if (pick(record, binding)) return &binding;
  }
  return nullptr;
}

std::string PartNameOf(CThread& context, CDevice* device) {
  return device && device->part ? GetScopedPartName(&context, device->part) : std::string();
}

// Maps one slot number to a field of the source. SourceNominal must accept the same slots, because
// DrawSources dereferences its result without a test once this function has returned a pointer.
double* SourceSlot(SourceDescription& d, int slot) {
  if (slot == kSourceFieldDc) return &d.dc;
  if (slot == kSourceFieldAcMagnitude) return &d.acMagnitude;
  if (slot == kSourceFieldAcPhase) return &d.acPhase;
  return slot >= 0 && slot < kSourceParameterSlots ? &d.parameters[slot] : nullptr;
}

double* SourceNominal(SourceDescription& d, int slot) {
  if (slot == kSourceFieldDc) return &d.nominalDc;
  if (slot == kSourceFieldAcMagnitude) return &d.nominalAcMagnitude;
  if (slot == kSourceFieldAcPhase) return &d.nominalAcPhase;
  return slot >= 0 && slot < kSourceParameterSlots ? &d.nominalParameters[slot] : nullptr;
}

// The slots of a source that take part: the function's parameters and the
// DC value, AC magnitude and phase.
bool SourceSlotDrawn(const SourceDescription& d, int slot) {
  const auto& table = SourceFunctionTable();
  const int type = d.transientType;
  const int count = type >= 0 && type < static_cast<int>(table.size())
                        ? table[static_cast<std::size_t>(type)].parameters
                        : 0;
  // An unknown function type gives a count of 0, which leaves only the slots above 6.
  return slot < count || slot > 6;
}

// A .define's distribution: the word given in its tolerance, else the
// document's.
int DefineDistribution(const DefinitionTolerance& t) {
  if (!t.distributionGiven) return kDistributionDefault;
  if (t.distribution == 1) return kDistributionGauss;
  if (t.distribution == 2) return kDistributionWcase;
  return kDistributionUniform;
}

// The values the case's draws change are kept as they were, once each, so
// the end of the case puts them back. A new netlist makes the kept pointers
// meaningless: the lists then start afresh.
void TrackNetlist(MonteCarloCaseState& s, CThread& context) {
  // The serial tells whether the kept pointers still belong to this netlist. The Keep functions
  // call this before they add an entry, so one list never mixes two netlists.
  if (s.restoreSerial == context.netlistSerial) return;
  s.passives.clear();
  s.sources.clear();
  s.models.clear();
  s.restoreSerial = context.netlistSerial;
}

void KeepPassive(MonteCarloCaseState& s, CThread& context, CDevice* device, CPassiveValue& passive) {
  TrackNetlist(s, context);
  // The first value kept is the one from before the draws. Keeping a device a second time would
  // store a drawn value as its original.
  for (const auto& kept : s.passives)
    if (kept.device == device) return;
  s.passives.push_back({device, passive.value});
}

void KeepSource(MonteCarloCaseState& s, CThread& context, CIndependentSourceRecord* source, int slot,
                double value) {
  TrackNetlist(s, context);
  for (const auto& kept : s.sources)
    if (kept.source == source && kept.slot == slot) return;
  s.sources.push_back({source, slot, value});
}

void KeepModel(MonteCarloCaseState& s, CThread& context, ModelRecord& model, int index) {
  TrackNetlist(s, context);
  for (const auto& kept : s.models)
    if (kept.model == &model && kept.index == index) return;
  const auto slot = static_cast<std::size_t>(index);
  MonteCarloCaseState::ModelValue kept;
  kept.model = &model;
  kept.index = index;
  // Three things are kept for a model parameter: the working value, the reference value and the
  // given mark. A draw writes through SetModelParameter, and PutBackModel undoes it field by
  // field.
  kept.working = slot < model.ModelValues.size() ? model.ModelValues[slot] : 0;
  kept.reference = ModelReferenceValue(model, index);
  kept.given = slot < model.ModelGiven.size() ? model.ModelGiven[slot] : 0;
  s.models.push_back(kept);
}

void PutBackModel(const MonteCarloCaseState::ModelValue& kept) {
  ModelRecord& model = *kept.model;
  const auto slot = static_cast<std::size_t>(kept.index);
  if (slot < model.ModelValues.size()) model.ModelValues[slot] = kept.working;
  if (slot < model.ModelGiven.size()) model.ModelGiven[slot] = kept.given;
  if (model.ModelSnapshot && slot < model.ModelSnapshot->size())
    (*model.ModelSnapshot)[slot] = kept.reference;
}

// A private copy of a model shares its parent's reference values until one
// of its own parameters is drawn: it takes its own copy first, so the
// parent's draws and its own stay apart.
void SeparateReferenceValues(CThread& context) {
  for (int type = 0; type < kModelTypeCount; ++type)
    for (CNode* n = context.modelLists[type].head; n; n = n->next) {
      auto* model = static_cast<ModelRecord*>(n);
      if (!model->hasTolerances || !model->tolerances || !model->sourceModel || !model->ModelSnapshot)
        continue;
      // Comparing the pointers makes this safe to repeat: once a model has its own copy they
      // differ, and nothing is copied again.
      if (model->ModelSnapshot == model->sourceModel->ModelSnapshot)
        model->ModelSnapshot = std::make_shared<std::vector<double>>(*model->ModelSnapshot);
    }
}

bool NumericParameter(int type, int index) {
  const ModelParameter* record = ModelParamRecord(type, index);
  return record && record->ValueType == kValueNumber;
}

bool AnalogModelType(int type) { return ModelTypeRow(type).DigitalKind == 0; }

// A drawn model value in the working slot and the reference value, which
// the case's model check starts from.
void WriteModelValue(MonteCarloCaseState& s, CThread& context, ModelRecord& model, int index, double value) {
  KeepModel(s, context, model, index);
  SetModelParameter(model, index, value);
}

// The nominal of a .define: the value its text evaluates to, the stepped
// value of a record bound to it, or, in a netlist made with drawn values,
// the nominal the last draw was made around.
bool DefineNominal(CG2DDoc& document, CThread& context, CDefineTable& table, int row, DefineEntry& entry,
                   const std::vector<MonteCarloCaseState::DrawnDefine>& previous, bool substituted,
                   double* nominal) {
  // A stepped value has priority, so the draw is made around the value of the current step and not
  // around the text of the definition.
  if (const SteppingBinding* b =
          SteppedBinding(document, context, [&](const CStepping& r, const SteppingBinding&) {
            return (r.flags & kStepSymbolic) && str_equal_nocase(r.lookupName, entry.name);
          })) {
    *nominal = b->applied;
    return true;
  }
  // Going back to the earlier nominal keeps draws from piling up: a 10 that was drawn as 10.4 is
  // drawn around 10 again.
  if (substituted)
    for (const auto& drawn : previous)
      if (str_equal_nocase(drawn.scopedName, entry.scopedName)) {
        *nominal = drawn.nominal;
        return true;
      }
  std::string expanded;
  if (table.Substitute(expanded, row, entry.value, 1, kSubstEvaluate, 0, &entry.place, -1) != 0) return false;
  const CalculatedValue result = CalculateText(expanded);
  if (result.code != 0) return false;
  *nominal = result.value.re;
  // A result that is infinite or not a number makes the caller skip this definition.
  return std::isfinite(*nominal);
}

int DrawDefines(CG2DDoc& document, CThread& context, MonteCarloCaseState& s, bool* drawn) {
  // The old list is moved out because DefineNominal still needs the last case's nominals while the
  // new list is being filled.
  std::vector<MonteCarloCaseState::DrawnDefine> previous = std::move(s.defines);
  s.defines.clear();
  CDefineTable* table = context.definitions;
  if (!table) return 0;
  for (int row = 0; row < table->RowCount(); ++row)
    for (DefineEntry& entry : table->rows[static_cast<std::size_t>(row)]) {
      if (!entry.used || !entry.lot.given || entry.IsFunction()) continue;
      double nominal = 0;
      if (!DefineNominal(document, context, *table, row, entry, previous, s.definesSubstituted != 0,
                         &nominal))
        continue;
      // A percent tolerance scales with the nominal: 5 percent of 2000 gives 5 * 0.01 * 2000 =
      // 100.
      const double tolerance = entry.lot.percent ? entry.lot.value * 0.01 * nominal : entry.lot.value;
      // Number 0 means untracked here, unlike in Tracking, where 0 is a usable index.
      const int track = entry.lot.lot > 0 && entry.lot.lot < kPreDrawnNumbers ? entry.lot.lot : -1;
      const double value =
          MonteCarloDeviate(context, nominal, tolerance, DefineDistribution(entry.lot), track, false);
      s.defines.push_back({entry.scopedName, value, nominal});
      *drawn = true;
    }
  return 0;
}

// Calls f(source, slot, tolerance, value) for every value of the context's
// independent sources that takes part in the draws and has a tolerance.
template <class F>
void ForEachTolerancedSourceValue(CThread& context, F f) {
  for (CDevice* d = context.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* source = d->AsIndependentSource();
    if (!source) continue;
    SourceDescription& description = source->description;
    for (int slot = 0; slot < kSourceSlots; ++slot) {
      const ToleranceRecord& t = description.tolerances[slot];
      double* value = SourceSlot(description, slot);
      if (value && Toleranced(t) && SourceSlotDrawn(description, slot)) f(*source, slot, t, value);
    }
  }
}

void DrawSources(CG2DDoc& document, CThread& context, MonteCarloCaseState& s) {
  ForEachTolerancedSourceValue(
      context, [&](CIndependentSourceRecord& source, int slot, const ToleranceRecord& t, double* value) {
        SourceDescription& description = source.description;
        // Where the source has separate nominal fields the draw starts from them. The exception is
        // a value that component stepping drives, tested next: its working value is the nominal of
        // the step.
        double nominal = description.nominal ? *SourceNominal(description, slot) : *value;
        if (SteppedBinding(document, context, [&](const CStepping& r, const SteppingBinding& b) {
              return (r.flags & kStepComponent) && b.target == value;
            }))
          nominal = *value;
        // Must come before the write below, or the end of the case would restore the drawn value.
        KeepSource(s, context, &source, slot, *value);
        double drawn = nominal;
        // LOT comes first and DEV is drawn around its result: if LOT moves 10 to 10.5, DEV spreads
        // around 10.5. The two use different sets of pre-drawn numbers.
        if (t.lot != 0)
          drawn = MonteCarloDeviate(context, drawn, t.lot, t.lotDistribution, Tracking(t.lotNumber), false);
        if (t.dev != -1)
          drawn = MonteCarloDeviate(context, drawn, t.dev, t.devDistribution, Tracking(t.devNumber), true);
        *value = drawn;
      });
}

void DrawPassives(CThread& context, MonteCarloCaseState& s) {
  for (int family : kPassiveFamilies)
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      CLotTolerance* tolerance = LotToleranceOf(d);
      CPassiveValue* passive = PassiveOf(d);
      if (!tolerance || !passive || !tolerance->lotGiven || tolerance->LotTolerance().lot == 0) continue;
      const ToleranceRecord& t = tolerance->LotTolerance();
      KeepPassive(s, context, d, *passive);
      // The draw is made around the current value, so it relies on EndMonteCarloCase having put
      // back the value of the case before; otherwise the cases would drift.
      passive->value =
          MonteCarloDeviate(context, passive->value, t.lot, t.lotDistribution, Tracking(t.lotNumber), false);
    }
}

// Model parameters: the LOT draw of each model without a parent (or where
// DEV does not apply), the DEV draw of a private copy around its parent's
// drawn value, then the DEV draw of the parents themselves.
int DrawModels(CThread& context, MonteCarloCaseState& s, bool worstCaseMonteCarlo, bool* needsNetlist) {
  // Copies need their own reference values before the first write, because a write to a shared set
  // would change the parent as well.
  SeparateReferenceValues(context);
  // Two passes keep LOT and DEV apart. In the first, a private copy with DEV draws around its
  // parent's reference value, which has its LOT draw but not yet its own DEV. That relies on the
  // parent standing before its copies in the list. The parent's DEV follows in the second pass.
  for (int pass = 1; pass <= 2; ++pass) {
    // The second pass makes DEV draws only, and worst-case methods 2 and 3 leave DEV out.
    if (pass == 2 && worstCaseMonteCarlo) break;
    for (int type = 0; type < kModelTypeCount; ++type) {
      if (!AnalogModelType(type)) continue;
      for (CNode* n = context.modelLists[type].head; n; n = n->next) {
        auto* model = static_cast<ModelRecord*>(n);
        if (!model->hasTolerances || !model->tolerances) continue;
        const std::vector<ToleranceRecord>& tolerances = *model->tolerances;
        // The tolerance list and the value list can differ in length, so only indices found in
        // both are visited.
        const int count =
            std::min(static_cast<int>(tolerances.size()), static_cast<int>(model->ModelValues.size()));
        ModelRecord* parent = model->sourceModel;
        for (int k = 0; k < count; ++k) {
          const ToleranceRecord& t = tolerances[static_cast<std::size_t>(k)];
          if (!Toleranced(t) || !NumericParameter(type, k)) continue;
          const bool devApplies = t.dev != -1 && !worstCaseMonteCarlo;
          const double before = ModelReferenceValue(*model, k);
          double value = before;
          bool drawn = false;
          if (pass == 1) {
            // The reference value is the nominal, a stepped value included
            // (stepping writes it there too).
            if ((!parent || !devApplies) && t.lot != 0) {
              value =
                  MonteCarloDeviate(context, before, t.lot, t.lotDistribution, Tracking(t.lotNumber), false);
              drawn = true;
            }
            if (parent && devApplies) {
              value = MonteCarloDeviate(context, ModelReferenceValue(*parent, k), t.dev, t.devDistribution,
                                        Tracking(t.devNumber), true);
              drawn = true;
            }
          } else if (!parent && devApplies) {
            value = MonteCarloDeviate(context, before, t.dev, t.devDistribution, Tracking(t.devNumber), true);
            drawn = true;
          }
          if (!drawn) continue;
          // A value the parameter's check refuses keeps the value before.
          if (CheckModelParameterValue(nullptr, model->scopedName, {}, {}, k, type, value, -1) != 0) continue;
          // One such parameter is enough to ask for a new netlist. The instance level is passed as
          // 1, so a change of parameter 0 counts for the types where that level matters.
          if (NeedsModelReprocess(type, k, 1, before, value)) *needsNetlist = true;
          // Kit devices read the new value when the case starts them
          // (PrepareKitRunCase), after every draw of the case.
          WriteModelValue(s, context, *model, k, value);
        }
      }
    }
  }
  return 0;
}

// The generator's state after the draws as the seed of the next case.
int NextCaseSeed(const RandomContext& random) {
  // The result must be positive. abs(INT_MIN) would overflow, so INT_MAX stands in for it, and 0
  // becomes 1 because a seed of 0 reads as "not set". A state of -5 gives 5.
  const int state = static_cast<int>(random.randomState);
  if (state == INT_MIN) return INT_MAX;
  return state == 0 ? 1 : std::abs(state);
}

}  // namespace

// ---- the Gaussian table

int GaussianTable::Build(int limit) {
  // Gives each grid point a number of entries in proportion to the normal density, about ten
  // million in total. Only the point and the running end of its entries are stored, so the vectors
  // hold at most 1001 elements each. On failure the table is left empty, and Built and Count must
  // then not be taken from a half-made one.
  Free();
  try {
    values_.reserve(kGaussianGridPoints);
    ends_.reserve(kGaussianGridPoints);
    int count = 0;
    for (int i = 1; i <= kGaussianGridPoints; ++i) {
      const double b = kGridStart + (i - 1) * kGridStep;
      const double x = b - 10;
      const int n =
          static_cast<int>(kSamplesPerUnitDensity * limited_exp(-x * x / 2) * kInverseRootTwoPi + 0.5);
      if (n <= 0) continue;
      // Every one of the n appends needs the count below the limit.
      if (count > limit - n) {
        Free();
        return kErrGaussianTableFull;
      }
      count += n;
      values_.push_back(b);
      ends_.push_back(count);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    Free();
    return kErrOutOfMemory;
  }
}

void GaussianTable::Free() {
  values_.clear();
  ends_.clear();
}

double GaussianTable::Sample(int k) const {
  // k counts from 1. The answer is the first point whose running end reaches k: with ends 1, 3 and
  // 6, entries 2 and 3 belong to the second point and 4 to 6 to the third.
  if (k < 1 || k > Count()) return 0;
  const auto at = std::lower_bound(ends_.begin(), ends_.end(), k);
  return values_[static_cast<std::size_t>(at - ends_.begin())];
}

// ---- run and case state

std::vector<TolerancedSourceValue> TolerancedSourceValues(CThread& context) {
  std::vector<TolerancedSourceValue> out;
  ForEachTolerancedSourceValue(context, [&](CIndependentSourceRecord& source, int slot,
                                            const ToleranceRecord& t, const double* value) {
    // LOT is reported when it is set, and DEV otherwise; a value with both shows only its LOT.
    out.push_back({&source, slot, *value, t.lot != 0 ? t.lot : t.dev});
  });
  return out;
}

// Creates the state on first use. The restore and lookup functions read context.monteCarloState
// directly instead, so a context without draws stays without state.
MonteCarloCaseState& MonteCarloStateOf(CThread& context) {
  if (!context.monteCarloState) context.monteCarloState = std::make_shared<MonteCarloCaseState>();
  return *context.monteCarloState;
}

MonteCarloHooks& MonteCarloServices() {
  static MonteCarloHooks hooks;
  return hooks;
}

bool IsMonteCarloOn(const CG2DDoc& document) {
  return document.monteCarloRuns > 1 && document.monteCarloActive != 0;
}

int SetupMonteCarloRunCount(CG2DDoc& document, CThread& context) {
  const int method = WorstCaseMethod();
  // Worst-case methods other than 2 and 3 run a single case here and skip the performance
  // expression.
  if (method >= 0 && !WorstCaseMonteCarloMethod(method)) {
    document.monteCarloRuns = 1;
    return 0;
  }
  const MonteCarloHooks& hooks = MonteCarloServices();
  int runs = 1;
  if (!(hooks.optimizerDrives && hooks.optimizerDrives(document)) && !document.optimizerRun &&
      document.monteCarloActive) {
    runs = ClampToInt(ParseNumber(document.runsText.c_str()));
    if (runs != 0 && SteppingDocumentHooks().countUse) SteppingDocumentHooks().countUse(kUsageMonteCarlo);
    // A count out of range is corrected in the document's text as well as in the run, so that the
    // two agree, and a warning shows the new number. A parsed 0 becomes 1.
    if (runs < 1 || runs > kMaxMonteCarloRuns) {
      runs = runs < 1 ? 1 : kMaxMonteCarloRuns;
      char text[16];
      std::snprintf(text, sizeof text, "%d", runs);
      document.runsText = text;
      ReportMessage(&context, 0, "wE", kMsgRunCountCorrected, text);
    }
  }
  document.monteCarloRuns = runs;
  return CompileMonteCarloPerformance(document, context);
}

int CompileMonteCarloPerformance(CG2DDoc& document, CThread& context) {
  MonteCarloCaseState& s = MonteCarloStateOf(context);
  // The old expression and report text are dropped before the early return, so a run without a
  // condition cannot take over that of the run before.
  s.performance.reset();
  const std::string_view performance = str_trim_blanks(document.performanceText);
  // The performance expression is the run's report condition: the cases
  // it holds for are listed with their drawn values.
  document.reportWhenText.clear();
  if (document.monteCarloRuns <= 1 || performance.empty()) return 0;
  try {
    auto expression = std::make_shared<CRPNHeader>();
    std::string error;
    int code = CompileReportCondition(document, context, performance, *expression, &error);
    if (code) {
      // Once the message is out the code changes to kErrAlreadyReported, which keeps callers from
      // reporting it twice.
      if (!error.empty() && code != kErrAlreadyReported) {
        const std::string text = error + "\n" + "In Monte Carlo Options Performance";
        ReportMessage(&context, 0, "%SZ", text.c_str());
        code = kErrAlreadyReported;
      }
      // The options are opened for correction only in an interactive run; a batch run has nobody
      // to answer them.
      if (!GetRunHost().BatchRun() && SteppingDocumentHooks().postCommand)
        SteppingDocumentHooks().postCommand(document, kCmdMonteCarloOptions);
      return code;
    }
    s.performance = std::move(expression);
    document.reportWhenText = std::string(performance);
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

int CompileReportCondition(const CG2DDoc& document, CThread& context, std::string_view text,
                           CRPNHeader& target, std::string* error) {
  error->clear();
  IExpressionService& service = Services::Expressions();
  std::string expanded;
  // When the definitions cannot be expanded, target is still as the caller passed it, because it
  // is cleared only afterwards.
  if (service.Substitute(&context, service.CurrentSection(&context), -1, text, &expanded) != 0) {
    *error = "The definitions in " + std::string(text) + " cannot be expanded.";
    return kErrInvalidArgument;
  }
  target.Clear();
  // The analysis is the document's own: the program-wide current analysis
  // is not set while a run starts, and without it CASE and the circuit's
  // quantities would not be known to the compiler.
  const int kind = std::clamp(document.analysisKind, 0, 7);
  CExpr e(&context);
  e.Init(0, document.ownerDoc, expanded, &target, (1 << kind) | 0x40, 2112);
  e.quiet = true;
  e.acType = document.analysisKind == kAnalysisAC || document.analysisKind == kAnalysisStability;
  int code = e.setuprpn();
  e.Reset();
  // An error text counts as a failure even when the compiler returned 0.
  if (!code && !target.errorText.empty()) code = kErrInvalidArgument;
  if (code) {
    *error = target.errorText;
    if (error->size() >= 2 && (*error)[0] == '#') error->erase(0, 2);
    if (error->empty()) *error = "Cannot compile " + std::string(text);
  }
  return code;
}

int BeginMonteCarloRun(CG2DDoc& document, CThread& context) try {
  // What contexts kept of an earlier run points into netlists that are gone.
  if (CCTDoc* circuit = document.ownerDoc; circuit && circuit->threads)
    for (int i = 0; i < circuit->threadCapacity; ++i)
      if (CThread* other = circuit->threads[i]; other && other->monteCarloState) {
        // definesSubstituted is left as it is: SetupMonteCarloCase reads it to learn that the
        // netlist was made with drawn definitions and must be made again.
        MonteCarloCaseState& s = *other->monteCarloState;
        s.defines.clear();
        s.passives.clear();
        s.sources.clear();
        s.models.clear();
        s.previousDrawn = 0;
        FreeSavedState(*other);
      }
  RunOf(document).initialSeed = 0;
  // The run count comes first, because EnableMonteCarlo decides from monteCarloRuns whether the
  // run is active.
  if (const int code = SetupMonteCarloRunCount(document, context)) return code;
  if (const int code = SetupMonteCarloRuns(document)) return code;
  document.SizeMonteCarloCaseLists(0);
  return 0;
} catch (const std::bad_alloc&) {
  return kErrOutOfMemory;
}

int SetupMonteCarloRuns(CG2DDoc& document) {
  document.monteCarloIndex = 1;
  RunOf(document).nesting = 0;
  return EnableMonteCarlo(document);
}

int EnableMonteCarlo(CG2DDoc& document) {
  MonteCarloRun& run = RunOf(document);
  run.active = IsMonteCarloOn(document) ? 1 : 0;
  // The table does not depend on the circuit, so it is built once for a document and serves later
  // runs until FreeGaussianTable drops it.
  if (!run.active || run.table.Built()) return 0;
  return BuildGaussianTable(document);
}

int BuildGaussianTable(CG2DDoc& document) { return RunOf(document).table.Build(); }

void FreeGaussianTable(CG2DDoc& document) {
  if (document.monteCarlo) document.monteCarlo->table.Free();
}

// Returns a value around the nominal a with tolerance b and distribution c, where 0 means the
// document's choice. A valid track takes the case's pre-drawn number, from the second set when
// second is true; otherwise the generator moves on. An empty table or an unknown distribution
// returns a unchanged.
double MonteCarloDeviate(CThread& context, double a, double b, int c, int track, bool second) {
  MonteCarloCaseState& s = MonteCarloStateOf(context);
  CG2DDoc* document = context.runPlotDocument;
  int e = c != 0 ? c : (document ? document->monteCarloOptions & 3 : kDistributionGauss);
  // Under a worst-case analysis the Gaussian table is used, whatever the tolerance or the document
  // asks for.
  if (WorstCaseMethod() >= 0) e = kDistributionGauss;
  if (track < 0 || track >= kPreDrawnNumbers) track = -1;
  // A tolerance stands for SD standard deviations (an option never below 1;
  // a damaged value reads as 1).
  const double sd = context.options.SD > 0 ? context.options.SD : 1.0;
  for (int attempt = 0;; ++attempt) {
    const double d = track >= 0 ? (second ? s.second[track] : s.first[track]) : NextRandom(context.random);
    switch (e) {
      case kDistributionGauss: {
        const MonteCarloRun* run = document ? document->monteCarlo.get() : nullptr;
        const int count = run ? run->table.Count() : 0;
        if (count <= 0) return a;
        // Maps the random number to an entry from 1 to count; the clamp keeps k valid at both
        // ends.
        const int k = std::clamp(static_cast<int>((count - 1) * d) + 1, 1, count);
        // A table value of 11.5 means z = 1.5. With a = 1000, b = 50 and sd = 2, the result is
        // 1000 + 1.5 * 50 / 2 = 1037.5.
        const double z = (run->table.Sample(k) - 10) * 0.01 / kGridStep;
        const double v = a + z * b / sd;
        if (!(document && document->eliminateOutliers) || std::fabs(v - a) <= std::fabs(b)) return v;
        // A tracked number stays fixed for the whole case, so drawing again would give the same
        // outlier each time; the nominal is used at once.
        if (track >= 0 || attempt >= kMaxOutlierRedraws) return a;
        break;
      }
      case kDistributionUniform:
        // Spreads evenly from a - b to a + b: with a = 100, b = 10 and d = 0.75 the result is 105.
        return a + b * (2 * d - 1);
      case kDistributionWcase:
        // Gives one of the two extremes and nothing between them.
        return d > 0.5 ? a - b : a + b;
      default:
        return a;
    }
  }
}

// Prepares one case: seeds the generator, draws the values and sets *changed when the netlist must
// be made again. It does not generate anything itself; PrepareMonteCarloCase does that. Values
// that fit the present netlist are already written when it returns.
int SetupMonteCarloCase(CG2DDoc& document, CThread& context, int* changed) {
  *changed = 0;
  MonteCarloCaseState& s = MonteCarloStateOf(context);
  s.deviated = 0;
  s.caseNumber = document.monteCarloIndex;
  const int method = WorstCaseMethod();
  const bool worstCaseMonteCarlo = WorstCaseMonteCarloMethod(method);
  if (method >= 0 && MonteCarloServices().worstCaseStatus) {
    char text[160];
    std::snprintf(text, sizeof text, "Case %d of %s", document.monteCarloIndex, document.runsText.c_str());
    MonteCarloServices().worstCaseStatus(text);
  }
  MonteCarloRun& run = RunOf(document);
  const int caseNumber = document.monteCarloIndex;
  const int first = MonteCarloThreshold(document, method >= 0);
  // Cases before the first deviated one keep the nominal values. The list of drawn definitions
  // must be empty then, because GetDefineDeviateText would hand out its values.
  if (!run.active || caseNumber < first) {
    s.defines.clear();
    s.previousDrawn = 0;
    // A netlist made with the drawn .define values of an earlier case is
    // made again with the nominal ones.
    if (s.definesSubstituted) *changed = 1;
    return 0;
  }
  // Seeding: the document's seed continues from case to case.
  if (document.analysisKind == kAnalysisStability && document.stabilityFlag == 1 && caseNumber == first &&
      run.initialSeed != 0)
    document.monteCarloSeed = run.initialSeed;
  int used = 0;
  // The seed in force before is kept for SetRandomSeed below, so the case's draws do not change
  // the seed that other users of this generator see.
  const int previousSeed = SeedRandom(&context.random, document.monteCarloSeed, &used);
  if (caseNumber == first) run.initialSeed = used;
  // A document without a seed takes the one used for its first deviated case, so the later cases
  // continue from a known number.
  if (document.monteCarloSeed == 0) document.monteCarloSeed = run.initialSeed;
  // Both sets are filled before the other draws and in full, whether or not they are used. The
  // values a given seed produces therefore depend on this step and on the order of the draws
  // below; a change to either changes the results of existing seeds.
  for (int i = 0; i < kPreDrawnNumbers; ++i) {
    s.first[i] = NextRandom(context.random);
    s.second[i] = NextRandom(context.random);
  }
  // Values saved for the case before must not find their way into a netlist of this one.
  if (document.analysisKind == kAnalysisDC) FreeSavedState(context);
  bool definesDrawn = false, needsNetlist = false;
  int code = DrawDefines(document, context, s, &definesDrawn);
  if (!code) DrawSources(document, context, s);
  if (!code) DrawPassives(context, s);
  if (!code) code = DrawModels(context, s, worstCaseMonteCarlo, &needsNetlist);
  // A DC run generates its circuit again while it sweeps: the drawn values
  // are kept by name for those netlists.
  if (!code && document.analysisKind == kAnalysisDC) SaveMonteCarloState(context);
  // Must be read before SetRandomSeed replaces the state. Only a positive seed moves on to the
  // next case.
  const int after = NextCaseSeed(context.random);
  SetRandomSeed(&context.random, previousSeed);
  if (document.monteCarloSeed > 0) document.monteCarloSeed = after;
  s.previousDrawn = 1;
  // definesSubstituted alone is enough: even without a new draw, the netlist still holds
  // definition values of an earlier case.
  if (!code && (needsNetlist || definesDrawn || s.definesSubstituted)) {
    s.deviated = 1;
    *changed = 1;
  }
  return code;
}

int PrepareMonteCarloCase(CG2DDoc& document, CThread& context) {
  try {
    int changed = 0;
    if (const int code = SetupMonteCarloCase(document, context, &changed)) return code;
    if (!changed) return 0;
    // The save has to come before the generation, which replaces the devices and models holding
    // the drawn values. A DC run keeps the saved state for the netlists it makes later in the
    // sweep; other analyses drop it right after.
    if (RunActive(&document)) SaveMonteCarloState(context);
    const int code = ReRunGenerateChecked(document, context);
    if (document.analysisKind != kAnalysisDC) FreeSavedState(context);
    return code;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

std::optional<std::string> GetDefineDeviateText(CThread& context, std::string_view scopedName) {
  // Only the context's own state: a worker may generate its circuit while
  // the next case is prepared. The list holds values only from the first
  // deviated case on (earlier cases and the ends of runs empty it).
  MonteCarloCaseState* s = context.monteCarloState.get();
  if (!s || s->defines.empty()) return std::nullopt;
  for (const auto& drawn : s->defines)
    if (str_equal_nocase(drawn.scopedName, scopedName)) {
      char text[40];
      // 17 significant digits carry a double through text without loss.
      std::snprintf(text, sizeof text, "%.17g", drawn.value);
      // Set only when a drawn value is really handed out, so the flag tells that the netlist being
      // made contains one.
      s->definesSubstituted = 1;
      return std::string(text);
    }
  return std::nullopt;
}

void ClearRunExpr(CThread& context) {
  if (context.monteCarloState) context.monteCarloState->performance.reset();
}

// ---- across a new netlist

void SaveMonteCarloState(CThread& context) {
  MonteCarloCaseState& s = MonteCarloStateOf(context);
  // Starts from an empty state so that nothing of an earlier case mixes in. If memory runs out,
  // the handler drops everything, and a restore then does nothing instead of working from half the
  // values.
  FreeSavedState(context);
  try {
    for (CDevice* d = context.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
      auto* source = d->AsIndependentSource();
      if (!source) continue;
      MonteCarloCaseState::SavedSource saved;
      // Device pointers do not outlive the netlist, so the scoped part name is the key. A source
      // without a name cannot be found again and is not saved.
      saved.name = PartNameOf(context, d);
      bool any = false;
      for (int slot = 0; slot < kSourceSlots; ++slot) {
        const double* value = SourceSlot(source->description, slot);
        if (!value || !Toleranced(source->description.tolerances[slot])) continue;
        saved.values[slot] = *value;
        saved.toleranced[slot] = 1;
        any = true;
      }
      if (any && !saved.name.empty()) s.savedSources.push_back(std::move(saved));
    }
    for (int family : kPassiveFamilies)
      for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
        CLotTolerance* tolerance = LotToleranceOf(d);
        CPassiveValue* passive = PassiveOf(d);
        // This also saves a passive whose LOT is 0 if it was given, whereas DrawPassives skips it;
        // the restore then writes back its own value.
        if (!tolerance || !passive || !tolerance->lotGiven) continue;
        std::string name = PartNameOf(context, d);
        if (!name.empty()) s.savedPassives.push_back({family, std::move(name), passive->value});
      }
    s.saved = 1;
    BackupModelValues(context);
  } catch (const std::bad_alloc&) {
    FreeSavedState(context);
  }
}

void FreeSavedState(CThread& context) {
  if (!context.monteCarloState) return;
  MonteCarloCaseState& s = *context.monteCarloState;
  s.saved = 0;
  s.savedPassives.clear();
  s.savedSources.clear();
  s.savedModels.clear();
}

int BackupModelValues(CThread& context) {
  // Models are saved by type, position in the type's list and name. Positions count every model,
  // also those without tolerances, and RestoreModelDeviates must count in the same way.
  MonteCarloCaseState& s = MonteCarloStateOf(context);
  try {
    s.savedModels.clear();
    for (int type = 0; type < kModelTypeCount; ++type) {
      int position = 0;
      for (CNode* n = context.modelLists[type].head; n; n = n->next, ++position) {
        auto* model = static_cast<ModelRecord*>(n);
        if (!model->hasTolerances || !model->tolerances) continue;
        MonteCarloCaseState::SavedModel saved;
        saved.type = type;
        saved.position = position;
        saved.name = model->scopedName;
        const std::size_t count = std::min(model->tolerances->size(), model->ModelValues.size());
        saved.values.resize(count);
        for (std::size_t k = 0; k < count; ++k)
          saved.values[k] = ModelReferenceValue(*model, static_cast<int>(k));
        s.savedModels.push_back(std::move(saved));
      }
    }
    s.saved = 1;
    return 0;
  } catch (const std::bad_alloc&) {
    s.savedModels.clear();
    return kErrOutOfMemory;
  }
}

void RestoreModelDeviates(CThread& context, ModelRecord& model, int type) {
  MonteCarloCaseState* s = context.monteCarloState.get();
  if (!s || !s->saved || !model.tolerances || type < 0 || type >= kModelTypeCount) return;
  int position = 0;
  bool found = false;
  // The position is found by walking the list, so the model must already be linked in; otherwise
  // nothing is restored.
  for (CNode* n = context.modelLists[type].head; n; n = n->next, ++position)
    if (n == &model) {
      found = true;
      break;
    }
  if (!found) return;
  const bool worstCase = WorstCaseMethod() >= 0;
  for (const auto& saved : s->savedModels) {
    // Type, position and name must all agree, so a netlist whose models have moved gets no values
    // meant for another model.
    if (saved.type != type || saved.position != position || !str_equal_nocase(saved.name, model.scopedName))
      continue;
    const std::vector<ToleranceRecord>& tolerances = *model.tolerances;
    const std::size_t count = std::min({saved.values.size(), tolerances.size(), model.ModelValues.size()});
    for (std::size_t k = 0; k < count; ++k) {
      const ToleranceRecord& t = tolerances[k];
      // During a worst-case analysis a parameter with DEV alone is passed over.
      if (!(t.lot != 0 || (!worstCase && t.dev != -1)) || !NumericParameter(type, static_cast<int>(k)))
        continue;
      // Writing this way also keeps the new netlist's own value, so the end of the case can put it
      // back.
      WriteModelValue(*s, context, model, static_cast<int>(k), saved.values[k]);
    }
    return;
  }
}

void RestoreModelDeviates(CThread& context) {
  // Has to run before the first write, or the value of a copy would land in the reference values
  // it shares with its parent.
  SeparateReferenceValues(context);
  for (int type = 0; type < kModelTypeCount; ++type)
    for (CNode* n = context.modelLists[type].head; n; n = n->next)
      RestoreModelDeviates(context, *static_cast<ModelRecord*>(n), type);
}

void RestoreSourceDeviates(CThread& context, CIndependentSourceRecord& source) {
  MonteCarloCaseState* s = context.monteCarloState.get();
  if (!s || !s->saved) return;
  const std::string name = PartNameOf(context, &source);
  for (const auto& saved : s->savedSources) {
    if (saved.name != name) continue;
    for (int slot = 0; slot < kSourceSlots; ++slot) {
      double* value = SourceSlot(source.description, slot);
      // The slot must be toleranced both when saved and in the new netlist; other slots keep what
      // the generation gave them.
      if (!value || !saved.toleranced[slot] || !Toleranced(source.description.tolerances[slot])) continue;
      KeepSource(*s, context, &source, slot, *value);
      *value = saved.values[slot];
    }
    return;
  }
}

void RestorePassiveDeviates(CThread& context) {
  MonteCarloCaseState* s = context.monteCarloState.get();
  if (!s || !s->saved) return;
  for (int family : kPassiveFamilies)
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      CLotTolerance* tolerance = LotToleranceOf(d);
      CPassiveValue* passive = PassiveOf(d);
      if (!tolerance || !passive || !tolerance->lotGiven) continue;
      const std::string name = PartNameOf(context, d);
      for (const auto& saved : s->savedPassives)
        if (saved.family == family && saved.name == name) {
          // Keeps the freshly generated value before it is overwritten, so EndMonteCarloCase
          // restores the new netlist and not the old one.
          KeepPassive(*s, context, d, *passive);
          passive->value = saved.value;
          break;
        }
    }
}

int RestoreMonteCarloDeviates(CG2DDoc& document, CThread& context) {
  MonteCarloCaseState* s = context.monteCarloState.get();
  // Nothing is written without a saved state or outside an active run, so an ordinary generation
  // keeps its nominal values.
  if (!s || !s->saved || !RunActive(&document)) return 0;
  RestoreModelDeviates(context);
  for (CDevice* d = context.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d))
    if (auto* source = d->AsIndependentSource()) RestoreSourceDeviates(context, *source);
  RestorePassiveDeviates(context);
  return 0;
}

void RestoreModelValues(CThread& context) {
  MonteCarloCaseState* s = context.monteCarloState.get();
  if (!s) return;
  // After a new netlist the kept pointers are no longer valid, so the entries are dropped without
  // being followed. Otherwise they are undone last to first.
  if (s->restoreSerial == context.netlistSerial)
    for (auto kept = s->models.rbegin(); kept != s->models.rend(); ++kept) PutBackModel(*kept);
  s->models.clear();
}

void RestoreSourceValues(CThread& context) {
  MonteCarloCaseState* s = context.monteCarloState.get();
  if (!s) return;
  if (s->restoreSerial == context.netlistSerial)
    for (auto kept = s->sources.rbegin(); kept != s->sources.rend(); ++kept)
      if (double* value = SourceSlot(kept->source->description, kept->slot)) *value = kept->value;
  s->sources.clear();
}

// Undoes the case's draws in models, sources and passives. It can be called again without harm,
// because the lists are empty afterwards, and it does nothing for a context without state. Drawn
// definitions are not undone here, since they are part of the netlist's text.
void EndMonteCarloCase(CG2DDoc& document, CThread& context) {
  MonteCarloCaseState* s = context.monteCarloState.get();
  if (!s) return;
  if (document.monteCarloIndex > 0 && RunActive(&document) && RunKeyboard().lastKey.load() == kKeyEscape &&
      context.caseValue > 0)
    context.caseValue -= 1;
  RestoreModelValues(context);
  RestoreSourceValues(context);
  // The passive values drawn for the case go back too (the refresh of the
  // device values).
  if (s->restoreSerial == context.netlistSerial)
    for (auto kept = s->passives.rbegin(); kept != s->passives.rend(); ++kept)
      if (CPassiveValue* passive = PassiveOf(kept->device)) passive->value = kept->value;
  s->passives.clear();
}

void EndMonteCarloRun(CG2DDoc& document) {
  CCTDoc* circuit = document.ownerDoc;
  if (!circuit || !circuit->threads) return;
  // Goes through the circuit's whole thread table, because each worker context has its own draws
  // to undo.
  for (int i = 0; i < circuit->threadCapacity; ++i) {
    CThread* context = circuit->threads[i];
    if (!context || !context->monteCarloState) continue;
    // The values go back first, while the netlist that the kept pointers refer to is still in
    // place.
    EndMonteCarloCase(document, *context);
    FreeSavedState(*context);
    MonteCarloCaseState& s = *context->monteCarloState;
    s.defines.clear();
    // A circuit made with drawn .define values is made again before the
    // next run, which would otherwise start from them.
    if (s.definesSubstituted) context->regenerateFlag = 1;
  }
}

// Generates the circuit for the case. On failure it reports the error once, turns stepping off and
// generates again without it. The result is kErrAlreadyReported even if that second generation
// works, so the run still stops.
int ReRunGenerateChecked(CG2DDoc& document, CThread& context) {
  const int code = RegenerateSteppedCase(document, context);
  if (!code) return 0;
  if (code != kErrAlreadyReported) ReportMessage(&context, 0, "E", code);
  // The document stays usable: stepping off, the circuit made without it.
  if (PlotStepping* s = document.stepping.get()) {
    UnbindAllSteps(document);
    s->table.steppingOn = 0;
    s->active = 0;
  }
  document.ReRunGenerate(&context, 0);
  return kErrAlreadyReported;
}

void InstallMonteCarloServices() {
  SteppingDocumentHooks().setupMonteCarloCase = [](CG2DDoc& document, CThread& context, bool /*deviates*/) {
    return PrepareMonteCarloCase(document, context);
  };
  // Passing empty hooks returns the present ones, which are then extended and set again. The other
  // hooks stay as they were, and an earlier valueOverride is still asked when there is no drawn
  // value for the name.
  DefineTableHooks definitions = SetDefineTableHooks({});
  definitions.valueOverride = [previous = definitions.valueOverride](
                                  CThread* context, std::string_view scoped,
                                  std::string_view name) -> std::optional<std::string> {
    if (context)
      if (auto drawn = GetDefineDeviateText(*context, scoped)) return drawn;
    return previous ? previous(context, scoped, name) : std::nullopt;
  };
  SetDefineTableHooks(definitions);
}

}  // namespace orvx
