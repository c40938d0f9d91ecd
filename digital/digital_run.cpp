#include "digital/digital_run.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/source_names/source_names.h"
#include "digital/converters.h"
#include "digital/digital_network.h"
#include "digital/interface_devices.h"
#include "digital/network_build.h"
#include "digital/stimulus.h"
#include "digital/timing_checks.h"
#include "digital/timing_conversion.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transient.h"
#include "engine/context/define_table.h"
#include "engine/context/expr_binding.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {

int DigitalStep(CThread& context) {
  DigitalNetwork* net = NetworkOf(context);
  if (!net) return 0;
  if (context.operatingPoint) return net->SettleOperatingPoint();
  std::uint32_t units = 0;
  context.TimeToUnits(context.time, &units);
  net->ChangeLog.clear();
  net->ApplyLog.clear();
  const int code = net->SettleTimePoint(static_cast<int>(units));
  // The analog side solves the point after the digital settle.
  if (context.mixedModeState == 1) context.digitalChanges[0] = 1;
  return code;
}

int StartDigitalRun(CThread& context, int freshStart) {
  if (DigitalNetwork* net = NetworkOf(context)) {
    net->InitGateOutputs(freshStart);
    net->ViolationCount = 0;
    if (freshStart) net->InitFlipFlops(freshStart);
  }
  if (int code = InitAtoD(context, freshStart)) return code;
  if (int code = InitDtoA(context, freshStart)) return code;
  if (int code = InitAdc(context, freshStart)) return code;
  return InitDac(context, freshStart);
}

void InstallDigitalEngine() {
  RegisterGenPass(GenPass::kBuildDigital, [](CThread& context, int) { return BuildDigitalNetwork(context); });
  RegisterDigitalStateAddress([](CThread& context, int node) -> std::int16_t* {
    DigitalNetwork* net = NetworkOf(context);
    if (!net || node < 0 || static_cast<std::size_t>(node) >= net->NodeState.size()) return nullptr;
    return &net->NodeState[static_cast<std::size_t>(node)];
  });
  SolveHooks().digitalStep = DigitalStep;
  LifecycleHooks().reportViolationTotal = ReportRunViolations;
  TransientHooks& h = TranHooks();
  h.doStim = DoStim;
  h.applyDigitalInitialStates = [](CThread& context) {
    if (DigitalNetwork* net = NetworkOf(context)) net->ApplyDigitalInitialStates();
  };
  h.digitalLogsPending = [](CThread& context) {
    const DigitalNetwork* net = NetworkOf(context);
    return net && (!net->ChangeLog.empty() || !net->ApplyLog.empty());
  };
  DigitalServices& d = DigitalHooks();
  // A gate is named by its part's scoped name, in the path list and in
  // warnings.
  d.partName = [](CThread& context, const void* part, std::string* name) {
    *name = GetScopedPartName(&context, static_cast<const ComponentItem*>(part));
    return true;
  };
  // The file a model's statement was read from names it in messages.
  d.modelSourceName = [](CThread& context, const ModelRecord* model) -> std::string {
    if (!model || model->entryIndex < 0) return {};
    const ModelList& list = CurrentModelList(context);
    if (model->entryIndex >= list.Count()) return {};
    return GetSourceNameTable().Name(
        list.entries[static_cast<std::size_t>(model->entryIndex)].place.fileIndex);
  };
  d.runCheck = RunTimingCheck;
  d.updatePinRecords = UpdatePinRecords;
  d.pinDelay = PinDelayOf;
  d.adcConvertEdge = AdcConvertEdge;
  d.dtoaNodeChanged = DtoANodeChanged;
  SolveHooks().digitalLoad = AtoDStepControl;
  SolveHooks().setDacOutputs = LoadDtoA;
  // In the operating point every ADC converts and every DAC takes its sum
  // in each load pass.
  SolveHooks().interfaceLoads = [](CThread& context) {
    if (int code = EvaluateAdc(context)) return code;
    return EvaluateDac(context);
  };
  h.evaluateAtoD = EvaluateAtoD;
  h.dtoaStepControl = DtoAStepControl;
  h.dtoaSwitchingStep = [](CThread& context) {
    const InterfaceRunState& s = InterfaceStateOf(context);
    return s.DtoASwitching ? s.DtoAStepLimit : 0.0;
  };
  h.atodCrossingPending = [](CThread& context) { return InterfaceStateOf(context).AtoDCrossingPending != 0; };
  d.dacInputsChanged = DacInputsChanged;
  h.evaluateAdc = EvaluateAdc;
  h.evaluateDac = EvaluateDac;
  // A rejected point: the time is back at the last accepted one.
  h.undoDac = [](CThread& context) { UndoDac(context, context.time); };
  h.reinitDigital = [](CThread& context, int freshStart) { return StartDigitalRun(context, freshStart); };
  h.resetConstraints = [](CThread& context) {
    if (DigitalNetwork* net = NetworkOf(context)) ResetConstraints(*net);
  };
  h.resetPinDelays = [](CThread& context) {
    if (DigitalNetwork* net = NetworkOf(context)) ResetPinDelays(*net);
  };
  h.shiftPinRecords = [](CThread& context) {
    if (DigitalNetwork* net = NetworkOf(context)) ShiftPinRecords(*net);
  };
  h.convertDigitalTiming = [](CThread& context) {
    if (DigitalNetwork* net = NetworkOf(context)) ConvertDigitalTiming(*net);
    return 0;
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
