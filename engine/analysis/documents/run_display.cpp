/*
 * Shows a running analysis at a computed point, then holds the run until the user resumes it, a
 * delay passes or a stop or close is asked for. RunDisplayStep makes the decisions and calls the
 * host for the clock, event loop and windows, while RunDisplayDue and RunDisplayWaitStep hold the
 * rules as functions without state. Worker threads of a threaded run only raise the document's
 * pauseRequest. The runPaused flag is shared with the rest of the program, so each path through
 * the step must leave it as the next point expects. Two helpers build the animation dialog's
 * variable name and delay.
 */
#include "engine/analysis/documents/run_display.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "catalog/analysis_kinds.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

RunDisplayHost g_headless;
RunDisplayHost* g_host = nullptr;

// The independent variable of the context's run at its present point.
double RunVariable(const CG2DDoc& doc, const CThread* context) {
  if (!context) return 0;
  return doc.analysisKind == kAnalysisTransient ? context->time : context->runDisplayX;
}

}  // namespace

std::uint32_t RunDisplayHost::Ticks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Keeping 32 bits of the milliseconds makes the count wrap after about 49.7 days.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

RunDisplayHost& GetRunDisplayHost() { return g_host ? *g_host : g_headless; }
// The pointer is kept without ownership, so a host must outlive its use here or be replaced first.
void SetRunDisplayHost(RunDisplayHost* host) { g_host = host; }

bool RunDisplayDue(int mode, double runX, double threshold, bool forced) {
  return forced || mode == kAnimateDelay || (mode == kAnimateUntilResume && runX >= threshold);
}

RunDisplayWaitNext RunDisplayWaitStep(int modeAtStart, int modeNow, bool paused, std::uint32_t now,
                                      std::uint32_t lastDisplay, std::int32_t delay) {
  // Outside delay mode a cleared pause flag is what ends the wait.
  if (modeNow != kAnimateDelay && !paused) return RunDisplayWaitNext::Leave;
  if (modeAtStart == kAnimateNone) return RunDisplayWaitNext::Again;
  // The flag is still set here, so the caller has to clear it when animation was switched off
  // during the pass.
  if (modeNow == kAnimateNone) return RunDisplayWaitNext::LeaveResumed;
  if (modeNow == kAnimateUntilResume) return RunDisplayWaitNext::Again;
  // In delay mode a pause outlasts the delay.
  if (paused) return RunDisplayWaitNext::Again;
  // The tick count wraps: the step's end is compared as the program always
  // did, unsigned.
  const std::uint32_t end = lastDisplay + static_cast<std::uint32_t>(delay);
  // With lastDisplay 1000 and delay 500, tick 1500 still waits and 1501 leaves.
  return now > end ? RunDisplayWaitNext::Leave : RunDisplayWaitNext::Again;
}

void RunDisplayStep(CG2DDoc& doc, CThread* context, int forced, RunDisplayHost& host) {
  GlobalRunFlags& flags = RunFlags();
  const bool ui = host.OnUserInterfaceThread();
  // 1. While the user-interface thread holds the run only it passes.
  if (doc.holdFlag.load() && !ui) return;
  const int mode = doc.animationMode;
  const bool answer = forced == CG2DDoc::kRunDisplayAnswer;
  // 2. A PAUSE while animating: the next display step serves it.
  if (mode != kAnimateNone && forced && !answer) {
    flags.runPaused.store(1);
    return;
  }
  // 4. Only transient, AC and DC runs of an ordinary plot animate.
  if (doc.analysisKind < kAnalysisTransient || doc.analysisKind > kAnalysisDC || doc.probeMode ||
      CurrentAnalysis().dynamicMode >= 0)
    return;
  // 5.
  if (!answer && !RunDisplayDue(mode, RunVariable(doc, context), doc.animationThreshold, forced != 0)) return;
  // A worker asks the user-interface thread, which parks the run threads,
  // runs this step itself and lets them go on.
  if (!ui && doc.threadedRun.load()) {
    doc.pauseRequest.store(1);
    return;
  }
  // 6. Display and wait.
  host.ShowStatus(mode == kAnimateNone || mode == kAnimateUntilResume || forced);
  host.RefreshCircuitValues(doc);
  // Delay mode gets its own pause state back after the cursors are placed; the other modes get 1,
  // so the loop below waits for a resume.
  const int remembered = mode == kAnimateDelay ? flags.runPaused.load() : 1;
  flags.runPaused.store(1);
  if (doc.tool != kCmdCursor) host.PlaceCursors(doc);
  flags.runPaused.store(remembered);
  while (!flags.closePendingAfterPause.load()) {
    // Read before pumping, because an event handled in the pass may change the mode.
    const int modeAtStart = doc.animationMode;
    if (!host.PumpOnce() || host.StopRequested()) break;
    const RunDisplayWaitNext next = RunDisplayWaitStep(modeAtStart, doc.animationMode, flags.runPaused.load() != 0,
                                                       host.Ticks(), doc.animationLastDisplay, doc.animationDelay);
    if (next == RunDisplayWaitNext::Again) continue;
    if (next == RunDisplayWaitNext::LeaveResumed) flags.runPaused.store(0);
    break;
  }
  // Also covers a wait ended by a stop or by a host without a loop, where nobody cleared the flag.
  if (doc.animationMode == kAnimateUntilResume) flags.runPaused.store(0);
  // The next delay counts from the end of this step, so time spent displaying and waiting is not
  // part of it.
  doc.animationLastDisplay = host.Ticks();
  host.UpdateModePane();
  // 7.
  if (flags.closePendingAfterPause.load()) host.ClosePlotView(doc);
}

std::string AnimationVariableName(int analysisKind, const std::string& sweepName, const char* designatorPrefix) {
  std::string name;
  if (analysisKind == kAnalysisTransient || analysisKind == kAnalysisHmDistortion ||
      analysisKind == kAnalysisImDistortion) {
    name = "T";
  } else if (analysisKind == kAnalysisAC || analysisKind == kAnalysisStability) {
    name = "F";
  } else if (analysisKind == kAnalysisDC) {
    // Only the sweep name is folded to upper case, so head must already be upper case.
    auto startsWith = [&](const char* head) {
      std::size_t n = std::char_traits<char>::length(head);
      if (sweepName.size() < n) return false;
      for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(sweepName[i])) != head[i]) return false;
      return true;
    };
    const bool temperature = sweepName.size() == 4 && startsWith("TEMP");
    if (designatorPrefix && !temperature && !startsWith("PARAM ")) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(designatorPrefix[0])));
      // Prefix "R" with sweep "r1" gives "R(R1)" after the upper-casing below, and prefix "C" with
      // "c1" gives "V(C1)".
      name = std::string(1, letter == 'I' || letter == 'R' ? letter : 'V') + "(" + sweepName + ")";
    } else {
      name = sweepName;
    }
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (name.size() > 99) name.resize(99);
  return name;
}

std::int32_t AnimationDelayFromSeconds(double seconds) {
  if (!std::isfinite(seconds)) return std::numeric_limits<std::int32_t>::max();
  const double ms = std::fabs(seconds) * 1000.0;
  // Tested before the cast, since converting a double outside the int range is undefined.
  if (ms >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  // The fraction is dropped: -0.0025 s becomes 2 ms.
  return static_cast<std::int32_t>(ms);
}

}  // namespace orvx
