/*
 * Edits the parameter and goal tables of an optimization problem and reduces goal results to
 * single figures. The edits can copy rows, and copying a goal row drops its compiled state, so
 * goals must be compiled again after an edit. The error figure writes back into the goals, while
 * the objective sum leaves them alone.
 */
#include "tools/optimizer/optimization_problem.h"

#include <cmath>

namespace orvx {

// The copy constructor and assignment both end here, so vector growth, erase and InsertInto also
// reset the compiled flag, marker and curve of the rows they move.
void GoalRow::CopyFrom(const GoalRow& other) {
  if (this == &other) return;
  kind = other.kind;
  function = other.function;
  to = other.to;
  target = other.target;
  best = other.best;
  current = other.current;
  error = other.error;
  valid = other.valid;
  branch = other.branch;
  compiled = 0;
  compiledBranch = 0;
  markerX = 0;
  hasMarker = 0;
  curveIndex = 0;
}

OptimizationProblem::OptimizationProblem() : params(kMinTableRows), goals(kMinTableRows) {}

void OptimizationProblem::Reset() {
  params.assign(kMinTableRows, ValueChange{});
  for (std::string& c : constraints) c.clear();
  goals.assign(kMinTableRows, GoalRow{});
  settings.SetDefaults(IsLevenbergMarquardtAllowed() ? 1 : 0, 1);
}

namespace {

template <typename Row>
void InsertInto(std::vector<Row>& rows, int index, std::size_t size) {
  std::vector<Row> grown(size);
  std::size_t to = 0;
  for (const Row& row : rows) {
    // Leaves slot index at its defaults: with four rows, index 1 and size 5, old rows 1 to 3 land
    // in slots 2 to 4. An index past the end skips nothing, and the fresh row comes last.
    if (static_cast<int>(to) == index) ++to;
    if (to >= size) break;
    grown[to++] = row;
  }
  rows.swap(grown);
}

template <typename Row>
void EnsureRows(std::vector<Row>& rows, int index) {
  if (index < 0 || index < static_cast<int>(rows.size())) return;
  rows.resize(std::max<std::size_t>(static_cast<std::size_t>(index) + 1, kMinTableRows));
}

}  // namespace

void OptimizationProblem::InsertParamRow(int index) {
  const std::size_t size = params.size() < 3 ? kMinTableRows : params.size() + 1;
  if (size > static_cast<std::size_t>(kMaxParamRows)) return;
  InsertInto(params, index, size);
}

void OptimizationProblem::InsertGoalRow(int index, bool atLeastFour) {
  std::size_t size = goals.size() + 1;
  if (atLeastFour && size < kMinTableRows) size = kMinTableRows;
  InsertInto(goals, index, size);
}

void OptimizationProblem::DeleteParamRow(int index) {
  if (params.empty() || index < 0 || index >= ParamCount()) return;
  params.erase(params.begin() + index);
  if (params.size() < kMinTableRows) InsertParamRow(ParamCount());
}

void OptimizationProblem::DeleteGoalRow(int index) {
  if (goals.empty() || index < 0 || index >= GoalCount()) return;
  goals.erase(goals.begin() + index);
  if (goals.size() < kMinTableRows) {
    InsertGoalRow(GoalCount(), true);
    goals.back().kind = kGoalNone;
  }
}

void OptimizationProblem::EnsureParamRows(int index) { EnsureRows(params, index); }
void OptimizationProblem::EnsureGoalRows(int index) { EnsureRows(goals, index); }

bool OptimizationProblem::IsLevenbergMarquardtAllowed() const {
  int g = 0, e = 0, p = 0;
  for (const GoalRow& goal : goals) {
    if (goal.kind != kGoalNone) ++g;
    if (goal.kind == kGoalEquates) ++e;
  }
  for (const ValueChange& row : params)
    if (row.Enabled && !row.Target.empty()) ++p;
  // Least squares needs at least as many equations as unknowns: 3 Equates goals fit 2 parameters,
  // 2 goals do not fit 3.
  return g == e && g >= p && g > 0 && p > 0;
}

double SumObjectives(const OptimizationProblem& problem) {
  double sum = 0;
  for (const GoalRow& goal : problem.goals) {
    if (goal.kind == kGoalMinimizes) sum += goal.current;
    if (goal.kind == kGoalMaximizes) sum -= goal.current;
  }
  return sum;
}

double ComputeRmsError(OptimizationProblem& problem) {
  double sum = 0;
  int count = 0;
  for (GoalRow& goal : problem.goals) {
    if (goal.kind == kGoalNone) continue;
    goal.error = goal.current - goal.target;
    const double a = std::fabs(goal.error);
    // An exact zero or a NaN is not counted either: errors 0, 3 and 4 give sqrt(25 / 2), about
    // 3.54.
    if (a > 1e-100 && a < 1e100) {
      sum += goal.error * goal.error;
      ++count;
    }
  }
  return count > 0 ? std::sqrt(sum / count) : 0;
}

}  // namespace orvx
