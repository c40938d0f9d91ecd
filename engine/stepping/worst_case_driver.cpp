// The worst-case calculation driver.
#include "engine/stepping/worst_case_driver.h"

#include "core/clock/tick_seconds.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/context/thread.h"

namespace orvx {

int RunWorstCaseCalculation(WorstCaseCalculation& calc, WorstCaseAnalysis& analysis,
                            const WorstCaseRunSetup& setup, std::string* reportPath) {
  // A second call while a calculation is running returns 0 and leaves reportPath untouched; each
  // return below clears busy first.
  if (calc.busy) return 0;
  calc.busy = true;
  const double start = GetTickSeconds();
  if (const int code = calc.Prepare()) {
    calc.busy = false;
    return code;
  }
  int code = 0;
  {
    CThread* context = calc.Inputs().context;
    // The guard covers the calculation alone and ends with this block, before the report is built.
    // Check stands inside the try so that a math error it raises is reported like one thrown by
    // RunMethods.
    MathGuardScope guard(context ? &context->threadRecord : nullptr);
    try {
      code = calc.RunMethods();
      guard.Check();
    } catch (CMathErrorStr& e) {
      e.text += "\tCWorstCaseAnalysisDlg::OnCalcButtonHit\n";
      ReportText(context, 0, "%s", e.text.c_str());
      code = kErrAlreadyReported;
    }
  }
  calc.currentRow = -1;
  analysis.ShowStatus(std::string());
  std::string text = setup.sinkText ? *setup.sinkText : std::string();
  // A failed nominal run still leaves its messages and the run time.
  if (code == 0) text += WriteWorstCaseReport(calc, setup.info);
  text += WorstCaseRunTimeLine((GetTickSeconds() - start));
  const std::string path =
      WorstCaseReportPath(setup.documentPath, calc.operatingPointMode, setup.analysisKind);
  const int saved = SaveWorstCaseReport(path, text);
  if (saved) ReportMessage(calc.Inputs().context, 0, "E", saved);
  if (reportPath) *reportPath = path;
  if (setup.batchMode) {
    // Comparison lines go out only after an unbroken run that succeeded; a failed save does not
    // hold them back, though outside batch mode it does keep the report from being shown.
    if (!analysis.BreakSet() && code == 0 && setup.batchOutput)
      for (const std::string& line :
           CheckWorstCaseResults(calc, setup.expected, setup.batchPrefix, setup.batchWidth))
        setup.batchOutput(line);
  } else if (saved == 0 && setup.showReport) {
    setup.showReport(path);
  }
  calc.busy = false;
  // A save error wins over the calculation's own code, which is returned only when the report was
  // written.
  return saved ? saved : code;
}

}  // namespace orvx
