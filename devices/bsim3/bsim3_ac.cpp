// The BSIM3 family in the small-signal analysis: the conductances and the
// charge-based transcapacitances of the last operating-point load, with the
// quasi-static 0.4/0.6 partition, the charge node of the non-quasi-static
// model or the AC non-quasi-static factors, and the gate and bulk series
// conductances.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/guarded_math.h"
#include "devices/bsim/bsim.h"
#include "devices/bsim3/bsim3.h"
#include "devices/common/charge_partition.h"
#include "devices/common/model_slots.h"
#include "devices/common/small_signal.h"
#include "devices/mosfet/mosfet.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr double kChargeScale = 1e-9;  // the charge node's variable as stored

// The model, its derived values and the size-dependent values the
// small-signal pass reads are all there.
bool HasAcTables(const CMosfetRecord& q) {
  // Guards the unchecked indexing further down, where model values, derived values and size
  // parameters are read by slot number. The small-signal and the noise routine both skip a device
  // that fails it, so that device adds nothing to the matrix and no noise sources.
  return Usable(q, kB3ModelValueCount) && q.derived.size() >= static_cast<std::size_t>(kB3DerivedCount) &&
         q.sizeParams.size() >= 421;
}

// Partition of the channel charge between the oriented drain-side terminal
// and the other one, with the derivatives of the drain-side share (the
// load's rule for the non-quasi-static model).
struct Partition {
  // The derivatives are with respect to the oriented drain-side, gate and oriented source-side
  // voltages. The other terminal gets 1 - share, so its derivatives are these with the sign
  // turned.
  double share, dNear, dG, dFar;
};
Partition ShareOf(const CMosfetRecord& q, const double* model) {
  const Bsim3OperatingValues& o = q.b3;
  const double xpart = model[Bsim3Slots().xpart];
  Partition p{FixedDrainShare(xpart), 0, 0, 0};
  // Charge neutrality gives the channel charge as minus gate plus bulk. With qgate = 5, qbulk = -1
  // and qdrn = -1.6 (same unit) it is -4, and the drain-side share becomes 0.4.
  const double qcheq = -(o.qgate + o.qbulk);
  // Near zero channel charge the quotient below would be ill-defined, so the fixed share from
  // XPART stays, with zero derivatives. The limit scales with the oxide capacitance of the device,
  // so it acts alike on small and large channels.
  if (std::fabs(qcheq) <= 1e-5 * model[kB3ModelCox] * q.weffCV * q.leffCV) return p;
  p.share = o.qdrn / qcheq;
  // Each pair holds the derivative of the drain-side charge and of the source-side charge for one
  // controlling voltage. The source-side one follows from all four terminal charges summing to
  // zero, and the pair's sum is the derivative of qcheq that the quotient rule below needs.
  const double cNear = o.cddb, cFarN = -(o.cgdb + o.cddb + o.cbdb);
  const double cNg = o.cdgb, cFg = -(o.cggb + o.cdgb + o.cbgb);
  const double cNs = o.cdsb, cFs = -(o.cgsb + o.cdsb + o.cbsb);
  p.dNear = (cNear - p.share * (cNear + cFarN)) / qcheq;
  p.dG = (cNg - p.share * (cNg + cFg)) / qcheq;
  p.dFar = (cNs - p.share * (cNs + cFs)) / qcheq;
  return p;
}

// What the value pass needs besides the entries.
struct Bsim3Small {
  // gm, gmbs and gds are the in-phase values after any AC lag, still in channel orientation and
  // not negated for reverse mode. The x values are susceptances, already multiplied by omega.
  double gm, gmbs, gds, xgs, xgd, xgb, xbd, xbs;
  bool normal;
};

// The device's small-signal entries at the point's omega, in stamp order.
std::vector<StampEntry> EntriesOf(const SmallSignalContext& t, const CMosfetRecord& q, Bsim3Small* small,
                                  bool roles = false) {
  const double* model = q.model->ModelValues.data();
  const Bsim3OperatingValues& o = q.b3;
  const double omega = t.ac.omega;
  // The charge-node model needs both the mode flag and an allocated node. The AC lag below depends
  // on its own flag alone and also works without a charge node.
  const bool nqs = q.nqsMode != 0 && q.chargeNode != 0;
  const bool acNqs = q.acNqsMode != 0;

  // The source row of the capacitance matrix is not stored. It is rebuilt from charge
  // conservation: the four terminal charges sum to zero, so each column does too.
  const double Csd = -(o.cddb + o.cgdb + o.cbdb), Csg = -(o.cdgb + o.cggb + o.cbgb),
               Css = -(o.cdsb + o.cgsb + o.cbsb);
  // Without the AC lag the in-phase conductances and the capacitances are the operating-point
  // values and the quadrature parts stay zero, so the code after the lag block needs no separate
  // case.
  double gmr = q.gm, gmbsr = q.gmbs, gds = q.gds, gmi = 0, gmbsi = 0, gdsi = 0;
  double Cddr = o.cddb, Cdgr = o.cdgb, Cdsr = o.cdsb, Csdr = Csd, Csgr = Csg, Cssr = Css;
  double Cgdr = o.cgdb, Cggr = o.cggb, Cgsr = o.cgsb;
  double Cddi = 0, Cdgi = 0, Cdsi = 0, Cdbi = 0, Csdi = 0, Csgi = 0, Cssi = 0, Csbi = 0;
  double Cgdi = 0, Cggi = 0, Cgsi = 0, Cgbi = 0;
  if (acNqs) {
    // The channel responds through a first-order lag of time constant taunet.
    const double T0 = omega * o.taunet, T2 = 1 / (1 + T0 * T0), T3 = T0 * T2;
    // Dividing by 1 + j*omega*taunet equals multiplying by T2 - j*T3. For omega*taunet = 0.5, T2
    // is 0.8 and T3 is 0.4, so gm becomes 0.8 gm in phase and -0.4 gm in quadrature.
    gmr = q.gm * T2, gmbsr = q.gmbs * T2, gds = q.gds * T2;
    gmi = -q.gm * T3, gmbsi = -q.gmbs * T3, gdsi = -q.gds * T3;
    Cddr = o.cddb * T2, Cdgr = o.cdgb * T2, Cdsr = o.cdsb * T2;
    // A lagged capacitance j*omega*C*(T2 - j*T3) gains the real part omega*C*T3. These values are
    // therefore conductances with omega already included and belong to the real entries, while
    // gmi, gmbsi and gdsi go to the imaginary ones.
    Cddi = o.cddb * T3 * omega, Cdgi = o.cdgb * T3 * omega, Cdsi = o.cdsb * T3 * omega;
    // The bulk column closes the row to zero, so shifting all terminal voltages together draws no
    // current.
    Cdbi = -(Cddi + Cdgi + Cdsi);
    Csdr = Csd * T2, Csgr = Csg * T2, Cssr = Css * T2;
    Csdi = Csd * T3 * omega, Csgi = Csg * T3 * omega, Cssi = Css * T3 * omega;
    Csbi = -(Csdi + Csgi + Cssi);
    // Only the drain and source rows lag, while the bulk row keeps its full capacitances. The gate
    // row must be rebuilt from the other three, or charge would no longer be conserved.
    Cgdr = -(Cddr + Csdr + o.cbdb), Cggr = -(Cdgr + Csgr + o.cbgb), Cgsr = -(Cdsr + Cssr + o.cbsb);
    // The bulk row has no lagged part, so the gate balances drain and source alone.
    Cgdi = -(Cddi + Csdi), Cggi = -(Cdgi + Csgi), Cgsi = -(Cdsi + Cssi);
    Cgbi = -(Cgdi + Cggi + Cgsi);
  }

  const bool normal = q.modeSign >= 0;
  // The AC lag takes precedence when both non-quasi-static modes are on: the lagged capacitances
  // are stamped and the charge node carries no channel charge.
  const bool quasiStatic = !nqs || acNqs;
  // Non-quasi-static charge-node couplings as the load computed them.
  const double qcheq = -(o.qgate + o.qbulk);
  // The sign follows the channel charge, with zero counted as negative. The stored charge variable
  // is multiplied back to its real size, so tq times a charge derivative is a conductance.
  const double tq = (qcheq > 0 ? 1 : -1) * q.derived[kB3Tconst] * o.qdef * kChargeScale;
  double Gm, Gmbs, FwdSum, RevSum, Gmi, Gmbsi, FwdSumi, RevSumi;
  double gbbdp, gbbsp, gbdpg, gbdpb, gbdpdp, gbdpsp, gbspg, gbspb, gbspdp, gbspsp;
  double cggb = 0, cgsb = 0, cgdb = 0, cbgb = 0, cbsb = 0, cbdb = 0, cdgb = 0, cdsb = 0, cddb = 0;
  double xgtg = 0, xgtd = 0, xgts = 0, xgtb = 0, xcqgb = 0, xcqdb = 0, xcqsb = 0, xcqbb = 0;
  double dxpart, sxpart, ddVd = 0, ddVg = 0, ddVs = 0, ddVb = 0, dsVd = 0, dsVg = 0, dsVs = 0, dsVb = 0;
  double xcdgbi, xcsgbi, xcddbi, xcdsbi, xcsdbi, xcssbi, xcdbbi, xcsbbi, xcggbi = Cggi, xcgdbi, xcgsbi,
                                                                         xcgbbi = Cgbi;
  if (!quasiStatic) {
    xgtg = tq * o.cqgb, xgtb = tq * o.cqbb, xgtd = tq * o.cqdb, xgts = tq * o.cqsb;
    xcqgb = o.cqgb * omega, xcqbb = o.cqbb * omega;
    xcqdb = (normal ? o.cqdb : o.cqsb) * omega;
    xcqsb = (normal ? o.cqsb : o.cqdb) * omega;
  }
  if (normal) {
    // The channel current is controlled by voltages against the oriented source. That terminal's
    // column therefore takes minus the sum of gm and gmbs, carried here as FwdSum; RevSum plays
    // this part for the drain in reverse mode.
    Gm = gmr, Gmbs = gmbsr, FwdSum = Gm + Gmbs, RevSum = 0;
    Gmi = gmi, Gmbsi = gmbsi, FwdSumi = Gmi + Gmbsi, RevSumi = 0;
    // The substrate current flows from the oriented drain into the bulk. Its source derivative is
    // minus the sum of the other three, so the drain row closes to zero and the source row gets
    // nothing.
    gbbdp = -o.gbds, gbbsp = o.gbds + o.gbgs + o.gbbs;
    gbdpg = o.gbgs, gbdpb = o.gbbs, gbdpdp = o.gbds, gbdpsp = -(gbdpg + gbdpb + gbdpdp);
    gbspdp = gbspg = gbspb = gbspsp = 0;
    if (quasiStatic) {
      cggb = Cggr, cgsb = Cgsr, cgdb = Cgdr, cbgb = o.cbgb, cbsb = o.cbsb, cbdb = o.cbdb;
      cdgb = Cdgr, cdsb = Cdsr, cddb = Cddr;
      sxpart = 0.6, dxpart = 0.4;
    } else {
      // In this branch the intrinsic capacitances keep their zero initial values, because the
      // channel charge reaches the terminals through the charge node. Only overlap and junction
      // capacitances remain in the direct entries.
      const Partition p = ShareOf(q, model);
      dxpart = p.share, ddVd = p.dNear, ddVg = p.dG, ddVs = p.dFar;
      ddVb = -(ddVd + ddVg + ddVs);
      sxpart = 1 - dxpart, dsVd = -ddVd, dsVg = -ddVg, dsVs = -ddVs;
      dsVb = -(dsVd + dsVg + dsVs);
    }
    xcdgbi = Cdgi, xcsgbi = Csgi, xcddbi = Cddi, xcdsbi = Cdsi, xcsdbi = Csdi, xcssbi = Cssi;
    xcdbbi = Cdbi, xcsbbi = Csbi, xcgdbi = Cgdi, xcgsbi = Cgsi;
  } else {
    // The current now leaves through the physical source, so the drain row sees the controls
    // negated. With gmr = 2 mS and gmbsr = 0.5 mS, Gm is -2, Gmbs is -0.5 and RevSum is 2.5, and
    // the drain row still sums to zero.
    Gm = -gmr, Gmbs = -gmbsr, FwdSum = 0, RevSum = -(Gm + Gmbs);
    Gmi = -gmi, Gmbsi = -gmbsi, FwdSumi = 0, RevSumi = -(Gmi + Gmbsi);
    gbbsp = -o.gbds, gbbdp = o.gbds + o.gbgs + o.gbbs;
    gbdpg = gbdpsp = gbdpb = gbdpdp = 0;
    gbspg = o.gbgs, gbspsp = o.gbds, gbspb = o.gbbs, gbspdp = -(gbspg + gbspsp + gbspb);
    if (quasiStatic) {
      // The gate and bulk rows only exchange their drain and source columns. These must be set
      // first, since the next line reads them.
      cggb = Cggr, cgsb = Cgdr, cgdb = Cgsr, cbgb = o.cbgb, cbsb = o.cbdb, cbdb = o.cbsb;
      // The physical drain is the oriented source, whose charge is minus that of the other three
      // terminals. Each entry therefore closes its exchanged column to zero.
      cdgb = -(Cdgr + cggb + cbgb), cdsb = -(Cddr + cgsb + cbsb), cddb = -(Cdsr + cgdb + cbdb);
      sxpart = 0.4, dxpart = 0.6;
    } else {
      // The channel's drain side is the source terminal.
      const Partition p = ShareOf(q, model);
      // The share now belongs to the physical source, so its near derivative goes with the source
      // voltage and its far derivative with the drain voltage.
      sxpart = p.share, dsVs = p.dNear, dsVg = p.dG, dsVd = p.dFar;
      dsVb = -(dsVd + dsVg + dsVs);
      dxpart = 1 - sxpart, ddVd = -dsVd, ddVg = -dsVg, ddVs = -dsVs;
      ddVb = -(ddVd + ddVg + ddVs);
    }
    // Rows and columns are both exchanged: the physical drain row takes the oriented source row,
    // and its drain column the oriented source column.
    xcdgbi = Csgi, xcsgbi = Cdgi, xcddbi = Cssi, xcdsbi = Csdi, xcsdbi = Cdsi, xcssbi = Cddi;
    xcdbbi = Csbi, xcsbbi = Cdbi, xcgdbi = Cgsi, xcgsbi = Cgdi;
  }

  // The charge node sends the share times gtau times qdef to each channel end. As the share
  // depends on bias, the product rule adds this current times the share's derivatives to the
  // terminal columns.
  const double T1 = nqs ? o.qdef * o.gtau : 0;
  const double gdpr = q.drainConductance, gspr = q.sourceConductance, gG = q.gateConductance,
               gB = q.bulkConductance;
  const double gRds = model[Bsim3Slots().rds];
  const double gbd = q.gbd, gbs = q.gbs, capbd = q.capbd, capbs = q.capbs;
  const double cgso = o.cgso, cgdo = o.cgdo, cgbo = q.gateBulkOverlapCap;
  // Overlap and junction capacitances join the intrinsic ones here, each as plus on its own
  // diagonal and minus across. The source row is again the negative sum of the others, so cgdo and
  // cgbo cancel out of its gate column.
  const double xcdgb = (cdgb - cgdo) * omega, xcddb = (cddb + capbd + cgdo) * omega, xcdsb = cdsb * omega;
  const double xcsgb = -(cggb + cbgb + cdgb + cgso) * omega, xcsdb = -(cgdb + cbdb + cddb) * omega;
  const double xcssb = (capbs + cgso - (cgsb + cbsb + cdsb)) * omega;
  const double xcggb = (cggb + cgdo + cgso + cgbo) * omega, xcgdb = (cgdb - cgdo) * omega,
               xcgsb = (cgsb - cgso) * omega;
  const double xcbgb = (cbgb - cgbo) * omega, xcbdb = (cbdb - capbd) * omega, xcbsb = (cbsb - capbs) * omega;

  // With roles, each of the nine nodes gets its own number (1 to 9 in this
  // order), so entries can be told apart where nodes coincide.
  const int G = roles ? 1 : q.gate, Gp = roles ? 2 : q.innerGate, D = roles ? 3 : q.drain,
            Dp = roles ? 4 : q.innerDrain, S = roles ? 5 : q.source, Sp = roles ? 6 : q.innerSource,
            B = roles ? 7 : q.bulk, Bp = roles ? 8 : q.innerBody, Q = roles ? 9 : q.chargeNode;
  *small = {gmr, gmbsr, gds, -xcgsb, -xcgdb, xcggb + xcgdb + xcgsb, omega * capbd, omega * capbs, normal};
  // Each entry is a real or imaginary part at a row and column. Positions may repeat, such as the
  // inner gate diagonal, so they have to be summed. The order and length must not depend on roles,
  // because the current calculation matches two such lists by index.
  std::vector<StampEntry> e = {
      {'I', Gp, Gp, xcggb},
      {'I', Bp, Bp, -(xcbgb + xcbdb + xcbsb)},
      {'I', Dp, Dp, xcddb + gdsi + RevSumi},
      {'I', Sp, Sp, xcssb + gdsi + FwdSumi},
      {'I', Gp, Bp, -(xcggb + xcgdb + xcgsb)},
      {'I', Gp, Dp, xcgdb},
      {'I', Gp, Sp, xcgsb},
      {'I', Bp, Gp, xcbgb},
      {'I', Bp, Dp, xcbdb},
      {'I', Bp, Sp, xcbsb},
      {'I', Dp, Gp, xcdgb + Gmi},
      {'I', Dp, Bp, -(xcdgb + xcddb + xcdsb + Gmbsi)},
      {'I', Dp, Sp, xcdsb - gdsi - FwdSumi},
      {'I', Sp, Gp, xcsgb - Gmi},
      {'I', Sp, Bp, -(xcsgb + xcsdb + xcssb - Gmbsi)},
      {'I', Sp, Dp, xcsdb - gdsi - RevSumi},
      {'R', D, D, gdpr},
      {'R', S, S, gspr},
      {'R', Bp, Bp, gbd + gbs - o.gbbs},
      {'R', Dp, Dp, gdpr + gds + gbd + RevSum + xcddbi + dxpart * xgtd + T1 * ddVd + gbdpdp + gRds},
      {'R', Sp, Sp, gspr + gds + gbs + FwdSum + xcssbi + sxpart * xgts + T1 * dsVs + gbspsp + gRds},
      {'R', D, Dp, -gdpr},
      {'R', S, Sp, -gspr},
      {'R', Bp, Gp, -o.gbgs},
      {'R', Bp, Dp, -(gbd - gbbdp)},
      {'R', Bp, Sp, -(gbs - gbbsp)},
      {'R', Dp, D, -gdpr},
      {'R', Dp, Gp, Gm + dxpart * xgtg + T1 * ddVg + gbdpg + xcdgbi},
      {'R', Dp, Bp, -(gbd - Gmbs - dxpart * xgtb - T1 * ddVb - gbdpb - xcdbbi)},
      {'R', Dp, Sp, -(gds + FwdSum - dxpart * xgts - T1 * ddVs - gbdpsp - xcdsbi + gRds)},
      {'R', Sp, Gp, -(Gm - sxpart * xgtg - T1 * dsVg - gbspg - xcsgbi)},
      {'R', Sp, S, -gspr},
      {'R', Sp, Bp, -(gbs + Gmbs - sxpart * xgtb - T1 * dsVb - gbspb - xcsbbi)},
      {'R', Sp, Dp, -(gds + RevSum - sxpart * xgtd - T1 * dsVd - gbspdp - xcsdbi + gRds)},
      {'R', Gp, Gp, -(xgtg - xcggbi)},
      {'R', Gp, Bp, -(xgtb - xcgbbi)},
      {'R', Gp, Dp, -(xgtd - xcgdbi)},
      {'R', Gp, Sp, -(xgts - xcgsbi)},
      {'R', G, G, gG},
      {'R', Gp, Gp, gG},
      {'R', G, Gp, -gG},
      {'R', Gp, G, -gG},
      {'R', B, B, gB},
      {'R', Bp, Bp, gB},
      {'R', B, Bp, -gB},
      {'R', Bp, B, -gB},
  };
  if (!nqs) return e;
  // The unit diagonal keeps the charge node's row from being all zero, which would make the matrix
  // singular. The zero couplings leave the terminal equations untouched.
  if (acNqs) {
    // The charge node stays in the matrix but decoupled.
    e.insert(e.end(), {{'I', Q, Q, 1},
                       {'R', Q, Gp, 0},
                       {'R', Q, Dp, 0},
                       {'R', Q, Sp, 0},
                       {'R', Q, Bp, 0},
                       {'R', Dp, Q, 0},
                       {'R', Sp, Q, 0},
                       {'R', Gp, Q, 0}});
    return e;
  }
  // The diagonal's imaginary part carries the storage scale because the node's variable is a
  // scaled charge, while the terminal couplings are in real charge. The node's gtau current is
  // split by the shares and returned at the gate: with a drain share of 0.4 the three rows get
  // 0.4, 0.6 and -1 times gtau, which sum to zero.
  e.insert(e.end(), {
                        {'I', Q, Q, omega * kChargeScale},
                        {'I', Q, Gp, -xcqgb},
                        {'I', Q, Dp, -xcqdb},
                        {'I', Q, Sp, -xcqsb},
                        {'I', Q, Bp, -xcqbb},
                        {'R', Q, Q, o.gtau},
                        {'R', Dp, Q, dxpart * o.gtau},
                        {'R', Sp, Q, sxpart * o.gtau},
                        {'R', Gp, Q, -o.gtau},
                        {'R', Q, Gp, xgtg},
                        {'R', Q, Dp, xgtd},
                        {'R', Q, Sp, xgts},
                        {'R', Q, Bp, xgtb},
                    });
  return e;
}

// Complex power and terminal currents from the solution: the series and
// junction conductances and gds dissipate, gm and gmbs generate on the side
// the mode gives, the gate-source, gate-drain, gate-bulk and junction
// capacitances store; each terminal current is what the device's entries
// of the terminal's row draw (through the series resistance when there is
// one, else at the internal node).
void Power(SmallSignalContext& t, CMosfetRecord& q, const std::vector<StampEntry>& entries,
           const Bsim3Small& s) {
  q.ClearPower();
  ComplexValue unused;
  ConductancePower(t, q.acDissipated, unused, q.gateConductance, q.gate, q.innerGate);
  ConductancePower(t, q.acDissipated, unused, q.drainConductance, q.drain, q.innerDrain);
  ConductancePower(t, q.acDissipated, unused, q.sourceConductance, q.source, q.innerSource);
  ConductancePower(t, q.acDissipated, unused, q.bulkConductance, q.bulk, q.innerBody);
  ConductancePower(t, q.acDissipated, unused, s.gds, q.innerDrain, q.innerSource);
  ConductancePower(t, q.acDissipated, unused, q.gbd, q.innerBody, q.innerDrain);
  ConductancePower(t, q.acDissipated, unused, q.gbs, q.innerBody, q.innerSource);
  const int Gp = q.innerGate, Dp = q.innerDrain, Sp = q.innerSource, Bp = q.innerBody;
  // In reverse mode the inner drain is the reference and the inner source the output. The controls
  // are then measured from the drain, which is why the unsigned gm and gmbs can be used as they
  // are.
  const int ref = s.normal ? Sp : Dp, out = s.normal ? Dp : Sp;
  TransconductancePower(t, q.acGenerated, unused, ComplexValue{s.gm, 0}, Gp, ref, out, ref);
  TransconductancePower(t, q.acGenerated, unused, ComplexValue{s.gmbs, 0}, Bp, ref, out, ref);
  // An off-diagonal capacitance entry is the negative of the capacitor between two nodes, hence
  // the sign turned when these were stored. With overlaps alone, xgs is omega*cgso and xgb, the
  // sum of the gate row, is omega*cgbo.
  SusceptancePower(t, q.acStored, unused, s.xgs, Gp, Sp);
  SusceptancePower(t, q.acStored, unused, s.xgd, Gp, Dp);
  SusceptancePower(t, q.acStored, unused, s.xgb, Gp, Bp);
  SusceptancePower(t, q.acStored, unused, s.xbd, Bp, Dp);
  SusceptancePower(t, q.acStored, unused, s.xbs, Bp, Sp);
  // The terminal's own row when a series resistance separates it from its
  // internal node, else the internal node's row.
  Bsim3Small unusedSmall{};
  // Node numbers cannot identify a row when nodes coincide, as with source and bulk tied together.
  // The same list built with role numbers tells which terminal each entry belongs to.
  const std::vector<StampEntry> roleEntries = EntriesOf(t, q, &unusedSmall, true);
  const int outer[4] = {q.gate, q.drain, q.source, q.bulk}, inner[4] = {Gp, Dp, Sp, Bp};
  for (int k = 0; k < 4; ++k) {
    // Roles run in pairs of outer and inner node. For the drain, k = 1 gives role 3 when a series
    // resistance separates the nodes and role 4 when they are the same.
    const int role = 2 * k + (outer[k] != inner[k] ? 1 : 2);
    ComplexValue i{};
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const StampEntry& e = entries[n];
      // The row is matched by role, but the voltage comes from the column of the first list, which
      // holds the actual node numbers.
      if (roleEntries[n].row != role) continue;
      const ComplexValue v = SolutionValue(t, e.col);
      if (e.part == 'R') {
        i.re += e.x * v.re;
        i.im += e.x * v.im;
      } else {
        // An imaginary entry multiplies the voltage by j*x. For x = 2 and v = 3 + 4j the
        // contribution is -8 + 6j.
        i.re -= e.x * v.im;
        i.im += e.x * v.re;
      }
    }
    q.acCurrent[k] = i;
  }
}

// Model values of the noise rules (resolved by name once).
struct NoiseSlots {
  int noimod, kf, af, ef, em, noia, noib, noic, lintnoi, nlev;
};
const NoiseSlots& NoiseSlotsOf() {
  // The names fill the struct by position, so their order must match the member declaration.
  static const NoiseSlots slots{Bsim3Slot("NOIMOD"),  Bsim3Slot("KF"),   Bsim3Slot("AF"),   Bsim3Slot("EF"),
                                Bsim3Slot("EM"),      Bsim3Slot("NOIA"), Bsim3Slot("NOIB"), Bsim3Slot("NOIC"),
                                Bsim3Slot("LINTNOI"), Bsim3Slot("NLEV")};
  return slots;
}

constexpr double kBoltzmannOverQ = 8.62e-5;
constexpr double kInverseQ = 6.241449993689894e18;
constexpr double kCharge = 1 / kInverseQ;
constexpr double kTrapOffset = 2e14;  // N* of the unified flicker model

// Flicker power in strong inversion of the unified model (oxide traps over
// the channel and the clamped length-modulation region).
double StrongInversionFlicker(const CMosfetRecord& q, const double* model, const NoiseSlots& n, double vds,
                              double f, double T) {
  const Bsim3OperatingValues& o = q.b3;
  const double cd = std::fabs(q.cd), cox = model[kB3ModelCox];
  // LINTNOI shortens the length at both ends of the channel, hence the factor of two.
  const double leff = q.leff - 2 * model[n.lintnoi], leffSq = leff * leff;
  const double litl = q.derived[kB3Litl];
  const double esat = 2 * q.derived[kB3VsatTemp] / o.ueff;
  double delClm = 0;
  // With EM at zero or below the length-modulation region stays at zero, which removes the second
  // term of the result.
  if (model[n.em] > 0) {
    const double t0 = ((vds - o.vdseff) / litl + model[n.em]) / esat;
    // The inner floor keeps the logarithm defined, and the outer one discards negative lengths. A
    // t0 of 0.5 gives zero, while a t0 of e gives exactly litl.
    delClm = std::max(0.0, litl * std::log(std::max(t0, 1e-38)));
  }
  const double effFreq = std::pow(f, model[n.ef]);
  const double A = model[n.noia], B = model[n.noib], C = model[n.noic];
  const double t1 = kCharge * kCharge * kBoltzmannOverQ * cd * T * o.ueff;
  const double t2 = 1e8 * effFreq * o.abulk * cox * leffSq;
  // n0 and nl are the carrier densities at the source and drain ends. At vdseff = 0 they are
  // equal, so t3, t4 and t5 vanish and only the length-modulation term can remain.
  const double n0 = cox * o.vgsteff * kInverseQ;
  const double nl = cox * o.vgsteff * (1 - o.abovVgst2Vtm * o.vdseff) * kInverseQ;
  const double t3 = A * std::log(std::max((n0 + kTrapOffset) / (nl + kTrapOffset), 1e-38));
  const double t4 = B * (n0 - nl);
  const double t5 = C * 0.5 * (n0 * n0 - nl * nl);
  const double t6 = kBoltzmannOverQ * T * cd * cd;
  const double t7 = 1e8 * effFreq * leffSq * q.weff;
  const double t8 = A + B * nl + C * nl * nl;
  const double t9 = (nl + kTrapOffset) * (nl + kTrapOffset);
  return t1 / t2 * (t3 + t4 + t5) + t6 / t7 * delClm * t8 / t9;
}

// Channel thermal and flicker powers of one device at f.
std::pair<double, double> ChannelNoise(const CMosfetRecord& q, const double* model, double f, double T) {
  const NoiseSlots& n = NoiseSlotsOf();
  const ModelRecord& m = *q.model;
  const double fourKT = kNoiseFourK * T;
  // A model that gives NLEV bypasses NOIMOD altogether, for the thermal as well as the flicker
  // part.
  if (m.Given(n.nlev)) {
    // The SPICE noise equations selected by NLEV.
    const double thermal = kNoiseEightKThird * T * std::fabs(q.gm);
    return {thermal, MosfetFlickerPower(static_cast<int>(model[n.nlev]), model[n.kf], model[n.af], q.cd, q.gm,
                                        model[kB3ModelCox], q.weff, q.leff, f)};
  }
  // NOIMOD selects thermal and flicker rules independently: 1, 4 and 5 use the KF flicker formula,
  // while 2, 3 and 6 use the unified one. A fractional value is truncated before the choice.
  const int noimod = static_cast<int>(model[n.noimod]);
  const Bsim3OperatingValues& o = q.b3;
  const double g = std::fabs(q.gm + q.gds + q.gmbs);
  double thermal = 0, flicker = 0;
  switch (noimod) {
    case 1:
    case 3:
      thermal = kNoiseEightKThird * T * g;
      break;
    case 5:
    case 6: {
      const double vds = std::min(q.vds, q.vdsat);
      // The factor falls from 1 at vds = 0 to 2/3 at saturation, where the result equals the 8/3
      // kT rule of modes 1 and 3. A zero vdsat gives no thermal noise instead of a division by
      // zero.
      thermal = q.vdsat != 0 ? fourKT * g * (3 - vds / q.vdsat) / 3 : 0;
      break;
    }
    case 2:
    case 4: {
      const double uq = o.ueff * std::fabs(o.qinv);
      // The series resistance lowers the charge-based noise: when uq times rds equals the squared
      // length, the power is half of its value without resistance.
      const double den = q.leff * q.leff + uq * o.rds;
      thermal = den != 0 ? fourKT * uq / den : 0;
      break;
    }
    default:
      // Outside the model's range: no channel noise.
      return {0, 0};
  }
  if (noimod == 1 || noimod == 4 || noimod == 5) {
    const double den = std::pow(f, model[n.ef]) * q.leff * q.leff * model[kB3ModelCox];
    // The current is floored before the power, so a device without current does not raise zero to
    // AF. A zero denominator, as at f = 0 with a positive EF, leaves the flicker power at zero.
    if (den != 0) flicker = model[n.kf] * guarded_pow(std::max(std::fabs(q.cd), 1e-38), model[n.af]) / den;
  } else {
    const double ssi = StrongInversionFlicker(q, model, n, std::fabs(q.vds), f, T);
    const double swi = model[n.noia] * kBoltzmannOverQ * T * q.cd * q.cd /
                       (std::pow(f, model[n.ef]) * q.weff * q.leff * 4e36);
    const double sum = ssi + swi;
    // The smaller power dominates this combination: strong 12 and weak 4 give 3. With no drain
    // current both are zero, and the test avoids 0/0.
    flicker = sum > 0 ? ssi * swi / sum : 0;
  }
  // The caller takes square roots of both powers, so neither may be negative. The comparison also
  // turns a NaN flicker value into zero.
  return {std::fabs(thermal), flicker > 0 ? flicker : 0};
}

}  // namespace

int Bsim3Noise(SmallSignalContext& context, double f) {
  for (CDevice* p = context.families[kFamBsim3].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CMosfetRecord*>(p);
    if (!HasAcTables(q)) continue;
    const double* model = q.model->ModelValues.data();
    const double T = model[kB3ModelCelsius] + kNoiseKelvin;
    const double fourKT = kNoiseFourK * T;
    // Clearing the indices first ensures that none from an earlier call survives.
    for (int& index : q.noiseIndex) index = -1;
    // Sources are given as amplitudes, the square root of the current power density 4kTg. A zero
    // conductance still takes its place with amplitude zero, so each slot keeps its meaning.
    q.noiseIndex[0] = AddNoiseSource(context, q.drain, q.innerDrain, std::sqrt(fourKT * q.drainConductance));
    q.noiseIndex[1] =
        AddNoiseSource(context, q.source, q.innerSource, std::sqrt(fourKT * q.sourceConductance));
    q.noiseIndex[2] = AddNoiseSource(context, q.gate, q.innerGate, std::sqrt(fourKT * q.gateConductance));
    q.noiseIndex[3] = AddNoiseSource(context, q.bulk, q.innerBody, std::sqrt(fourKT * q.bulkConductance));
    const auto [thermal, flicker] = ChannelNoise(q, model, f, T);
    // Thermal and flicker noise act between the same two nodes but are kept as separate sources,
    // so their contributions can be told apart.
    q.noiseIndex[4] = AddNoiseSource(context, q.innerDrain, q.innerSource, std::sqrt(thermal));
    q.noiseIndex[5] = AddNoiseSource(context, q.innerDrain, q.innerSource, std::sqrt(flicker));
  }
  return 0;
}

int Bsim3AC(SmallSignalContext& context, int flag) {
  for (CDevice* p = context.families[kFamBsim3].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CMosfetRecord*>(p);
    if (!HasAcTables(q)) continue;
    Bsim3Small small{};
    // The entries are rebuilt on each call. In the power pass, omega and the operating point must
    // still be those of the stamping pass, or the currents will not match the solved matrix.
    const std::vector<StampEntry> entries = EntriesOf(context, q, &small);
    // A stamping error ends the loop at once with its code, leaving the remaining devices
    // unstamped.
    if (flag != 0)
      Power(context, q, entries, small);
    else if (const int code = StampEntries(context, entries))
      return code;
  }
  return 0;
}

}  // namespace orvx
