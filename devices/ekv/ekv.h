// Preparation of the EKV MOSFETs: the model's missing parameters, the
// device's instance defaults and geometry, and (for a new device) the
// internal nodes behind its series resistances.
#pragma once

namespace orvx {

class CThread;
class CDevice;
class CEkvRecord;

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
  kEkvPolarity,  // computed: +1 N-channel, -1 P-channel
  kEkvSlotCount
};

// The series resistance of the drain (or source) at the device
// temperature. The EKV equations replace the default (RD + RDC, RS + RSC).
using EkvSeriesResistance = double (*)(const CEkvRecord& device, const double* model, bool drain);
void SetEkvSeriesResistance(EkvSeriesResistance resistance);

// Completes model and device; with createNodes set also makes the internal
// nodes. T is the run temperature in degrees Celsius. 0 or the first
// node-creation error.
int PrepareEkvDevice(CThread& context, CEkvRecord& device, bool createNodes, double T);
// The model check's step: every EKV device again, without nodes.
void PrepareEkvDevices(CThread& context, double T);
// The generation seam: a new EKV device at the context's temperature.
int PrepareNewEkvDevice(CThread& context, CDevice* device);

}  // namespace orvx
