// The IGBT family (model type NIGBT): an n-channel MOSFET driving the base
// of a wide-base PNP transistor with a conductivity-modulated base, the
// avalanche multiplication of the base-collector junction and six charges.
// Its share of the temperature update, node pairs, matrix set-up, the
// load, the history of accepted points, the truncation-error step and the
// small-signal analysis.
#pragma once

#include "engine/devices/igbt_fields.h"

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CIgbtRecord;

// Slots of the NIGBT model table (21 parameters).
enum IgbtSlot : int {
  kIgbtAgd,
  kIgbtArea,
  kIgbtBvf,
  kIgbtBvn,
  kIgbtCgs,
  kIgbtCoxd,
  kIgbtJsne,
  kIgbtKf,
  kIgbtKp,
  kIgbtMun,
  kIgbtMup,
  kIgbtNb,
  kIgbtTau,
  kIgbtTheta,
  kIgbtVt,
  kIgbtVtd,
  kIgbtWb,
  kIgbtTMeasured,
  kIgbtTAbs,
  kIgbtTRelGlobal,
  kIgbtTRelLocal,
  kIgbtSlotCount
};

inline constexpr int kModelTypeNigbt = 43;

// Constants of the model equations.
inline constexpr double kIgbtSiliconPermittivity = 1.0359431399069999e-10 * 0.01;  // F/cm
inline constexpr double kIgbtIntrinsicSquared = 2.1025e20;  // ni^2 of the emitter-edge equation
inline constexpr double kIgbtCriticalVoltage = 0.55;
inline constexpr double kIgbtDefaultDoping = 2e14;
// Message of a base doping that is not positive.
inline constexpr int kMsgIgbtDoping = 14086;

// The state slots of a device, counted from its first state.
enum IgbtCharges : int { kIgbtQgs, kIgbtQds, kIgbtQgd, kIgbtQb, kIgbtQcer, kIgbtQmult, kIgbtChargeCount };

// The constants of one device at the device temperature T (degrees
// Celsius), from the model's values with the instance's overrides.
IgbtConstants IgbtDeviceConstants(const double* model, const CIgbtRecord& device, double T);

// The static model at the four controlling voltages: currents and their
// partial derivatives by (vgs, vds, veb, vae), and what the charges need.
struct IgbtDerivative {
  double v = 0;
  double d[4] = {0, 0, 0, 0};  // by vgs, vds, veb, vae
};
struct IgbtStaticResult {
  IgbtDerivative imos, ibss, icss, imult, it;
  IgbtDerivative charge;      // Q, the base charge
  IgbtDerivative width;       // W, the undepleted base width
  double multiplication = 1;  // M
  bool innerFailed = false;   // the emitter-edge density did not converge
};
IgbtStaticResult IgbtStaticModel(const double* model, const IgbtConstants& k, double vgs, double vds,
                                 double veb, double vae, int iterationLimit);

// Temperature update of every IGBT (message 14086 for a base doping that is
// not positive).
int IgbtUpdateTemperature(LoadContext& context, double T);

void IgbtDeclareNodeLinks(CDeviceHeader& header, int pass);
int IgbtSetup(CDeviceHeader& header);
int IgbtLoad(CDeviceHeader& header);
// After an accepted point: each device's Ccer becomes its last point's.
void IgbtShiftHistory(LoadContext& context, CDeviceHeader& header);
// The truncation-error step of the six charges (Qcer at TRTOL 1).
double IgbtTruncation(LoadContext& context, CDeviceHeader& header, double running);
// The small-signal routine: flag 0 stamps every device at the point's
// omega, flag 1 fills its terminal currents and complex power from the
// solution. 0 or the first stamp failure.
int IgbtAC(SmallSignalContext& context, int flag);

// The operating-point listing of the family's devices.
void ListIgbts(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
