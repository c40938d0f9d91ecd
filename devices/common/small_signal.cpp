#include "devices/common/small_signal.h"

#include "engine/analysis/ac/ac_system.h"
#include "engine/analysis/ac/noise.h"
#include "engine/devices/family_table.h"

namespace orvx {

void InstallSmallSignalRoutines() {
  RegisterACRoutine(kFamDiode, DiodeAC);
  RegisterACRoutine(kFamBipolar, BipolarAC);
  RegisterACRoutine(kFamJfet, JfetAC);
  RegisterACRoutine(kFamGaAsFet, GaAsFetAC);
  RegisterACRoutine(kFamMosfet, MosfetAC);
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
  RegisterACRoutine(kFamSineSource, SineSourcesAC);
  RegisterACRoutine(kFamPulseSource, PulseSourcesAC);
  RegisterACRoutine(kFamTransmissionLine, TransmissionLineAC);
  RegisterACRoutine(kFamDependentSource, DependentSourcesAC);
  RegisterACRoutine(kFamSpicePoly, SpicePolyAC);

  RegisterNoiseRoutine(kFamResistor, ResistorNoise);
  RegisterNoiseRoutine(kFamSwitch, SwitchNoise);
  RegisterNoiseRoutine(kFamSDevice, SDeviceNoise);
  RegisterNoiseRoutine(kFamWDevice, WDeviceNoise);
  RegisterNoiseRoutine(kFamDiode, DiodeNoise);
  RegisterNoiseRoutine(kFamBipolar, BipolarNoise);
  RegisterNoiseRoutine(kFamMosfet, MosfetNoise);
  RegisterNoiseRoutine(kFamJfet, JfetNoise);
  RegisterNoiseRoutine(kFamGaAsFet, GaAsFetNoise);
  InstallNoiseAnalysis();
}

}  // namespace orvx
