/*
 * Evaluates small formulas for device models without keeping any state between calls. Each routine
 * works only on its arguments, and none calls another. Unusable input yields a fallback value or
 * sets a flag that the caller must test.
 */
#include "tools/model/mdl_numeric.h"

#include <cmath>
#include <utility>

namespace orvx {

double JunctionCapacitance(double v, double c0, double vj, double m, double fc) {
  if (vj <= 0 || m <= 0 || fc > 0.999) return c0;
  // Value and slope both meet the power law at fc * vj: with c0 = 1, vj = 1, m = 0.5 and fc = 0.5,
  // both formulas give 1.414 at v = 0.5.
  if (v >= fc * vj) return c0 / std::pow(1 - fc, m + 1) * (1 - (m + 1) * fc + v * m / vj);
  const double a = 1 - v / vj;
  if (a <= 0) return 0;
  return c0 / std::pow(a, m);
}

// Neighbouring branches agree at their borders: at vgst = -phi / 2 the cgs term is 2/3 cox - 2/3
// cox = 0, and at vgst = 0 it reaches 2/3 cox.
void MeyerCapacitances(double vgs, double vgd, double, double ovlGS, double ovlGD, double ovlGB, double vdsat,
                       double von, double cox, double phi, double* cgs, double* cgd, double* cgb) {
  const double vgst = vgs - von;
  const double vds = vgs - vgd;
  if (vgst <= -phi) {
    *cgb = ovlGB + cox;
    *cgs = ovlGS;
    *cgd = ovlGD;
  } else if (vgst <= -phi / 2) {
    *cgb = ovlGB - vgst * cox / phi;
    *cgs = ovlGS;
    *cgd = ovlGD;
  } else if (vgst <= 0) {
    *cgb = ovlGB - vgst * cox / phi;
    *cgs = ovlGS + 2.0 / 3.0 * cox + vgst * cox / (0.75 * phi);
    *cgd = ovlGD;
  } else if (vdsat <= vds) {
    *cgs = ovlGS + 2.0 / 3.0 * cox;
    *cgd = ovlGD;
    *cgb = ovlGB;
  } else {
    // At vds = 0, d is 2 * vdsat, so cgd and cgs each gain about half of cox.
    const double d = 2 * vdsat - vds;
    const double u = 1 / (d * d);
    const double e = vdsat - vds - 1e-12;
    *cgd = ovlGD + 2.0 / 3.0 * cox * (1 - vdsat * vdsat * u);
    *cgs = ovlGS + 2.0 / 3.0 * cox * (1 - e * e * u);
    *cgb = ovlGB;
  }
}

void SolveLinearSystem(int n, double* a, double* rhs, double* solution, bool* singular) {
  *singular = false;
  auto at = [a](int r, int c) -> double& { return a[(r - 1) * 6 + (c - 1)]; };
  for (int k = 1; k <= n; ++k) {
    int pivot = k;
    for (int r = k + 1; r <= n; ++r)
      if (std::fabs(at(r, k)) > std::fabs(at(pivot, k))) pivot = r;
    // A NaN pivot would pass the zero test alone. On this exit matrix and rhs may be partly
    // reduced, while solution is unwritten.
    if (at(pivot, k) == 0 || std::isnan(at(pivot, k))) {
      *singular = true;
      return;
    }
    if (pivot != k) {
      for (int c = 1; c <= n; ++c) std::swap(at(k, c), at(pivot, c));
      std::swap(rhs[k], rhs[pivot]);
    }
    for (int r = k + 1; r <= n; ++r) {
      if (at(r, k) == 0) continue;
      const double f = at(r, k) / at(k, k);
      for (int c = k; c <= n; ++c) at(r, c) -= f * at(k, c);
      rhs[r] -= f * rhs[k];
    }
  }
  for (int r = n; r >= 1; --r) {
    double s = rhs[r];
    for (int c = r + 1; c <= n; ++c) s -= at(r, c) * solution[c];
    solution[r] = s / at(r, r);
  }
}

double InterpolateTable(int count, double x, const double* xs, const double* ys, bool* outOfRange) {
  for (int k = 1; k < count; ++k) {
    if (xs[k] == 0) break;
    // An x below xs[0] extends the first segment.
    if (xs[k] >= x) {
      if (xs[k] == xs[k - 1]) return (ys[k] + ys[k - 1]) / 2;
      return ys[k - 1] + (x - xs[k - 1]) * (ys[k] - ys[k - 1]) / (xs[k] - xs[k - 1]);
    }
  }
  *outOfRange = true;
  return -1;
}

double SafeLog(double x) { return x > 0 ? std::log(x) : -30; }
double SafeLog10(double x) { return x > 0 ? std::log10(x) : -30; }

double ZeroIfTiny(double& v) {
  const double m = std::fabs(v);
  // The negated test also zeroes a NaN.
  if (!(m > 1e-4)) v = 0;
  return m;
}

}  // namespace orvx
