// The optimization problem of one analysis: the parameter rows to vary with
// their bounds, the goal rows measured on the results, up to four
// constraints, the method settings and the display switches. Every analysis
// plot document carries one; the circuit file's "Optimize" section keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/value_change_list.h"
#include "engine/context/plot_waveform.h"
#include "tools/optimizer/methods/optimizer_settings.h"

namespace orvx {

enum GoalKind : std::int32_t { kGoalMinimizes = 0, kGoalMaximizes = 1, kGoalEquates = 2, kGoalNone = 3 };

inline constexpr int kMinTableRows = 4;
inline constexpr int kMaxParamRows = 50;
inline constexpr int kConstraintCount = 4;

struct GoalRow {
  std::int32_t kind = kGoalNone;
  std::string function;
  // The compiled form lives with whoever evaluates the goal; here only the
  // branch its waveform functions read and whether it is compiled.
  std::int32_t compiledBranch = 0;
  std::int32_t compiled = 0;
  double markerX = 0;
  std::int32_t hasMarker = 0;
  std::int32_t curveIndex = -1;
  double best = 0, current = 0, error = 0, target = 0;
  std::int32_t valid = 0;
  std::string to;
  PlotRowExtra branch;

  GoalRow() = default;
  GoalRow(const GoalRow& other) { CopyFrom(other); }
  GoalRow& operator=(const GoalRow& other) {
    CopyFrom(other);
    return *this;
  }
  // Kind, texts, results and branch; the compiled form is cleared, the
  // marker forgotten and curveIndex becomes 0.
  void CopyFrom(const GoalRow& other);
};

class OptimizationProblem {
 public:
  OptimizationProblem();

  // Four fresh rows in each table, constraints empty, the settings'
  // defaults; the three switches keep their values.
  void Reset();

  // Fresh row at index; the table grows to at least 4 rows and never beyond
  // kMaxParamRows (nothing happens then).
  void InsertParamRow(int index);
  void InsertGoalRow(int index, bool atLeastFour);
  void DeleteParamRow(int index);
  void DeleteGoalRow(int index);
  // The table holds row index (grown to at least 4 rows).
  void EnsureParamRows(int index);
  void EnsureGoalRows(int index);

  // Every goal is an Equates goal and there are at least as many goals as
  // enabled named parameters (both counts above 0).
  bool IsLevenbergMarquardtAllowed() const;

  int ParamCount() const { return static_cast<int>(params.size()); }
  int GoalCount() const { return static_cast<int>(goals.size()); }

  std::vector<ValueChange> params;
  std::vector<GoalRow> goals;
  std::string constraints[kConstraintCount];
  std::int32_t useInitialValue = 0;
  OptimizerSettings settings{0};
  std::int32_t updatePlot = 0;
  std::int32_t minimizePlot = 0;
};

// What an analysis document keeps next to its problem.
struct OptimizeDocument {
  OptimizationProblem problem;
  std::string numberFormat;  // precision digits and a format letter
  std::int32_t showTargets = 0;
  double rmsError = 0;
  std::int32_t optimizing = 0;
  std::int32_t hasOptimizerData = 0;
};

// Minimizes values minus Maximizes values (current values).
double SumObjectives(const OptimizationProblem& problem);
// Stores current - target into every active goal; the RMS of the errors
// strictly between 1e-100 and 1e100 in size (0 when none counts).
double ComputeRmsError(OptimizationProblem& problem);

}  // namespace orvx
