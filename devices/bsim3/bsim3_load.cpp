// Load of the BSIM3 family: terminal voltages by iteration mode, step
// limiting, device bypass, junction diodes, the channel and the
// charges, the convergence test, charge storage and integration, the
// companion model stamps, terminal currents and power.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/bsim/bsim.h"
#include "devices/bsim3/bsim3.h"
#include "devices/bsim3/bsim3_stamps.h"
#include "devices/common/charge_partition.h"
#include "devices/common/dc_solve_kind.h"
#include "devices/common/family_load.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// A value of 1 on the charge node stands for 1e-9 in the state vector: qdef is multiplied by this
// on storing and divided by it on reading back.
constexpr double kChargeScale = 1e-9;  // the NQS charge variable as stored
constexpr int kRegionPower = 4;
// Reasons of the convergence record.
constexpr int kFailLimited = 1, kFailCurrent = 4;
// State slots (four entries each).
constexpr int kQGate = 0, kQBulk = 4, kQDrain = 8, kQDef = 12, kQCheq = 16;
using bsim3_layout::HasNqs;
using bsim3_layout::kBaseHandles;
using bsim3_layout::kNqsHandles;
using bsim3_layout::Nodes;
using bsim3_layout::NodesOf;
using bsim3_layout::Positions;

// The load indexes these arrays through raw pointers with fixed slots, so their sizes are checked
// here once. The model pointer is tested first because the next term dereferences it.
bool Prepared(const CMosfetRecord& q) {
  return q.model && q.model->ModelValues.size() >= kB3ModelValueCount &&
         q.derived.size() >= static_cast<std::size_t>(kB3DerivedCount) && q.sizeParams.size() >= 421;
}

double V(const LoadContext& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

// The threshold at zero bias with the geometry term of VTH0M.
double DeviceVth0(const CMosfetRecord& q, const double* model) {
  // The shift falls with the square root of the gate area: with leff = weff = 1e-6 the root is
  // 1e-6, so m = 1e-9 adds 1 mV.
  const double m = model[Bsim3Slots().vth0m];
  return q.derived[kB3Vth0] + (m != 0 ? m / std::sqrt(q.leff * q.weff) : 0.0);
}

// One junction diode: current and conductance at v.
void Junction(double v, double is, double ijth, double nvt, double gmin, double* current, double* conductance) {
  // Without a saturation current there is no exponential, and the logarithm below would divide by
  // zero. The junction is then just gmin.
  if (is <= 0) {
    *conductance = gmin;
    *current = gmin * v;
    return;
  }
  if (ijth != 0) {
    // Above the voltage where the current reaches IJTH the diode continues
    // along its tangent.
    const double vlim = nvt * std::log(ijth / is + 1);
    // At vlim the exponential gives is * (ijth / is + 1 - 1) = ijth with slope (is + ijth) / nvt,
    // which are the values the line starts from, so current and conductance are continuous. With
    // is = 1e-14, ijth = 0.1 and nvt = 0.02585, vlim is about 0.774 V.
    if (v >= vlim) {
      const double ilim = is + ijth, k = ilim / nvt;
      *conductance = k + gmin;
      *current = (v - vlim) * k + (ilim - is) + gmin * v;
      return;
    }
  }
  const double e = limited_exp(v / nvt);
  *conductance = is * e / nvt + gmin;
  *current = is * (e - 1) + gmin * v;
}

// Depletion (and diffusion) charge of one junction with its bottom,
// sidewall and gate-edge parts.
struct JunctionPart {
  // Zero-bias capacitance, built-in potential and grading coefficient.
  double c0, pb, m;
};
// Reverse bias follows the depletion power law, forward bias its linear extension from v = 0.
// Charge and capacitance meet at zero, and the capacitance is the derivative of the charge on both
// sides, which the integration relies on.
void JunctionCharge(double v, const JunctionPart (&parts)[3], double* charge, double* capacitance) {
  *charge = *capacitance = 0;
  if (v == 0) {
    for (const JunctionPart& j : parts) *capacitance += j.c0;
  } else if (v < 0) {
    for (const JunctionPart& j : parts) {
      // An absent part adds nothing, so its root or logarithm is saved.
      if (!(j.c0 > 0)) continue;
      const double arg = 1 - v / j.pb;
      // The square root is a shortcut for the common grading of 0.5. Example: c0 = 1e-15, pb = 1,
      // m = 0.5, v = -3 gives arg = 4 and s = 0.5, so the charge is -2e-15 and the capacitance
      // 0.5e-15.
      const double s = j.m == 0.5 ? 1 / std::sqrt(arg) : limited_exp(-j.m * std::log(arg));
      *charge += j.pb * j.c0 * (1 - arg * s) / (1 - j.m);
      *capacitance += j.c0 * s;
    }
  } else {
    // The power law has a pole at v = pb, so forward bias uses a capacitance that rises linearly
    // with v and a charge that is its integral. For c0 = 1e-15, pb = 1, m = 0.5 and v = 0.4 that
    // is 1.2e-15 and 0.44e-15.
    double t0 = 0, t1 = 0;
    for (const JunctionPart& j : parts) {
      t0 += j.c0;
      t1 += j.c0 * j.m / j.pb;
    }
    // From here t1 is the capacitance increase at v, no longer the slope; the charge takes half of
    // it.
    t1 *= v;
    *charge = v * (t0 + 0.5 * t1);
    *capacitance = t0 + t1;
  }
}

// The zero-bias junction capacitances of one side: area, field sidewall and
// gate-edge sidewall (a perimeter shorter than the width is all gate edge).
void ZeroBiasCapacitances(const CMosfetRecord& q, double area, double perimeter, double* c0, double* csw,
                          double* cswg) {
  const double* e = q.derived.data();
  *c0 = e[kB3CjT] * area;
  // With weff = 10 um, a perimeter of 24 um splits into 14 um of field sidewall and 10 um of gate
  // edge, while 6 um is gate edge alone. The test also keeps the field part from going negative.
  if (perimeter < q.weff) {
    *csw = 0;
    *cswg = e[kB3CjswgT] * perimeter;
  } else {
    *csw = e[kB3CjswT] * (perimeter - q.weff);
    *cswg = e[kB3CjswgT] * q.weff;
  }
}

// Charge conductances, partition and history currents handed to the stamps.
struct ChargeTerms {
  // The first letter after gc is the terminal whose current changes, the second the terminal whose
  // voltage does it. Drain and source here mean the device terminals, whichever way the channel
  // conducts. The bulk column is not kept: the stamps form it as minus the sum of the other three.
  double gcggb = 0, gcgdb = 0, gcgsb = 0, gcdgb = 0, gcddb = 0, gcdsb = 0, gcsgb = 0, gcsdb = 0, gcssb = 0;
  double gcbgb = 0, gcbdb = 0, gcbsb = 0;
  // The ggt terms are the voltage derivatives of the charge node's relaxation current qdef * gtau;
  // gqdef and the gcq terms are the integration conductances of the two charges stored for that
  // node.
  double ggtg = 0, ggtd = 0, ggts = 0, ggtb = 0, gqdef = 0, gcqgb = 0, gcqdb = 0, gcqsb = 0, gcqbb = 0;
  // Shares of the channel charge current at the drain and source terminals; the derivatives below
  // follow the same terminals.
  double dxpart = 0.4, sxpart = 0.6;
  double ddxpart_dVd = 0, ddxpart_dVg = 0, ddxpart_dVb = 0, ddxpart_dVs = 0;
  double dsxpart_dVd = 0, dsxpart_dVg = 0, dsxpart_dVb = 0, dsxpart_dVs = 0;
  // Constant parts of the linearised charge currents, before the polarity sign is applied.
  double ceqqg = 0, ceqqb = 0, ceqqd = 0, cqdef = 0, cqcheq = 0;
};

// Overlap charge and capacitance of one side (gate-drain or gate-source).
void Overlap(int capmod, double v, double c0, double weffCV, double cgl, double ckappa, double* charge,
             double* capacitance) {
  if (capmod == 0) {
    *capacitance = c0;
    *charge = c0 * v;
  } else if (capmod == 1) {
    // Below zero the bias-dependent part shrinks: with ckappa = 0.6 and v = -0.45, t1 is 2 and
    // half of weffCV * cgl remains. At v = 0 t1 is 1, so both branches agree.
    if (v < 0) {
      const double t1 = std::sqrt(1 - 4 * v / ckappa);
      *capacitance = c0 + weffCV * cgl / t1;
      *charge = c0 * v - weffCV * 0.5 * cgl * ckappa * (t1 - 1);
    } else {
      *capacitance = c0 + weffCV * cgl;
      *charge = (weffCV * cgl + c0) * v;
    }
  } else {
    // Smooth form of the same idea, without a branch. t2 approaches t0 for strongly negative v and
    // zero for positive v, and stays below zero throughout, so for a positive ckappa the root t4
    // has an argument above 1. At v = -0.02, t0 is 0, t1 is 0.283 and t2 is -0.141.
    constexpr double kDelta1 = 0.02;
    const double t0 = v + kDelta1;
    const double t1 = std::sqrt(t0 * t0 + 4 * kDelta1);
    const double t2 = 0.5 * (t0 - t1);
    const double t3 = weffCV * cgl;
    const double t4 = std::sqrt(1 - 4 * t2 / ckappa);
    *capacitance = c0 + t3 - t3 * (1 - 1 / t4) * (0.5 - 0.5 * t0 / t1);
    *charge = (c0 + t3) * v - t3 * (t2 + 0.5 * ckappa * (t4 - 1));
  }
}

// Steps 3-5 of the charge side: NQS capacitances, overlap charges and the
// charge conductances with the partition. qgate, qbulk, qdrn enter as the
// intrinsic charges and leave as the terminal totals; qcheq is set.
void ChargeConductances(LoadContext& t, CMosfetRecord& q, const double* model, double vgs, double vgd, double vgb,
                        double qdef, double* qgate, double* qbulk, double* qdrn, double* qcheq, ChargeTerms& g) {
  const Bsim3ModelSlots& s = Bsim3Slots();
  Bsim3OperatingValues& o = q.b3;
  const double* p = q.sizeParams.data();
  const bool nqs = HasNqs(q);
  // Charge neutrality gives the channel charge as minus gate plus bulk, so qgate and qbulk must
  // still be the intrinsic values here. The derivatives follow the same rule.
  if (q.nqsMode != 0 || q.acNqsMode != 0) {
    *qcheq = -(*qbulk + *qgate);
    o.cqgb = -(o.cggb + o.cbgb);
    o.cqdb = -(o.cgdb + o.cbdb);
    o.cqsb = -(o.cgsb + o.cbsb);
    // The four derivatives sum to zero: shifting all terminals together moves no charge.
    o.cqbb = -(o.cqgb + o.cqdb + o.cqsb);
    // Relaxation rate of the channel by diffusion; the next line adds the drift part, which grows
    // with the magnitude of the channel charge. The scale turns the rate into a conductance for
    // the scaled charge node.
    const double diffusion = 16 * q.derived[kB3U0Temp] * model[kB3ModelVtm] / (q.leffCV * q.leffCV) * kChargeScale;
    o.gtau = diffusion + std::fabs(q.derived[kB3Tconst] * *qcheq) * kChargeScale;
    // The scale cancels, leaving the reciprocal of the rate: a rate of 1e12 makes gtau 1e3 and
    // taunet 1e-12.
    if (q.acNqsMode != 0) o.taunet = kChargeScale / o.gtau;
  }
  const int capmod = static_cast<int>(model[s.capmod]);
  double cgdo, qgdo, cgso, qgso;
  // The overlaps belong to the physical terminals, so they use vgd and vgs as they are and are not
  // exchanged in reverse mode.
  Overlap(capmod, vgd, q.gateDrainOverlapCap, q.weffCV, p[s.cgdl], p[s.ckappa], &qgdo, &cgdo);
  Overlap(capmod, vgs, q.gateSourceOverlapCap, q.weffCV, p[s.cgsl], p[s.ckappa], &qgso, &cgso);
  o.cgdo = cgdo;
  o.cgso = cgso;
  const double cgbo = q.gateBulkOverlapCap, qgb = cgbo * vgb;
  // The integration coefficient turns a capacitance into the conductance of its companion model.
  const double ag0 = t.ag[0];
  const bool normal = q.modeSign > 0;
  const double capbd = q.capbd, capbs = q.capbs;

  // Quasi-static: the intrinsic charges sit directly on the terminals, and overlap and junction
  // capacitances are added to them.
  if (!nqs) {
    if (normal) {
      g.gcggb = (o.cggb + cgdo + cgso + cgbo) * ag0;
      g.gcgdb = (o.cgdb - cgdo) * ag0;
      g.gcgsb = (o.cgsb - cgso) * ag0;
      g.gcdgb = (o.cdgb - cgdo) * ag0;
      g.gcddb = (o.cddb + capbd + cgdo) * ag0;
      g.gcdsb = o.cdsb * ag0;
      // The source row is minus the sum of the gate, bulk and drain rows. Their cgdo and cgbo
      // terms cancel, which leaves cgso.
      g.gcsgb = -(o.cggb + o.cbgb + o.cdgb + cgso) * ag0;
      g.gcsdb = -(o.cgdb + o.cbdb + o.cddb) * ag0;
      g.gcssb = (capbs + cgso - (o.cgsb + o.cbsb + o.cdsb)) * ag0;
      g.gcbgb = (o.cbgb - cgbo) * ag0;
      g.gcbdb = (o.cbdb - capbd) * ag0;
      g.gcbsb = (o.cbsb - capbs) * ag0;
      *qgate += qgdo + qgso + qgb;
      *qbulk -= qgb;
      *qdrn -= qgdo;
      g.dxpart = 0.4;
      g.sxpart = 0.6;
    } else {
      // In reverse mode the channel was evaluated with drain and source exchanged, so its s
      // derivatives go to the drain column and its d derivatives to the source column. The drain
      // row is now the one obtained by neutrality.
      g.gcggb = (o.cggb + cgdo + cgso + cgbo) * ag0;
      g.gcgdb = (o.cgsb - cgdo) * ag0;
      g.gcgsb = (o.cgdb - cgso) * ag0;
      g.gcdgb = -(o.cggb + o.cbgb + o.cdgb + cgdo) * ag0;
      g.gcddb = (capbd + cgdo - (o.cgsb + o.cbsb + o.cdsb)) * ag0;
      g.gcdsb = -(o.cgdb + o.cbdb + o.cddb) * ag0;
      g.gcsgb = (o.cdgb - cgso) * ag0;
      g.gcsdb = o.cdsb * ag0;
      g.gcssb = (o.cddb + capbs + cgso) * ag0;
      g.gcbgb = (o.cbgb - cgbo) * ag0;
      g.gcbdb = (o.cbsb - capbd) * ag0;
      g.gcbsb = (o.cbdb - capbs) * ag0;
      *qgate += qgdo + qgso + qgb;
      *qbulk -= qgb;
      // The incoming qdrn is the charge at the model's drain, which is the source terminal here.
      // The drain terminal takes what balances the total, so qgate and qbulk must already include
      // their overlaps.
      const double qsrc = *qdrn - qgso;
      *qdrn = -(*qgate + *qbulk + qsrc);
      g.dxpart = 0.6;
      g.sxpart = 0.4;
    }
    return;
  }

  // Non-quasi-static: the intrinsic charge follows the charge node.
  const double tconst = q.derived[kB3Tconst];
  // Derivative of qdef * gtau with respect to qcheq. Only the drift part of gtau depends on it,
  // through its absolute value, hence the sign. Multiplying by the cq derivatives gives the
  // terminal columns.
  const double t0 = (*qcheq > 0 ? 1 : -1) * tconst * qdef * kChargeScale;
  g.ggtg = t0 * o.cqgb;
  g.ggtb = t0 * o.cqbb;
  g.gqdef = kChargeScale * ag0;
  g.gcqgb = o.cqgb * ag0;
  g.gcqbb = o.cqbb * ag0;
  if (normal) {
    g.ggtd = t0 * o.cqdb;
    g.ggts = t0 * o.cqsb;
    g.gcqdb = o.cqdb * ag0;
    g.gcqsb = o.cqsb * ag0;
  } else {
    // Same exchange of the model's drain and source columns as above.
    g.ggts = t0 * o.cqdb;
    g.ggtd = t0 * o.cqsb;
    g.gcqdb = o.cqsb * ag0;
    g.gcqsb = o.cqdb * ag0;
  }
  // The terminals carry overlap and junction capacitances here. The channel charge reaches them
  // through the charge node, so the intrinsic derivatives are left out.
  g.gcggb = (cgdo + cgso + cgbo) * ag0;
  g.gcgdb = -cgdo * ag0;
  g.gcgsb = -cgso * ag0;
  g.gcdgb = -cgdo * ag0;
  g.gcddb = (capbd + cgdo) * ag0;
  g.gcdsb = 0;
  g.gcsgb = -cgso * ag0;
  g.gcsdb = 0;
  g.gcssb = (capbs + cgso) * ag0;
  g.gcbgb = -cgbo * ag0;
  g.gcbdb = -capbd * ag0;
  g.gcbsb = -capbs * ag0;

  // The partition has to run before the charges are overwritten below, because it takes the
  // intrinsic qdrn.
  const double CoxWL = model[kB3ModelCox] * q.weffCV * q.leffCV;
  // The share of the channel charge at the drain-side terminal of the
  // orientation (the source terminal in reverse mode) with its derivatives.
  PartitionChannelCharge(model[s.xpart], *qcheq, *qdrn, CoxWL, o, normal, g);
  if (normal) {
    *qgate = qgdo + qgso + qgb;
    *qbulk = -qgb;
    *qdrn = -qgdo;
  } else {
    *qgate = qgdo + qgso + qgb;
    *qbulk = -qgb;
    // Gate plus bulk is qgdo + qgso, so the drain comes to -qgdo, the same as in the forward case.
    const double qsrc = -qgso;
    *qdrn = -(*qgate + *qbulk + qsrc);
  }
}

// Step 10: history currents of the stored charges.
void HistoryCurrents(const CMosfetRecord& q, const double* cs, double vgb, double vbd, double vbs, double qdef,
                     ChargeTerms& g) {
  // The current minus its linear part at the present bias. The drain and source columns act on
  // voltages to bulk, which are -vbd and -vbs, hence the plus signs.
  g.ceqqg = cs[kQGate] - g.gcggb * vgb + g.gcgdb * vbd + g.gcgsb * vbs;
  g.ceqqb = cs[kQBulk] - g.gcbgb * vgb + g.gcbdb * vbd + g.gcbsb * vbs;
  g.ceqqd = cs[kQDrain] - g.gcdgb * vgb + g.gcddb * vbd + g.gcdsb * vbs;
  if (HasNqs(q)) {
    // Linear part of the relaxation current in the terminal voltages. The gate takes it whole, the
    // drain its share, and the charge node balances it.
    const double t0 = g.ggtg * vgb - g.ggtd * vbd - g.ggts * vbs;
    g.ceqqg += t0;
    // The share itself varies with bias, so its derivatives weighted with the relaxation current
    // are removed as well.
    const double t1 = qdef * q.b3.gtau;
    g.ceqqd -= g.dxpart * t0 + t1 * (g.ddxpart_dVg * vgb - g.ddxpart_dVd * vbd - g.ddxpart_dVs * vbs);
    g.cqdef = cs[kQDef] - g.gqdef * qdef;
    g.cqcheq = cs[kQCheq] - (g.gcqgb * vgb - g.gcqdb * vbd - g.gcqsb * vbs) + t0;
  }
}

// Loads one device: choose the bias, bypass or evaluate the model, test convergence, integrate the
// charges, then stamp. The return value is 0 throughout; a device that has not converged shows in
// nonConverged and the failure record instead.
int LoadBsim3Device(LoadContext& t, CDevice* device) {
  auto* q = static_cast<CMosfetRecord*>(device);
  int rc[kBaseHandles + kNqsHandles][2];
  // Only the count matters here; the positions themselves are used at set-up.
  const int handles = Positions(*q, rc);
  const double gD = q->drainConductance, gS = q->sourceConductance, gG = q->gateConductance,
               gB = q->bulkConductance;
  if (!Prepared(*q) || !t.matrixReady) {
    // The structure pass (and a device the preparation left out): the
    // resistive stamps only, every handle consumed.
    const double gRds = Prepared(*q) ? q->model->ModelValues[static_cast<std::size_t>(Bsim3Slots().rds)] : 0;
    for (int i = 0; i < handles; ++i) {
      double x = 0;
      switch (i) {
        case 0: case 1: x = -gRds; break;
        case 2: case 3: x = gRds; break;
        case 4: case 14: x = gD; break;
        case 5: case 8: x = gG; break;
        case 6: case 7: x = -gG; break;
        case 9: case 15: x = gS; break;
        case 10: case 13: x = gB; break;
        case 11: case 12: x = -gB; break;
        case 16: case 24: x = -gD; break;
        case 20: case 29: x = -gS; break;
        // Entries without a resistive part are stamped as zero, so that the sequence stays in step
        // with the handles.
        default: break;
      }
      t.Stamp(x);
    }
    return 0;
  }

  const Bsim3ModelSlots& s = Bsim3Slots();
  const double* model = q->model->ModelValues.data();
  Bsim3OperatingValues& o = q->b3;
  // Terminal voltages are multiplied by tau on the way in and currents on the way out, so the
  // equations between see an n-channel device for both polarities.
  const double tau = model[kB3ModelType] < 0 ? -1.0 : 1.0;
  const double gRds = model[s.rds];
  const Nodes n = NodesOf(*q);
  const bool nqs = HasNqs(*q);
  const int mode = t.initMode;
  const bool transient = t.analysisMode == kModeTransient;
  const bool ac = AcTypeAnalysis(t);
  const int dcKind = DcSolveKind(t);
  const bool chargesNeeded =
      transient || ac || dcKind == kDcTransientOperatingPoint || mode == kInitSmallSignal;
  const double reltol = t.options.RELTOL, abstol = t.options.ABSTOL, vntol = t.options.VNTOL;
  // A thousand times tighter than the convergence test: RELTOL = 1e-3 gives 1e-6.
  const double bypassTol = reltol * 0.001;
  const std::size_t base = static_cast<std::size_t>(q->firstState);
  // Five charges with four history entries each make 20 slots. A device without room for them gets
  // null pointers, and its charges are then neither stored nor integrated.
  double* qs = q->firstState >= 0 && base + 20 <= t.state.size() ? &t.state[base] : nullptr;
  double* cs = q->firstState >= 0 && base + 20 <= t.stateDerivative.size() ? &t.stateDerivative[base] : nullptr;

  // Starts as not converged; of the paths below, the limiter is the one that receives it and can
  // clear it.
  int check = 1;
  bool evaluated = true, bypassed = false, predicted = false;
  double vbs = 0, vgs = 0, vds = 0, qdef = 0, cdhat = 0, cbhat = 0;
  if (mode == kInitSmallSignal) {
    vbs = q->vbs;
    vgs = q->vgs;
    vds = q->vds;
    qdef = o.qdef;
  } else if (mode == kInitTransientStart) {
    // The first transient load starts from the previous-point values rather than from the solution
    // vector.
    vbs = q->vbs1;
    vgs = q->vgs1;
    vds = q->vds1;
    qdef = qs && nqs ? qs[kQDef + 1] / kChargeScale : 0;
  } else if ((mode == kInitJunction || mode == kInitFixed) && q->off) {
    // Fixed at zero bias.
  } else if (mode == kInitJunction) {
    // The starting guess puts the gate 0.1 V above threshold and 0.1 V across the channel. tau
    // turns the threshold to the n-channel sense: -0.5 V on a p-channel device gives 0.6 V.
    const MosBias b = InitialConditionBias(
        q->initial, tau,
        transient || ac || dcKind == kDcOperatingPoint || dcKind == kDcSweep || !t.useInitialConditions,
        {0.1, tau * DeviceVth0(*q, model) + 0.1, 0});
    vds = b.vds;
    vgs = b.vgs;
    vbs = b.vbs;
  } else {
    // In these modes the stored currents and conductances serve as the linearisation for the
    // estimates below.
    predicted = true;
    if (mode == kInitPredict) {
      // The stored bias is moved back to the last time point, so that the changes computed below
      // are measured from there.
      q->vbs = q->vbs1;
      q->vgs = q->vgs1;
      q->vds = q->vds1;
      q->vbd = q->vbs1 - q->vds1;
      // Linear extrapolation over the last two points: with a ratio of 1 and x1 = 2, voltages of
      // 0.9 and then 1.0 predict 1.1.
      const double x = t.stepRatio, x1 = t.stepRatioPlusOne;
      vbs = x1 * q->vbs1 - x * q->vbs2;
      vgs = x1 * q->vgs1 - x * q->vgs2;
      vds = x1 * q->vds1 - x * q->vds2;
      if (qs && nqs) {
        const double q1 = qs[kQDef + 1] / kChargeScale, q2 = qs[kQDef + 2] / kChargeScale;
        o.qdef = q1;
        qdef = x1 * q1 - x * q2;
      }
    } else {
      vbs = tau * (V(t, n.bp) - V(t, n.sp));
      vgs = tau * (V(t, n.gp) - V(t, n.sp));
      vds = tau * (V(t, n.dp) - V(t, n.sp));
      qdef = tau * V(t, n.q);
    }
  }

  double vbd = vbs - vds, vgd = vgs - vds;
  if (predicted) {
    // The stored gate-drain voltage is not kept in the record, so it is rebuilt from the other
    // two.
    const double vgdo = q->vgs - q->vds;
    const double delvbs = vbs - q->vbs, delvbd = vbd - q->vbd, delvgs = vgs - q->vgs, delvds = vds - q->vds,
                 delvgd = vgd - vgdo;
    double Idtot, Ibtot;
    if (q->modeSign >= 0) {
      // cdhat and cbhat are first-order estimates of the drain and bulk currents at the new
      // voltages. They decide on the bypass and are later compared with the evaluated currents.
      // modeSign is still that of the last evaluation, as are the conductances.
      Idtot = q->cd + o.csub - q->cbd;
      cdhat = Idtot - q->gbd * delvbd + (q->gmbs + o.gbbs) * delvbs + (q->gm + o.gbgs) * delvgs +
              (q->gds + o.gbds) * delvds;
      Ibtot = q->cbd + q->cbs - o.csub;
      cbhat = Ibtot + q->gbd * delvbd + (q->gbs - o.gbbs) * delvbs - o.gbgs * delvgs - o.gbds * delvds;
    } else {
      // In reverse mode the conductances belong to vgd and vbd, and the substrate current leaves
      // at the source, so it is missing from the drain current.
      Idtot = q->cd - q->cbd;
      cdhat = Idtot - (q->gbd - q->gmbs) * delvbd + q->gm * delvgd - q->gds * delvds;
      Ibtot = q->cbd + q->cbs - o.csub;
      cbhat = Ibtot + q->gbs * delvbs + (q->gbd - o.gbbs) * delvbd - o.gbgs * delvgd + o.gbds * delvds;
    }
    o.Idtot = Idtot;

    // The bypass needs small changes in the voltages and in the estimated currents, since a steep
    // device can change its current a lot within the voltage tolerance. With RELTOL = 1e-3, VNTOL
    // = 1e-6 and 1 V, a voltage may move by less than 2e-6 V. Prediction excludes it.
    if (mode != kInitPredict &&
        std::fabs(delvbs) < bypassTol * std::max(std::fabs(vbs), std::fabs(q->vbs)) + vntol &&
        std::fabs(delvbd) < bypassTol * std::max(std::fabs(vbd), std::fabs(q->vbd)) + vntol &&
        std::fabs(delvgs) < bypassTol * std::max(std::fabs(vgs), std::fabs(q->vgs)) + vntol &&
        std::fabs(delvds) < bypassTol * std::max(std::fabs(vds), std::fabs(q->vds)) + vntol &&
        std::fabs(cdhat - Idtot) < bypassTol * std::max(std::fabs(cdhat), std::fabs(Idtot)) + abstol &&
        std::fabs(cbhat - Ibtot) < bypassTol * (std::max(std::fabs(cbhat), std::fabs(Ibtot)) + abstol)) {
      bypassed = true;
      evaluated = false;
      // The reused currents and conductances belong to the stored bias, so the equivalent currents
      // have to be formed at that bias too.
      vbs = q->vbs;
      vbd = q->vbd;
      vgs = q->vgs;
      vds = q->vds;
      qdef = o.qdef;
      vgd = vgs - vds;
    } else {
      // The junction limiter works with the device's own N kT/q.
      LimitMosfetBias(*q, q->von, vbs, vbd, vgs, vds, vgd, &check);
    }
  }
  // The limiter may have changed the voltages separately; taking vbd and vgd from the other three
  // makes the set consistent again.
  vbd = vbs - vds;
  vgd = vgs - vds;
  const double vgb = vgs - vbs;

  ChargeTerms g;
  bool chargeTerms = false;  // the charge conductances and currents apply
  double qgate = 0, qbulk = 0, qdrn = 0, qcheq = 0;
  if (bypassed) {
    // ChargeTerms is not kept between loads, so it is rebuilt from the stored intrinsic charges
    // and capacitances with the present integration coefficient.
    if (transient || ac || dcKind == kDcTransientOperatingPoint) {
      qgate = o.qgate;
      qbulk = o.qbulk;
      qdrn = o.qdrn;
      ChargeConductances(t, *q, model, vgs, vgd, vgb, qdef, &qgate, &qbulk, &qdrn, &qcheq, g);
      if (cs) HistoryCurrents(*q, cs, vgb, vbd, vbs, qdef, g);
      chargeTerms = true;
    }
  } else {
    // Junction diodes.
    const double nvt = model[s.nj] * model[kB3ModelVtm], gmin = t.options.GMIN, ijth = model[s.ijth];
    Junction(vbs, q->sourceSatCur, ijth, nvt, gmin, &q->cbs, &q->gbs);
    Junction(vbd, q->drainSatCur, ijth, nvt, gmin, &q->cbd, &q->gbd);

    // The channel in the conducting orientation.
    q->modeSign = vds >= 0 ? 1.0 : -1.0;
    // The channel sees a non-negative vds: vds = -1, vgs = 0.5, vbs = 0 is passed as 1, 1.5 and 1.
    // The currents and derivatives stored below are in that orientation and have meaning only
    // together with modeSign.
    const Bsim3Bias bias = vds >= 0 ? Bsim3Bias{vds, vgs, vbs} : Bsim3Bias{-vds, vgd, vbd};
    Bsim3Channel c;
    EvaluateBsim3Channel(*q, model, bias, &c);
    // Used by the limiter at the next load.
    q->von = c.vth;
    q->vdsat = c.vdsat;
    q->cd = c.ids;
    q->gm = c.gm;
    q->gds = c.gds;
    q->gmbs = c.gmbs;
    o.csub = c.isub;
    o.gbgs = c.gbg;
    o.gbds = c.gbd;
    o.gbbs = c.gbb;
    o.vgsteff = c.vgsteff;
    o.vdseff = c.vdseff;
    o.abulk = c.abulk;
    o.abovVgst2Vtm = c.abovVgst2Vtm;
    o.ueff = c.ueff;
    o.rds = c.rds;
    o.thetavth = c.thetavth;

    if (chargesNeeded) {
      // Intrinsic charges.
      Bsim3Charges r;
      // With a negative XPART the charge model is skipped and r keeps its initial values.
      if (model[s.xpart] >= 0) EvaluateBsim3Charges(*q, model, bias, c, &r);
      o.cggb = r.cggb, o.cgdb = r.cgdb, o.cgsb = r.cgsb;
      o.cbgb = r.cbgb, o.cbdb = r.cbdb, o.cbsb = r.cbsb;
      o.cdgb = r.cdgb, o.cddb = r.cddb, o.cdsb = r.cdsb;
      // Cleared because ChargeConductances sets them only in the non-quasi-static modes.
      o.cqgb = o.cqdb = o.cqsb = o.cqbb = 0;
      o.gtau = 0;
      o.qinv = r.qinv;
      // The locals become terminal totals in ChargeConductances, while the stored copies stay
      // intrinsic, as a later bypass needs them.
      qgate = o.qgate = r.qgate;
      qbulk = o.qbulk = r.qbulk;
      qdrn = o.qdrn = r.qdrn;

      // Junction charges with the transit-time term.
      const double* e = q->derived.data();
      JunctionPart sp[3], dp[3];
      ZeroBiasCapacitances(*q, q->as, q->ps, &sp[0].c0, &sp[1].c0, &sp[2].c0);
      ZeroBiasCapacitances(*q, q->ad, q->pd, &dp[0].c0, &dp[1].c0, &dp[2].c0);
      const double pbs[3] = {e[kB3PhiB], e[kB3PhiBsw], e[kB3PhiBswg]};
      const double ms[3] = {model[s.mj], model[s.mjsw], model[s.mjswg]};
      // Bottom, field sidewall and gate edge, in the order ZeroBiasCapacitances filled them.
      for (int k = 0; k < 3; ++k) {
        sp[k].pb = dp[k].pb = pbs[k];
        sp[k].m = dp[k].m = ms[k];
      }
      JunctionCharge(vbs, sp, &o.qbs, &q->capbs);
      JunctionCharge(vbd, dp, &o.qbd, &q->capbd);
      const double tt = model[s.tt];
      // Diffusion charge is transit time times junction current, and its capacitance transit time
      // times conductance, so the diodes must have been evaluated first. With 1 ns and 1 mA it is
      // 1e-12.
      if (tt > 0) {
        o.qbs += tt * q->cbs;
        q->capbs += tt * q->gbs;
        o.qbd += tt * q->cbd;
        q->capbd += tt * q->gbd;
      }
    } else {
      o.qgate = o.qbulk = o.qdrn = 0;
    }
  }

  // Convergence test.
  if (!bypassed && !(q->off && mode == kInitFixed)) {
    // Recomputed from the new evaluation, for comparison with the linear estimates. A bypassed
    // device has nothing new to test, and one held off in the fixed mode is exempt.
    const double Idtot = q->modeSign >= 0 ? q->cd + o.csub - q->cbd : q->cd - q->cbd;
    const double Ibtot = q->cbd + q->cbs - o.csub;
    // Without a prediction there is no estimate to compare with, so another iteration is
    // requested.
    if (!predicted) check = 1;
    if (check) {
      ++t.nonConverged;
      // A limited bias differs from the solution vector, so the currents cannot count as
      // converged.
      t.RecordDeviceFailure(q, kFailLimited, 0);
    } else if (std::fabs(cdhat - Idtot) >= reltol * std::max(std::fabs(cdhat), std::fabs(Idtot)) + abstol ||
               std::fabs(cbhat - Ibtot) > reltol * std::max(std::fabs(cbhat), std::fabs(Ibtot)) + abstol) {
      ++t.nonConverged;
      t.RecordDeviceFailure(q, kFailCurrent, cdhat);
    }
    o.Idtot = Idtot;
  }
  if (!bypassed) {
    // Stored after the test; these are the reference for the changes at the next load.
    q->vbs = vbs;
    q->vbd = vbd;
    q->vgs = vgs;
    q->vds = vds;
    o.qdef = qdef;
  }

  // Charges: storage, integration and history currents.
  if (!bypassed && chargesNeeded && qs && cs) {
    ChargeConductances(t, *q, model, vgs, vgd, vgb, qdef, &qgate, &qbulk, &qdrn, &qcheq, g);
    qs[kQGate] = qgate;
    // Both junction charges sit on the bulk, and the drain holds the opposite of its own. The
    // source charge is not stored, as it follows from neutrality.
    qs[kQBulk] = qbulk + o.qbd + o.qbs;
    qs[kQDrain] = qdrn - o.qbd;
    if (nqs) {
      qs[kQDef] = qdef * kChargeScale;
      qs[kQCheq] = qcheq;
    }
    const int slots[5] = {kQBulk, kQGate, kQDrain, kQDef, kQCheq};
    // A device without a charge node uses the first three slots of the list.
    const int stored = nqs ? 5 : 3;
    if (transient && mode != kInitSmallSignal) {
      // There is no earlier charge at the start, so the present one is copied back and the
      // integration sees no jump.
      if (mode == kInitTransientStart)
        for (int k = 0; k < stored; ++k) qs[slots[k] + 1] = qs[slots[k]];
      double geq = 0, ceq = 0;
      // The capacitance argument is 0 and geq and ceq are not used: the conductances come from
      // ChargeConductances, and HistoryCurrents reads the currents from cs, so it must run after
      // this loop.
      for (int k = 0; k < stored; ++k) IntegrateCharge(t, &geq, &ceq, 0, q->firstState + slots[k]);
      HistoryCurrents(*q, cs, vgb, vbd, vbs, qdef, g);
      if (mode == kInitTransientStart)
        for (int k = 0; k < stored; ++k) cs[slots[k] + 1] = cs[slots[k] + 2] = cs[slots[k] + 3] = cs[slots[k]];
      chargeTerms = true;
    } else {
      // Capacitances are kept but nothing is integrated outside a
      // transient run.
      g = ChargeTerms{};
    }
  }
  if (!chargeTerms) {
    g = ChargeTerms{};
    g.dxpart = q->modeSign > 0 ? 0.4 : 0.6;
    g.sxpart = 1 - g.dxpart;
    // With gqdef zero, gtau is the whole diagonal of the charge node. The diffusion part alone
    // keeps that row from being empty.
    if (!chargesNeeded)
      o.gtau = nqs ? 16 * q->derived[kB3U0Temp] * model[kB3ModelVtm] / (q->leffCV * q->leffCV) * kChargeScale : 0;
  }

  // Equivalent currents.
  const bool normal = q->modeSign >= 0;
  double Gm, Gmbs, FwdSum, RevSum, cdreq, ceqbd, ceqbs;
  double gbbdp, gbbsp, gbdpg = 0, gbdpdp = 0, gbdpb = 0, gbdpsp = 0, gbspg = 0, gbspdp = 0, gbspb = 0,
                       gbspsp = 0;
  const double cdrain = q->cd;
  if (normal) {
    Gm = q->gm;
    Gmbs = q->gmbs;
    FwdSum = Gm + Gmbs;
    RevSum = 0;
    // Channel current minus its linear part: 1e-3 at vds = vgs = 1 and vbs = 0 with gds = 1e-5 and
    // gm = 2e-3 leaves -1.01e-3.
    cdreq = tau * (cdrain - q->gds * vds - Gm * vgs - Gmbs * vbs);
    // The substrate current flows from drain to bulk, so it joins the drain junction's equivalent
    // current.
    ceqbd = -tau * (o.csub - o.gbds * vds - o.gbgs * vgs - o.gbbs * vbs);
    ceqbs = 0;
    gbbdp = -o.gbds;
    gbbsp = o.gbds + o.gbgs + o.gbbs;
    gbdpg = o.gbgs;
    gbdpdp = o.gbds;
    gbdpb = o.gbbs;
    // Closes the row to a sum of zero, so a common shift of the voltages causes no current.
    gbdpsp = -(gbdpg + gbdpdp + gbdpb);
  } else {
    // The source now acts as the drain: the signs turn, RevSum replaces FwdSum, and the substrate
    // terms move to the source row.
    Gm = -q->gm;
    Gmbs = -q->gmbs;
    FwdSum = 0;
    RevSum = -(Gm + Gmbs);
    cdreq = -tau * (cdrain + q->gds * vds + Gm * vgd + Gmbs * vbd);
    ceqbs = -tau * (o.csub + o.gbds * vds - o.gbgs * vgd - o.gbbs * vbd);
    ceqbd = 0;
    gbbsp = -o.gbds;
    gbbdp = o.gbds + o.gbgs + o.gbbs;
    gbspg = o.gbgs;
    gbspsp = o.gbds;
    gbspb = o.gbbs;
    gbspdp = -(gbspg + gbspsp + gbspb);
  }
  // The junction parts are added to what the orientation branch has set, so they must follow it.
  ceqbs += tau * (q->cbs - q->gbs * vbs);
  ceqbd += tau * (q->cbd - q->gbd * vbd);
  const double ceqqg = tau * g.ceqqg, ceqqb = tau * g.ceqqb, ceqqd = tau * g.ceqqd, cqdef = tau * g.cqdef,
               cqcheq = tau * g.cqcheq;

  // Small-signal initialisation only stores the operating point: nothing
  // is loaded and no element consumed.
  const bool load = mode != kInitSmallSignal;
  if (load) {
    auto rhs = [&t](int node) -> double& { return t.rhs[static_cast<std::size_t>(node)]; };
    // The four terminal contributions sum to zero, so no net current is injected; a changed term
    // needs its counterpart at another node.
    rhs(n.gp) -= ceqqg;
    rhs(n.bp) -= ceqbs + ceqbd + ceqqb;
    rhs(n.dp) += ceqbd - cdreq - ceqqd;
    rhs(n.sp) += cdreq + ceqbs + ceqqg + ceqqb + ceqqd;
    if (nqs) rhs(n.q) += cqcheq - cqdef;
  }

  const double T1 = nqs ? qdef * o.gtau : 0;
  const double gbd = q->gbd, gbs = q->gbs, gds = q->gds;
  // The order is that of Positions and of the cases in the structure pass. The last eight entries
  // belong to the charge node and are stamped when the device has those handles.
  const double values[kBaseHandles + kNqsHandles] = {
      -gRds,
      -gRds,
      gRds,
      gRds,
      gD,
      g.gcggb - g.ggtg + gG,
      -gG,
      -gG,
      gG,
      gS,
      gbd + gbs - g.gcbgb - g.gcbdb - g.gcbsb - o.gbbs + gB,
      -gB,
      -gB,
      gB,
      gds + gD + gbd + RevSum + g.gcddb + g.dxpart * g.ggtd + T1 * g.ddxpart_dVd + gbdpdp,
      gds + gS + gbs + FwdSum + g.gcssb + g.sxpart * g.ggts + T1 * g.dsxpart_dVs + gbspsp,
      -gD,
      -(g.gcggb + g.gcgdb + g.gcgsb + g.ggtb),
      g.gcgdb - g.ggtd,
      g.gcgsb - g.ggts,
      -gS,
      g.gcbgb - o.gbgs,
      g.gcbdb - gbd + gbbdp,
      g.gcbsb - gbs + gbbsp,
      -gD,
      Gm + g.gcdgb + g.dxpart * g.ggtg + T1 * g.ddxpart_dVg + gbdpg,
      -(gbd - Gmbs + g.gcdgb + g.gcddb + g.gcdsb - g.dxpart * g.ggtb - T1 * g.ddxpart_dVb - gbdpb),
      -(gds + FwdSum - g.gcdsb - g.dxpart * g.ggts - T1 * g.ddxpart_dVs - gbdpsp),
      g.gcsgb - Gm + g.sxpart * g.ggtg + T1 * g.dsxpart_dVg + gbspg,
      -gS,
      -(gbs + Gmbs + g.gcsgb + g.gcsdb + g.gcssb - g.sxpart * g.ggtb - T1 * g.dsxpart_dVb - gbspb),
      -(gds + RevSum - g.gcsdb - g.sxpart * g.ggtd - T1 * g.dsxpart_dVd - gbspdp),
      g.gqdef + o.gtau,
      g.dxpart * o.gtau,
      g.sxpart * o.gtau,
      -o.gtau,
      g.ggtg - g.gcqgb,
      g.ggtd - g.gcqdb,
      g.ggts - g.gcqsb,
      g.ggtb - g.gcqbb};
  if (load)
    for (int i = 0; i < handles; ++i) t.Stamp(values[i]);

  // Terminal currents and power.
  const double iGate = cs ? cs[kQGate] : 0, iBulk = cs ? cs[kQBulk] : 0, iDrain = cs ? cs[kQDrain] : 0;
  const bool wantPower = q->variableMark != 0;
  const bool wantCurrents = q->valueMark != 0 || wantPower;
  // Otherwise the currents of the last evaluation stand.
  if (evaluated && wantCurrents && !ReplayingDeviceStates(t)) {
    q->gateCurrent = tau * iGate;
    q->drainCurrent = tau * (q->modeSign * q->cd - q->cbd + (normal ? o.csub : 0) + iDrain + gRds * vds);
    q->bulkCurrent = tau * (q->cbd + q->cbs + iBulk - o.csub);
    // Taken from the other three, so the terminal currents sum to zero.
    q->sourceCurrent = -(q->gateCurrent + q->drainCurrent + q->bulkCurrent);
  }
  if (wantPower) {
    double power = std::fabs(vds * o.Idtot) + gRds * vds * vds + std::fabs((q->cbd + q->cbs - o.csub) * vbs);
    const std::pair<double, double> series[4] = {
        {q->drainCurrent, gD}, {q->sourceCurrent, gS}, {q->gateCurrent, gG}, {q->bulkCurrent, gB}};
    // A zero conductance means no series resistor and would divide by zero. 1 mA through 0.1 S
    // adds 1e-5 W.
    for (auto [i, gr] : series)
      if (gr != 0) power += i * i / gr;
    q->dissipated = power;
    q->reactivePower = vgs * iGate + vbs * iBulk + vds * iDrain;
    t.powerTotals[kTotalDissipated] += power;
    t.powerTotals[kTotalStored] += q->reactivePower;
    // A limit of zero or below is not compared, but a NaN in either value marks the device.
    if (std::isnan(power) || std::isnan(q->power) || (q->power > 0 && power > q->power)) q->region = kRegionPower;
  }
  return 0;
}

}  // namespace

int Bsim3Load(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CBSim3DeviceHeader::LoadDevices", LoadBsim3Device);
}

}  // namespace orvx
