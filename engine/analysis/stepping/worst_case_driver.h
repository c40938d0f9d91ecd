// One worst-case calculation from the dialog's Calc to the report: the
// checks, the runs, the report file (with what was reported meanwhile and
// the run time), and in batch mode the check of the expected results.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/stepping/worst_case_report.h"

namespace orvx {

struct WorstCaseRunSetup {
  std::string documentPath;
  int analysisKind = 0;  // 0 transient, 1 AC, 2 DC (analysis mode)
  WorstCaseReportInfo info;
  bool batchMode = false;
  // Batch mode: the entry's expected results and where their lines go.
  std::vector<WorstCaseExpected> expected;
  std::string batchPrefix;
  int batchWidth = 0;
  std::function<void(const std::string&)> batchOutput;
  // Interactive: the written report shown (opened as a text document).
  std::function<void(const std::string& path)> showReport;
};

// The message sink: while a calculation runs, every reported message goes
// into its report (and, in batch mode, into the batch output) instead of a
// window. The report host asks whether one runs and hands the messages on.
bool WorstCaseSinkActive();
void RecordWorstCaseSinkMessage(const std::string& caption, const std::string& text);

// OnCalcButtonHit without its window: 0 when a report was written (its path
// in *reportPath), else the code that stopped the calculation (reported).
// Nothing happens while a calculation is busy.
int RunWorstCaseCalculation(WorstCaseCalculation& calc, WorstCaseAnalysis& analysis,
                            const WorstCaseRunSetup& setup, std::string* reportPath = nullptr);

}  // namespace orvx
