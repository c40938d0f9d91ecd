// Set-up and load of the BSIM4 family: the element list, the terminal
// voltages by iteration mode with bypass and step limiting, the DC and
// charge evaluation, the overlap charges and capacitive conductances, the
// convergence test and voltage history, charge storage and integration,
// the stamps, terminal currents and power.
#include "devices/bsim4/bsim4_load.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_layout.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "devices/common/charge_partition.h"
#include "devices/common/dc_solve_kind.h"
#include "devices/common/family_load.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/gen/expansion.h"
#include "engine/solve/limiting.h"

namespace orvx {

// The overlap charges and the capacitive conductances are kept with the
// load that alone calls them, so that they are inlined into it.
namespace {
using namespace b4row;
constexpr double kDelta1 = 0.02;  // the overlap smoothing
}  // namespace

void Bsim4OverlapCharges(const Bsim4Context& c, double vgdx, double vgsx) {
  CBSim4Device& d = c.d;
  const Bsim4SizeValues& s = d.size;
  double cgdo, qgdo, cgso, qgso;
  if (c.m[CAPMOD] == 0.0) {
    cgdo = s.cgdo;
    qgdo = s.cgdo * vgdx;
    cgso = s.cgso;
    qgso = s.cgso * vgsx;
  } else {
    const auto side = [&](double v, double c0, double cgl, double ckappa, double* cap, double* q) {
      const double t0 = v + kDelta1;
      const double t1 = std::sqrt(t0 * t0 + 4.0 * kDelta1);
      const double t2 = 0.5 * (t0 - t1);
      const double t3 = d.weffCV * cgl;
      const double t4 = std::sqrt(1.0 - 4.0 * t2 / ckappa);
      *cap = c0 + t3 - t3 * (1.0 - 1.0 / t4) * (0.5 - 0.5 * t0 / t1);
      *q = (c0 + t3) * v - t3 * (t2 + 0.5 * ckappa * (t4 - 1.0));
    };
    side(vgdx, s.cgdo, c.B(CGDL), c.B(CKAPPAD), &cgdo, &qgdo);
    side(vgsx, s.cgso, c.B(CGSL), c.B(CKAPPAS), &cgso, &qgso);
  }
  const double nf = s.nf;
  if (nf != 1.0) {
    cgdo *= nf;
    cgso *= nf;
    qgdo *= nf;
    qgso *= nf;
  }
  d.cgdo = cgdo;
  d.eval.qgdo = qgdo;
  d.cgso = cgso;
  d.eval.qgso = qgso;
}

void Bsim4CapacitiveConductances(const Bsim4Context& c, const Bsim4Bias& v, double ag0, double* qgate,
                                 double* qbulk, double* qdrn, double* qsrc, double* qgmid,
                                 Bsim4Capacitive* g) {
  CBSim4Device& d = c.d;
  const Bsim4Evaluation& e = d.eval;
  const double cgdo = d.cgdo, cgso = d.cgso, qgdo = e.qgdo, qgso = e.qgso, cgbo = d.size.cgbo;
  const double capbd = e.capbd, capbs = e.capbs;
  const double xpart = c.m[XPART];
  const bool body = d.rbodyMod != 0, rg3 = d.rgateMod == 3, forward = d.mode > 0;
  Bsim4Capacitive& k = *g;
  *qgmid = 0.0;
  // Every field is written: the charge currents here, the values neither
  // branch below sets, or all of them for the charge-deficit branch (with
  // its partition's defaults).
  if (d.trnqsMod == 0) {
    k.gqdef = k.gcqgb = k.gcqdb = k.gcqsb = k.gcqbb = 0.0;
    if (!rg3) k.gcgmgmb = k.gcgmdb = k.gcgmsb = k.gcgmbb = 0.0;
    k.ceqqg = k.ceqqb = k.ceqqd = k.ceqqgmid = k.ceqqjs = k.ceqqjd = k.cqdef = k.cqcheq = 0.0;
  } else {
    k = Bsim4Capacitive{};
    k.dxpart = 0.4;
    k.sxpart = 0.6;
  }
  // The gate mid-node set of rgateMod 3 (the overlap capacitances hang on
  // the mid node).
  const auto midNode = [&] {
    k.gcgmgmb = (cgdo + cgso + cgbo) * ag0;
    k.gcgmdb = -cgdo * ag0;
    k.gcgmsb = -cgso * ag0;
    k.gcgmbb = -cgbo * ag0;
    k.gcdgmb = k.gcgmdb;
    k.gcsgmb = k.gcgmsb;
    k.gcbgmb = k.gcgmbb;
  };
  if (d.trnqsMod == 0) {
    // Quasi-static charges; the exchanged mode swaps the drain and source
    // roles of the intrinsic capacitances.
    const double cXd_g = forward ? e.cdgb : -(e.cggb + e.cbgb + e.cdgb);  // the drain row by gate
    const double cXs_g = forward ? -(e.cggb + e.cbgb + e.cdgb) : e.cdgb;
    if (forward)
      *qdrn -= qgdo;
    else
      *qsrc = *qdrn - qgso;
    if (rg3) {
      midNode();
      k.gcggb = e.cggb * ag0;
      k.gcgdb = (forward ? e.cgdb : e.cgsb) * ag0;
      k.gcgsb = (forward ? e.cgsb : e.cgdb) * ag0;
      k.gcgbb = -(k.gcggb + k.gcgdb + k.gcgsb);
      k.gcdgb = cXd_g * ag0;
      k.gcsgb = cXs_g * ag0;
      k.gcbgb = e.cbgb * ag0;
      const double qgmb = cgbo * v.vgmb;
      *qgmid = qgdo + qgso + qgmb;
      *qbulk -= qgmb;
      if (forward)
        *qsrc = -(*qgate + *qgmid + *qbulk + *qdrn);
      else
        *qdrn = -(*qgate + *qgmid + *qbulk + *qsrc);
    } else {
      k.gcggb = (e.cggb + cgdo + cgso + cgbo) * ag0;
      k.gcgdb = ((forward ? e.cgdb : e.cgsb) - cgdo) * ag0;
      k.gcgsb = ((forward ? e.cgsb : e.cgdb) - cgso) * ag0;
      k.gcgbb = -(k.gcggb + k.gcgdb + k.gcgsb);
      k.gcdgb = (cXd_g - cgdo) * ag0;
      k.gcsgb = (cXs_g - cgso) * ag0;
      k.gcbgb = (e.cbgb - cgbo) * ag0;
      k.gcdgmb = k.gcsgmb = k.gcbgmb = 0.0;
      const double qgb = cgbo * v.vgb;
      *qgate += qgdo + qgso + qgb;
      *qbulk -= qgb;
      if (forward)
        *qsrc = -(*qgate + *qbulk + *qdrn);
      else
        *qdrn = -(*qgate + *qbulk + *qsrc);
    }
    if (forward) {
      k.gcddb = (e.cddb + capbd + cgdo) * ag0;
      k.gcdsb = e.cdsb * ag0;
      k.gcsdb = -(e.cgdb + e.cbdb + e.cddb) * ag0;
      k.gcssb = (capbs + cgso - (e.cgsb + e.cbsb + e.cdsb)) * ag0;
    } else {
      k.gcddb = (capbd + cgdo - (e.cgsb + e.cbsb + e.cdsb)) * ag0;
      k.gcdsb = -(e.cgdb + e.cbdb + e.cddb) * ag0;
      k.gcsdb = e.cdsb * ag0;
      k.gcssb = (e.cddb + capbs + cgso) * ag0;
    }
    if (!body) {
      k.gcdbb = -(k.gcdgb + k.gcddb + k.gcdsb + k.gcdgmb);
      k.gcsbb = -(k.gcsgb + k.gcsdb + k.gcssb + k.gcsgmb);
      k.gcbdb = ((forward ? e.cbdb : e.cbsb) - capbd) * ag0;
      k.gcbsb = ((forward ? e.cbsb : e.cbdb) - capbs) * ag0;
      k.gcdbdb = k.gcsbsb = 0.0;
    } else {
      if (forward) {
        k.gcdbb = -(e.cddb + e.cdgb + e.cdsb) * ag0;
        k.gcsbb = -(k.gcsgb + k.gcsdb + k.gcssb + k.gcsgmb) + capbs * ag0;
      } else {
        k.gcdbb = -(k.gcdgb + k.gcddb + k.gcdsb + k.gcdgmb) + capbd * ag0;
        k.gcsbb = -(e.cddb + e.cdgb + e.cdsb) * ag0;
      }
      k.gcbdb = (forward ? e.cbdb : e.cbsb) * ag0;
      k.gcbsb = (forward ? e.cbsb : e.cbdb) * ag0;
      k.gcdbdb = -capbd * ag0;
      k.gcsbsb = -capbs * ag0;
    }
    k.gcbbb = -(k.gcbdb + k.gcbgb + k.gcbsb + k.gcbgmb);
    k.ggtg = k.ggtd = k.ggtb = k.ggts = 0.0;
    k.dxpart = forward ? 0.4 : 0.6;
    k.sxpart = 1.0 - k.dxpart;
    k.ddxpart_dVd = k.ddxpart_dVg = k.ddxpart_dVb = k.ddxpart_dVs = 0.0;
    k.dsxpart_dVd = k.dsxpart_dVg = k.dsxpart_dVb = k.dsxpart_dVs = 0.0;
    return;
  }

  // Charge-deficit model: the intrinsic charge is carried by the charge
  // node; only the overlap and junction charges remain here.
  const double qcheq = e.qchqs;
  const double CoxWL = c.m[kB4ModelCoxe] * d.weffCV * d.size.nf * d.leffCV;
  const double T0 = v.qdef * kB4NqsScale / CoxWL;
  Bsim4Evaluation& w = d.eval;
  k.ggtg = w.gtg = T0 * e.gcrgg;
  if (forward) {
    k.ggtd = w.gtd = T0 * e.gcrgd;
    k.ggts = w.gts = T0 * e.gcrgs;
  } else {
    k.ggts = w.gts = T0 * e.gcrgd;
    k.ggtd = w.gtd = T0 * e.gcrgs;
  }
  k.ggtb = w.gtb = T0 * e.gcrgb;
  k.gqdef = kB4NqsScale * ag0;
  k.gcqgb = e.cqgb * ag0;
  k.gcqdb = (forward ? e.cqdb : e.cqsb) * ag0;
  k.gcqsb = (forward ? e.cqsb : e.cqdb) * ag0;
  k.gcqbb = e.cqbb * ag0;
  // The fraction of the channel charge at the drain (forward) or the
  // source (exchanged), with its slopes.
  PartitionChannelCharge(xpart, qcheq, *qdrn, CoxWL, e, forward, k);
  if (rg3) {
    midNode();
    k.gcdgb = k.gcsgb = k.gcbgb = 0.0;
    k.gcggb = k.gcgdb = k.gcgsb = k.gcgbb = 0.0;
    const double qgmb = cgbo * v.vgmb;
    *qgmid = qgdo + qgso + qgmb;
    *qgate = 0.0;
    *qbulk = -qgmb;
    *qdrn = -qgdo;
    *qsrc = forward ? -(*qgmid + *qbulk + *qdrn) : -qgso;
  } else {
    k.gcggb = (cgdo + cgso + cgbo) * ag0;
    k.gcgdb = -cgdo * ag0;
    k.gcgsb = -cgso * ag0;
    k.gcgbb = -cgbo * ag0;
    k.gcdgb = k.gcgdb;
    k.gcsgb = k.gcgsb;
    k.gcbgb = k.gcgbb;
    k.gcdgmb = k.gcsgmb = k.gcbgmb = 0.0;
    const double qgb = cgbo * v.vgb;
    *qgate = qgdo + qgso + qgb;
    *qbulk = -qgb;
    *qdrn = -qgdo;
    *qsrc = forward ? -(*qgate + *qbulk + *qdrn) : -qgso;
  }
  k.gcddb = (capbd + cgdo) * ag0;
  k.gcdsb = k.gcsdb = 0.0;
  k.gcssb = (capbs + cgso) * ag0;
  if (!body) {
    k.gcdbb = -(k.gcdgb + k.gcddb + k.gcdgmb);
    k.gcsbb = -(k.gcsgb + k.gcssb + k.gcsgmb);
    k.gcbdb = -capbd * ag0;
    k.gcbsb = -capbs * ag0;
    k.gcdbdb = k.gcsbsb = 0.0;
  } else {
    k.gcdbb = k.gcsbb = k.gcbdb = k.gcbsb = 0.0;
    k.gcdbdb = -capbd * ag0;
    k.gcsbsb = -capbs * ag0;
  }
  k.gcbbb = -(k.gcbdb + k.gcbgb + k.gcbsb + k.gcbgmb);
}

namespace {

using namespace b4row;
using bsim4_layout::ForEachElement;
using bsim4_layout::Groups;
using bsim4_layout::Nodes;
using bsim4_layout::NodesOf;

constexpr int kStatusOverPower = 4;
constexpr int kRoles = 12;  // the fields of bsim4_layout::Nodes
constexpr std::size_t kModelSlots = 918;

[[gnu::always_inline]] inline bool Prepared(const CBSim4Device& d) {
  return d.model && d.model->ModelValues.size() >= kModelSlots && d.size.nf > 0 && d.leff > 0 && d.weff > 0;
}

[[gnu::always_inline]] inline Groups GroupsOf(const CBSim4Device& d) {
  const bool rdsMod = d.model && d.model->ModelValues.size() > static_cast<std::size_t>(RDSMOD) &&
                      d.model->ModelValues[static_cast<std::size_t>(RDSMOD)] != 0.0;
  return {d.rgateMod, rdsMod, d.rbodyMod != 0, d.trnqsMod != 0};
}

double NodeVoltage(const LoadContext& t, int node) {
  return node > 0 && static_cast<std::size_t>(node) < t.solution.size()
             ? t.solution[static_cast<std::size_t>(node)]
             : 0.0;
}

// The predicted currents of the last evaluation at the new voltages.
// Left unset when made: Predict writes every field, and only a load that
// predicted reads them.
struct Prediction {
  double Idtot, cdhat, Ibtot, cbhat, Igstot, cgshat, Igdtot, cgdhat, Igbtot, cgbhat, Isestot, cseshat,
      Idedtot, cdedhat;
};

[[gnu::always_inline]] inline Prediction Predict(const CBSim4Device& d, const Bsim4Bias& v, bool body) {
  const Bsim4Evaluation& e = d.eval;
  const Bsim4Voltages& o = d.present;
  const double delvbd = v.vbd - o.vbd, delvdbd = v.vdbd - o.vdbd;
  const double delvgd = v.vgd - (o.vgs - o.vds);
  const double delvds = v.vds - o.vds, delvgs = v.vgs - o.vgs, delvbs = v.vbs - o.vbs;
  const double delvsbs = v.vsbs - o.vsbs, delvses = v.vses - o.vses;
  const double vdedo = o.vdes - o.vds;
  const double delvded = v.vdes - v.vds - vdedo;
  const double delvbd_jct = body ? delvdbd : delvbd, delvbs_jct = body ? delvsbs : delvbs;
  Prediction p;
  p.Ibtot = e.cbs + e.cbd - e.Igidl - e.Igisl - e.csub;
  p.Igbtot = e.Igb;
  if (d.mode >= 0) {
    p.Idtot = e.cd + e.csub - e.cbd + e.Igidl;
    p.cdhat = p.Idtot - e.gbd * delvbd_jct + (e.gmbs + e.gbbs + e.ggidlb) * delvbs +
              (e.gm + e.gbgs + e.ggidlg) * delvgs + (e.gds + e.gbds + e.ggidld) * delvds;
    p.cbhat = p.Ibtot + e.gbd * delvbd_jct + e.gbs * delvbs_jct - (e.gbbs + e.ggidlb) * delvbs -
              (e.gbgs + e.ggidlg) * delvgs - (e.gbds + e.ggidld - e.ggisls) * delvds - e.ggislg * delvgd -
              e.ggislb * delvbd;
    p.Igstot = e.Igs + e.Igcs;
    p.cgshat = p.Igstot + (e.gIgsg + e.gIgcsg) * delvgs + e.gIgcsd * delvds + e.gIgcsb * delvbs;
    p.Igdtot = e.Igd + e.Igcd;
    p.cgdhat = p.Igdtot + e.gIgdg * delvgd + e.gIgcdg * delvgs + e.gIgcdd * delvds + e.gIgcdb * delvbs;
    p.cgbhat = e.Igb + e.gIgbg * delvgs + e.gIgbd * delvds + e.gIgbb * delvbs;
  } else {
    p.Idtot = e.cd + e.cbd - e.Igidl;
    p.cdhat = p.Idtot + e.gbd * delvbd_jct + e.gmbs * delvbd + e.gm * delvgd - (e.gds + e.ggidls) * delvds -
              e.ggidlg * delvgs - e.ggidlb * delvbs;
    p.cbhat = p.Ibtot + e.gbs * delvbs_jct + e.gbd * delvbd_jct - (e.gbbs + e.ggislb) * delvbd -
              (e.gbgs + e.ggislg) * delvgd + (e.gbds + e.ggisld - e.ggidls) * delvds - e.ggidlg * delvgs -
              e.ggidlb * delvbs;
    p.Igstot = e.Igs + e.Igcd;
    p.cgshat = p.Igstot + e.gIgsg * delvgs + e.gIgcdg * delvgd - e.gIgcdd * delvds + e.gIgcdb * delvbd;
    p.Igdtot = e.Igd + e.Igcs;
    p.cgdhat = p.Igdtot + (e.gIgdg + e.gIgcsg) * delvgd - e.gIgcsd * delvds + e.gIgcsb * delvbd;
    p.cgbhat = e.Igb + e.gIgbg * delvgd - e.gIgbd * delvds + e.gIgbb * delvbd;
  }
  p.Isestot = e.gstot * o.vses;
  p.cseshat = p.Isestot + e.gstot * delvses + e.gstotd * delvds + e.gstotg * delvgs + e.gstotb * delvbs;
  p.Idedtot = e.gdtot * vdedo;
  p.cdedhat = p.Idedtot + e.gdtot * delvded + e.gdtotd * delvds + e.gdtotg * delvgs + e.gdtotb * delvbs;
  return p;
}

// |a - b| < tol * max(|a|, |b|) + floor.
bool Close(double a, double b, double tol, double floor) {
  return std::fabs(a - b) < tol * std::max(std::fabs(a), std::fabs(b)) + floor;
}

bool Bypassable(const CBSim4Device& d, const Bsim4Bias& v, const Prediction& p, const Groups& g, bool igc,
                bool igb, double tol, double vntol, double abstol) {
  const Bsim4Voltages& o = d.present;
  if (!Close(v.vds, o.vds, tol, vntol) || !Close(v.vgs, o.vgs, tol, vntol) ||
      !Close(v.vbs, o.vbs, tol, vntol) || !Close(v.vbd, o.vbd, tol, vntol))
    return false;
  if (g.rgateMod >= 2 && !Close(v.vges, o.vges, tol, vntol)) return false;
  if (g.rgateMod == 3 && !Close(v.vgms, o.vgms, tol, vntol)) return false;
  if (g.body && (!Close(v.vdbs, o.vdbs, tol, vntol) || !Close(v.vdbd, o.vdbd, tol, vntol) ||
                 !Close(v.vsbs, o.vsbs, tol, vntol)))
    return false;
  if (g.rdsMod && (!Close(v.vses, o.vses, tol, vntol) || !Close(v.vdes, o.vdes, tol, vntol))) return false;
  if (!Close(p.cdhat, p.Idtot, tol, abstol) || !Close(p.cbhat, p.Ibtot, tol, abstol)) return false;
  if (igc && (!Close(p.cgshat, p.Igstot, tol, abstol) || !Close(p.cgdhat, p.Igdtot, tol, abstol)))
    return false;
  if (igb && !Close(p.cgbhat, p.Igbtot, tol, abstol)) return false;
  if (g.rdsMod && (!Close(p.cseshat, p.Isestot, tol, abstol) || !Close(p.cdedhat, p.Idedtot, tol, abstol)))
    return false;
  return true;
}

// Step limiting of the new voltages against the present ones.
void Limit(const CBSim4Device& d, const Groups& g, double vcrit, Bsim4Bias& v, int* check) {
  const Bsim4Voltages& o = d.present;
  const double von = d.eval.von;
  const double vgdo = o.vgs - o.vds, vgedo = o.vges - o.vds, vgmdo = o.vgms - o.vds;
  double vgd = v.vgd, vged = v.vged, vgmd = v.vgmd;
  if (o.vds >= 0.0) {
    v.vgs = FetLimit(v.vgs, o.vgs, von);
    v.vds = v.vgs - vgd;
    v.vds = LimitDrainVoltage(v.vds, o.vds);
    if (g.rgateMod == 3) {
      v.vges = FetLimit(v.vges, o.vges, von);
      v.vgms = FetLimit(v.vgms, o.vgms, von);
    } else if (g.rgateMod == 1 || g.rgateMod == 2) {
      v.vges = FetLimit(v.vges, o.vges, von);
    }
    if (g.rdsMod) {
      v.vdes = LimitDrainVoltage(v.vdes, o.vdes);
      v.vses = -LimitDrainVoltage(-v.vses, -o.vses);
    }
  } else {
    vgd = FetLimit(vgd, vgdo, von);
    v.vds = v.vgs - vgd;
    v.vds = -LimitDrainVoltage(-v.vds, -o.vds);
    v.vgs = vgd + v.vds;
    if (g.rgateMod == 3) {
      vged = FetLimit(vged, vgedo, von);
      v.vges = vged + v.vds;
      vgmd = FetLimit(vgmd, vgmdo, von);
      v.vgms = vgmd + v.vds;
    } else if (g.rgateMod == 1 || g.rgateMod == 2) {
      vged = FetLimit(vged, vgedo, von);
      v.vges = vged + v.vds;
    }
    if (g.rdsMod) {
      v.vdes = -LimitDrainVoltage(-v.vdes, -o.vdes);
      v.vses = LimitDrainVoltage(v.vses, o.vses);
    }
  }
  const double vt = d.vtmJunction;
  int check1 = 1, check2 = 1;
  if (v.vds >= 0.0) {
    v.vbs = LimitJunctionStep(v.vbs, o.vbs, vt, vcrit, check);
    if (g.body) {
      v.vdbs = LimitJunctionStep(v.vdbs, o.vdbs, vt, vcrit, &check1);
      v.vsbs = LimitJunctionStep(v.vsbs, o.vsbs, vt, vcrit, &check2);
      *check = (check1 == 0 && check2 == 0) ? 0 : 1;
    }
  } else {
    const double vbd = LimitJunctionStep(v.vbs - v.vds, o.vbd, vt, vcrit, check);
    v.vbs = vbd + v.vds;
    if (g.body) {
      const double vdbd = LimitJunctionStep(v.vdbs - v.vds, o.vdbd, vt, vcrit, &check1);
      v.vdbs = vdbd + v.vds;
      const double vsbd = LimitJunctionStep(v.vsbs - v.vds, o.vsbs - o.vds, vt, vcrit, &check2);
      v.vsbs = vsbd + v.vds;
      *check = (check1 == 0 && check2 == 0) ? 0 : 1;
    }
  }
}

void StoreHistory(Bsim4Voltages& h, const Bsim4Bias& v) {
  h.vds = v.vds, h.vgs = v.vgs, h.vbs = v.vbs, h.vbd = v.vbd, h.vges = v.vges, h.vgms = v.vgms;
  h.vdbs = v.vdbs, h.vdbd = v.vdbd, h.vsbs = v.vsbs, h.vses = v.vses, h.vdes = v.vdes, h.qdef = v.qdef;
}

void TakeHistory(Bsim4Bias& v, const Bsim4Voltages& h) {
  v.vds = h.vds, v.vgs = h.vgs, v.vbs = h.vbs, v.vges = h.vges, v.vgms = h.vgms, v.vdbs = h.vdbs;
  v.vsbs = h.vsbs, v.vses = h.vses, v.vdes = h.vdes, v.qdef = h.qdef;
}

}  // namespace

// The operating point as the last load left it: its evaluation record and
// its present voltages hold every value but the charge deficit, which the
// load keeps in the record (a bypassed load takes it from the solution).
Bsim4OperatingPoint Bsim4OperatingPointOf(const CBSim4Device& d) {
  const Bsim4Evaluation& e = d.eval;
  const Bsim4Voltages& v = d.present;
  Bsim4OperatingPoint op;
  op.capbd = e.capbd, op.capbs = e.capbs;
  op.cbb = e.cbbb, op.cbd = e.cbdb, op.cbg = e.cbgb, op.cbs = e.cbsb;
  op.cdb = e.cdbb, op.cdd = e.cddb, op.cdg = e.cdgb, op.cds = e.cdsb;
  op.cgb = e.cgbb, op.cgd = e.cgdb, op.cgg = e.cggb, op.cgs = e.cgsb;
  op.csb = e.csbb, op.csd = e.csdb, op.csg = e.csgb, op.css = e.cssb;
  op.gds = e.gds, op.gm = e.gm, op.gmbs = e.gmbs;
  op.ibd = e.cbd, op.ibs = e.cbs, op.id = e.cd, op.igb = e.Igb, op.igcd = e.Igcd, op.igcs = e.Igcs;
  op.igd = e.Igd, op.igidl = e.Igidl, op.igisl = e.Igisl, op.igs = e.Igs, op.isub = e.csub;
  op.qb = e.qbulk, op.gcrg = e.gcrg, op.qd = e.qdrn, op.qdef = d.operatingPoint.qdef, op.qg = e.qgate;
  op.qs = e.qsrc;
  op.gtau = e.gtau;
  op.vbs = v.vbs, op.vds = v.vds, op.vgs = v.vgs, op.vdsat = e.vdsat, op.vth = e.von;
  return op;
}

namespace {

// The first junction pass: the instance's initial voltages, or where they
// are all zero (and no initial condition holds them there) a conducting
// guess.
[[gnu::always_inline]] inline void InitialJunctionVoltages(const CBSim4Device& d, double type,
                                                           bool guessWhenZero, Bsim4Bias& v) {
  v.vds = type * d.initial[0];
  v.vgs = v.vges = v.vgms = type * d.initial[1];
  v.vbs = v.vdbs = v.vsbs = type * d.initial[2];
  if (v.vds > 0.0) {
    v.vdes = v.vds + 0.01;
    v.vses = -0.01;
  } else if (v.vds < 0.0) {
    v.vdes = v.vds - 0.01;
    v.vses = 0.01;
  }
  if (v.vds == 0.0 && v.vgs == 0.0 && v.vbs == 0.0 && guessWhenZero) {
    v.vds = 0.1;
    v.vdes = 0.11;
    v.vses = -0.01;
    v.vgs = v.vges = v.vgms = type * d.vth0 + 0.1;
    v.vbs = v.vdbs = v.vsbs = 0.0;
  }
}

// The voltages extrapolated from the two accepted time points (x: the step
// ratio, x1 one more); the present history keeps the last accepted ones.
[[gnu::always_inline]] inline void PredictedVoltages(CBSim4Device& d, double x, double x1, Bsim4Bias& v) {
  const Bsim4Voltages& a = d.accepted;
  const Bsim4Voltages& b = d.older;
  Bsim4Voltages& o = d.present;
  const auto extrapolate = [&](double Bsim4Voltages::*f) {
    o.*f = a.*f;
    return x1 * (a.*f) - x * (b.*f);
  };
  v.vds = extrapolate(&Bsim4Voltages::vds);
  v.vgs = extrapolate(&Bsim4Voltages::vgs);
  v.vges = extrapolate(&Bsim4Voltages::vges);
  v.vgms = extrapolate(&Bsim4Voltages::vgms);
  v.vbs = extrapolate(&Bsim4Voltages::vbs);
  v.vdbs = extrapolate(&Bsim4Voltages::vdbs);
  v.vsbs = extrapolate(&Bsim4Voltages::vsbs);
  v.vses = extrapolate(&Bsim4Voltages::vses);
  v.vdes = extrapolate(&Bsim4Voltages::vdes);
  v.qdef = extrapolate(&Bsim4Voltages::qdef);
  o.vbd = o.vbs - o.vds;
  o.vdbd = o.vdbs - o.vds;
}

// The voltages of the present solution, at(node) giving a node's voltage.
template <class Voltage>
[[gnu::always_inline]] inline void SolvedVoltages(const Nodes& n, double type, const Voltage& at,
                                                  Bsim4Bias& v) {
  const double vsp = at(n.sp);
  v.vds = type * (at(n.dp) - vsp);
  v.vgs = type * (at(n.gp) - vsp);
  v.vbs = type * (at(n.bp) - vsp);
  v.vges = type * (at(n.ge) - vsp);
  v.vgms = type * (at(n.gm) - vsp);
  v.vdbs = type * (at(n.db) - vsp);
  v.vsbs = type * (at(n.sb) - vsp);
  v.vses = type * (at(n.s) - vsp);
  v.vdes = type * (at(n.d) - vsp);
  v.qdef = type * at(n.q);
}

// The DC evaluation and, where charges are needed, the intrinsic charges
// (the NQS charge stored and integrated) and the junction charges.
template <class Integrate>
[[gnu::always_inline]] inline void EvaluateDevice(const Bsim4Context& c, const Bsim4Bias& v, int mode,
                                                  bool chargesNeeded, double* qs, const Integrate& integrate,
                                                  double& qgate, double& qbulk, double& qdrn) {
  CBSim4Device& d = c.d;
  Bsim4Evaluation& e = d.eval;
  const double* m = c.m;
  Bsim4Intermediate x;
  Bsim4EvaluateDc(c, v, &x);
  if (m[XPART] < 0.0 || !chargesNeeded) {
    e.cggb = e.cgsb = e.cgdb = e.cdgb = e.cdsb = e.cddb = e.cbgb = e.cbsb = e.cbdb = 0.0;
    e.csgb = e.cssb = e.csdb = e.cgbb = e.csbb = e.cdbb = e.cbbb = 0.0;
    e.cqdb = e.cqsb = e.cqgb = e.cqbb = 0.0;
    e.gtau = 0.0;
  } else {
    double qcheq = 0;
    Bsim4IntrinsicCharges(c, x, &qcheq);
    qgate = e.qgate;
    qbulk = e.qbulk;
    qdrn = e.qdrn;
    if ((d.trnqsMod || d.acnqsMod) && qs) {
      qs[kB4QCheq] = qcheq;
      if (mode == kInitTransientStart) qs[kB4QCheq + 1] = qs[kB4QCheq + 2] = qs[kB4QCheq + 3] = qcheq;
      if (d.trnqsMod) integrate(kB4QCheq);
    }
  }
  double qbsJ = 0, qbdJ = 0;
  if (chargesNeeded) {
    Bsim4JunctionCharges(c, v.vbs_jct, v.vbd_jct, &qbsJ, &qbdJ);
    if (qs) {
      qs[kB4QBs] = qbsJ;
      qs[kB4QBd] = qbdJ;
    }
  }
}

// Whether the currents at the new voltages lie off the ones predicted from
// the last evaluation (the drain current total is kept for the next test).
[[gnu::always_inline]] inline bool OffPrediction(CBSim4Device& d, const Prediction& p, double reltol,
                                                 double abstol) {
  Bsim4Evaluation& e = d.eval;
  const double Idtot = d.mode >= 0 ? e.cd + e.csub + e.Igidl - e.cbd : e.cd + e.cbd - e.Igidl;
  e.Idtot = Idtot;
  const double Ibtot = e.cbs + e.cbd - e.Igidl - e.Igisl - e.csub;
  const auto off = [reltol, abstol](double a, double b) {
    return std::fabs(a - b) >= reltol * std::max(std::fabs(a), std::fabs(b)) + abstol;
  };
  return off(p.cdhat, Idtot) || off(p.cseshat, p.Isestot) || off(p.cdedhat, p.Idedtot) ||
         off(p.cgshat, p.Igstot) || off(p.cgdhat, p.Igdtot) || off(p.cgbhat, p.Igbtot) ||
         std::fabs(p.cbhat - Ibtot) > reltol * std::max(std::fabs(p.cbhat), std::fabs(Ibtot)) + abstol;
}

// The overlap charges, the capacitive conductances and the stored charges
// of an evaluated device, integrated outside a small-signal pass. Returns
// whether the capacitive currents apply.
template <class Integrate>
[[gnu::always_inline]] inline bool StoreCharges(const Bsim4Context& c, const Bsim4Bias& v, double ag0,
                                                int mode, bool rg3, bool body, double* qs,
                                                const Integrate& integrate, double& qgate, double& qbulk,
                                                double& qdrn, double& qsrc, double& qgmid,
                                                Bsim4Capacitive& k) {
  const CBSim4Device& d = c.d;
  Bsim4OverlapCharges(c, rg3 ? v.vgmd : v.vgd, rg3 ? v.vgms : v.vgs);
  Bsim4CapacitiveConductances(c, v, ag0, &qgate, &qbulk, &qdrn, &qsrc, &qgmid, &k);
  if (d.trnqsMod && qs) {
    qs[kB4QDef] = v.qdef * kB4NqsScale;
    if (mode == kInitTransientStart) qs[kB4QDef + 1] = qs[kB4QDef];
    integrate(kB4QDef);
  }
  if (qs) {
    qs[kB4QGate] = qgate;
    qs[kB4QDrain] = qdrn - qs[kB4QBd];
    qs[kB4QSource] = qsrc - qs[kB4QBs];
    if (rg3) qs[kB4QGmid] = qgmid;
    qs[kB4QBulk] = body ? qbulk : qbulk + qs[kB4QBd] + qs[kB4QBs];
  }
  if (mode != kInitSmallSignal && qs) {
    if (mode == kInitTransientStart) {
      for (int slot : {kB4QBulk, kB4QGate, kB4QDrain}) qs[slot + 1] = qs[slot];
      if (rg3) qs[kB4QGmid + 1] = qs[kB4QGmid];
      if (body) qs[kB4QBs + 1] = qs[kB4QBs], qs[kB4QBd + 1] = qs[kB4QBd];
    }
    integrate(kB4QBulk);
    integrate(kB4QGate);
    integrate(kB4QDrain);
    if (rg3) integrate(kB4QGmid);
    if (body) {
      integrate(kB4QBs);
      integrate(kB4QBd);
    }
    return true;
  }
  return false;
}

// The equivalent currents of the charges from their integrated currents;
// without charges, the mode's partition and the NQS time constant.
[[gnu::always_inline]] inline void ChargeCurrents(CBSim4Device& d, const Bsim4Bias& v, double* cs,
                                                  bool capacitive, int mode, bool rg3, bool body,
                                                  const double* m, Bsim4Capacitive& k) {
  Bsim4Evaluation& e = d.eval;
  if (capacitive && cs) {
    k.ceqqg = cs[kB4QGate] - k.gcggb * v.vgb + k.gcgdb * v.vbd + k.gcgsb * v.vbs;
    k.ceqqd = cs[kB4QDrain] - k.gcdgb * v.vgb - k.gcdgmb * v.vgmb + (k.gcddb + k.gcdbdb) * v.vbd -
              k.gcdbdb * v.vbd_jct + k.gcdsb * v.vbs;
    k.ceqqb = cs[kB4QBulk] - k.gcbgb * v.vgb - k.gcbgmb * v.vgmb + k.gcbdb * v.vbd + k.gcbsb * v.vbs;
    k.ceqqgmid = rg3 ? cs[kB4QGmid] + k.gcgmdb * v.vbd + k.gcgmsb * v.vbs - k.gcgmgmb * v.vgmb : 0.0;
    if (body) {
      k.ceqqjs = cs[kB4QBs] + k.gcsbsb * v.vbs_jct;
      k.ceqqjd = cs[kB4QBd] + k.gcdbdb * v.vbd_jct;
    }
    if (d.trnqsMod) {
      const double T0 = k.ggtg * v.vgb - k.ggtd * v.vbd - k.ggts * v.vbs;
      k.ceqqg += T0;
      const double T1 = v.qdef * e.gtau;
      k.ceqqd -= k.dxpart * T0 + T1 * (k.ddxpart_dVg * v.vgb - k.ddxpart_dVd * v.vbd - k.ddxpart_dVs * v.vbs);
      k.cqdef = cs[kB4QDef] - k.gqdef * v.qdef;
      k.cqcheq = cs[kB4QCheq] - (k.gcqgb * v.vgb - k.gcqdb * v.vbd - k.gcqsb * v.vbs) + T0;
    }
    if (mode == kInitTransientStart) {
      const auto spread = [cs](int slot) { cs[slot + 1] = cs[slot + 2] = cs[slot + 3] = cs[slot]; };
      for (int slot : {kB4QBulk, kB4QGate, kB4QDrain}) spread(slot);
      if (rg3) spread(kB4QGmid);
      if (body) spread(kB4QBs), spread(kB4QBd);
    }
  } else {
    k = Bsim4Capacitive{};
    k.dxpart = d.mode > 0 ? 0.4 : 0.6;
    k.sxpart = 1.0 - k.dxpart;
    if (mode != kInitSmallSignal)
      e.gtau = d.trnqsMod ? e.gcrg / (m[kB4ModelCoxe] * d.weffCV * d.size.nf * d.leffCV) * kB4NqsScale : 0.0;
  }
}

// The linearised device: the conductances and equivalent currents of its
// DC part by mode, gate tunnelling, series resistances, junctions and
// charges, as the right-hand side and the matrix take them.
struct Companion {
  double Gm = 0, Gmbs = 0, FwdSum = 0, RevSum = 0, ceqdrn = 0, ceqbd = 0, ceqbs = 0;
  double gbbdp = 0, gbbsp = 0, gbdpg = 0, gbdpdp = 0, gbdpb = 0, gbdpsp = 0, gbspg = 0, gbspdp = 0, gbspb = 0,
         gbspsp = 0;
  double gIstotg = 0, gIstotd = 0, gIstots = 0, gIstotb = 0, Istoteq = 0;
  double gIdtotg = 0, gIdtotd = 0, gIdtots = 0, gIdtotb = 0, Idtoteq = 0;
  double gIbtotg = 0, gIbtotd = 0, gIbtots = 0, gIbtotb = 0, Ibtoteq = 0;
  double gcrg = 0, gcrgd = 0, gcrgg = 0, gcrgs = 0, gcrgb = 0, ceqgcrg = 0;
  double gIgtotg = 0, gIgtotd = 0, gIgtots = 0, gIgtotb = 0, Igtoteq = 0;
  double gstot = 0, gstotd = 0, gstotg = 0, gstots = 0, gstotb = 0, ceqgstot = 0;
  double gdtot = 0, gdtotd = 0, gdtotg = 0, gdtots = 0, gdtotb = 0, ceqgdtot = 0;
  double ceqjs = 0, ceqjd = 0, ceqqg = 0, ceqqd = 0, ceqqb = 0, cqdef = 0, cqcheq = 0;
  double ceqqjs = 0, ceqqjd = 0, ceqqgmid = 0;
  double gdpr = 0, gspr = 0;

  // The channel, substrate, GIDL/GISL, gate tunnelling and gate-resistance
  // terms with the drain as drain.
  [[gnu::always_inline]] void ForwardMode(const Bsim4Evaluation& e, const Bsim4Bias& v, double type, bool igc,
                                          bool igb, const Groups& g, double T0g) {
    const double vds = v.vds, vgs = v.vgs, vbs = v.vbs, vgd = v.vgd, vbd = v.vbd;
    Gm = e.gm;
    Gmbs = e.gmbs;
    FwdSum = Gm + Gmbs;
    RevSum = 0.0;
    ceqdrn = type * (e.cd - e.gds * vds - Gm * vgs - Gmbs * vbs);
    ceqbd = type * (e.csub + e.Igidl - (e.gbds + e.ggidld) * vds - (e.gbgs + e.ggidlg) * vgs -
                    (e.gbbs + e.ggidlb) * vbs);
    ceqbs = type * (e.Igisl + e.ggisls * vds - e.ggislg * vgd - e.ggislb * vbd);
    gbbdp = -e.gbds;
    gbbsp = e.gbds + e.gbgs + e.gbbs;
    gbdpg = e.gbgs;
    gbdpdp = e.gbds;
    gbdpb = e.gbbs;
    gbdpsp = -(gbdpg + gbdpdp + gbdpb);
    if (igc) {
      gIstotg = e.gIgsg + e.gIgcsg;
      gIstotd = e.gIgcsd;
      gIstots = e.gIgss + e.gIgcss;
      gIstotb = e.gIgcsb;
      Istoteq = type * (e.Igs + e.Igcs - gIstotg * vgs - e.gIgcsd * vds - e.gIgcsb * vbs);
      gIdtotg = e.gIgdg + e.gIgcdg;
      gIdtotd = e.gIgdd + e.gIgcdd;
      gIdtots = e.gIgcds;
      gIdtotb = e.gIgcdb;
      Idtoteq = type * (e.Igd + e.Igcd - e.gIgdg * vgd - e.gIgcdg * vgs - e.gIgcdd * vds - e.gIgcdb * vbs);
    }
    if (igb) {
      gIbtotg = e.gIgbg;
      gIbtotd = e.gIgbd;
      gIbtots = e.gIgbs;
      gIbtotb = e.gIgbb;
      Ibtoteq = type * (e.Igb - e.gIgbg * vgs - e.gIgbd * vds - e.gIgbb * vbs);
    }
    if (g.rgateMod > 1) {
      gcrgd = e.gcrgd * T0g;
      gcrgg = e.gcrgg * T0g;
      gcrgs = e.gcrgs * T0g;
      gcrgb = e.gcrgb * T0g;
      ceqgcrg = -(gcrgd * vds + gcrgg * vgs + gcrgb * vbs);
      gcrgg -= e.gcrg;
      gcrg = e.gcrg;
    }
  }

  // The same with drain and source exchanged.
  [[gnu::always_inline]] void ReverseMode(const Bsim4Evaluation& e, const Bsim4Bias& v, double type, bool igc,
                                          bool igb, const Groups& g, double T0g) {
    const double vds = v.vds, vgs = v.vgs, vbs = v.vbs, vgd = v.vgd, vbd = v.vbd;
    Gm = -e.gm;
    Gmbs = -e.gmbs;
    FwdSum = 0.0;
    RevSum = -(Gm + Gmbs);
    ceqdrn = -type * (e.cd + e.gds * vds + Gm * vgd + Gmbs * vbd);
    ceqbs = type * (e.csub + e.Igisl + (e.gbds + e.ggisls) * vds - (e.gbgs + e.ggislg) * vgd -
                    (e.gbbs + e.ggislb) * vbd);
    ceqbd = type * (e.Igidl - e.ggidld * vds - e.ggidlg * vgs - e.ggidlb * vbs);
    gbbsp = -e.gbds;
    gbbdp = e.gbds + e.gbgs + e.gbbs;
    gbspg = e.gbgs;
    gbspsp = e.gbds;
    gbspb = e.gbbs;
    gbspdp = -(gbspg + gbspsp + gbspb);
    if (igc) {
      gIstotg = e.gIgsg + e.gIgcdg;
      gIstotd = e.gIgcds;
      gIstots = e.gIgss + e.gIgcdd;
      gIstotb = e.gIgcdb;
      Istoteq = type * (e.Igs + e.Igcd - e.gIgsg * vgs - e.gIgcdg * vgd + e.gIgcdd * vds - e.gIgcdb * vbd);
      gIdtotg = e.gIgdg + e.gIgcsg;
      gIdtotd = e.gIgdd + e.gIgcss;
      gIdtots = e.gIgcsd;
      gIdtotb = e.gIgcsb;
      Idtoteq = type * (e.Igd + e.Igcs - (e.gIgdg + e.gIgcsg) * vgd + e.gIgcsd * vds - e.gIgcsb * vbd);
    }
    if (igb) {
      gIbtotg = e.gIgbg;
      gIbtotd = e.gIgbs;
      gIbtots = e.gIgbd;
      gIbtotb = e.gIgbb;
      Ibtoteq = type * (e.Igb - e.gIgbg * vgd + e.gIgbd * vds - e.gIgbb * vbd);
    }
    if (g.rgateMod > 1) {
      gcrgd = e.gcrgs * T0g;
      gcrgg = e.gcrgg * T0g;
      gcrgs = e.gcrgd * T0g;
      gcrgb = e.gcrgb * T0g;
      ceqgcrg = -(gcrgg * vgd - gcrgs * vds + gcrgb * vbd);
      gcrgg -= e.gcrg;
      gcrg = e.gcrg;
    }
  }

  // The gate's tunnelling totals.
  [[gnu::always_inline]] void GateTunnellingTotals() {
    gIgtotg = gIstotg + gIdtotg + gIbtotg;
    gIgtotd = gIstotd + gIdtotd + gIbtotd;
    gIgtots = gIstots + gIdtots + gIbtots;
    gIgtotb = gIstotb + gIdtotb + gIbtotb;
    Igtoteq = Istoteq + Idtoteq + Ibtoteq;
  }

  // The bias-dependent series resistances (RDSMOD 1) and the fixed ones.
  [[gnu::always_inline]] void SeriesResistances(const CBSim4Device& d, const Bsim4Evaluation& e,
                                                const Bsim4Bias& v, const Groups& g, const double* m,
                                                double type) {
    const double vds = v.vds, vgs = v.vgs, vbs = v.vbs;
    if (m[RDSMOD] == 1.0) {
      ceqgstot = type * (e.gstotd * vds + e.gstotg * vgs + e.gstotb * vbs);
      gstot = e.gstot;
      gstotd = e.gstotd;
      gstotg = e.gstotg;
      gstots = e.gstots - gstot;
      gstotb = e.gstotb;
      ceqgdtot = -type * (e.gdtotd * vds + e.gdtotg * vgs + e.gdtotb * vbs);
      gdtot = e.gdtot;
      gdtotd = e.gdtotd - gdtot;
      gdtotg = e.gdtotg;
      gdtots = e.gdtots;
      gdtotb = e.gdtotb;
    }
    gdpr = g.rdsMod ? 0.0 : d.drainConductance, gspr = g.rdsMod ? 0.0 : d.sourceConductance;
  }

  // The junction currents and the charges' equivalent currents, in the
  // channel type's sign.
  [[gnu::always_inline]] void JunctionAndChargeCurrents(const Bsim4Evaluation& e, const Bsim4Capacitive& k,
                                                        const Bsim4Bias& v, double type) {
    ceqjs = e.cbs - e.gbs * v.vbs_jct, ceqjd = e.cbd - e.gbd * v.vbd_jct;
    ceqqg = k.ceqqg, ceqqd = k.ceqqd, ceqqb = k.ceqqb, cqdef = k.cqdef, cqcheq = k.cqcheq;
    ceqqjs = k.ceqqjs, ceqqjd = k.ceqqjd, ceqqgmid = k.ceqqgmid;
    if (type < 0) {
      ceqjs = -ceqjs, ceqjd = -ceqjd, ceqqg = -ceqqg, ceqqd = -ceqqd, ceqqb = -ceqqb, ceqgcrg = -ceqgcrg;
      cqdef = -cqdef, cqcheq = -cqcheq, ceqqjs = -ceqqjs, ceqqjd = -ceqqjd, ceqqgmid = -ceqqgmid;
    }
  }

  // The right-hand side by the device's node roles.
  template <class Rhs>
  [[gnu::always_inline]] void RightHandSide(const Groups& g, const Nodes& role, bool rg3, bool body,
                                            const Rhs& rhs) const {
    rhs(role.dp, ceqjd - ceqbd + ceqgdtot - ceqdrn - ceqqd + Idtoteq);
    rhs(role.gp, -(ceqqg - ceqgcrg + Igtoteq));
    if (g.rgateMod == 2)
      rhs(role.ge, -ceqgcrg);
    else if (rg3)
      rhs(role.gm, -(ceqqgmid + ceqgcrg));
    if (!body) {
      rhs(role.bp, ceqbd + ceqbs - ceqjd - ceqjs - ceqqb + Ibtoteq);
      rhs(role.sp, ceqdrn - ceqbs + ceqjs + ceqqg + ceqqb + ceqqd + ceqqgmid - ceqgstot + Istoteq);
    } else {
      rhs(role.db, -(ceqjd + ceqqjd));
      rhs(role.bp, ceqbd + ceqbs - ceqqb + Ibtoteq);
      rhs(role.sb, -(ceqjs + ceqqjs));
      rhs(role.sp,
          ceqdrn - ceqbs + ceqjs + ceqqd + ceqqg + ceqqb + ceqqjd + ceqqjs + ceqqgmid - ceqgstot + Istoteq);
    }
    if (g.rdsMod) {
      rhs(role.d, -ceqgdtot);
      rhs(role.s, ceqgstot);
    }
    if (g.nqs) rhs(role.q, cqcheq - cqdef);
  }

  // The matrix, one value per element in the set-up's order; leakage()
  // is called where the sixteen GIDL and GISL values begin, and they are
  // given only if it returns true.
  template <class Stamp, class Mark>
  [[gnu::always_inline]] void MatrixValues(const CBSim4Device& d, const Bsim4Capacitive& k,
                                           const Bsim4Bias& v, const Groups& g, bool body, const Stamp& S,
                                           const Mark& leakage) const {
    const Bsim4Evaluation& e = d.eval;
    const double geltd = d.gateConductance;
    const double T1 = v.qdef * e.gtau;
    const double gjbd = body ? 0.0 : e.gbd, gjbs = body ? 0.0 : e.gbs;
    const double gds = e.gds, gbd = e.gbd, gbs = e.gbs;
    switch (g.rgateMod) {
      case 1:
        S(geltd), S(-geltd), S(-geltd);
        break;
      case 2:
        S(gcrg), S(gcrgg), S(gcrgd), S(gcrgs), S(gcrgb), S(-gcrg);
        break;
      case 3:
        S(geltd), S(-geltd), S(-geltd), S(geltd + gcrg + k.gcgmgmb);
        S(gcrgd + k.gcgmdb), S(gcrgg), S(gcrgs + k.gcgmsb), S(gcrgb + k.gcgmbb);
        S(k.gcdgmb), S(-gcrg), S(k.gcsgmb), S(k.gcbgmb);
        break;
      default:
        break;
    }
    const bool rgSeries = g.rgateMod >= 2;
    S(k.gcggb - k.ggtg + gIgtotg + (g.rgateMod == 1 ? geltd : 0.0) - (rgSeries ? gcrgg : 0.0));
    S(k.gcgdb - k.ggtd + gIgtotd - (rgSeries ? gcrgd : 0.0));
    S(k.gcgsb - k.ggts + gIgtots - (rgSeries ? gcrgs : 0.0));
    S(k.gcgbb - k.ggtb + gIgtotb - (rgSeries ? gcrgb : 0.0));
    if (g.rdsMod) S(gdtotg), S(gdtots), S(gdtotb), S(gstotd), S(gstotg), S(gstotb);
    S(gdpr + gds + gbd + T1 * k.ddxpart_dVd - gdtotd + RevSum + k.gcddb + gbdpdp + k.dxpart * k.ggtd -
      gIdtotd);
    S(-(gdpr + gdtot));
    S(Gm + k.gcdgb - gdtotg + gbdpg - gIdtotg + k.dxpart * k.ggtg + T1 * k.ddxpart_dVg);
    S(-(gds + gdtots - k.dxpart * k.ggts + gIdtots - T1 * k.ddxpart_dVs + FwdSum - k.gcdsb - gbdpsp));
    S(-(gjbd + gdtotb - Gmbs - k.gcdbb - gbdpb + gIdtotb - T1 * k.ddxpart_dVb - k.dxpart * k.ggtb));
    S(-(gdpr - gdtotd));
    S(gdpr + gdtot);
    S(-(gds + gstotd + RevSum - k.gcsdb - gbspdp - T1 * k.dsxpart_dVd - k.sxpart * k.ggtd + gIstotd));
    S(k.gcsgb - Gm - gstotg + gbspg + k.sxpart * k.ggtg + T1 * k.dsxpart_dVg - gIstotg);
    S(gspr + gds + gbs + T1 * k.dsxpart_dVs - gstots + FwdSum + k.gcssb + gbspsp + k.sxpart * k.ggts -
      gIstots);
    S(-(gspr + gstot));
    S(-(gjbs + gstotb + Gmbs - k.gcsbb - gbspb - k.sxpart * k.ggtb - T1 * k.dsxpart_dVb + gIstotb));
    S(-(gspr - gstots));
    S(gspr + gstot);
    S(k.gcbdb - gjbd + gbbdp - gIbtotd);
    S(k.gcbgb - e.gbgs - gIbtotg);
    S(k.gcbsb - gjbs + gbbsp - gIbtots);
    S(gjbd + gjbs + k.gcbbb - e.gbbs - gIbtotb);
    if (leakage()) {
      const double ggidl = e.ggidlg + e.ggidld + e.ggidlb, ggisl = e.ggisls + e.ggislg + e.ggislb;
      S(e.ggidld), S(e.ggidlg), S(-ggidl), S(e.ggidlb);
      S(-e.ggidld), S(-e.ggidlg), S(ggidl), S(-e.ggidlb);
      S(-ggisl), S(e.ggislg), S(e.ggisls), S(e.ggislb);
      S(ggisl), S(-e.ggislg), S(-e.ggisls), S(-e.ggislb);
    }
    if (body) {
      S(k.gcdbdb - gbd), S(-(gbs - k.gcsbsb));
      S(k.gcdbdb - gbd), S(gbd - k.gcdbdb + d.grbpd + d.grbdb), S(-d.grbpd), S(-d.grbdb);
      S(-d.grbpd), S(-d.grbpb), S(-d.grbps), S(d.grbpd + d.grbps + d.grbpb);
      S(k.gcsbsb - gbs), S(-d.grbps), S(-d.grbsb), S(gbs - k.gcsbsb + d.grbps + d.grbsb);
      S(-d.grbdb), S(-d.grbpb), S(-d.grbsb), S(d.grbsb + d.grbdb + d.grbpb);
    }
    if (g.nqs) {
      S(k.gqdef + e.gtau), S(k.ggtg - k.gcqgb), S(k.ggtd - k.gcqdb), S(k.ggts - k.gcqsb), S(k.ggtb - k.gcqbb);
      S(k.dxpart * e.gtau), S(k.sxpart * e.gtau), S(-e.gtau);
    }
  }
};

// The terminal currents shown for the device. Each terminal's current is
// what the linearized device draws from its node: the stamped conductances
// times the node voltages, less the right-hand side, over the rows of the
// terminal's roles that lie on its node. So the gate tunnelling, junction,
// GIDL and charge currents and the series resistances all count, in either
// mode.
template <class Voltage>
[[gnu::always_inline]] inline void TerminalCurrents(CBSim4Device& d, const Groups& g, const Nodes& role,
                                                    const int* nodeOf, const double* stamped,
                                                    const double* rhsOf, const Voltage& voltage) {
  double rowCurrent[kRoles] = {};
  int at = 0;
  ForEachElement(role, g,
                 [&](int row, int column) { rowCurrent[row] += stamped[at++] * voltage(nodeOf[column]); });
  for (int r = 0; r < kRoles; ++r) rowCurrent[r] -= rhsOf[r];
  const auto terminal = [&](int external, std::initializer_list<int> roles) {
    double sum = 0;
    for (int r : roles)
      if (nodeOf[r] == nodeOf[external]) sum += rowCurrent[r];
    return sum;
  };
  const double gate = terminal(role.ge, {role.ge, role.gp, role.gm});
  const double drain = terminal(role.d, {role.d, role.dp, role.db});
  const double source = terminal(role.s, {role.s, role.sp, role.sb});
  const double bulk = terminal(role.b, {role.b, role.bp});
  d.statistics[0].present = gate;
  d.statistics[1].present = drain;
  d.statistics[2].present = source;
  d.statistics[3].present = bulk;
}

// The dissipated and stored power shown for the device, in *dissipated and
// *reactive for the run's totals too.
[[gnu::always_inline]] inline void DisplayPower(CBSim4Device& d, const Bsim4Bias& v, const double* cs,
                                                bool body, double gdpr, double gspr, double* dissipated,
                                                double* reactive) {
  Bsim4Evaluation& e = d.eval;
  const auto I = [cs](int slot) { return cs ? cs[slot] : 0.0; };
  const double vds = v.vds, vgs = v.vgs, vbs = v.vbs, vgd = v.vgd, vbd = v.vbd;
  const double drain = d.statistics[1].present, source = d.statistics[2].present;
  double power = std::fabs((e.cd + e.csub) * vds) + std::fabs(vbs * e.cbs) + std::fabs(vbd * e.cbd);
  if (gdpr != 0) power += drain * drain / gdpr;
  if (gspr != 0) power += source * source / gspr;
  double stored = vgs * I(kB4QGate) + vgd * I(kB4QBulk) + v.vgb * I(kB4QDrain);
  if (body) stored += vbd * I(kB4QBd) + vbs * I(kB4QBs);
  e.dissipated = power;
  e.stored = stored;
  d.stateValues->dissipated = power;
  d.stateValues->reactive = stored;
  if (power > d.power) e.status = kStatusOverPower;
  *dissipated = power;
  *reactive = stored;
}

// Flattened, as the evaluation: the steps share their records in registers.
[[gnu::flatten]] int LoadBsim4Device(LoadContext& t, CDevice* device) {
  auto& d = *static_cast<CBSim4Device*>(device);
  const Nodes n = NodesOf(d);
  const Groups g = GroupsOf(d);
  const int mode = t.initMode;
  if (!Prepared(d) || !t.matrixReady) {
    // The structure pass of the set-up (and a device the temperature update
    // left out): the device's state stays as it is, every element is
    // consumed, the diagonal ones with the minimum conductance.
    if (mode != kInitSmallSignal)
      ForEachElement(n, g, [&t](int row, int column) { t.Stamp(row == column ? t.options.GMIN : 0.0); });
    return 0;
  }
  const ModelRecord& model = *d.model;
  const double* m = model.ModelValues.data();
  const double type = m[kB4ModelChannelType] == 1.0 ? 1.0 : -1.0;
  const Bsim4Context c{m, model, d, t.options.GMIN, type};
  Bsim4Evaluation& e = d.eval;
  const bool body = g.body, rg3 = g.rgateMod == 3;
  const bool igc = m[IGCMOD] != 0.0, igb = m[IGBMOD] != 0.0;

  const bool transientOrAc = t.analysisMode == kModeTransient || t.analysisMode == kModeAc;
  const int dcKind = DcSolveKind(t);
  const bool chargesNeeded =
      transientOrAc || dcKind == kDcTransientOperatingPoint || mode == kInitSmallSignal;
  const double reltol = t.options.RELTOL, abstol = t.options.ABSTOL, vntol = t.options.VNTOL;
  const double bypassTol = t.tolerances.reltolFraction[0];
  const std::size_t base = static_cast<std::size_t>(std::max(d.firstState, 0));
  const bool states =
      d.firstState >= 0 && base + 36 <= t.state.size() && base + 36 <= t.stateDerivative.size();
  double* qs = states ? &t.state[base] : nullptr;
  double* cs = states ? &t.stateDerivative[base] : nullptr;
  // Only called with the state slots present (qs set), which holds every
  // slot IntegrateCharge would test for; the method is tested once here.
  const int method = t.options.integrationMethod;
  const bool knownMethod = method >= 0 && method <= 2;
  const auto integrate = [&](int offset) {
    if (!knownMethod) return;
    const std::size_t block = 4 * static_cast<std::size_t>((d.firstState + offset) / 4);
    IntegrateStateSlots(method, t.integrationOrder, t.ag, &t.state[block], &t.stateDerivative[block]);
  };

  // ---- terminal voltages by iteration mode
  Bsim4Bias v;
  int check = 1;
  bool predicted = false, bypassed = false;
  Prediction p;
  if (mode == kInitSmallSignal) {
    TakeHistory(v, d.present);
  } else if (mode == kInitTransientStart) {
    TakeHistory(v, d.accepted);
  } else if ((mode == kInitJunction || mode == kInitFixed) && d.off) {
    // Every voltage and the charge deficit stay 0.
    v = Bsim4Bias{};
  } else if (mode == kInitJunction) {
    v = Bsim4Bias{};
    InitialJunctionVoltages(
        d, type,
        transientOrAc || dcKind == kDcOperatingPoint || dcKind == kDcSweep || !t.useInitialConditions, v);
  } else {
    predicted = true;
    if (mode == kInitPredict)
      PredictedVoltages(d, t.stepRatio, t.stepRatioPlusOne, v);
    else
      SolvedVoltages(
          n, type,
          [x = t.solution.data(), size = t.solution.size()](int node) {
            return node > 0 && static_cast<std::size_t>(node) < size ? x[node] : 0.0;
          },
          v);
    v.Derive(body);
    p = Predict(d, v, body);
    e.Idtot = p.Idtot;
    if (mode != kInitPredict && Bypassable(d, v, p, g, igc, igb, bypassTol, vntol, abstol)) {
      // The charge deficit is not held: it follows the solution.
      const double qdef = v.qdef;
      TakeHistory(v, d.present);
      v.qdef = qdef;
      bypassed = true;
    } else {
      Limit(d, g, m[kB4ModelVcrit], v, &check);
    }
  }
  v.Derive(body);

  // ---- evaluation
  Bsim4Capacitive k;
  bool capacitive = false;  // the capacitive conductances and currents apply
  double qgate = 0, qbulk = 0, qdrn = 0, qsrc = 0, qgmid = 0;
  const double ag0 = t.ag[0];
  if (bypassed) {
    if (transientOrAc || dcKind == kDcTransientOperatingPoint) {
      qgate = e.qgate;
      qbulk = e.qbulk;
      qdrn = e.qdrn;
      Bsim4CapacitiveConductances(c, v, ag0, &qgate, &qbulk, &qdrn, &qsrc, &qgmid, &k);
      if (d.trnqsMod && qs) {
        qs[kB4QDef] = v.qdef * kB4NqsScale;
        if (mode == kInitTransientStart) qs[kB4QDef + 1] = qs[kB4QDef];
        integrate(kB4QDef);
      }
      capacitive = true;
    }
  } else {
    EvaluateDevice(c, v, mode, chargesNeeded, qs, integrate, qgate, qbulk, qdrn);
    // Convergence test: a count only.
    if (!(d.off && mode == kInitFixed) && (check == 1 || !predicted || OffPrediction(d, p, reltol, abstol)))
      ++t.nonConverged;
    StoreHistory(d.present, v);
    if (chargesNeeded)
      capacitive =
          StoreCharges(c, v, ag0, mode, rg3, body, qs, integrate, qgate, qbulk, qdrn, qsrc, qgmid, k);
  }
  ChargeCurrents(d, v, cs, capacitive, mode, rg3, body, m, k);

  const bool load = mode != kInitSmallSignal;
  Companion q;
  const double T0g = g.rgateMod == 2 ? v.vges - v.vgs : g.rgateMod == 3 ? v.vgms - v.vgs : 0.0;
  if (d.mode >= 0)
    q.ForwardMode(e, v, type, igc, igb, g, T0g);
  else
    q.ReverseMode(e, v, type, igc, igb, g, T0g);
  if (igc || igb) q.GateTunnellingTotals();
  q.SeriesResistances(d, e, v, g, m, type);
  q.JunctionAndChargeCurrents(e, k, v, type);

  // The device's nodes by role (the order of Nodes), so its stamps can be
  // summed per terminal even where two terminals share a node.
  const Nodes role{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // With the right-hand side by role, kept only for the terminal currents.
  const bool rowsShown = d.valueMark;
  int nodeOf[kRoles];
  double rhsOf[kRoles];
  if (rowsShown) {
    const int nodes[kRoles] = {n.ge, n.d, n.s, n.b, n.gp, n.dp, n.sp, n.bp, n.q, n.gm, n.db, n.sb};
    std::copy(nodes, nodes + kRoles, nodeOf);
    std::fill(rhsOf, rhsOf + kRoles, 0.0);
  }
  // Read back only up to stampCount, which the stamps below write: left
  // unset, as clearing its 82 entries took 7 % of the load's own time.
  double stamped[bsim4_layout::kMaxHandles];
  int stampCount = 0;
  if (load) {
    // ---- right-hand side
    double* const rhsVector = t.rhs.data();
    const std::size_t rhsSize = t.rhs.size();
    const auto add = [rhsVector, rhsSize](int node, double x) {
      if (node >= 0 && static_cast<std::size_t>(node) < rhsSize) rhsVector[node] += x;
    };
    if (rowsShown)
      q.RightHandSide(g, role, rg3, body, [&](int r, double x) {
        rhsOf[r] += x;
        add(nodeOf[r], x);
      });
    else
      q.RightHandSide(g, n, rg3, body, add);
    // Without GIDL and GISL (their six conductances 0, as on the default
    // cards) their sixteen values are zeros into elements the channel
    // stamps update as well, and are not added.
    const bool noLeakage = e.ggidld == 0.0 && e.ggidlg == 0.0 && e.ggidlb == 0.0 && e.ggisls == 0.0 &&
                           e.ggislg == 0.0 && e.ggislb == 0.0;
    double* const* const first = t.handleList->data() + t.elementCursor;
    if (rowsShown) {
      // The values are kept for the terminal currents, then added at the
      // cursor in the same order. The walk never gives more than
      // kMaxHandles values.
      const auto S = [&](double x) { stamped[stampCount++] = x; };
      int leakageAt = 0;
      q.MatrixValues(d, k, v, g, body, S, [&] {
        leakageAt = stampCount;
        return true;
      });
      const int skipFrom = noLeakage ? leakageAt : stampCount,
                skipTo = noLeakage ? leakageAt + 16 : stampCount;
      for (int i = 0; i < skipFrom; ++i) *first[i] += stamped[i];
      for (int i = skipTo; i < stampCount; ++i) *first[i] += stamped[i];
    } else {
      // Added as they come, through a cursor of the load's own (the
      // handle list is not reloaded after each store).
      double* const* h = first;
      q.MatrixValues(
          d, k, v, g, body, [&h](double x) { **h++ += x; },
          [&] {
            if (!noLeakage) return true;
            h += 16;
            return false;
          });
      stampCount = static_cast<int>(h - first);
    }
    t.elementCursor += stampCount;
  }

  // Terminal currents and power for display.
  if (d.valueMark && load && !ReplayingDeviceStates(t) && stampCount <= bsim4_layout::kMaxHandles &&
      stampCount == ForEachElement(n, g, [](int, int) {})) {
    TerminalCurrents(d, g, role, nodeOf, stamped, rhsOf, [&t](int node) { return NodeVoltage(t, node); });
  }
  if (d.variableMark) {
    double power, stored;
    DisplayPower(d, v, cs, body, q.gdpr, q.gspr, &power, &stored);
    t.powerTotals[kTotalDissipated] += power;
    t.powerTotals[kTotalStored] += stored;
  }
  // The rest of the operating point is read from the evaluation when asked
  // for (Bsim4OperatingPointOf): copied here, it cost each load 90 moves.
  d.operatingPoint.qdef = v.qdef;
  return 0;
}

}  // namespace

int Bsim4Setup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* device = header.First(); device; device = CDeviceHeader::Next(device)) {
    auto& d = *static_cast<CBSim4Device*>(device);
    int code = 0;
    ForEachElement(NodesOf(d), GroupsOf(d), [&](int row, int column) {
      if (!code) code = t.AllocMatrixElement(row, column);
    });
    if (code) return code;
  }
  return 0;
}

int Bsim4Load(CDeviceHeader& header) {
  // The guard is tested after each device, so that a fault is reported for
  // the device whose evaluation raised it.
  return GuardedFamilyLoadWith(header, "CBSim4DeviceHeader::LoadDevices", GuardTest::kAfterEachDevice,
                               LoadBsim4Device);
}

void ShiftBSIM4History(LoadContext&, CDeviceHeader& header) {
  for (CDevice* device = header.First(); device; device = CDeviceHeader::Next(device)) {
    auto& d = *static_cast<CBSim4Device*>(device);
    d.older = d.accepted;
    d.accepted = d.present;
  }
}

void Bsim4DeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* device = header.First(); device; device = CDeviceHeader::Next(device)) {
    const Nodes n = NodesOf(*static_cast<CBSim4Device*>(device));
    // Every pair is passed, also one whose internal node the device does
    // not have (both numbers then equal); only an absent charge node (0)
    // is left out, as it would tie the internal source to ground.
    int k = 0;
    for (auto [a, b] : {std::pair{n.ge, n.gp},
                        {n.d, n.dp},
                        {n.dp, n.sp},
                        {n.s, n.sp},
                        {n.dp, n.bp},
                        {n.sp, n.bp},
                        {n.b, n.bp},
                        {n.q, n.sp},
                        {n.gp, n.gm},
                        {n.db, n.dp},
                        {n.sb, n.sp}})
      if (k++ != 7 || n.q != 0) AddNodeLink(*header.owner, pass, a, b);
  }
}

}  // namespace orvx
