// The worst-case dialog's stepping records.
#include "engine/analysis/stepping/worst_case_steps.h"

#include <algorithm>

#include "core/errors/result_codes.h"
#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/analysis/stepping/stepping_run.h"

namespace orvx {

SteppedWorstCaseAnalysis::SteppedWorstCaseAnalysis(CThread& context, CaseSolver solve,
                                                   OutputEvaluator evaluate)
    : context_(context), solve_(std::move(solve)), evaluate_(std::move(evaluate)) {}

// The row number is also the record's index, and WriteCase pairs records with steps by that index,
// so rows and steps must keep one order. Growing the vector can move the records, so no pointer to
// one may be held across a call.
int SteppedWorstCaseAnalysis::BindRow(int row, const WorstCaseRow& data, double* nominal,
                                      double* ownTolerance) {
  if (row < 0) return kErrAlreadyReported;
  if (static_cast<int>(records.size()) <= row) records.resize(static_cast<std::size_t>(row) + 1);
  CStepping& r = records[static_cast<std::size_t>(row)];
  r.name = data.partName;
  r.param = data.parameterName;
  r.flags = static_cast<std::uint32_t>(data.flags) | kWcStepFlags;
  r.methodFlags = kStepList;
  // A list of one value as a placeholder: WriteCase puts each case's value into fromValue before
  // it applies the record.
  r.fromText = "1";
  r.toText.clear();
  r.stepText.clear();
  if (const int code = SetupStepValue(r, context_, 0, true)) return code;
  r.CountSteps(true);
  // Must come before the two reads below, which take the nominal and its tolerance from what the
  // capture stored.
  ApplyStepOperation(r, context_, 0, kStepCapture, false);
  *nominal = r.savedValue;
  *ownTolerance = r.savedTolerance;
  return 0;
}

// A row with fewer values than the run has cases repeats its last one: with values {90, 110},
// cases 1, 2 and 3 all write 110. Rows without flags or values are left untouched.
int SteppedWorstCaseAnalysis::WriteCase(int caseIndex) {
  for (std::size_t k = 0; k < steps_.size() && k < records.size(); ++k) {
    const WorstCaseStep& step = steps_[k];
    if (!step.flags || step.values.empty()) continue;
    CStepping& r = records[k];
    r.fromValue =
        step.values[std::min<std::size_t>(static_cast<std::size_t>(caseIndex), step.values.size() - 1)];
    // A Monte Carlo run spreads around the value by the applied tolerance.
    r.appliedTolerance = step.appliedTolerance;
    if (const int code = ApplyStepOperation(r, context_, 0, kStepFirst, false)) return code;
  }
  return 0;
}

// The number of cases is that of the longest flagged step, and at least 1, so a run without steps
// still solves the circuit once.
int SteppedWorstCaseAnalysis::Run(const std::string&, const std::vector<WorstCaseStep>& steps, int, int) {
  steps_ = steps;
  cases_ = 1;
  for (const WorstCaseStep& step : steps)
    if (step.flags) cases_ = std::max<int>(cases_, static_cast<int>(step.values.size()));
  // Marks that no case is solved, so a run that fails early cannot leave an old case number
  // standing.
  solvedCase_ = -1;
  // Every case solved once now, so that a failing case fails the run; the
  // first case stays written for CurrentValue.
  for (int c = cases_ - 1; c >= 0; --c) {
    if (const int code = WriteCase(c)) return code;
    if (const int code = solve_(context_)) return code;
    solvedCase_ = c;
  }
  return 0;
}

// Reading several outputs of one case solves it just once, while switching between cases solves
// again each time; callers do best to group by case. An index out of range means case 0.
int SteppedWorstCaseAnalysis::Evaluate(const std::string& output, int caseIndex, double* value) {
  if (caseIndex < 0 || caseIndex >= cases_) caseIndex = 0;
  if (caseIndex != solvedCase_) {
    if (const int code = WriteCase(caseIndex)) return code;
    if (const int code = solve_(context_)) return code;
    solvedCase_ = caseIndex;
  }
  return evaluate_(context_, output, value);
}

double SteppedWorstCaseAnalysis::CurrentValue(int row) {
  if (row < 0 || row >= static_cast<int>(records.size())) return 0;
  const CStepping& r = records[static_cast<std::size_t>(row)];
  const WorstCaseStep* step =
      static_cast<std::size_t>(row) < steps_.size() ? &steps_[static_cast<std::size_t>(row)] : nullptr;
  // The value of the first case, whichever case was solved last.
  return step && step->flags && !step->values.empty() ? step->values[0] : r.savedValue;
}

// The steps are cleared last because their flags tell which records to put back. A second call
// finds none and does nothing.
void SteppedWorstCaseAnalysis::Restore() {
  for (std::size_t k = 0; k < steps_.size() && k < records.size(); ++k)
    if (steps_[k].flags) ApplyStepOperation(records[k], context_, 0, kStepRestore, false);
  steps_.clear();
  solvedCase_ = -1;
}

// The four handlers in place are saved by the initializers before the body replaces them. The new
// ones refer to calc and records, so both must outlive the session.
WorstCaseSession::WorstCaseSession(WorstCaseCalculation& calc, std::vector<CStepping>& records,
                                   std::function<void(const std::string&)> showCaseText)
    : method_(MonteCarloServices().worstCaseMethod),
      status_(MonteCarloServices().worstCaseStatus),
      list_(SteppingLists().worstCase),
      running_(SteppingLists().worstCaseRun) {
  WorstCaseCalculation* c = &calc;
  MonteCarloServices().worstCaseMethod = [c] { return c->method; };
  // Each Monte Carlo case shows its counter; between the cases of an MCA
  // run the histograms take the values so far.
  MonteCarloServices().worstCaseStatus = [c, show = std::move(showCaseText)](const std::string& text) {
    if (show) show(text);
    if (c->method == kWcMethodMcaLow || c->method == kWcMethodMcaHigh) c->UpdateHistograms();
  };
  SteppingLists().worstCase = [&records] { return &records; };
  SteppingLists().worstCaseRun = [c] { return c->busy; };
}

// Puts back what the constructor found, so nested sessions must end in reverse order.
WorstCaseSession::~WorstCaseSession() {
  MonteCarloServices().worstCaseMethod = method_;
  MonteCarloServices().worstCaseStatus = status_;
  SteppingLists().worstCase = list_;
  SteppingLists().worstCaseRun = running_;
}

}  // namespace orvx
