// The instance half of the BSIM4 temperature update: what depends on the
// device's own layout and selectors beyond its binned set.
#include <cmath>

#include "catalog/bsim4_rows.h"
#include "catalog/model_parameter.h"
#include "core/math/guarded_math.h"
#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "engine/devices/expansion_records.h"

namespace orvx {
namespace {

using namespace b4row;
using namespace b4const;

// Added under the square root in kvth0 and onto ku0temp, so a kvth0 polynomial of exactly 0 still
// gives about 3.2e-5, which the stress shifts can divide by.
constexpr double kStressDelta = 1.0e-9;

// Length of diffusion.
void Stress(Bsim4Pass& p) {
  // Assigns u0temp, vsattemp, vth0, k2 and eta0 afresh in both branches below; WellProximity and
  // ThresholdSet then adjust some of them in place, so this step has to come first or the shifts
  // would pile up on repeated updates.
  CBSim4Device& d = p.d;
  Bsim4SizeValues& s = d.size;
  double wlod = p.m(WLOD);
  if (wlod < 0.0) {
    p.Say("Warning: WLOD = %g is less than 0. 0.0 is used\n", wlod);
    wlod = 0.0;
  }
  const double ln = p.lnew, wt = p.wnew + wlod;
  double t0 = std::pow(ln, p.m(LLODKU0)), t1 = std::pow(wt, p.m(WLODKU0));
  s.ku0 = 1.0 + p.m(LKU0) / t0 + p.m(WKU0) / t1 + p.m(PKU0) / (t0 * t1);
  t0 = std::pow(ln, p.m(LLODVTH));
  t1 = std::pow(wt, p.m(WLODVTH));
  const double k = 1.0 + p.m(LKVTH0) / t0 + p.m(WKVTH0) / t1 + p.m(PKVTH0) / (t0 * t1);
  // A smooth absolute value: k = -1 gives practically 1, and the result stays positive, as the
  // divisions and powers further down require.
  s.kvth0 = std::sqrt(k * k + kStressDelta);
  s.ku0temp = s.ku0 * (1.0 + p.m(TKU0) * (p.ratio - 1.0)) + kStressDelta;
  const double l = d.values[kB4L];
  // Inverse distances from the gate's middle to the two diffusion edges of the reference layout.
  // With SAREF = SBREF = 1e-6 and l = 1e-7 this is 2 / 1.05e-6, about 1.9e6.
  s.invOdRef = 1.0 / (p.m(SAREF) + 0.5 * l) + 1.0 / (p.m(SBREF) + 0.5 * l);
  s.rhoRef = p.m(KU0) / s.ku0temp * s.invOdRef;

  const double nf = d.values[kB4NF], sa = d.values[kB4SA], sb = d.values[kB4SB], sd = d.values[kB4SD];
  // SD matters only between fingers, so a single-finger device qualifies without it.
  if (sa > 0.0 && sb > 0.0 && (nf == 1.0 || (nf > 1.0 && sd > 0.0))) {
    // The range -1 to 1 is enforced on a local copy; the model's row keeps its value.
    double kvsat = p.m(KVSAT);
    if (kvsat < -1.0) {
      p.Say("Warning: KVSAT = %g is too small; -1.0 is used.\n", kvsat);
      kvsat = -1.0;
    }
    if (kvsat > 1.0) {
      p.Say("Warning: KVSAT = %g is too big; 1.0 is used.\n", kvsat);
      kvsat = 1.0;
    }
    double invSa = 0.0, invSb = 0.0;
    // Averages over the fingers: finger i lies i * (sd + l) further from the edge, and each term
    // already carries the 1/nf. For nf = 2, sa = 1e-6, l = 1e-7, sd = 2e-7, invSa is 1/2.1e-6 +
    // 1/2.7e-6, about 8.5e5.
    for (int i = 0; i < nf; ++i) {
      invSa += 1.0 / (nf * (sa + 0.5 * l + i * (sd + l)));
      invSb += 1.0 / (nf * (sb + 0.5 * l + i * (sd + l)));
    }
    const double invOd = invSa + invSb;
    const double rho = p.m(KU0) / s.ku0temp * invOd;
    // The corrections are relative to the reference layout: one finger with sa = SAREF and sb =
    // SBREF has rho equal to rhoRef and an offset of 0, so it keeps its uncorrected values.
    d.u0temp = s.u0temp * (1.0 + rho) / (1.0 + s.rhoRef);
    d.vsattemp = d.binnedVsatTemp * (1.0 + kvsat * rho) / (1.0 + kvsat * s.rhoRef);
    const double offset = invOd - s.invOdRef;
    d.vth0 = p.b(VTH0) + p.m(KVTH0) / s.kvth0 * offset;
    d.k2 = p.b(K2) + p.m(STK2) / std::pow(s.kvth0, p.m(LODK2)) * offset;
    d.eta0 = p.b(ETA0) + p.m(STETA0) / std::pow(s.kvth0, p.m(LODETA0)) * offset;
  } else {
    d.u0temp = s.u0temp;
    d.vsattemp = d.binnedVsatTemp;
    d.vth0 = p.b(VTH0);
    d.k2 = p.b(K2);
    d.eta0 = p.b(ETA0);
  }
}

// Well proximity.
void WellProximity(Bsim4Pass& p) {
  if (p.m(WPEMOD) == 0.0) return;
  CBSim4Device& d = p.d;
  // These are references into the device's values, so what is computed or clamped here stays on
  // the device. The given bits are not set, so a later update derives SCA, SCB and SCC from SC
  // again.
  double& sca = d.values[kB4SCA];
  double& scb = d.values[kB4SCB];
  double& scc = d.values[kB4SCC];
  double& sc = d.values[kB4SC];
  const auto given = [&](int index) { return (d.given >> index & 1) != 0; };
  // Giving any one of the three turns the derivation off for all of them; the other two keep what
  // the device holds.
  if (!given(kB4SCA) && !given(kB4SCB) && !given(kB4SCC)) {
    if (given(kB4SC) && sc > 0.0) {
      const double wd = d.values[kB4W] / d.values[kB4NF];
      const double ref = p.m(SCREF);
      // The far edge of one finger, measured from the well edge. With sc, wd and ref all 1e-6, sca
      // becomes 1e-12 / (1e-6 * 2e-6) = 0.5.
      const double t1 = sc + wd;
      sca = ref * ref / (sc * t1);
      scb = ((0.1 * sc + 0.01 * ref) * limited_exp(-10.0 * sc / ref) -
             (0.1 * t1 + 0.01 * ref) * limited_exp(-10.0 * t1 / ref)) /
            wd;
      scc = ((0.05 * sc + 0.0025 * ref) * limited_exp(-20.0 * sc / ref) -
             (0.05 * t1 + 0.0025 * ref) * limited_exp(-20.0 * t1 / ref)) /
            wd;
    } else {
      p.Say("Warning: No WPE as none of SCA, SCB, SCC, SC is given and/or SC not positive.\n");
    }
  }
  const struct {
    double* value;
    const char* message;
  } negatives[] = {{&sca, "Warning: SCA = %g is negative. Set to 0.0.\n"},
                   {&scb, "Warning: SCB = %g is negative. Set to 0.0.\n"},
                   {&scc, "Warning: SCC = %g is negative. Set to 0.0.\n"},
                   {&sc, "Warning: SC = %g is negative. Set to 0.0.\n"}};
  // Covers given and derived values alike, and must precede sceff so that no negative term enters
  // the shifts.
  for (const auto& n : negatives)
    if (*n.value < 0.0) {
      p.Say(n.message, *n.value);
      *n.value = 0.0;
    }
  const double sceff = sca + p.m(WEB) * scb + p.m(WEC) * scc;
  d.vth0 += p.b(KVTH0WE) * sceff;
  d.k2 += p.b(K2WE) * sceff;
  // Limited at 0 so the correction cannot flip the sign of the mobility: a KU0WE of -2 with sceff
  // = 0.6 would give -0.2 and is taken as 0.
  double factor = 1.0 + p.b(KU0WE) * sceff;
  if (factor <= 0.0) {
    p.Say("Warning: ku0we = %g is negatively too high. Negative mobility!\n", p.b(KU0WE));
    factor = 0.0;
  }
  d.u0temp *= factor;
}

// The instance's threshold set.
void ThresholdSet(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  const double delvto = d.values[kB4DELVTO];
  d.vth0 += delvto;
  // The flat-band voltage moves with the threshold, so DELVTO cancels out of t3 and leaves
  // vtfbphi1 and vtfbphi2 unchanged, while vfbzb below does shift with it.
  d.vfb = p.b(VFB) + p.type * delvto;
  const double t3 = p.type * d.vth0 - d.vfb - d.phi;
  d.vtfbphi1 = std::fmax(p.type == 1.0 ? 2.0 * t3 : 2.5 * t3, 0.0);
  d.vtfbphi2 = std::fmax(4.0 * t3, 0.0);
  // Uses k2 after the stress and well shifts. With K1 = 0.5, k2 = -0.05 and phi = 0.9, t0 is -5
  // and vbsc is 0.9 * (0.9 - 25) = -21.7, inside the limits -30 to -3. A k2 of 0 takes the other
  // branch, which avoids the division.
  if (d.k2 < 0.0) {
    const double t0 = 0.5 * p.b(K1) / d.k2;
    d.vbsc = 0.9 * (d.phi - t0 * t0);
    if (d.vbsc > -3.0)
      d.vbsc = -3.0;
    else if (d.vbsc < -30.0)
      d.vbsc = -30.0;
  } else {
    d.vbsc = -30.0;
  }
  // Applied after the range limits, so a VBM below -30 still wins.
  if (d.vbsc > p.b(VBM)) d.vbsc = p.b(VBM);
  d.k2ox = d.k2 * p.tox / p.m(TOXM);
  d.vfbzb = p.type * d.vth0 + d.size.vfbzbfactor;
  // Starting values only: Bsim4OverlapCharges reads the size record and overwrites both on the
  // device with bias-dependent, finger-scaled ones.
  d.cgso = d.size.cgso;
  d.cgdo = d.size.cgdo;
}

// The body-resistance network.
void BodyNetwork(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  if (d.rbodyMod == 0) return;
  // The number of resistors kept: 5 needs RBPS0, RBPD0 and at least one of the X/Y pair on both
  // the source and the drain side; 3 needs just RBPS0 and RBPD0; without those two it is 1,
  // whatever else is given.
  int mode = 1;
  if (p.given(RBPS0) && p.given(RBPD0)) {
    mode = (p.given(RBSBX0) || p.given(RBSBY0)) && (p.given(RBDBX0) || p.given(RBDBY0)) ? 5 : 3;
  }
  if (d.rbodyMod == 2) {
    const double lnL = std::log(d.leff * 1.0e6), lnW = std::log(d.weff * 1.0e6),
                 lnN = std::log(d.values[kB4NF]);
    // Evaluates r0 * L^rl * W^rw * NF^rnf through logarithms, with L and W in microns, so r0 has
    // to be positive. For example, r0 = 50 and rl = -1 at L = 0.1, with the other exponents 0,
    // gives 500 ohms.
    const auto scaled = [&](int r0, int rl, int rw, int rnf) {
      return std::exp(std::log(p.m(r0)) + p.m(rl) * lnL + p.m(rw) * lnW + p.m(rnf) * lnN);
    };
    const auto parallel = [](double a, double b) { return a * b / (a + b); };
    if (mode == 5) {
      d.values[kB4RBSB] =
          parallel(scaled(RBSBX0, RBSDBXL, RBSDBXW, RBSDBXNF), scaled(RBSBY0, RBSDBYL, RBSDBYW, RBSDBYNF));
      d.values[kB4RBDB] =
          parallel(scaled(RBDBX0, RBSDBXL, RBSDBXW, RBSDBXNF), scaled(RBDBY0, RBSDBYL, RBSDBYW, RBSDBYNF));
    }
    if (mode == 3 || mode == 5) {
      d.values[kB4RBPS] = scaled(RBPS0, RBPSL, RBPSW, RBPSNF);
      d.values[kB4RBPD] = scaled(RBPD0, RBPDL, RBPDW, RBPDNF);
    }
    d.values[kB4RBPB] =
        parallel(scaled(RBPBX0, RBPBXL, RBPBXW, RBPBXNF), scaled(RBPBY0, RBPBYL, RBPBYW, RBPBYNF));
  }
  const double gbmin = p.m(GBMIN);
  // Resistances under a milliohm, zero and negative ones included, become 1e3 mho; the cap meets
  // 1/r at exactly that point. GBMIN is added to the rest, so no branch is fully open when it is
  // positive.
  const auto conductance = [&](double r) { return r < 1.0e-3 ? 1.0e3 : gbmin + 1.0 / r; };
  d.grbpb = conductance(d.values[kB4RBPB]);
  // With rbodyMod 1 the device's five resistances are used as they stand, and the mode found above
  // has no say.
  if (d.rbodyMod == 1 || mode == 5) {
    d.grbdb = conductance(d.values[kB4RBDB]);
    d.grbsb = conductance(d.values[kB4RBSB]);
    d.grbps = conductance(d.values[kB4RBPS]);
    d.grbpd = conductance(d.values[kB4RBPD]);
  } else if (mode == 3) {
    // The branches from the junction nodes to the bulk terminal shrink to GBMIN, so the body
    // current leaves through rbpb.
    d.grbdb = d.grbsb = gbmin;
    d.grbps = conductance(d.values[kB4RBPS]);
    d.grbpd = conductance(d.values[kB4RBPD]);
  } else {
    // The junction nodes are tied to the inner body node by 1e3 mho, which in effect leaves rbpb
    // as the one resistor.
    d.grbdb = d.grbsb = gbmin;
    d.grbps = d.grbpd = 1.0e3;
  }
}

// The gate electrode.
void GateElectrode(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  const double ngcon = d.values[kB4NGCON], nf = d.values[kB4NF];
  const double r =
      p.m(RSHG) * (d.values[kB4XGW] + d.weffCJ / 3.0 / ngcon) / (ngcon * nf * (p.lnew - p.m(XGL)));
  // A zero sheet resistance, or XGL equal to or above lnew, fails this test and takes the cap. The
  // warning is held back when rgateMod is 0, since the load then stamps no gate resistance.
  if (r > 0.0) {
    d.gateConductance = 1.0 / r;
  } else {
    d.gateConductance = 1.0e3;
    if (d.rgateMod != 0) p.Say("Warning: The gate conductance reset to 1.0e3 mho.\n");
  }
}

// Junction perimeters and areas, series conductances.
void JunctionGeometry(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  const double nf = d.values[kB4NF];
  const double dmcg = p.m(DMCG) - p.m(DMCGT), dmci = p.m(DMCI), dmdg = p.m(DMDG) - p.m(DMCGT);
  const auto given = [&](int index) { return (d.given >> index & 1) != 0; };
  // The layout's values, needed only for what the line does not give.
  double ps = 0, pd = 0, as = 0, ad = 0;
  // One call fills all four values, even if just one is missing; the given ones are ignored below.
  if (!given(kB4PS) || !given(kB4PD) || !given(kB4AS) || !given(kB4AD))
    PerimAreaGeo(p.context, nf, d.geoMod, d.min, d.weffCJ, dmcg, dmci, dmdg, &ps, &pd, &as, &ad);
  // Source and drain share this rule. A given perimeter loses the gate edge when PERMOD is not 0:
  // 4e-6 with weffCJ = 1e-6 and one finger gives 3e-6, while 5e-7 would go negative and is warned
  // about and zeroed. A given 0 skips the subtraction and so raises no warning.
  const auto perimeter = [&](int index, double geometric, const char* negativeGiven, const char* negative) {
    double value = geometric;
    if (given(index)) {
      const double v = d.values[index];
      if (v == 0.0) {
        value = 0.0;
      } else if (v < 0.0) {
        p.Say(negativeGiven);
        value = 0.0;
      } else {
        value = p.m(PERMOD) == 0.0 ? v : v - d.weffCJ * nf;
      }
    }
    if (value < 0.0) {
      p.Say(negative);
      value = 0.0;
    }
    return value;
  };
  d.pseff = perimeter(kB4PS, ps, "Warning: Source Perimeter is specified as negative, it is set to zero.\n",
                      "Warning: Pseff is negative, it is set to zero.\n");
  d.pdeff = perimeter(kB4PD, pd, "Warning: Drain Perimeter is specified as negative, it is set to zero.\n",
                      "Warning: Pdeff is negative, it is set to zero.\n");
  const auto area = [&](int index, double geometric, const char* negative) {
    double value = given(index) ? d.values[index] : geometric;
    if (value < 0.0) {
      p.Say(negative);
      value = 0.0;
    }
    return value;
  };
  d.aseff = area(kB4AS, as, "Warning: Aseff is negative, it is set to zero.\n");
  d.adeff = area(kB4AD, ad, "Warning: Adeff is negative, it is set to zero.\n");

  // Returns a conductance: 0 when the terminal has no separate inner node, otherwise 1/r. RSH = 10
  // with 0.5 squares is 5 ohms, or 0.2 mho. If neither squares nor rgeoMod supply a resistance, r
  // stays 0 and the result is 1e3.
  const auto series = [&](std::int32_t node, std::int32_t inner, int squares, int side) {
    if (node == inner) return 0.0;
    double r = 0.0;
    if (given(squares))
      r = p.m(RSH) * d.values[squares];
    else if (d.rgeoMod >= 1)
      RdseffGeo(p.context, &d, nf, d.geoMod, d.rgeoMod, d.min, d.weffCJ, p.m(RSH), dmcg, dmci, dmdg, side,
                &r);
    return r > 0.0 ? 1.0 / r : 1.0e3;
  };
  d.sourceConductance = series(d.sNode(), d.sNodePrime, kB4NRS, 1);
  d.drainConductance = series(d.dNode(), d.dNodePrime, kB4NRD, 0);
}

// One junction's limiting points.
struct JunctionInputs {
  // Filled by position in Bsim4InstanceCorrections, so the field order matters. The int fields are
  // parameter rows read through p.m, the size_t ones are slots read through p.entry.
  int nRow, ijthFwdRow, ijthRevRow, bvRow, xjbvRow;
  double area, perimeter;
  std::size_t jsArea, jsSide, jsGate;
  const char* reverseMessage;
};

// Finds the voltages where the diode current reaches the ijth limits, with the current and slope
// there, so the characteristic can be continued as a straight line beyond them.
void JunctionLimits(Bsim4Pass& p, const JunctionInputs& in, Bsim4JunctionLimits& out) {
  CBSim4Device& d = p.d;
  // Cleared before the early returns, so a junction without area, perimeter or saturation current
  // ends with zeros rather than limits from an earlier update.
  out = {};
  const double n = p.entry(kB4ModelVtm) * p.m(in.nRow);
  if (!(n > 0.0) || (in.area <= 0.0 && in.perimeter <= 0.0)) return;
  const double isat = in.area * p.entry(in.jsArea) + in.perimeter * p.entry(in.jsSide) +
                      d.weffCJ * d.values[kB4NF] * p.entry(in.jsGate);
  if (!(isat > 0.0)) return;
  const double bv = p.m(in.bvRow), xjbv = p.m(in.xjbvRow);
  const auto breakdown = [&] {
    // For a breakdown voltage many thermal voltages high, the exponential is replaced by its
    // smallest allowed value.
    return bv / n > kExpThreshold ? xjbv * kMinExp : xjbv * limited_exp(-bv / n);
  };
  const int dioMod = static_cast<int>(p.m(DIOMOD));
  switch (dioMod) {
    case 0:
      out.xExpBV = breakdown();
      break;
    case 1: {
      // Inverts isat * (exp(v/n) - 1) = ijth. With ijth = 0.1, isat = 1e-15 and n = 0.0259, vjmFwd
      // is about 0.835 V. The sum with the absolute value equals max(b, 0).
      const double b = 1.0 + p.m(in.ijthFwdRow) / isat;
      out.vjmFwd = n * std::log(0.5 * (b + std::fabs(b)));
      out.ivjmFwd = isat * limited_exp(out.vjmFwd / n);
      break;
    }
    case 2: {
      const double x = out.xExpBV = breakdown();
      const double b = 1.0 + p.m(in.ijthFwdRow) / isat - x;
      // With breakdown included, e = exp(v/n) satisfies e - x/e = b. This is the positive root of
      // e*e - b*e - x = 0, and putting it back makes ivjmFwd equal to the ijth limit.
      out.vjmFwd = n * std::log(0.5 * (b + std::sqrt(b * b + 4.0 * x)));
      const double e = limited_exp(out.vjmFwd / n);
      out.ivjmFwd = isat * (e - x / e + x - 1.0);
      out.slopeFwd = isat * (e + x / e) / n;
      // Without a breakdown factor there is no reverse limiting point: the
      // logarithm below would have nothing to divide by.
      if (!(xjbv > 0.0)) break;
      double r = p.m(in.ijthRevRow) / isat;
      // The logarithm below needs r above 1, so a smaller limit is replaced by ten times isat, for
      // this calculation only.
      if (r <= 1.0) {
        r = 10.0;
        p.Say(in.reverseMessage);
      }
      // Chosen so that t comes out as r - 1, which makes ivjmRev equal r * isat: for r = 10, t is
      // 9.
      out.vjmRev = -bv - n * std::log((r - 1.0) / xjbv);
      const double t = xjbv * limited_exp(-(bv + out.vjmRev) / n);
      out.ivjmRev = isat * (1.0 + t);
      out.slopeRev = -isat * t / n;
      break;
    }
    default:
      p.Say("Specified dioMod = %d not matched\n", dioMod);
  }
}

// Trap-assisted tunnelling.
void TrapAssistedTunnelling(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  const double r1 = p.ratio - 1.0;
  const struct {
    std::size_t slot;
    int row, coefficient;
  } emission[] = {{kB4ModelNjtsT, NJTS, TNJTS},          {kB4ModelNjtsswT, NJTSSW, TNJTSSW},
                  {kB4ModelNjtsswgT, NJTSSWG, TNJTSSWG}, {kB4ModelNjtsdT, NJTSD, TNJTSD},
                  {kB4ModelNjtsswdT, NJTSSWD, TNJTSSWD}, {kB4ModelNjtsswgdT, NJTSSWGD, TNJTSSWGD}};
  // Computed from the model rows each time, not from the earlier result, so repeated updates do
  // not accumulate; a p.ratio of 1 leaves the coefficients as given.
  for (const auto& e : emission) p.entry(e.slot) = p.m(e.row) * (1.0 + p.m(e.coefficient) * r1);
  const double g = p.eg0 / p.entry(kB4ModelVtm) * r1;
  // Written back through p.m because the square root below reads the row again and needs it
  // non-negative. At 0 the width factor h is 1.
  if (p.m(JTWEFF) < 0.0) {
    p.m(JTWEFF) = 0.0;
    p.Say("TAT width dependence effect is negative. Jtweff is clamped to zero.\n");
  }
  const double w = d.weffCJ * d.values[kB4NF];
  const double h = std::sqrt(p.m(JTWEFF) / d.weffCJ) + 1.0;
  // Relies on the areas and perimeters JunctionGeometry has already settled; the gate-edge pair
  // uses the total finger width w instead.
  d.sjctTempRevSatCur = Bsim4GuardedExp(p.m(XTSS) * g) * d.aseff * p.m(JTSS);
  d.djctTempRevSatCur = Bsim4GuardedExp(p.m(XTSD) * g) * d.adeff * p.m(JTSD);
  d.sswTempRevSatCur = Bsim4GuardedExp(p.m(XTSSWS) * g) * d.pseff * p.m(JTSSWS);
  d.dswTempRevSatCur = Bsim4GuardedExp(p.m(XTSSWD) * g) * d.pdeff * p.m(JTSSWD);
  d.sswgTempRevSatCur = Bsim4GuardedExp(p.m(XTSSWGS) * g) * w * h * p.m(JTSSWGS);
  d.dswgTempRevSatCur = Bsim4GuardedExp(p.m(XTSSWGD) * g) * w * h * p.m(JTSSWGD);
}

// The subthreshold swing factor at zero bias from a short-channel factor.
double SwingFactor(Bsim4Pass& p, double theta) {
  const Bsim4SizeValues& s = p.d.size;
  const double m = (p.b(NFACTOR) * p.epssub / s.xdep0 + p.b(CDSC) * theta + p.b(CIT)) / p.coxe;
  // The second form takes over below m = -0.5, where both give 0.5, and levels off towards 3/8, so
  // the factor never reaches zero: m = -1 gives 0.4.
  return m >= -0.5 ? 1.0 + m : (1.0 + 3.0 * m) / (3.0 + 8.0 * m);
}

double InversionChargeConstant(Bsim4Pass& p, double vt) {
  return (p.epssub / p.d.size.xdep0 + p.coxe + p.b(CIT)) * vt / kB4ChargeRounded;
}

// Mobility model 3's gate drive at threshold, and the inversion-charge
// constant, computed for every model: the flicker noise reads it whatever
// the mobility model.
void MobilityModel3(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  Bsim4SizeValues& s = d.size;
  const double vt = p.entry(kB4ModelVtm);
  // Set ahead of the mobility test, as it is needed for all models.
  d.nstar = InversionChargeConstant(p, vt);
  if (p.m(MOBMOD) != 3.0) return;
  const double th = Bsim4Theta(p.b(DVT1) * d.leff / (p.entry(kB4ModelFactor1) * s.sqrtXdep0));
  const double n = SwingFactor(p, th);
  const double v = n * vt;
  const double y = s.voffcbn / v;
  // Clamps the exponential at both ends so that an extreme voffcbn/v neither overflows nor
  // underflows.
  const double ey = y > kExpThreshold ? kMaxExp : y < -kExpThreshold ? kMinExp : std::exp(y);
  const double c = p.coxe * ey / s.cdep0;
  s.vgsteffVth = v * std::log(2.0) / (s.mstar + c * n);
}

// The physical oxide thickness from EOT.
void PhysicalOxide(Bsim4Pass& p) {
  if (p.m(MTRLMOD) == 0.0 || p.m(MTRLCOMPATMOD) != 0.0) return;
  CBSim4Device& d = p.d;
  const Bsim4SizeValues& s = d.size;
  // The thermal voltage at the extraction temperature TEMPEOT, not at the device's own.
  const double v = kB4BoltzmannOverQ * p.m(TEMPEOT);
  const double ndep = p.b(NDEP);
  const double vbi = v * std::log(p.b(NSD) * ndep / (p.ni * p.ni));
  const double phi = v * std::log(ndep / p.ni) + p.b(PHIN) + 0.4;
  const double vdd = p.type * p.m(VDDEOT);
  const double f = d.vfb + phi;
  const double ngate = p.b(NGATE);
  double vg = vdd;
  // Gate depletion is counted only for this doping range and a supply above f; otherwise the full
  // vdd acts on the oxide.
  if (ngate > 1.0e18 && ngate < 1.0e25 && vdd > f && p.m(EPSRGATE) != 0.0) {
    const double a = 1.0e6 * kB4Charge * p.m(EPSRGATE) * kB4Eps0 * ngate / (p.coxe * p.coxe);
    const double dv = vdd - f;
    // The root of q + q*q/(2a) = dv, written with the square root in the denominator to avoid
    // cancellation when dv is small against a. The drop across the gate, q*q/(2a), is then
    // smoothly held below 1.12; a drop of 0 gives t = 1.07 and vg = vdd exactly.
    const double q = 2.0 * dv / (std::sqrt(1.0 + 2.0 * dv / a) + 1.0);
    const double t = 1.12 - q * q / (2.0 * a) - 0.05;
    vg = vdd - (1.12 - 0.5 * (t + std::sqrt(t * t + 0.224)));
  }
  // The threshold at zero drain and body bias of the extraction device.
  const double leot = p.m(LEFFEOT), weot = p.m(WEFFEOT);
  const double lt = p.entry(kB4ModelFactor1) * s.sqrtXdep0;
  const double v0 = vbi - phi;
  // Based on the extraction length, not the device's leff, and used again for the swing factor
  // below.
  const double theta0 = Bsim4Theta(p.b(DVT1) * leot / lt);
  const double shortChannel = p.b(DVT0) * theta0 * v0;
  const double narrowChannel = p.b(DVT0W) * Bsim4Theta(p.b(DVT1W) * weot * leot / lt) * v0;
  const double sqrtPhi = std::sqrt(phi);
  const double temperature = s.k1ox * (std::sqrt(1.0 + p.b(LPE0) / leot) - 1.0) * sqrtPhi +
                             (p.b(KT1) + p.b(KT1L) / leot) * (p.m(TEMPEOT) / p.Tnom - 1.0);
  const double narrowWidth = p.tox * phi / (weot + p.b(W0));
  const double lpeb = std::sqrt(1.0 + p.b(LPEB) / leot);
  double vth = p.type * d.vth0 + (s.k1ox - p.b(K1)) * sqrtPhi * lpeb - shortChannel - narrowChannel +
               p.b(K3) * narrowWidth + temperature;
  d.nstar = InversionChargeConstant(p, v);
  const double n = SwingFactor(p, theta0);
  // The logarithm is negative here, so this term raises vth when n is positive; the test skips it
  // for a DVTP0 of 0 or less.
  if (p.b(DVTP0) > 0.0) vth -= n * v * std::log(leot / (leot + 2.0 * p.b(DVTP0)));
  const double drive = vg - vth + std::fmax(4.0 * (p.type * d.vth0 - d.vfb - phi), 0.0);
  const double start = p.tox;
  double next = start;
  // Fixed-point iteration: each pass subtracts a charge-layer correction, evaluated at the
  // previous thickness, from the same starting tox. It stops once the change is at most 1e-12 m,
  // or after five passes with the last value taken.
  for (int pass = 0; pass < 5; ++pass) {
    const double previous = next;
    const double t0 = drive / (2.0e8 * previous);
    next = start - 3.9 / p.m(EPSRSUB) * 1.9e-9 * p.m(ADOS) / (1.0 + std::pow(t0, 0.7 * p.m(BDOS)));
    if (std::fabs(next - previous) <= 1.0e-12) break;
  }
  // The thickness and its capacitance are stored as a pair, so a change to one must be carried
  // into the other.
  p.m(TOXP) = next;
  p.entry(kB4ModelCoxp) = 3.9 * kB4Eps0 / next;
}

}  // namespace

// Order matters: the stress step sets the values that the well and threshold steps shift, the
// junction geometry supplies the areas and perimeters for the limits and tunnelling currents, and
// the oxide step reads the final vth0 and vfb.
void Bsim4InstanceCorrections(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  Stress(p);
  WellProximity(p);
  ThresholdSet(p);
  BodyNetwork(p);
  GateElectrode(p);
  JunctionGeometry(p);
  JunctionLimits(p,
                 {NJS, IJTHSFWD, IJTHSREV, BVS, XJBVS, d.aseff, d.pseff, kB4ModelJss, kB4ModelJsws,
                  kB4ModelJswgs, "Warning: ijthsrev too small and set to 10 times IsbSat.\n"},
                 d.sourceLimits);
  JunctionLimits(p,
                 {NJD, IJTHDFWD, IJTHDREV, BVD, XJBVD, d.adeff, d.pdeff, kB4ModelJsd, kB4ModelJswd,
                  kB4ModelJswgd, "Warning: ijthdrev too small and set to 10 times IdbSat.\n"},
                 d.drainLimits);
  TrapAssistedTunnelling(p);
  MobilityModel3(p);
  // The length factor of DVTP2.
  d.size.dvtp2factor = p.b(DVTP5) + p.b(DVTP2) * Bsim4GuardedExp(-p.b(DVTP3) * std::log(d.leff));
  PhysicalOxide(p);
}

}  // namespace orvx
