#include <initializer_list>
#include <memory>
#include <string>

#include "devices/bjt/bjt_family.h"
#include "devices/bsim/bsim_family.h"
#include "devices/bsim3/bsim3_family.h"
#include "devices/bsim4/bsim4_family.h"
#include "devices/capacitor/capacitor_family.h"
#include "devices/common/family_load.h"
#include "devices/common/named_quantities.h"
#include "devices/common/preparation.h"
#include "devices/convolution/convolution.h"
#include "devices/derivative/derivative_services.h"
#include "devices/derivative/symbolic_derivative.h"
#include "devices/diode/diode_family.h"
#include "devices/displays/displays_family.h"
#include "devices/ekv/ekv_family.h"
#include "devices/ftable/ftable_family.h"
#include "devices/ftable/table3_source.h"
#include "devices/function/function_family.h"
#include "devices/gaasfet/gaasfet_family.h"
#include "devices/igbt/igbt_family.h"
#include "devices/inductor/inductor.h"
#include "devices/inductor/inductor_family.h"
#include "devices/jfet/jfet_family.h"
#include "devices/kit/kit_families.h"
#include "devices/laplace/laplace_family.h"
#include "devices/laplace/laplace_source.h"
#include "devices/ltra/ltra_family.h"
#include "devices/mosfet/mosfet_family.h"
#include "devices/nport/nport_family.h"
#include "devices/nport/nport.h"
#include "devices/opamp/opamp_family.h"
#include "devices/poly/poly_family.h"
#include "devices/resistor/resistor_family.h"
#include "devices/sample_hold/sample_hold.h"
#include "devices/sample_hold/sample_hold_family.h"
#include "devices/sources/independent_sources.h"
#include "devices/sources/sources_family.h"
#include "devices/switches/switches_family.h"
#include "devices/table/table_family.h"
#include "devices/table/table_source.h"
#include "devices/timer/timer_family.h"
#include "devices/tline/tline_family.h"
#include "engine/analysis/ac/ac_system.h"
#include "devices/switches/switches.h"
#include "engine/analysis/ac/noise.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/line_histories.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/analysis/transient.h"
#include "engine/context/device_preparation.h"
#include "engine/context/expr_binding.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/documents/numeric_output.h"
#include "engine/gen/mosfets.h"
#include "engine/solve/solve_types.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/ui/calculator.h"

namespace orvx {
namespace {
template <class Hook>
void Fill(Hook& hook, Hook service) {
  if (service) hook = service;
}

void RegisterRunServices(const FamilyRunServices& services) {
  TransientHooks& run = TranHooks();
  Fill(run.updateSourceValues, services.updateSourceValues);
  Fill(run.prepareSources, services.prepareSources);
  Fill(run.maxSourceStep, services.maxSourceStep);
  Fill(run.bsim4InitialConditions, services.bsim4InitialConditions);
  Fill(run.lineAccept, services.lineAccept);
  Fill(run.lineTruncate, services.lineTruncate);
  Fill(run.lineFree, services.lineFree);
  Fill(run.switchStepLimit, services.switchStepLimit);
  Fill(run.switchesChanged, services.switchesChanged);
  Fill(run.acceptTimers, services.acceptTimers);
  Fill(run.resetTimers, services.resetTimers);
  Fill(SolveHooks().clearSampleHoldFlags, services.clearSampleHoldFlags);
  Fill(FileSources().load, services.loadFileSources);
  Fill(FileSources().reset, services.resetFileSources);
  Fill(FileSources().accept, services.acceptFileSources);
  if (services.lineStartTransient || services.lineAcceptTimePoint || services.lineShiftHistory)
    RegisterTransmissionLineRoutines(
        {services.lineStartTransient, services.lineAcceptTimePoint, services.lineShiftHistory});
}
}  // namespace

void RegisterFamily(const FamilyDescriptor& family) {
  RegisterFamilyOperations(family.family, family.header);
  for (const FamilyCheckStep& step : family.modelChecks) RegisterCheckStep(step.step, step.run);
  for (const FamilyTemperatureStep& step : family.temperatureUpdates) RegisterTemperatureStep(step.step, step.run);
  if (family.acStamp) RegisterACRoutine(family.family, family.acStamp);
  if (family.noise) RegisterNoiseRoutine(family.family, family.noise);
  if (family.truncation) SolveHooks().familyTruncation[family.family] = family.truncation;
  if (family.historyShift) SolveHooks().familyHistoryShift[family.family] = family.historyShift;
  if (family.failureValues.values)
    AddFailureValues(family.failureValues.firstKind, family.failureValues.lastKind, family.failureValues.values);
  for (BreakpointSource source : family.breakpointSources) RegisterBreakpointSource(source);
  if (family.generation.generate) RegisterGenerateHandler(family.generation.op, family.generation.generate);
  RegisterRunServices(family.run);
  if (family.prepareNewDevice) SetNewDeviceSetup(family.family, family.prepareNewDevice);
  if (family.coupling) RegisterCouplingRoutine(family.coupling);
  RecordFamilyDescriptor(family);
  if (family.installHooks) family.installHooks();
}

void InstallDeviceFamilies() {
  // The listings of the numeric output read these families' quantities by name.
  SetDeviceQuantitySource({NamedOperatingPointQuantity});
  // The order is the order of the families' own hooks: failure values
  // (bipolar, JFET, GaAsFET, MOSFET), then breakpoint sources
  // (sample-and-hold, the file sources, the waveform sources).
  for (const FamilyDescriptor& (*family)() : {
           ResistorFamily,        CapacitorFamily,     InductorFamily,         MutualInductorFamily,
           OpampFamily,           DiodeFamily,         BipolarFamily,          JfetFamily,
           GaAsFetFamily,         SpicePolyFamily,     MosfetFamily,           Bsim1Family,
           Bsim2Family,           Bsim3Family,         Bsim4Family,            EkvFamily,
           IgbtFamily,            DependentSourceFamily, SwitchFamily,         SDeviceFamily,
           WDeviceFamily,         TransmissionLineFamily, NPortFamily,         SampleHoldFamily,
           LaplaceSourceFamily,   Table3SourceFamily,  TableSourceFamily,      FunctionSourceFamily,
           LossyLineFamily,       UserSourceFamily,    WavSourceFamily,        PulseSourceFamily,
           SineSourceFamily,      SpiceSourceFamily,   DacFamily,              TrafficLightFamily,
           AnimatedMeterFamily,   MotorFamily,         AnalogBarFamily,        AnalogLedFamily,
           LedFamily,             SevenSegFamily,      TimerFamily,
       })
    RegisterFamily(family());
  // The kit families in the order their controlling voltages follow an
  // accepted point.
  for (const int* family = kit::KitUpdateOrder(); family != kit::KitUpdateOrder() + 10; ++family)
    RegisterFamily(kit::KitFamily(*family));
  InstallNoiseAnalysis();
  // PWL sources with a TRIGGER play from the moment their expression holds.
  SetSourceTriggerEvaluator(EvaluatePwlTrigger);

  // The run-wide histories: every family's own slots, in the order of the
  // list; the frequency-domain sources convolve in transient runs (their
  // hooks chain after these).
  TransientHooks& run = TranHooks();
  if (!run.acceptHistories)
    run.acceptHistories = [](CThread& c) {
      AcceptFamilyHistories(c);
      return 0;
    };
  if (!run.stepBackHistories) run.stepBackHistories = StepBackFamilyHistories;
  if (!run.resetHistories) run.resetHistories = ResetFamilyHistories;
  run.setConvolutionSamples = [](CThread& c, int plan, double df) {
    InitSampleAndHold(c, KeepsRunStates(c) ? 0 : 1);
    return StartConvolutionRun(c, plan, df);
  };
  InstallConvolutionRunHooks();

  RegisterDevicePreparation({ModelCheck, TemperatureUpdate});

  // Sources whose value reads the circuit (a PWL trigger) follow every
  // Newton iteration of a static solution.
  if (!SolveHooks().reevaluateSources)
    SolveHooks().reevaluateSources = [](CThread& c) { return UpdateSourceValues(c, true); };
  // The expression language's derivative function differentiates here.
  RegisterSymbolicDerivative(
      [](CThread* context, const CRPNHeader& expression, CRPNHeader& out, const void* variable) {
        return SetupDerivative(context, expression, out, variable, expression.mode);
      });
  // The calculator's differentiate page, in the chosen document's context
  // or, without one, in a context of its own.
  SetCalculatorDerivative([](CThread* context, std::string_view text, std::string_view variable, int mode,
                             ExprNameTable* names, std::string* out) {
    std::unique_ptr<CThread> own;
    if (!context) {
      own = std::make_unique<CThread>();
      context = own.get();
    }
    std::string name(variable);
    return DifferentiateExpression(*context, text, name, *out, mode, names);
  });
  // Generation derives CHARGE and FLUX values and function-source partials.
  InstallDerivativeServices();
}

}  // namespace orvx
