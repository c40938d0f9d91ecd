// The noise sources of a BSIM4 device: thermal noise of the series, gate
// and body resistances, the channel thermal noise by TNOIMOD, the flicker
// noise by FNOIMOD and the shot noise of the gate tunnelling currents,
// each a current source between two nodes. Only the uncorrelated channel
// part of TNOIMOD 2 is produced.
#include <algorithm>
#include <cmath>

#include "catalog/bsim4_rows.h"
#include "core/math/guarded_math.h"
#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

using namespace b4row;
using b4const::kB4Boltzmann;
using b4const::kB4Charge;

namespace {

// Which body resistances a device has: 5 (all five), 3 (internal bulk to
// both body nodes and to bulk) or 1 (internal bulk to bulk).
int BodyNoiseMode(const CBSim4Device& d) {
  if (d.rbodyMod == 1) return 5;
  const ModelRecord& m = *d.model;
  if (!(m.Given(RBPS0) && m.Given(RBPD0))) return 1;
  return (m.Given(RBSBX0) || m.Given(RBSBY0)) && (m.Given(RBDBX0) || m.Given(RBDBY0)) ? 5 : 3;
}

double Root(double power) { return power > 0 ? std::sqrt(power) : 0.0; }

}  // namespace

double BSIM4FlickerNoise(double vds, const CBSim4Device& d, double f, double T) {
  const double* m = d.model->ModelValues.data();
  const Bsim4Evaluation& e = d.eval;
  const double cd = std::fabs(e.cd), cox = m[kB4ModelCoxe];
  const double leff = d.leff - 2 * m[LINTNOI], leffSq = leff * leff;
  const double nstar = d.nstar, litl = d.size.litl;
  double delClm = 0;
  if (m[EM] > 0) {
    const double esat = 2 * d.vsattemp / e.ueff;
    const double t0 = ((vds - e.Vdseff) / litl + m[EM]) / esat;
    delClm = std::max(0.0, litl * std::log(std::max(t0, 1e-38)));
  }
  const double effFreq = std::pow(f, m[EF]);
  const double A = m[NOIA], B = m[NOIB], C = m[NOIC];
  const double n0 = cox * e.Vgsteff / kB4Charge;
  const double nl = cox * e.Vgsteff * (1 - e.AbovVgst2Vtm * e.Vdseff) / kB4Charge;
  const double t1 = kB4Charge * kB4Charge * kB4Boltzmann * cd * T * e.ueff;
  const double t2 = 1e10 * effFreq * e.Abulk * cox * leffSq;
  const double t3 = A * std::log(std::max((n0 + nstar) / (nl + nstar), 1e-38));
  const double t4 = B * (n0 - nl);
  const double t5 = C * 0.5 * (n0 * n0 - nl * nl);
  const double t6 = kB4Boltzmann * T * cd * cd;
  const double t7 = 1e10 * effFreq * leffSq * d.weff * d.size.nf;
  const double t8 = A + B * nl + C * nl * nl;
  const double t9 = (nl + nstar) * (nl + nstar);
  return t1 / t2 * (t3 + t4 + t5) + t6 / t7 * delClm * t8 / t9;
}

void BSIM4noise(SmallSignalContext& context, CBSim4Device& d, double f, double T) {
  const double* m = d.model->ModelValues.data();
  const Bsim4Evaluation& e = d.eval;
  auto& nodes = d;
  const int ge = nodes.gNodeExt(), dn = nodes.dNode(), sn = nodes.sNode(), bn = nodes.bNode();
  const int gp = d.gNodePrime, dp = d.dNodePrime, sp = d.sNodePrime, bp = d.bNodePrime;
  const double a = 4 * kB4Boltzmann * T;
  const bool rds = m[RDSMOD] != 0.0;
  const int tnoiMod = static_cast<int>(m[TNOIMOD]);
  const double leff = d.leff, vds = d.present.vds;

  // Source and drain conductances of the channel-noise selection.
  double gs = rds ? e.gstot : d.sourceConductance, gd = rds ? e.gdtot : d.drainConductance;
  double r = 0, betan = 0, thetan = 0;
  const double gdrive = e.EsatL != 0 ? e.Vgsteff / e.EsatL : 0.0, gSq = gdrive * gdrive;
  if (tnoiMod == 0 && !rds) r = e.grdsw > 0 ? 1 / e.grdsw : 0.0;
  if (tnoiMod == 1 || tnoiMod == 2) betan = m[RNOIA] * (1 + gSq * m[TNOIA] * leff);
  if (tnoiMod == 1) {
    thetan = m[RNOIB] * (1 + gSq * m[TNOIB] * leff);
    thetan = std::min({thetan, 0.9, 0.9 * betan});
    if (e.IdovVds != 0) {
      if (vds < 0)
        gd *= 1 + thetan * thetan * gd / e.IdovVds;
      else
        gs *= 1 + thetan * thetan * gs / e.IdovVds;
    }
  }

  d.noiseIndex[0] = AddNoiseSource(context, dp, dn, Root(a * gd));
  d.noiseIndex[1] = AddNoiseSource(context, sp, sn, Root(a * gs));

  const double gG = d.gateConductance;
  switch (d.rgateMod) {
    case 1:
      d.noiseIndex[2] = AddNoiseSource(context, gp, ge, Root(a * gG));
      break;
    case 2: {
      const double x = e.gcrg != 0 ? 1 + gG / e.gcrg : 0.0;
      d.noiseIndex[2] = AddNoiseSource(context, gp, ge, x != 0 ? Root(a * gG / (x * x)) : 0.0);
      break;
    }
    case 3:
      d.noiseIndex[2] = AddNoiseSource(context, d.gNodeMid, ge, Root(a * gG));
      break;
    default:
      break;
  }

  if (d.rbodyMod != 0) {
    const int mode = BodyNoiseMode(d);
    if (mode == 5 || mode == 3) {
      d.noiseIndex[4] = AddNoiseSource(context, bp, d.sbNode, Root(a * d.grbps));
      d.noiseIndex[5] = AddNoiseSource(context, bp, d.dbNode, Root(a * d.grbpd));
    }
    d.noiseIndex[6] = AddNoiseSource(context, bp, bn, Root(a * d.grbpb));
    if (mode == 5) {
      d.noiseIndex[7] = AddNoiseSource(context, bn, d.sbNode, Root(a * d.grbsb));
      d.noiseIndex[8] = AddNoiseSource(context, bn, d.dbNode, Root(a * d.grbdb));
    }
  }

  double thermal = 0;
  switch (tnoiMod) {
    case 0: {
      const double uq = e.ueff * std::fabs(e.qinv), den = leff * leff + uq * r;
      thermal = den != 0 ? a * m[NTNOI] * uq / den : 0.0;
      break;
    }
    case 1: {
      const double gmg = e.gm + e.gmbs, total = gmg + e.gds;
      const double x = betan * gmg + e.gds;
      thermal = e.IdovVds != 0 ? a * (x * x - thetan * thetan * total * total) / e.IdovVds : 0.0;
      break;
    }
    case 2: {
      const double vde = e.Vdseff, eta = 1 - vde * e.AbovVgst2Vtm;
      const double t0 = 1 - eta, t1 = 1 + eta;
      const double t2 = t1 + (e.Vgsteff != 0 ? 2 * e.Abulk * m[kB4ModelVtm] / e.Vgsteff : 0.0);
      const double l = e.EsatL != 0 ? 1 / (1 + vde / e.EsatL) : 1.0;
      const double gamma = l * (t1 / 2 + t0 * t0 / (6 * t2));
      const double u = t0 / t2;
      const double epsilon = (u - u * u * u / 3) / (6 * l);
      const double delta = (t1 / (t2 * t2) - (5 * t1 + t2) * t0 * t0 / (15 * std::pow(t2, 4)) +
                            std::pow(t0, 4) / (9 * std::pow(t2, 5))) /
                           (6 * l * l * l);
      const double gd2 = gamma * delta;
      const double c =
          gd2 > 0 ? epsilon / std::sqrt(gd2) * 2.5316 * m[RNOIC] * (1 + gSq * m[TNOIC] * leff) : 0.0;
      thermal = a * (1 - c * c) * 3 * betan * betan * gamma * e.noiGd0;
      break;
    }
    default:
      break;
  }
  d.noiseIndex[12] = AddNoiseSource(context, dp, sp, Root(thermal));

  double flicker = 1;
  switch (static_cast<int>(m[FNOIMOD])) {
    case 0: {
      const double den = guarded_pow(f, m[EF]) * leff * leff * m[kB4ModelCoxe];
      flicker = den != 0 ? m[KF] * guarded_pow(std::max(std::fabs(e.cd), 1e-38), m[AF]) / den : 0.0;
      break;
    }
    case 1: {
      const double ssi = BSIM4FlickerNoise(std::fabs(vds), d, f, T);
      const double den = std::pow(f, m[EF]) * d.size.nf * d.weff * leff * 1e10 * d.nstar * d.nstar;
      const double swi = den != 0 ? m[NOIA] * kB4Boltzmann * T * e.cd * e.cd / den : 0.0;
      const double sum = ssi + swi;
      flicker = sum > 0 ? ssi * swi / sum : 0.0;
      break;
    }
    default:
      break;
  }
  d.noiseIndex[13] = AddNoiseSource(context, dp, sp, Root(flicker));

  const auto shot = [](double current) { return std::sqrt(2 * kB4Charge * std::fabs(current)); };
  const bool fwd = d.mode >= 0;
  d.noiseIndex[9] = AddNoiseSource(context, gp, sp, shot(e.Igs + (fwd ? e.Igcs : e.Igcd)));
  d.noiseIndex[10] = AddNoiseSource(context, gp, dp, shot(e.Igd + (fwd ? e.Igcd : e.Igcs)));
  d.noiseIndex[11] = AddNoiseSource(context, gp, bp, shot(e.Igb));
}

int Bsim4Noise(SmallSignalContext& context, double f) {
  for (CDevice* p = context.families[kFamBsim4].First(); p; p = CDeviceHeader::Next(p)) {
    auto& d = *static_cast<CBSim4Device*>(p);
    for (std::int32_t& index : d.noiseIndex) index = -1;
    if (!d.model || d.model->ModelValues.size() <= kB4ModelDeviceCelsius) continue;
    // A model that gives NLEV takes the noise analysis' own equations.
    if (d.model->Given(NLEV)) continue;
    BSIM4noise(context, d, f, d.model->ModelValues[kB4ModelDeviceCelsius] + kNoiseKelvin);
  }
  return 0;
}

}  // namespace orvx
