// The gate currents of the BSIM4 DC evaluation: gate-induced drain and
// source leakage (GIDL and GISL), the oxide voltages and the gate-to-channel
// and gate-to-bulk tunnelling currents. Inline definitions for bsim4_dc.cpp
// alone (bsim4_dc_steps.h says why).
#pragma once

#include <cmath>

#include "devices/bsim4/bsim4_dc_steps.h"

namespace orvx::b4dc {

// Width in volts of the rounding in OxideVoltages, where the effective flat-band voltage turns
// from following the gate-to-body voltage to staying at Vfb.
inline constexpr double kDelta3 = 0.02;
// The bounds are exp(100) and exp(-100), so an exponential cut off at the threshold meets its
// replacement value without a jump.
inline constexpr double kExplThreshold = 100.0, kMaxExpl = 2.688117142e43, kMinExpl = 3.720075976e-44;

// exp(T12 (a + (a c - b) V - b c V^2)) with the general guard; the slope
// by V in *slope (0 at the guard).
inline double TunnelFactor(double T12v, double a, double b, double cc, double V, double* slope) {
  // The polynomial is the product (a - b V)(1 + c V) multiplied out, which makes its slope t3 - 2
  // t4 V. With T12 = -2237, a = 0.0136 and V = 0 the exponent is -30.4 and the factor about 6e-14.
  const double t3 = a * cc - b, t4 = b * cc;
  const double t5 = T12v * (a + t3 * V - t4 * V * V);
  if (t5 > kExpThreshold) {
    *slope = 0.0;
    return kMaxExp;
  }
  if (t5 < -kExpThreshold) {
    *slope = 0.0;
    return kMinExp;
  }
  const double t6 = std::exp(t5);
  *slope = t6 * T12v * (t3 - 2.0 * t4 * V);
  return t6;
}

// Gate-induced drain and source leakage.
inline void DcEvaluation::GidlAndGisl() {
  double T1, T4, T5, T6, T7, T8;
  {
    // Tg turns a voltage into a field. Both forms agree for a permittivity ratio of 3: EPSRSUB
    // 11.7 over epsrox 3.9 gives 3 toxe.
    const double Tg = m[MTRLMOD] == 0.0 ? 3.0 * toxe : m[EPSRSUB] * toxe / epsrox;
    const double shift = m[MTRLMOD] == 0.0 ? 0.0 : s.vfbsd;
    // Everything starts at 0 and is stored at the end whatever the guards decide, so a side that
    // does not conduct leaves zeros in e and not the values of an earlier bias.
    double Igidl = 0, Ggidld = 0, Ggidlg = 0, Ggidlb = 0, Igisl = 0, Ggisls = 0, Ggislg = 0, Ggislb = 0;
    // The field term and its current before the body factor.
    const auto field = [&Tg, &d = d](double t1, double a, double b, double dgdv, double* i, double* gd,
                                     double* gg, double limitFloor) {
      // t1 rises by 1/Tg per volt of drain (of source, for GISL) and falls with the gate; dgdv is
      // the slope of the gate term the caller put into t1. Callers have already ruled out t1 <= 0,
      // which the division below needs.
      const double dT1_dVd = 1.0 / Tg, dT1_dVg = -dgdv * dT1_dVd;
      const double t2 = b / t1;
      if (t2 < kExplThreshold) {
        *i = a * d.weffCJ * t1 * std::exp(-t2);
        // Slope of a W t1 exp(-b/t1) by t1: the product rule gives the current times (1 + t2) /
        // t1.
        const double t3 = *i * (1.0 + t2) / t1;
        *gd = t3 * dT1_dVd;
        *gg = t3 * dT1_dVg;
      } else {
        // Once b/t1 reaches 100 the exponential is held at the floor and the current becomes
        // linear in t1; the value joins up because the floor is exp(-100).
        const double t3 = a * d.weffCJ * limitFloor;
        *i = t3 * t1;
        *gd = t3 * dT1_dVd;
        *gg = t3 * dT1_dVg;
      }
    };
    if (m[GIDLMOD] == 0.0) {
      T1 = (vds - e.vgs_eff - B<EGIDL>() + shift) / Tg;
      // Leakage needs positive coefficients, a positive field and a body-drain junction that is
      // not forward biased. These tests also keep b / t1 and the division by T6 defined.
      if (!(B<AGIDL>() <= 0.0 || B<BGIDL>() <= 0.0 || T1 <= 0.0 || B<CGIDL>() <= 0.0 || vbd > 0.0)) {
        field(T1, B<AGIDL>(), B<BGIDL>(), e.dvgs_eff_dvg, &Igidl, &Ggidld, &Ggidlg, kMinExpl);
        // Body factor T7 = -vbd^3 / (CGIDL - vbd^3), between 0 and 1, and T8, its slope by -vbd.
        // At vbd = -1 and CGIDL = 0.5, T7 is 1/1.5 = 0.667 and T8 is 1.5/2.25 = 0.667.
        T4 = vbd * vbd;
        T5 = -vbd * T4;
        T6 = B<CGIDL>() + T5;
        T7 = T5 / T6;
        T8 = 3.0 * B<CGIDL>() * T4 / T6 / T6;
        // The slopes come before the scaling of Igidl, since T8 must multiply the current without
        // its body factor. Drain and body get T8 with opposite signs because vbd falls as the
        // drain rises.
        Ggidld = Ggidld * T7 + Igidl * T8;
        Ggidlg = Ggidlg * T7;
        Ggidlb = -Igidl * T8;
        Igidl *= T7;
      }
      T1 = (-vds - e.vgd_eff - B<EGISL>() + shift) / Tg;
      if (!(B<AGISL>() <= 0.0 || B<BGISL>() <= 0.0 || T1 <= 0.0 || B<CGISL>() <= 0.0 || vbs > 0.0)) {
        field(T1, B<AGISL>(), B<BGISL>(), e.dvgd_eff_dvg, &Igisl, &Ggisls, &Ggislg, kMinExpl);
        T4 = vbs * vbs;
        T5 = -vbs * T4;
        T6 = B<CGISL>() + T5;
        T7 = T5 / T6;
        T8 = 3.0 * B<CGISL>() * T4 / T6 / T6;
        Ggisls = Ggisls * T7 + Igisl * T8;
        Ggislg = Ggislg * T7;
        Ggislb = -Igisl * T8;
        Igisl *= T7;
      }
    } else {
      // The body factor exp(k / (vb - f)), saturated at the GIDL guard.
      const auto body = [](double vb, double f, double k, double i, double* gb) {
        const double t4 = vb - f;
        // A difference of exactly 0 has no quotient, so it is given the threshold itself and ends
        // in the saturated branch, where the slope is 0.
        const double t5 = t4 == 0 ? kExplThreshold : k / t4;
        if (t5 < kExplThreshold) {
          const double t6 = std::exp(t5);
          *gb = -i * t6 * t5 / t4;
          return t6;
        }
        *gb = 0.0;
        return kMaxExpl;
      };
      T1 = (-vds - B<RGISL>() * e.vgd_eff - B<EGISL>() + shift) / Tg;
      if (!(B<AGISL>() <= 0.0 || B<BGISL>() <= 0.0 || T1 <= 0.0 || B<CGISL>() < 0.0)) {
        field(T1, B<AGISL>(), B<BGISL>(), B<RGISL>() * e.dvgd_eff_dvg, &Igisl, &Ggisls, &Ggislg, kMinExpl);
        // body must see Igisl before it is multiplied by t6 below, as it applies the factor itself
        // when it forms the body conductance.
        const double t6 = body(vbs, B<FGISL>(), B<KGISL>(), Igisl, &Ggislb);
        Ggisls *= t6;
        Ggislg *= t6;
        Igisl *= t6;
      }
      T1 = (vds - B<RGIDL>() * e.vgs_eff - B<EGIDL>() + shift) / Tg;
      if (!(B<AGIDL>() <= 0.0 || B<BGIDL>() <= 0.0 || T1 <= 0.0 || B<CGIDL>() < 0.0)) {
        field(T1, B<AGIDL>(), B<BGIDL>(), B<RGIDL>() * e.dvgs_eff_dvg, &Igidl, &Ggidld, &Ggidlg, kMinExpl);
        const double t6 = body(vbd, B<FGIDL>(), B<KGIDL>(), Igidl, &Ggidlb);
        Ggidld *= t6;
        Ggidlg *= t6;
        Igidl *= t6;
      }
    }
    e.Igidl = Igidl, e.ggidld = Ggidld, e.ggidlg = Ggidlg, e.ggidlb = Ggidlb;
    e.Igisl = Igisl, e.ggisls = Ggisls, e.ggislg = Ggislg, e.ggislb = Ggislb;
  }
}

// The oxide voltages in accumulation and in depletion or inversion that
// drive gate tunnelling.
inline void DcEvaluation::OxideVoltages() {
  double T0, T1, T2, T3;
  igc = m[IGCMOD] != 0.0, igb = m[IGBMOD] != 0.0;
  Vfb = 0, Voxacc = 0, dVoxacc_dVg = 0, dVoxacc_dVb = 0;
  Voxdepinv = 0, dVoxdepinv_dVg = 0, dVoxdepinv_dVd = 0, dVoxdepinv_dVb = 0;
  if (igc || igb) {
    Vfb = d.vfbzb;
    // Vfbeff is a smooth minimum of Vfb and the gate-to-body voltage. For Vfb = -1, Vgs_eff = -2
    // and Vbseff = 0, V3 is 0.98, T0 is 1.02, Vfbeff is -2 and Voxacc is 1.
    const double V3 = Vfb - Vgs_eff + Vbseff - kDelta3;
    T0 = Vfb <= 0.0 ? std::sqrt(V3 * V3 - 4.0 * kDelta3 * Vfb) : std::sqrt(V3 * V3 + 4.0 * kDelta3 * Vfb);
    T1 = 0.5 * (1.0 + V3 / T0);
    const double Vfbeff = Vfb - 0.5 * (V3 + T0);
    const double dVfbeff_dVg = T1 * dVgs_eff_dVg, dVfbeff_dVb = -T1;
    Voxacc = Vfb - Vfbeff;
    dVoxacc_dVg = -dVfbeff_dVg;
    dVoxacc_dVb = -dVfbeff_dVb;
    if (Voxacc < 0.0) Voxacc = dVoxacc_dVg = dVoxacc_dVb = 0.0;
    T0 = 0.5 * s.k1ox;
    T3 = Vgs_eff - Vfbeff - Vbseff - Vgsteff;
    // Without body effect T0 is 0, and T2 = T0 / T1 would be 0 / 0 when T3 is 0 as well, so this
    // case is split off.
    if (s.k1ox == 0.0) {
      Voxdepinv = dVoxdepinv_dVg = dVoxdepinv_dVd = dVoxdepinv_dVb = 0.0;
    } else if (T3 < 0.0) {
      Voxdepinv = -T3;
      dVoxdepinv_dVg = -dVgs_eff_dVg + dVfbeff_dVg + dVgsteff_dVg;
      dVoxdepinv_dVd = dVgsteff_dVd;
      dVoxdepinv_dVb = dVfbeff_dVb + 1.0 + dVgsteff_dVb;
    } else {
      // The root gives the oxide drop of the depletion charge, and T2 is its slope by T3. With
      // k1ox = 0.5 and T3 = 0.5, T0 is 0.25, T1 is 0.75, Voxdepinv is 0.25 and T2 is 1/3.
      T1 = std::sqrt(T0 * T0 + T3);
      T2 = T0 / T1;
      Voxdepinv = s.k1ox * (T1 - T0);
      dVoxdepinv_dVg = T2 * (dVgs_eff_dVg - dVfbeff_dVg - dVgsteff_dVg);
      dVoxdepinv_dVd = -T2 * dVgsteff_dVd;
      dVoxdepinv_dVb = -T2 * (dVfbeff_dVb + 1.0 + dVgsteff_dVb);
    }
    // T3 had Vgsteff taken out, leaving the depletion part; the inversion part is added back here
    // for all three cases.
    Voxdepinv += Vgsteff;
    dVoxdepinv_dVg += dVgsteff_dVg;
    dVoxdepinv_dVd += dVgsteff_dVd;
    dVoxdepinv_dVb += dVgsteff_dVb;
  }
  vtTunnel = m[TEMPMOD] < 2 ? vtm : vtm0;
}

// Gate-to-channel tunnelling split between source and drain, and the
// source and drain edge tunnelling.
inline void DcEvaluation::GateChannelTunnelling() {
  double T0, T1, T2, T6, T7, T8, T9, T10, T11, T12, T13, T14;
  if (igc) {
    double Vaux = 0, dVaux_dVg = 0, dVaux_dVd = 0, dVaux_dVb = 0;
    T0 = vtTunnel * B<NIGC>();
    // With IGCMOD 1 the reference is fixed by vth0, so Vaux depends on the gate alone; other modes
    // use von, and the threshold's drain and body slopes come in below.
    const double ref = m[IGCMOD] == 1 ? c.type * d.vth0 : e.von;
    const double VxNVt = (Vgs_eff - ref) / T0;
    // Vaux is T0 ln(1 + exp(VxNVt)), a smooth form of max(Vgs_eff - ref, 0). Past the upper guard
    // its straight-line limit replaces it, so the exponential cannot overflow.
    if (VxNVt > kExpThreshold) {
      Vaux = Vgs_eff - ref;
      dVaux_dVg = dVgs_eff_dVg;
      if (m[IGCMOD] != 1) {
        dVaux_dVd = -dVth_dVd;
        dVaux_dVb = -dVth_dVb;
      }
    } else if (VxNVt < -kExpThreshold) {
      Vaux = T0 * std::log(1.0 + kMinExp);
    } else {
      const double ex = std::exp(VxNVt);
      Vaux = T0 * std::log(1.0 + ex);
      dVaux_dVg = ex / (1.0 + ex);
      if (m[IGCMOD] != 1) {
        dVaux_dVd = -dVgs_eff_dVg * dVth_dVd;
        dVaux_dVb = -dVgs_eff_dVg * dVth_dVb;
      }
      dVaux_dVg *= dVgs_eff_dVg;
    }
    T2 = Vgs_eff * Vaux;
    const double dT2_dVg = dVgs_eff_dVg * Vaux + Vgs_eff * dVaux_dVg;
    const double dT2_dVd = Vgs_eff * dVaux_dVd;
    const double dT2_dVb2 = Vgs_eff * dVaux_dVb;
    double slope;
    T6 = TunnelFactor(s.bechvb, B<AIGC>(), B<BIGC>(), B<CIGC>(), Voxdepinv, &slope);
    const double dT6_dVg = slope * dVoxdepinv_dVg, dT6_dVd = slope * dVoxdepinv_dVd,
                 dT6_dVb = slope * dVoxdepinv_dVb;
    const double Igc = s.aechvb * T2 * T6;
    const double dIgc_dVg = s.aechvb * (T2 * dT6_dVg + T6 * dT2_dVg);
    const double dIgc_dVd = s.aechvb * (T2 * dT6_dVd + T6 * dT2_dVd);
    const double dIgc_dVb = s.aechvb * (T2 * dT6_dVb + T6 * dT2_dVb2);

    double Pigcd, dPigcd_dVg, dPigcd_dVd, dPigcd_dVb;
    if (c.Given(PIGCD)) {
      Pigcd = B<PIGCD>();
      dPigcd_dVg = dPigcd_dVd = dPigcd_dVb = 0.0;
    } else {
      T11 = -s.bechvb;
      T12 = Vgsteff + 1.0e-20;
      // The small addend keeps the divisions finite when Vgsteff is 0.
      T13 = T11 / T12 / T12;
      T14 = -T13 / T12;
      Pigcd = T13 * (1.0 - 0.5 * Vdseff / T12);
      dPigcd_dVg = T14 * (2.0 + 0.5 * (dVdseff_dVg - 3.0 * Vdseff / T12));
      dPigcd_dVd = 0.5 * T14 * dVdseff_dVd;
      dPigcd_dVb = 0.5 * T14 * dVdseff_dVb;
    }
    T7 = -Pigcd * Vdseff;
    // dT7_dVg is at first the slope by Vgsteff. The drain and body slopes need it in that form for
    // their chain rule, so it is scaled to the gate voltage only after them.
    double dT7_dVg = -Vdseff * dPigcd_dVg - Pigcd * dVdseff_dVg;
    const double dT7_dVd = -Vdseff * dPigcd_dVd - Pigcd * dVdseff_dVd + dT7_dVg * dVgsteff_dVd;
    double dT7_dVb = -Vdseff * dPigcd_dVb - Pigcd * dVdseff_dVb + dT7_dVg * dVgsteff_dVb;
    dT7_dVg *= dVgsteff_dVg;
    dT7_dVb *= dVbseff_dVb;
    T8 = T7 * T7 + 2.0e-4;
    double dT8_dVg = 2.0 * T7;
    const double dT8_dVd = dT8_dVg * dT7_dVd;
    const double dT8_dVb = dT8_dVg * dT7_dVb;
    dT8_dVg *= dT7_dVg;
    double dT9_dVg = 0, dT9_dVd = 0, dT9_dVb = 0;
    if (T7 > kExpThreshold) {
      T9 = kMaxExp;
    } else if (T7 < -kExpThreshold) {
      T9 = kMinExp;
    } else {
      T9 = std::exp(T7);
      dT9_dVg = T9 * dT7_dVg;
      dT9_dVd = T9 * dT7_dVd;
      dT9_dVb = T9 * dT7_dVb;
    }
    T1 = T9 - 1.0 + 1.0e-4;
    // Source share of Igc. The small constants keep it defined at T7 = 0, where it is 1e-4 / 2e-4
    // = 0.5, as is the drain share below, so the current splits evenly. At T7 = -1 the shares are
    // 0.368 and 0.264.
    T10 = (T1 - T7) / T8;
    double dT10_dVg = (dT9_dVg - dT7_dVg - T10 * dT8_dVg) / T8;
    double dT10_dVd = (dT9_dVd - dT7_dVd - T10 * dT8_dVd) / T8;
    double dT10_dVb = (dT9_dVb - dT7_dVb - T10 * dT8_dVb) / T8;
    const double Igcs = Igc * T10;
    e.Igcs = Igcs;
    e.gIgcsg = dIgc_dVg * T10 + Igc * dT10_dVg;
    e.gIgcsd = dIgc_dVd * T10 + Igc * dT10_dVd;
    e.gIgcsb = (dIgc_dVb * T10 + Igc * dT10_dVb) * dVbseff_dVb;
    T1 = T9 - 1.0 - 1.0e-4;
    T10 = (T7 * T9 - T1) / T8;
    dT10_dVg = (dT7_dVg * T9 + (T7 - 1.0) * dT9_dVg - T10 * dT8_dVg) / T8;
    dT10_dVd = (dT7_dVd * T9 + (T7 - 1.0) * dT9_dVd - T10 * dT8_dVd) / T8;
    dT10_dVb = (dT7_dVb * T9 + (T7 - 1.0) * dT9_dVb - T10 * dT8_dVb) / T8;
    e.Igcd = Igc * T10;
    e.gIgcdg = dIgc_dVg * T10 + Igc * dT10_dVg;
    e.gIgcdd = dIgc_dVd * T10 + Igc * dT10_dVd;
    e.gIgcdb = (dIgc_dVb * T10 + Igc * dT10_dVb) * dVbseff_dVb;

    // Source and drain edge tunnelling.
    const auto edge = [this](double vgx, double aech, double a, double b, double cc, double* ig,
                             double* dig) {
      const double t0 = vgx - (s.vfbsd + B<VFBSDOFF>());
      // A smooth absolute value of t0 that never falls below 0.01, so dveff has no division by
      // zero.
      const double veff = std::sqrt(t0 * t0 + 1.0e-4);
      const double dveff = t0 / veff;
      const double t2 = vgx * veff;
      const double dt2 = vgx * dveff + veff;
      double sl;
      const double t6 = TunnelFactor(s.bechvbEdge, a, b, cc, veff, &sl);
      const double dt6 = sl * dveff;
      *ig = aech * t2 * t6;
      *dig = aech * (t2 * dt6 + t6 * dt2);
    };
    edge(vgs, s.aechvbEdgeS, B<AIGS>(), B<BIGS>(), B<CIGS>(), &e.Igs, &e.gIgsg);
    e.gIgss = -e.gIgsg;
    edge(vgd, s.aechvbEdgeD, B<AIGD>(), B<BIGD>(), B<CIGD>(), &e.Igd, &e.gIgdg);
    e.gIgdd = -e.gIgdg;
  } else {
    // e belongs to the device and outlasts this evaluation, so the results must be cleared when
    // the current is switched off.
    e.Igcs = e.gIgcsg = e.gIgcsd = e.gIgcsb = 0.0;
    e.Igcd = e.gIgcdg = e.gIgcdd = e.gIgcdb = 0.0;
    e.Igs = e.gIgsg = e.gIgss = 0.0;
    e.Igd = e.gIgdg = e.gIgdd = 0.0;
  }
}

// Gate-to-body tunnelling in accumulation and in depletion or inversion.
inline void DcEvaluation::GateBulkTunnelling() {
  double T0, T1, T2, T6, T11, T12;
  if (igb) {
    double Vaux, dVaux_dVg, dVaux_dVb, dVaux_dVd = 0;
    T0 = vtTunnel * B<NIGBACC>();
    T1 = -Vgs_eff + Vbseff + Vfb;
    double VxNVt = T1 / T0;
    if (VxNVt > kExpThreshold) {
      Vaux = T1;
      dVaux_dVg = -dVgs_eff_dVg;
      dVaux_dVb = 1.0;
    } else if (VxNVt < -kExpThreshold) {
      Vaux = T0 * std::log(1.0 + kMinExp);
      dVaux_dVg = dVaux_dVb = 0.0;
    } else {
      const double ex = std::exp(VxNVt);
      Vaux = T0 * std::log(1.0 + ex);
      dVaux_dVb = ex / (1.0 + ex);
      dVaux_dVg = -dVaux_dVb * dVgs_eff_dVg;
    }
    T2 = (Vgs_eff - Vbseff) * Vaux;
    double dT2_dVg = dVgs_eff_dVg * Vaux + (Vgs_eff - Vbseff) * dVaux_dVg;
    double dT2_dVb2 = -Vaux + (Vgs_eff - Vbseff) * dVaux_dVb;
    T11 = 4.97232e-7 * d.weff * d.leff * s.toxRatio;
    T12 = -7.45669e11 * toxe;
    double slope;
    T6 = TunnelFactor(T12, B<AIGBACC>(), B<BIGBACC>(), B<CIGBACC>(), Voxacc, &slope);
    double dT6_dVg = slope * dVoxacc_dVg, dT6_dVb = slope * dVoxacc_dVb;
    const double Igbacc = T11 * T2 * T6;
    const double dIgbacc_dVg = T11 * (T2 * dT6_dVg + T6 * dT2_dVg);
    const double dIgbacc_dVb = T11 * (T2 * dT6_dVb + T6 * dT2_dVb2);

    T0 = vtTunnel * B<NIGBINV>();
    T1 = Voxdepinv - B<EIGBINV>();
    VxNVt = T1 / T0;
    if (VxNVt > kExpThreshold) {
      Vaux = T1;
      dVaux_dVg = dVoxdepinv_dVg;
      dVaux_dVd = dVoxdepinv_dVd;
      dVaux_dVb = dVoxdepinv_dVb;
    } else if (VxNVt < -kExpThreshold) {
      Vaux = T0 * std::log(1.0 + kMinExp);
      dVaux_dVg = dVaux_dVd = dVaux_dVb = 0.0;
    } else {
      const double ex = std::exp(VxNVt);
      Vaux = T0 * std::log(1.0 + ex);
      // dVaux_dVg holds ex / (1 + ex) until the drain and body slopes have used it, and only then
      // gets its own factor.
      dVaux_dVg = ex / (1.0 + ex);
      dVaux_dVd = dVaux_dVg * dVoxdepinv_dVd;
      dVaux_dVb = dVaux_dVg * dVoxdepinv_dVb;
      dVaux_dVg *= dVoxdepinv_dVg;
    }
    T2 = (Vgs_eff - Vbseff) * Vaux;
    dT2_dVg = dVgs_eff_dVg * Vaux + (Vgs_eff - Vbseff) * dVaux_dVg;
    const double dT2_dVd = (Vgs_eff - Vbseff) * dVaux_dVd;
    dT2_dVb2 = -Vaux + (Vgs_eff - Vbseff) * dVaux_dVb;
    // T11 and T12 still hold the accumulation prefactor and exponent scale and are rescaled in
    // place, so this must stay after Igbacc and its slopes.
    T11 *= 0.75610;
    T12 *= 1.31724;
    T6 = TunnelFactor(T12, B<AIGBINV>(), B<BIGBINV>(), B<CIGBINV>(), Voxdepinv, &slope);
    dT6_dVg = slope * dVoxdepinv_dVg;
    const double dT6_dVd = slope * dVoxdepinv_dVd;
    dT6_dVb = slope * dVoxdepinv_dVb;
    const double Igbinv = T11 * T2 * T6;
    const double dIgbinv_dVg = T11 * (T2 * dT6_dVg + T6 * dT2_dVg);
    const double dIgbinv_dVd = T11 * (T2 * dT6_dVd + T6 * dT2_dVd);
    const double dIgbinv_dVb = T11 * (T2 * dT6_dVb + T6 * dT2_dVb2);
    e.Igb = Igbinv + Igbacc;
    e.gIgbg = dIgbinv_dVg + dIgbacc_dVg;
    // Igbacc is built without a drain slope, so only the inversion part appears.
    e.gIgbd = dIgbinv_dVd;
    e.gIgbb = (dIgbinv_dVb + dIgbacc_dVb) * dVbseff_dVb;
  } else {
    e.Igb = e.gIgbg = e.gIgbd = e.gIgbs = e.gIgbb = 0.0;
  }
}

}  // namespace orvx::b4dc
