// The time-step loop of a transient case: output the last accepted point,
// accept the device states, choose the next step (truncation error,
// breakpoints, the maximum step), advance, iterate, and keep or recompute
// the point.
#include <algorithm>
#include <cmath>

#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/line_histories.h"
#include "engine/analysis/pss.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/solve_types.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

constexpr int kMaxReductions = 10;
constexpr double kSnapFactor = 1.01;  // a breakpoint this close (in steps) is reached exactly
constexpr double kAcceptRatio = 0.9;  // a truncation step this large keeps the point
constexpr double kNewtonCut = 0.125;  // step factor after a failed iteration
constexpr double kNewtonCutSpecial = 0.5;

bool AnalogKind(std::uint8_t kind) { return kind == kBreakAnalog || kind == kBreakNeedsDigital; }

bool Replaying(const CThread& t) { return t.runPlotDocument && t.runPlotDocument->stateMode == 2; }

bool FixedMaxStep(const CThread& t) {
  return t.runPlotDocument && t.runPlotDocument->transientRun.fixedMaxStep;
}

bool SpecialSources(const CThread& t) {
  if (t.runPlotDocument) return t.runPlotDocument->transientRun.specialSources != 0;
  return t.families[kFamLaplaceSource].count + t.families[kFamTable3Source].count +
             t.families[kFamNPort].count >
         0;
}

double BreakpointTime(const CThread& t, const TimeBreakpoint* b) { return b->time * t.digitalTimeStep; }

// Breakpoints already passed (a point landed on one without the snap, as a
// rounding may do) would hold every later step back: they go.
void DropPassedBreakpoints(CThread& t) {
  TransientState& s = t.transient;
  for (TimeBreakpoint* b = t.breakpoints.First(); b && b->time + 1 < s.timeUnits; b = t.breakpoints.First())
    PopBreakpoint(t);
}

void StepCurveExpressions(CThread& t, int pass) { t.UpdateExpressionStates(nullptr, pass); }

// Context 0's point is shown in the open state-variables editor.
void RefreshStateEditor(CThread& t) {
  if (t.threadIndex == 0) GetRunHost().RefreshStateVariablesEditor(t);
}

}  // namespace

void PredictSolution(CThread& t) {
  const std::vector<double>& last = t.acceptedSolution[0];
  const std::vector<double>& before = t.acceptedSolution[1];
  const std::size_t n = std::min({t.solution.size(), last.size(), before.size()});
  const double previous = t.stepSizes[1];
  if (n == 0 || !(previous > 0)) return;
  const double ratio = t.dt / previous;
  for (std::size_t i = 1; i < n; ++i) t.solution[i] = last[i] + ratio * (last[i] - before[i]);
  t.solution[0] = 0;
}

int ReadReplayRecord(CThread& t) {
  CG2DDoc* doc = t.runPlotDocument;
  if (!doc) return kErrInvalidArgument;
  if (!t.threaded) CheckUserBreak(100);
  if (const int pending = doc->pendingRunError.load()) return pending;
  RunKeyboardState& keys = RunKeyboard();
  if (keys.stopFlag.load() || keys.lastKey.load() == kKeyEscape) {
    keys.stopFlag.store(1);
    return kErrUserStop;
  }
  double time = t.time, step = 0;
  if (const int code = doc->GetSim(&t, 0, nullptr, &time, &step, t.solution.data())) return code;
  t.time = time;
  if (step > 0) t.dt = step;
  t.TimeToUnits(t.time, &t.transient.timeUnits);
  return 0;
}

void PopBreakpoint(CThread& t) {
  t.transient.firstStep = 0;
  TimeBreakpoint* b = t.breakpoints.First();
  if (!b) return;
  if (t.breakpoints.cursor == b) t.breakpoints.cursor = nullptr;
  t.breakpoints.list.RemoveAndFree(b);
}

void SnapToBreakpoint(CThread& t) {
  TransientState& s = t.transient;
  if (FixedMaxStep(t)) return;
  const TimeBreakpoint* b = t.breakpoints.First();
  if (!b) return;
  const double d = BreakpointTime(t, b) - t.time;
  t.dt = ApplyTimeTables(t, t.dt);
  if (std::fabs(d) < kSnapFactor * t.dt && std::fabs(d) > s.minStep) {
    s.firstStep = 1;
    s.timeUnits = b->time;
    s.preBreakStep = t.dt;
    t.dt = std::fabs(d);
    if (b->breakKind == kBreakAnalog) t.stepSizes[0] = t.dt;
  }
}

void RestoreStates(CThread& t) {
  if (!t.acceptedSolution[0].empty() && t.acceptedSolution[0].size() == t.solution.size()) {
    t.solution = t.acceptedSolution[0];
    t.previousSolution = t.acceptedSolution[0];
  }
  for (std::vector<double>* v : {&t.state, &t.stateDerivative})
    for (std::size_t i = 0; i + 3 < v->size(); i += 4) (*v)[i] = (*v)[i + 1];
  if (!t.previousDigitalStates.empty()) t.digitalStates = t.previousDigitalStates;
}

void EmptyBranch(CThread& t) {
  CG2DDoc* doc = t.runPlotDocument;
  if (!doc) return;
  const std::size_t branch = static_cast<std::size_t>(std::max(0, t.currentBranch));
  if (DeferredCase* deferred = CurrentDeferredCase()) {
    deferred->branchEmptied = true;
  } else {
    for (PlotWaveform& curve : doc->Records())
      if (branch < curve.lastPoint.size()) curve.lastPoint[branch] = -1;
  }
  if (TranHooks().emptyBranch) TranHooks().emptyBranch(t);
}

void CaptureNearEnd(CThread& t) {
  CG2DDoc* doc = t.runPlotDocument;
  if (!doc || t.documentKind != kDocSchematic || t.runSpan <= 0) return;
  const double cases = std::max(1, static_cast<int>(doc->branches.size()));
  const double fraction =
      (t.time - t.caseStartTime + std::max(0, t.currentBranch) * t.runSpan) / (cases * t.runSpan);
  if (fraction > 0.97 && !t.statusDisplay) t.StoreNodeDisplayValues(0);
}

int AcceptTimePoint(CThread& t) {
  const std::uint64_t began = sys::CoarseTickMilliseconds();
  TransientState& s = t.transient;
  CaptureNearEnd(t);
  CG2DDoc* doc = t.runPlotDocument;
  const bool shown = t.IsAtOrPastStart();
  if (doc && shown) {
    if (int code = doc->EvaluateCurvePoint(&t, -1, 8)) return code;
    // A probe run records device values only: its curves store nothing.
    const int curves = doc->runMode == 1 ? 0 : static_cast<int>(doc->Records().size());
    for (int i = 0; i < curves; ++i)
      if (int code = doc->StoreRunPoint(&t, i)) return code;
  }
  if (doc && doc->stateMode == 1 && (!doc->pssEnabled || !t.periodicSteadyState))
    if (int code = doc->SaveSim(&t, t.time, t.solution.data(), 0)) return code;
  if (TranHooks().acceptHistories)
    if (int code = TranHooks().acceptHistories(t)) return code;
  // File sources go on from the segment of this point.
  if (FileSources().accept) FileSources().accept(t);
  // The progress reads the times of every context of the batch: only an
  // inline run (one context at a time) shows it while running.
  if (doc && TransientPrefs().progressBar && t.caseSlot == 0 && !t.threaded) UpdateRunProgress(*doc);
  if (shown && TranHooks().plotDataPoint) TranHooks().plotDataPoint(t);
  // The plot rescales as the run passes a quarter and a half of its span.
  if (doc && shown && t.runSpan > 0) {
    const double progress = (t.time - t.caseStartTime) / t.runSpan;
    doc->RescaleDuringRun(&t, &progress, 0);
  }
  // Branch 0 of a distortion run shows its progress on the distortion page.
  if (doc && IsDistortionAnalysis(doc->analysisKind) && t.currentBranch == 0 && t.runSpan != 0 &&
      !doc->modelProgramDriver && TranHooks().distortionProgress)
    TranHooks().distortionProgress(t, (t.time - t.caseStartTime) / t.runSpan);
  ++s.pointsOutput;
  s.outputMilliseconds += static_cast<double>(sys::CoarseTickMilliseconds() - began);
  return 0;
}

int transient_analysis(CThread& t) {
  try {
    TransientState& s = t.transient;
    const TransientHooks& h = TranHooks();
    CG2DDoc* doc = t.runPlotDocument;
    const bool replaying = Replaying(t);
    const bool pseudo = t.pseudoTransient != 0;
    const int mode = t.stateVariablesMode;
    const bool later = ContinuesPreviousCase(t);
    const bool euler = t.options.integrationMethod == kMethodEuler;
    const bool analog = t.nodeCount > 0;
    const bool special = SpecialSources(t);
    const bool fixed = FixedMaxStep(t);
    const bool lossyLines = t.families[kFamLossyLine].count > 0;
    const bool continuing = mode == kStatesRead || t.periodicSteadyState ||
                            ((mode == kStatesLeave || mode == kStatesRetrace) && later);

    // ---- start
    if (continuing) {
      t.initMode = kInitPredict;
      t.integrationOrder = 2;
    } else {
      if (h.resetPinDelays) h.resetPinDelays(t);
      t.initMode = kInitTransientStart;
      t.integrationOrder = 1;
      t.dt = ApplyTimeTables(t, t.TMAX);
      for (double& d : t.stepSizes) d = t.dt;
    }
    s.firstStep = 1;
    s.accepted = 0;
    if (euler) t.integrationOrder = 1;
    if (h.resetConstraints) h.resetConstraints(t);
    s.rejected = 0;
    s.reductions = -1;
    std::int64_t iterations = 0;
    s.nextDelta = t.dt;
    s.preBreakStep = t.TMAX;
    s.told = t.time = t.caseStartTime;
    t.lastTimePoint = t.time;
    t.TimeToUnits(t.time, &s.timeUnits);
    if (t.acceptedSolution[0].size() != t.solution.size()) t.SetAcceptedSolution();
    if (t.acceptedSolution[1].size() != t.solution.size()) t.acceptedSolution[1] = t.solution;
    if (h.prepareSources)
      if (int code = h.prepareSources(t)) return code;
    s.continuationStep = 0;
    if (mode == kStatesRetrace && later && s.rememberedStep > 0) {
      t.dt = s.rememberedStep;
      s.continuationStep = 1;
    }

    int code = 0;
    for (;;) {
      // ---- lossy lines keep their own history of accepted points
      if (AnalogKind(s.breakKind) && !replaying && h.lineAccept)
        if ((code = h.lineAccept(t)) != 0) break;

      // ---- end test
      bool atEnd = false;
      if (replaying)
        atEnd = t.StopRequested();
      else if (!pseudo)
        atEnd = !t.breakpoints.First() || s.timeUnits + 1 >= kUnitsAtEnd;
      // A settled harmonic distortion run may end before TMAX.
      if (!atEnd && !pseudo && !replaying && doc && IsDistortionAnalysis(doc->analysisKind) &&
          !t.periodicSteadyState && h.distortionEndTest && s.accepted > 0 && AnalogKind(s.breakKind)) {
        int goOn = 1;
        if ((code = h.distortionEndTest(*doc, t, &goOn)) != 0) break;
        atEnd = goOn == 0;
      }

      // ---- output of the last accepted point
      bool output = false;
      if (!pseudo &&
          (replaying || s.accepted > 0 || s.opComputed || mode == kStatesRead || mode == kStatesLeave ||
           (mode == kStatesRetrace && later)) &&
          (AnalogKind(s.breakKind) || atEnd || (replaying && s.breakKind == kBreakDigitalEvent))) {
        if ((code = AcceptTimePoint(t)) != 0) break;
        output = true;
      }

      // ---- the point's states become the history of the next one
      if (!replaying) {
        s.nextDelta = ApplyTimeTables(t, s.nextDelta);
        if (AnalogKind(s.breakKind)) {
          const std::uint64_t began = sys::CoarseTickMilliseconds();
          if (analog) {
            if (doc) doc->CommitMinMax(&t);
            t.ShiftStateHistory();
            t.PushAcceptedSolution();
            if ((code = AcceptLineTimePoint(t)) != 0) break;
            t.ShiftMosHistory();
            t.ShiftGaAsFetHistory();
            if (h.evaluateDac && (code = h.evaluateDac(t)) != 0) break;
            StepCurveExpressions(t, 4);
            if (h.acceptTimers) h.acceptTimers(t.loadContext);
          }
          for (int i = 6; i > 0; --i) t.stepSizes[i] = t.stepSizes[i - 1];
          t.stepSizes[0] = s.nextDelta;
          s.acceptMilliseconds += static_cast<double>(sys::CoarseTickMilliseconds() - began);
        }
        s.told = t.time;
        t.lastTimePoint = t.time;
      }

      // ---- the step proposed for this point
      t.dt = s.nextDelta;
      if (fixed) t.dt = t.TMAX;
      if (s.continuationStep) {
        if (s.accepted < 4)
          t.dt = s.rememberedStep;
        else
          s.continuationStep = 0;
      }

      if (atEnd) {
        if (output) StepCurveExpressions(t, 3);
        RefreshStateEditor(t);
        break;
      }
      // A replay outputs the stored points one after the other; the last
      // one ends it.
      if (replaying) {
        if (t.finishFlag.load()) break;
        if ((code = ReadReplayRecord(t)) != 0) break;
        ++s.accepted;
        continue;
      }

      // ---- a breakpoint was reached: remove it, and start small after it
      if (s.firstStep) {
        if (AnalogKind(s.breakKind) || euler) t.integrationOrder = 1;
        if (!t.operatingPoint) {
          const TimeBreakpoint* b = t.breakpoints.First();
          // The digital settle of the point may have taken its events off
          // the list already: a later breakpoint stays.
          if (b && b->time <= s.timeUnits) {
            const std::uint32_t at = b->time;
            do {
              PopBreakpoint(t);
              b = t.breakpoints.First();
            } while (b && b->time == at && s.breakKind != kBreakNonAnalog);
          } else {
            s.firstStep = 0;
          }
        }
        DropPassedBreakpoints(t);
        if (!t.breakpoints.First()) break;
        if (AnalogKind(s.breakKind) && !(mode == kStatesRead && s.accepted == 0)) {
          const TimeBreakpoint* b = t.breakpoints.First();
          if (b->breakKind == kBreakAnalog || (mode == kStatesLeave && s.accepted == 0)) {
            const double d = BreakpointTime(t, b) - t.time;
            double step = t.TMAX;
            const double small = 0.1 * std::min(d, s.preBreakStep);
            if (small < step) step = small;
            if (step < t.dt) t.dt = std::max(step, s.minStep);
          }
          // The first step of a fresh run is a tenth of that again: its
          // first two points stand without a truncation test (there is no
          // history yet to estimate their error from), so their steps must
          // be short by themselves. Lossy lines take the same tenth on every
          // start: their convolutions need points close to the start.
          if ((lossyLines || !continuing) && s.accepted == 0) t.dt *= 0.1;
        }
        if (fixed) t.dt = t.TMAX;
        if (s.continuationStep) t.dt = s.rememberedStep;
        t.dt = ApplyTimeTables(t, t.dt);
        t.stepSizes[0] = t.dt;
      }

      // ---- the digital part up to this time
      if (AnalogKind(s.breakKind)) {
        if (h.evaluateAtoD && (code = h.evaluateAtoD(t)) != 0) {
          s.stopLoop = 1;
          break;
        }
        if (s.breakKind == kBreakNeedsDigital && h.evaluateAdc && (code = h.evaluateAdc(t)) != 0) {
          s.stopLoop = 1;
          break;
        }
      }
      DropPassedBreakpoints(t);
      if (doc && (analog || s.breakKind == kBreakDigitalEvent)) doc->UpdateRunDisplay(&t);
      if (t.breakpoints.First()) SnapToBreakpoint(t);
      if (s.breakKind == kBreakNeedsDigital) s.breakKind = kBreakAnalog;
      if (h.dtoaStepControl && (code = h.dtoaStepControl(t)) != 0) {
        s.stopLoop = 1;
        break;
      }
      if (h.dtoaSwitchingStep) {
        const double limit = h.dtoaSwitchingStep(t);
        if (limit > 0) {
          t.dt = std::min(t.dt, limit);
          t.stepSizes[0] = std::min(t.stepSizes[0], limit);
        }
      }
      if (h.shiftPinRecords) h.shiftPinRecords(t);
      StepCurveExpressions(t, 3);
      RefreshStateEditor(t);

      // ---- attempts at the point, until one stands
      bool retrying = false;
      bool restart = false;
      for (;;) {
        if (t.stepSizes[1] == 0) t.stepSizes[1] = t.dt;
        t.stepRatio = t.dt / t.stepSizes[1];
        t.stepRatioPlusOne = t.stepRatio + 1;
        if (pseudo && !retrying) {
          s.pseudoStatus = t.PseudoTransientSteady();
          if (s.pseudoStatus != 1) return 0;
        }
        if (mode == kStatesRetrace && s.accepted > 5) {
          s.retraceSteps[0] = s.retraceSteps[1];
          s.retraceSteps[1] = t.dt;
        }
        if (doc && IsDistortionAnalysis(doc->analysisKind) && !t.periodicSteadyState) {
          const double frequency = doc->analysisKind == kAnalysisHmDistortion ? t.distortionFrequency : doc->F2;
          if (frequency > 0) {
            const double base = doc->transientRun.distortionStepFactor / frequency;
            t.TMAX = t.time < t.stopTime * 0.5 ? 100 * base : t.time < t.stopTime * 0.75 ? 25 * base : base;
          }
        }
        t.dt = ApplyTimeTables(t, t.dt);

        const TimeBreakpoint* b = t.breakpoints.First();
        s.breakKind = s.firstStep && b ? b->breakKind : kBreakAnalog;

        // ---- advance
        if (s.firstStep && b && b->time == s.timeUnits) {
          t.time = BreakpointTime(t, b);  // exactly on the breakpoint
          t.dt = t.time - s.told;
        } else {
          t.time = s.told + t.dt;
          t.TimeToUnits(t.time, &s.timeUnits);
        }
        // A step below the resolution of the time does not advance it: it
        // counts as too small (else a point would be taken again and again
        // at the same time).
        const bool stuck = analog && !(t.time > s.told);
        if (h.updateSourceValues && (code = h.updateSourceValues(t)) != 0) break;
        if (s.stopLoop) break;

        // At a digital event of a mixed circuit the digital part settles
        // first and the analog solve follows with the interfaces' new
        // values; the point is then taken as an analog one.
        const bool digitalEvent = s.breakKind == kBreakDigitalEvent && t.digitalDevices != 0;
        t.mixedModeState = analog && digitalEvent ? 1 : 0;
        if (!analog && digitalEvent && (code = t.iter8(1, 0)) != 0) break;
        if (analog && !stuck) {
          t.initMode = s.accepted == 0 && !continuing ? kInitTransientStart : kInitPredict;
          const int limit = s.accepted == 0 && s.noOperatingPoint ? t.options.ITL1 : t.options.ITL4;
          t.stepSizes[0] = t.dt;
          t.ComputeIntegrationCoefficients();
          if (s.breakKind == kBreakAnalog) PredictSolution(t);
          code = t.iter8(std::max(limit, 1), 0);
          t.mixedModeState = 0;
          if (code) {
            if (code >= kErrFpInvalid && code <= kErrFpUnderflow) s.mathError = 1;
            break;
          }
          if (digitalEvent) s.breakKind = kBreakAnalog;
          if (RunKeyboard().lastKey.load() == kKeyEscape) {
            if (doc && doc->monteCarloRun) --doc->monteCarloIndex;
            s.stopLoop = 1;
            break;
          }
        }
        s.nextDelta = t.dt;

        if (!analog) {
          if (s.breakKind != kBreakDigitalEvent) {
            ++s.accepted;
            if (s.accepted >= 2) s.nextDelta = std::max(std::min(2 * t.dt, t.TMAX), t.dt);
          }
          break;
        }
        if (!AnalogKind(s.breakKind)) break;

        iterations += t.iteration;
        ++s.accepted;
        if (special && s.accepted >= 2) t.integrationOrder = 2;
        bool keep = false;
        if (stuck) {
          t.time = s.told;
        } else if (!t.iterationLimit) {
          if (s.accepted == 1) {
            keep = true;
          } else if (fixed) {
            s.nextDelta = t.TMAX;
            keep = true;
          } else if (s.continuationStep) {
            s.nextDelta = s.rememberedStep;
            keep = true;
          } else {
            double next = t.TruncationTimeStep(1);
            if (h.lineStepLimit && !replaying) {
              const double line = h.lineStepLimit(t);
              if (line > 0) next = std::min(next, line);
            }
            if (h.switchStepLimit) {
              const double limit = h.switchStepLimit(t.loadContext);
              if (limit > 0) next = std::min(next, limit);
            }
            if (h.lineTruncate && !replaying && (code = h.lineTruncate(t, &next)) != 0) break;
            // The magnetic cores lower their factor below 1 when they limit
            // the step; the interface factor stays at 1e30 unless limited.
            if (t.loadStepLimit[0] < 1) next = std::min(next, t.loadStepLimit[0] * t.dt);
            next = std::min(next, t.loadStepLimit[1] * t.dt);
            const bool crossing = h.atodCrossingPending && h.atodCrossingPending(t);
            if (next >= kAcceptRatio * t.dt && !crossing) {
              s.reductions = -1;
              s.nextDelta = next;
              keep = true;
            } else {
              s.reductions = std::min(s.reductions + 1, kMaxReductions);
              if ((crossing && s.reductions > 1) || s.accepted <= 2) {
                s.reductions = -1;
                s.nextDelta = next;
                keep = true;
              } else {
                t.time = s.told;
                t.dt = next;
              }
            }
          }
        } else {
          t.integrationOrder = 1;
          t.iterationLimit = 0;
          t.time = s.told;
          t.dt *= special ? kNewtonCutSpecial : kNewtonCut;
        }
        if (keep) break;

        // ---- the point is recomputed with the smaller step
        --s.accepted;
        // (The step back restores the sample-and-holds too; the reset of
        // the histories belongs to a fresh case, never to a retried point.)
        if (h.stepBackHistories) h.stepBackHistories(t);
        ++s.rejected;
        s.firstStep = 0;
        t.stepSizes[0] = t.dt;
        if (h.digitalLogsPending && h.digitalLogsPending(t) && h.rollBackDigitalStep)
          h.rollBackDigitalStep(t);
        RestoreStates(t);
        if (h.undoDac) h.undoDac(t);
        t.TimeToUnits(t.time, &s.timeUnits);
        if (!pseudo) SnapToBreakpoint(t);

        if (t.dt < s.minStep || stuck || !(s.told + t.dt > s.told)) {
          t.time = s.told + t.dt;
          s.told = t.time;
          if (pseudo) {
            s.pseudoStatus = 3;
            return 0;
          }
          if (TransientPrefs().convergenceAssist && !s.minStepRetryUsed) {
            s.minStepRetryUsed = 1;
            RaiseIterationLimits(t);
            EmptyBranch(t);
            code = kErrTimeStepTooSmall;
            restart = true;
            break;
          }
          ReportMessage(&t, 0, "E", kErrTimeStepTooSmall, t.time);
          t.RunMessage(kRunMsgNumericOutput | kRunMsgStatus,
                       "Transient analysis failed with a time step too small error at T=%g\n", t.time);
          s.failureMark = 1;
          s.stopLoop = 1;
          code = 0;
          break;
        }
        retrying = true;
      }
      if (restart) return code;
      if (code || s.stopLoop) break;
      // The steady-state search carries its sensitivities over the step.
      if (t.periodicSteadyState && t.pss && AnalogKind(s.breakKind)) {
        t.pss->hn = t.dt;
        t.pss->acceptedSteps = s.accepted;
        PSSSensitivityStep(t);
        if ((code = t.resultCode.load()) != 0) break;
      }

      // ---- after an accepted point the order may rise
      if (AnalogKind(s.breakKind) && t.integrationOrder == 1 && s.accepted > 1 && analog && !euler) {
        t.integrationOrder = 2;
        if (!fixed && !s.continuationStep) {
          s.nextDelta = t.TruncationTimeStep(1);
          if (h.switchStepLimit) {
            const double limit = h.switchStepLimit(t.loadContext);
            if (limit > 0) s.nextDelta = std::min(s.nextDelta, limit);
          }
        }
      }
      // A switch that closed or opened here is a discontinuity, as a
      // breakpoint is: the next step takes the first-order rule, which
      // carries over no current from before it (the second-order rule
      // would ring on the capacitors the change has just charged or
      // discharged in a step).
      if (AnalogKind(s.breakKind) && analog && h.switchesChanged && h.switchesChanged(t.loadContext))
        t.integrationOrder = 1;
    }

    // The engine counts every Newton iteration of the run itself; the case
    // keeps the iterations of its accepted points apart.
    s.caseIterations = iterations;
    if (!pseudo && !replaying) {
      t.runSolutions += s.accepted;
      t.runRejected += s.rejected;
    }
    if (!t.periodicSteadyState)
      t.RunMessage(kRunMsgNumericOutput | kRunMsgStatus, "Transient Analysis end AC Fillins=%d\n",
                   t.transientMatrix[0] ? t.transientMatrix[0]->fillinCount : 0);
    if (pseudo) {
      s.pseudoStatus = code ? 3 : 0;
      return code;
    }
    if (code == kErrIterationLimit || code == kErrSingularMatrix) s.failureMark = 1;
    if (!s.failureMark) s.secondRunMarker = 0;
    s.rememberedStep = s.retraceSteps[0] > 0 ? s.retraceSteps[0] : t.dt;
    return code;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::transient_analysis");
    throw;
  }
}

}  // namespace orvx
