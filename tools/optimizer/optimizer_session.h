// One optimizer session on one analysis: the objective the methods minimise
// (each evaluation writes the trial values into the parameters, runs the
// analysis and folds the goals into one number), the run control that walks
// the method list, and the Optimize command that checks the table, prepares
// the analysis, runs and puts back what it changed. Nothing here draws: the
// analysis and the circuit are reached through an OptimizerHost, the display
// through an OptimizerObserver (the dialog, the worst-case dialog's status
// line, or nothing in batch).
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/optimizer/methods/optimizer_function.h"
#include "tools/optimizer/optimization_problem.h"

namespace orvx {

// Message numbers of the session.
inline constexpr int kMsgInitialBelowLow = 18711;
inline constexpr int kMsgHighNotAboveLow = 18712;
inline constexpr int kMsgInitialAboveHigh = 18713;
inline constexpr int kMsgLmTooFewGoals = 1312;
inline constexpr int kMsgLmNotAllEquates = 1313;
// Flags a parameter reference gets with a new value text.
inline constexpr std::uint32_t kRefValueTextFlag = 0x40;
// FormatNumber flags of every value the session shows.
inline constexpr int kOptimizerValueFormatFlags = 2066;

// The cell a failed check points at: a parameter row's Low, Initial or High
// text, or a goal row's function or target text.
enum class OptimizerCellColumn { kNone, kLow, kInitial, kHigh, kFunction, kTo };
struct OptimizerCell {
  OptimizerCellColumn column = OptimizerCellColumn::kNone;
  int row = -1;
};

// The analysis, circuit and program services one session uses. Parameter
// rows and goals are named by their index in the problem.
class OptimizerHost {
 public:
  virtual ~OptimizerHost() = default;
  // Analysis type of the document (0 transient, 1 AC, 2 DC, 5 stability).
  virtual int AnalysisKind() = 0;
  // The main window's dynamic mode: 0 none, 6 dynamic AC, 7 dynamic DC.
  virtual int DynamicKind() { return 0; }
  bool DynamicMode() { return DynamicKind() != 0; }
  // One whole run of the analysis with the present values; nonzero fails.
  virtual int RunAnalysis() = 0;
  // Generation and set-up before the first evaluation; nonzero fails.
  virtual int PrepareAnalysis() { return 0; }

  // The reference of row: set from its name and enabled flag; bound for a
  // run (nonzero: cannot be bound); its present value; a new value text
  // (with the reference's flags: the two lowest bits cleared, kRefValueTextFlag set).
  virtual void SetReference(int row, const std::string& name, bool enabled) = 0;
  virtual int BindReference(int row) = 0;
  virtual bool ReferenceBound(int row) = 0;
  virtual double PresentValue(int row) = 0;
  virtual void SetReferenceValue(int row, const std::string& text) = 0;

  // An expression in the circuit's context; nonzero code with its text.
  virtual int EvaluateText(const std::string& text, double& value, std::string& errorText) = 0;
  // Goals and constraints: compiled once per command, evaluated per run.
  virtual int CompileGoal(int goal, const std::string& text) = 0;
  virtual int EvaluateGoal(int goal, int branch, std::complex<double>& value) = 0;
  // The compiled goal is one Y_Level call of single-node arguments whose
  // last argument is a number: that number.
  virtual bool GoalLevelPoint(int goal, double& x) = 0;
  // The plot curve every curve reference of the goal names, -1 when none or
  // they disagree.
  virtual int GoalCurve(int /*goal*/) { return -1; }
  virtual void ClearCompiled() {}
  virtual int CompileConstraint(int k, const std::string& text) = 0;
  virtual int EvaluateConstraint(int k, std::complex<double>& value) = 0;

  virtual bool HasBranches() { return false; }
  virtual int FindBranch(const PlotRowExtra& /*selection*/) { return 0; }

  // The AC frequency range as text and its mode (3 a list), the document's
  // dynamic-AC frequency text.
  virtual std::string FrequencyRange() { return {}; }
  virtual int FrequencyMode() { return 0; }
  virtual void SetFrequencyRange(const std::string& /*text*/, int /*mode*/) {}
  virtual std::string DynamicAcFrequency() { return {}; }
  // The three run switches and the accumulate-runs flag (saved and cleared
  // for a run; restored after it).
  virtual std::uint32_t RunSwitches() { return 0; }
  virtual void SetRunSwitches(std::uint32_t /*switches*/) {}
  virtual bool AccumulateRuns() { return false; }
  virtual void SetAccumulateRuns(bool /*on*/) {}

  // "/QUIET" AutoRun: nothing is shown, evaluations still run.
  virtual bool QuietMode() { return false; }
  virtual bool StopFlag() = 0;
  virtual void SetStopFlag(bool on) = 0;
  virtual std::uint64_t TickCount() { return 0; }
  // A message by number with its argument; an evaluator error with its
  // context label ("Illegal Low", ...).
  virtual void Report(int /*message*/, const std::string& /*argument*/) {}
  virtual void ReportContext(const std::string& /*label*/, const std::string& /*text*/,
                             const std::string& /*errorText*/) {}
  // A value in the document's number format (precision digits and a
  // format letter, "4E"; empty: the engineering form).
  virtual std::string FormatValue(double value, const std::string& numberFormat);
  // Writes the enabled rows' value texts into the circuit.
  virtual void BackAnnotate(std::vector<ValueChange>& /*rows*/) {}
};

// Display of a session; every call has a do-nothing default.
class OptimizerObserver {
 public:
  virtual ~OptimizerObserver() = default;
  virtual void ShowProgressText(const std::string& /*text*/) {}
  virtual void ShowElapsed(const std::string& /*text*/) {}
  virtual void ShowResultLabel(const std::string& /*text*/) {}
  virtual void ShowTrials() {}
  virtual void ShowValues() {}
  virtual void ShowErrors(const std::string& /*percentText*/) {}
  virtual void UpdatePlot(bool /*force*/) {}
  virtual void FocusCell(const OptimizerCell& /*cell*/) {}
  // A constraint that does not compile: the constraints dialog opens on it
  // (headless: the session reports the code instead).
  virtual bool EditConstraints(OptimizationProblem& /*problem*/) { return false; }
};

// One expectation of an AutoRun "/OPTIMIZE" command.
struct OptimizeExpectation {
  std::string name;
  double target = 0;
  double tolerance = 0;
};
struct OptimizeExpectations {
  std::vector<OptimizeExpectation> find;
  std::vector<OptimizeExpectation> that;
  int hasPercentError = 0;
  double percentError = 0;
  double percentErrorTol = 0;
  std::string label;
  int labelWidth = 0;
};

// Where an optimizer target marker is drawn: the ellipse around the goal's
// marker point, on the goal's curve.
struct TargetMark {
  int goal = 0;
  int curve = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};
// The marks of a document that shows its targets: every goal with a marker
// on a curve in 0 .. curveCount - 1 that is not hidden; x and y map the
// marker's x and the target onto the curve's axes.
std::vector<TargetMark> OptimizerTargetMarks(const OptimizeDocument& document, int curveCount, bool dynamicMode,
                                             const std::function<bool(int curve)>& hidden,
                                             const std::function<double(int curve, double x)>& x,
                                             const std::function<double(int curve, double y)>& y);

class OptimizerSession;
// The session whose Optimize command runs now (null when none): other
// windows and the netlist regeneration of stepped runs ask it.
OptimizerSession* RunningOptimizerSession();
// For each regeneration of a stepped run: 0 when no optimization runs or a
// stop is pending; otherwise the goals are compiled again, and a failure
// sets the stop flag and comes back.
int CheckOptimizeExpressions();
// A run error of the running optimization is about to show the analysis
// limits: the running session restores what it replaced (nothing when no
// optimization runs).
void RestoreRunningOptimizerLimits();

class OptimizerSession : public OptimizerFunction {
 public:
  OptimizerSession(OptimizeDocument& document, OptimizerHost& host, OptimizerObserver* observer = nullptr);

  double Evaluate(double* x, int& err) override;
  int ClampToBounds(double* x) override;
  double ShowProgress(const double* x) override;
  void Refresh() override {}
  void ShowBestValues(const double* x);

  // The method list over the problem (the run control).
  void RunOptimizer();
  // The Optimize command: checks, preparation, the run and the restore.
  // Returns 0 on success, else the error code (15055 after a report, the
  // user's stop as 15056); the first bad cell is in errorCell.
  int Optimize();
  // Writes the best values into the circuit (Apply).
  void Apply();
  // The lines a missed expectation writes into the AutoRun report.
  std::string CheckExpectations(const OptimizeExpectations& expect);

  // Redraws the plot: only while no stop is pending, and without force
  // only when the problem asks for it and the program is not quiet.
  void UpdatePlot(bool force);
  // Compiles every goal and constraint; the first failing goal's cell comes
  // back, its code (or a constraint's) in code.
  OptimizerCell CompileGoals(int& code);

  // Puts the document's frequency range and run switches back as the
  // Optimize command found them (nothing before the command saved them).
  void RestoreAnalysisLimits();

  std::string ProgressText() const;
  std::string ElapsedText() const;
  // Average relative error of the goals in percent; false when no goal has
  // both a current value and a target.
  bool ShownPercentError(double& percent) const;

  OptimizeDocument& document;
  OptimizationProblem& problem;
  OptimizerHost& host;
  OptimizerObserver* observer;

  std::int32_t equatesMode = 0;
  std::int32_t useBranches = 0;
  std::int32_t evaluations = 0;
  std::int32_t analysisCompleted = 0;
  double percentError = 0;
  double bestPercent = 1000, bestObjective = 0;
  std::int32_t currentEntry = -1;
  std::uint64_t startTick = 0;
  std::uint64_t elapsedShown = 0;
  double percentErrorShown = 0;
  std::int32_t percentValid = 0;
  std::int32_t succeeded = 0;
  OptimizerCell errorCell;
  std::string resultLabel;

 private:
  std::string Format(double value) const;
  void ShowErrorsNow();
  int CheckRows();
  std::vector<int> ActiveRows() const;

  double start_[kOptimizerVectorSize] = {};
  double x_[kOptimizerVectorSize] = {};
  double bestX_[kOptimizerVectorSize] = {};
  bool constraintCompiled_[kConstraintCount] = {};
  bool referenceFailed_ = false;  // the last run control could not bind a row
  // What the Optimize command replaced for its runs and puts back.
  struct SavedLimits {
    bool valid = false;
    bool acLike = false;
    std::string frequencyText;
    int frequencyMode = 0;
    std::uint32_t switches = 0;
  } savedLimits_;
};

}  // namespace orvx
