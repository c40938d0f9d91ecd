/*
 * Holds the one registered panel and the one run function that the stepped dynamic modes share. A
 * run loop calls DynamicCaseWait between cases; that refreshes the circuit values first, then
 * blocks in the panel until it answers.
 */
#include "engine/analysis/stepping/dynamic_step_wait.h"

#include <cstdio>
#include <utility>

#include "catalog/analysis_kinds.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {

namespace {

DynamicStepPanel* g_panel = nullptr;
DynamicStepRun g_run;

}  // namespace

void SetDynamicStepRun(DynamicStepRun run) { g_run = std::move(run); }

// With no run function set the result is 0, the same as a run that succeeded.
int RunDynamicSteps(CG2DDoc& plot) { return g_run ? g_run(plot) : 0; }

void SetDynamicStepPanel(DynamicStepPanel* panel) { g_panel = panel; }

DynamicStepPanel* CurrentDynamicStepPanel() { return g_panel; }

bool DynamicCaseWaitWanted() {
  const int mode = CurrentAnalysis().dynamicMode;
  return g_panel && (mode == kAnalysisDynamicAC || mode == kAnalysisDynamicDC);
}

bool DynamicCaseWait(CG2DDoc& plot, CThread& context) {
  if (!DynamicCaseWaitWanted()) return true;
  g_panel->RefreshCircuitValues(plot, context);
  std::string suffix;
  if (CurrentAnalysis().dynamicMode == kAnalysisDynamicAC) {
    char text[64];
    std::snprintf(text, sizeof text, " Frequency=%g", context.ac.frequency);
    suffix = text;
  }
  RunKeyboardState& keyboard = RunKeyboard();
  // The store after the wait overwrites whatever the counter reached meanwhile, so counting
  // resumes from the value taken here.
  const std::uint32_t calls = keyboard.calls.exchange(0);
  const bool next = g_panel->WaitForNextCase(plot, suffix);
  keyboard.calls.store(calls);
  return next;
}

}  // namespace orvx
