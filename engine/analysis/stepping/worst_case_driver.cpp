// The worst-case calculation driver.
#include "engine/analysis/stepping/worst_case_driver.h"

#include "core/clock/tick_seconds.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// The running calculation's sink (UI thread only, like the calculation).
struct ActiveSink {
  // Both pointers borrow objects of the running call to RunWorstCaseCalculation, so the struct
  // must not outlive that call.
  const WorstCaseCalculation* calc = nullptr;
  const WorstCaseRunSetup* setup = nullptr;
  std::string lines;
};
ActiveSink* g_sink = nullptr;

}  // namespace

bool WorstCaseSinkActive() { return g_sink != nullptr; }

void RecordWorstCaseSinkMessage(const std::string& caption, const std::string& text) {
  if (!g_sink) return;
  const std::string line = WorstCaseSinkLine(g_sink->calc, caption, text);
  // The line goes into the report in either mode; batch output gets it as well, at once, behind
  // the prefix. A prefix shorter than batchWidth is filled up with blanks, a longer one is kept
  // whole.
  g_sink->lines += line;
  const WorstCaseRunSetup& setup = *g_sink->setup;
  if (setup.batchMode && setup.batchOutput) {
    std::string prefix = setup.batchPrefix;
    if (static_cast<int>(prefix.size()) < setup.batchWidth)
      prefix.resize(static_cast<std::size_t>(setup.batchWidth), ' ');
    setup.batchOutput(prefix + line);
  }
}

int RunWorstCaseCalculation(WorstCaseCalculation& calc, WorstCaseAnalysis& analysis,
                            const WorstCaseRunSetup& setup, std::string* reportPath) {
  if (calc.busy) return 0;
  calc.busy = true;
  const double start = GetTickSeconds();
  // The checks report as usual; the sink takes over once the runs start.
  if (const int code = calc.Prepare()) {
    // busy has to be cleared on this path too, or each later call would return 0 at the check
    // above without running.
    calc.busy = false;
    return code;
  }
  ActiveSink sink{&calc, &setup, {}};
  // sink lives in this stack frame, so g_sink must be put back before the function returns.
  // Restoring the outer value lets a nested run hand the messages back.
  ActiveSink* outer = g_sink;
  g_sink = &sink;
  int code = 0;
  {
    CThread* context = calc.Inputs().context;
    MathGuardScope guard(context ? &context->threadRecord : nullptr);
    try {
      code = calc.RunMethods();
      guard.Check();
    } catch (CMathErrorStr& e) {
      // Reported while the sink is still set, so the math error ends up in the report text.
      e.text += "\tCWorstCaseAnalysisDlg::OnCalcButtonHit\n";
      ReportText(context, 0, "%s", e.text.c_str());
      code = kErrAlreadyReported;
    }
  }
  // With no current row, WorstCaseSinkLine stops putting a row's name before messages.
  calc.currentRow = -1;
  analysis.ShowStatus(std::string());
  // sink.lines is copied next, so a later message, such as a failed save, has to go the normal
  // way.
  g_sink = outer;
  std::string text = sink.lines;
  // A failed nominal run still leaves its messages and the run time.
  WorstCaseReportInfo info = setup.info;
  info.batchMode = setup.batchMode;
  if (code == 0) text += WriteWorstCaseReport(calc, info);
  text += WorstCaseRunTimeLine((GetTickSeconds() - start));
  const std::string path =
      WorstCaseReportPath(setup.documentPath, calc.operatingPointMode, setup.analysisKind);
  const int saved = SaveWorstCaseReport(path, text);
  if (saved) ReportMessage(calc.Inputs().context, 0, "E", saved);
  if (reportPath) *reportPath = path;
  if (setup.batchMode) {
    if (!analysis.BreakSet() && code == 0 && setup.batchOutput)
      for (const std::string& line :
           CheckWorstCaseResults(calc, setup.expected, setup.batchPrefix, setup.batchWidth))
        setup.batchOutput(line);
  } else if (saved == 0 && setup.showReport) {
    setup.showReport(path);
  }
  calc.busy = false;
  // A failed save outranks the code of the runs.
  return saved ? saved : code;
}

}  // namespace orvx
