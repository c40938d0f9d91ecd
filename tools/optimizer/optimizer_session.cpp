/*
 * Turns an optimization problem into a function that the minimizers can call, and runs the listed
 * methods on it. Optimize saves the analysis limits, checks the rows, compiles the goals and hands
 * over to RunOptimizer, which starts the methods in turn. They call back into Evaluate, where a
 * trial inside the bounds runs an analysis through the host. Trial vectors hold the active rows in
 * table order. The best point is carried across methods and evaluated once more at the end, and
 * the saved limits are put back even after an exception.
 */
#include "tools/optimizer/optimizer_session.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "expr/analysis_type.h"
#include "tools/optimizer/methods/optimizer_methods.h"

namespace orvx {

namespace {

// Sixteen significant digits keep a trial value almost exact while 0.1 still prints as "0.1".
std::string Printf16g(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16g", v);
  return text;
}

}  // namespace

std::string OptimizerHost::FormatValue(double value, const std::string& numberFormat) {
  int precision = -1;
  char letter = 'X';
  // Splits a format such as "5E" into precision 5 and letter E. At most four digits are taken;
  // without digits the precision stays -1, and without a letter it stays 'X'.
  std::size_t i = 0;
  while (i < numberFormat.size() && numberFormat[i] >= '0' && numberFormat[i] <= '9' && i < 4) ++i;
  if (i > 0) precision = std::atoi(numberFormat.substr(0, i).c_str());
  if (i < numberFormat.size()) letter = numberFormat[i];
  char text[400];
  FormatNumber(text, sizeof text, &value, precision, letter, kOptimizerValueFormatFlags);
  TrimNumberText(text, sizeof text);
  return text;
}

OptimizerSession::OptimizerSession(OptimizeDocument& doc, OptimizerHost& h, OptimizerObserver* o)
    : document(doc), problem(doc.problem), host(h), observer(o) {
  bestObjective = std::numeric_limits<double>::max();
}

std::string OptimizerSession::Format(double value) const { return host.FormatValue(value, document.numberFormat); }

// Defines how vectors map to rows: element k belongs to the k-th active row. With rows 0 and 2
// active, x[1] is row 2. Code that walks a vector must step through the rows in this order.
std::vector<int> OptimizerSession::ActiveRows() const {
  std::vector<int> rows;
  for (int i = 0; i < problem.ParamCount(); ++i)
    if (problem.params[static_cast<std::size_t>(i)].Active) rows.push_back(i);
  return rows;
}

// The function being minimized; lower is better. It may change x, since a coordinate outside its
// bounds is moved onto the bound. On the way it also refreshes the goals' current values,
// percentError and, when set, the residuals.
double OptimizerSession::Evaluate(double* x, int& err) {
  if (abort) {
    err = kErrAlreadyReported;
    return 0;
  }
  // Counted before the bounds check, so trials refused without an analysis are included.
  ++evaluations;
  try {
    int k = 0;
    for (int row : ActiveRows()) {
      ValueChange& p = problem.params[static_cast<std::size_t>(row)];
      const double v = x[k];
      // The first coordinate out of bounds ends the trial with the penalty and no analysis run.
      // Coordinates after it are neither checked nor moved in this call.
      if (v < p.Low) {
        x[k] = p.Low;
        return kInfeasiblePenalty;
      }
      if (v > p.High) {
        x[k] = p.High;
        return kInfeasiblePenalty;
      }
      // The analysis gets the full-precision text, while the table shows the value in the
      // document's number format. Using the rounded text for both would make small steps of a
      // method vanish.
      host.SetReferenceValue(row, Printf16g(v));
      p.TrialText = Format(v);
      ++k;
    }
    if (observer) observer->ShowTrials();
    // The analysis has not run yet, so the errors shown at this point still describe the previous
    // evaluation.
    if (equatesMode) document.rmsError = ComputeRmsError(problem);
    elapsedShown = host.TickCount() - startTick;
    ShowErrorsNow();

    // A failed analysis raises the stop flag, and the later steps test that flag before they use
    // any result.
    if (!host.StopFlag() && host.RunAnalysis() != 0) host.SetStopFlag(true);
    if (!host.StopFlag()) analysisCompleted = 1;
    if (!host.StopFlag())
      for (int c = 0; c < kConstraintCount; ++c) {
        if (!constraintCompiled_[c]) continue;
        std::complex<double> value = 0;
        err = host.EvaluateConstraint(c, value);
        // A constraint is met when its real part is not zero. One that evaluates to 0 rejects the
        // trial before any goal is measured.
        if (err == 0 && value.real() == 0) return kInfeasiblePenalty;
      }
    percentError = 0;
    double sum = 0;
    int count = 0;
    if (!host.StopFlag()) {
      int r = 0;
      for (int g = 0; g < problem.GoalCount(); ++g) {
        GoalRow& goal = problem.goals[static_cast<std::size_t>(g)];
        if (goal.kind == kGoalNone) continue;
        std::complex<double> value = 0;
        double contribution = 0;
        const int branch = useBranches ? host.FindBranch(goal.branch) : 0;
        goal.compiledBranch = branch;
        if (branch >= 0) {
          if (host.EvaluateGoal(g, branch, value) != 0) {
            // A goal that cannot be evaluated makes the trial very poor instead of ending the run,
            // so the method can move away from it.
            value = kUnevaluablePenalty;
            contribution = kUnevaluablePenalty;
          } else {
            // Replaces a complex result by its magnitude, so 3+4i counts as 5. Otherwise just the
            // real part is used.
            if (host.DynamicKind() == 6 && value.imag() != 0) value = std::abs(value);
            double mx = 0;
            goal.hasMarker = host.GoalLevelPoint(g, mx) ? 1 : 0;
            if (goal.hasMarker) goal.markerX = mx;
            const double v = value.real();
            if (goal.kind == kGoalMinimizes) {
              contribution = v;
            } else if (goal.kind == kGoalMaximizes) {
              contribution = -v;
            } else if (v != 0) {
              // With target 10 and value 8, d is 2 and m is 10: the relative error grows by 0.2
              // and the contribution is 4. As v is not zero, m is above zero and the division is
              // defined.
              const double d = std::fabs(goal.target - v);
              const double m = std::max(std::fabs(v), std::fabs(goal.target));
              percentError += d / m;
              ++count;
              // Outside this range the square could underflow to 0 or overflow to infinity, so the
              // plain distance is used instead.
              contribution = d > 1e-100 && d < 1e100 ? d * d : d;
            }
          }
        }
        sum += contribution;
        goal.current = value.real();
        // r counts active goals and not table rows, so the residuals lie without gaps, as many as
        // the goal count handed to LevenbergMarquardtFit.
        if (residuals) residuals[r] = value.real() - goal.target;
        ++r;
      }
    }
    // The mean relative error as a percentage: 0.2 and 0.1 over two goals give 15.
    if (equatesMode && count > 0) percentError = percentError / count * 100;
    // Equates goals yield a root mean square: distances 2 and 4 give sqrt(20 / 2), about 3.16.
    // Without any counted one, the result is the plain sum of the Minimizes and Maximizes
    // contributions.
    return count > 0 ? std::sqrt(sum / count) : sum;
  } catch (...) {
    // A failure inside one evaluation must not end the run: it counts as 0.
    return 0;
  }
}

// Unlike Evaluate, this corrects every coordinate in one pass and runs nothing. The result is 1
// when at least one of them was moved.
int OptimizerSession::ClampToBounds(double* x) {
  int changed = 0, k = 0;
  for (int row : ActiveRows()) {
    const ValueChange& p = problem.params[static_cast<std::size_t>(row)];
    if (x[k] < p.Low) {
      x[k] = p.Low;
      changed = 1;
    }
    if (x[k] > p.High) {
      x[k] = p.High;
      changed = 1;
    }
    ++k;
  }
  return changed;
}

double OptimizerSession::ShowProgress(const double* x) {
  // Displaying values calls the host and the observer; whatever they do to abort on the way is
  // undone.
  const std::int32_t keep = abort;
  ShowBestValues(x);
  abort = keep;
  return percentError;
}

void OptimizerSession::ShowBestValues(const double* x) {
  const double objective = SumObjectives(problem);
  // The two best figures are not updated here but in RunOptimizer, after a method ends. The
  // comparison is therefore against the finished methods, and within one method a later point may
  // replace an earlier one.
  const bool improved = equatesMode ? percentError < bestPercent : objective < bestObjective;
  if (improved) {
    int k = 0;
    for (int row : ActiveRows()) problem.params[static_cast<std::size_t>(row)].Value = x[k++];
    for (GoalRow& g : problem.goals)
      if (g.kind != kGoalNone) g.best = g.current;
  }
  UpdatePlot(false);
  if (equatesMode) document.rmsError = ComputeRmsError(problem);
  for (ValueChange& p : problem.params) p.NewValue = Format(p.Value);
  if (observer) observer->ShowValues();
  ShowErrorsNow();
}

bool OptimizerSession::ShownPercentError(double& percent) const {
  double sum = 0;
  int count = 0;
  for (const GoalRow& g : problem.goals) {
    // A zero on either side is left out: the relative error against a zero target would be 100
    // percent whatever the distance.
    if (g.kind == kGoalNone || g.current == 0 || g.target == 0) continue;
    sum += std::fabs(g.target - g.current) / std::max(std::fabs(g.current), std::fabs(g.target));
    ++count;
  }
  // percent keeps its old value in this case, so the caller must look at the result first.
  if (count == 0) return false;
  percent = sum / count * 100;
  return true;
}

void OptimizerSession::ShowErrorsNow() {
  // Computed before the quiet-mode exit, because CheckExpectations reads both members even when
  // nothing is shown.
  percentValid = ShownPercentError(percentErrorShown) ? 1 : 0;
  if (!observer || host.QuietMode()) return;
  observer->ShowErrors(percentValid ? Format(percentErrorShown) : "NA");
  observer->ShowElapsed(ElapsedText());
  observer->ShowProgressText(ProgressText());
}

std::string OptimizerSession::ElapsedText() const {
  if (elapsedShown == 0) return {};
  char text[40];
  // Ticks are taken as milliseconds: 1500 is shown as "1.5 sec".
  std::snprintf(text, sizeof text, "%g sec", static_cast<double>(elapsedShown) * 0.001);
  return text;
}

std::string OptimizerSession::ProgressText() const {
  std::string out;
  const OptimizerSettings& s = problem.settings;
  for (int i = 0; i < s.methods.Count(); ++i) {
    const MethodListEntry& e = s.methods[i];
    const char* name = MethodShortName(e.method);
    if (!name) name = "";
    // The running entry has its figures in the live counters; the others show what RunOptimizer
    // stored when they ended.
    const int count = i == currentEntry ? evaluations : e.evaluations;
    char text[200];
    if (equatesMode) {
      const double tol = e.method == kMethodPowell ? s.powellTol : e.method == kMethodHooke ? s.hookeTol : 1e-4;
      const double value = i == currentEntry ? percentError : e.best;
      bool nearZero = false;
      // Relative error means little against a target close to zero, so one such goal removes the
      // percentage from the text and leaves the method name and count.
      for (const GoalRow& g : problem.goals)
        if (g.kind != kGoalNone && std::fabs(g.target) < tol) nearZero = true;
      if (nearZero) std::snprintf(text, sizeof text, "%s %d", name, count);
      else std::snprintf(text, sizeof text, "%s=%.1f%% %d", name, value, count);
    } else {
      std::snprintf(text, sizeof text, "%s=%d", name, count);
    }
    if (!out.empty()) out += ", ";
    out += text;
    if (e.resultCode) out += e.resultCode == kErrUserStop ? " User Break" : " Error";
  }
  return out;
}

// Runs the listed methods one after another and leaves the best point in the rows. Expects
// CheckRows and CompileGoals to have succeeded, since it relies on active rows, evaluated bounds
// and compiled goals.
void OptimizerSession::RunOptimizer() {
  std::fill(std::begin(directions), std::end(directions), 0.0);
  startTick = host.TickCount();
  analysisCompleted = 0;
  abort = 0;
  referenceFailed_ = false;
  OptimizerSettings& s = problem.settings;
  for (int e = 0; e < s.methods.Count(); ++e) {
    s.methods[e].best = 0;
    s.methods[e].resultCode = 0;
    s.methods[e].evaluations = 0;
  }
  // For finite values a relative error is at most 2, or 200 percent, so the first method to
  // deliver a figure is below this start value.
  bestPercent = 1000;
  bestObjective = std::numeric_limits<double>::max();
  elapsedShown = 0;
  int bestEntry = -1, n = 0, code = 0;
  std::uint64_t bestElapsed = 0;
  resultLabel = "Current";
  if (observer) observer->ShowResultLabel(resultLabel);
  std::unique_ptr<double[]> population;
  const std::vector<int> rows = ActiveRows();

  for (int e = 0; e < s.methods.Count(); ++e) {
    evaluations = 0;
    // Without initializeEach a later method continues from the x_ its predecessor left; with it,
    // each method starts from the rows again.
    if (e == 0 || s.initializeEach) {
      n = 0;
      for (int row : rows) {
        ValueChange& p = problem.params[static_cast<std::size_t>(row)];
        host.SetReferenceValue(row, "1");
        if (host.BindReference(row) != 0) {
          code = kErrAlreadyReported;
          // Kept apart from the code so that Optimize can report a failure after this method
          // returns. The nonzero code also keeps every method from running.
          referenceFailed_ = true;
          break;
        }
        if (!host.ReferenceBound(row)) continue;
        double v = problem.useInitialValue ? p.Initial : host.PresentValue(row);
        // A zero start falls back to High, then Low, then 0.001, because it would also give a zero
        // search direction. With present value 0 and High 5 the start is 5.
        if (v == 0) v = p.High;
        if (v == 0) v = p.Low;
        if (v == 0) v = 0.001;
        start_[n] = x_[n] = v;
        // Fills the diagonal of a matrix whose rows are kOptimizerVectorSize apart, so direction n
        // points along parameter n with the length of its start value.
        directions[kOptimizerVectorSize * n + n] = v;
        if (++n >= kOptimizerVectorSize) break;
      }
    }
    MethodListEntry& entry = s.methods[e];
    // An error from one method keeps the later ones from running; their entries still receive the
    // same result code.
    if (code == 0) {
      currentEntry = e;
      switch (entry.method) {
        case kMethodPowell: {
          std::int32_t iterations = 0;
          code = PowellMinimize(*this, x_, n, s, iterations, equatesMode);
          break;
        }
        case kMethodHooke:
          code = HookeJeevesMinimize(*this, n, start_, x_, s, equatesMode);
          break;
        case kMethodLevenbergMarquardt: {
          int a = 0, q = 0;
          for (const GoalRow& g : problem.goals) {
            if (g.kind != kGoalNone) ++a;
            if (g.kind == kGoalEquates) ++q;
          }
          // An unsuitable problem is reported, but the code stays 0, so the methods after this
          // entry still run. Two goals for three parameters end up in the second message.
          if (a != q) host.Report(kMsgLmNotAllEquates, {});
          else if (a < n || a == 0 || n == 0) host.Report(kMsgLmTooFewGoals, {});
          else code = LevenbergMarquardtFit(*this, a, n, x_);
          break;
        }
        default: {
          // Allocated once and reused by later entries. If memory is short the method is skipped
          // and the code stays 0.
          if (!population) population.reset(new (std::nothrow) double[kMaxPopulation * kOptimizerVectorSize]);
          if (!population) break;
          std::fill(population.get(), population.get() + kMaxPopulation * kOptimizerVectorSize, 0.0);
          if (s.deMultiplier > 50) {
            // Number and text are changed together, so the settings show the limit that was really
            // applied.
            s.deMultiplier = 50;
            s.deMultiplierText = "50";
          }
          ResetOptimizerRandom();
          // A multiplier of 10 with 3 parameters gives 30 members, cut off at kMaxPopulation.
          for (int m = 0; m < s.deMultiplier * n && m < kMaxPopulation; ++m) {
            int k = 0;
            for (int row : rows) {
              if (!host.ReferenceBound(row) || k >= n) continue;
              const ValueChange& p = problem.params[static_cast<std::size_t>(row)];
              // Spreads the members between the bounds: Low 1, High 3 and a random 0.25 give 1.5.
              population[static_cast<std::size_t>(m) * kOptimizerVectorSize + k] =
                  p.Low + (p.High - p.Low) * OptimizerRandom();
              ++k;
            }
          }
          code = DifferentialEvolution(*this, n, x_, population.get(), s);
          break;
        }
      }
    }
    // The figures come from the method's last evaluation and must be stored before currentEntry is
    // cleared, since ProgressText then switches from the live counters to the entry.
    entry.resultCode = code;
    entry.evaluations = evaluations;
    entry.best = percentError;
    const double objective = SumObjectives(problem);
    const std::uint64_t elapsed = host.TickCount() - startTick;
    const bool improved = equatesMode ? percentError < bestPercent : objective < bestObjective;
    if (improved) {
      bestObjective = objective;
      bestPercent = percentError;
      bestElapsed = elapsed;
      bestEntry = e;
      std::copy(std::begin(x_), std::end(x_), std::begin(bestX_));
      for (GoalRow& g : problem.goals)
        if (g.kind != kGoalNone) g.best = g.current;
    }
    if (observer && !host.QuietMode()) observer->ShowProgressText(ProgressText());
    currentEntry = -1;
    if (observer && !host.QuietMode()) observer->ShowProgressText(ProgressText());
  }
  population.reset();

  // After a stop or an error the best result is still used, provided that an analysis completed
  // and a finished entry improved on the start figures.
  if ((code == 0 || analysisCompleted) && bestEntry >= 0) {
    std::copy(std::begin(bestX_), std::end(bestX_), std::begin(x_));
    for (GoalRow& g : problem.goals)
      if (g.kind != kGoalNone) g.current = g.best;
    const char* name = MethodLongName(s.methods[bestEntry].method);
    resultLabel = name ? name : "";
    if (observer) observer->ShowResultLabel(resultLabel);
    // Runs the winning point again so that the analysis results and the plot belong to it and not
    // to the last trial. This extra run is taken out of the count.
    if (!abort) {
      int err = 0;
      Evaluate(x_, err);
      --evaluations;
    }
    int k = 0;
    for (int row : rows) {
      if (!host.ReferenceBound(row)) continue;
      ValueChange& p = problem.params[static_cast<std::size_t>(row)];
      p.Value = x_[k++];
      p.NewValue = Format(p.Value);
    }
    UpdatePlot(false);
    if (equatesMode) document.rmsError = ComputeRmsError(problem);
    ShowErrorsNow();
    // The evaluation above overwrote the elapsed time, so the time at which the winning method
    // ended is put back just before it is shown.
    elapsedShown = bestElapsed;
  }
  if (observer) observer->ShowElapsed(ElapsedText());
}

// Prepares the parameter rows for a run: marks the active ones, fills empty cells and turns texts
// into numbers. The first bad cell ends the check and is kept in errorCell.
int OptimizerSession::CheckRows() {
  const auto evaluate = [&](const std::string& text, double& value, const char* label, OptimizerCell cell) {
    std::string errorText;
    if (host.EvaluateText(text, value, errorText) == 0) return true;
    host.ReportContext(label, text, errorText);
    errorCell = cell;
    return false;
  };
  for (int i = 0; i < problem.ParamCount(); ++i) {
    ValueChange& p = problem.params[static_cast<std::size_t>(i)];
    p.Active = 0;
    host.SetReference(i, p.Target, p.Enabled != 0);
    if (p.Target.empty() || !p.Enabled) continue;
    if (p.LowText.empty() || p.InitialText.empty() || p.HighText.empty()) {
      const double v = host.PresentValue(i);
      const double f = problem.settings.initialRangeFactor;
      // With present value 10 and factor 2 the empty cells become 5, 10 and 20. A factor of 0
      // would divide by zero, so Low then takes the present value itself.
      if (p.LowText.empty()) p.LowText = Format(f != 0 ? v / f : v);
      if (p.InitialText.empty()) p.InitialText = Format(v);
      if (p.HighText.empty()) p.HighText = Format(v * f);
    }
    p.Active = 1;
    if (!evaluate(p.LowText, p.Low, "Illegal Low", {OptimizerCellColumn::kLow, i})) return kErrAlreadyReported;
    if (!evaluate(p.HighText, p.High, "Illegal High", {OptimizerCellColumn::kHigh, i})) return kErrAlreadyReported;
    // The initial text is evaluated and held against the bounds just when it will be used as the
    // start.
    if (problem.useInitialValue) {
      if (!evaluate(p.InitialText, p.Initial, "Illegal Initial", {OptimizerCellColumn::kInitial, i}))
        return kErrAlreadyReported;
      if (p.Initial < p.Low || p.Initial > p.High) {
        host.Report(p.Initial < p.Low ? kMsgInitialBelowLow : kMsgInitialAboveHigh, p.Target);
        errorCell = {OptimizerCellColumn::kInitial, i};
        return kErrAlreadyReported;
      }
    }
    // Written as a negation so that a NaN bound is refused as well; equal bounds leave no room to
    // search and fail too.
    if (!(p.High > p.Low)) {
      host.Report(kMsgHighNotAboveLow, p.Target);
      errorCell = {OptimizerCellColumn::kHigh, i};
      return kErrAlreadyReported;
    }
  }
  return 0;
}

// A goal that fails is named by the returned cell. A failing constraint has no cell, so callers
// have to look at both the cell and the code.
OptimizerCell OptimizerSession::CompileGoals(int& code) {
  for (int g = 0; g < problem.GoalCount(); ++g) {
    GoalRow& goal = problem.goals[static_cast<std::size_t>(g)];
    goal.compiled = 0;
    if (goal.kind == kGoalNone) continue;
    const int c = host.CompileGoal(g, goal.function);
    code = c;
    if (c != 0) return {OptimizerCellColumn::kFunction, g};
    goal.compiled = 1;
  }
  for (int c = 0; c < kConstraintCount; ++c) {
    // Cleared first, so an emptied constraint or one that fails to compile is passed over by
    // Evaluate.
    constraintCompiled_[c] = false;
    if (problem.constraints[c].empty()) continue;
    const int rc = host.CompileConstraint(c, problem.constraints[c]);
    if (rc != 0) {
      code = rc;
      // Headless there is no constraints dialog to open: the failure is
      // reported with the constraint's text.
      if (!observer || !observer->EditConstraints(problem)) host.Report(rc, problem.constraints[c]);
      return {};
    }
    constraintCompiled_[c] = true;
  }
  return {};
}

void OptimizerSession::UpdatePlot(bool force) {
  if (host.StopFlag()) return;
  // force overrides the document's switch and quiet mode, but not a stop.
  if (!force && (!problem.updatePlot || host.QuietMode())) return;
  document.showTargets = equatesMode;
  if (observer) observer->UpdatePlot(force);
}

namespace {
// The session inside Optimize, not owned, and null at other times. It lets the free functions
// below reach a run without being handed the session.
OptimizerSession* g_running = nullptr;
}  // namespace

OptimizerSession* RunningOptimizerSession() { return g_running; }

void OptimizerSession::RestoreAnalysisLimits() {
  // Does nothing unless Optimize has saved limits. The flag is left set here, so restoring during
  // a run does not prevent the final restore.
  if (!savedLimits_.valid) return;
  if (savedLimits_.acLike) host.SetFrequencyRange(savedLimits_.frequencyText, savedLimits_.frequencyMode);
  host.SetRunSwitches(savedLimits_.switches);
}

void RestoreRunningOptimizerLimits() {
  if (OptimizerSession* s = g_running) s->RestoreAnalysisLimits();
}

int CheckOptimizeExpressions() {
  OptimizerSession* s = g_running;
  if (!s || s->host.StopFlag()) return 0;
  int code = 0;
  const OptimizerCell cell = s->CompileGoals(code);
  // Raising the stop flag ends the run, as trials with expressions that no longer compile would
  // have no meaning.
  if (cell.column != OptimizerCellColumn::kNone || code != 0) s->host.SetStopFlag(true);
  return code;
}

std::vector<TargetMark> OptimizerTargetMarks(const OptimizeDocument& document, int curveCount, bool dynamicMode,
                                             const std::function<bool(int curve)>& hidden,
                                             const std::function<double(int curve, double x)>& x,
                                             const std::function<double(int curve, double y)>& y) {
  std::vector<TargetMark> marks;
  if (!document.showTargets || curveCount <= 0 || dynamicMode) return marks;
  for (int g = 0; g < document.problem.GoalCount(); ++g) {
    const GoalRow& goal = document.problem.goals[static_cast<std::size_t>(g)];
    // Marks need a curve index within the plot, which Optimize fills in after its last evaluation,
    // and a marker position from Evaluate.
    if (goal.kind == kGoalNone || !goal.hasMarker || goal.curveIndex < 0 || goal.curveIndex >= curveCount) continue;
    if (hidden && hidden(goal.curveIndex)) continue;
    const double px = x(goal.curveIndex, goal.markerX), py = y(goal.curveIndex, goal.target);
    // A square of 8 by 8 around the point: px 100 spans 96 to 104.
    marks.push_back({g, goal.curveIndex, px - 4, py - 4, px + 4, py + 4});
  }
  return marks;
}

// Runs the whole command and returns 0, an error code, or kErrUserStop when it was stopped without
// any other error. Each stage runs just when the code is still 0, so the first failure leads
// straight to the cleanup at the end.
int OptimizerSession::Optimize() {
  errorCell = {};
  succeeded = 0;
  const bool accumulate = host.AccumulateRuns();
  const int kind = host.AnalysisKind();
  // Saved before the try block, so the restore below has valid data even when the very first
  // analysis throws.
  savedLimits_.valid = true;
  savedLimits_.acLike = kind == 1 || kind == 5;
  savedLimits_.switches = host.RunSwitches();
  savedLimits_.frequencyText = host.FrequencyRange();
  savedLimits_.frequencyMode = host.FrequencyMode();
  int code = 0;
  g_running = this;
  try {
    host.RunAnalysis();
    evaluations = 0;
    host.SetAccumulateRuns(false);
    problem.settings.ParseValues();
    problem.settings.ClearResults();
    host.SetRunSwitches(0);
    document.optimizing = 1;
    document.rmsError = 0;

    // One Equates goal turns all active goals into Equates, since squared distances and plain
    // values cannot be combined into one figure. The change is made in the document's own rows and
    // stays after the run.
    bool anyEquates = false;
    for (GoalRow& g : problem.goals) {
      g.hasMarker = 0;
      if (g.kind == kGoalEquates) anyEquates = true;
    }
    if (anyEquates)
      for (GoalRow& g : problem.goals)
        if (g.kind != kGoalNone) g.kind = kGoalEquates;
    equatesMode = anyEquates ? 1 : 0;
    useBranches = host.HasBranches() ? 1 : 0;
    UpdatePlot(false);

    code = CheckRows();
    if (code == 0) {
      // Cleared once the rows are in order, so a stop left over from earlier does not end the new
      // run.
      host.SetStopFlag(false);
      if (!host.DynamicMode()) {
        if (kind == 2) EqualizeDcSweepLimits();
        if (host.PrepareAnalysis() != 0) code = kErrAlreadyReported;
      }
    }
    if (code == 0) {
      const OptimizerCell cell = CompileGoals(code);
      if (cell.column != OptimizerCellColumn::kNone) {
        errorCell = cell;
        if (code == 0) code = kErrAlreadyReported;
      }
    }
    if (code == 0 && (kind == 1 || kind == 5)) {
      if (host.DynamicKind() == 6) {
        double f = 0;
        std::string errorText;
        if (host.EvaluateText(host.DynamicAcFrequency(), f, errorText) != 0) f = 0;
        // A frequency that is missing or cannot be evaluated becomes 1e6, written as "1e+06".
        if (f == 0) f = 1e6;
        char text[40];
        std::snprintf(text, sizeof text, "%g", f);
        host.SetFrequencyRange(text, 3);
      } else {
        std::string list;
        bool all = true, any = false;
        for (int g = 0; g < problem.GoalCount() && all; ++g) {
          if (problem.goals[static_cast<std::size_t>(g)].kind == kGoalNone) continue;
          double x = 0;
          // When every active goal reads a known frequency, the analysis is limited to those
          // points, for example "1000,20000", and each trial gets shorter. A single goal without
          // such a point keeps the full range.
          if (!host.GoalLevelPoint(g, x)) {
            all = false;
            break;
          }
          if (any) list += ",";
          list += Printf16g(x);
          any = true;
        }
        if (all && any) host.SetFrequencyRange(list, 3);
      }
    }
    for (int g = 0; g < problem.GoalCount() && code == 0; ++g) {
      GoalRow& goal = problem.goals[static_cast<std::size_t>(g)];
      goal.valid = goal.function.empty() ? 0 : 1;
      // Targets are needed for Equates goals alone, and a row without a function is not evaluated.
      if (goal.kind == kGoalEquates && goal.valid) {
        std::string errorText;
        if (host.EvaluateText(goal.to, goal.target, errorText) != 0) {
          host.ReportContext("Illegal To", goal.to, errorText);
          errorCell = {OptimizerCellColumn::kTo, g};
          code = kErrAlreadyReported;
        }
      }
      goal.best = 0;
    }
    if (code == 0) {
      for (ValueChange& p : problem.params) {
        p.Value = 0;
        p.TrialText = p.NewValue = Format(0);
      }
      RunOptimizer();
      // A parameter that cannot be bound ran no method: the command failed
      // (the binding reported why).
      if (referenceFailed_) code = kErrAlreadyReported;
      if (observer) observer->ShowValues();
      UpdatePlot(true);
      for (int g = 0; g < problem.GoalCount(); ++g) {
        GoalRow& goal = problem.goals[static_cast<std::size_t>(g)];
        // Asked before ClearCompiled drops the compiled goals. The target marks depend on this
        // index after the run.
        goal.curveIndex = host.GoalCurve(g);
        goal.compiled = 0;
      }
      host.ClearCompiled();
      for (bool& c : constraintCompiled_) c = false;
    }
  } catch (...) {
    host.Report(kErrAlreadyReported, "OptimizerSession::Optimize");
    code = kErrAlreadyReported;
    for (bool& c : constraintCompiled_) c = false;
  }
  // Whatever happened, the document's analysis is left as it was found.
  RestoreAnalysisLimits();
  savedLimits_.valid = false;
  // Read after the limits are back in place; a run that was stopped does not count as a success
  // even when a best point was found.
  succeeded = code == 0 && !host.StopFlag() ? 1 : 0;
  document.optimizing = 0;
  g_running = nullptr;
  if (observer && errorCell.column != OptimizerCellColumn::kNone) observer->FocusCell(errorCell);
  host.SetAccumulateRuns(accumulate);
  // A stop is reported just when no other error explains the end of the run.
  if (code == 0 && host.StopFlag()) return kErrUserStop;
  return code;
}

void OptimizerSession::Apply() {
  std::vector<ValueChange> rows;
  // Active dates from the last CheckRows, so Enabled and Target are tested again in case the row
  // was edited since.
  for (const ValueChange& p : problem.params)
    if (p.Active && p.Enabled && !p.Target.empty()) rows.push_back(p);
  if (!rows.empty()) host.BackAnnotate(rows);
}

std::string OptimizerSession::CheckExpectations(const OptimizeExpectations& expect) {
  std::string out;
  // Formats twice: the first call measures the length, the second fills a buffer with one extra
  // byte for the terminator, which the resize then removes. Formats that use fewer texts ignore
  // the rest.
  const auto line = [&](const char* format, const std::string& a, const std::string& b = {},
                        const std::string& c = {}, const std::string& d = {}, const std::string& e = {}) {
    // Sized to the texts: names and expressions have no fixed limit.
    const int n = std::snprintf(nullptr, 0, format, expect.labelWidth, expect.label.c_str(), a.c_str(), b.c_str(),
                                c.c_str(), d.c_str(), e.c_str());
    if (n <= 0) return;
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, expect.labelWidth, expect.label.c_str(), a.c_str(), b.c_str(),
                  c.c_str(), d.c_str(), e.c_str());
    text.resize(static_cast<std::size_t>(n));
    out += text;
  };
  // Adds a line just for a miss: target 10, value 10.2 and tolerance 0.1 give an error of 0.2. An
  // empty result therefore means that all expectations were met.
  const auto check = [&](const std::string& name, const char* option, double value, double target, double tol) {
    const double diff = std::fabs(value - target);
    // A value that is not a number never meets an expectation.
    if (!(diff <= tol))
      line("%-*sError %s %s Target=%s Actual=%s Error=%s\n", option, name, Format(target), Format(value),
           Format(diff));
  };
  for (const OptimizeExpectation& t : expect.find) {
    // The search does not stop at a match, so with duplicate names the last active row counts.
    const ValueChange* found = nullptr;
    for (const ValueChange& p : problem.params)
      if (p.Active && str_equal_nocase(p.Target, t.name)) found = &p;
    if (found) check(t.name, "/Find", found->Value, t.target, t.tolerance);
    else line("%-*sError Did not find /Find %s\n", t.name);
  }
  for (const OptimizeExpectation& t : expect.that) {
    const GoalRow* found = nullptr;
    for (const GoalRow& g : problem.goals)
      if (g.kind != kGoalNone && str_equal_nocase(g.function, t.name)) found = &g;
    // Compares the best value, which belongs to the winning point, and not the current one.
    if (found) check(t.name, "/That", found->best, t.target, t.tolerance);
    else line("%-*sError Did not find /That %s\n", t.name);
  }
  if (expect.hasPercentError) {
    // The figure is the one last computed by ShowErrorsNow, so this has to follow a run.
    if (percentValid) check({}, "/PercentError", percentErrorShown, expect.percentError, expect.percentErrorTol);
    else line("%-*sError No Percent Error found\n", {});
  }
  return out;
}

}  // namespace orvx
