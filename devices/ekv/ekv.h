// The EKV MOSFET family: the model check (the model's missing parameters,
// the device's instance defaults and geometry, and for a new device the
// internal nodes behind its series resistances), the model evaluation, the
// temperature update with the area calculation, the family operations and
// the small-signal routines.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDevice;
class CEkvRecord;
class CDeviceHeader;
struct ModelRecord;

// Slots of the EKV model table.
enum EkvSlot : int {
  kEkvLevel,
  kEkvTnom,
  kEkvVto,
  kEkvKp,
  kEkvGamma,
  kEkvPhi,
  kEkvCox,
  kEkvXj,
  kEkvTheta,
  kEkvUcrit,
  kEkvDw,
  kEkvDl,
  kEkvLambda,
  kEkvWeta,
  kEkvLeta,
  kEkvIba,
  kEkvIbb,
  kEkvIbn,
  kEkvTcv,
  kEkvBex,
  kEkvUcex,
  kEkvIbbt,
  kEkvSatlim,
  kEkvKf,
  kEkvAf,
  kEkvIs,
  kEkvJs,
  kEkvJsw,
  kEkvEmission,
  kEkvCbd,
  kEkvCbs,
  kEkvCj,
  kEkvCjsw,
  kEkvMj,
  kEkvMjsw,
  kEkvFc,
  kEkvPb,
  kEkvPbsw,
  kEkvTt,
  kEkvCgso,
  kEkvCgdo,
  kEkvCgbo,
  kEkvRd,
  kEkvRs,
  kEkvRsh,
  kEkvRsc,
  kEkvRdc,
  kEkvXti,
  kEkvTr1,
  kEkvTr2,
  kEkvNlevel,
  kEkvEkvint,
  kEkvQ0,
  kEkvLk,
  kEkvE0,
  kEkvTMeasured,
  kEkvTAbs,
  kEkvTRelGlobal,
  kEkvTRelLocal,
  kEkvScalm,
  kEkvXqc,
  kEkvTox,
  kEkvNsub,
  kEkvUo,
  kEkvVfb,
  kEkvAvto,
  kEkvAgamma,
  kEkvAkp,
  kEkvEkvdyn,
  kEkvVmax,
  kEkvHdif,
  kEkvLdif,
  kEkvRg,
  kEkvRgsh,
  kEkvRb,
  kEkvRbsh,
  kEkvNlev,
  kEkvGdsnoi,
  kEkvLd,
  kEkvAcm,
  kEkvUpdate,
  kEkvWmlt,
  kEkvCjgate,
  kEkvModelL,
  kEkvModelW,
  kEkvPolarity,      // computed: +1 N-channel, -1 P-channel
  kEkvModelCelsius,  // computed: the model temperature in degrees Celsius
  kEkvSlotCount
};

// ---- model evaluation (normal-mode frame, vds >= 0)

// The interpolation of the normalised current: i = y(1 + y) (EKVINT 0) or
// the simple form (EKVINT 1), its square root and its derivative di/dv.
struct EkvInterpolation {
  double i = 0, sqrtI = 0, y = 0;
};
EkvInterpolation EkvInterpolate(double v, int ekvint);

// The static model: drain current with the impact-ionisation current,
// its conductances, von and vdsat.
struct EkvStatic {
  double cdrain = 0, isub = 0, gm = 0, gds = 0, gms = 0, gmbs = 0, von = 0, vdsat = 0;
};
// Stores the result and the intermediate values in the record as well.
EkvStatic EvaluateEkv(CEkvRecord& device, double vds, double vbs, double vgs);
// The intrinsic gate capacitances at the bias of the last evaluation.
void EkvCapacitances(const CEkvRecord& device, double vds, double vbs, double* capgs, double* capgd,
                     double* capgb);

// ---- temperature update and area calculation

// sqrt(|x|).
double SqrtAbs(double x);
// The model temperature (model slot 86, degrees Celsius) and the device
// temperature (kelvin) at run temperature T (degrees Celsius).
void EkvDeviceTemperature(LoadContext& context, CEkvRecord& device, double T);
// Per device: temperature values, junctions, resistances, conductances;
// 15055 after a report when an effective length or width is not positive.
int EkvUpdateTemperature(LoadContext& context, double T);
// The diffusion defaults of LD and DL on the model's working values, then
// the device's RS, RD, RSH, RSC and RDC at T (kelvin).
void UpdateEkvResistances(ModelRecord& model, CEkvRecord& device, double T);
// Side 0 drain, 1 source: sidewall and bottom capacitances; stores the
// side's area and perimeter.
void AcmJunctionCapacitances(int side, const ModelRecord& model, CEkvRecord& device, double* sidewall,
                             double* bottom);
double AcmSaturationCurrent(const ModelRecord& model, const CEkvRecord& device, double perimeter,
                            bool perimeterGiven, double area, bool areaGiven);
// R and RC at T; 0 for no resistance.
double AcmSeriesResistance(ModelRecord& model, CEkvRecord& device, double R, double squares,
                           bool squaresGiven, double RC, double T);
double AcmDrainResistance(ModelRecord& model, CEkvRecord& device, double T);
double AcmSourceResistance(ModelRecord& model, CEkvRecord& device, double T);

// ---- family operations
int EkvSetup(CDeviceHeader& header);
void EkvDeclareNodeLinks(CDeviceHeader& header, int pass);
int EkvLoad(CDeviceHeader& header);
void EkvAdvanceStates(LoadContext& context, CDeviceHeader& header);
// The small-signal stamp of every device at the point's omega (flag 1:
// nothing) and the devices' noise sources at frequency f.
int EkvAC(SmallSignalContext& context, int flag);
int EkvNoise(SmallSignalContext& context, double f);

// Completes model and device; with createNodes set also makes the internal
// nodes. T is the run temperature in degrees Celsius. 0 or the first
// node-creation error.
int PrepareEkvDevice(CThread& context, CEkvRecord& device, bool createNodes, double T);
// The model check's step: every EKV device again, without nodes.
void PrepareEkvDevices(CThread& context, double T);
// The generation seam: a new EKV device at the context's temperature.
int PrepareNewEkvDevice(CThread& context, CDevice* device);

// The operating-point listing of the family's devices of one model type.
void ListEkvs(LoadContext& context, OperatingPointListing& listing, int type);

}  // namespace orvx
