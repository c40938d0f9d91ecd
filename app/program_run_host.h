// The run host the program installs at start-up: a run asks it whether a
// batch runs (and how quietly, with which state-file switches), how many
// run threads the preferences allow, how many points a curve's ring holds
// before it is drawn, and it stops the running optimization after a run
// error. The desktop and the batch program both answer from the same
// program-wide state, so one host serves both.
#pragma once

#include "engine/context/run_host.h"

namespace orvx {

class ProgramRunHost : public IRunHost {
 public:
  bool BatchRun() override;
  bool QuietBatch() override;
  unsigned BatchStateFlags() override;
  int RunThreadCount() override;
  int RingDrawThreshold() override;
  void StopOptimization() override;
  bool DynamicAnalysisActive() override;
};

// Installs the program's run host (idempotent); the host lives as long as
// the program.
void InstallProgramRunHost();

}  // namespace orvx
