// The diode family: its share of the model check (clamps, depletion
// coefficients, the breakdown voltage of level-1 models), the temperature
// update of its models, matrix set-up, node pairs and load.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CDiodeRecord;
struct ModelRecord;

enum DiodeSlot : int {
  kDioLevel = 0,
  kDioIs,
  kDioN,
  kDioIsr,
  kDioNr,
  kDioIkf,
  kDioBv,
  kDioIbv,
  kDioNbv,
  kDioIbvl,
  kDioNbvl,
  kDioRs,
  kDioTt,
  kDioCjo,
  kDioVj,
  kDioM,
  kDioFc,
  kDioEg,
  kDioXti,
  kDioTikf,
  kDioTbv1,
  kDioTbv2,
  kDioTrs1,
  kDioTrs2,
  kDioKf,
  kDioAf,
  kDioRl,
  kDioTMeasured,
  kDioTAbs,
  kDioTRelGlobal,
  kDioTRelLocal,
  kDioDeviceTemp,  // derived: device temperature (degrees Celsius)
  kDioVt,          // derived: thermal voltage at the device temperature
  kDioCoefA,       // derived: depletion-charge coefficients
  kDioCoefB,
  kDioCoefC,
  kDioVcrit,  // derived: critical voltage of the junction
  kDioValueCount
};

// Clamps of every diode model (no result code).
void ClampDiodeModels(LoadContext& context);
// Depletion coefficients and breakdown of every diode model.
void PrepareDiodeModels(LoadContext& context);
// The breakdown rule for one model; returns the passes the iteration took.
int DiodeBreakdown(LoadContext& context, ModelRecord& model);

// Brings every diode model of the run to its device temperature (T: the
// circuit temperature in degrees Celsius); devices with an area or
// multiplicity of 0 or less get 1.
void DiodeUpdateTemperature(LoadContext& context, double T);
// area/RS of the device's model, 0 without a series resistance.
double DiodeSeriesConductance(const CDiodeRecord& diode);
// The same from a checked model's values (inline: the load asks for every
// device at every iteration).
inline double DiodeSeriesConductanceOf(const double* modelValues, double area) {
  const double rs = modelValues[kDioRs];
  return rs != 0 ? area / rs : 0;
}
// The family operations.
void DiodeDeclareNodeLinks(CDeviceHeader& header, int pass);
int DiodeSetup(CDeviceHeader& header);
int DiodeLoad(CDeviceHeader& header);
// The small-signal routines: flag 0 stamps every device at the point's
// omega, flag 1 fills its currents and complex power from the solution;
// the noise routine adds the devices' noise sources at frequency f.
int DiodeAC(SmallSignalContext& context, int flag);
int DiodeNoise(SmallSignalContext& context, double f);

// The operating-point listing of the family's devices.
void ListDiodes(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
