/*
 * Runs the cases of a worst-case analysis on a plot document and reads outputs back from the
 * branches the run stored. Binding a row captures its nominal value and tolerance; a run then
 * turns each row's values into a step list, so that case k is read from branch k. The stepping
 * machinery reaches the shared records through callbacks registered while the analysis lives. The
 * optimizer adapter refines a set-up through a session on the same document. The operating point
 * variant keeps one solved case at a time and solves again when another is asked for.
 */
#include "tools/optimizer/worst_case_plot_analysis.h"

#include <algorithm>
#include <complex>
#include <cstdio>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/analysis/transfer_function.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/compiler/rpn_header.h"
#include "tools/optimizer/plot_optimizer_host.h"
#include "tools/optimizer/worst_case_optimizer.h"

namespace orvx {

PlotWorstCaseAnalysis::PlotWorstCaseAnalysis(CG2DDoc& plot) : plot_(plot) {
  // While the analysis lives the document's runs step its records (a
  // dialog's session that registered them first stays in charge).
  previousList_ = SteppingLists().worstCase;
  previousRunning_ = SteppingLists().worstCaseRun;
  // The callbacks hold this object's address, so the destructor has to withdraw them before the
  // records go.
  if (!previousList_) SteppingLists().worstCase = [this] { return &records; };
  if (!previousRunning_) SteppingLists().worstCaseRun = [this] { return running_; };
}

PlotWorstCaseAnalysis::~PlotWorstCaseAnalysis() {
  SteppingLists().worstCase = previousList_;
  SteppingLists().worstCaseRun = previousRunning_;
}

CThread* PlotWorstCaseAnalysis::Context() const {
  return plot_.ownerDoc ? GetDocThread(plot_.ownerDoc) : nullptr;
}

int PlotWorstCaseAnalysis::BindRow(int row, const WorstCaseRow& data, double* nominal, double* ownTolerance) {
  CThread* context = Context();
  if (row < 0 || !context) return kErrInvalidArgument;
  // Record index and row index are the same, and rows may be bound in any order: binding row 3
  // first makes four records, the first three default ones.
  if (static_cast<int>(records.size()) <= row) records.resize(static_cast<std::size_t>(row) + 1);
  CStepping& r = records[static_cast<std::size_t>(row)];
  r = CStepping{};
  r.name = data.partName;
  r.param = data.parameterName;
  r.flags = static_cast<std::uint32_t>(data.flags) | kWcStepFlags;
  r.methodFlags = kStepList;
  // Binding needs a list with one entry; the nominal value is taken from the capture below, not
  // from this text.
  r.fromText = "1";
  // Bound as the runs bind it, with the part's own tolerance.
  const bool wasRunning = running_;
  // The registered callback reports this flag, so binding sees the same state as a real run. The
  // earlier state is put back rather than cleared.
  running_ = true;
  const int code = SetupStepValue(r, *context, 0, true);
  running_ = wasRunning;
  if (code) return code;
  r.CountSteps(true);
  ApplyStepOperation(r, *context, 0, kStepCapture, false);
  *nominal = r.savedValue;
  *ownTolerance = r.savedTolerance;
  // Not stepped until a run gives it values.
  r.flags &= ~kStepOn;
  // The binding served only the capture; a run sets the values up anew.
  r.UnbindAll();
  return 0;
}

// Loads the records from the steps, runs the document once over all cases and puts the document's
// run settings back. The method argument is not used here.
int PlotWorstCaseAnalysis::Run(const std::string& text, const std::vector<WorstCaseStep>& steps, int,
                               int monteCarloOptions) {
  ShowStatus(text);
  steps_ = steps;
  for (std::size_t k = 0; k < records.size(); ++k) {
    CStepping& r = records[k];
    // Records beyond the end of the steps, and those without flags or values, are switched off so
    // that nothing from an earlier run is stepped again.
    const WorstCaseStep* step = k < steps.size() ? &steps[k] : nullptr;
    if (!step || !step->flags || step->values.empty()) {
      r.flags &= ~kStepOn;
      continue;
    }
    r.flags = static_cast<std::uint32_t>(step->flags) | kWcStepFlags;
    r.methodFlags = kStepList;
    std::string list;
    char number[40];
    for (double v : step->values) {
      // Seventeen significant digits bring a double back exactly when the text is read. Values 900
      // and 1100 give the list "900,1100".
      std::snprintf(number, sizeof number, "%.17g", v);
      list += (list.empty() ? "" : ",") + std::string(number);
    }
    r.fromText = list;
    r.toText.clear();
    r.stepText.clear();
    r.appliedTolerance = step->appliedTolerance;
  }
  // Every record's case k belongs together; Monte Carlo runs when asked.
  const std::int32_t simultaneous = plot_.simultaneousStepping;
  const std::int32_t active = plot_.monteCarloActive;
  const std::int32_t options = plot_.monteCarloOptions;
  // With simultaneous stepping two records of 3 values make 3 cases; nested stepping would make 9
  // and break the match between case and branch.
  plot_.simultaneousStepping = 1;
  // The sign is tested first because -1 has every bit set and would otherwise look like a request.
  // A negative value leaves the document's own Monte Carlo settings in force.
  if (monteCarloOptions >= 0 && (monteCarloOptions & kWcMonteCarloOn)) {
    plot_.monteCarloActive = 1;
    plot_.monteCarloOptions = monteCarloOptions & ~kWcMonteCarloOn;
  }
  running_ = true;
  int code = 0;
  try {
    code = runner ? runner(plot_) : plot_.RunAnalysis(plot_.analysisKind);
  } catch (...) {
    // An exception becomes a code here so that the flag and the document's settings below are
    // still put back.
    code = kErrAlreadyReported;
  }
  running_ = false;
  plot_.simultaneousStepping = simultaneous;
  plot_.monteCarloActive = active;
  plot_.monteCarloOptions = options;
  if (code == kErrUserStop) breakSet_ = true;
  return code;
}

int PlotWorstCaseAnalysis::Evaluate(const std::string& output, int caseIndex, double* value) {
  // A host of its own per evaluation: while one lives, the document's runs
  // would step the optimizer's list instead of these records.
  PlotOptimizerHost host(plot_);
  CRPNHeader compiled;
  std::string error;
  if (const int code = host.CompileOverCurves(output, compiled, error)) {
    host.ReportContext("Illegal Function", output, error);
    return kErrAlreadyReported;
  }
  std::complex<double> v;
  // The case number is used as the branch number, and a negative one reads branch 0.
  if (const int code = host.EvaluateOnBranch(compiled, std::max(caseIndex, 0), v)) {
    // Printed as the expression and the evaluator's text.
    ReportText(Context(), 0, "%s %s", output.c_str(), compiled.errorText.c_str());
    return code == kErrAlreadyReported ? code : kErrAlreadyReported;
  }
  *value = v.real();
  return 0;
}

// Gives the first value of the latest steps while they are in force, then the value captured by
// BindRow; a row without a record gives 0.
double PlotWorstCaseAnalysis::CurrentValue(int row) {
  if (row < 0 || row >= static_cast<int>(records.size())) return 0;
  const std::size_t r = static_cast<std::size_t>(row);
  if (r < steps_.size() && steps_[r].flags && !steps_[r].values.empty()) return steps_[r].values[0];
  return records[r].savedValue;
}

void PlotWorstCaseAnalysis::Restore() {
  CThread* context = Context();
  for (std::size_t k = 0; k < steps_.size() && k < records.size(); ++k) {
    CStepping& r = records[k];
    if (!steps_[k].flags) continue;
    if (context && r.bound) ApplyStepOperation(r, *context, 0, kStepRestore, false);
    r.flags &= ~kStepOn;
  }
  // With the steps gone CurrentValue falls back on the captured values, and a second Restore finds
  // nothing to do.
  steps_.clear();
}

int PlotWorstCaseAnalysis::TemperatureCount() {
  // An empty temperature list still counts as one.
  return std::max<int>(1, static_cast<int>(plot_.temperatures.values.size()));
}

int PlotWorstCaseAnalysis::MonteCarloOptions() { return plot_.monteCarloOptions; }

double PlotWorstCaseAnalysis::MonteCarloDeviations() {
  const CThread* context = Context();
  return context && context->options.SD > 0 ? context->options.SD : 1.0;
}

// Fills values and runs in parallel, with 1-based run numbers. A branch that fails to evaluate is
// left out: if the second of three fails, runs holds 1 and 3. No branches at all is success with
// empty lists.
int PlotWorstCaseAnalysis::BranchValues(const std::string& function, std::vector<double>& values,
                                        std::vector<int>& runs, std::vector<double>* x1,
                                        std::vector<double>* x2, std::string* compileError, int firstBranch) {
  values.clear();
  runs.clear();
  if (x1) x1->clear();
  if (x2) x2->clear();
  const int branches = static_cast<int>(plot_.branches.size());
  if (branches == 0 || firstBranch >= branches) return 0;
  PlotOptimizerHost host(plot_);
  CRPNHeader compiled;
  std::string error;
  if (host.CompileOverCurves(function, compiled, error)) {
    // A caller that passes compileError gets the text there and nothing is reported.
    if (compileError)
      *compileError = error;
    else
      host.ReportContext("Illegal Function", function, error);
    return kErrAlreadyReported;
  }
  // A performance function hands back its two points (X as the real part).
  ComplexValue first, second;
  compiled.auxResult1 = &first;
  compiled.auxResult2 = &second;
  for (int b = std::max(firstBranch, 0); b < branches; ++b) {
    std::complex<double> v;
    // Cleared for each branch so that a function which sets no points does not hand on those of
    // the branch before.
    first = second = ComplexValue{};
    if (host.EvaluateOnBranch(compiled, b, v)) continue;
    values.push_back(v.real());
    runs.push_back(b + 1);
    if (x1) x1->push_back(first.re);
    if (x2) x2->push_back(second.re);
  }
  // The two points are declared after compiled and so are destroyed before it; it must let go of
  // them first.
  compiled.auxResult1 = compiled.auxResult2 = nullptr;
  return 0;
}

}  // namespace orvx

namespace orvx {

namespace {

// A row's display name ("R1.value") as the optimizer's designation of the
// same quantity ("R1(value)").
std::string Designation(const std::string& name) {
  // The split is at the first dot, so "Q1.a.b" becomes "Q1(a.b)". A name without a dot, or one
  // that already has a parenthesis, is returned unchanged.
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || name.find('(') != std::string::npos) return name;
  return name.substr(0, dot) + "(" + name.substr(dot + 1) + ")";
}

}  // namespace

// The variables carry the optimizer's designations only during the search; their display names are
// put back on success and on failure.
int PlotWorstCaseOptimizer::Optimize(WorstCaseOptimizerSetup& setup) {
  std::vector<std::string> names;
  for (WorstCaseOptimizerVariable& v : setup.variables) {
    names.push_back(v.name);
    v.name = Designation(v.name);
  }
  int code = 0;
  // The document's own rows and run state come back however the search ends.
  struct RowsBack {
    std::function<void()> restore;
    ~RowsBack() {
      if (restore) restore();
    }
  } rowsBack;
  if (!setup.plottedOutput.empty() && plotOutput) rowsBack.restore = plotOutput(plot_, setup.plottedOutput);
  {
    // The host is destroyed at the end of this block, before rowsBack puts the document's rows
    // back.
    PlotOptimizerHost host(plot_);
    if (run) {
      OptimizeDocument document;
      MakeWorstCaseProblem(setup, document.problem);
      code = run(host, document);
      if (!code) TakeWorstCaseResults(document.problem, setup);
    } else {
      SessionWorstCaseOptimizer session(host);
      code = session.Optimize(setup);
    }
  }
  for (std::size_t k = 0; k < names.size(); ++k) setup.variables[k].name = names[k];
  return code;
}

}  // namespace orvx

namespace orvx {

// Replaces the runner that the base Run calls, so each run starts the client, puts the case's
// values in and solves the operating point.
OperatingPointWorstCaseAnalysis::OperatingPointWorstCaseAnalysis(OperatingPointClient& client, CG2DDoc& plot)
    : PlotWorstCaseAnalysis(plot), client_(client), plot_(plot) {
  runner = [this](CG2DDoc&) {
    // The run before is put back first so that the client saves the
    // program's own run state, not its own.
    EndClientRun();
    // Set before the start so that a start which fails is undone as well.
    clientRun_ = true;
    if (const int code = client_.RunOperatingPoint(0)) return code;
    // The document solved is the one the client's start made current, which is why the runner's
    // own argument is ignored.
    CG2DDoc* target = CurrentAnalysis().plotDocument;
    if (!target) return kErrAlreadyReported;
    if (const int code = ApplyCaseValues()) return code;
    const OperatingPointHooks& hooks = OperatingPointRunHooks();
    return hooks.solvePlot ? hooks.solvePlot(*target) : Transient(*target);
  };
}

OperatingPointWorstCaseAnalysis::~OperatingPointWorstCaseAnalysis() { EndClientRun(); }

int OperatingPointWorstCaseAnalysis::ApplyCaseValues() {
  // The start generated the circuit afresh: the case's values go into it
  // before its operating point is solved.
  CThread* context = plot_.ownerDoc ? GetDocThread(plot_.ownerDoc) : nullptr;
  if (!context) return kErrInvalidArgument;
  for (CStepping& r : records) {
    if (!(r.flags & kStepOn)) continue;
    // Bindings from before the start refer to the earlier circuit, so each stepped record is bound
    // again.
    r.Unbind();
    if (const int code = SetupStepValue(r, *context, 0, true)) return code;
    r.CountSteps(true);
    // The first step is the right one because SolveCase leaves a single value in each list.
    if (const int code = ApplyStepOperation(r, *context, 0, kStepFirst, false)) return code;
  }
  return 0;
}

void OperatingPointWorstCaseAnalysis::EndClientRun() {
  if (!clientRun_) return;
  // Cleared before the call, so one start is matched by one Restore however often this is reached.
  clientRun_ = false;
  client_.Restore();
}

// Runs one case by cutting each list to a single value. A shorter list repeats its last value:
// with 2 values, case 3 takes the second.
int OperatingPointWorstCaseAnalysis::SolveCase(int caseIndex) {
  std::vector<WorstCaseStep> one = all_;
  for (WorstCaseStep& step : one)
    if (step.flags && !step.values.empty())
      step.values = {
          step.values[std::min<std::size_t>(static_cast<std::size_t>(caseIndex), step.values.size() - 1)]};
  // No case counts as solved until the run succeeds, so after a failure Evaluate solves again.
  solvedCase_ = -1;
  if (const int code = PlotWorstCaseAnalysis::Run(status_, one, method_, -1)) return code;
  solvedCase_ = caseIndex;
  return 0;
}

int OperatingPointWorstCaseAnalysis::Run(const std::string& status, const std::vector<WorstCaseStep>& steps,
                                         int method, int) {
  all_ = steps;
  status_ = status;
  method_ = method;
  cases_ = 1;
  // The longest list of a stepped row sets the number of cases, with a minimum of one.
  for (const WorstCaseStep& step : steps)
    if (step.flags) cases_ = std::max<int>(cases_, static_cast<int>(step.values.size()));
  // Every case solved once, so that a failing case fails the run; the
  // first case is the one left solved.
  for (int c = cases_ - 1; c >= 0; --c)
    if (const int code = SolveCase(c)) return code;
  return 0;
}

int OperatingPointWorstCaseAnalysis::Evaluate(const std::string& output, int caseIndex, double* value) {
  // An index out of range reads case 0. Asking for the outputs of one case together avoids solving
  // again for each.
  if (caseIndex < 0 || caseIndex >= cases_) caseIndex = 0;
  if (caseIndex != solvedCase_)
    if (const int code = SolveCase(caseIndex)) return code;
  CThread* context = plot_.ownerDoc ? GetDocThread(plot_.ownerDoc) : nullptr;
  if (!context) return kErrInvalidArgument;
  return EvaluateAtOperatingPoint(*context, output, value);
}

void OperatingPointWorstCaseAnalysis::Restore() {
  // The base puts the values back through its records while the client's run is still in place;
  // only then is that run ended.
  PlotWorstCaseAnalysis::Restore();
  EndClientRun();
  all_.clear();
  solvedCase_ = -1;
}

}  // namespace orvx
