// Levenberg-Marquardt least squares: a translation of the published MINPACK
// routines lmdif, fdjac2, qrfac, lmpar, qrsolv and enorm (forward-difference
// Jacobian, QR factorisation with column pivoting, trust-region parameter,
// scaling by column norms), with the program's own additions: an evaluation
// error ends the iteration at once with its code, every accepted step is
// shown, and the two scaled terms of the predicted reduction are held within
// 1e-50..1e50 so that squaring them neither underflows nor overflows inside
// the floating-point guard. Matrices are column-major with leading
// dimension m; indices are 0-based.
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "tools/optimizer/methods/optimizer_methods.h"

namespace orvx {
namespace {

constexpr double kMachinePrecision = 1.2e-16;
constexpr double kSmallestMagnitude = 2.22507385852e-308;
// Compared with the gradient measure, with the relative reductions and with the trust radius
// relative to the scaled size of x.
constexpr double kTolerance = 1e-14;  // ftol, xtol and gtol alike
constexpr double kStepFactor = 100.0;
constexpr double kDifferenceEpsilon = 1e-14;

// Sums large, middle and tiny components separately, the outer two relative to their largest
// value, so that squaring neither overflows nor loses small numbers. Dividing the upper limit by n
// also keeps the sum of all middle squares in range.
double EuclideanNorm(int n, const double* x) {
  constexpr double kDwarf = 3.834e-20;
  constexpr double kGiant = 1.304e19;
  double s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
  const double agiant = kGiant / n;
  for (int i = 0; i < n; ++i) {
    const double xabs = std::fabs(x[i]);
    if (xabs > kDwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs > kDwarf) {
      if (xabs > x1max) {
        // A new maximum rescales the old sum and counts itself as 1. For 3e19 and 4e19, s1 goes
        // from 1 to 1 + 0.75 * 0.75 = 1.5625, and the norm is 4e19 * 1.25 = 5e19.
        s1 = 1.0 + s1 * (x1max / xabs) * (x1max / xabs);
        x1max = xabs;
      } else {
        s1 += (xabs / x1max) * (xabs / x1max);
      }
    } else if (xabs > x3max) {
      s3 = 1.0 + s3 * (x3max / xabs) * (x3max / xabs);
      x3max = xabs;
    } else if (xabs != 0) {
      s3 += (xabs / x3max) * (xabs / x3max);
    }
  }
  if (s1 != 0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0) {
    // The larger of the two terms is factored out, so x3max is never squared by itself.
    if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

// |v| held within 1e-50..1e50 with its sign; zero stays zero.
double LimitMagnitude(double v) {
  if (v == 0) return 0;
  const double a = std::clamp(std::fabs(v), 1e-50, 1e50);
  return v < 0 ? -a : a;
}

// Storage shared by all steps of the fit. fvec and wa4 have m entries, fjac has m * n, the others
// n. After QrFactor, ipvt[j] is the original parameter index of pivoted column j. The wa vectors
// change meaning from step to step, so their contents hold only until the next routine uses them.
struct LmWork {
  int m, n;
  std::vector<double> fvec, diag, qtf, fjac, wa1, wa2, wa3, wa4;
  std::vector<int> ipvt;
  double& J(int i, int j) { return fjac[static_cast<std::size_t>(j) * m + i]; }
};

// Needs fvec to hold the residuals at the same x. It costs n evaluations and overwrites wa4.
int ForwardDifferenceJacobian(OptimizerFunction& f, LmWork& w, double* x) {
  const double eps = std::sqrt(std::max(kDifferenceEpsilon, kMachinePrecision));
  for (int j = 0; j < w.n; ++j) {
    const double temp = x[j];
    // The step follows the size of the parameter: eps is sqrt(1e-14) = 1e-7, so x = 2 moves by
    // 2e-7. A zero parameter moves by eps itself.
    double h = eps * std::fabs(temp);
    if (h == 0) h = eps;
    x[j] = temp + h;
    const int code = LMResidualCallback(f, x, w.wa4.data());
    // Restored before the error test, so x is unchanged even when the evaluation fails.
    x[j] = temp;
    if (code) return code;
    for (int i = 0; i < w.m; ++i) w.J(i, j) = (w.wa4[i] - w.fvec[i]) / h;
  }
  return 0;
}

// QR factorisation of fjac with column pivoting: rdiag = wa1, column norms
// acnorm = wa2, work = wa3.
void QrFactor(LmWork& w) {
  const int m = w.m, n = w.n;
  double* rdiag = w.wa1.data();
  double* acnorm = w.wa2.data();
  double* work = w.wa3.data();
  for (int j = 0; j < n; ++j) {
    // acnorm stays in the original column order, while rdiag and work follow the pivoting. Code
    // that combines them later must go through ipvt.
    acnorm[j] = EuclideanNorm(m, &w.J(0, j));
    rdiag[j] = work[j] = acnorm[j];
    w.ipvt[j] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    int kmax = j;
    for (int k = j; k < n; ++k)
      if (rdiag[k] > rdiag[kmax]) kmax = k;
    if (kmax != j) {
      for (int i = 0; i < m; ++i) std::swap(w.J(i, j), w.J(i, kmax));
      // Entry j itself need not be saved, because rdiag[j] is overwritten at the end of this pass.
      rdiag[kmax] = rdiag[j];
      work[kmax] = work[j];
      std::swap(w.ipvt[j], w.ipvt[kmax]);
    }
    double ajnorm = EuclideanNorm(m - j, &w.J(j, j));
    if (ajnorm != 0) {
      // Taking the sign of the diagonal makes the scaled diagonal positive, so adding 1 cannot
      // cancel. A column (3, 4) has norm 5, becomes (1.6, 0.8) and gives rdiag -5.
      if (w.J(j, j) < 0) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) w.J(i, j) /= ajnorm;
      w.J(j, j) += 1.0;
      for (int k = j + 1; k < n; ++k) {
        double sum = 0;
        for (int i = j; i < m; ++i) sum += w.J(i, j) * w.J(i, k);
        const double temp = sum / w.J(j, j);
        for (int i = j; i < m; ++i) w.J(i, k) -= temp * w.J(i, j);
        if (rdiag[k] != 0) {
          const double t = w.J(j, k) / rdiag[k];
          // Updates the remaining norm without summing the column again: norm 5 with entry 3 in
          // row j leaves 5 * sqrt(1 - 0.36) = 4.
          rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - t * t));
          const double ratio = rdiag[k] / work[k];
          // When the norm has shrunk so far that round-off dominates the update, it is computed
          // afresh from the rows below j.
          if (0.05 * ratio * ratio <= kMachinePrecision) {
            rdiag[k] = j + 1 < m ? EuclideanNorm(m - j - 1, &w.J(j + 1, k)) : 0.0;
            work[k] = rdiag[k];
          }
        }
      }
    }
    // The diagonal of R is kept apart because J(j, j) still holds part of the reflector; RunLmdif
    // puts it in place after using the reflectors.
    rdiag[j] = -ajnorm;
  }
}

// Solves the least-squares system with the diagonal diag added to R
// (upper triangle of r, its strict lower triangle is overwritten).
void QrSolve(LmWork& w, const double* diag, const double* qtb, double* x, double* sdiag, double* wa) {
  const int n = w.n;
  auto R = [&w](int i, int j) -> double& { return w.J(i, j); };
  for (int j = 0; j < n; ++j) {
    // The rotations work on this copy in the lower triangle, and x saves the diagonal. The upper
    // triangle thus stays intact, and LmParameter can call again with another par.
    for (int i = j; i < n; ++i) R(i, j) = R(j, i);
    x[j] = R(j, j);
    wa[j] = qtb[j];
  }
  for (int j = 0; j < n; ++j) {
    const int l = w.ipvt[j];
    if (diag[l] != 0) {
      for (int k = j; k < n; ++k) sdiag[k] = 0;
      sdiag[j] = diag[l];
      // The added diagonal row has a right-hand side of zero; this follows it through the
      // rotations.
      double qtbpj = 0;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0) continue;
        double sine, cosine;
        // The smaller value is divided by the larger, so the divisor is not zero and the ratio is
        // at most 1. R = 3 and sdiag = 4 give cotangent 0.75, sine 0.8, cosine 0.6 and a new
        // diagonal of 5.
        if (std::fabs(R(k, k)) < std::fabs(sdiag[k])) {
          const double cotangent = R(k, k) / sdiag[k];
          sine = 0.5 / std::sqrt(0.25 + 0.25 * cotangent * cotangent);
          cosine = sine * cotangent;
        } else {
          const double tangent = sdiag[k] / R(k, k);
          cosine = 0.5 / std::sqrt(0.25 + 0.25 * tangent * tangent);
          sine = cosine * tangent;
        }
        R(k, k) = cosine * R(k, k) + sine * sdiag[k];
        const double temp = cosine * wa[k] + sine * qtbpj;
        qtbpj = -sine * wa[k] + cosine * qtbpj;
        wa[k] = temp;
        for (int i = k + 1; i < n; ++i) {
          const double t = cosine * R(i, k) + sine * sdiag[i];
          sdiag[i] = -sine * R(i, k) + cosine * sdiag[i];
          R(i, k) = t;
        }
      }
    }
    // The new triangular factor's diagonal goes to sdiag and its remainder stays in the strict
    // lower triangle, where LmParameter reads it. R gets its own diagonal back.
    sdiag[j] = R(j, j);
    R(j, j) = x[j];
  }
  // From the first zero diagonal on, the solution is set to zero and only the leading block is
  // solved, which avoids a division by zero.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    if (sdiag[j] == 0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    double sum = 0;
    for (int i = j + 1; i < nsing; ++i) sum += R(i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  // Undoes the pivoting, so x is in the caller's parameter order.
  for (int j = 0; j < n; ++j) x[w.ipvt[j]] = wa[j];
}

// The Levenberg-Marquardt parameter par for the trust region delta; the
// step goes to x (wa1 of lmdif), sdiag and the work vectors are scratch.
void LmParameter(LmWork& w, const double* diag, const double* qtb, double delta, double& par, double* x,
                 double* sdiag, double* wa1, double* wa2) {
  const int n = w.n;
  auto R = [&w](int i, int j) -> double& { return w.J(i, j); };
  // First tries the plain Gauss-Newton step, with par = 0. Unknowns from the first zero diagonal
  // of R onwards are set to zero.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (R(j, j) == 0 && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    wa1[j] /= R(j, j);
    const double temp = wa1[j];
    for (int i = 0; i < j; ++i) wa1[i] -= R(i, j) * temp;
  }
  for (int j = 0; j < n; ++j) x[w.ipvt[j]] = wa1[j];
  int iter = 0;
  for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
  double dxnorm = EuclideanNorm(n, wa2);
  double fp = dxnorm - delta;
  // A step at most 10 percent longer than delta is accepted as it is. Otherwise par is searched
  // between a lower bound parl and an upper bound paru.
  if (fp > 0.1 * delta) {
    double parl = 0;
    // The Newton lower bound divides by each diagonal of R, so it needs full rank; otherwise the
    // bound stays 0.
    if (nsing >= n) {
      for (int j = 0; j < n; ++j) {
        const int l = w.ipvt[j];
        wa1[j] = diag[l] * (wa2[l] / dxnorm);
      }
      for (int j = 0; j < n; ++j) {
        double sum = 0;
        for (int i = 0; i < j; ++i) sum += R(i, j) * wa1[i];
        wa1[j] = (wa1[j] - sum) / R(j, j);
      }
      const double temp = EuclideanNorm(n, wa1);
      parl = ((fp / delta) / temp) / temp;
    }
    for (int j = 0; j < n; ++j) {
      double sum = 0;
      for (int i = 0; i <= j; ++i) sum += R(i, j) * qtb[i];
      wa1[j] = sum / diag[w.ipvt[j]];
    }
    const double gnorm = EuclideanNorm(n, wa1);
    double paru = gnorm / delta;
    if (paru == 0) paru = kSmallestMagnitude / std::min(delta, 0.1);
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0) par = gnorm / dxnorm;
    for (;;) {
      ++iter;
      if (par == 0) par = std::max(kSmallestMagnitude, 0.001 * paru);
      const double root = std::sqrt(par);
      // The root is used because the added rows enter the least-squares problem squared, which
      // yields par times the squared scale.
      for (int j = 0; j < n; ++j) wa1[j] = root * diag[j];
      QrSolve(w, wa1, qtb, x, sdiag, wa2);
      for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
      dxnorm = EuclideanNorm(n, wa2);
      const double previous = fp;
      fp = dxnorm - delta;
      // Ends when the step length is within 10 percent of delta, when the lower bound is 0 and a
      // step already too short is not getting longer, or after ten rounds.
      if (std::fabs(fp) <= 0.1 * delta || (parl == 0 && fp <= previous && previous < 0) || iter == 10) break;
      for (int j = 0; j < n; ++j) {
        const int l = w.ipvt[j];
        wa1[j] = diag[l] * (wa2[l] / dxnorm);
      }
      for (int j = 0; j < n; ++j) {
        // Solves with the factor that QrSolve left in sdiag and the strict lower triangle, so it
        // must directly follow that call.
        wa1[j] /= sdiag[j];
        const double temp = wa1[j];
        for (int i = j + 1; i < n; ++i) wa1[i] -= R(i, j) * temp;
      }
      const double temp = EuclideanNorm(n, wa1);
      const double parc = ((fp / delta) / temp) / temp;
      // A positive fp means the step is too long and par too small, so par becomes the lower
      // bound; a negative fp makes it the upper one.
      if (fp > 0) parl = std::max(parl, par);
      if (fp < 0) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
  }
  // No iteration means that the Gauss-Newton step fitted, so a par from an earlier call must not
  // remain.
  if (iter == 0) par = 0;
}

// The outer loop builds a new Jacobian at x; the inner loop tries steps from that same
// factorisation until one is accepted or a test ends the fit. x changes only on acceptance.
int RunLmdif(OptimizerFunction& f, LmWork& w, double* x) {
  const int m = w.m, n = w.n;
  // Three parameters allow 400 evaluations. The limit is tested after each trial step, so a
  // Jacobian can carry the count past it.
  const int maxfev = 100 * (n + 1);
  int code = LMResidualCallback(f, x, w.fvec.data());
  if (code) return code;
  int nfev = 1;
  double fnorm = EuclideanNorm(m, w.fvec.data());
  double par = 0, delta = 0, xnorm = 0;
  int iter = 1;
  for (;;) {
    if ((code = ForwardDifferenceJacobian(f, w, x))) return code;
    nfev += n;
    QrFactor(w);
    if (iter == 1) {
      for (int j = 0; j < n; ++j) {
        // A parameter that has no effect on the residuals gets scale 1, since the scales are used
        // as divisors later.
        w.diag[j] = w.wa2[j] == 0 ? 1.0 : w.wa2[j];
        w.wa3[j] = w.diag[j] * x[j];
      }
      xnorm = EuclideanNorm(n, w.wa3.data());
      delta = kStepFactor * xnorm;
      // With all parameters at zero the relative radius would be 0 and no step possible.
      if (delta == 0) delta = kStepFactor;
    }
    // qtf = the first n entries of Q transposed times fvec.
    for (int i = 0; i < m; ++i) w.wa4[i] = w.fvec[i];
    // Applies the reflectors to the residuals one by one. J(j, j) must serve as a reflector entry
    // first and only then receive R's diagonal from wa1.
    for (int j = 0; j < n; ++j) {
      if (w.J(j, j) != 0) {
        double sum = 0;
        for (int i = j; i < m; ++i) sum += w.J(i, j) * w.wa4[i];
        const double temp = -sum / w.J(j, j);
        for (int i = j; i < m; ++i) w.wa4[i] += w.J(i, j) * temp;
      }
      w.J(j, j) = w.wa1[j];
      w.qtf[j] = w.wa4[j];
    }
    // The largest cosine between the residuals and a Jacobian column. Zero residuals leave it at 0
    // and end the fit at the next test, so the later divisions by fnorm never meet zero.
    double gnorm = 0;
    if (fnorm != 0)
      for (int j = 0; j < n; ++j) {
        const int l = w.ipvt[j];
        if (w.wa2[l] == 0) continue;
        double sum = 0;
        for (int i = 0; i <= j; ++i) sum += w.J(i, j) * (w.qtf[i] / fnorm);
        gnorm = std::max(gnorm, std::fabs(sum / w.wa2[l]));
      }
    if (gnorm <= kTolerance) return 0;
    // Scales only grow, so a column that becomes small for a while does not loosen its parameter.
    for (int j = 0; j < n; ++j) w.diag[j] = std::max(w.diag[j], w.wa2[j]);

    for (;;) {
      LmParameter(w, w.diag.data(), w.qtf.data(), delta, par, w.wa1.data(), w.wa2.data(), w.wa3.data(),
                  w.wa4.data());
      for (int j = 0; j < n; ++j) {
        // LmParameter solves for plus the residuals, so the step is its negative. From here wa1 is
        // the step, wa2 the trial point and wa3 the scaled step.
        w.wa1[j] = -w.wa1[j];
        w.wa2[j] = x[j] + w.wa1[j];
        w.wa3[j] = w.diag[j] * w.wa1[j];
      }
      const double pnorm = EuclideanNorm(n, w.wa3.data());
      // Until the first step is accepted, the radius is cut to the length of the step really
      // tried.
      if (iter == 1) delta = std::min(delta, pnorm);
      // The trial residuals go to wa4, so fvec still belongs to x if the step is rejected.
      if ((code = LMResidualCallback(f, w.wa2.data(), w.wa4.data()))) return code;
      ++nfev;
      const double fnorm1 = EuclideanNorm(m, w.wa4.data());
      double actred = -1.0;
      // Relative drop of the squared norm: from 10 to 8 gives 1 - 0.64 = 0.36. A trial norm of ten
      // times the old one or more simply counts as -1.
      if (0.1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
      for (int j = 0; j < n; ++j) {
        w.wa3[j] = 0;
        const double temp = w.wa1[w.ipvt[j]];
        for (int i = 0; i <= j; ++i) w.wa3[i] += w.J(i, j) * temp;
      }
      const double temp1 = LimitMagnitude(EuclideanNorm(n, w.wa3.data()) / fnorm);
      const double temp2 = LimitMagnitude(std::sqrt(par) * pnorm / fnorm);
      const double prered = temp1 * temp1 + temp2 * temp2 / 0.5;
      const double dirder = -(temp1 * temp1 + temp2 * temp2);
      const double ratio = prered != 0 ? actred / prered : 0.0;
      if (ratio <= 0.25) {
        // The shrink factor lies between 0.1 and 0.5. With dirder -0.5 and actred -1 it is -0.25 /
        // -1 = 0.25; par grows by the inverse factor.
        double temp = actred >= 0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
        if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
        delta = temp * std::min(delta, pnorm / 0.1);
        par /= temp;
      } else if (par == 0 || ratio >= 0.75) {
        // The model predicted well, so the radius becomes twice the step length and the damping is
        // halved.
        delta = pnorm / 0.5;
        par *= 0.5;
      }
      // Even a small part of the predicted gain is enough to accept. wa2 is read as the new point
      // before it is reused for the scaled x.
      if (ratio >= 1e-4) {
        for (int j = 0; j < n; ++j) {
          x[j] = w.wa2[j];
          w.wa2[j] = w.diag[j] * x[j];
        }
        for (int i = 0; i < m; ++i) w.fvec[i] = w.wa4[i];
        xnorm = EuclideanNorm(n, w.wa2.data());
        fnorm = fnorm1;
        ++iter;
        f.Progress(x);
      }
      const bool smallReduction = std::fabs(actred) <= kTolerance && prered <= kTolerance && 0.5 * ratio <= 1;
      if (smallReduction || delta <= kTolerance * xnorm) return 0;
      // Using up the evaluations is not an error; x keeps the best accepted point.
      if (nfev >= maxfev) return 0;
      if (std::fabs(actred) <= kMachinePrecision && prered <= kMachinePrecision && 0.5 * ratio <= 1) return 0;
      if (delta <= kMachinePrecision * xnorm || gnorm <= kMachinePrecision) return 0;
      // A rejected step stays in the inner loop and reuses R with the smaller radius, without a
      // new Jacobian.
      if (ratio >= 1e-4) break;
    }
  }
}

}  // namespace

int LMResidualCallback(OptimizerFunction& f, double* x, double* fvec) {
  // While this pointer is set, the evaluation delivers the single residuals to fvec; its summed
  // return value is not needed. The reset keeps later evaluations from writing into a buffer of
  // this fit.
  f.residuals = fvec;
  int err = 0;
  f.Evaluate(x, err);
  f.residuals = nullptr;
  return err;
}

int LevenbergMarquardtFit(OptimizerFunction& f, int m, int n, double* x) {
  if (n > kOptimizerVectorSize) return kErrTooManyParameters;
  if (n <= 0 || m < n) return 0;  // nothing to fit; nothing is evaluated
  // Stays in force until the function returns, by whichever path.
  MathGuardScope guard(GetThreadRecord());
  LmWork w{m, n, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  try {
    const std::size_t mm = static_cast<std::size_t>(m), nn = static_cast<std::size_t>(n);
    w.fvec.assign(mm, 0.0);
    w.diag.assign(nn, 0.0);
    w.qtf.assign(nn, 0.0);
    w.fjac.assign(mm * nn, 0.0);
    w.wa1.assign(nn, 0.0);
    w.wa2.assign(nn, 0.0);
    w.wa3.assign(nn, 0.0);
    w.wa4.assign(mm, 0.0);
    w.ipvt.assign(nn, 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  } catch (const std::length_error&) {
    // A size beyond what a vector can hold is reported like failed memory.
    return kErrOutOfMemory;
  }
  const int code = RunLmdif(f, w, x);
  f.residuals = nullptr;
  return code;
}

}  // namespace orvx
