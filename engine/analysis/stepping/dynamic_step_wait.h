// The wait between the step cases of a stepped run in a dynamic AC or DC
// mode: the run loops hand over to the panel that drives the stepping (the
// stepping dialog in its start/next/stop form) and go on when it asks for
// the next case. Headless: without a registered panel nothing waits.
#pragma once

#include <functional>
#include <string>

namespace orvx {

class CG2DDoc;
class CThread;

class DynamicStepPanel {
 public:
  virtual ~DynamicStepPanel() = default;
  // Shows the case (the plot's branch title followed by suffix) and returns
  // when the user asks for the next case (true) or stops (false). A wait
  // asked for while one is under way returns false at once.
  virtual bool WaitForNextCase(CG2DDoc& plot, const std::string& suffix) = 0;
  // After a case of a dynamic mode: the circuit windows show its values
  // (the solution the context left).
  virtual void RefreshCircuitValues(CG2DDoc& /*plot*/, const CThread& /*context*/) {}
};

// The panel while it is open (null puts back none).
void SetDynamicStepPanel(DynamicStepPanel* panel);
DynamicStepPanel* CurrentDynamicStepPanel();

// A run loop between two step cases waits: only in a dynamic mode with a
// panel open.
bool DynamicCaseWaitWanted();
// The wait itself, with " Frequency=%g" of the context's frequency after
// the title in dynamic AC; the run loops' break-check counter reads 0
// meanwhile and is put back after. True when the run goes on (also when
// nothing waits).
bool DynamicCaseWait(CG2DDoc& plot, CThread& context);

// The dynamic mode's run of its analysis over the plot document, once per
// step case, set by the owner of the dynamic modes; while unset a Start
// runs nothing. Its result is 0 or the run's code.
using DynamicStepRun = std::function<int(CG2DDoc& plot)>;
void SetDynamicStepRun(DynamicStepRun run);
int RunDynamicSteps(CG2DDoc& plot);

}  // namespace orvx
