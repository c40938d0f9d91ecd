// The split of a MOSFET's channel charge between its drain and source
// terminals under the charge-deficit (non-quasi-static) model, with the
// slopes of each share in the terminal voltages; the BSIM3 and BSIM4 loads
// stamp the same split.
#pragma once

#include <cmath>

namespace orvx {

// The drain's fixed share of the channel charge that XPART selects: 40/60,
// 50/50 or 0/100.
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
  Terms& k = terms;
  if (forward) {
    k.dxpart = share;
    k.ddxpart_dVd = dV_near;
    k.ddxpart_dVg = dV_g;
    k.ddxpart_dVs = dV_far;
    k.ddxpart_dVb = -(k.ddxpart_dVd + k.ddxpart_dVg + k.ddxpart_dVs);
    k.sxpart = 1.0 - k.dxpart;
    k.dsxpart_dVd = -k.ddxpart_dVd;
    k.dsxpart_dVg = -k.ddxpart_dVg;
    k.dsxpart_dVs = -k.ddxpart_dVs;
    k.dsxpart_dVb = -(k.dsxpart_dVd + k.dsxpart_dVg + k.dsxpart_dVs);
  } else {
    k.sxpart = share;
    k.dsxpart_dVs = dV_near;
    k.dsxpart_dVg = dV_g;
    k.dsxpart_dVd = dV_far;
    k.dsxpart_dVb = -(k.dsxpart_dVd + k.dsxpart_dVg + k.dsxpart_dVs);
    k.dxpart = 1.0 - k.sxpart;
    k.ddxpart_dVd = -k.dsxpart_dVd;
    k.ddxpart_dVg = -k.dsxpart_dVg;
    k.ddxpart_dVs = -k.dsxpart_dVs;
    k.ddxpart_dVb = -(k.ddxpart_dVd + k.ddxpart_dVg + k.ddxpart_dVs);
  }
}

}  // namespace orvx
