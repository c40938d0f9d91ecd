#include "devices/capacitor/capacitor.h"
#include "devices/common/preparation.h"
#include "devices/diode/diode.h"
#include "devices/gaasfet/gaasfet.h"
#include "devices/opamp/opamp.h"
#include "devices/poly/poly_source.h"
#include "devices/resistor/resistor.h"
#include "devices/sources/independent_sources.h"
#include "devices/sources/node_pairs.h"
#include "devices/sources/pulse_edges.h"
#include "devices/switches/switch_terms.h"
#include "engine/context/device_preparation.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/solve/solve_types.h"

namespace orvx {
void InstallDeviceFamilies() {
  RegisterFamilyOperations(kFamResistor, {nullptr, ResistorDeclareNodeLinks, ResistorLoad, ResistorSetup});
  RegisterFamilyOperations(kFamCapacitor, {nullptr, nullptr, CapacitorLoad, CapacitorSetup});
  RegisterFamilyOperations(kFamOpamp, {nullptr, nullptr, OpampLoad, OpampSetup});
  RegisterFamilyOperations(kFamDiode, {nullptr, DiodeDeclareNodeLinks, DiodeLoad, DiodeSetup});
  RegisterFamilyOperations(kFamSpicePoly, {nullptr, PolyDeclareNodeLinks, PolyLoad, PolySetup});
  // The engine core loads these families; only their node pairs are ours.
  RegisterFamilyOperations(kFamDependentSource, {nullptr, DependentSourceNodeLinks, nullptr, nullptr});
  for (int family :
       {static_cast<int>(kFamSwitch), static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)})
    RegisterFamilyOperations(family, {nullptr, SwitchNodeLinks, nullptr, nullptr});

  RegisterCheckStep(CheckStep::Opamps, CheckOpamps);
  RegisterCheckStep(CheckStep::DiodeClamps, [](CThread& c, double) {
    ClampDiodeModels(c);
    return 0;
  });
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
    return 0;
  });
  RegisterCheckStep(CheckStep::SwitchResistances,
                    [](CThread& c, double) { return CheckSwitchResistances(c); });

  RegisterTemperatureStep(TemperatureStep::Capacitors, [](CThread& c, double T) {
    CapacitorUpdateTemperature(c.families[kFamCapacitor], T);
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
  RegisterTemperatureStep(TemperatureStep::SwitchTerms, [](CThread& c, double) {
    UpdateSwitchTerms(c);
    return 0;
  });

  RegisterDevicePreparation({ModelCheck, TemperatureUpdate});

  InstallIndependentSources();
  // Sources whose value reads the circuit (a PWL trigger) follow every
  // Newton iteration of a static solution.
  if (!SolveHooks().reevaluateSources)
    SolveHooks().reevaluateSources = [](CThread& c) { return UpdateSourceValues(c, true); };
}

}  // namespace orvx
