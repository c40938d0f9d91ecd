// The Gummel-Poon bipolar family (NPN, PNP and the lateral PNP): its share
// of the model check and the temperature update, node pairs, matrix set-up
// and the load with quasi-saturation, substrate junction and excess phase.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CBipolarRecord;

// Slots of the bipolar model table (62 parameters); from kBjtDeviceTemp on
// the slots are computed by the check and the temperature update.
enum BipolarSlot : int {
  kBjtLevel,
  kBjtIs,
  kBjtBf,
  kBjtNf,
  kBjtVaf,  // inverse forward Early voltage after the check
  kBjtIkf,  // inverse knee current after the check
  kBjtIse,
  kBjtNe,
  kBjtBr,
  kBjtNr,
  kBjtVar,  // inverse reverse Early voltage after the check
  kBjtIkr,  // inverse knee current after the check
  kBjtIsc,
  kBjtNc,
  kBjtNk,
  kBjtIss,
  kBjtNs,
  kBjtRe,  // conductance after the check
  kBjtRb,
  kBjtRbm,
  kBjtIrb,
  kBjtRc,  // conductance after the check
  kBjtCje,
  kBjtVje,
  kBjtMje,
  kBjtCjc,
  kBjtVjc,
  kBjtMjc,
  kBjtXcjc,
  kBjtCjs,
  kBjtVjs,
  kBjtMjs,
  kBjtFc,  // FC*VJE after the check
  kBjtTf,
  kBjtXtf,
  kBjtVtf,  // the exponent factor 1/(1.44 VTF) after the check
  kBjtItf,
  kBjtPtf,  // the excess-phase delay TF*PTF in radians after the check
  kBjtTr,
  kBjtEg,
  kBjtXtb,
  kBjtXti,
  kBjtTre1,
  kBjtTre2,
  kBjtTrb1,
  kBjtTrb2,
  kBjtTrm1,
  kBjtTrm2,
  kBjtTrc1,
  kBjtTrc2,
  kBjtKf,
  kBjtAf,
  kBjtTMeasured,
  kBjtTAbs,
  kBjtTRelGlobal,
  kBjtTRelLocal,
  kBjtRco,
  kBjtQco,
  kBjtGamma,
  kBjtVo,
  kBjtQuasimod,
  kBjtVg,
  kBjtDeviceTemp = 62,  // degrees Celsius
  kBjtVt = 63,          // kT/q at the device temperature
  kBjtBeCoefA = 65,     // base-emitter depletion coefficients
  kBjtBeCoefB = 66,
  kBjtBeCoefC = 67,
  kBjtFcVjc = 68,  // FC*VJC
  kBjtBcCoefA = 69,
  kBjtBcCoefB = 70,
  kBjtBcCoefC = 71,
  kBjtBeVcrit = 72,
  kBjtBcVcrit = 73,
  kBjtSlotCount = 74
};

// Model check steps for the models of one type (NPN, PNP or LPNP).
void ClampBipolarModels(LoadContext& context, int modelType);
void MultiplyBipolarLeakage(LoadContext& context, int modelType);
void ConvertBipolarModels(LoadContext& context, int modelType);
// Temperature update of the models of one type, then of every device.
void BipolarModelTemperature(LoadContext& context, int modelType, double T);
void BipolarDeviceTemperature(LoadContext& context);

// Family operations.
void BipolarDeclareNodeLinks(CDeviceHeader& header, int pass);
int BipolarSetup(CDeviceHeader& header);
int BipolarLoad(CDeviceHeader& header);
// The small-signal routines: flag 0 stamps every device at the point's
// omega, flag 1 fills its currents and complex power from the solution;
// the noise routine adds the devices' noise sources at frequency f.
int BipolarAC(SmallSignalContext& context, int flag);
int BipolarNoise(SmallSignalContext& context, double f);
// Matrix elements one device uses (the stamp table's rows that apply).
int BipolarElementCount(const CBipolarRecord& device);
// The device values of the family's convergence-failure lines, added to
// the context's failure report.
extern const FamilyFailureValues kBipolarFailureValues;

// The operating-point listing of the family's devices of one model type.
void ListBipolars(LoadContext& context, OperatingPointListing& listing, int type);

}  // namespace orvx
