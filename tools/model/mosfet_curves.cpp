// MOSFET model curves: the level-1 drain current of a network with series
// resistances solved by Newton's method, the gate-charge table over the
// Meyer capacitances and the switching time of a resistive load.
#include <algorithm>
#include <cmath>

#include "catalog/model_types.h"
#include "tools/model/fit_engine.h"
#include "tools/model/mdl_numeric.h"

namespace orvx {

namespace {

// An index outside the column reads as 0, so short or empty data columns need no check at the
// call.
double At(const std::vector<double>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
}

// Multiplying VTO by this gives the N-type view used below: a polarity other than 1 with VTO -3
// has the threshold 3.
double Sign(const MdlPart& part) { return part.polarity == 1 ? 1.0 : -1.0; }

// The level-1 channel current and its derivatives (N-type view).
struct Channel {
  double id = 0, gm = 0, gds = 0;
};

// vgt is the gate voltage above threshold; at or below 0 all three results stay 0. The branches
// meet at vds = vgt, so Newton's method sees no jump there. With beta 1, lambda 0 and vgt 2, vds 1
// gives id 1.5, gm 1 and gds 1, while vds 3 gives id 2, gm 2 and gds 0.
Channel Level1(double beta, double lambda, double vgt, double vds) {
  Channel c;
  if (vgt <= 0) return c;
  const double k = beta * (1 + lambda * vds);
  if (vds < vgt) {
    c.id = k * vds * (vgt - vds / 2);
    c.gm = k * vds;
    c.gds = beta * lambda * vds * (vgt - vds / 2) + k * (vgt - vds);
  } else {
    c.id = k * vgt * vgt / 2;
    c.gm = k * vgt;
    c.gds = beta * lambda * vgt * vgt / 2;
  }
  return c;
}

}  // namespace

// A value that is not positive falls back to a default here and in the two methods below, because
// KP * W / L is used as a divisor. The three defaults together give 2e-5 * 0.75 / 2e-6 = 7.5.
double MdlFitEngine::PartKP() const {
  const double v = PartValue("KP");
  return v > 0 ? v : 2e-5;
}
double MdlFitEngine::PartL() const {
  const double v = PartValue("L");
  return v > 0 ? v : 2e-6;
}
double MdlFitEngine::PartW() const {
  const double v = PartValue("W");
  return v > 0 ? v : 0.75;
}

// p: W, VTO, LAMBDA, RS, RD, KP, L (the "Ids vs. Vds" vector).
double MdlFitEngine::MosfetDrainCurrent(double vgs, double vds, const double* p, bool* failed) {
  *failed = false;
  // Node 1 is the gate, 2 the inner source, 3 the inner drain and 4 the outer drain; bulk and
  // outer source are at 0.
  const double s = Sign(*Part());
  const double w = p[0] > 0 ? p[0] : 0.75, kp = p[5] > 0 ? p[5] : 2e-5, l = p[6] > 0 ? p[6] : 2e-6;
  const double beta = kp * w / l, lambda = p[2], vto = s * p[1];
  const double gamma = PartValue("GAMMA"), phi = std::max(PartValue("PHI"), 0.0);
  const double rds = PartValue("RDS");
  // The floor of 1e-6 ohm allows RS or RD of 0 without a division by zero; an RDS that is not
  // positive means no shunt.
  const double gd = 1 / std::max(p[4], 1e-6), gs = 1 / std::max(p[3], 1e-6);
  const double gl = rds > 0 ? 1 / rds : 0;
  // x_ keeps the node voltages of the last call as the start of the next, which suits a sweep in
  // small steps; a point at vds 0 starts afresh.
  if (vds == 0) std::fill(std::begin(x_), std::end(x_), 0.0);
  double prev = x_[3] - x_[2];
  auto device = [&](Channel* c, double* gmbs, double* vgsI, double* vdsI, double* vbs) {
    *vgsI = x_[1] - x_[2];
    *vdsI = x_[3] - x_[2];
    *vbs = -x_[2];
    const double sp = std::sqrt(phi);
    double d = 0;
    // Above zero bulk bias the tangent replaces the square root, with vbs capped at 0.5 and the
    // result at no less than 0, so phi - vbs is not negative under the root.
    if (*vbs <= 0)
      d = std::sqrt(phi - *vbs);
    else
      d = std::max(0.0, sp - std::min(*vbs, 0.5) / (2 * (sp > 0 ? sp : 1)));
    // VTO is the threshold at zero bulk bias, as the simulator's level-1
    // device has it: the body term counts from sqrt(PHI).
    const double vt = gamma * (d - sp) + vto;
    *c = Level1(beta, lambda, *vgsI - vt, *vdsI);
    *gmbs = d > 0 ? c->gm * gamma / (2 * d) : 0;
  };
  for (int it = 1;; ++it) {
    if (it > 100) {
      *failed = true;
      return 0;
    }
    Channel c;
    double gmbs, vg, vd, vb;
    device(&c, &gmbs, &vg, &vd, &vb);
    // ieq is what remains of the current once the three linear terms are taken off, so the stamps
    // below give c.id again at the present voltages.
    const double ieq = c.id - c.gds * vd - c.gm * vg - gmbs * vb;
    std::fill(std::begin(mat_), std::end(mat_), 0.0);
    std::fill(std::begin(rhs_), std::end(rhs_), 0.0);
    // Rows and columns count from 1, while mat_ counts from 0 with six entries a row: a(2, 3) is
    // mat_[8]. rhs_, dx_ and x_ are used from index 1.
    auto a = [this](int r, int col) -> double& { return mat_[(r - 1) * 6 + (col - 1)]; };
    // A conductance of 1000 with a matching current holds the node at vgs, like a source behind 1
    // milliohm.
    a(1, 1) += 1000;
    rhs_[1] += 1000 * vgs;
    a(4, 4) += 1000;
    rhs_[4] += 1000 * vds;
    a(3, 3) += gd;
    a(4, 4) += gd;
    a(3, 4) -= gd;
    a(4, 3) -= gd;
    a(2, 2) += gs;
    a(3, 3) += gl;
    a(2, 2) += gl;
    a(3, 2) -= gl;
    a(2, 3) -= gl;
    // Channel current from node 3 to node 2, linearised.
    a(3, 3) += c.gds;
    a(3, 1) += c.gm;
    // A rise of node 2 lowers vgs, vds and vbs alike, so all three conductances meet in its
    // column.
    a(3, 2) -= c.gds + c.gm + gmbs;
    a(2, 3) -= c.gds;
    a(2, 1) -= c.gm;
    a(2, 2) += c.gds + c.gm + gmbs;
    rhs_[3] -= ieq;
    rhs_[2] += ieq;
    bool singular = false;
    SolveLinearSystem(4, mat_, rhs_, dx_, &singular);
    if (singular) {
      *failed = true;
      return 0;
    }
    bool huge = false;
    for (int k = 1; k <= 4; ++k) {
      // The system is solved for the voltages themselves, not for corrections, so the result
      // replaces x_.
      x_[k] = dx_[k];
      // The negated comparison makes a NaN count as huge too.
      huge |= !(std::fabs(x_[k]) <= 1e6);
    }
    if (huge) {
      // Clearing the start point keeps a diverged solution out of the next call.
      std::fill(std::begin(x_), std::end(x_), 0.0);
      *failed = true;
      return 0;
    }
    const double now = x_[3] - x_[2];
    // prev may come from an earlier call on the first pass, so that pass does not count as
    // converged.
    if (std::fabs(now - prev) <= 1e-4 && it > 1) break;
    prev = now;
  }
  // The loop's c belongs to the voltages before the last solve, so the device is evaluated once
  // more.
  Channel c;
  double gmbs, vg, vd, vb;
  device(&c, &gmbs, &vg, &vd, &vb);
  prevVds_ = vd;
  return std::fabs(c.id);
}

// Steps the gate voltage up to 20 V and sums the charge on the way. With VTO 3 and PHI 0.6 the
// points are 0, 2.4, 3, the plateau voltage, ten steps of 1 mV above it, and 20. A corner that is
// not above the present voltage is passed over.
void MdlFitEngine::GateChargeTable(double cgso, double cgdo, double* qPlateau, double* qTotal) {
  const MdlPart& part = *Part();
  const MdlGraph* g = part.GetGraph(5);
  const double s = Sign(part);
  const double vd = g ? std::fabs(g->conditions[0]) : 0, id = g ? g->conditions[1] : 0;
  const double vto = s * PartValue("VTO"), phi = PartValue("PHI");
  const double w = PartW(), l = PartL(), kp = PartKP();
  // Inverts id = beta * (vgs - vto)^2 / 2, without LAMBDA: with beta 7.5 and id 15 the plateau
  // lies 2 V above vto.
  const double vpl = std::sqrt(2 * std::fabs(id) / (kp * w / l)) + vto;
  const double cox = w * l * 3.4515e-4;
  gatePlateauVoltage = vpl;
  *qPlateau = *qTotal = 0;
  gateCount_ = 0;
  double vgs = 0, q = 0, pvgs = 0, pvgd = 0;
  bool plateauSeen = false;
  for (int n = 0; n < 20; ++n) {
    double vds;
    if (vgs < vpl)
      vds = vd;
    else if (vgs <= vpl + 0.01)
      vds = vd - (vd - (vpl - vto)) * 10 * (vgs - vpl);
    else
      vds = vpl - vto;
    const double vgd = vgs - vds;
    double cgs, cgd, cgb;
    MeyerCapacitances(vgs, vgd, vgs, w * cgso, w * cgdo, 0, vgs - vto, vto, cox, phi, &cgs, &cgd, &cgb);
    // Magnitudes are added, using the capacitances at the new end of the step. The first point has
    // no step before it and keeps q at 0.
    if (n > 0)
      q += std::fabs((vgd - pvgd) * cgd) + std::fabs((vgs - pvgs) * cgs) + std::fabs((vgs - pvgs) * cgb);
    gateV_[n] = vgs;
    gateQ_[n] = q;
    gateCount_ = n + 1;
    // The plateau begins at the first point within a millivolt of it.
    if (!plateauSeen && std::fabs(vgs - vpl) < 0.001) {
      *qPlateau = q;
      plateauSeen = true;
    }
    if (std::fabs(vgs - 20) < 0.001) {
      *qTotal = q;
      break;
    }
    pvgs = vgs;
    pvgd = vgd;
    // The margin of 1e-4 keeps rounding from choosing the same corner twice.
    if (vgs < vto - phi - 1e-4)
      vgs = vto - phi;
    else if (vgs < vto - 1e-4)
      vgs = vto;
    else if (vgs < vpl - 1e-4)
      vgs = vpl;
    else if (vgs >= vpl + 0.01 - 1e-4)
      vgs = 20;
    else
      vgs += 0.001;
  }
}

// Interpolates in the first segment that contains v: between 3 V at 1 nC and 4 V at 2 nC, 3.5 V
// gives 1.5 nC. The result -1 means that no segment was found, and MosfetError marks such a point
// invalid.
double MdlFitEngine::GateChargeAt(double v) const {
  for (int k = 1; k < gateCount_; ++k) {
    const double a = gateV_[k - 1], b = gateV_[k];
    if (a == 0 && k > 1) return -1;
    if (v >= std::min(a, b) && v <= std::max(a, b)) {
      // A segment of no width would divide by zero, so the mean of its two charges is used.
      if (a == b) return (gateQ_[k - 1] + gateQ_[k]) / 2;
      return gateQ_[k - 1] + (v - a) * (gateQ_[k] - gateQ_[k - 1]) / (b - a);
    }
  }
  return -1;
}

// Simulates turn-off with a resistive load in backward Euler steps and returns the time the drain
// needs from 10 to 90 percent of vd. Node 1 is the drive, 2 the gate, 3 the drain and 4 the
// supply. The result is 0.001 when no such time is found.
double MdlFitEngine::SwitchingTime(double rg) {
  const MdlPart& part = *Part();
  const MdlGraph* g = part.GetGraph(6);
  const double s = Sign(part);
  const double vd = g ? std::fabs(g->conditions[0]) : 0, id = g ? g->conditions[1] : 0;
  const double vt = s * PartValue("VTO"), phi = PartValue("PHI");
  const double w = PartW(), l = PartL(), kp = PartKP();
  const double beta = kp * w / l, cox = w * l * 3.4515e-4;
  const double ovs = w * PartValue("CGSO"), ovd = w * PartValue("CGDO");
  const double grg = 1 / std::max(rg, 1e-6), gload = std::fabs(id) / std::max(vd, 1.0);
  // Each pass restarts from the on state with twice the steps; at the initial dt they cover 0.4,
  // 0.8, 1.6 and 3.2 microseconds.
  for (int m = 800; m <= 12799; m *= 2) {
    double v[5] = {0, 10, 10, 1, vd};
    double t = 0, dt = 5e-10, t10 = -1;
    for (int step = 0; step < m; ++step) {
      bool converged = false;
      double nv[5];
      while (!converged) {
        const double tn = t + dt;
        // The drive falls from 10 V to 0 within 10 ns: at 2.5 ns it is 7.5 V.
        const double drive = tn >= 1e-8 ? 0 : 10 * (1 - tn / 1e-8);
        std::copy(std::begin(v), std::end(v), nv);
        for (int it = 0; it < 20 && !converged; ++it) {
          const double vgs = nv[2], vds = nv[3];
          Channel c = Level1(beta, 0, vgs - vt, vds);
          double cgs, cgd, cgb;
          MeyerCapacitances(vgs, vgs - vds, vgs, ovs, ovd, 0, vgs - vt, vt, cox, phi, &cgs, &cgd, &cgb);
          std::fill(std::begin(mat_), std::end(mat_), 0.0);
          std::fill(std::begin(rhs_), std::end(rhs_), 0.0);
          auto a = [this](int r, int col) -> double& { return mat_[(r - 1) * 6 + (col - 1)]; };
          a(1, 1) += 1000 + grg;
          a(1, 2) -= grg;
          a(2, 1) -= grg;
          a(2, 2) += grg;
          rhs_[1] += 1000 * drive;
          // A capacitance over dt acts as a conductance; the voltages of the last accepted step,
          // v, enter through rhs_.
          const double cg = (cgs + cgb) / dt, cd = cgd / dt;
          a(2, 2) += cg + cd;
          a(2, 3) -= cd;
          a(3, 2) -= cd;
          a(3, 3) += cd;
          rhs_[2] += cg * v[2] + cd * (v[2] - v[3]);
          rhs_[3] -= cd * (v[2] - v[3]);
          a(3, 3) += gload + c.gds;
          a(3, 4) -= gload;
          a(4, 3) -= gload;
          a(4, 4) += gload + 1000;
          rhs_[4] += 1000 * vd;
          a(3, 2) += c.gm;
          rhs_[3] -= c.id - c.gm * vgs - c.gds * vds;
          bool singular = false;
          SolveLinearSystem(4, mat_, rhs_, dx_, &singular);
          if (singular) break;
          const double old = nv[3];
          for (int k = 1; k <= 4; ++k) nv[k] = dx_[k];
          converged = std::fabs(nv[3] - old) <= 0.001;
        }
        if (!converged) {
          // The step is tried again from the same t and v, and dt stays halved for the rest of the
          // pass. From 5e-10 the sixth halving gives 7.8e-12 and ends the search.
          dt /= 2;
          if (dt < 1e-11) return 0.001;
        }
      }
      t += dt;
      std::copy(std::begin(nv), std::end(nv), v);
      if (t10 < 0 && v[3] >= 0.1 * vd) t10 = t;
      if (t10 >= 0 && v[3] >= 0.9 * vd) return t - t10;
    }
  }
  return 0.001;
}

// Returns the error of the current graph for the vector p, or kMdlFailed. p is also an output:
// several graphs overwrite entries with derived or default values, so the caller's vector can
// change.
double MdlFitEngine::MosfetError(double* p) {
  MdlPart* part = Part();
  const int gi = GraphIndex();
  MdlGraph* gp = part ? part->GetGraph(gi) : nullptr;
  if (!gp) return 0;
  MdlGraph& g = *gp;
  rebuildTables = true;
  const double s = Sign(*part);
  const bool single = singlePointEstimate && g.pointCount == 1;
  const int n = std::min(pointCount, kMdlPositions);
  double sum = 0;
  const double kp = PartKP(), l = PartL();

  if (gi == 4) {
    // The drain-bulk capacitance follows from the first row on every call.
    const double pb = std::max(0.1, p[1]);
    // Scales the measured difference back to zero bias: with y 500, z 100, a condition of 2.4 V,
    // pb 0.8 and exponent 0.5, p[0] becomes 400 * 2 = 800.
    if (g.pointCount > 0)
      p[0] = (At(g.y, 0) - At(g.z, 0)) * std::pow(std::fabs(g.conditions[0]) / pb + 1, p[2]);
    // Fit mode has no model value to compare: the data's columns are three
    // capacitances at one voltage each, all read by the estimate above.
    if (!curveMode) return 0;
    for (int i = 0; i < n; ++i) {
      curveY[4][i] = JunctionCapacitance(-std::fabs(curveX[4][i]), p[0], p[1], p[2], p[3]);
      Invalid(4, i) = 0;
    }
    return 0;
  }
  if (gi == 5) {
    if (limitCheck && g.pointCount > 0 && At(g.x, 0) == 0 && At(g.y, 0) == 0) return 0;
    if (rebuildTables) {
      GateChargeTable(p[0], p[1], &qPlateau_, &qTotal_);
      rebuildTables = false;
    }
    const double e1 = At(g.y, 0) - qTotal_, e2 = At(g.x, 0) - qPlateau_;
    const double e = e1 * e1 + e2 * e2;
    for (int i = 0; i < n; ++i) {
      if (limitCheck && OutOfLimits(p, gi)) return kMdlFailed;
      if (curveMode) {
        const double q = GateChargeAt(std::fabs(curveY[5][i]));
        modelX[5][i] = q;
        curveX[5][i] = q;
        Invalid(5, i) = q < 0;
      }
      if (pointErrors) pointErrors[i] = e;
      sum += e * e;
    }
    gateChargeError = e1 + e2;
    return std::sqrt(sum / (n > 0 ? n : 1));
  }
  if (gi == 6) {
    if (curveMode) ZeroIfTiny(p[0]);
    const double tf = p[0] <= 0 ? 0 : SwitchingTime(p[0]);
    modelX[6][0] = tf;
    for (int i = 0; i < n; ++i) {
      if (limitCheck && OutOfLimits(p, gi)) return kMdlFailed;
      const double e = i < g.pointCount ? At(g.x, 0) - tf : 0;
      if (pointErrors) pointErrors[i] = e;
      sum += e * e;
    }
    return std::sqrt(sum / (n > 0 ? n : 1));
  }

  if (gi == 2) {
    if (curveMode) {
      ZeroIfTiny(p[3]);
      ZeroIfTiny(p[4]);
    } else {
      for (int i = 0; i < g.pointCount; ++i) {
        if (At(g.x, i) == 0 || At(g.y, i) == 0) continue;
        const double vg = At(g.z, i);
        // A threshold above the gate voltage of the first usable row would leave the device off
        // there. p[1] is pulled back to that voltage and the vector rejected: a P-type -4 against
        // 3.5 V becomes -3.5.
        if (s * p[1] > vg) {
          p[1] = s * vg;
          Invalid(2, 0) = 1;
          return kMdlFailed;
        }
        break;
      }
    }
  }
  if (curveMode && (gi == 0 || gi == 1)) ZeroIfTiny(p[gi == 0 ? 1 : 0]);
  for (int i = 0; i < n; ++i) {
    if (limitCheck && OutOfLimits(p, gi)) return kMdlFailed;
    int& bad = Invalid(gi, i);
    bad = 0;
    double m = 0;
    switch (gi) {
      case 0: {
        const double ids = std::fabs(Input(g, gi, i, false, 0.01));
        if (!(p[0] > 0)) p[0] = 0.75;
        const double kp0 = p[2] > 0 ? p[2] : kp, l0 = p[3] > 0 ? p[3] : l;
        // The transconductance in saturation, lowered by the source resistance p[1] in the next
        // line: with beta 7.5 and ids 15, gg is 15, and p[1] = 0.1 gives m = 15 / 2.5 = 6.
        const double gg = std::sqrt(2 * ids * kp0 * p[0] / l0);
        m = gg / (gg * p[1] + 1);
        break;
      }
      case 1: {
        const double id = std::fabs(Input(g, gi, i, false, 0.01));
        if (single && i == 0) p[0] = PartValue("RS");
        const double rs = PartValue("RS");
        const double w = std::fabs(g.conditions[0]) - s * PartValue("VTO") - rs * id;
        const double beta = kp * PartW() / l;
        // Discriminant of id = beta * (w * vd - vd^2 / 2). With w 5, beta 7.5 and id 33.75 it is
        // 16, so vd is 1 and the channel adds 1 / (7.5 * 4) ohm. A negative value means the
        // channel cannot carry id, and the row stays invalid at 10000.
        const double a = w * w - 2 * id / beta;
        m = 10000;
        bad = 1;
        if (a >= 0) {
          double vd = w - std::sqrt(a);
          // At a = 0 the two are equal and the division below would be by zero.
          if (vd >= w) vd = 0.9999 * w;
          if (w >= 0 && w - vd > 0) {
            m = p[0] + rs + 1 / (beta * (w - vd));
            bad = m < 0;
          }
        }
        break;
      }
      case 2: {
        // In fit mode, rows past the data are evaluated at 10 V on gate and drain.
        const bool beyond = !curveMode && i >= g.pointCount;
        const double vds = beyond ? 10 : std::fabs(Input(g, gi, i, false, 10));
        const double vgs = beyond ? 10 : (curveMode ? curveFamily[2][i] : At(g.z, i));
        bool failed = false;
        m = MosfetDrainCurrent(vgs, vds, p, &failed);
        // One unsolved point rejects the whole vector, not just its row.
        if (failed) {
          bad = 1;
          return kMdlFailed;
        }
        break;
      }
      default: {
        const double vds = std::fabs(Input(g, gi, i, false, 1));
        // A single point fixes the resistance directly, as voltage over current.
        if (single && i == 0 && At(g.y, 0) != 0) p[0] = std::fabs(At(g.x, 0) / At(g.y, 0));
        if (!(p[0] > 0)) p[0] = 1e6;
        m = vds / p[0];
        break;
      }
    }
    modelY[gi][i] = m;
    if (!bad && curveMode) curveY[gi][i] = m;
    const double e = PointError(*part, true, i, gi);
    sum += e * e;
  }
  // With no rows the divisor is 1, so the result is 0 instead of a NaN.
  return std::sqrt(sum / (n > 0 ? n : 1));
}

}  // namespace orvx
