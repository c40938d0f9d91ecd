// The per-point callback of the run bodies: parks the run thread while the
// user-interface thread holds the run, keeps the schematic meter averages,
// keeps the curves' extents (run slot 0 only) and redraws the whole plot
// every N points under the plot lock when periodic redraw is on.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transient.h"
#include "engine/context/critical_sections.h"
#include "engine/context/documents.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {

namespace {

// One redraw counter for every document and run thread; slot-0 threads
// only write it, and it carries on from run to run.
std::atomic<int> g_redrawCounter{0};

constexpr auto kParkPoll = std::chrono::milliseconds(2);

bool BreakOrEscape() {
  return RunKeyboard().stopFlag.load() != 0 || RunKeyboard().lastKey.load() == kKeyEscape;
}

}  // namespace

int PlotRedrawCounter() { return g_redrawCounter.load(); }

void CG2DDoc::PlotDataPoint(CThread* context) {
  if (!context) return;
  // 1. Park while the user-interface thread holds the run (a pause of the
  // display, an animation step, a mid-run rescale). The wait ends at once on
  // a break or Esc, so a stop never leaves a thread parked.
  if (holdFlag.load() && !resumeInProgress.load()) {
    context->waitingAtPause.store(1, std::memory_order_release);
    {
      std::unique_lock<std::mutex> lock(pauseLock);
      while (holdFlag.load() && !BreakOrEscape()) pauseGate.wait_for(lock, kParkPoll);
    }
    context->waitingAtPause.store(0, std::memory_order_release);
    std::lock_guard<std::mutex> lock(runEventLock);
    runEvent.notify_all();
  }
  // A pause request of the view (refresh of the live values) parks here too.
  WaitAtPausePoint(context);
  // 2. The point's number.
  const int point = context->pointCounter;
  const int slot = std::max(0, context->caseSlot);
  // 3. Meter averages of a schematic transient, by the last started context.
  const int started = startedCount > 0 ? startedCount : std::max(1, transientRun.runContexts);
  if (!optimizerRun && context->documentKind == kDocSchematic && analysisKind == kAnalysisTransient &&
      slot + 1 == started) {
    if (ownerDoc && ownerDoc->statistics.branchVoltageRequest) context->ComputeStatisticsVoltages();
    context->UpdateRunStatistics(0);
  }
  // 4. Dynamic mode plots nothing here, but for a plotting worst-case run.
  if (CurrentAnalysis().dynamicMode >= 0 && !optimizerRun &&
      !(LifecycleHooks().worstCasePlots && LifecycleHooks().worstCasePlots()))
    return;
  // 5. In cursor mode, outside a run of its own, the cursors follow the
  // newest point.
  const bool followCursors = tool == kCmdCursor && runMode == 0 && view && !RunFlags().runActive.load();
  if (followCursors) ShowCursors(0, -1, -1);
  // 6. The curves: the run body stored the point; slot 0 keeps the extents.
  const bool probeRun = runMode == 1;
  const int branch = std::max(0, context->currentBranch);
  auto storedOf = [&](const PlotWaveform& c) {
    return static_cast<std::size_t>(branch) < c.lastPoint.size()
               ? c.lastPoint[static_cast<std::size_t>(branch)]
               : -1;
  };
  if (DeferredCase* deferred = CurrentDeferredCase()) {
    // Kept with the case's points: its extents follow them in case order.
    if (!probeRun) deferred->entries.push_back({-1, point, 0, 0});
  } else if (!probeRun && slot == 0) {
    for (PlotWaveform& c : Records()) {
      const int stored = storedOf(c);
      if (stored >= 0) c.UpdateExtents(context->contextIndex, point, stored);
    }
  }
  if (followCursors) {
    for (int i = 0; i < recordTotal; ++i) {
      PlotWaveform& c = plotRecords[i];
      if (point == c.cursorPoint[0]) MoveCursor(i, 0, point, 0);
      const int stored = storedOf(c);
      if (stored < 0) continue;
      SetCursorPoint(i, 1, stored, nullptr);
      cursorMoved = 1;
      if (const PlotWaveformContext* own = c.ContextRecord(context->contextIndex)) {
        c.cursorRight[0] = c.RealX(*own);
        c.cursorRight[1] = c.RealY(*own);
      }
    }
  }
  // 7. Every N-th point of slot 0 redraws everything under the plot lock.
  if (view && periodicRedraw && slot == 0) {
    const int n = std::max(1, refreshInterval);
    const int next = (g_redrawCounter.load() + 1) % n;
    g_redrawCounter.store(next);
    if (next == 0) {
      CriticalSectionGuard hold(kCsPlotDrawing);
      DrawCurvesInViews(-1);
    }
  }
  // 8. The cursors shown again at their new places.
  if (followCursors) ShowCursors(1, -1, -1);
}

}  // namespace orvx
