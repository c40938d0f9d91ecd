// The Resistor family: set-up of four elements per resistor, the load with
// value expressions, temperature factor and RMIN limits, the temperature
// update from the RES model, the AC stamps and the thermal noise.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CDeviceHeader;
class CDevice;
class CThread;
struct LoadContext;
class OperatingPointListing;

// Slots of the RES model.
enum ResistorSlot : int {
  kResR = 0,
  kResTc1,
  kResTc2,
  kResTce,
  kResNm,
  kResTMeasured,
  kResTAbs,
  kResTRelGlobal,
  kResTRelLocal,
  kResCp,
  kResLs
};

int ResistorSetup(CDeviceHeader& header);
void ResistorDeclareNodeLinks(CDeviceHeader& header, int pass);
int ResistorLoad(CDeviceHeader& header);
void ResistorUpdateTemperature(CDeviceHeader& header, double T);
// Flag 0 stamps the conductances at the point's omega, flag 1 adds each
// resistor's complex power to the point's totals.
int ResistorAC(SmallSignalContext& context, int flag);
int ResistorNoise(SmallSignalContext& context, double f);

// Messages 13398 (|TC1| > 0.1) and 13399 (|TC2| > 0.001) for a resistor,
// capacitor or inductor record, while the warning switch is on.
void WarnTemperatureCoefficients(LoadContext& context, CDevice* record);
void SetTemperatureCoefficientWarning(bool on);

// Points resistors and capacitors at the LS, CP, RP and RS devices
// generation made for them (found by owner and name).
void LinkPassiveParasitics(LoadContext& context);

// The operating-point listing of the family's devices.
void ListResistors(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
