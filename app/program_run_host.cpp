#include "app/program_run_host.h"

#include <algorithm>

#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_threads.h"
#include "tools/optimizer/optimizer_session.h"
#include "shell/prefs/preference_options.h"
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/batch_state.h"

namespace orvx {

bool ProgramRunHost::BatchRun() { return AutoRunMode() != kAutoRunNone; }

// "/QUIET" belongs to the batch that runs: a switch left from a batch that
// ended quiets nothing.
bool ProgramRunHost::QuietBatch() { return BatchRun() && AutoRunState().switches.quiet; }

// The batch mode's values are the state-file switches a run applies.
unsigned ProgramRunHost::BatchStateFlags() { return static_cast<unsigned>(std::max(0, AutoRunMode())); }

// The "processors to use" preference, never more contexts than a circuit
// document has room for.
int ProgramRunHost::RunThreadCount() {
  return std::clamp(static_cast<int>(ThreadSettings().processorsToUse), 1, ContextArraySize());
}

int ProgramRunHost::RingDrawThreshold() { return Preferences().dataPointBufferSize; }

// A run error ends the optimization it belongs to: the optimizer sees its
// stop flag before the next trial run.
void ProgramRunHost::StopOptimization() {
  if (OptimizerSession* session = RunningOptimizerSession()) session->host.SetStopFlag(true);
}

// Dynamic AC or DC mode: the analysis state the mode's commands keep.
bool ProgramRunHost::DynamicAnalysisActive() { return CurrentAnalysis().dynamicMode >= 0; }

void InstallProgramRunHost() {
  static ProgramRunHost host;
  SetRunHost(&host);
}

}  // namespace orvx
