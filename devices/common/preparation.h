// The model check and the temperature update of a context: both walk the
// families in a fixed order and stop at the first step that fails. Every
// step is a slot; the families of this layer fill theirs when the device
// layer is installed, families built later register into the remaining
// slots (an empty slot does nothing).
#pragma once

namespace orvx {

class CThread;

// Model check steps, in the order they run. Steps marked "may fail" stop
// the check with their code; the others' codes are ignored.
enum class CheckStep : int {
  Opamps,          // may fail
  MosfetProcessN,  // may fail
  MosfetProcessP,  // may fail
  DiodeClamps,
  BipolarClampsNpn,
  BipolarClampsPnp,
  BipolarClampsLpnp,
  JfetClampsNjf,
  JfetClampsPjf,
  GaAsFetClamps,
  MosfetClampsN,
  MosfetClampsP,
  BipolarMultiplesNpn,
  BipolarMultiplesPnp,
  BipolarMultiplesLpnp,
  DiodeCoefficients,
  BipolarConductancesNpn,
  BipolarConductancesPnp,
  BipolarConductancesLpnp,
  JfetConductancesNjf,
  JfetConductancesPjf,
  PulseModels,  // may fail
  SpicePulses,
  GaAsFetConductances,
  MosfetConversionsN,
  MosfetConversionsP,
  MosfetInstanceDefaults,
  BsimChecks,
  Bsim4Checks,  // may fail
  EkvPreparation,
  SwitchResistances,  // may fail
  TransmissionLines,  // may fail; its code is the check's
  Count
};

// Temperature update steps, in order.
enum class TemperatureStep : int {
  Capacitors,
  Inductors,
  Resistors,
  Diodes,
  Juncap4,
  Juncap200,
  BipolarModelsNpn,
  BipolarModelsPnp,
  BipolarModelsLpnp,
  BipolarDevices,
  Mextram,
  Modella,
  JfetModelsNjf,
  JfetModelsPjf,
  JfetDevices,
  GaAsFets,
  MosfetMultipliers,
  MosfetSpiceLevels,  // may fail
  Bsim1,
  Bsim2,
  Bsim3,
  Bsim4,
  Ekv,  // each may fail
  KitMos11,
  KitMos20,
  KitMos31,
  KitMos40,
  KitPsp,
  KitPspNqs,
  LossyLines,
  SwitchTerms,
  Igbt,
  KitInstances,
  Count
};

using PreparationStep = int (*)(CThread& context, double T);
void RegisterCheckStep(CheckStep step, PreparationStep body);
void RegisterTemperatureStep(TemperatureStep step, PreparationStep body);
bool CheckStepMayFail(CheckStep step);
bool TemperatureStepMayFail(TemperatureStep step);

// The two drivers (CThread::modchk and CThread::tmpupd once installed).
int ModelCheck(CThread& context, double T);
int TemperatureUpdate(CThread& context, double* T);

// Registers this layer's families with the engine's family table, their
// preparation steps, and the drivers with the engine.
void InstallDeviceFamilies();

}  // namespace orvx
