// The BSIM4 family in the small-signal analysis: the conductances and
// capacitances the last operating-point load stored, at the analysis
// frequency, with the optional AC charge-deficit lag, the orientation of
// the device and its gate, body and series-resistance networks. The entry
// sequence depends only on the selectors, so the recorded element list
// replays on every pass.
#include <cstddef>
#include <vector>

#include "catalog/bsim4_rows.h"
#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "devices/common/small_signal.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

using namespace b4row;

// Works in stages: the stored slopes become real and imaginary parts, those are mapped onto the
// physical drain and source, and the list is then written row by row. Values in 'I' entries
// already include omega. Nothing is stamped here; the caller hands the list to StampEntries.
std::vector<StampEntry> Bsim4SmallSignalEntries(const CBSim4Device& d, double omega, double rdsMod,
                                                double igcMod, double igbMod) {
  const Bsim4Evaluation& e = d.eval;
  auto& md = const_cast<CBSim4Device&>(d);
  const int ge = md.gNodeExt(), dn = md.dNode(), sn = md.sNode(), bn = md.bNode();
  const int gp = d.gNodePrime, dp = d.dNodePrime, sp = d.sNodePrime, bp = d.bNodePrime, gm = d.gNodeMid,
            db = d.dbNode, sb = d.sbNode, q = d.qNode;
  // The evaluation names drain and source by the direction of conduction. When mode is negative
  // they are exchanged against dp and sp, and the fwd choices below map them back.
  const bool fwd = d.mode >= 0, body = d.rbodyMod != 0, rg3 = d.rgateMod == 3;

  // 1. Source-row sums.
  const double Csg = -(e.cggb + e.cdgb + e.cbgb), Csd = -(e.cgdb + e.cddb + e.cbdb),
               Css = -(e.cgsb + e.cdsb + e.cbsb);
  // 2. Quasi-static parts, or the first-order lag of the channel charge.
  double gmR = e.gm, gmbsR = e.gmbs, gdsR = e.gds, gmI = 0, gmbsI = 0, gdsI = 0;
  double CddR = e.cddb, CdgR = e.cdgb, CdsR = e.cdsb, CsdR = Csd, CsgR = Csg, CssR = Css;
  double CggR = e.cggb, CgdR = e.cgdb, CgsR = e.cgsb;
  // The body column is minus the sum of the other three, so the drain row adds to zero and a
  // voltage shift common to the terminals moves no charge.
  double CdbR = -(CddR + CdgR + CdsR);
  double CddI = 0, CdgI = 0, CdsI = 0, CdbI = 0, CsdI = 0, CsgI = 0, CssI = 0, CsbI = 0;
  double CggI = 0, CgdI = 0, CgsI = 0, CgbI = 0;
  if (d.acnqsMod != 0) {
    // Splits 1 / (1 + j*omega*taunet) into T2 - j*T3. With omega*taunet = 2, T2 is 0.2 and T3 is
    // 0.4, so gm becomes 0.2*gm - j*0.4*gm.
    const double T0 = omega * e.taunet, T2 = 1 / (1 + T0 * T0), T3 = T0 * T2;
    gmR = e.gm * T2, gmbsR = e.gmbs * T2, gdsR = e.gds * T2;
    gmI = -e.gm * T3, gmbsI = -e.gmbs * T3, gdsI = -e.gds * T3;
    CddR = e.cddb * T2, CdgR = e.cdgb * T2, CdsR = e.cdsb * T2, CdbR = -(CddR + CdgR + CdsR);
    CddI = e.cddb * T3 * omega, CdgI = e.cdgb * T3 * omega, CdsI = e.cdsb * T3 * omega;
    CdbI = -(CddI + CdgI + CdsI);
    CsdR = Csd * T2, CsgR = Csg * T2, CssR = Css * T2;
    CsdI = Csd * T3 * omega, CsgI = Csg * T3 * omega, CssI = Css * T3 * omega;
    CsbI = -(CsdI + CsgI + CssI);
    CgdR = -(CddR + CsdR + e.cbdb), CggR = -(CdgR + CsgR + e.cbgb), CgsR = -(CdsR + CssR + e.cbsb);
    CgdI = -(CddI + CsdI), CggI = -(CdgI + CsgI), CgsI = -(CdsI + CssI);
    CgbI = -(CgdI + CggI + CgsI);
  }
  // 3. Orientation of the intrinsic terms.
  const double Gm = fwd ? gmR : -gmR, Gmbs = fwd ? gmbsR : -gmbsR;
  const double GmI = fwd ? gmI : -gmI, GmbsI = fwd ? gmbsI : -gmbsI;
  // The controlling voltages are taken from the conducting source, so gm + gmbs returns in that
  // column: sp in forward mode, dp in reverse. One of the two sums is therefore zero.
  const double FwdR = fwd ? gmR + gmbsR : 0, RevR = fwd ? 0 : gmR + gmbsR;
  const double FwdI = fwd ? gmI + gmbsI : 0, RevI = fwd ? 0 : gmI + gmbsI;
  // In reverse the physical drain row takes the evaluated source row, with the drain and source
  // columns exchanged as well.
  const double KdD = fwd ? CddI : CssI, KdG = fwd ? CdgI : CsgI, KdS = fwd ? CdsI : CsdI,
               KdB = fwd ? CdbI : CsbI;
  const double KsS = fwd ? CssI : CddI, KsG = fwd ? CsgI : CdgI, KsD = fwd ? CsdI : CdsI,
               KsB = fwd ? CsbI : CdbI;
  const double KgG = CggI, KgD = fwd ? CgdI : CgsI, KgS = fwd ? CgsI : CgdI, KgB = CgbI;
  const double subSum = e.gbgs + e.gbds + e.gbbs;
  // The body current is drawn from the physical drain in forward mode and from the physical source
  // in reverse. The opposite terminal's column gets minus the sum, so the row adds to zero.
  const double SubDG = fwd ? e.gbgs : 0, SubDD = fwd ? e.gbds : 0, SubDB = fwd ? e.gbbs : 0,
               SubDS = fwd ? -subSum : 0;
  const double SubSG = fwd ? 0 : e.gbgs, SubSS = fwd ? 0 : e.gbds, SubSB = fwd ? 0 : e.gbbs,
               SubSD = fwd ? 0 : -subSum;
  const double SubBD = fwd ? -e.gbds : subSum, SubBS = fwd ? subSum : -e.gbds;
  // 4. Gate tunnelling totals.
  double IsG = 0, IsD = 0, IsS = 0, IsB = 0, IdG = 0, IdD = 0, IdS = 0, IdB = 0;
  double IbG = 0, IbD = 0, IbS = 0, IbB = 0, IgG = 0, IgD = 0, IgS = 0, IgB = 0;
  if (igcMod != 0) {
    // The gIgs and gIgd parts belong to a physical edge and stay put, while the gIgc parts follow
    // the channel and swap with the orientation.
    IsG = e.gIgsg + (fwd ? e.gIgcsg : e.gIgcdg);
    IsD = fwd ? e.gIgcsd : e.gIgcds;
    IsS = e.gIgss + (fwd ? e.gIgcss : e.gIgcdd);
    IsB = fwd ? e.gIgcsb : e.gIgcdb;
    IdG = e.gIgdg + (fwd ? e.gIgcdg : e.gIgcsg);
    IdD = e.gIgdd + (fwd ? e.gIgcdd : e.gIgcss);
    IdS = fwd ? e.gIgcds : e.gIgcsd;
    IdB = fwd ? e.gIgcdb : e.gIgcsb;
  }
  if (igbMod != 0) {
    IbG = e.gIgbg, IbB = e.gIgbb;
    IbD = fwd ? e.gIgbd : e.gIgbs, IbS = fwd ? e.gIgbs : e.gIgbd;
  }
  if (igcMod != 0 || igbMod != 0) {
    IgG = IsG + IdG + IbG, IgD = IsD + IdD + IbD, IgS = IsS + IdS + IbS, IgB = IsB + IdB + IbB;
  }
  // 5. Gate charge resistance.
  double Gcrg = 0, GcrgG = 0, GcrgD = 0, GcrgS = 0, GcrgB = 0;
  if (d.rgateMod > 1) {
    // T is the voltage across the bias-dependent gate resistance. The current is gcrg*T, so its
    // slope by the inner gate voltage has two parts: with gcrg = 1e-3, gcrgg = 2e-3 and T = 0.1,
    // GcrgG is 2e-4 - 1e-3 = -8e-4.
    const double T = d.rgateMod == 2 ? d.present.vges - d.present.vgs : d.present.vgms - d.present.vgs;
    Gcrg = e.gcrg, GcrgG = e.gcrgg * T - e.gcrg, GcrgB = e.gcrgb * T;
    GcrgD = (fwd ? e.gcrgd : e.gcrgs) * T, GcrgS = (fwd ? e.gcrgs : e.gcrgd) * T;
  }
  // 6. Susceptances.
  const double cgdO = d.cgdo, cgsO = d.cgso, cgbO = d.size.cgbo, w = omega;
  // With rgateMod 3 the overlap capacitances hang on the middle gate node, through BMM, BdM, BsM
  // and BbM, so they must leave the gp terms or they would count twice.
  const double BgG = (rg3 ? CggR : CggR + cgdO + cgsO + cgbO) * w;
  const double BgD = ((fwd ? CgdR : CgsR) - (rg3 ? 0 : cgdO)) * w;
  const double BgS = ((fwd ? CgsR : CgdR) - (rg3 ? 0 : cgsO)) * w;
  const double BdG = ((fwd ? CdgR : CsgR) - (rg3 ? 0 : cgdO)) * w;
  const double BsG = ((fwd ? CsgR : CdgR) - (rg3 ? 0 : cgsO)) * w;
  const double BbG = (e.cbgb - (rg3 ? 0 : cgbO)) * w;
  const double BdM = rg3 ? -cgdO * w : 0, BsM = rg3 ? -cgsO * w : 0, BbM = rg3 ? -cgbO * w : 0;
  const double BMM = (cgdO + cgsO + cgbO) * w;
  const double BgB = -(BgG + BgD + BgS);
  // The overlap stays on the drain diagonal in both cases, since its drain end does not move when
  // its gate end goes to gm.
  const double BdD = ((fwd ? CddR : CssR) + e.capbd + cgdO) * w;
  const double BsS = (e.capbs + cgsO + (fwd ? CssR : CddR)) * w;
  const double BdS = (fwd ? CdsR : CsdR) * w, BsD = (fwd ? CsdR : CdsR) * w;
  // With the body network on, the junction capacitances end on db and sb instead of bp, so they
  // drop out of the body row here.
  const double BbD = ((fwd ? e.cbdb : e.cbsb) - (body ? 0 : e.capbd)) * w;
  const double BbS = ((fwd ? e.cbsb : e.cbdb) - (body ? 0 : e.capbs)) * w;
  const double BdSum = -(BdD + BdG + BdS + BdM), BsSum = -(BsS + BsG + BsD + BsM);
  // BdSum contains the junction capacitance. With the body network on, that part belongs to the db
  // column, so forward mode uses CdbR directly and reverse adds capbd back to the sum.
  const double BdB = !body ? BdSum : fwd ? CdbR * w : BdSum + e.capbd * w;
  const double BsB = !body ? BsSum : fwd ? BsSum + e.capbs * w : CdbR * w;
  const double BbB = -(BbD + BbG + BbS + BbM);
  const double BdDb = -e.capbd * w, BsSb = -e.capbs * w;
  // 7. Resistive terms.
  const bool rds = rdsMod == 1.0;
  // The terminal resistance depends on bias, so its slopes fill a whole row. RsS and RdD combine
  // the slope by the inner node with minus the conductance itself.
  const double Rs = rds ? e.gstot : 0, RsD = rds ? e.gstotd : 0, RsG = rds ? e.gstotg : 0,
               RsS = rds ? e.gstots - e.gstot : 0, RsB = rds ? e.gstotb : 0;
  const double Rd = rds ? e.gdtot : 0, RdD = rds ? e.gdtotd - e.gdtot : 0, RdG = rds ? e.gdtotg : 0,
               RdS = rds ? e.gdtots : 0, RdB = rds ? e.gdtotb : 0;
  // The fixed conductances apply at rdsMod 0 and the bias-dependent ones at 1, so the two kinds
  // are not added together.
  const double Gd = rdsMod == 0.0 ? d.drainConductance : 0, Gs = rdsMod == 0.0 ? d.sourceConductance : 0;
  const double Jd = body ? 0 : e.gbd, Js = body ? 0 : e.gbs;
  const double gG = d.gateConductance;

  // 8. The entries.
  std::vector<StampEntry> x;
  // A starting capacity and not a limit; the list can outgrow it when several networks are on.
  x.reserve(96);
  // Zero values are pushed too. Skipping them would make the sequence depend on the bias instead
  // of the selectors.
  const auto re = [&x](int r, int c, double v) { x.push_back({'R', r, c, v}); };
  const auto im = [&x](int r, int c, double v) { x.push_back({'I', r, c, v}); };
  switch (d.rgateMod) {
    case 1:
      // The matching gG on the (gp, gp) diagonal is added with the gate row below.
      re(ge, ge, gG), re(gp, ge, -gG), re(ge, gp, -gG);
      break;
    case 2:
      re(ge, ge, Gcrg), re(ge, gp, GcrgG), re(ge, dp, GcrgD), re(ge, sp, GcrgS), re(ge, bp, GcrgB);
      re(gp, ge, -Gcrg);
      break;
    case 3:
      re(ge, ge, gG), re(ge, gm, -gG), re(gm, ge, -gG);
      // The middle node joins the fixed electrode conductance to the bias-dependent one and
      // carries the gate end of the overlaps.
      re(gm, gm, gG + Gcrg), im(gm, gm, BMM);
      re(gm, dp, GcrgD), im(gm, dp, BdM);
      re(gm, gp, GcrgG);
      re(gm, sp, GcrgS), im(gm, sp, BsM);
      re(gm, bp, GcrgB), im(gm, bp, BbM);
      im(dp, gm, BdM), re(gp, gm, -Gcrg), im(sp, gm, BsM), im(bp, gm, BbM);
      break;
    default:
      break;
  }
  // The gate row subtracts the Gcrg slopes that the ge or gm row adds, so current leaving that
  // node arrives at gp.
  re(gp, gp, KgG + IgG - GcrgG + (d.rgateMod == 1 ? gG : 0)), im(gp, gp, BgG);
  re(gp, dp, KgD + IgD - GcrgD), im(gp, dp, BgD);
  re(gp, sp, KgS + IgS - GcrgS), im(gp, sp, BgS);
  re(gp, bp, KgB + IgB - GcrgB), im(gp, bp, BgB);
  if (rdsMod != 0.0)
    re(dn, gp, RdG), re(dn, sp, RdS), re(dn, bp, RdB), re(sn, dp, RsD), re(sn, gp, RsG), re(sn, bp, RsB);

  // The two lagged kinds cross over here: gdsI, from a conductance, joins the susceptances, and
  // KdD, from a capacitance, joins the conductances.
  im(dp, dp, BdD + gdsI + RevI), re(dp, dp, Gd + KdD + gdsR + e.gbd - RdD + RevR + SubDD - IdD);
  re(dp, dn, -(Gd + Rd));
  im(dp, gp, BdG + GmI), re(dp, gp, KdG + Gm - RdG + SubDG - IdG);
  im(dp, sp, BdS - gdsI - FwdI), re(dp, sp, -(gdsR - KdS + FwdR + RdS - SubDS + IdS));
  im(dp, bp, BdB + GmbsI), re(dp, bp, -(Jd + RdB - KdB - Gmbs - SubDB + IdB));
  re(dn, dp, -(Gd - RdD)), re(dn, dn, Gd + Rd);

  // The channel current that leaves the drain enters the source, so the Gm terms have the opposite
  // sign to those in the drain row.
  im(sp, dp, BsD - gdsI - RevI), re(sp, dp, -(gdsR - KsD + RsD + RevR - SubSD + IsD));
  im(sp, gp, BsG - GmI), re(sp, gp, -(Gm - KsG + RsG - SubSG + IsG));
  im(sp, sp, BsS + gdsI + FwdI), re(sp, sp, Gs + KsS + gdsR + e.gbs - RsS + FwdR + SubSS - IsS);
  re(sp, sn, -(Gs + Rs));
  im(sp, bp, BsB - GmbsI), re(sp, bp, -(Js + RsB - KsB + Gmbs - SubSB + IsB));
  re(sn, sp, -(Gs - RsS)), re(sn, sn, Gs + Rs);

  im(bp, dp, BbD), re(bp, dp, -(Jd - SubBD + IbD));
  im(bp, gp, BbG), re(bp, gp, -(IbG + e.gbgs));
  im(bp, sp, BbS), re(bp, sp, -(Js - SubBS + IbS));
  im(bp, bp, BbB), re(bp, bp, Jd + Js - e.gbbs - IbB);

  // The edge leakage flows between body and drain, or body and source, and is not swapped by mode.
  // Positions such as (dp, dp) occur a second time here, so the list relies on entries being added
  // and not assigned.
  const double SD = e.ggidlg + e.ggidld + e.ggidlb, SS = e.ggisls + e.ggislg + e.ggislb;
  re(dp, dp, e.ggidld), re(dp, gp, e.ggidlg), re(dp, sp, -SD), re(dp, bp, e.ggidlb);
  re(bp, dp, -e.ggidld), re(bp, gp, -e.ggidlg), re(bp, sp, SD), re(bp, bp, -e.ggidlb);
  re(sp, dp, -SS), re(sp, gp, e.ggislg), re(sp, sp, e.ggisls), re(sp, bp, e.ggislb);
  re(bp, dp, SS), re(bp, gp, -e.ggislg), re(bp, sp, -e.ggisls), re(bp, bp, -e.ggislb);

  if (body) {
    im(dp, db, BdDb), re(dp, db, -e.gbd);
    im(sp, sb, BsSb), re(sp, sb, -e.gbs);
    im(db, dp, BdDb), re(db, dp, -e.gbd);
    // BdDb is negative, as it couples two nodes; its negation is the positive diagonal. The
    // junction conductance gbd follows the same pattern.
    im(db, db, -BdDb), re(db, db, d.grbpd + e.gbd + d.grbdb);
    re(db, bp, -d.grbpd), re(db, bn, -d.grbdb);
    re(bp, db, -d.grbpd), re(bp, bn, -d.grbpb), re(bp, sb, -d.grbps), re(bp, bp, d.grbpd + d.grbps + d.grbpb);
    im(sb, sp, BsSb), re(sb, sp, -e.gbs);
    re(sb, bp, -d.grbps), re(sb, bn, -d.grbsb);
    im(sb, sb, -BsSb), re(sb, sb, e.gbs + d.grbps + d.grbsb);
    re(bn, db, -d.grbdb), re(bn, bp, -d.grbpb), re(bn, sb, -d.grbsb), re(bn, bn, d.grbdb + d.grbsb + d.grbpb);
  }
  if (d.trnqsMod != 0) {
    // The unit diagonal keeps the charge row solvable, while the zero couplings hold its matrix
    // positions without affecting the other nodes.
    re(q, q, 1);
    re(q, gp, 0), re(q, dp, 0), re(q, sp, 0), re(q, bp, 0), re(dp, q, 0), re(sp, q, 0), re(gp, q, 0);
  }
  return x;
}

int Bsim4AC(SmallSignalContext& context, int flag) {
  if (flag != 0) return 0;
  for (CDevice* p = context.families[kFamBsim4].First(); p; p = CDeviceHeader::Next(p)) {
    auto& d = *static_cast<CBSim4Device*>(p);
    // An instance without a model, or with a value table too short to reach kB4ModelDeviceCelsius,
    // is passed over without an error.
    if (!d.model || d.model->ModelValues.size() <= kB4ModelDeviceCelsius) continue;
    const double* m = d.model->ModelValues.data();
    const std::vector<StampEntry> entries =
        Bsim4SmallSignalEntries(d, context.ac.omega, m[RDSMOD], m[IGCMOD], m[IGBMOD]);
    // The first nonzero code ends the loop and is returned; instances before it have already been
    // stamped.
    if (const int code = StampEntries(context, entries)) return code;
  }
  return 0;
}

}  // namespace orvx
