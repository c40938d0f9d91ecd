#include "digital/digital_run.h"

#include "digital/digital_network.h"
#include "digital/stimulus.h"
#include "engine/analysis/transient.h"
#include "engine/context/thread.h"
#include "engine/documents/run_lifecycle.h"
#include "engine/solve/solve_types.h"

namespace orvx {

int DigitalStep(CThread& context) {
  DigitalNetwork* net = NetworkOf(context);
  if (!net) return 0;
  if (context.operatingPoint) return net->SettleOperatingPoint();
  std::uint32_t units = 0;
  context.TimeToUnits(context.time, &units);
  net->ChangeLog.clear();
  net->ApplyLog.clear();
  return net->SettleTimePoint(static_cast<int>(units));
}

void InstallDigitalEngine() {
  SolveHooks().digitalStep = DigitalStep;
  LifecycleHooks().reportViolationTotal = ReportRunViolations;
  TransientHooks& h = TranHooks();
  h.doStim = DoStim;
  h.digitalLogsPending = [](CThread& context) {
    const DigitalNetwork* net = NetworkOf(context);
    return net && (!net->ChangeLog.empty() || !net->ApplyLog.empty());
  };
  h.rollBackDigitalStep = [](CThread& context) {
    if (DigitalNetwork* net = NetworkOf(context)) {
      net->RollBackDigitalStep();
      net->ChangeLog.clear();
      net->ApplyLog.clear();
    }
  };
}

}  // namespace orvx
