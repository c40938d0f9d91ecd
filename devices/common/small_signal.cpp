#include "devices/common/small_signal.h"

#include "devices/bsim/bsim12.h"
#include "engine/analysis/ac/ac_system.h"
#include "engine/analysis/ac/noise.h"
#include "engine/devices/family_table.h"

namespace orvx {

namespace {
template <class Entries>
int StampAll(CThread& context, const Entries& entries) {
  for (const StampEntry& e : entries)
    if (const int code =
            e.part == 'R' ? StampReal(context, e.row, e.col, e.x) : StampImag(context, e.row, e.col, e.x))
      return code;
  return 0;
}
}  // namespace

int StampEntries(CThread& context, std::initializer_list<StampEntry> entries) {
  return StampAll(context, entries);
}
int StampEntries(CThread& context, const std::vector<StampEntry>& entries) { return StampAll(context, entries); }

void InstallSmallSignalRoutines() {
  RegisterACRoutine(kFamDiode, DiodeAC);
  RegisterACRoutine(kFamBipolar, BipolarAC);
  RegisterACRoutine(kFamJfet, JfetAC);
  RegisterACRoutine(kFamGaAsFet, GaAsFetAC);
  RegisterACRoutine(kFamMosfet, MosfetAC);
  RegisterACRoutine(kFamBsim1, Bsim1AC);
  RegisterACRoutine(kFamBsim2, Bsim2AC);
  RegisterACRoutine(kFamBsim3, Bsim3AC);
  RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
  RegisterACRoutine(kFamSineSource, SineSourcesAC);
  RegisterACRoutine(kFamPulseSource, PulseSourcesAC);
  RegisterACRoutine(kFamTransmissionLine, TransmissionLineAC);
  RegisterACRoutine(kFamDependentSource, DependentSourcesAC);
  RegisterACRoutine(kFamSpicePoly, SpicePolyAC);
  RegisterACRoutine(kFamOpamp, OpampsAC);
  RegisterACRoutine(kFamNPort, NPortsAC);
  RegisterACRoutine(kFamFunctionSource, FunctionSourcesAC);

  RegisterNoiseRoutine(kFamResistor, ResistorNoise);
  RegisterNoiseRoutine(kFamSwitch, SwitchNoise);
  RegisterNoiseRoutine(kFamSDevice, SDeviceNoise);
  RegisterNoiseRoutine(kFamWDevice, WDeviceNoise);
  RegisterNoiseRoutine(kFamDiode, DiodeNoise);
  RegisterNoiseRoutine(kFamBipolar, BipolarNoise);
  RegisterNoiseRoutine(kFamMosfet, MosfetNoise);
  RegisterNoiseRoutine(kFamBsim1, Bsim1Noise);
  RegisterNoiseRoutine(kFamBsim2, Bsim2Noise);
  RegisterNoiseRoutine(kFamBsim3, Bsim3Noise);
  RegisterNoiseRoutine(kFamJfet, JfetNoise);
  RegisterNoiseRoutine(kFamGaAsFet, GaAsFetNoise);
  RegisterNoiseRoutine(kFamFunctionSource, FunctionSourceNoise);
  InstallNoiseAnalysis();
}

}  // namespace orvx
