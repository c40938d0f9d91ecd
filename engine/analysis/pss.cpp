// The steady-state search of a transient case: the initial periods, the
// shooting iterations with their sensitivities, the final plotted period,
// and the document's start and end of such a run.
#include "engine/analysis/pss.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/report_host.h"
#include "core/services/services.h"
#include "engine/analysis/documents/plot_waveform.h"
#include "engine/analysis/measure/measure_points.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/plot_curves.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/storage_records.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

constexpr double kCleanOperand = 1e-50;
constexpr int kRunMsgWarning = kRunMsgStatus | kRunMsgOutputFile;
constexpr int kMessageBeepOk = 0;

bool BatchRun() { return GetRunHost().BatchRun(); }

// The value of a settings text: 0, or the evaluator's error text.
int EvaluateText(CThread* context, const std::string& text, double* value, std::string* error) {
  int count = 0;
  std::vector<double> values = SplitCommaList(context, text.c_str(), &count, error);
  if (!error->empty()) return kErrAlreadyReported;
  if (values.empty()) {
    *error = "The periodic steady state setting \"" + text + "\" has no value.";
    return kErrAlreadyReported;
  }
  *value = values.front();
  return 0;
}

// A double to int, the extremes held at the int's range (NaN gives 0).
int Saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

void FreeDense(PssData& p) {
  for (DenseMatrix* m : {&p.j, &p.d1, &p.sn, &p.sn1, &p.d, &p.d2, &p.sn2}) dmatrix_free(m);
}

// Capacitor voltages and inductor currents of x(T) against x0: the largest
// relative change; *converged when none exceeds the tolerance.
double PeriodError(CThread& t, const PssData& p, const std::vector<double>& end, int* converged) {
  double error = 0;
  *converged = 1;
  auto at = [](const std::vector<double>& x, int k) {
    return k > 0 && static_cast<std::size_t>(k) < x.size() ? x[static_cast<std::size_t>(k)] : 0.0;
  };
  auto measure = [&](double d, double l) {
    const double m = std::max(d, l);
    if (!(m > 0)) return;
    const double e = std::fabs(d - l) / m;
    error = std::max(error, e);
    if (e > p.tolerance) *converged = 0;
  };
  // An inductor's one unknown comes with ground's (0), which reads 0.
  ForEachStateUnknown(t.families[kFamCapacitor], t.families[kFamInductor], [&](int a, int b) {
    measure(std::fabs(at(end, a) - at(end, b)), std::fabs(at(p.x0, a) - at(p.x0, b)));
  });
  return error;
}

// Forces a rescale of the plot and waits while the document is paused.
void ShowPSSProgress(CThread& t) {
  CG2DDoc* doc = t.runPlotDocument;
  if (!doc || t.caseSlot != 0) return;
  double progress = 0;
  doc->RescaleDuringRun(&t, &progress, 1);
  doc->WaitAtPausePoint(&t);
}

// Where the case's output stands before the search's periods: the point
// each curve's branch starts at, or, for a case run beside others, how much
// it has kept for the document.
struct PeriodStart {
  std::vector<int> curves;
  std::size_t deferredEntries = 0;
};

PeriodStart BranchStarts(CThread& t) {
  PeriodStart start;
  if (const DeferredCase* deferred = CurrentDeferredCase()) {
    start.deferredEntries = deferred->entries.size();
  } else if (CG2DDoc* doc = t.runPlotDocument) {
    for (PlotWaveform& curve : doc->Records()) start.curves.push_back(curve.currentPoint + 1);
  }
  return start;
}

// Each iteration's period is output anew: the case's points start again
// (the next period's replace them), in every context; a case run beside
// others drops what it kept of the last period, the document's own
// counters and extents are the inline case's to reset.
void PSSIterationDone(CThread& t, const PeriodStart& start) {
  CG2DDoc* doc = t.runPlotDocument;
  if (!doc) return;
  t.pointCounter = -1;
  if (DeferredCase* deferred = CurrentDeferredCase()) {
    if (deferred->entries.size() > start.deferredEntries) deferred->entries.resize(start.deferredEntries);
    return;
  }
  if (t.threaded) return;
  const std::size_t b = static_cast<std::size_t>(std::max(0, t.currentBranch));
  std::size_t i = 0;
  for (PlotWaveform& curve : doc->Records()) {
    if (i >= start.curves.size()) break;
    const int first = start.curves[i++];
    if (curve.lastPoint.size() <= b) curve.lastPoint.resize(b + 1, -1);
    curve.currentPoint = curve.lastPoint[b] = first - 1;
    ResetExtents(curve.extents);
  }
}

void CollectElement(CThread& t, int row, int column, double value) {
  PssData* p = t.pss;
  if (!p || !t.collectAuxMatrix || row < 1 || column < 1) return;
  if (p->collecting.Add(row - 1, column - 1, value) != 0) t.resultCode.store(kErrOutOfMemory);
}

void ZeroCollecting(CThread& t) {
  if (t.pss && t.collectAuxMatrix) t.pss->collecting.ZeroValues();
}

// Column i of d as the right-hand side of the step's factored matrix, the
// solution into column i of s.
int SolveColumns(CThread& t, PssData& p, DenseMatrix d, DenseMatrix s) {
  const int n = p.n;
  std::vector<double> savedRhs = t.rhs;
  std::vector<double> x(t.solution.size(), 0.0);
  const int savedRefactor = t.refactor;
  int code = 0;
  p.sensitivityValid = 0;
  for (int i = 0; i < n && !code; ++i) {
    std::fill(t.rhs.begin(), t.rhs.end(), 0.0);
    for (int r = 0; r < n; ++r) t.rhs[static_cast<std::size_t>(r + 1)] = d[r][i];
    // The last load of the step left the matrix unfactored: the first
    // column factors it, the others reuse the factors.
    t.refactor = i == 0 ? 1 : 0;
    code = t.Solve(x, 0);
    for (int r = 0; r < n; ++r) s[r][i] = x[static_cast<std::size_t>(r + 1)];
  }
  t.refactor = savedRefactor;
  t.rhs = std::move(savedRhs);
  p.sensitivityValid = 1;
  return code;
}

}  // namespace

// ---------------------------------------------------------------- document

void SetPSSDefaults(CG2DDoc& doc) {
  doc.pssTexts[0] = kPssDefaultPeriodsText;
  doc.pssTexts[1] = kPssDefaultIterationsText;
  doc.pssTexts[2] = kPssDefaultToleranceText;
  doc.pssShowIterations = 1;
}

int EvaluatePSSSettings(CG2DDoc& doc, int* periods, int* iterations, double* tolerance, std::string* error) {
  CThread* t = doc.ownerDoc ? GetDocThread(doc.ownerDoc) : doc.runContext;
  // A setting left empty takes its default.
  auto text = [&doc](int i, const char* fallback) {
    const std::string& s = doc.pssTexts[i];
    return s.find_first_not_of(" \t") == std::string::npos ? std::string(fallback) : s;
  };
  double v = 0;
  if (EvaluateText(t, text(1, kPssDefaultIterationsText), &v, error)) return kErrAlreadyReported;
  *iterations = Saturate(v);
  if (EvaluateText(t, text(2, kPssDefaultToleranceText), &v, error)) return kErrAlreadyReported;
  *tolerance = v;
  if (EvaluateText(t, text(0, kPssDefaultPeriodsText), &v, error)) return kErrAlreadyReported;
  *periods = Saturate(v);
  return 0;
}

int StartPSS(CG2DDoc& doc) {
  RegisterPssHooks();
  CThread* zero = doc.ownerDoc ? GetDocThread(doc.ownerDoc) : doc.runContext;
  int periods = 0, iterations = 0;
  double tolerance = 0;
  std::string error;
  if (EvaluatePSSSettings(doc, &periods, &iterations, &tolerance, &error)) {
    ReportMessage(zero, 0, "dBF", doc.view, "Error", error.c_str());
    if (!BatchRun() && PssUiHooks().showSettingsDialog) PssUiHooks().showSettingsDialog(doc);
    return kErrAlreadyReported;
  }
  doc.pssEquationWarning.store(0);
  doc.pssPeriods = periods;
  doc.pssIterations = iterations;
  doc.pssTolerance = tolerance;
  if (zero) doc.pssSavedMethod = zero->options.integrationMethod;
  if (doc.stateVariableMode == kStatesRetrace) {
    doc.stateVariableMode = kStatesLeave;
    if (zero) zero->RunMessage(kRunMsgErrorWindow, "Ignoring Retrace\n");
  }
  if (!doc.pssShowIterations) doc.RedrawPlot();
  doc.pssNoDrawing = doc.SlidersActive() || doc.optimizerRun || !doc.pssShowIterations;
  doc.pssEndPending = 1;
  return 0;
}

void EndPSS(CG2DDoc& doc) {
  doc.pssNoDrawing = 0;
  if (!BatchRun()) Services::ReportHost().Beep(kMessageBeepOk);
  if (CCTDoc* owner = doc.ownerDoc) {
    for (int i = 0; i < owner->threadsInUse; ++i) {
      CThread* t = owner->threads ? owner->threads[i] : nullptr;
      if (!t) continue;
      t->periodicSteadyState = 0;
      if (doc.pssSavedMethod >= 0) t->options.integrationMethod = doc.pssSavedMethod;
    }
  }
  if (PssUiHooks().refreshLimitsDialog) PssUiHooks().refreshLimitsDialog(doc);
  doc.RedrawPlot();
}

PssUi& PssUiHooks() {
  static PssUi hooks;
  return hooks;
}

// ----------------------------------------------------------------- context

void RegisterPssHooks() {
  // The run's start registers them before its cases run beside each other;
  // a case then only reads them.
  AnalogSolveHooks& h = SolveHooks();
  if (h.addAuxiliaryElement != CollectElement) h.addAuxiliaryElement = CollectElement;
  if (h.resetPeriodicSteady != ZeroCollecting) h.resetPeriodicSteady = ZeroCollecting;
}

int AllocatePSSData(CThread& t) {
  FreePSSData(t);
  RegisterPssHooks();
  auto* p = new (std::nothrow) PssData;
  if (!p) return kErrAlreadyReported;
  t.pss = p;
  const int n = std::max(t.equationCount, 0);
  p->n = n;
  p->hn = p->hn1 = p->hn2 = 1.0;
  for (DenseMatrix* m : {&p->j, &p->d1, &p->sn, &p->sn1, &p->d, &p->d2, &p->sn2}) {
    *m = dmatrix_alloc(std::max(n, 1), std::max(n, 1));
    if (!*m) {
      FreePSSData(t);
      return kErrAlreadyReported;
    }
    dmatrix_init(*m, 0);
  }
  for (AuxMatrix* a : {&p->collecting, &p->cn, &p->cn1}) {
    if (a->Allocate(n)) {
      ReportMessage(&t, 0, "E", kErrOutOfMemory);
      FreePSSData(t);
      return kErrAlreadyReported;
    }
  }
  return 0;
}

void FreePSSData(CThread& t) {
  if (!t.pss) return;
  FreeDense(*t.pss);
  delete t.pss;
  t.pss = nullptr;
  t.collectAuxMatrix = 0;
}

void PSSSensitivityStep(CThread& t) {
  PssData* p = t.pss;
  if (!p || p->pssOff || p->acceptedSteps < 1 || p->n <= 0) return;
  const int method = t.options.integrationMethod;
  const int order = std::max(1, t.integrationOrder);
  // A charge q(x) enters the step as ag0 q(x_n) + ag1 q(x_n-1) + ag2
  // q(x_n-2): its sensitivity to the start state goes through the
  // capacitance at x_n-1 and x_n-2, the matrices collected during the two
  // accepted steps before this one (Cn, Cn-1), each collected under its own
  // step's ag0. The first steps have no such matrix yet and take the
  // nearest one collected (for a constant capacitance they are the same).
  const AuxMatrix* m1 = &p->collecting;
  double s1 = t.ag[0];
  if (p->acceptedSteps >= 2 && p->collectedScale[0] != 0) {
    m1 = &p->cn;
    s1 = p->collectedScale[0];
  }
  const AuxMatrix* m2 = m1;
  double s2 = s1;
  if (p->acceptedSteps >= 3 && p->collectedScale[1] != 0) {
    m2 = &p->cn1;
    s2 = p->collectedScale[1];
  }
  dmatrix_init(p->d, 0);
  bool solve = true;
  if (method == kMethodEuler) {
    // The backward step: C(x_n-1) (x_n - x_n-1) / h.
    dmatrix_from_lists_scaled(p->d, m1->Lists(), p->sn1, s1 != 0 ? t.ag[0] / s1 : 0);
  } else if (method == kMethodGear) {
    // Backward differences of the step's order: D = -ag1 C(x_n-1) Sn-1 -
    // ag2 C(x_n-2) Sn-2; at a constant step -ag1 / ag0 and -ag2 / ag0 are
    // 4/3 and -1/3 (1 and 0 at order 1).
    dmatrix_init(p->d1, 0);
    dmatrix_from_lists_scaled(p->d1, m1->Lists(), p->sn1, s1 != 0 ? -t.ag[1] / s1 : 0);
    if (order >= 2 && t.ag[2] != 0) {
      dmatrix_init(p->d2, 0);
      dmatrix_from_lists_scaled(p->d2, m2->Lists(), p->sn2, s2 != 0 ? -t.ag[2] / s2 : 0);
      dmatrix_add(p->d, p->d1, p->d2);
    } else {
      dmatrix_copy(p->d, p->d1);
    }
  } else {
    // Trapezoidal (a search forces backward differences, so only a method
    // set by hand comes here): the two-step form with the step ratios.
    solve = p->acceptedSteps >= 3;
    if (solve) {
      dmatrix_init(p->d1, 0);
      dmatrix_init(p->d2, 0);
      dmatrix_from_lists_scaled(p->d1, p->cn.Lists(), p->sn1, -(p->hn / p->hn1));
      dmatrix_from_lists_scaled(p->d2, p->cn1.Lists(), p->sn2, p->hn / p->hn2);
      dmatrix_add(p->d, p->d1, p->d2);
    }
  }
  if (solve) {
    if (int code = SolveColumns(t, *p, p->d, p->sn)) {
      t.resultCode.store(code);
      return;
    }
    // Sn-2 takes Sn-1, Sn-1 takes the new sensitivity, and the old Sn-2
    // buffer takes the next one: after the period Sn-1 is M.
    DenseMatrix freed = p->sn2;
    p->sn2 = p->sn1;
    p->sn1 = p->sn;
    p->sn = freed;
  }
  // The matrix collected during this step becomes Cn for the next one, Cn
  // becomes Cn-1, and the old Cn-1 rows are collected into next.
  p->cn1.SwapRows(p->cn);
  p->cn.SwapRows(p->collecting);
  p->collectedScale[1] = p->collectedScale[0];
  p->collectedScale[0] = t.ag[0];
  p->hn2 = p->hn1;
  p->hn1 = p->hn;
}

}  // namespace orvx

namespace orvx {

int PSSdctran(CThread& t) {
  PssData* p = t.pss;
  if (!p || p->pssOff) return transient_analysis(t);
  const int n = p->n;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (p->x0.size() != size || p->best.size() != size || p->residual.size() != size) {
    try {
      p->x0.assign(size, 0.0);
      p->best.assign(size, 0.0);
      p->residual.assign(size, 0.0);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
  }
  dmatrix_init(p->j, 0);
  dmatrix_init(p->sn, 1);
  dmatrix_init(p->sn1, 1);
  if (p->sn2) dmatrix_init(p->sn2, 1);
  for (int i = 1; i <= n; ++i) p->x0[static_cast<std::size_t>(i)] = t.solution[static_cast<std::size_t>(i)];
  // The period starts from x0: the devices take their junction voltages
  // and charges from it (the start-up pass before reads the voltages the
  // last period ended with).
  if (t.nodeCount > 0) {
    const int mode = t.initMode;
    t.initMode = kInitFixed;
    int code = t.Devices();
    t.initMode = kInitSmallSignal;
    if (!code) code = t.Devices();
    t.initMode = mode;
    if (code) return code;
    for (int i = 1; i <= n; ++i) t.solution[static_cast<std::size_t>(i)] = p->x0[static_cast<std::size_t>(i)];
  }
  p->acceptedSteps = 0;
  p->collectedScale[0] = p->collectedScale[1] = 0;
  p->collecting.ZeroValues();
  p->cn.ZeroValues();
  p->cn1.ZeroValues();

  t.collectAuxMatrix = 1;
  const int code = transient_analysis(t);
  t.collectAuxMatrix = 0;
  if (code) return code;
  if (const int pending = t.resultCode.load()) return pending;

  return PSSShootingUpdate(t);
}

int PSSShootingUpdate(CThread& t) {
  PssData* p = t.pss;
  if (!p) return kErrInvalidArgument;
  const int n = p->n;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (p->x0.size() != size || p->residual.size() != size || t.solution.size() < size)
    return kErrInvalidArgument;
  // M - I and the residual x(T) - x0; M is the newest sensitivity.
  DenseMatrix m = p->sn1;
  for (int i = 0; i < n; ++i) m[i][i] -= 1;
  std::vector<double> end(size, 0.0);
  for (int i = 1; i <= n; ++i) {
    end[static_cast<std::size_t>(i)] = t.solution[static_cast<std::size_t>(i)];
    p->residual[static_cast<std::size_t>(i)] =
        end[static_cast<std::size_t>(i)] - p->x0[static_cast<std::size_t>(i)];
  }
  int converged = 1;
  p->lastError = PeriodError(t, *p, end, &converged);
  p->converged = converged;

  // The Newton step. A singular (M - I) gives no step: the search ends
  // and says so (the state would otherwise stay where it is while the
  // iterations run out). A step that overflows is no step either.
  const int inverted = n > 0 ? dmatrix_invert(p->j, m) : 0;
  if (inverted == kErrSingularMatrix) {
    p->singular = 1;
  } else if (inverted) {
    return inverted == kErrOutOfMemory ? kErrOutOfMemory : kErrAlreadyReported;
  } else {
    std::vector<double> next(p->x0);
    for (int i = 0; i < n && !p->singular; ++i) {
      double step = 0;
      for (int k = 0; k < n; ++k) step += p->j[i][k] * p->residual[static_cast<std::size_t>(k + 1)];
      next[static_cast<std::size_t>(i + 1)] -= step;
      if (!std::isfinite(next[static_cast<std::size_t>(i + 1)])) p->singular = 1;
    }
    if (!p->singular) p->x0.swap(next);
  }
  if (p->iteration == 0 || p->bestError > p->lastError) {
    p->bestError = p->lastError;
    p->best = end;
  }
  // The next iteration starts from the new x0 (the converged period's end
  // state when nothing moves it).
  if (!p->singular)
    for (int i = 1; i <= n; ++i) t.solution[static_cast<std::size_t>(i)] = p->x0[static_cast<std::size_t>(i)];
  return 0;
}

int PSSIterate(CThread& t) {
  CG2DDoc* doc = t.runPlotDocument;
  const int n = t.equationCount;
  const bool first = t.caseSlot == 0 && !t.threaded;
  // Warned once per run, whatever the number of cases and contexts.
  if (n > kPssEquationWarning && (!doc || doc->pssEquationWarning.exchange(1) == 0))
    ReportMessage(&t, 0, "PE", Services::ReportHost().MainWindow(), kMsgManyPssEquations, kPssEquationWarning,
                  n);
  if (t.digitalNodeCount > 0) {
    ReportMessage(&t, 0, "E", kMsgPssDigitalNodes);
    return kErrAlreadyReported;
  }
  if (int code = AllocatePSSData(t)) return code;
  PssData& p = *t.pss;
  // The settings were evaluated when the run started (the user-interface
  // thread owns the evaluator of the circuit's first context).
  if (doc) {
    p.initialPeriods = doc->pssPeriods;
    p.maxIterations = doc->pssIterations;
    p.tolerance = doc->pssTolerance;
  }
  int code = 0;
  bool succeeded = false;
  const PeriodStart starts = BranchStarts(t);
  const auto finish = [&]() {
    FreePSSData(t);
    return code;
  };

  // ---- the initial periods: an ordinary transient over p periods
  if (p.initialPeriods > 0) {
    const double stop = t.stopTime, span = t.runSpan, unit = t.digitalTimeStep;
    t.stopTime = t.caseStartTime + p.initialPeriods * (stop - t.caseStartTime);
    t.runSpan = t.stopTime - t.caseStartTime;
    t.digitalTimeStep = t.stopTime * 1e-9;
    code = t.SetupBreakpoints();
    if (!code) {
      t.periodicSteadyState = 0;
      code = dctran(t);
      ShowPSSProgress(t);
      t.periodicSteadyState = 1;
    }
    t.stopTime = stop;
    t.runSpan = span;
    t.digitalTimeStep = unit;
    if (code) return finish();
    if ((code = t.SetupBreakpoints())) return finish();
  }
  // The points of what ran before a pass are dropped when the pass starts:
  // with no iteration the initial periods stay the run's output.
  bool stored = p.initialPeriods > 0;

  // ---- the shooting iterations
  p.bestError = kPssNoError;
  p.pssOff = 0;
  p.iteration = 0;
  bool measured = false;
  while (p.iteration < p.maxIterations) {
    if ((code = t.SetupBreakpoints())) break;
    // The dependent windows drop what the last iteration gave them: the
    // next iteration's values take its place.
    if (measured) doc->TrimDependentLastPoints();
    measured = false;
    if (stored) PSSIterationDone(t, starts);
    stored = true;
    code = dctran(t);
    if (first) {
      // The iteration's period gives the measurements their present values.
      if (!code && doc && !doc->measures.statements.empty()) {
        EvaluateBranchMeasures(*doc, t);
        if (doc->probeMode != 1) ProcessMeasure(*doc, t);
        measured = true;
      }
      ShowPSSProgress(t);
      if (!code && doc && !doc->pssNoDrawing) doc->RedrawPlot();
      char text[160];
      std::snprintf(text, sizeof text, "PSS Iteration=%d Error=%g Best Error=%g", p.iteration + 1,
                    p.lastError, p.bestError);
      t.RunMessage(kRunMsgNumericOutput | kRunMsgStatus, "%s", text);
    }
    if (code) {
      if (code == kErrMessageReady && !t.ErrorText.empty()) {
        ReportMessage(&t, 0, "PF", Services::ReportHost().MainWindow(), t.ErrorText.c_str());
        t.ErrorText.clear();
      }
      break;
    }
    succeeded = true;
    if (p.converged) break;
    if (p.singular) {
      t.RunMessage(kRunMsgWarning,
                   "*Warning The periodic steady state search stopped at iteration %d: its Newton matrix is "
                   "singular. No steady state was found.\n",
                   p.iteration + 1);
      break;
    }
    ++p.iteration;
  }

  // ---- the plotted period, from the best state found
  p.pssOff = 1;
  if (!p.best.empty() && t.solution.size() > static_cast<std::size_t>(p.n))
    for (int i = 1; i <= p.n; ++i)
      t.solution[static_cast<std::size_t>(i)] = p.best[static_cast<std::size_t>(i)];
  if (succeeded && !code) {
    PSSIterationDone(t, starts);
    if (!(code = t.SetupBreakpoints())) code = dctran(t);
  }
  return finish();
}

}  // namespace orvx
