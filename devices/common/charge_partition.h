// The split of a MOSFET's channel charge between its drain and source
// terminals under the charge-deficit (non-quasi-static) model, with the
// slopes of each share in the terminal voltages; the BSIM3 and BSIM4 loads
// stamp the same split.
#pragma once

#include <cmath>

namespace orvx {

// The drain's fixed share of the channel charge that XPART selects: 40/60,
// 50/50 or 0/100. The BSIM3 and BSIM4 charge models give the drain this share
// of the saturated inversion charge, and the split above falls back on it
// when the channel holds next to no charge.
inline double FixedDrainShare(double xpart) { return xpart < 0.5 ? 0.4 : xpart > 0.5 ? 0.0 : 0.5; }

// Fills the shares (dxpart, sxpart) and their slopes (ddxpart_dV*,
// dsxpart_dV*) of `terms`. `qcheq` is the channel charge the charge node
// carries and `qnear` the intrinsic charge at the terminal that acts as the
// drain (the source when `forward` is false); `caps` holds the intrinsic
// capacitances (cggb, cgdb, ..., cbsb) of the oriented device. A channel
// charge below 1e-5 of CoxWL takes XPART's fixed share with no slopes.
template <class Caps, class Terms>
void PartitionChannelCharge(double xpart, double qcheq, double qnear, double CoxWL, const Caps& caps,
                            bool forward, Terms& terms) {
  double share = FixedDrainShare(xpart), dV_near = 0, dV_g = 0, dV_far = 0;
  if (!(std::fabs(qcheq) <= 1e-5 * CoxWL)) {
    share = qnear / qcheq;
    const double Cnear = caps.cddb, Cfar = -(caps.cgdb + caps.cddb + caps.cbdb);
    dV_near = (Cnear - share * (Cnear + Cfar)) / qcheq;
    const double Cng = caps.cdgb, Cfg = -(caps.cggb + caps.cdgb + caps.cbgb);
    dV_g = (Cng - share * (Cng + Cfg)) / qcheq;
    const double Cns = caps.cdsb, Cfs = -(caps.cgsb + caps.cdsb + caps.cbsb);
    dV_far = (Cns - share * (Cns + Cfs)) / qcheq;
  }
  // A share with its slopes in Vd, Vg and Vs; the slope in Vb closes the sum.
  struct Slopes {
    double share, d, g, s, b;
  };
  const auto slopes = [](double x, double d, double g, double s) { return Slopes{x, d, g, s, -(d + g + s)}; };
  const Slopes near = forward ? slopes(share, dV_near, dV_g, dV_far) : slopes(share, dV_far, dV_g, dV_near);
  const Slopes rest = slopes(1.0 - near.share, -near.d, -near.g, -near.s);
  const Slopes& drain = forward ? near : rest;
  const Slopes& source = forward ? rest : near;
  terms.dxpart = drain.share;
  terms.ddxpart_dVd = drain.d;
  terms.ddxpart_dVg = drain.g;
  terms.ddxpart_dVs = drain.s;
  terms.ddxpart_dVb = drain.b;
  terms.sxpart = source.share;
  terms.dsxpart_dVd = source.d;
  terms.dsxpart_dVg = source.g;
  terms.dsxpart_dVs = source.s;
  terms.dsxpart_dVb = source.b;
}

}  // namespace orvx
