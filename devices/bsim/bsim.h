// Device preparation of the BSIM1, BSIM2 and BSIM3 MOSFETs in the
// temperature update: effective geometry, binned (size-dependent)
// parameters, and for BSIM3 the version default, defaults of the
// threshold parameters and the parameter check.
#pragma once

namespace orvx {

class CThread;

inline constexpr int kMsgWeffNotPositive = 14548;
inline constexpr int kMsgLeffNotPositive = 14549;
inline constexpr int kMsgLeffCvNotPositive = 14550;
inline constexpr int kMsgWeffCvNotPositive = 14551;

// Values each BSIM2 device derives from its size-dependent set (the
// `derived` vector of the record); the sidewall junction potential at the
// device temperature is kept for BSIM1 devices too.
// After them, for both families, the values of the last accepted time
// point that a predicted step starts from: the drain and junction currents,
// the conductances (cd, cbs, cbd, gm, gds, gmbs, gbd, gbs) and the nine
// intrinsic capacitances.
enum Bsim2Derived {
  kB2CoxWL,
  kB2SqrtPhi,
  kB2Phis3,
  kB2Arg,
  kB12SidewallPotential,
  kB12Accepted,
  kB2DerivedCount = kB12Accepted + 17
};

// Values each BSIM3 device derives: the junction values of its model at the
// device temperature, then the size- and temperature-dependent terms the
// loader uses.
enum Bsim3Derived {
  kB3JsT,   // saturation current density
  kB3JswT,  // sidewall saturation current density
  kB3CjT,   // bottom, sidewall and gate-sidewall capacitances
  kB3CjswT,
  kB3CjswgT,
  kB3PhiB,  // bottom, sidewall and gate-sidewall potentials
  kB3PhiBsw,
  kB3PhiBswg,
  kB3Vtm,  // thermal voltage at the device temperature
  kB3AbulkCvFactor,
  kB3U0Temp,  // mobility and saturation velocity at the device temperature
  kB3VsatTemp,
  kB3Rds0,
  kB3Tconst,
  kB3Phi,
  kB3SqrtPhi,
  kB3Phis3,
  kB3Xdep0,
  kB3SqrtXdep0,
  kB3Litl,
  kB3Vbi,
  kB3Cdep0,
  kB3Ldeb,
  kB3Vbsc,
  kB3Vfb,
  kB3Vth0,
  kB3K1ox,
  kB3K2ox,
  kB3Theta0vb0,
  kB3ThetaRout,
  kB3Vfbzb,
  kB3DerivedCount
};

// Slot of a BSIM3 parameter by name (-1 when the table has none).
int Bsim3Slot(const char* name);

// The model check's defaults of the BSIM1, BSIM2 and BSIM3 devices, before
// their temperature update: the card's series and shunt resistances (RDS,
// RG, RD, RS, RB, RSH) become the conductances the devices use (from the
// values as given, so a second check gives the same), never above 1/RMIN;
// an instance's NRG or NRB that is not a number becomes 0. BSIM1 and BSIM2:
// a TOX not given or 0 and an IS or JS not above 0 take their defaults.
// BSIM3: the model's NQSMOD and ACNQSMOD selectors are made 0 or 1 and
// reach the instances that do not set their own.
void BsimModelDefaults(CThread& context);

// Each returns 0 or 15055 after reporting (the run does not start).
int PrepareBsim1Devices(CThread& context, double T);
int PrepareBsim2Devices(CThread& context, double T);
int PrepareBsim3Devices(CThread& context, double T);

}  // namespace orvx
