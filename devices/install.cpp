#include "catalog/component_type.h"
#include "core/errors/result_codes.h"
#include "devices/bjt/bjt.h"
#include "devices/bsim/bsim.h"
#include "devices/bsim/bsim12.h"
#include "devices/bsim3/bsim3.h"
#include "devices/capacitor/capacitor.h"
#include "devices/common/family_load.h"
#include "devices/common/named_quantities.h"
#include "devices/common/passive_small_signal.h"
#include "devices/common/preparation.h"
#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/derivative/derivative_services.h"
#include "devices/convolution/convolution.h"
#include "devices/derivative/symbolic_derivative.h"
#include "devices/diode/diode.h"
#include "devices/ekv/ekv.h"
#include "devices/ftable/table3_source.h"
#include "devices/function/function_source.h"
#include "devices/gaasfet/gaasfet.h"
#include "devices/igbt/igbt.h"
#include "devices/inductor/inductor.h"
#include "devices/jfet/jfet.h"
#include "devices/ltra/ltra.h"
#include "devices/laplace/laplace_source.h"
#include "devices/mosfet/mosfet.h"
#include "devices/nport/nport_device.h"
#include "devices/nport/nport_load.h"
#include "devices/opamp/opamp.h"
#include "devices/poly/poly_source.h"
#include "devices/resistor/resistor.h"
#include "devices/sample_hold/sample_hold.h"
#include "devices/sources/independent_sources.h"
#include "devices/sources/node_pairs.h"
#include "devices/sources/pulse_edges.h"
#include "devices/sources/wave_sources.h"
#include "devices/switches/switch_terms.h"
#include "devices/table/table_source.h"
#include "devices/tline/tline.h"
#include "engine/analysis/ac/ac_system.h"
#include "engine/analysis/transient.h"
#include "engine/analysis/line_histories.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/device_preparation.h"
#include "engine/context/expr_binding.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/documents/numeric_output.h"
#include "engine/gen/mosfets.h"
#include "engine/solve/solve_types.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
void InstallDeviceFamilies() {
  // The listings of the numeric output read these families' quantities by name.
  SetDeviceQuantitySource({NamedOperatingPointQuantity});
  RegisterFamilyOperations(kFamResistor, {nullptr, ResistorDeclareNodeLinks, ResistorLoad, ResistorSetup});
  RegisterFamilyOperations(kFamCapacitor, {nullptr, nullptr, CapacitorLoad, CapacitorSetup});
  RegisterFamilyOperations(kFamInductor, {nullptr, ResistorDeclareNodeLinks, InductorLoad, InductorSetup});
  SolveHooks().familyTruncation[kFamInductor] = InductorTruncation;
  SolveHooks().familyTruncation[kFamCapacitor] = FirstStateTruncation;
  SolveHooks().familyTruncation[kFamDiode] = FirstStateTruncation;
  // The transistor families' charges limit the step as the capacitors' do
  // (without them a gate or base charge was integrated over steps as long as
  // the maximum step, and the Newton iteration failed where it moved fast).
  SolveHooks().familyTruncation[kFamJfet] = LeadingStatesTruncation<2>;     // qgs, qgd
  SolveHooks().familyTruncation[kFamGaAsFet] = LeadingStatesTruncation<3>;  // qgs, qgd, qds
  SolveHooks().familyTruncation[kFamBipolar] = LeadingStatesTruncation<3>;  // qbe, qbc, qcs
  SolveHooks().familyTruncation[kFamMosfet] = LeadingStatesTruncation<3>;   // qgs, qgd, qgb
  SolveHooks().familyTruncation[kFamEkv] = LeadingStatesTruncation<3>;      // qgs, qgd, qgb
  // The small-signal system reads coupling coefficients the way the
  // transient load does (expressions, cores, the +-1 limits and 10836).
  RegisterCouplingRoutine([](CThread& context, CDevice* mutual, double* k) {
    auto* record = dynamic_cast<CMutualInductorRecord*>(mutual);
    return record ? EvaluateCoupling(context, *record, k) : kErrInvalidArgument;
  });
  RegisterFamilyOperations(kFamOpamp, {nullptr, nullptr, OpampLoad, OpampSetup});
  RegisterFamilyOperations(kFamDiode, {nullptr, DiodeDeclareNodeLinks, DiodeLoad, DiodeSetup});
  RegisterFamilyOperations(kFamBipolar, {nullptr, BipolarDeclareNodeLinks, BipolarLoad, BipolarSetup});
  InstallBipolarFailureValues();
  RegisterFamilyOperations(kFamJfet, {nullptr, JfetDeclareNodeLinks, JfetLoad, JfetSetup});
  InstallJfetFailureValues();
  RegisterFamilyOperations(kFamGaAsFet, {nullptr, GaAsFetDeclareNodeLinks, GaAsFetLoad, GaAsFetSetup});
  SolveHooks().familyHistoryShift[kFamGaAsFet] = ParkerSkellernAdvance;
  InstallGaAsFetFailureValues();
  RegisterFamilyOperations(kFamSpicePoly, {nullptr, PolyDeclareNodeLinks, PolyLoad, PolySetup});
  RegisterFamilyOperations(kFamMosfet, {nullptr, MosfetDeclareNodeLinks, MosfetLoad, MosfetSetup});
  // BSIM1 and BSIM2 declare the same node pairs.
  RegisterFamilyOperations(kFamBsim1, {nullptr, MosfetDeclareNodeLinks, Bsim1Load, MosfetSetup});
  RegisterFamilyOperations(kFamBsim2, {nullptr, MosfetDeclareNodeLinks, Bsim2Load, MosfetSetup});
  SolveHooks().familyHistoryShift[kFamBsim1] = Bsim12AdvanceStates;
  SolveHooks().familyHistoryShift[kFamBsim2] = Bsim12AdvanceStates;
  RegisterFamilyOperations(kFamBsim3, {nullptr, Bsim3DeclareNodeLinks, Bsim3Load, Bsim3Setup});
  SolveHooks().familyHistoryShift[kFamBsim3] = MosfetAdvanceStates;
  SolveHooks().familyHistoryShift[kFamMosfet] = MosfetAdvanceStates;
  InstallMosfetFailureValues();
  RegisterFamilyOperations(kFamIgbt, {nullptr, IgbtDeclareNodeLinks, IgbtLoad, IgbtSetup});
  SolveHooks().familyHistoryShift[kFamIgbt] = IgbtShiftHistory;
  SolveHooks().familyTruncation[kFamIgbt] = IgbtTruncation;
  RegisterACRoutine(kFamIgbt, IgbtAC);
  // The engine core loads these families; only their node pairs are ours.
  RegisterFamilyOperations(kFamDependentSource, {nullptr, DependentSourceNodeLinks, nullptr, nullptr});
  for (int family :
       {static_cast<int>(kFamSwitch), static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)})
    RegisterFamilyOperations(family, {nullptr, SwitchNodeLinks, nullptr, nullptr});
  InstallPassiveACRoutines();
  InstallSmallSignalRoutines();
  RegisterFamilyOperations(kFamTransmissionLine, {nullptr, TransmissionLineDeclareNodeLinks,
                                                  TransmissionLineLoad, TransmissionLineSetup});
  // N-ports: records, node pairs, generation from Touchstone files and load.
  RegisterFamilyOperations(kFamNPort, {nullptr, DeclareNPortNodes, NPortLoad, NPortSetup});
  // Table sources keep their segment at accepted points and sample-and-
  // holds their held value; the frequency-domain sources convolve in
  // transient runs (their hooks run after these).
  RegisterFamilyOperations(kFamSampleAndHold,
                           {nullptr, SampleHoldDeclareNodeLinks, SampleHoldLoad, SampleHoldSetup});
  SolveHooks().clearSampleHoldFlags = ClearSampleNowFlags;
  static bool breakpointsRegistered = false;
  if (!breakpointsRegistered) RegisterBreakpointSource(SampleAndHoldBreakpoints);
  breakpointsRegistered = true;
  TransientHooks& run = TranHooks();
  if (!run.acceptHistories)
    run.acceptHistories = [](CThread& c) {
      AcceptTableSources(c);
      AcceptSampleAndHold(c);
      // A core's magnetisation moves from the last accepted point.
      ShiftCoreStates(c, 1);
      return 0;
    };
  if (!run.stepBackHistories)
    run.stepBackHistories = [](CThread& c) {
      RestoreSampleAndHold(c);
      ShiftCoreStates(c, 2);
    };
  // A case that starts afresh (not one that keeps the last case's states)
  // clears the cores' magnetisation and the convolution devices' last and
  // accepted values: else each case began where the one before it ended.
  if (!run.resetHistories)
    run.resetHistories = [](CThread& c) {
      ShiftCoreStates(c, 0);
      LaplaceSyncStates(c, 0);
      Table3SyncStates(c, 0);
      NPortSyncStates(c, 0);
    };
  run.setConvolutionSamples = [](CThread& c, int plan, double df) {
    InitSampleAndHold(c, KeepsRunStates(c) ? 0 : 1);
    return StartConvolutionRun(c, plan, df);
  };
  RegisterFamilyOperations(kFamLaplaceSource, {nullptr, LaplaceDeclareNodeLinks, LaplaceLoad, LaplaceSetup});
  RegisterFamilyOperations(kFamTable3Source, {nullptr, Table3DeclareNodeLinks, Table3Load, Table3Setup});
  InstallConvolutionRunHooks();
  InstallConvolutionSourcesAC();
  RegisterFamilyOperations(kFamTableSource, {nullptr, TableDeclareNodeLinks, TableLoad, TableSetup});
  RegisterACRoutine(kFamTableSource, TableSourcesAC);
  RegisterFamilyOperations(kFamFunctionSource,
                           {nullptr, FunctionDeclareNodeLinks, FunctionLoad, FunctionSetup});
  RegisterGenerateHandler(GenerateOp::kNPort, GenerateNPortDevice);
  InstallLossyLineFamily();
  RegisterTransmissionLineRoutines(
      {TransmissionLineStartTransient, TransmissionLineAcceptTimePoint, TransmissionLineShiftHistory});

  RegisterCheckStep(CheckStep::Opamps, CheckOpamps);
  RegisterCheckStep(CheckStep::DiodeClamps, [](CThread& c, double) {
    ClampDiodeModels(c);
    return 0;
  });
  RegisterBipolarPreparation();
  RegisterJfetPreparation();
  RegisterCheckStep(CheckStep::GaAsFetClamps, [](CThread& c, double) {
    ClampGaAsFetModels(c);
    return 0;
  });
  RegisterCheckStep(CheckStep::DiodeCoefficients, [](CThread& c, double) {
    PrepareDiodeModels(c);
    return 0;
  });
  RegisterCheckStep(CheckStep::PulseModels, [](CThread& c, double) { return OrderPulseModels(c); });
  RegisterCheckStep(CheckStep::SpicePulses, [](CThread& c, double) {
    AdjustSpicePulses(c);
    return 0;
  });
  RegisterCheckStep(CheckStep::GaAsFetConductances, [](CThread& c, double) {
    PrepareGaAsFetModels(c);
    return CheckGaAsFetDivisors(c);
  });
  RegisterTemperatureStep(TemperatureStep::GaAsFets, [](CThread& c, double T) {
    GaAsFetUpdateTemperature(c, T);
    return 0;
  });
  RegisterCheckStep(CheckStep::MosfetProcessN,
                    [](CThread& c, double T) { return CheckMosfetProcess(c, kModelTypeNmos, T); });
  RegisterCheckStep(CheckStep::MosfetProcessP,
                    [](CThread& c, double T) { return CheckMosfetProcess(c, kModelTypePmos, T); });
  RegisterCheckStep(CheckStep::MosfetClampsN, [](CThread& c, double) {
    ClampMosfetModels(c, kModelTypeNmos);
    return 0;
  });
  RegisterCheckStep(CheckStep::MosfetClampsP, [](CThread& c, double) {
    ClampMosfetModels(c, kModelTypePmos);
    return 0;
  });
  RegisterCheckStep(CheckStep::MosfetConversionsN, [](CThread& c, double) {
    ConvertMosfetModels(c, kModelTypeNmos);
    return 0;
  });
  RegisterCheckStep(CheckStep::MosfetConversionsP, [](CThread& c, double) {
    ConvertMosfetModels(c, kModelTypePmos);
    return 0;
  });
  RegisterCheckStep(CheckStep::MosfetInstanceDefaults, [](CThread& c, double) {
    MosfetInstanceDefaults(c);
    return 0;
  });
  RegisterCheckStep(CheckStep::BsimChecks, [](CThread& c, double) {
    BsimModelDefaults(c);
    return 0;
  });
  RegisterCheckStep(CheckStep::EkvPreparation, [](CThread& c, double T) {
    PrepareEkvDevices(c, T);
    return 0;
  });
  SetNewMosfetSetups(nullptr, PrepareNewEkvDevice);
  // The internal drain and source nodes exist where the area method gives
  // a series resistance (the record passed is the one being prepared).
  SetEkvSeriesResistance([](const CEkvRecord& device, const double*, bool drain) {
    auto& d = const_cast<CEkvRecord&>(device);
    return drain ? AcmDrainResistance(*d.model, d, d.deviceTemperature)
                 : AcmSourceResistance(*d.model, d, d.deviceTemperature);
  });
  RegisterFamilyOperations(kFamEkv, {nullptr, EkvDeclareNodeLinks, EkvLoad, EkvSetup});
  SolveHooks().familyHistoryShift[kFamEkv] = EkvAdvanceStates;
  RegisterTemperatureStep(TemperatureStep::Ekv, EkvUpdateTemperature);
  RegisterCheckStep(CheckStep::SwitchResistances, [](CThread& c, double) {
    TakeSwitchModels(c);
    return CheckSwitchResistances(c);
  });
  // The lossy lines' check is the last step.
  RegisterCheckStep(CheckStep::TransmissionLines, [](CThread& c, double) {
    if (const int code = CheckTransmissionLineDelays(c)) return code;
    if (const int code = LtraDeviceValues(c)) return code;
    return LtraCheck(c);
  });
  RegisterTemperatureStep(TemperatureStep::LossyLines, [](CThread& c, double) { return LtraPrepare(c); });

  RegisterTemperatureStep(TemperatureStep::Capacitors, [](CThread& c, double T) {
    CapacitorUpdateTemperature(c.families[kFamCapacitor], T);
    return 0;
  });
  RegisterTemperatureStep(TemperatureStep::Inductors, [](CThread& c, double T) {
    InductorUpdateTemperature(c, T);
    return 0;
  });
  RegisterTemperatureStep(TemperatureStep::Resistors, [](CThread& c, double T) {
    ResistorUpdateTemperature(c.families[kFamResistor], T);
    return 0;
  });
  RegisterTemperatureStep(TemperatureStep::Diodes, [](CThread& c, double T) {
    DiodeUpdateTemperature(c, T);
    return 0;
  });
  RegisterTemperatureStep(TemperatureStep::MosfetMultipliers, [](CThread& c, double) {
    MosfetMultipliers(c);
    return 0;
  });
  RegisterTemperatureStep(TemperatureStep::MosfetSpiceLevels,
                          [](CThread& c, double T) { return MosfetTemperature(c, T); });
  RegisterTemperatureStep(TemperatureStep::Bsim1, PrepareBsim1Devices);
  RegisterTemperatureStep(TemperatureStep::Bsim2, PrepareBsim2Devices);
  RegisterTemperatureStep(TemperatureStep::Bsim3, PrepareBsim3Devices);
  RegisterTemperatureStep(TemperatureStep::Igbt, IgbtUpdateTemperature);
  RegisterTemperatureStep(TemperatureStep::SwitchTerms, [](CThread& c, double) {
    UpdateSwitchTerms(c);
    return 0;
  });

  RegisterDevicePreparation({ModelCheck, TemperatureUpdate});

  // The file sources' breakpoints come before the pulse and SPICE sources'.
  InstallWaveSources();
  InstallIndependentSources();
  // Sources whose value reads the circuit (a PWL trigger) follow every
  // Newton iteration of a static solution.
  if (!SolveHooks().reevaluateSources)
    SolveHooks().reevaluateSources = [](CThread& c) { return UpdateSourceValues(c, true); };
  // The expression language's derivative function differentiates here.
  RegisterSymbolicDerivative(
      [](CThread* context, const CRPNHeader& expression, CRPNHeader& out, const void* variable) {
        return SetupDerivative(context, expression, out, variable, expression.mode);
      });
  // Generation derives CHARGE and FLUX values and function-source partials.
  InstallDerivativeServices();
  // Last: the state-record operations join whatever the families registered.
  InstallStateExchanges();
}

}  // namespace orvx
