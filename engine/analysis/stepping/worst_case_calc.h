// The worst-case calculation: the nominal run and the five methods
// (sensitivity, root-sum-square, extreme value, extreme value refined by an
// optimizer, Monte Carlo) over the rows of a `WorstCaseInputs`, storing into
// the rows' per-output values and statuses and the per-output results. The
// analysis runs, the Monte Carlo histograms and the optimizer are reached
// through the seams below, so the calculation itself never sees a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/worst_case_settings.h"
#include "engine/analysis/stepping/worst_case_rows.h"

namespace orvx {

// The method code read by the Monte Carlo draw and the run bodies.
enum WorstCaseMethod : int {
  kWcMethodSens = 0,  // also the nominal run
  kWcMethodRss = 1,
  kWcMethodMcaLow = 2,
  kWcMethodMcaHigh = 3,
  kWcMethodEvaLow = 4,
  kWcMethodEvaHigh = 5,
};

// The six status arrays of a row.
enum WorstCaseStatus : int {
  kWcStatusSens,
  kWcStatusRss,
  kWcStatusMcaLow,
  kWcStatusMcaHigh,
  kWcStatusEvaLow,
  kWcStatusEvaHigh,
};
inline constexpr int kWcNoHistogram = -11;
inline constexpr int kWcHistogramEmpty = -12;

// Indexes of the per-output results.
enum WorstCaseResult : int {
  kWcRssLow,
  kWcRssHigh,
  kWcEvaLow,
  kWcEvaHigh,
  kWcEvaoLow,
  kWcEvaoHigh,
  kWcMcaLow,
  kWcMcaHigh,
  kWcNominal,
  kWcMcSigmaLow,
  kWcMcSigmaHigh,
  kWcMcMeanLow,
  kWcMcMeanHigh,
  kWcRssBiasLow,
  kWcRssBiasHigh,
  kWorstCaseResultCount
};
using OutputResults = std::vector<double>;  // kWorstCaseResultCount values

inline constexpr int kMsgNoWorstCaseRows = 16958;
inline constexpr int kMsgNoWorstCaseOutputs = 16959;
inline constexpr int kMaxOptimizableVariables = 100;
// The factor of the sensitivity run's input.
inline constexpr double kSensitivityFactor = 1.01;
// Stepping flags every varied record gets: Status On and the List method.
inline constexpr int kWcStepFlags = 0x50;
// The plot document's Monte Carlo option bit a Monte Carlo run adds.
inline constexpr int kWcMonteCarloOn = 0x1000;

// What one row's stepping record holds for a run: flags 0 when it does not
// vary; one value, or two (case 0 and case 1, all records together).
struct WorstCaseStep {
  int flags = 0;
  std::vector<double> values;
  double appliedTolerance = 0;  // Monte Carlo runs: the spread around values[0]
};

// The analysis a calculation runs again and again (the plot document's
// entries, or the operating point).
class WorstCaseAnalysis {
 public:
  virtual ~WorstCaseAnalysis() = default;
  // Binds a record for the row and captures the value before stepping:
  // *nominal (SavedValue) and *ownTolerance (SavedTolerance). 0 or a code.
  virtual int BindRow(int row, const WorstCaseRow& data, double* nominal, double* ownTolerance) = 0;
  // One run of the target analysis with the records as given (indexed as
  // the rows; method and the Monte Carlo option word as the run sees them).
  virtual int Run(const std::string& status, const std::vector<WorstCaseStep>& steps, int method,
                  int monteCarloOptions) = 0;
  // The output function's value for a case of the last run.
  virtual int Evaluate(const std::string& output, int caseIndex, double* value) = 0;
  // The value the row's record applied in the last run (CurrentValue).
  virtual double CurrentValue(int row) = 0;
  // RestoreAfterRun: every varied parameter back at its nominal value.
  virtual void Restore() = 0;
  virtual int TemperatureCount() { return 1; }
  // The plot document's Monte Carlo option word and the option SD.
  virtual int MonteCarloOptions() { return 0; }
  virtual double MonteCarloDeviations() { return 1; }
  // The program's break flag (Esc).
  virtual bool BreakSet() { return false; }
  virtual void ClearBreak() {}
  // The dialog's status pane.
  virtual void ShowStatus(const std::string&) {}
};

// One Monte Carlo histogram window of an output.
class WorstCaseHistogram {
 public:
  virtual ~WorstCaseHistogram() = default;
  virtual void Empty() = 0;
  // The window's update from the run's values: 0 or a code.
  virtual int Update() = 0;
  virtual std::vector<double> Values() = 0;
  virtual void Repaint() {}
};
// The histogram windows of the analysis kind.
class WorstCaseHistograms {
 public:
  virtual ~WorstCaseHistograms() = default;
  // The first window whose function text is the output (without regard to
  // case); create makes one when there is none. Null: none.
  virtual WorstCaseHistogram* Find(const std::string& output, bool create) = 0;
};

// The optimizer set-up of the refinement of the extreme values.
struct WorstCaseOptimizerVariable {
  std::string name;
  std::string low, high;  // "%.17g"
  bool enabled = true;
  double finalValue = 0;
};
struct WorstCaseOptimizerSetup {
  int slots = 4;  // variable slots: max(rows, 4)
  std::vector<WorstCaseOptimizerVariable> variables;
  std::string goal;
  // At an operating point: the output the goal measures on a curve of its
  // own, which the search's runs must plot (empty otherwise).
  std::string plottedOutput;
  int goalType = 0;  // 0 minimizes, 1 maximizes
  std::string tolerance = "1u";
  std::string goalTolerance = "1u";
  double goalFinal = 0;
};
class WorstCaseOptimizer {
 public:
  virtual ~WorstCaseOptimizer() = default;
  // Runs on the set-up (the analysis's simultaneous stepping on) and fills
  // every enabled variable's final value and the goal's. 0 or a code.
  virtual int Optimize(WorstCaseOptimizerSetup& setup) = 0;
};

// One calculation's state and its methods.
class WorstCaseCalculation {
 public:
  WorstCaseCalculation(WorstCaseInputs& inputs, WorstCaseSettings& settings, WorstCaseAnalysis& analysis)
      : inputs_(inputs), settings_(settings), analysis_(analysis) {}

  WorstCaseHistograms* histograms = nullptr;
  WorstCaseOptimizer* optimizer = nullptr;
  bool operatingPointMode = false;

  int method = kWcMethodSens;
  int currentOutput = 0;
  int currentRow = -1;
  int evaluationPending = 0;
  bool busy = false;
  bool anyTolerance = false;
  std::vector<OutputResults> results;  // one per output

  // The checks and allocations before the runs (steps 1 to 7 of Calc):
  // 0, or the code that ends the calculation (reported).
  int Prepare();
  // The runs of the chosen methods after Prepare; the report follows.
  int RunMethods();
  // Prepare then RunMethods, the busy flag held; what the report needs stays.
  int Calculate();

  int GetNominalValues();
  void RunSensitivity();
  void RunRss();
  void RunEvaAndOptimizer();
  void RunMonteCarlo();
  // Called by the run loop between Monte Carlo cases.
  int UpdateHistograms(bool currentWindowOnly = false);
  // EvaluateRssCase: a case's result of an RSS run in operating-point mode.
  int EvaluateRssCase(int caseIndex);
  void MarkStopped(int status);

  // S of a row for an output; false when undefined.
  bool Sensitivity(int row, int output, double* s) const;
  // The RSS changes and results of an output (into its results 0 and 1).
  void ComputeRssResults(int output, double* lowChange, double* highChange);
  // MCA low/high of an output (into its results 6 and 7).
  void ComputeMcaResults(int output);

  const WorstCaseSettings& Settings() const { return settings_; }
  WorstCaseInputs& Inputs() { return inputs_; }
  const WorstCaseInputs& Inputs() const { return inputs_; }
  bool Eva() const { return settings_.Flag(kWcDoEva) || settings_.Flag(kWcDoEvao); }

 private:
  int RunAnalysis(const std::string& status, int monteCarloOptions = -1);
  int RunEva(int evaMethod);
  void RunEvaOptimizer();
  int SensitivityRow(int row);
  bool OutputUsed(int o) const;
  int EvaluateInto(const std::string& output, int caseIndex, double* value);
  void SetAllStatuses(int status, int code);
  int Rows() const { return static_cast<int>(inputs_.rows.size()); }
  int Outputs() const { return static_cast<int>(settings_.outputs.size()); }

  WorstCaseInputs& inputs_;
  WorstCaseSettings& settings_;
  WorstCaseAnalysis& analysis_;
  std::vector<WorstCaseStep> steps_;
  std::vector<WorstCaseHistogram*> windows_;
  std::int64_t lastRepaint_ = 0;
};

// The nominal a formula divides by: 0 or not given counts as 1e-50.
double WorstCaseNominal(double nominal, bool* undefined = nullptr);
// Values below 1e-40 in magnitude are stored as 0.
double WorstCaseFloor(double value);

}  // namespace orvx
