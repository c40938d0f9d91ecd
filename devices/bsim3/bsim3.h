// The BSIM3 (version 3.3) MOSFET family: matrix set-up and the load with
// its bias, limiting, bypass and convergence frame, the channel current and
// conductances, the charges and capacitances with the non-quasi-static
// model, the stamps, terminal currents and power, and the device
// preparation of the temperature update (geometry, binning, temperature,
// derived values).
#pragma once

#include <cstddef>

namespace orvx {

struct LoadContext;

struct SmallSignalContext;

class CDeviceHeader;
class CMosfetRecord;
class CThread;

// Constants of the published model: the exponent threshold with the
// exponentials at its two ends, and the silicon permittivity.
inline constexpr double kB3ExpThreshold = 34.0;
inline constexpr double kB3MinExp = 1.713908431e-15;
inline constexpr double kB3MaxExp = 5.834617425e14;
inline constexpr double kB3EpsSi = 1.03594e-10;

// Model value slots the load reads (resolved by name once).
struct Bsim3ModelSlots {
  int rds, nj, pb, pbsw, pbswg, mj, mjsw, mjswg, tt, tMeasured, mobmod, capmod, ijth, xpart, tox, vth0m;
  // Binned (per-device) values.
  int dvt0, dvt1, dvt2, dvt0w, dvt1w, dvt2w, nlx, kt1, kt1l, kt2, k1, k2, k3, k3b, w0, eta0, etab, nfactor,
      cdsc, cdscb, cdscd, cit, ngate, voff, dwg, dwb, prwg, prwb, a0, ags, b0, b1, xj, keta, ua, ub, uc, a1,
      a2, delta, pclm, pdiblb, pvag, pscbe1, pscbe2, alpha0, alpha1, beta0, noff, voffcv, acde, moin, cgdl,
      cgsl, ckappa, vfbcv;
};
const Bsim3ModelSlots& Bsim3Slots();

// Derived model slots after the 421 parameters.
inline constexpr std::size_t kB3ModelType = 421, kB3ModelCelsius = 422, kB3ModelFactor1 = 423,
                             kB3ModelCox = 424, kB3ModelVtm = 425, kB3ModelValueCount = 426;

// Oriented bias of the channel (drain and source exchanged in reverse mode).
struct Bsim3Bias {
  double vds, vgs, vbs;
};

// What the channel evaluation gives: the stored outputs and the
// intermediate values the charge models build on.
struct Bsim3Channel {
  double ids = 0, gm = 0, gds = 0, gmbs = 0;
  double isub = 0, gbg = 0, gbd = 0, gbb = 0;
  double vth = 0, dVth_dVb = 0, dVth_dVd = 0;
  double vgsEff = 0, dVgsEff_dVg = 1;
  double vbseff = 0, dVbseff_dVb = 1;
  double phis = 0, dPhis_dVb = 0, sqrtPhis = 0, dSqrtPhis_dVb = 0;
  double n = 1, dn_dVb = 0, dn_dVd = 0;
  double vgst = 0;
  double abulk0 = 1, dAbulk0_dVb = 0, abulk = 1;
  double vgsteff = 0, vdsat = 0, vdseff = 0, ueff = 0, rds = 0, thetavth = 0, abovVgst2Vtm = 0;
};

// The channel at the oriented bias.
void EvaluateBsim3Channel(const CMosfetRecord& q, const double* model, const Bsim3Bias& bias,
                          Bsim3Channel* out);

// Intrinsic charges and the nine capacitances of one capacitance model
// (CAPMOD 0-3) at the oriented bias; the inversion charge in *qinv.
struct Bsim3Charges {
  double qgate = 0, qbulk = 0, qdrn = 0, qinv = 0;
  double cggb = 0, cgdb = 0, cgsb = 0, cbgb = 0, cbdb = 0, cbsb = 0, cdgb = 0, cddb = 0, cdsb = 0;
};
void EvaluateBsim3Charges(const CMosfetRecord& q, const double* model, const Bsim3Bias& bias,
                          const Bsim3Channel& c, Bsim3Charges* out);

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

// Family operations. The node pairs are the MOSFET's, and the charge node
// of a device with S'.
void Bsim3DeclareNodeLinks(CDeviceHeader& header, int pass);
int Bsim3Setup(CDeviceHeader& header);
int Bsim3Load(CDeviceHeader& header);
// The small-signal routines: flag 0 stamps every device at the point's
// omega, flag 1 fills its currents and complex power from the solution;
// the noise routine adds the devices' noise sources at frequency f.
int Bsim3AC(SmallSignalContext& context, int flag);
int Bsim3Noise(SmallSignalContext& context, double f);
// 0 or 15055 after reporting (the run does not start).
int PrepareBsim3Devices(LoadContext& context, double T);

}  // namespace orvx
