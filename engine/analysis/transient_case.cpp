// One transient case on its simulation context: the per-context set-up, the
// time limits and the maximum step, the start of the case, the operating
// point with the Convergence Assist retries and the time integration with
// its restarts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/line_histories.h"
#include "engine/analysis/pss.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_messages.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/devices/storage_records.h"
#include "engine/gen/options_statement.h"
#include "engine/op/op_methods.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

constexpr double kMinStepFactor = 1e-18;
constexpr double kExcessiveRatio = 1e7;
constexpr unsigned kStyleYesNoCheck = 0x124;  // Yes/No, question icon, No as default
constexpr int kAnswerYes = 6;
constexpr int kLimitTimeRange = 0;
constexpr int kLimitMaxStep = 1;
constexpr int kLimitHarmonicStep = 9;
constexpr int kLimitIntermodulationStep = 11;

TransientPreferences g_prefs;
TransientHooks g_hooks;

bool Replaying(const CThread& t) { return t.runPlotDocument && t.runPlotDocument->stateMode == 2; }

// Transient, harmonic or intermodulation distortion (the AC and DC runs
// call dctran for their operating point too).
bool TransientType(const CThread& t) {
  const int type = t.runPlotDocument ? t.runPlotDocument->analysisKind : t.analysisKind;
  return type == kAnalysisTransient || IsDistortionAnalysis(type);
}

int RunCases(const CThread& t) { return t.runPlotDocument ? t.runPlotDocument->transientRun.cases : 1; }

bool NoConvergence(int code) { return code == kErrIterationLimit || code == kErrSingularMatrix; }

// The value of a limit field (first number) and its second number; false
// when the field failed (reported at the field).
int LimitValues(CG2DDoc* doc, int field, double* first, double* second, int* count) {
  if (!doc) return 0;
  return doc->EvalLimitFieldValues(field, first, second, nullptr, count);
}

void SelectTransientMatrix(CThread& t) {
  t.matrixHolder = &t.transientMatrix[0];
  t.handleList = &t.transientElementHandles;
  t.matrixReady = 1;
}

int PrepareTransientMatrix(CThread& t, bool rebuild) {
  if (rebuild) FreeMatrixAndElements(&t.transientMatrix[0], &t.transientElementHandles);
  if (!t.transientMatrix[0]) {
    t.RunMessage(kRunMsgStatus, "Preparing the transient analysis matrix.\n");
    // The families lay out their transient elements (the case is still in
    // its operating-point mode here).
    const int mode = t.analysisMode;
    t.analysisMode = kModeTransient;
    const int code = t.SetUp(0, &t.transientMatrix[0], &t.transientElementHandles);
    t.analysisMode = mode;
    if (code) return code;
  } else {
    t.RefreshPassiveValues();
  }
  SelectTransientMatrix(t);
  return 0;
}

// The options a failed operating point changed go back to the run's start.
void RestoreRetryOptions(CThread& t) {
  t.options.ITL1 = t.transient.savedITL1 ? t.transient.savedITL1 : t.options.ITL1;
  if (CG2DDoc* doc = t.runPlotDocument) {
    if (doc->transientRun.savedGmin > 0) t.options.GMIN = doc->transientRun.savedGmin;
    if (doc->transientRun.savedPivrel > 0) t.options.PIVREL = doc->transientRun.savedPivrel;
  }
  t.transient.rememberedPhase = 0;
}

// Copies slot 0 of every state into the older slots: the operating point
// is the whole history of the first step.
void SpreadOperatingPointStates(CThread& t) {
  t.ShiftStateHistory();
  t.SpreadStateHistory();
  t.ShiftBSIM4History();
  t.SetAcceptedSolution();
  t.acceptedSolution[1] = t.solution;
}

// The digital stimuli play their events into the breakpoint list of each
// case, after the other sources (registered at start-up) added theirs.
int DigitalStimulusBreakpoints(TransientContext& t) {
  return g_hooks.doStim ? g_hooks.doStim(*t.loadContext.owner) : 0;
}

}  // namespace

TransientPreferences& TransientPrefs() { return g_prefs; }

bool ContinuesPreviousCase(const CThread& t) { return t.transientServices.ContinuesPreviousCase(); }
TransientHooks& TranHooks() { return g_hooks; }

int ConvolutionBaseCount(double reltol) {
  const double inverse = reltol != 0 ? 1 / reltol : 0;
  const double lg = inverse > 0 ? std::log10(inverse) : -50;
  return static_cast<int>(std::pow(2.0, lg + 6) + 0.01);
}

int ConvolutionSampleCount(double reltol, double duration, double maxStep) {
  const int base = ConvolutionBaseCount(reltol);
  if (!(maxStep > 0)) return base;
  const double ratio = std::min(duration / maxStep, static_cast<double>(kConvolutionMaxSamples));
  int m = 1;
  while (m < ratio && m < kConvolutionMaxSamples) m <<= 1;
  return std::clamp(std::max(base, m), kConvolutionMinSamples, kConvolutionMaxSamples);
}

double ApplyTimeTables(CThread& t, double step) {
  TransientState& s = t.transient;
  if (s.baseMaxStep <= 0) s.baseMaxStep = t.TMAX;
  auto lookup = [&t](const std::vector<TimeValuePair>& table, double* value) {
    for (const TimeValuePair& p : table)
      if (!(p.time < t.time)) {
        *value = p.value;
        return true;
      }
    return false;
  };
  double value = 0;
  if (lookup(t.maxStepTable, &value) && value > 0 && value != t.TMAX) {
    t.TMAX = value;
    if (g_hooks.lineStepLimit) {
      const double line = g_hooks.lineStepLimit(t);
      if (line > 0) t.TMAX = std::min(t.TMAX, line);
    }
  }
  if (lookup(t.reltolTable, &value) && value > 0 && value != t.options.RELTOL) {
    t.options.RELTOL = value;
    t.DeriveTolerances();
  }
  return std::min(step, t.TMAX);
}

int CalcTime(CThread& t, int firstCall, int /*distortion*/) {
  try {
    CG2DDoc* doc = t.runPlotDocument;
    const int mode = t.stateVariablesMode;
    // A continued case keeps the times of the first one; the later ones
    // continue from where the previous case ended (below).
    if (!firstCall && mode == kStatesRetrace && !ContinuesPreviousCase(t)) return 0;
    double tmax = t.stopTime, tstart = t.startTime, t0 = 0;
    const bool distortion = doc && IsDistortionAnalysis(doc->analysisKind);
    // A case in a worker thread keeps the times its context's set-up read:
    // the limit fields are evaluated by the user-interface thread only. The
    // distortion set-up fills the times once, in the first call.
    if (distortion && g_hooks.setDistortionLimits) {
      if (firstCall && !t.threaded) {
        if (int code = g_hooks.setDistortionLimits(*doc, t)) return code;
        tmax = t.stopTime;
        tstart = t.startTime;
      } else if (!firstCall && g_hooks.distortionCaseTimes) {
        if (int code = g_hooks.distortionCaseTimes(*doc, t)) return code;
        tmax = t.stopTime;
        tstart = t.startTime;
      }
    } else if (doc && !t.threaded && (firstCall || !distortion)) {
      int count = 0;
      tmax = 0;
      tstart = 0;
      if (int code = LimitValues(doc, kLimitTimeRange, &tmax, &tstart, &count)) return code;
      if (count < 2) tstart = 0;
    }
    if (mode == kStatesRetrace && doc) {
      TransientRunSettings& run = doc->transientRun;
      const double span = tmax - tstart;
      if (ContinuesPreviousCase(t)) {
        if (doc->probeMode == 3) {
          t0 = run.continuationEnd - span;
          tmax = run.continuationEnd;
        } else {
          t0 = run.continuationEnd;
          tmax = run.continuationEnd + span;
        }
      }
      tstart = t0;
      run.continuationEnd = tmax;
      if (!ContinuesPreviousCase(t)) run.timeOrigin = t0;
    } else if (doc && !t.threaded && (mode != kStatesLeave || !ContinuesPreviousCase(t))) {
      // The run's time origin (the cases in worker threads share the one
      // their set-up wrote).
      doc->transientRun.timeOrigin = t0;
    }
    t.digitalTimeStep = tmax * 1e-9;
    if (!(tmax > 0) || tstart < 0 || !(tmax > tstart)) {
      const std::string text = doc ? doc->LimitFieldText(kLimitTimeRange) : std::string();
      ShowRunErrorCode(&t, 1, -1, kLimitTimeRange, text.c_str(), kMsgTimeRange);
      return kErrAlreadyReported;
    }
    t.caseStartTime = t0;
    t.stopTime = tmax;
    t.startTime = tstart;
    t.runSpan = tmax - t0;
    const int n = doc ? doc->transientRun.printPoints : t.outputPoints;
    t.outputPoints = n;
    t.transient.printStep = t.runSpan / (std::max(n, 2) - 1);
    return 0;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::CalcTime");
    throw;
  }
}

int SetMaxTimeStep(CG2DDoc* doc, CThread& t) {
  double step = 0;
  if (!doc || t.threaded) {
    step = t.transient.baseMaxStep;  // read by the context's set-up
  } else if (IsDistortionAnalysis(doc->analysisKind)) {
    const bool harmonic = doc->analysisKind == kAnalysisHmDistortion;
    if (int code = LimitValues(doc, harmonic ? kLimitHarmonicStep : kLimitIntermodulationStep, &step, nullptr,
                               nullptr))
      return code;
    // Harmonic: the case's fundamental; intermodulation: the second tone.
    const double f = harmonic ? t.distortionFrequency : doc->F2;
    step = f > 0 ? step / f : 0;
  } else {
    if (int code = LimitValues(doc, kLimitMaxStep, &step, nullptr, nullptr)) return code;
  }
  // An empty field leaves the step to the run's length; MAXTIMESTEP limits
  // either.
  if (!(step > 0)) step = t.runSpan * 0.02;
  if (t.options.MAXTIMESTEP > 0 && t.options.MAXTIMESTEP < step) step = t.options.MAXTIMESTEP;
  t.TMAX = step;
  t.transient.baseMaxStep = step;
  t.dt = step * 0.5;
  // A circuit without states and lines is stepped at most at the print step
  // (the case's set-up lowers the maximum step to it): its steps count too.
  const bool lines = g_hooks.lineStepLimit && g_hooks.lineStepLimit(t) > 0;
  if (t.stateCount == 0 && !lines && t.transient.printStep > 0) step = std::min(step, t.transient.printStep);
  if (doc && step > 0 && t.runSpan / step >= kExcessiveRatio && !doc->transientRun.excessiveAsked &&
      !t.threaded && !ContinuesPreviousCase(t) && !t.transient.operatingPointOnly &&
      g_prefs.excessiveTimeRangeWarning) {
    doc->transientRun.excessiveAsked = 1;
    int showAgain = g_prefs.excessiveTimeRangeWarning;
    const int answer =
        ReportMessage(&t, 0, "ESC", kMsgExcessiveTimeRange, kStyleYesNoCheck, &showAgain, t.runSpan / step);
    g_prefs.excessiveTimeRangeWarning = showAgain;
    if (answer != kAnswerYes) {
      doc->RedrawPlot();
      return kErrAlreadyReported;
    }
  }
  return 0;
}

void SetupConvolutionSampling(CThread& t) {
  if (!g_hooks.setConvolutionSamples) return;
  if (g_hooks.restartSampleHolds) g_hooks.restartSampleHolds(t);
  const double tmax = t.stopTime != 0 ? t.stopTime : 1e-6;
  const int n = ConvolutionSampleCount(t.options.RELTOL, t.runSpan, t.TMAX);
  const double interval = g_hooks.setConvolutionSamples(t, n, 0.5 / tmax);
  if (interval > 0) t.TMAX = std::min(t.TMAX, interval);
}

int ReinitDigital(CThread& t, int freshStart) {
  return g_hooks.reinitDigital ? g_hooks.reinitDigital(t, freshStart) : 0;
}

namespace {
// The running functions of the curves start afresh; with "StateVar" Leave
// or Retrace the plot document gives them the states the last run ended with.
void ResetCurveStates(CThread& t) {
  if (t.runPlotDocument)
    PrepareContextForRun(*t.runPlotDocument, &t);
  else
    t.UpdateExpressionStates(nullptr, 2);
}
}  // namespace

int ResetCaseState(CThread& t) {
  const int mode = t.stateVariablesMode;
  const bool keep = (mode == kStatesLeave || mode == kStatesRetrace) && ContinuesPreviousCase(t);
  if (!keep) {
    std::fill(t.solution.begin(), t.solution.end(), 0.0);
    std::fill(t.previousSolution.begin(), t.previousSolution.end(), 0.0);
    ResetCurveStates(t);
    for (std::uint16_t& word : t.digitalNodeStates) word = 0x1fc;
    t.ClearStateHistory();
    if (g_hooks.resetHistories) g_hooks.resetHistories(t);
    t.dt = t.TMAX * 0.5;
    for (double& d : t.stepSizes) d = t.dt;
  }
  return ReinitDigital(t, keep ? 0 : 1);
}

namespace {

// The engine's inductor an "I" entry names: the part's own inductor, else
// the winding generation made for the part ("L" of a coil, "LP" and "LS"
// of a transformer).
CInductorRecord* WindingOf(CThread& t, const NodeCondition& c) {
  if (!c.part) return nullptr;
  const char* name = c.winding == kWindingPrimary ? "LP" : c.winding == kWindingSecondary ? "LS" : "L";
  CInductorRecord* held = nullptr;
  for (CDevice* d = t.families[kFamInductor].First(); d; d = CDeviceHeader::Next(d)) {
    CInductorRecord* l = d->AsInductorRecord();
    if (!l) continue;
    if (c.winding == kWindingInductor && l->part == c.part) return l;
    if (!held && l->owner && l->owner->part == c.part && l->name == name) held = l;
  }
  return held;
}

// Every copy of the solution starts at the value (the predictor reads the
// accepted ones).
void SetEverywhere(CThread& t, std::size_t index, double value) {
  for (std::vector<double>* v :
       {&t.solution, &t.previousSolution, &t.acceptedSolution[0], &t.acceptedSolution[1]})
    if (index < v->size()) (*v)[index] = value;
}

// Inductors with an initial current put it into the solution (the
// operating point leaves them out of its matrix and does not solve it).
void HoldInductorCurrents(CThread& t) {
  ForEachHeldInductorCurrent(t.families[kFamInductor], [&t](int branch, double current) {
    SetEverywhere(t, static_cast<std::size_t>(branch), current);
  });
}

}  // namespace

void ApplyInitialConditions(CThread& t) {
  const auto at = [&t](int node) {
    const std::size_t n = static_cast<std::size_t>(node);
    return node > 0 && n < t.solution.size() ? t.solution[n] : 0.0;
  };
  for (NodeCondition& c : t.nodeConditions.conditions) {
    if (c.origin != kOriginIc) continue;
    const std::size_t a = static_cast<std::size_t>(c.firstNode);
    if (c.kind == 'D') {
      // The forced digital state with full strength.
      if (a > 0 && a < t.digitalNodeStates.size())
        t.digitalNodeStates[a] = static_cast<std::uint16_t>((c.state & 7) | kForcedStrength);
      continue;
    }
    if (c.kind == 'I') {
      // Looked up afresh: a case generated again has new devices.
      CInductorRecord* l = WindingOf(t, c);
      c.device = l;
      // The inductor's own initial current wins.
      if (l && !l->instance.initialGiven) {
        l->instance.Set(PassiveInstance::kInitial, c.value[0]);
        l->instance.initialGiven = 1;
        t.transient.entryInductors.push_back(l);
      }
      continue;
    }
    if (c.kind != 'V' || c.firstNode <= 0 || a >= t.solution.size()) continue;
    SetEverywhere(t, a, c.value[0] + at(c.secondNode));
  }

  // The devices without initial values of their own start from what the
  // solution now holds; an inductor with one puts its current there.
  CapacitorInitialValues(t.families[kFamCapacitor], t.solution);
  InductorInitialValues(t.families[kFamInductor], t.solution);
  HoldInductorCurrents(t);
  DiodeInitialValues(t.families[kFamDiode], t.solution);
  // The families' own devices (the BSIM4 voltages not given).
  TakeFamilyInitialConditions(t.loadContext);
}

int PrepareCaseTemperature(CThread& t) {
  double T = t.caseTemperature;
  if (int code = t.modchk(T)) return code;
  return t.tmpupd(&T);
}

int PrepareCaseStart(CThread& t) {
  if (int code = ResetCaseState(t)) return code;
  if (g_hooks.applyDigitalInitialStates) g_hooks.applyDigitalInitialStates(t);
  if (t.stateVariablesMode == kStatesRead && g_hooks.readStateVariables)
    if (int code = g_hooks.readStateVariables(t)) return code;
  if (!ContinuesPreviousCase(t)) ApplyInitialConditions(t);
  if (t.dt == 0) t.dt = 1;
  return 0;
}

void RaiseIterationLimits(CThread& t) {
  t.transientRetry = t.transient.minStepRetryUsed;
  TightenForRetry(t);
  if (t.transient.minStepRetryUsed) t.options.ITL4 = 50;
  t.transient.rememberedPhase = t.opTightenedLevel;
}

void WriteChangedOptions(CThread& t) {
  if (g_prefs.suppressOptionWriting) return;
  const TransientState& s = t.transient;
  const int phase = s.rememberedPhase;
  if (!s.minStepRetryUsed && phase != 1 && phase != 2) return;
  if (t.ownerDocument) t.ownerDocument->SaveUndo(".OPTIONS change");
  // The raised values are written, whatever the context holds now (a
  // retry from zero initial conditions put the run's own values back).
  const SimulatorOptions kept = t.options;
  if (s.minStepRetryUsed) {
    t.options.ITL4 = 50;
    WriteOptionValue(t, &t.options.ITL4);
  }
  if (phase == 1 || phase == 2) {
    t.options.ITL1 = phase == 1 ? 500 : 250;
    WriteOptionValue(t, &t.options.ITL1);
  }
  if (phase == 2) {
    t.options.PIVREL = 1.0;
    WriteOptionValue(t, &t.options.PIVREL);
  }
  t.options = kept;
  if (t.ownerDocument) t.ownerDocument->SetChanged();
}

int TransientSetup(CThread& t) {
  RegisterBreakpointSource(DigitalStimulusBreakpoints);
  CG2DDoc* doc = t.runPlotDocument;
  if (doc && doc->pssEnabled && t.options.integrationMethod != kMethodEuler)
    t.options.integrationMethod = kMethodGear;
  // The search runs for transient runs with it enabled (set up by StartPSS).
  t.periodicSteadyState = doc && doc->pssEnabled && doc->analysisKind == kAnalysisTransient;
  // Context 0's limits were read by the run's entry.
  if (!doc || doc->runContext != &t)
    if (int code = CalcTime(t, 1, 0)) return code;
  if (int code = SetMaxTimeStep(doc, t)) return code;
  t.equationCount = t.NumberBranchEquations();  // kept: the state file records it
  t.transient.savedITL1 = t.options.ITL1;
  t.transient.minStepRetryUsed = 0;
  t.transient.rememberedPhase = 0;
  t.transient.phaseCounter = 0;
  t.transient.zeroConditionsTried = 0;
  if (g_hooks.lineFree) g_hooks.lineFree(t);
  if (FileSources().load)
    if (int code = FileSources().load(t)) return code;
  if (int code = ResetCaseState(t)) return code;
  // The input source of an intermodulation run adds the second tone; its
  // first tone (the fundamental F1) is scaled by the F1 level.
  const bool intermodulation = doc && doc->analysisKind == kAnalysisImDistortion;
  t.distortionSecondFrequency = intermodulation ? doc->F2 : 0;
  t.distortionFirstToneFactor = intermodulation ? doc->F1Level : 1;
  return 0;
}

int dctran(CThread& t) {
  TransientState& s = t.transient;
  const TransientHooks& h = g_hooks;
  t.iteration = 0;
  // (An operating point outside a transient run keeps the step its caller set.)
  if (t.TMAX > 0) t.dt = t.TMAX;
  t.stepRatio = t.stepRatioPlusOne = 1.0;
  t.sourceFactor = 1;  // the sources at their full values (source stepping lowers it)
  s.breakKind = kBreakAnalog;
  s.accepted = 0;
  s.rejected = 0;
  const bool analog = t.nodeCount > 0;

  if (t.analysisMode == kModeTransient) {
    if (!t.periodicSteadyState)
      t.RunMessage(kRunMsgNumericOutput | kRunMsgStatus, "Transient Analysis start AC Fillins=%d\n",
                   t.transientMatrix[0] ? t.transientMatrix[0]->fillinCount : 0);
    if (Replaying(t)) {
      // The first stored record is the start point of the replay (every
      // record is output once, whether or not it holds an operating point).
      t.finishFlag.store(0);
      if (int code = ReadReplayRecord(t)) return code;
    } else if (analog) {
      t.initMode = kInitSmallSignal;
      if (int code = t.Devices()) return code;
    }
    if (t.periodicSteadyState) {
      if (t.options.integrationMethod != kMethodEuler) t.options.integrationMethod = kMethodGear;
      t.TimeToUnits(t.caseStartTime, &s.timeUnits);
      return PSSdctran(t);
    }
    return transient_analysis(t);
  }

  // The operating point at the start time (transient-type runs) or at 0.
  t.time = TransientType(t) ? t.caseStartTime : 0;
  t.TimeToUnits(t.time, &s.timeUnits);
  if (h.updateSourceValues)
    if (int code = h.updateSourceValues(t)) return code;
  if (s.savedStatesAsked && h.readStateVariables) {
    t.initMode = kInitFloat;
    if (int code = h.readStateVariables(t)) return code;
  }
  const int mode = t.stateVariablesMode;
  t.initMode = (mode == kStatesRead || mode == kStatesLeave ||
                (mode == kStatesRetrace && ContinuesPreviousCase(t)) || s.opPhaseFlag)
                   ? kInitFloat
                   : kInitJunction;
  int code = 0;
  if (!analog) {
    code = t.iter8(t.options.ITL1, 0);
    return code;
  }
  t.operatingPoint = 1;
  if (s.opFlag) {
    int retry = 0;
    code = t.OPMethod(&retry);
  } else if (s.phaseCounter == 0) {
    // From the initial conditions: one Newton solve.
    code = t.iter8(std::max(t.options.ITL1, 1), 0);
  }
  // An operating point that did not converge leaves its last failure list
  // for the run's end, which reports it.
  if (NoConvergence(code)) t.reportFlag = 1;
  if (code) return code;
  if (s.opFlag) {
    s.opComputed = 1;
    // The held currents are the inductors' part of the operating point.
    HoldInductorCurrents(t);
    t.initMode = kInitSmallSignal;
    if ((code = t.Devices())) return code;
  }
  SpreadOperatingPointStates(t);
  if (s.operatingPointOnly && t.runPlotDocument && TransientType(t)) {
    if ((code = AcceptTimePoint(t))) return code;
    if ((code = AcceptTimePoint(t))) return code;
  }
  return 0;
}

namespace {

// The inductors an I entry gave their current hold it for one case.
class EntryCurrentsScope {
 public:
  // (A list left by a call outside a case is not this case's.)
  explicit EntryCurrentsScope(TransientState& s) : s_(s) { s_.entryInductors.clear(); }
  ~EntryCurrentsScope() {
    for (CInductorRecord* l : s_.entryInductors) l->instance.initialGiven = 0;
    s_.entryInductors.clear();
  }
  EntryCurrentsScope(const EntryCurrentsScope&) = delete;
  EntryCurrentsScope& operator=(const EntryCurrentsScope&) = delete;

 private:
  TransientState& s_;
};

}  // namespace

int TransientThread(CThread& t) {
  TransientState& s = t.transient;
  CG2DDoc* doc = t.runPlotDocument;
  const TransientHooks& h = g_hooks;
  EntryCurrentsScope entryCurrents(s);
  s.pssSaved = t.periodicSteadyState;
  t.periodicSteadyState = 0;
  if (int code = t.resultCode.load()) return code;
  int code = 0;
  try {
    MathGuardScope guard(&t.threadRecord);
    GradualUnderflowScope gradualUnderflow;
    s.opPhaseFlag = 0;
    s.failureMark = 0;
    s.caseFailed = 0;
    s.timeSetupFailed = 0;
    s.opComputed = 0;
    s.pointsOutput = 0;
    s.mathError = 0;
    s.acReordered = 0;
    s.phaseCounter = 0;
    s.zeroConditionsTried = 0;
    const int cases = RunCases(t);
    const int mode = t.stateVariablesMode;
    bool startMessage = true;
    // A restart solves the same operating point again: the case's report
    // of it is written once.
    bool headerWritten = false;
    for (;;) {  // restart point
      if ((code = CalcTime(t, 0, 0)) != 0) {
        s.timeSetupFailed = 1;
        return t.resultCode = code;
      }
      if (doc && h.prepareCaseLimits && (code = h.prepareCaseLimits(*doc, t)) != 0) {
        s.timeSetupFailed = 1;
        return t.resultCode = code;
      }
      // The case's branch was opened before its times were known: the
      // range its spectrum and numeric output are taken over goes in now.
      if (doc) doc->RecordBranchRange(t.currentBranch, t);
      if (h.convertDigitalTiming && (code = h.convertDigitalTiming(t)) != 0) {
        s.timeSetupFailed = 1;
        return t.resultCode = code;
      }
      if (!((mode == kStatesLeave || mode == kStatesRetrace) && ContinuesPreviousCase(t)) && h.resetTimers)
        h.resetTimers(t.loadContext);
      s.opFlag = s.operatingPointOption;
      if ((code = SetMaxTimeStep(doc, t)) != 0) {
        s.timeSetupFailed = 1;
        return t.resultCode = code;
      }
      const bool lines = h.lineStepLimit && h.lineStepLimit(t) > 0;
      if (t.stateCount == 0 && !lines) t.TMAX = std::min(t.TMAX, s.printStep);
      if (h.maxSourceStep) t.TMAX = std::min(t.TMAX, h.maxSourceStep(t));
      SetupConvolutionSampling(t);
      s.baseMaxStep = t.TMAX;
      s.minStep = t.TMAX * 1e-18;
      t.time = t.caseStartTime;
      if (!((mode == kStatesLeave || mode == kStatesRetrace) && ContinuesPreviousCase(t)))
        ResetCurveStates(t);
      // The stimuli are played for the start of the case, in its
      // operating-point phase: a stimulus value at the start time is the
      // node's starting state. Generation leaves the flag on for a
      // context's first case; a later case on the same context found it
      // off (the last case's time loop) and started its stimuli 100 steps
      // late, so its cases differed from those of a fresh context.
      t.operatingPoint = 1;
      if ((code = t.SetupBreakpoints()) != 0) {
        s.caseFailed = 1;
        return t.resultCode = code;
      }

      // ---- the operating point, with its retries
      bool restart = false;
      bool skipped = false;
      for (;;) {
        s.stopLoop = 0;
        if (h.prepareSources && (code = h.prepareSources(t)) != 0) break;
        t.dt = ApplyTimeTables(t, t.dt);
        t.nonConverged = 0;
        for (double& d : t.stepSizes) d = t.TMAX;
        s.noOperatingPoint = !s.opFlag;
        t.useInitialConditions = s.noOperatingPoint || s.userIC;
        t.analysisMode = kModeDc;
        if ((code = PrepareCaseStart(t)) != 0) {
          s.caseFailed = 1;
          return t.resultCode = code;
        }
        if (!t.threaded) CheckUserBreak(6);
        if ((code = SelectDCMatrix(t, t.options.REFACTOR ? 1 : 0)) != 0) {
          s.caseFailed = 1;
          return t.resultCode = code;
        }
        t.operatingPoint = s.opFlag;
        if (Replaying(t)) break;
        code = dctran(t);
        t.operatingPoint = 0;
        // The operating-point methods raise the iteration limits themselves
        // on their retries; the level reached is written back after the run.
        s.rememberedPhase = std::max(s.rememberedPhase, t.opTightenedLevel);
        if (code == 0) break;
        if (code == kErrTimeStepTooSmall) {
          restart = true;
          break;
        }
        if (!NoConvergence(code) || s.zeroConditionsTried) {
          RestoreRetryOptions(t);
          if (cases < 2) {
            s.caseFailed = 1;
            s.failureMark = NoConvergence(code);
            return t.resultCode = code;
          }
          SkipFailedCase(t, &code, nullptr);
          skipped = true;
          break;
        }
        // No convergence: a new ordering first, then the Convergence Assist
        // phases, then the start from zero initial conditions.
        if (!s.dcReordered) {
          s.dcReordered = 1;
          t.FreeDCMatrix();
        }
        ++s.phaseCounter;
        if (g_prefs.convergenceAssist && s.phaseCounter < 3) {
          s.opPhaseFlag = s.phaseCounter < 2;
          restart = true;
          break;
        }
        if (cases >= 2) {
          RestoreRetryOptions(t);
          SkipFailedCase(t, &code, nullptr);
          skipped = true;
          break;
        }
        if (s.operatingPointOnly) break;
        const int failedPhase = s.phaseCounter;
        const int savedMode = t.stateVariablesMode;
        t.stateVariablesMode = kStatesZero;
        code = PrepareCaseStart(t);
        t.stateVariablesMode = savedMode;
        if (code) break;
        s.opFlag = s.operatingPointOption = s.operatingPointOnly = 0;
        s.noOperatingPoint = 1;
        s.phaseCounter = 0;
        ResetOperatingPointAttempts(t);
        s.opPhaseFlag = 0;
        s.minStepRetryUsed = 0;
        s.zeroConditionsTried = 1;
        const int phase = s.rememberedPhase;
        RestoreRetryOptions(t);
        s.rememberedPhase = phase;  // the raised options are still written back
        t.RunMessage(
            kRunMsgNumericOutput | kRunMsgStatus,
            "Phase %d: Operating point failed. Trying transient analysis with zero initial conditions.\n",
            failedPhase);
      }
      if (restart) continue;
      if (NoConvergence(code)) s.failureMark = 1;
      if (skipped || code) break;

      SpreadOperatingPointStates(t);
      if (doc && IsDistortionAnalysis(doc->analysisKind) && h.prepareDistortionCase &&
          (code = h.prepareDistortionCase(*doc, t)) != 0) {
        s.caseFailed = 1;
        return t.resultCode = code;
      }
      // The numeric output's header and, when the deck asks, the operating point.
      if (doc && !headerWritten) WriteRunNumericHeader(*doc, t, doc->numericOut.settings.operatingPoint, 0);
      headerWritten = true;
      // The transmission lines start their wave histories at T0 (a kept
      // case moves the previous ones back) and bound the step by half their
      // delay.
      if (ContinuesPreviousCase(t) && mode == kStatesLeave) {
        KeepLineHistories(t, &t.TMAX);
      } else if ((code = StartLineHistories(t, &t.TMAX)) != 0) {
        s.caseFailed = 1;
        return t.resultCode = code;
      }
      if (s.operatingPointOnly) break;

      // ---- the time integration
      // A large DC matrix is not read again unless the case restarts: packed,
      // its memory goes to the transient matrix's ordering.
      t.PackDCMatrix(g_prefs.packedDCMatrixRecords);
      if ((code = PrepareTransientMatrix(t, t.options.REFACTOR != 0)) != 0) {
        s.caseFailed = 1;
        return t.resultCode = code;
      }
      const int type = doc ? doc->analysisKind : kAnalysisTransient;
      const int prompt = type == kAnalysisHmDistortion   ? kPromptHarmonic
                         : type == kAnalysisImDistortion ? kPromptIntermodulation
                                                         : kPromptTransient;
      if (!t.threaded) Services::Status().SetPrompt(Services::Strings().GetString(prompt));
      for (;;) {
        if (startMessage)
          t.RunMessage(kRunMsgNumericOutput | kRunMsgStatus, "Starting transient analysis.\n");
        startMessage = false;
        t.periodicSteadyState = s.pssSaved;
        t.analysisMode = kModeTransient;
        t.operatingPoint = 0;
        s.mathError = 0;
        // The steady-state search runs its periods itself.
        code = t.periodicSteadyState ? PSSIterate(t) : dctran(t);
        if (code == 0) break;
        if (code == kErrTimeStepTooSmall) {
          t.RunMessage(kRunMsgNumericOutput | kRunMsgStatus,
                       "Transient analysis failed at T=%g. Restarting at T=0.\n", t.time);
          restart = true;
          break;
        }
        if (s.acReordered || !s.mathError) {
          if (cases < 2) {
            s.caseFailed = 1;
            s.failureMark = NoConvergence(code);
            break;
          }
          SkipFailedCase(t, &code, nullptr);
          break;
        }
        s.acReordered = 1;
        if (t.transientMatrix[0]) t.transientMatrix[0]->needsOrdering = 1;
        t.RunMessage(kRunMsgNumericOutput | kRunMsgStatus,
                     "Transient analysis failed at T=%g. Reordering AC matrix and restarting at T=0.\n",
                     t.time);
        restart = true;
        break;
      }
      if (restart) continue;
      break;
    }
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::TransientThread");
    std::string text;
    code = GetExceptionText(text, e);
    t.ErrorText = text;
  }

  // ---- end of the case: the branch's sampled values
  if (doc && !s.caseFailed) {
    // Beside other cases the branch is finished once its points are stored.
    if (DeferredCase* deferred = CurrentDeferredCase())
      deferred->branchValuesDue = code == 0;
    else
      doc->FinishThreadBranch(&t, &code);
  }
  // The next run continues the curves' running functions from here (from
  // the one case of a run in one context: cases beside each other would
  // write the document's record at once).
  if (doc && !CurrentDeferredCase()) doc->EndOfBranch(&t, 0);
  const bool stopAsked = t.StopRequested() || UserAbortRequested(t);
  if (stopAsked) t.stopFlag.store(1);
  RunKeyboard().lastKey.store(0);
  if (t.stateVariablesMode == kStatesZero || t.stateVariablesMode == kStatesRead) t.FreeLineHistories();
  if (g_hooks.lineFree) g_hooks.lineFree(t);
  t.periodicSteadyState = s.pssSaved;
  t.resultCode = code;
  return code;
}

}  // namespace orvx
