// Bipolar transistor model curves: the forward and reverse beta tables, the
// saturation voltage at a forced beta from a Gummel-Poon network with its
// series resistances, and the graph error as a mean relative error.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "core/math/guarded_math.h"
#include "engine/solve/limiting.h"
#include "tools/model/fit_engine.h"
#include "tools/model/mdl_numeric.h"

namespace orvx {

namespace {

// An index outside the vector reads as 0, so a graph whose pointCount exceeds a column's size
// still evaluates.
double At(const std::vector<double>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
}

// Rows of the forward and reverse tables, and the capacity of the saturation currents: that
// table's third attempt asks for 160 * 4 = 640.
constexpr int kTable = 640;

}  // namespace

// Collector current and beta are both functions of Vbe, so beta at a given current comes from a
// table swept over Vbe and interpolated on log-log axes. p5 holds NE, ISE, BF, IKF and NK in that
// order.
double MdlFitEngine::BjtBeta(const double* p5, double log10Ic, int graph, bool* outOfRange) {
  const MdlGraph* g = Part()->GetGraph(graph);
  const double vce = g ? g->conditions[0] : 0;
  const double key[9] = {p5[0],           p5[1], p5[2], p5[3], p5[4], PartValue("IS"), PartValue("VAF"),
                         PartValue("NF"), vce};
  // Written as !(x > 0) so that NaN is caught too. The huge beta comes back before the table is
  // touched, and outOfRange keeps its value.
  for (int k = 0; k < 5; ++k)
    if (!(p5[k] > 0)) return 1e10;
  // Successive points of a graph share these nine values, so the 640 rows are computed once and
  // reused until one of them differs.
  if (!fwdValid_ || !std::equal(key, key + 9, fwdKey_)) {
    std::copy(key, key + 9, fwdKey_);
    fwdValid_ = true;
    const double is = key[5] > 0 ? key[5] : 1e-14;
    // An unset Early voltage becomes 1e20, which makes its term in the base charge vanish.
    const double var = PartValue("VAR") > 0 ? PartValue("VAR") : 1e20;
    const double vaf = key[6] > 0 ? key[6] : 1e20;
    const double nf = key[7] > 0 ? key[7] : 1;
    const double ne = p5[0], ise = p5[1], bf = p5[2], ikf = p5[3], nk = p5[4];
    for (int k = 0; k < kTable; ++k) {
      // Vbe runs from 0.0001 V to about 1.997 V; starting just above zero keeps the junction
      // current positive for the logarithms.
      const double vbe = 0.0001 + k * 0.003125, vbc = vbe - vce;
      const double iff = (limited_exp(vbe / (nf * kMdlVt)) - 1) * is + vbe * 1e-12;
      // High-level injection. With iff = 2 * IKF and NK = 0.5, q is 9 and qq is 3, so (qq + 1) / 2
      // = 2 and the collector current is half of iff before the Early terms.
      const double q = iff / ikf * 4 + 1;
      const double qq = nk == 0.5 ? std::sqrt(q) : std::pow(q, nk);
      const double ic = iff / ((qq + 1) / 2 / (1 - vbc / vaf - vbe / var));
      // The ISE term grows more slowly with Vbe than iff when NE exceeds NF, so it dominates at
      // low current and pulls beta down there.
      const double beta = ic / ((limited_exp(vbe / (ne * kMdlVt)) - 1) * ise + iff / bf);
      fwdIc_[k] = SafeLog10(ic);
      fwdBeta_[k] = SafeLog10(beta);
    }
  }
  return std::pow(10.0, InterpolateTable(kTable, log10Ic, fwdIc_, fwdBeta_, outOfRange));
}

// The reverse counterpart of BjtBeta, swept over Vbc. The four parameters are the key, and one
// that is not positive gives 1e10 without a table.
double MdlFitEngine::BjtReverseBeta(double br, double nc, double isc, double ikr, double log10Ic,
                                    bool* outOfRange) {
  if (!(br > 0) || !(isc > 0) || !(nc > 0) || !(ikr > 0)) return 1e10;
  const double key[4] = {nc, isc, br, ikr};
  if (!revValid_ || !std::equal(key, key + 4, revKey_)) {
    std::copy(key, key + 4, revKey_);
    revValid_ = true;
    // The sweep's exponential has no emission factor, so the part's NR is set to 1 to agree with
    // it; SolveBjtPoint reads that value later. This happens on a rebuild, not on a cached call.
    SetPartValue("NR", 1);
    const double is = PartValue("IS") > 0 ? PartValue("IS") : 1e-14;
    const double var = PartValue("VAR") > 0 ? PartValue("VAR") : 1e6;
    const double vaf = PartValue("VAF") > 0 ? PartValue("VAF") : 1e6;
    for (int k = 0; k < kTable; ++k) {
      const double vbc = 0.0001 + k * 0.0015625;
      const double ir = (limited_exp(vbc * kMdlInvVt) - 1) * is;
      // h is half the Early factor, taken at a fixed 0.7 V on the other junction. Without Early
      // effect h is 0.5; ir = 2 * ikr then gives sqrt(2.25) + 0.5 = 2, so the current is halved.
      const double h = (vbc / var + 1 + 0.7 / vaf) / 2;
      const double i = ir / (std::sqrt(ir / ikr + h * h) + h);
      const double b = i / ((limited_exp(vbc / (nc * kMdlVt)) - 1) * isc + ir / br);
      revIc_[k] = SafeLog10(i);
      revBeta_[k] = SafeLog10(b);
    }
  }
  return std::pow(10.0, InterpolateTable(kTable, log10Ic, revIc_, revBeta_, outOfRange));
}

// One operating point of the saturated transistor: Ic into the collector
// terminal, Ib into the base terminal. v holds the node voltages (1-based)
// and the start values; false when the solution must be retried.
bool MdlFitEngine::SolveBjtPoint(const double* p5, double ic, double ib, double* v, double* vce) {
  const double vt = kMdlVt;
  const double is = PartValue("IS"), bf = PartValue("BF"), nf = PartValue("NF") > 0 ? PartValue("NF") : 1;
  const double vaf = PartValue("VAF"), ikf = PartValue("IKF"), ise = PartValue("ISE");
  const double ne = PartValue("NE") > 0 ? PartValue("NE") : 1.5,
               nr = PartValue("NR") > 0 ? PartValue("NR") : 1;
  const double var = PartValue("VAR"), nk = PartValue("NK") > 0 ? PartValue("NK") : 0.5;
  const double rc = p5[0], br = p5[1] > 0 ? p5[1] : 1, nc = p5[2] > 0 ? p5[2] : 2, isc = p5[3], ikr = p5[4];
  // Resistances are held away from zero so that conductances stay finite: RB is at least 1e-4 ohm,
  // and a zero RE or RC counts as the same 1e-4 ohm.
  const double gb = 1 / std::max(PartValue("RB"), 1e-4);
  const double re = PartValue("RE");
  const double ge = re > 0 ? 1 / re : 1e4, gc = rc > 0 ? 1 / rc : 1e4;
  const double vcrit = vt * std::log(vt / ((is > 0 ? is : 1e-16) * 1.414));
  // Terminal currents and their derivatives at (vbe, vbc).
  auto currents = [&](double vbe, double vbc, double* c, double* b) {
    // The exponent is capped at 700 because exp overflows a double a little above 709.
    const double ef = std::exp(std::min(vbe / (nf * vt), 700.0)),
                 er = std::exp(std::min(vbc / (nr * vt), 700.0));
    // The 1e-12 conductance across each junction keeps its derivative above zero in deep reverse
    // bias, where the exponential has died out.
    const double iff = is * (ef - 1) + 1e-12 * vbe, dff = is * ef / (nf * vt) + 1e-12;
    const double irr = is * (er - 1) + 1e-12 * vbc, drr = is * er / (nr * vt) + 1e-12;
    const double ee = std::exp(std::min(vbe / (ne * vt), 700.0)),
                 ec = std::exp(std::min(vbc / (nc * vt), 700.0));
    const double ile = ise * (ee - 1), dle = ise * ee / (ne * vt);
    const double ilc = isc * (ec - 1), dlc = isc * ec / (nc * vt);
    // A zero VAF or VAR leaves that Early term out, derivative included; with both zero, q1 is 1.
    double den = 1, dden_e = 0, dden_c = 0;
    if (vaf > 0) {
      den -= vbc / vaf;
      dden_c = -1 / vaf;
    }
    if (var > 0) {
      den -= vbe / var;
      dden_e = -1 / var;
    }
    const double q1 = 1 / den, dq1e = -dden_e / (den * den), dq1c = -dden_c / (den * den);
    double qb = q1, dqbe = dq1e, dqbc = dq1c;
    if (ikf > 0 || ikr > 0) {
      const double q2 = (ikf > 0 ? iff / ikf : 0) + (ikr > 0 ? irr / ikr : 0);
      const double dq2e = ikf > 0 ? dff / ikf : 0, dq2c = ikr > 0 ? drr / ikr : 0;
      // The floor keeps the root real when reverse bias makes q2 negative, and the division by arg
      // below finite.
      const double arg = std::max(1 + 4 * q2, 1e-30);
      const double pw = nk == 0.5 ? std::sqrt(arg) : std::pow(arg, nk);
      // Derivative of arg^nk with respect to q2; the factor 4 is the inner derivative of 1 + 4 *
      // q2.
      const double dpw = nk * pw / arg * 4;
      qb = q1 * (1 + pw) / 2;
      dqbe = dq1e * (1 + pw) / 2 + q1 * dpw * dq2e / 2;
      dqbc = dq1c * (1 + pw) / 2 + q1 * dpw * dq2c / 2;
    }
    // it is the transport current from collector to emitter. The base-collector diode currents are
    // subtracted from the collector and added to the base, so they cancel in the emitter's sum.
    const double it = (iff - irr) / qb;
    c[0] = it - irr / br - ilc;
    c[1] = dff / qb - it * dqbe / qb;
    c[2] = -drr / qb - it * dqbc / qb - drr / br - dlc;
    b[0] = iff / (bf > 0 ? bf : 100) + ile + irr / br + ilc;
    b[1] = dff / (bf > 0 ? bf : 100) + dle;
    b[2] = drr / br + dlc;
  };
  // Linearization starts from the voltages in v. The table builder passes the same v for rising
  // currents, so each point starts at its predecessor's solution.
  double vbe = v[1] - v[2], vbc = v[1] - v[3];
  for (int it = 0; it < 200; ++it) {
    double c[3], b[3];
    currents(vbe, vbc, c, b);
    // The stamps below accumulate, so matrix and right side must be cleared on each Newton pass.
    std::fill(std::begin(mat_), std::end(mat_), 0.0);
    std::fill(std::begin(rhs_), std::end(rhs_), 0.0);
    // Node numbers are 1-based while the matrix is stored 0-based with a row stride of 6; rhs_ is
    // indexed by the node number itself.
    auto a = [this](int r, int col) -> double& { return mat_[(r - 1) * 6 + (col - 1)]; };
    auto conductance = [&](int n1, int n2, double g) {
      a(n1, n1) += g;
      if (n2) {
        a(n2, n2) += g;
        a(n1, n2) -= g;
        a(n2, n1) -= g;
      }
    };
    // Nodes 1, 2 and 3 are the internal base, emitter and collector, 4 and 5 the base and
    // collector terminals. The emitter terminal is ground, node 0.
    conductance(4, 1, gb);
    conductance(2, 0, ge);
    conductance(3, 5, gc);
    // A current from node `out` through the device to the emitter node.
    auto device = [&](int out, const double* d) {
      // Newton's companion form: the current is its slope times the junction voltages plus the
      // constant ieq, which moves to the right side. Both voltages are measured from node 1, so
      // that column takes the sum of the slopes.
      const double ieq = d[0] - d[1] * vbe - d[2] * vbc;
      const double ge1 = d[1], gc1 = d[2];
      a(out, 1) += ge1 + gc1;
      a(out, 2) -= ge1;
      a(out, 3) -= gc1;
      rhs_[out] -= ieq;
      a(2, 1) -= ge1 + gc1;
      a(2, 2) += ge1;
      a(2, 3) += gc1;
      rhs_[2] += ieq;
    };
    device(1, b);
    device(3, c);
    rhs_[4] += ib;
    rhs_[5] += ic;
    bool singular = false;
    double x[7] = {};
    SolveLinearSystem(5, mat_, rhs_, x, &singular);
    // A singular matrix ends the whole table through satFailed_, whereas the other false returns
    // let the builder try again.
    if (singular) {
      satFailed_ = true;
      return false;
    }
    // The negated comparison also catches NaN, which would otherwise pass into the next start
    // values.
    for (int k = 1; k <= 5; ++k)
      if (!(std::fabs(x[k]) <= 1e20)) {
        std::fill(v, v + 6, 0.0);
        return false;
      }
    // The limiter holds back the junction voltages used for the next linearization, since a full
    // Newton step on an exponential can overshoot. The node voltages are stored as solved.
    double nbe = x[1] - x[2], nbc = x[1] - x[3];
    int limited = 0, l2 = 0;
    LimitJunctionVoltage(nbe, vbe, nf * vt, vcrit, &limited);
    LimitJunctionVoltage(nbc, vbc, nr * vt, vcrit, &l2);
    const double oldVce = v[3] - v[2], oldVbe = v[1] - v[2];
    std::copy(x + 1, x + 6, v + 1);
    // Converged when Vce and Vbe moved by at most 1 mV. A limited step does not count, as the
    // device was not evaluated at the solved voltages, nor does the first pass, which compares
    // with the start values.
    const bool done = std::fabs((x[3] - x[2]) - oldVce) <= 0.001 &&
                      std::fabs((x[1] - x[2]) - oldVbe) <= 0.001 && !limited && !l2 && it > 0;
    vbe = nbe;
    vbc = nbc;
    if (done) {
      *vce = v[5];
      return true;
    }
  }
  return false;
}

// Returns the number of rows. Zero with satFailed_ clear means there was no usable data; zero with
// it set means the network could not be solved.
int MdlFitEngine::BuildSaturationTable(const double* p5, int graph) {
  const MdlGraph* g = Part()->GetGraph(graph);
  satCount_ = 0;
  satFailed_ = false;
  if (!g || g->pointCount <= 0) return 0;
  // The forced beta, Ic / Ib; a zero condition is taken as 10, so 10 mA of collector current gets
  // 1 mA of base drive.
  const double f = g->conditions[0] != 0 ? g->conditions[0] : 10;
  double lo = 1e300, hi = 0;
  for (int i = 0; i < g->pointCount; ++i) {
    const double a = std::fabs(At(g->x, i));
    if (a > 0) lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  if (!(hi > 0)) return 0;
  double currents[kTable];
  // A curve retry doubles the rows to 160, 320 and then 640, which brings neighbouring currents
  // closer and so improves the start values.
  for (int attempt = 0, b = 160; attempt < 3; ++attempt, b *= 2) {
    int n = 0;
    if (!curveMode) {
      for (int i = 0; i < g->pointCount && n < kTable; ++i)
        if (std::fabs(At(g->x, i)) > 0) currents[n++] = std::fabs(At(g->x, i));
      // Ascending order serves both the interpolation and the reuse of v from point to point.
      std::sort(currents, currents + n);
    } else {
      // Geometric spacing from a thousandth of the smallest current to a hundred times the
      // largest: data from 1 mA to 1 A gives 1e-6 to 100 A, a ratio of about 1.123 at 160 rows.
      const double start = lo / 1000, ratio = std::pow(hi * 100 / start, 1.0 / (b - 1));
      for (n = 0; n < b; ++n) currents[n] = start * std::pow(ratio, n);
    }
    double v[6] = {};
    bool ok = true;
    for (int k = 0; k < n && ok; ++k) {
      double vce = 0;
      ok = SolveBjtPoint(p5, currents[k], currents[k] / f, v, &vce);
      satIc_[k] = std::log10(currents[k]);
      satVce_[k] = vce;
    }
    if (satFailed_) return 0;
    if (ok) {
      satCount_ = n;
      return n;
    }
  }
  satFailed_ = true;
  return 0;
}

// The key holds p5 alone. A change of the part values that SolveBjtPoint reads takes effect once
// satValid_ is cleared, which BjtGraphError does on rebuildTables.
double MdlFitEngine::BjtVceSat(const double* p5, double log10Ic, int graph, bool* failed) {
  *failed = false;
  if (!satValid_ || drawingEvaluation || !std::equal(p5, p5 + 5, satKey_)) {
    std::copy(p5, p5 + 5, satKey_);
    // Set before the build and kept after a failure, so an unsolvable parameter set is not tried
    // again for each point.
    satValid_ = true;
    drawingEvaluation = false;
    BuildSaturationTable(p5, graph);
  }
  if (satFailed_ || satCount_ == 0) {
    *failed = true;
    return -1;
  }
  bool oor = false;
  // A single-current table answers for that current.
  const double v = satCount_ == 1 ? satVce_[0] : InterpolateTable(satCount_, log10Ic, satIc_, satVce_, &oor);
  if (oor || !(v > 0)) *failed = true;
  return v;
}

double MdlFitEngine::BjtError(double* p) { return BjtGraphError(p, pointCount, GraphIndex()); }

// Evaluates the graph's model at count positions and returns 100 times the mean of |y - m| / |m|.
// It also fills modelY, the invalid marks and, when present, pointErrors; p is overwritten by the
// single-point estimates.
double MdlFitEngine::BjtGraphError(double* p, int count, int gi) {
  MdlPart* part = Part();
  MdlGraph* gp = part ? part->GetGraph(gi) : nullptr;
  if (!gp) return 0;
  const MdlGraph& g = *gp;
  const bool single = singlePointEstimate && g.pointCount == 1;
  count = std::min(count, kMdlPositions);
  const double cond = g.conditions[0];
  double sum = 0;
  if (rebuildTables) fwdValid_ = revValid_ = satValid_ = false;
  rebuildTables = false;
  if (curveMode && gi == 0) ZeroIfTiny(p[0]);
  if (curveMode && gi == 3) {
    ZeroIfTiny(p[0]);
    ZeroIfTiny(p[1]);
  }
  for (int i = 0; i < count; ++i) {
    if (limitCheck && OutOfLimits(p, gi)) return kMdlFailed;
    // Rows past the data are evaluated at a stand-by x of 0.01, or 10 V for the capacitances, and
    // add nothing to the error sum.
    const bool beyond = !curveMode && i >= g.pointCount;
    const double x = curveMode ? curveX[gi][i] : (beyond ? 0.01 : At(g.x, i));
    bool bad = false;
    double m = 0;
    switch (gi) {
      case 0:
        if (single && i == 0) {
          p[0] = 1;
          p[1] = 1;
          p[2] = 1e-14;
        }
        if (x < 0 || x >= 1e30 || !(p[2] > 0))
          bad = true;
        else
          m = SafeLog(x / p[2] + 1) * p[1] * kMdlVt + x * p[0];
        break;
      case 1: {
        if (single && i == 0) {
          const double h0 = At(g.y, 0);
          // Solves the model below for p[0]. With x = 1e-3, y = 1e-5 and a condition of 5 V it
          // gives 100 - 5 + 0.7 = 95.7; d is then 100 and m is 1e-5 again.
          p[0] = h0 > 0 ? At(g.x, 0) / h0 - cond + 0.7 : 50;
        }
        const double d = cond + p[0] - 0.7;
        if (d > 0)
          m = x / d;
        else
          bad = true;
        break;
      }
      case 2:
        m = BjtBeta(p, SafeLog10(x), 2, &bad);
        break;
      case 3:
        m = BjtVceSat(p, SafeLog10(x), 3, &bad);
        // A zero model value keeps the failed point out of the error sum.
        if (bad) m = 0;
        break;
      case 4:
      case 5: {
        const double vr = beyond ? 10 : x;
        // Graph 4 fits FC as its own p[3]; graph 5 takes the value stored in the part.
        const double fc = gi == 4 ? p[3] : PartValue("FC");
        if (single && i == 0) {
          p[1] = 0.5;
          p[2] = 0.5;
          // With both other parameters at 0.5, the zero-bias value is sqrt(2 * V + 1) times the
          // measured one: 10 pF at 4 V gives 30 pF.
          p[0] = guarded_pow(2 * At(g.x, 0) + 1, p[1]) * At(g.y, 0);
        }
        m = JunctionCapacitance(-vr, p[0], p[2], p[1], fc);
        break;
      }
      case 6: {
        const double logIc = SafeLog10(x);
        // This graph fits p[0] alone and takes both betas from stored part values, so its result
        // depends on what those hold beforehand.
        const double bR =
            BjtReverseBeta(PartValue("BR"), PartValue("NC"), PartValue("ISC"), PartValue("IKR"), logIc, &bad);
        const double fwd[5] = {PartValue("NE"), PartValue("ISE"), PartValue("BF"), PartValue("IKF"),
                               PartValue("NK")};
        double bF = BjtBeta(fwd, logIc, 6, &bad);
        // The forced gain cannot exceed the transistor's own beta. At bF = 100 and gF = 10 the
        // logarithm is ln(2 / 1.1), about 0.598; at gF = bF it is 0.
        const double gF = std::min(cond, bF);
        if (single && i == 0) {
          double h = SafeLog(2 / (gF / bF + 1));
          // A zero logarithm leaves nothing to solve p[0] from, so the point is marked bad and the
          // divisor kept nonzero.
          if (h == 0) {
            bad = true;
            h = 1e-30;
          }
          p[0] = At(g.y, 0) / (bR * h);
        }
        const double br = bR > 0 ? bR : 1;
        if (!(bF > 0)) bF = 100;
        const double aR = br / (br + 1), aF = bF / (bF + 1);
        const double gg = gF > 0 ? gF : 1;
        m = (PartValue("TF") * aF / aR + p[0]) * aR / (1 - aF * aR) * SafeLog(2 / (gg / bF + 1));
        // A negative second point repeats the first, as a slope needs two earlier points. Later
        // on, 100 ns at 1 mA and 50 ns at 10 mA continue to 25 ns at 100 mA.
        if (m < 0 && i == 1) {
          m = modelY[gi][0];
        } else if (m < 0 && i > 1) {
          // Extrapolate on log-log axes from the two previous points, over
          // the points' own currents.
          auto in = [&](int k) { return curveMode ? curveX[gi][k] : At(g.x, k); };
          const double t = SafeLog10(modelY[gi][i - 1]) - SafeLog10(modelY[gi][i - 2]);
          const double vv = SafeLog10(in(i - 1)) - SafeLog10(in(i - 2));
          m = vv > 0 ? std::pow(10.0,
                                SafeLog10(modelY[gi][i - 1]) + (SafeLog10(x) - SafeLog10(in(i - 1))) * t / vv)
                     : modelY[gi][i - 1];
        }
        break;
      }
      default: {
        if (single && i == 0) {
          const double ft0 = At(g.y, 0);
          if (ft0 > 0)
            p[0] = 1 / (2 * std::numbers::pi * ft0);
          else
            bad = true;
        }
        const double is = PartValue("IS") > 0 ? PartValue("IS") : 1e-14;
        const double nf = PartValue("NF");
        const double vbe = nf * 0.0259 * SafeLog(x / is), vbc = -std::fabs(vbe - cond);
        // A zero p[1] or p[3] means no such effect: 1e30 makes its ratio vanish.
        const double itf = p[1] != 0 ? p[1] : 1e30, vtf = p[3] != 0 ? p[3] : 1e30;
        const double fc = PartValue("FC");
        const double cbc = JunctionCapacitance(vbc, PartValue("CJC"), PartValue("VJC"), PartValue("MJC"), fc);
        const double cbe = JunctionCapacitance(vbe, PartValue("CJE"), PartValue("VJE"), PartValue("MJE"), fc);
        double tau = 0;
        if (x > 0 && itf + x > 0) {
          const double r = x / (itf + x);
          const double bb = 1 + p[2] * r * r * limited_exp(vbc / (1.44 * vtf));
          // The first part is the derivative of the transit charge by current, with one term for
          // the current ratio and one for the exponential. The second is capacitance over
          // transconductance: 10 pF at 1 mA with NF = 1 adds 10 pF * 25.9 ohm = 259 ps.
          tau = p[0] * (bb + (bb - 1) * (2 * itf / (itf + x) + nf * 0.0259 / (1.44 * vtf))) +
                (cbe + cbc) * nf * 0.0259 / x;
        }
        if (tau == 0 || !(x > 0)) bad = true;
        m = bad ? kMdlFailed : 1 / (2 * std::numbers::pi * tau);
        break;
      }
    }
    modelY[gi][i] = m;
    if (!bad && curveMode) curveY[gi][i] = m;
    Invalid(gi, i) = bad ? 1 : 0;
    if (i < g.pointCount) {
      const double y = At(g.y, i);
      // The error is relative to the model, not the data: y = 11 against m = 10 adds 0.1. A zero
      // model value is skipped to avoid the division.
      if (std::fabs(m) > 0) sum += std::fabs(y - m) / std::fabs(m);
      if (pointErrors) {
        if (!g.logError)
          pointErrors[i] = y - m;
        else
          pointErrors[i] = y != 0 && m != 0 ? std::log(std::fabs(y)) - std::log(std::fabs(m)) : kMdlLogFailed;
      }
    } else if (pointErrors) {
      // Rows without data get a zero residual, so they do not pull on a fit.
      pointErrors[i] = 0;
    }
  }
  rebuildTables = false;
  drawingEvaluation = false;
  return count > 0 ? 100 * sum / count : 0;
}

}  // namespace orvx
