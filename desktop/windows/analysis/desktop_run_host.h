// The run host while the main window exists: the status bar's shown flag,
// its mode and threads panes, the window events a long run pumps, the
// schematic's shown values and the state-variables editor are the
// window's; everything else (the batch mode, the preferences a run
// follows, the optimizer's stop) is answered by the host the program
// installed before the window came.
#pragma once

#include "engine/context/run_host.h"

namespace orvx {

class DesktopRunHost : public IRunHost {
 public:
  explicit DesktopRunHost(IRunHost& program) : program_(program) {}

  bool BatchRun() override { return program_.BatchRun(); }
  bool QuietBatch() override { return program_.QuietBatch(); }
  unsigned BatchStateFlags() override { return program_.BatchStateFlags(); }
  int RunThreadCount() override { return program_.RunThreadCount(); }
  int RingDrawThreshold() override { return program_.RingDrawThreshold(); }
  void StopOptimization() override { program_.StopOptimization(); }
  std::string NumericOutputPath() override { return program_.NumericOutputPath(); }
  bool DynamicAnalysisActive() override { return program_.DynamicAnalysisActive(); }

  bool StatusBarShown() override;
  // Run prompts go to the status bar while it is shown, a quiet batch aside.
  bool StatusDisplayOn() override;
  void UpdateModePane() override;
  void SetModePane(int stringId) override;
  void ShowThreadStatus(const std::string& text) override;
  // Runs the waiting window events once (user-interface thread only).
  void PumpMessages() override;
  // After a pause toggle the bars' buttons show the run's new state at once
  // rather than at the next idle tick.
  void IdleProcessing() override;
  // A run begins: the node values a dynamic mode left on the schematic go.
  void ClearShownRunValues(CCTDoc& run) override;
  // The open state-variables editor over the context follows the run.
  void RefreshStateVariablesEditor(CThread& context) override;

 private:
  IRunHost& program_;
};

}  // namespace orvx
