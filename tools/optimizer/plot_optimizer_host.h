// The optimizer's host over an analysis plot document: each evaluation runs
// the document's own analysis with the trial values applied through the
// stepping machinery (the optimizer's list of one-value records), goals and
// constraints are compiled over the document's curves and evaluated on the
// branch the run stored, and Apply writes the best values into the circuit.
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/stepping/stepping_record.h"
#include "engine/context/analysis_statement_state.h"
#include "tools/optimizer/optimizer_session.h"

namespace orvx {

class CG2DDoc;
class CRPNHeader;
class CThread;

class PlotOptimizerHost : public OptimizerHost {
 public:
  // The document whose analysis is optimized; its circuit must be open.
  explicit PlotOptimizerHost(CG2DDoc& plot);
  ~PlotOptimizerHost() override;
  PlotOptimizerHost(const PlotOptimizerHost&) = delete;
  PlotOptimizerHost& operator=(const PlotOptimizerHost&) = delete;

  // How one run is started (the batch prepares its curves first); empty:
  // the document's RunAnalysis of its analysis kind.
  std::function<int(CG2DDoc&)> runner;
  // How the document's limit field 0 (the AC frequency range) is written;
  // the engine's documents read it but keep no setter of their own.
  std::function<void(CG2DDoc&, const std::string&)> setFrequencyField;
  // The main window's dynamic mode (0, 6 dynamic AC, 7 dynamic DC) and, in
  // dynamic AC, the document's frequency text.
  int dynamicKind = 0;
  std::function<std::string()> dynamicAcFrequency;
  // Messages and evaluator errors, as they were reported (for a batch log).
  std::vector<std::string> reports;

  int AnalysisKind() override;
  int DynamicKind() override { return dynamicKind; }
  std::string DynamicAcFrequency() override {
    return dynamicAcFrequency ? dynamicAcFrequency() : std::string();
  }
  int RunAnalysis() override;
  int PrepareAnalysis() override;

  void SetReference(int row, const std::string& name, bool enabled) override;
  int BindReference(int row) override;
  bool ReferenceBound(int row) override;
  double PresentValue(int row) override;
  void SetReferenceValue(int row, const std::string& text) override;

  int EvaluateText(const std::string& text, double& value, std::string& errorText) override;
  int CompileGoal(int goal, const std::string& text) override;
  int EvaluateGoal(int goal, int branch, std::complex<double>& value) override;
  bool GoalLevelPoint(int goal, double& x) override;
  int GoalCurve(int goal) override;
  void ClearCompiled() override;
  int CompileConstraint(int k, const std::string& text) override;
  int EvaluateConstraint(int k, std::complex<double>& value) override;

  bool HasBranches() override;
  int FindBranch(const PlotRowExtra& selection) override;

  std::string FrequencyRange() override;
  int FrequencyMode() override;
  void SetFrequencyRange(const std::string& text, int mode) override;
  bool AccumulateRuns() override;
  void SetAccumulateRuns(bool on) override;

  bool StopFlag() override { return stop_; }
  void SetStopFlag(bool on) override { stop_ = on; }
  std::uint64_t TickCount() override;
  void Report(int message, const std::string& argument) override;
  void ReportContext(const std::string& label, const std::string& text,
                     const std::string& errorText) override;
  void BackAnnotate(std::vector<ValueChange>& rows) override;

  // Compiles text over the document's curves into compiled (0, or the
  // compiler's code with its text in errorText) and evaluates a compiled
  // text on a branch of the last run.
  int CompileOverCurves(const std::string& text, CRPNHeader& compiled, std::string& errorText);
  int EvaluateOnBranch(CRPNHeader& compiled, int branch, std::complex<double>& value);

 private:
  struct Row {
    ParamRef ref;
    bool enabled = false;
    std::string trial;  // the value text the next run applies
  };
  CThread* Context() const;
  Row* RowAt(int row);
  // The one-value records of the rows that take part, for the next run.
  void BuildStepList();

  CG2DDoc& plot_;
  std::vector<Row> rows_;
  std::vector<CStepping> stepList_;
  std::vector<std::unique_ptr<CRPNHeader>> goals_;
  std::vector<std::unique_ptr<CRPNHeader>> constraints_;
  std::function<std::vector<CStepping>*()> previousList_;
  bool stop_ = false;
};

}  // namespace orvx
