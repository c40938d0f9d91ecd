// The JFET family (NJF and PJF): its share of the model check and the
// temperature update, node pairs, matrix set-up and the load with gate
// recombination current and impact ionization.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;

// Slots of the JFET model table (25 parameters); from kJfDeviceTemp on
// the slots are computed.
enum JfetSlot : int {
  kJfVto,
  kJfBeta,
  kJfLambda,
  kJfIs,
  kJfRd,  // conductance after the check
  kJfRs,  // conductance after the check
  kJfCgd,
  kJfCgs,
  kJfM,
  kJfPb,
  kJfFc,  // FC*PB after the check
  kJfVtotc,
  kJfBetatce,
  kJfXti,
  kJfKf,
  kJfAf,
  kJfTMeasured,
  kJfTAbs,
  kJfTRelGlobal,
  kJfTRelLocal,
  kJfIsr,
  kJfNr,
  kJfN,
  kJfAlpha,
  kJfVk,
  kJfDeviceTemp,  // 25: degrees Celsius
  kJfVt,          // 26: kT/q at the device temperature
  kJfCoefA,       // 27..29: depletion coefficients
  kJfCoefB,
  kJfCoefC,
  kJfVcrit,  // 30: critical voltage of the gate junctions
  kJfSlotCount
};

// The model-type rows of the JFET table.
inline constexpr int kModelTypeNjf = 4;
inline constexpr int kModelTypePjf = 17;

// The band gap the JFET saturation current's temperature factor uses (eV).
inline constexpr double kJfetBandGap = 1.11;

void ClampJfetModels(LoadContext& context, int modelType);
void ConvertJfetModels(LoadContext& context, int modelType);
void JfetModelTemperature(LoadContext& context, int modelType, double T);
void JfetDeviceTemperature(LoadContext& context);

void JfetDeclareNodeLinks(CDeviceHeader& header, int pass);
int JfetSetup(CDeviceHeader& header);
int JfetLoad(CDeviceHeader& header);
// The small-signal routines: flag 0 stamps every device at the point's
// omega, flag 1 fills its currents and complex power from the solution;
// the noise routine adds the devices' noise sources at frequency f.
int JfetAC(SmallSignalContext& context, int flag);
int JfetNoise(SmallSignalContext& context, double f);
extern const FamilyFailureValues kJfetFailureValues;

// The operating-point listing of the family's devices of one model type.
void ListJfets(LoadContext& context, OperatingPointListing& listing, int type);

}  // namespace orvx
