// The worst-case dialog's stepping records on one engine context: one
// `CStepping` per row, bound to the row's quantity, its value before
// stepping captured, each case's values written before the circuit is
// solved, and the values put back after every run. How a case is solved
// and an output evaluated is the target's (an operating point, or one case
// of the analysis), given as two operations.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/stepping/stepping_record.h"
#include "engine/analysis/stepping/worst_case_calc.h"

namespace orvx {

class SteppedWorstCaseAnalysis : public WorstCaseAnalysis {
 public:
  // Solves the circuit with the values written: 0 or a code.
  using CaseSolver = std::function<int(CThread&)>;
  // Evaluates an output at the solved case.
  using OutputEvaluator = std::function<int(CThread&, const std::string&, double*)>;

  SteppedWorstCaseAnalysis(CThread& context, CaseSolver solve, OutputEvaluator evaluate);

  // The records, row for row (the list the plot document's runs also walk).
  std::vector<CStepping> records;

  int BindRow(int row, const WorstCaseRow& data, double* nominal, double* ownTolerance) override;
  int Run(const std::string& status, const std::vector<WorstCaseStep>& steps, int method,
          int monteCarloOptions) override;
  int Evaluate(const std::string& output, int caseIndex, double* value) override;
  double CurrentValue(int row) override;
  void Restore() override;

 private:
  int WriteCase(int caseIndex);

  CThread& context_;
  CaseSolver solve_;
  OutputEvaluator evaluate_;
  std::vector<WorstCaseStep> steps_;
  int cases_ = 0;
  int solvedCase_ = -1;
};

// While a worst-case dialog is open: its method code for the Monte Carlo
// draw, its case counter for the Monte Carlo case loop (where an MCA run's
// histograms are updated between cases), and its records for the plot
// document's runs; what was registered before comes back when the
// session ends.
class WorstCaseSession {
 public:
  WorstCaseSession(WorstCaseCalculation& calc, std::vector<CStepping>& records,
                   std::function<void(const std::string&)> showCaseText);
  ~WorstCaseSession();
  WorstCaseSession(const WorstCaseSession&) = delete;
  WorstCaseSession& operator=(const WorstCaseSession&) = delete;

 private:
  std::function<int()> method_;
  std::function<void(const std::string&)> status_;
  std::function<std::vector<CStepping>*()> list_;
  std::function<bool()> running_;
};

}  // namespace orvx
