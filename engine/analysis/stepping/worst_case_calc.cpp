// The worst-case calculation: nominal run, SENS, RSS, EVA, EVAO and MCA.
#include "engine/analysis/stepping/worst_case_calc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/clock/tick_seconds.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"

namespace orvx {
namespace {

// Runs a worst-case analysis of circuit outputs over a set of toleranced rows. Prepare validates
// and sizes the storage, then RunMethods takes nominal values first and hands them to the chosen
// methods. Sensitivity comes before RSS and EVA because both read its sign to decide which way to
// push a row. Each method fills steps_, one entry per row, runs the analysis, stores values or
// status codes, and then restores the parameters. method, currentRow and currentOutput describe
// the run in progress. ComputeRssResults and ComputeMcaResults are separate calls that turn stored
// values into final limits.
constexpr double kRepaintSeconds = 0.1;

// Seventeen significant digits let a double survive the trip through text unchanged, so the
// optimizer gets the exact bounds. The longest such text fits well inside 40 characters.
std::string Format17(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

double WorstCaseNominal(double nominal, bool* undefined) {
  const bool none = nominal == 0 || nominal == kUndefinedNominal;
  if (undefined) *undefined = none;
  return none ? kNominalStandIn : nominal;
}

// Clears rounding residue so that it does not show up as a tiny nonzero result. The comparison is
// strict, and a NaN passes through unchanged.
double WorstCaseFloor(double value) { return std::fabs(value) < kTotalFloor ? 0.0 : value; }

// A blank output entry keeps its index but is skipped by the methods, so results, row.outputs and
// the status arrays stay aligned with settings_.outputs.
bool WorstCaseCalculation::OutputUsed(int o) const {
  return o >= 0 && o < Outputs() && !settings_.outputs[static_cast<std::size_t>(o)].empty();
}

// Overwrites the code for every output of every row, including outputs that had already finished
// with 0.
void WorstCaseCalculation::SetAllStatuses(int status, int code) {
  for (WorstCaseRow& row : inputs_.rows)
    std::fill(row.status[status].begin(), row.status[status].end(), code);
}

void WorstCaseCalculation::MarkStopped(int status) { SetAllStatuses(status, kErrUserStop); }

int WorstCaseCalculation::EvaluateInto(const std::string& output, int caseIndex, double* value) {
  return analysis_.Evaluate(output, caseIndex, value);
}

// A negative option word means "use the analysis's current one"; RunMonteCarlo passes its own word
// with an extra bit. steps_ and method must be set before the call, since both go to the run as
// they stand. The status text is cleared whether or not the run succeeded.
int WorstCaseCalculation::RunAnalysis(const std::string& status, int monteCarloOptions) {
  analysis_.ShowStatus(status);
  const int options = monteCarloOptions < 0 ? analysis_.MonteCarloOptions() : monteCarloOptions;
  const int code = analysis_.Run(status, steps_, method, options);
  analysis_.ShowStatus(std::string());
  return code;
}

// Must succeed before RunMethods, which indexes results, row.outputs, row.status and steps_
// without allocating the first three. Rejected input is reported here and returns
// kErrAlreadyReported, so the caller need not report it again.
int WorstCaseCalculation::Prepare() {
  analysis_.ClearBreak();
  currentRow = -1;
  settings_.KeepMethodsExclusive();
  CThread* context = inputs_.context;
  if (inputs_.rows.empty()) {
    ReportMessage(context, 0, "E", kMsgNoWorstCaseRows);
    return kErrAlreadyReported;
  }
  // The limit applies only when the optimizer is requested, because each row becomes one optimizer
  // variable. 100 rows pass and 101 are refused.
  if (settings_.Flag(kWcDoEvao) && Rows() > kMaxOptimizableVariables) {
    ReportText(context, 0, "Maximum number of optimizable variables is %d", kMaxOptimizableVariables);
    return kErrAlreadyReported;
  }
  if (const int code = inputs_.ParseToleranceTable()) return code;
  bool anyOutput = false;
  for (const std::string& output : settings_.outputs) anyOutput = anyOutput || !output.empty();
  if (!anyOutput) {
    ReportMessage(context, 0, "E", kMsgNoWorstCaseOutputs);
    return kErrAlreadyReported;
  }
  try {
    const std::size_t n = settings_.outputs.size();
    // Sized for all outputs, blank ones included, so an output's index can be used directly. Zeros
    // and status 0 from an earlier calculation's place are the starting state that later failure
    // codes are written over.
    results.assign(n, OutputResults(kWorstCaseResultCount, 0.0));
    for (WorstCaseRow& row : inputs_.rows) {
      row.needsSetup = 1;
      row.outputs.assign(n, RowOutputValues{});
      for (auto& status : row.status) status.assign(n, 0);
    }
  } catch (const std::bad_alloc&) {
    ReportMessage(context, 0, "E", kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  // One step entry per row, in row order; the analysis relies on that same indexing.
  steps_.assign(inputs_.rows.size(), WorstCaseStep{});
  return 0;
}

// Only a failure of the nominal run is returned. The methods after it record their failures in the
// row statuses, so one failed method does not stop the next.
int WorstCaseCalculation::RunMethods() {
  if (const int code = GetNominalValues()) return code;
  // With no tolerance on any row there is nothing to vary, so the calculation ends successfully
  // with just the nominal values.
  if (!anyTolerance) return 0;
  // RSS and EVA need the sensitivities even when SENS itself was not chosen; Monte Carlo does not
  // use them.
  const bool any = settings_.Flag(kWcDoSens) || settings_.Flag(kWcDoRss) || Eva();
  if (any) RunSensitivity();
  if (settings_.Flag(kWcDoRss)) RunRss();
  if (settings_.Flag(kWcDoMca)) RunMonteCarlo();
  if (Eva()) RunEvaAndOptimizer();
  return 0;
}

// A call made while a calculation is already running returns 0 at once and leaves the state alone.
// Results and statuses stay in place afterwards for the caller to read.
int WorstCaseCalculation::Calculate() {
  if (busy) return 0;
  busy = true;
  int code = Prepare();
  if (code == 0) code = RunMethods();
  currentRow = -1;
  busy = false;
  return code;
}

int WorstCaseCalculation::GetNominalValues() {
  method = kWcMethodSens;
  currentRow = -1;
  // Default steps have flags 0, so no row varies and the run gives the unmodified circuit.
  steps_.assign(inputs_.rows.size(), WorstCaseStep{});
  if (const int code = RunAnalysis("Get Nominal Value")) return code;
  anyTolerance = false;
  for (int r = 0; r < Rows(); ++r) {
    WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(r)];
    // Fills the row's nominal and own tolerance, which all later methods scale from. A row that
    // cannot be bound ends the whole calculation.
    if (const int code = analysis_.BindRow(r, row, &row.nominal, &row.ownTolerance)) return code;
    int has = 0;
    if (const int code = inputs_.SetupToleranceData(r, &has)) return code;
    anyTolerance = anyTolerance || has;
  }
  method = kWcMethodMcaLow;
  int evaluated = 0, last = 0;
  for (int o = 0; o < Outputs(); ++o) {
    if (!OutputUsed(o)) continue;
    double value = 0;
    const int code = EvaluateInto(settings_.outputs[static_cast<std::size_t>(o)], 0, &value);
    if (code) {
      last = code;
      continue;
    }
    results[static_cast<std::size_t>(o)][kWcNominal] = value;
    ++evaluated;
  }
  // One output that evaluates is enough to continue. If two outputs give codes 0 and 7, the result
  // is 0; if both fail, the last code is returned; if no output was tried, kErrAlreadyReported.
  return evaluated ? 0 : (last ? last : kErrAlreadyReported);
}

// Slope between the nominal run and the row's perturbed run. With nominal 1000, perturbed 1010 and
// outputs 5 and 5.05, S = (5 - 5.05) / (1000 - 1010) = 0.005. Returns false, leaving *s untouched,
// when the row's run failed for this output or the value did not move, which would divide by zero.
bool WorstCaseCalculation::Sensitivity(int r, int o, double* s) const {
  const WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(r)];
  const std::size_t oi = static_cast<std::size_t>(o);
  if (oi >= row.outputs.size() || row.status[kWcStatusSens][oi] != 0) return false;
  const double d = row.nominal - row.perturbedValue;
  if (d == 0) return false;
  *s = (results[oi][kWcNominal] - row.outputs[oi].values[2]) / d;
  return true;
}

int WorstCaseCalculation::SensitivityRow(int r) {
  method = kWcMethodSens;
  WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(r)];
  // Clears what the previous row left behind, so that only row r varies and the change in output
  // belongs to it alone.
  for (WorstCaseStep& step : steps_) step = WorstCaseStep{};
  steps_[static_cast<std::size_t>(r)] = {row.flags | kWcStepFlags,
                                         {WorstCaseNominal(row.nominal) * kSensitivityFactor}};
  evaluationPending = 1;
  currentRow = r;
  int code = RunAnalysis("Run SENS for " + row.displayName);
  evaluationPending = 0;
  if (code) {
    // A failed run leaves no result: the rows' statuses say so, rather than
    // a sensitivity computed from zeros.
    std::fill(row.status[kWcStatusSens].begin(), row.status[kWcStatusSens].end(), code);
    analysis_.Restore();
    return code;
  }
  int evaluated = 0;
  for (int o = 0; o < Outputs(); ++o) {
    const std::size_t oi = static_cast<std::size_t>(o);
    if (!OutputUsed(o) || row.status[kWcStatusSens][oi]) continue;
    // One run serves all outputs. Slot 2 keeps the perturbed output that Sensitivity later
    // compares with the nominal one.
    const int e = EvaluateInto(settings_.outputs[oi], 0, &row.outputs[oi].values[2]);
    if (e)
      row.status[kWcStatusSens][oi] = e;
    else
      ++evaluated;
  }
  // Must be read before Restore puts the parameter back at nominal. The applied value is used
  // rather than the requested one, so the slope matches what the run really saw.
  if (evaluated) row.perturbedValue = analysis_.CurrentValue(r);
  analysis_.Restore();
  return 0;
}

void WorstCaseCalculation::RunSensitivity() {
  if (analysis_.BreakSet()) {
    MarkStopped(kWcStatusSens);
    return;
  }
  for (int r = 0; r < Rows(); ++r) {
    SensitivityRow(r);
    // The row just run keeps the statuses it got; the rows after it are marked as stopped so their
    // zeros are not read as sensitivities.
    if (analysis_.BreakSet()) {
      for (int k = r + 1; k < Rows(); ++k) {
        auto& status = inputs_.rows[static_cast<std::size_t>(k)].status[kWcStatusSens];
        std::fill(status.begin(), status.end(), kErrUserStop);
      }
      break;
    }
    if (analysis_.TemperatureCount() > 1) {
      // Only the first row is run over several temperatures; the others
      // read as not computed instead of a sensitivity of zeros.
      for (int k = r + 1; k < Rows(); ++k) {
        auto& status = inputs_.rows[static_cast<std::size_t>(k)].status[kWcStatusSens];
        std::fill(status.begin(), status.end(), kErrAlreadyReported);
      }
      break;
    }
  }
  currentRow = -1;
}

// For each output, first finds the shift caused by all bias tolerances together, then the spread
// caused by each row's random tolerance alone. ComputeRssResults combines the two. Needs the
// nominal values and sensitivities already in place.
void WorstCaseCalculation::RunRss() {
  method = kWcMethodRss;
  const bool bias = inputs_.HasBiasTolerances() != 0;
  for (int o = 0; o < Outputs() && !analysis_.BreakSet(); ++o) {
    if (!OutputUsed(o)) continue;
    // EvaluateRssCase reads currentOutput and currentRow to know where a case's value belongs, so
    // both are set before each run.
    currentOutput = o;
    const std::size_t oi = static_cast<std::size_t>(o);
    const std::string& output = settings_.outputs[oi];
    OutputResults& res = results[oi];
    const double nominalOut = res[kWcNominal];
    if (!bias) {
      res[kWcRssBiasLow] = res[kWcRssBiasHigh] = nominalOut;
    } else {
      for (int j = 0; j < Rows(); ++j) {
        const WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(j)];
        double s = 0;
        // With nominal 100, negTotal 2 and posTotal 3, the bias limits are 98 and 103.
        const double lower = (1 - row.negTotal / 100) * row.nominal;
        const double upper = (1 + row.posTotal / 100) * row.nominal;
        const bool rising = Sensitivity(j, o, &s) && s > 0;
        // Case 0 collects the end of each row that lowers the output and case 1 the end that
        // raises it. A rising row gets {98, 103} and a falling one {103, 98}, so the rows' shifts
        // add up instead of cancelling. A row with zero or undefined sensitivity takes the falling
        // order.
        steps_[static_cast<std::size_t>(j)] = {
            row.flags | kWcStepFlags,
            rising ? std::vector<double>{lower, upper} : std::vector<double>{upper, lower}};
      }
      currentRow = -1;
      evaluationPending = 1;
      char status[400];
      std::snprintf(status, sizeof status, "Calculate Bias Change for RSS for %s", output.c_str());
      const int code = RunAnalysis(status);
      evaluationPending = 0;
      for (int c = 0; c < 2; ++c) {
        int e = code;
        if (!e) e = EvaluateInto(output, c, &res[c ? kWcRssBiasHigh : kWcRssBiasLow]);
        if (!e) continue;
        // The bias run involves all rows, so its failure is charged to each of them. A code
        // already present is kept, which makes the first failure the one shown, and the row loop
        // below then skips these rows.
        for (WorstCaseRow& row : inputs_.rows)
          if (!row.status[kWcStatusRss][oi]) row.status[kWcStatusRss][oi] = e;
      }
      analysis_.Restore();
    }
    res[kWcRssBiasLow] = WorstCaseFloor(res[kWcRssBiasLow]);
    res[kWcRssBiasHigh] = WorstCaseFloor(res[kWcRssBiasHigh]);

    for (int j = 0; j < Rows() && !analysis_.BreakSet(); ++j) {
      WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(j)];
      if (row.status[kWcStatusRss][oi]) continue;
      const double c = WorstCaseNominal(row.nominal);
      double s = 0;
      if (!Sensitivity(j, o, &s)) s = 0;
      // With a nominal of 100 and randomTotal 5, the row is tried at 95 and 105. The bias is left
      // out here since it was measured separately.
      const double low = WorstCaseFloor((1 - row.randomTotal / 100) * c);
      const double high = WorstCaseFloor((1 + row.randomTotal / 100) * c);
      double* v = row.outputs[oi].values;
      v[3] = low;
      v[4] = high;
      // The estimate replaces one run per row with the known slope, and is taken only if SENS was
      // chosen as well. A row with no usable slope has s = 0, so both values equal the nominal
      // output and it adds nothing to the spread.
      if (settings_.Flag(kWcEstimate) && settings_.Flag(kWcDoSens)) {
        v[5] = nominalOut - (low - c) * s;
        v[6] = nominalOut + (high - c) * s;
      } else {
        for (WorstCaseStep& step : steps_) step = WorstCaseStep{};
        // Both ends go into one run as cases 0 and 1, with every other row left at nominal.
        steps_[static_cast<std::size_t>(j)] = {row.flags | kWcStepFlags, {low, high}};
        currentRow = j;
        evaluationPending = 1;
        char status[600];
        std::snprintf(status, sizeof status, "Calculate Random Change for RSS for %s %s", output.c_str(),
                      row.displayName.c_str());
        int code = RunAnalysis(status);
        evaluationPending = 0;
        if (!code) code = EvaluateInto(output, 0, &v[5]);
        if (!code) code = EvaluateInto(output, 1, &v[6]);
        if (code) row.status[kWcStatusRss][oi] = code;
        analysis_.Restore();
      }
      v[5] = WorstCaseFloor(v[5]);
      v[6] = WorstCaseFloor(v[6]);
    }
    currentRow = -1;
  }
  // A break discards the whole method: outputs already finished are marked stopped too.
  if (analysis_.BreakSet()) MarkStopped(kWcStatusRss);
}

// Stores one case while the run's state still tells whose it is: currentRow >= 0 means a row's
// random run, -1 the bias run over all rows. The slot is found by adding caseIndex, so values 5
// and 6, and kWcRssBiasLow and kWcRssBiasHigh, must stay adjacent and in that order.
int WorstCaseCalculation::EvaluateRssCase(int caseIndex) {
  if (caseIndex < 0 || caseIndex > 1 || !OutputUsed(currentOutput)) return 0;
  const std::size_t oi = static_cast<std::size_t>(currentOutput);
  const std::string& output = settings_.outputs[oi];
  if (currentRow >= 0) {
    WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(currentRow)];
    if (row.status[kWcStatusRss][oi]) return 0;
    const int code = EvaluateInto(output, caseIndex, &row.outputs[oi].values[5 + caseIndex]);
    if (code) row.status[kWcStatusRss][oi] = code;
    return code;
  }
  const int code = EvaluateInto(output, caseIndex, &results[oi][kWcRssBiasLow + caseIndex]);
  if (code)
    for (WorstCaseRow& row : inputs_.rows)
      if (!row.status[kWcStatusRss][oi]) row.status[kWcStatusRss][oi] = code;
  return code;
}

void WorstCaseCalculation::ComputeRssResults(int o, double* lowChange, double* highChange) {
  const std::size_t oi = static_cast<std::size_t>(o);
  OutputResults& res = results[oi];
  const double n = res[kWcNominal];
  double low = 0, high = 0;
  for (const WorstCaseRow& row : inputs_.rows) {
    const double vl = row.outputs[oi].values[5] - n;
    const double vh = row.outputs[oi].values[6] - n;
    low += vl * vl;
    high += vh * vh;
  }
  const double lc = (res[kWcRssBiasLow] - n) - std::sqrt(low);
  const double hc = (res[kWcRssBiasHigh] - n) + std::sqrt(high);
  res[kWcRssLow] = n - std::fabs(lc);
  res[kWcRssHigh] = n + std::fabs(hc);
  if (lowChange) *lowChange = lc;
  if (highChange) *highChange = hc;
}

void WorstCaseCalculation::RunEvaAndOptimizer() {
  if (analysis_.BreakSet()) {
    MarkStopped(kWcStatusEvaLow);
    MarkStopped(kWcStatusEvaHigh);
    return;
  }
  for (int o = 0; o < Outputs(); ++o) {
    if (!OutputUsed(o)) continue;
    for (int r = 0; r < Rows(); ++r) {
      WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(r)];
      const double c = WorstCaseNominal(row.nominal);
      // The sign of the percentages is ignored: -5 and 10 on a nominal of 100 give 95 and 110.
      const double down = (1 - std::fabs(row.evaMinPercent) / 100) * c;
      const double up = (1 + std::fabs(row.evaMaxPercent) / 100) * c;
      double s = 0;
      const bool falling = Sensitivity(r, o, &s) && s < 0;
      double* v = row.outputs[static_cast<std::size_t>(o)].values;
      // Slot 7 is the row value for the lowest output, slot 8 for the highest, so a falling row
      // holds its larger value in slot 7: 110 and 95 in the example. A row with zero or undefined
      // sensitivity is treated as rising.
      v[7] = WorstCaseFloor(falling ? up : down);
      v[8] = WorstCaseFloor(falling ? down : up);
    }
  }
  // The optimizer refines the plain extremes, so it starts only after both EVA runs returned 0.
  if (RunEva(kWcMethodEvaLow) || RunEva(kWcMethodEvaHigh) || !settings_.Flag(kWcDoEvao)) return;
  RunEvaOptimizer();
}

// Makes one run per output, since the corner that is worst for one output need not be worst for
// another. A failing output does not stop the rest; the last failure code is returned. On a break
// both EVA statuses are marked stopped.
int WorstCaseCalculation::RunEva(int evaMethod) {
  const int status = evaMethod == kWcMethodEvaLow ? kWcStatusEvaLow : kWcStatusEvaHigh;
  const int slot = evaMethod == kWcMethodEvaLow ? 7 : 8;
  int failure = 0;
  for (int o = 0; o < Outputs(); ++o) {
    if (!OutputUsed(o)) continue;
    if (analysis_.BreakSet()) break;
    const std::size_t oi = static_cast<std::size_t>(o);
    method = evaMethod;
    currentOutput = o;
    for (int r = 0; r < Rows(); ++r) {
      const WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(r)];
      // Rows without tolerance text stay at nominal; the rest are all moved to their extreme at
      // the same time.
      steps_[static_cast<std::size_t>(r)] =
          row.rawToleranceText.empty()
              ? WorstCaseStep{}
              : WorstCaseStep{row.flags | kWcStepFlags, {row.outputs[oi].values[slot]}};
    }
    currentRow = -1;
    const int code = RunAnalysis(evaMethod == kWcMethodEvaLow ? "Run EVA Low" : "Run EVA High");
    // The first row's status serves as the working copy for the output and is then copied to all
    // rows, because the run belongs to no single row. Prepare has ensured that a first row exists.
    int& first = inputs_.rows.front().status[status][oi];
    if (code) {
      first = code;
      failure = code;
    } else if (first == 0) {
      double value = 0;
      const int e = EvaluateInto(settings_.outputs[oi], 0, &value);
      if (e)
        first = e;
      else
        results[oi][evaMethod == kWcMethodEvaLow ? kWcEvaLow : kWcEvaHigh] = WorstCaseFloor(value);
    }
    for (WorstCaseRow& row : inputs_.rows) row.status[status][oi] = first;
    analysis_.Restore();
  }
  if (analysis_.BreakSet()) {
    MarkStopped(kWcStatusEvaLow);
    MarkStopped(kWcStatusEvaHigh);
    return kErrUserStop;
  }
  return failure;
}

// Searches inside the tolerance ranges, since an output that does not rise or fall steadily can
// have its extreme away from the corners. Does nothing when no optimizer is attached.
void WorstCaseCalculation::RunEvaOptimizer() {
  if (analysis_.BreakSet() || !optimizer) return;
  for (int o = 0; o < Outputs(); ++o) {
    if (!OutputUsed(o)) continue;
    const std::size_t oi = static_cast<std::size_t>(o);
    currentRow = -1;
    currentOutput = o;
    WorstCaseOptimizerSetup setup;
    setup.slots = std::max(Rows(), 4);
    for (const WorstCaseRow& row : inputs_.rows) {
      WorstCaseOptimizerVariable variable;
      variable.name = row.displayName;
      double low = row.outputs[oi].values[7], high = row.outputs[oi].values[8];
      // Slots 7 and 8 are ordered by effect on the output, not by size, so a falling row with 110
      // and 95 must be swapped to give the bounds 95 to 110.
      if (high < low) std::swap(low, high);
      variable.low = Format17(low);
      variable.high = Format17(high);
      // A row with equal bounds has no range to search and is held fixed.
      variable.enabled = low != high;
      setup.variables.push_back(variable);
    }
    const std::string& output = settings_.outputs[oi];
    if (operatingPointMode) {
      char goal[400];
      std::snprintf(goal, sizeof goal, "Peak_Y(%s,1,1)", output.c_str());
      setup.goal = goal;
      setup.plottedOutput = output;
    } else {
      setup.goal = output;
    }
    bool improved[2] = {false, false};
    // Pass 0 minimizes and pass 1 maximizes; pass doubles as goalType. The same setup is used for
    // both, so its final values must be copied out before the second search overwrites them.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1 && analysis_.BreakSet()) break;
      method = pass ? kWcMethodEvaHigh : kWcMethodEvaLow;
      setup.goalType = pass;
      analysis_.ShowStatus(pass ? "Run EVA Optimizer High" : "Run EVA Optimizer Low");
      const int code = optimizer->Optimize(setup);
      analysis_.ShowStatus(std::string());
      // A failed search leaves the plain extreme values in place: its
      // zeros are no result.
      if (code) continue;
      improved[pass] = true;
      for (int r = 0; r < Rows(); ++r) {
        const WorstCaseOptimizerVariable& variable = setup.variables[static_cast<std::size_t>(r)];
        double* v = inputs_.rows[static_cast<std::size_t>(r)].outputs[oi].values;
        // A variable held fixed keeps its one value.
        v[pass ? 10 : 9] = variable.enabled ? WorstCaseFloor(variable.finalValue) : v[pass ? 8 : 7];
      }
      results[oi][pass ? kWcEvaoHigh : kWcEvaoLow] = WorstCaseFloor(setup.goalFinal);
    }
    OutputResults& res = results[oi];
    // The search result replaces the plain extreme only when it goes further out. An EVA low of
    // 4.2 gives way to 4.0 but stays if the search found 4.5. The row values move along with it,
    // so the stored corner still belongs to the stored result.
    if (improved[0] && res[kWcEvaLow] > res[kWcEvaoLow]) {
      for (WorstCaseRow& row : inputs_.rows) row.outputs[oi].values[7] = row.outputs[oi].values[9];
      res[kWcEvaLow] = res[kWcEvaoLow];
    }
    if (improved[1] && res[kWcEvaHigh] < res[kWcEvaoHigh]) {
      for (WorstCaseRow& row : inputs_.rows) row.outputs[oi].values[8] = row.outputs[oi].values[10];
      res[kWcEvaHigh] = res[kWcEvaoHigh];
    }
  }
}

// Takes the bias shift as a new centre and draws the random tolerances around it, then reads mean
// and sigma from the histogram windows. Pass 0 shifts every row down by its negative bias, pass 1
// up by its positive bias.
void WorstCaseCalculation::RunMonteCarlo() {
  if (analysis_.BreakSet()) {
    MarkStopped(kWcStatusMcaLow);
    MarkStopped(kWcStatusMcaHigh);
    return;
  }
  method = kWcMethodMcaLow;
  const bool bias = inputs_.HasBiasTolerances() != 0;
  windows_.assign(settings_.outputs.size(), nullptr);
  bool anyWindow = false;
  for (int o = 0; o < Outputs(); ++o) {
    if (!OutputUsed(o) || !histograms) continue;
    // A missing window is created except in operating-point mode, where only an existing one is
    // used.
    windows_[static_cast<std::size_t>(o)] =
        histograms->Find(settings_.outputs[static_cast<std::size_t>(o)], !operatingPointMode);
    anyWindow = anyWindow || windows_[static_cast<std::size_t>(o)];
  }
  const int options = analysis_.MonteCarloOptions() | kWcMonteCarloOn;
  // Without bias both passes would have the same centre, so one is run and its figures are copied
  // to the high side below.
  for (int pass = 0; pass < (bias ? 2 : 1); ++pass) {
    method = pass ? kWcMethodMcaHigh : kWcMethodMcaLow;
    const int status = pass ? kWcStatusMcaHigh : kWcStatusMcaLow;
    int code = 0;
    for (int r = 0; r < Rows(); ++r) {
      WorstCaseRow& row = inputs_.rows[static_cast<std::size_t>(r)];
      WorstCaseStep& step = steps_[static_cast<std::size_t>(r)];
      step = WorstCaseStep{};
      if (row.inputIndex < 0) continue;
      bool undefined = false;
      const double t = WorstCaseNominal(row.nominal, &undefined);
      // The row's own tolerance is absolute and is turned into a percentage here, so it can be
      // added in squares with the table's random entries.
      const double own = row.ownTolerance / t * 100;
      double shift = 0, squares = own * own;
      for (const ToleranceColumn& column : inputs_.table.columns) {
        if (row.inputIndex >= static_cast<int>(column.cells.size())) continue;
        const ToleranceCell& cell = column.cells[static_cast<std::size_t>(row.inputIndex)];
        // Bias entries add directly while random ones add as squares. The address of code is
        // handed along so that a bad entry can prevent the run below.
        shift += inputs_.EntryPercent(pass ? cell.Pos() : cell.Neg(), undefined, t, row, column, &code);
        const double rnd = inputs_.EntryPercent(cell.Rnd(), undefined, t, row, column, &code);
        squares += rnd * rnd;
      }
      const double v = pass ? 1 + shift / 100 : 1 - shift / 100;
      // A bias of 100 % leaves nothing to spread around.
      step.flags = row.flags | kWcStepFlags;
      step.values = {v * t};
      // The spread relates to the nominal, not to the shifted centre, as v cancels out. With t =
      // 100, random parts 3 and 4 and v = 0.98: 5 / 0.98 * 0.01 * 98 = 5. The zero test avoids
      // dividing by v when the bias is 100 %.
      step.appliedTolerance = v == 0 ? 0 : std::sqrt(squares) / v * 0.01 * (v * t);
    }
    // Emptied before each pass so that the low and high samples do not mix.
    for (WorstCaseHistogram* window : windows_)
      if (window) window->Empty();
    if (anyWindow && !code) {
      currentRow = -1;
      code = RunAnalysis(pass ? "Run MCA High" : "Run MCA Low", options);
    }
    for (int o = 0; o < Outputs(); ++o) {
      if (!OutputUsed(o)) continue;
      const std::size_t oi = static_cast<std::size_t>(o);
      WorstCaseHistogram* window = windows_[oi];
      int result = 0;
      // The order decides which reason is reported: no window first, then a break, then a failed
      // run, then the window's own update code, then an empty sample.
      if (!window) {
        result = kWcNoHistogram;
      } else if (analysis_.BreakSet()) {
        result = kErrUserStop;
      } else if (code) {
        result = code;
      } else if ((result = window->Update()) == 0) {
        const std::vector<double> values = window->Values();
        if (values.empty()) {
          result = kWcHistogramEmpty;
        } else {
          const double n = static_cast<double>(values.size());
          double sum = 0;
          for (double x : values) sum += x;
          const double mean = sum / n;
          double deviations = 0;
          for (double x : values) deviations += (x - mean) * (x - mean);
          results[oi][pass ? kWcMcMeanHigh : kWcMcMeanLow] = mean;
          // Divides by n, not n - 1: the samples 9 and 11 give mean 10 and sigma 1.
          results[oi][pass ? kWcMcSigmaHigh : kWcMcSigmaLow] = std::sqrt(deviations / n);
        }
      }
      for (WorstCaseRow& row : inputs_.rows) row.status[status][oi] = result;
      if (!bias) {
        results[oi][kWcMcMeanHigh] = results[oi][kWcMcMeanLow];
        results[oi][kWcMcSigmaHigh] = results[oi][kWcMcSigmaLow];
        for (WorstCaseRow& row : inputs_.rows) row.status[kWcStatusMcaHigh][oi] = result;
      }
    }
    if (anyWindow) analysis_.Restore();
    if (analysis_.BreakSet()) {
      // The high pass will not run after this, so it is marked here.
      if (pass == 0) MarkStopped(kWcStatusMcaHigh);
      break;
    }
  }
  // The window pointers are held only during the runs; afterwards UpdateHistograms finds nothing
  // to visit.
  windows_.clear();
}

// Limits lie k sigmas outside the means. With mean 10 on both sides, sigma 0.5 and k = 3 they are
// 8.5 and 11.5.
void WorstCaseCalculation::ComputeMcaResults(int o) {
  OutputResults& res = results[static_cast<std::size_t>(o)];
  const double k = analysis_.MonteCarloDeviations();
  res[kWcMcaLow] = WorstCaseFloor(res[kWcMcMeanLow] - k * res[kWcMcSigmaLow]);
  res[kWcMcaHigh] = WorstCaseFloor(res[kWcMcMeanHigh] + k * res[kWcMcSigmaHigh]);
}

// Every window takes in new data on each call, but repainting is held to about once per 0.1 s so
// that drawing does not slow the cases. Passing true skips that wait; it does not narrow the loop
// to one window. A failing window does not stop the others, and the last code is returned.
int WorstCaseCalculation::UpdateHistograms(bool currentWindowOnly) {
  int last = 0;
  const double now = GetTickSeconds();
  const bool due = now - static_cast<double>(lastRepaint_) * 1e-3 > kRepaintSeconds;
  for (WorstCaseHistogram* window : windows_) {
    if (!window) continue;
    if (const int code = window->Update()) last = code;
    if (!operatingPointMode && settings_.Flag(kWcUpdatePlot) && (due || currentWindowOnly)) window->Repaint();
  }
  // Kept in whole milliseconds, whereas now is in seconds, hence the factors 1e3 here and 1e-3
  // above.
  if (due) lastRepaint_ = static_cast<std::int64_t>(now * 1e3);
  return last;
}

}  // namespace orvx
