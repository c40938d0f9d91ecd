// Powell's conjugate-direction method. Every evaluation may be a whole
// circuit analysis, so the constants favour few evaluations: a loose Brent
// tolerance along each line, at most 100 Brent and 100 outer iterations, and
// bracketing that gives up as soon as values reach the penalty range.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/errors/result_codes.h"
#include "engine/run/run_utilities.h"
#include "tools/optimizer/methods/optimizer_methods.h"

namespace orvx {
namespace {

constexpr double kGold = 1.618034;
constexpr double kGrowLimit = 100.0;
// Keeps the parabola's denominator away from zero when the three points lie on a straight line.
constexpr double kTiny = 1e-20;
constexpr double kBracketGuard = 1e30;
constexpr double kGoldenSection = 0.381966;
// Added to the relative tolerance, which would otherwise vanish for a minimum at t = 0.
constexpr double kZeroEpsilon = 1e-10;
constexpr int kBrentIterations = 100;
constexpr double kLineTolerance = 0.01;
constexpr int kPowellIterations = 100;

double WithSign(double magnitude, double sign) {
  return sign >= 0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

bool StopFlagSet() { return RunKeyboard().stopFlag.load() != 0; }

}  // namespace

double EvaluateAlongLine(OptimizerFunction& f, double t) {
  double xt[kOptimizerVectorSize];
  // Entries from lineDimension on stay uninitialised; the objective must not read them.
  for (int j = 0; j < f.lineDimension; ++j) xt[j] = f.linePoint[j] + t * f.lineDirection[j];
  f.recompute = 1;
  int err = 0;  // a failed point steers the search away by its penalty
  return f.Evaluate(xt, err);
}

// Walks downhill until the middle value is no greater than the last one. It may also return
// without a bracket, when a number reaches the guard.
void BracketMinimum(OptimizerFunction& f, double& ax, double& bx, double& cx, double& fa, double& fb,
                    double& fc) {
  fa = EvaluateAlongLine(f, ax);
  fb = EvaluateAlongLine(f, bx);
  // Makes a to b the downhill direction. If 0 and 1 arrive and 1 is worse, a = 1, b = 0 and the
  // next point is -1.618.
  if (fb > fa) {
    std::swap(ax, bx);
    std::swap(fa, fb);
  }
  cx = bx + kGold * (bx - ax);
  fc = EvaluateAlongLine(f, cx);
  while (fb > fc) {
    const double r = (bx - ax) * (fb - fc);
    const double q = (bx - cx) * (fb - fa);
    // The vertex of the parabola through the three points. For (t - 3)^2 from 0 and 1, c is 2.618
    // and u comes out as 3; the second branch below accepts it and ends with 2.618, 3, 3.618.
    double u =
        bx - ((bx - cx) * q - (bx - ax) * r) / (2.0 * WithSign(std::max(std::fabs(q - r), kTiny), q - r));
    const double ulim = bx + kGrowLimit * (cx - bx);
    for (double v : {ax, bx, cx, fa, fb, fc, r, q, u, ulim})
      if (std::fabs(v) >= kBracketGuard) return;
    double fu;
    // u lies between b and c: a value below fc brackets the minimum in b..c, one above fb brackets
    // it in a..u. Otherwise the parabola was no help and a golden step beyond c follows.
    if ((bx - u) * (u - cx) > 0) {
      fu = EvaluateAlongLine(f, u);
      if (fu < fc) {
        ax = bx;
        bx = u;
        fa = fb;
        fb = fu;
        return;
      }
      if (fu > fb) {
        cx = u;
        fc = fu;
        return;
      }
      u = cx + kGold * (cx - bx);
      fu = EvaluateAlongLine(f, u);
    } else if ((cx - u) * (u - ulim) > 0) {
      fu = EvaluateAlongLine(f, u);
      if (fu < fc) {
        bx = cx;
        cx = u;
        u = cx + kGold * (cx - bx);
        fb = fc;
        fc = fu;
        fu = EvaluateAlongLine(f, u);
      }
    } else if ((u - ulim) * (ulim - cx) >= 0) {
      u = ulim;
      fu = EvaluateAlongLine(f, u);
    } else {
      u = cx + kGold * (cx - bx);
      fu = EvaluateAlongLine(f, u);
    }
    // Drops the oldest point. Each assignment reads a value the next one overwrites, so the order
    // matters.
    ax = bx;
    bx = cx;
    cx = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
}

// Narrows [a, b] around x, the best point so far; w is the second best and v the previous w.
// Parabolic steps through these three are tried first, golden steps are the fallback.
double BrentMinimize(OptimizerFunction& f, double ax, double bx, double cx, double tol, double& xmin) {
  double a = std::min(ax, cx);
  double b = std::max(ax, cx);
  double d = 0, e = 0;
  double x = bx, w = bx, v = bx;
  double fx = EvaluateAlongLine(f, x);
  double fw = fx, fv = fx;
  if (!StopFlagSet()) {
    for (int iteration = 1; iteration <= kBrentIterations; ++iteration) {
      const double xm = 0.5 * (a + b);
      const double tol1 = tol * std::fabs(x) + kZeroEpsilon;
      const double tol2 = 2.0 * tol1;
      // True when even the farther end of the interval is within tol2 of x.
      if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
        xmin = x;
        return fx;
      }
      bool golden = true;
      if (std::fabs(e) > tol1) {
        const double r = (x - w) * (fx - fv);
        double q = (x - v) * (fx - fw);
        double p = (x - v) * q - (x - w) * r;
        q = 2.0 * (q - r);
        if (q > 0) p = -p;
        q = std::fabs(q);
        const double previousStep = e;
        e = d;
        // A parabolic step must stay inside the interval and be shorter than half the step before
        // last; otherwise the golden step is taken.
        if (!(std::fabs(p) >= std::fabs(0.5 * q * previousStep) || p <= q * (a - x) || p >= q * (b - x))) {
          golden = false;
          d = p / q;
          const double u = x + d;
          if (u - a < tol2 || b - u < tol2) d = WithSign(tol1, xm - x);
        }
      }
      if (golden) {
        // Steps into the larger part: with a = 0, b = 2, x = 1 the next point is about 0.618.
        e = x >= xm ? a - x : b - x;
        d = kGoldenSection * e;
      }
      // Points closer than tol1 to x are not evaluated, as they could not be told apart usefully.
      const double u = std::fabs(d) >= tol1 ? x + d : x + WithSign(tol1, d);
      const double fu = EvaluateAlongLine(f, u);
      // Leaves before fu is used, so a value from an interrupted evaluation cannot become the
      // best.
      if (StopFlagSet()) break;
      if (fu <= fx) {
        if (u >= x)
          a = x;
        else
          b = x;
        v = w;
        w = x;
        x = u;
        fv = fw;
        fw = fx;
        fx = fu;
      } else {
        if (u < x)
          a = u;
        else
          b = u;
        if (fu <= fw || w == x) {
          v = w;
          w = u;
          fv = fw;
          fw = fu;
        } else if (fu <= fv || v == x || v == w) {
          v = u;
          fv = fu;
        }
      }
    }
  }
  // Stopped by the user or out of iterations: Powell takes this as converged.
  f.lineSearchStopped = 1;
  xmin = x;
  return fx;
}

void LineMinimize(OptimizerFunction& f, double* p, double* xi, int n, double& fret) {
  f.lineDimension = n;
  for (int j = 0; j < n; ++j) {
    f.linePoint[j] = p[j];
    f.lineDirection[j] = xi[j];
  }
  double ax = 0, xx = 1, bx = 2, fa, fx, fb;
  BracketMinimum(f, ax, xx, bx, fa, fx, fb);
  double xmin = 0;
  fret = BrentMinimize(f, ax, xx, bx, kLineTolerance, xmin);
  for (int j = 0; j < n; ++j) {
    // Direction (2, 0) with xmin 0.5 becomes (1, 0), and p moves by that much.
    xi[j] *= xmin;
    p[j] += xi[j];
  }
  // The implementation's display and state then belong to the new point.
  int err = 0;
  f.Evaluate(p, err);
  f.recompute = 1;
}

int PowellMinimize(OptimizerFunction& f, double* x, int n, const OptimizerSettings& s,
                   std::int32_t& iterations, int percentMode) {
  if (n < 0 || n > kOptimizerVectorSize) return kErrTooManyParameters;
  double pt[kOptimizerVectorSize], ptt[kOptimizerVectorSize], xit[kOptimizerVectorSize];
  f.lineSearchStopped = 0;
  int err = 0;
  double fret = f.Evaluate(x, err);
  if (err) return err;
  for (int j = 0; j < n; ++j) pt[j] = x[j];
  iterations = 1;
  double previous = -1;
  for (;;) {
    const double fp = fret;
    double largestDecrease = 0;
    int ibig = 0;
    for (int i = 0; i < n; ++i) {
      // Works on a copy because LineMinimize scales its direction; the stored set must keep its
      // own.
      for (int j = 0; j < n; ++j) xit[j] = f.directions[kOptimizerVectorSize * j + i];
      const double fbefore = fret;
      LineMinimize(f, x, xit, n, fret);
      // Must precede the convergence test, which would report a stopped line search as success.
      if (OptimizerUserBreak(f)) return kErrUserStop;
      if (std::fabs(fbefore - fret) > largestDecrease) {
        largestDecrease = std::fabs(fbefore - fret);
        ibig = i;
      }
    }
    // Two equal penalties would pass the relative test with a difference of 0, so the search goes
    // on instead.
    const bool bothPenalties = std::fabs(fp) > kPenaltyThreshold && std::fabs(fret) > kPenaltyThreshold;
    if (!bothPenalties && (f.lineSearchStopped ||
                           2.0 * std::fabs(fp - fret) <= s.powellTol * (std::fabs(fp) + std::fabs(fret)))) {
      err = 0;
      f.Evaluate(x, err);  // the final point is the one shown
      return err;
    }
    for (int j = 0; j < n; ++j) {
      // Extrapolates the sweep's whole move once more: from 1 to 3 gives 5, with 2 as the new
      // direction.
      ptt[j] = 2.0 * x[j] - pt[j];
      xit[j] = x[j] - pt[j];
      pt[j] = x[j];
    }
    err = 0;
    const double fptt = f.Evaluate(ptt, err);
    if (err) return err;
    if (OptimizerUserBreak(f)) return kErrUserStop;
    if (fptt < fp) {
      // A negative t means the average direction is worth adopting. With fp 10, fret 4, fptt 3 and
      // largest decrease 3 it is 90 - 147 = -57.
      const double t =
          2.0 * (fp - 2.0 * fret + fptt) * (fp - fret - largestDecrease) * (fp - fret - largestDecrease) -
          largestDecrease * (fp - fptt) * (fp - fptt);
      if (t < 0) {
        LineMinimize(f, x, xit, n, fret);
        // Replaces the direction of largest decrease with the displacement just applied, which
        // keeps the set from becoming dependent.
        for (int j = 0; j < n; ++j) f.directions[kOptimizerVectorSize * j + ibig] = xit[j];
      }
    }
    const double h = f.Progress(x);
    if (percentMode && (h < s.powellPercentTol || std::fabs(previous - h) < s.powellRelPercentTol)) return 0;
    previous = h;
    // Running out of iterations also counts as finished; the counter then reads 101.
    if (++iterations > kPowellIterations) return 0;
  }
}

}  // namespace orvx
