// Numeric functions of the lossy line and the convolution coefficients of
// its impulse responses. Between stored time points the histories are taken
// as piecewise linear, so each convolution is a sum over the stored points
// with one coefficient per point and response; a coefficient is the change,
// across its interval, of the response integrated twice over the elapsed
// time, divided by the interval's length.
#include <algorithm>
#include <cmath>

#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "devices/ltra/ltra.h"

namespace orvx {
namespace {

// 1/pi, so that the square roots below multiply instead of dividing.
constexpr double kInversePi = 0.3183098861837907;

// The polynomial parts of the modified Bessel functions (Abramowitz and
// Stegun 9.8.1 to 9.8.4).
double I0Small(double x) {
  const double y = (x / 3.75) * (x / 3.75);
  return 1.0 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.360768e-1 + y * 0.45813e-2)))));
}
// Leaves out the factor e^ax/sqrt(ax), which the callers supply or cancel. Needs ax of at least
// 3.75, which keeps y within 0 to 1.
double I0LargePolynomial(double ax) {
  const double y = 3.75 / ax;
  return 0.39894228 +
         y * (0.1328592e-1 +
              y * (0.225319e-2 +
                   y * (-0.157565e-2 +
                        y * (0.916281e-2 + y * (-0.2057706e-1 + y * (0.2635537e-1 + y * (-0.1647633e-1 + y * 0.392377e-2)))))));
}
// I1(x)/x for |x| < 3.75.
double I1OverXSmall(double x) {
  // Dividing x out beforehand leaves 0.5 at x = 0, where a division of I1 by x would be 0/0.
  const double y = (x / 3.75) * (x / 3.75);
  return 0.5 + y * (0.87890594 + y * (0.51498869 + y * (0.15084934 + y * (0.2658733e-1 + y * (0.301532e-2 + y * 0.32411e-3)))));
}
double I1LargePolynomial(double ax) {
  const double y = 3.75 / ax;
  const double tail = 0.2282967e-1 + y * (-0.2895312e-1 + y * (0.1787654e-1 - y * 0.420059e-2));
  return 0.39894228 + y * (-0.3988024e-1 + y * (-0.362018e-2 + y * (0.163801e-2 + y * (-0.1031555e-1 + y * tail))));
}

// e^|x|·e^b for the large-argument forms, kept finite: the two exponents
// are moved towards each other in steps of 100 while one of them is out of
// range; an exponent still out of range gives 1e-50 or 1e50.
bool GuardedExponentials(double x, double b, double* value) {
  // Each step keeps p + q, and so the product, unchanged. With x = 500 and b = -480 the pair goes
  // 400, -380 and then 300, -280, and the result is e^300 times e^-280, which is e^20.
  double p = std::fabs(x), q = b;
  while (p > 350 || q < -350) {
    const double np = p - 100, nq = q + 100;
    // For huge magnitudes a step of 100 is lost in rounding; without this exit the loop would
    // never end.
    if (np == p || nq == q) break;
    p = np;
    q = nq;
  }
  // The low test comes first, so a pair with p too high and q too low gives 1e-50. The steps can
  // also push p too low: x = 4, b = -1000 ends at p = -696, q = -300. A false return tells the
  // caller to use the value as the whole result, without the polynomial.
  if (p < -350 || q < -350) {
    *value = 1e-50;
    return false;
  }
  if (p > 350 || q > 350) {
    *value = 1e50;
    return false;
  }
  *value = std::exp(p) * std::exp(q);
  return true;
}

}  // namespace

// In the large range the growth of I0 cancels against e^-|x| on paper, so no exponential is
// evaluated and a large argument cannot overflow.
double BesselI0Exp(double x) {
  const double ax = std::fabs(x);
  if (ax < 3.75) return I0Small(x) * limited_exp(-x);
  return I0LargePolynomial(ax) / std::sqrt(ax);  // I0(x)·e^-|x|
}

double BesselI1Exp(double x) {
  const double ax = std::fabs(x);
  double value;
  if (ax < 3.75)
    value = ax * I1OverXSmall(x) * limited_exp(-ax);
  else
    value = I1LargePolynomial(ax) / std::sqrt(ax);
  // I1(|x|)·e^-|x|, odd in x.
  return x < 0 ? -value : value;
}

double BesselI0Scaled(double x, double b) {
  const double ax = std::fabs(x);
  // Below 3.75 the polynomial stays under about 9.2, so only e^b needs limiting and the exponent
  // balancing is skipped.
  if (ax < 3.75) return limited_exp(b) * I0Small(x);
  double scale;
  if (!GuardedExponentials(x, b, &scale)) return scale;
  return scale * I0LargePolynomial(ax) / std::sqrt(ax);
}

double BesselI1OverXScaled(double x, double b) {
  const double ax = std::fabs(x);
  if (ax < 3.75) return limited_exp(b) * I1OverXSmall(x);
  double scale;
  if (!GuardedExponentials(x, b, &scale)) return scale;
  // One factor ax comes from the division by x, the square root from the large-argument form.
  return scale * I1LargePolynomial(ax) / (ax * std::sqrt(ax));
}

// Meant for x >= 0; the callers here pass square roots. At x = 0, t is 1 and the coefficients add
// up to 0.999999999. A negative x near -3.05 would bring the denominator to zero.
double ErfcApprox(double x) {
  const double t = 1.0 / (1.0 + 0.3275911 * x);
  const double poly = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  return poly * limited_exp(-x * x);
}

// The response h2 at elapsed time t, zero before the delay td. At t = td the Bessel factor is 0.5,
// so alpha = 2, beta = 0, td = 1 gives 4 * 1 * 0.5 = 2.
double LtraH2(double t, double td, double alpha, double beta) {
  if (alpha == 0 || t < td) return 0;
  const double arg = t == td ? 0.0 : alpha * std::sqrt(t * t - td * td);
  return alpha * alpha * td * BesselI1OverXScaled(arg, -beta * t);
}

double LtraH3Integral(double t, double td, double beta) {
  if (t <= td || beta == 0) return 0;
  // Subtracting e^(-beta*td) makes the integral start from 0 at the delay, in line with the early
  // return above.
  return BesselI0Scaled(beta * std::sqrt(t * t - td * td), -beta * t) - limited_exp(-beta * td);
}

// Already the twice-integrated response in closed form, so LtraRLCCoefficients only takes
// differences of it. It is 0 at t = 0, which NewestPointWeight relies on.
double LtraH1Term(double t, double beta) {
  if (beta == 0) return t;
  if (t == 0) return 0;
  const double arg = beta * t;
  return t * (BesselI1Exp(arg) + BesselI0Exp(arg)) - t;
}

// The same expression as out[1] in LtraRCCoefficients, with k in the place of rclsq. For k = 4 and
// t = 1, e is 1 and the result is about 0.1573 * 3 - 0.3679 * 1.1284 = 0.057.
double LtraRCStepTerm(double t, double k) {
  if (t == 0) return 0;
  const double e = k / (4 * t);
  // From e = 100 on the argument is at least 10 and erfc is below 1e-44, so it is taken as zero.
  const double erfcTerm = e < 100 ? ErfcApprox(std::sqrt(e)) : 0.0;
  return erfcTerm * (k / 2 + t) - limited_exp(-e) * std::sqrt(t * k * kInversePi);
}

// Integral from lo to hi of the straight line through (t1, ya) and (t2, yb). The line from (0, 0)
// to (2, 2), taken from 1 to 2, gives 0.5 * (4 - 1) = 1.5. Coinciding t1 and t2 define no slope
// and give 0.
double LtraIntLinear(double lo, double hi, double ya, double yb, double t1, double t2) {
  const double width = t2 - t1;
  if (width == 0) return 0;
  const double m = (yb - ya) / width;
  return (hi - lo) * ya + 0.5 * m * ((hi - t1) * (hi - t1) - (lo - t1) * (lo - t1));
}

// Double integral of the same kind of line: the inner one runs from other to the outer variable,
// the outer one from lo to hi. A constant 1 with lo = other = 0 and hi = 2 gives 0.5 * 4 = 2.
double LtraIntLinear2(double lo, double hi, double other, double ya, double yb, double t1, double t2) {
  const double width = t2 - t1;
  if (width == 0) return 0;
  const double m = (yb - ya) / width;
  const double a = hi - t1, b = lo - t1, c = other - t1;
  double sum = ya * ((hi - other) * (hi - other) - (lo - other) * (lo - other));
  sum += m * ((a * a * a - b * b * b) / 3.0 - c * c * (hi - lo));
  return sum * 0.5;
}

// The truncation error passes lo for both second and third; then g is 0 and the result is the line
// integrated three times from lo to hi. A constant 1 over 0 to 2 gives 0.5 * 8 / 3, about 1.33.
double LtraIntLinear3(double lo, double hi, double second, double third, double ya, double yb, double t1,
                      double t2) {
  const double width = t2 - t1;
  if (width == 0) return 0;
  const double m = (yb - ya) / width;
  const double a = hi - t1, b = lo - t1, c = second - t1, d = third - t1;
  const double e = hi - third, f = lo - third, g = second - third, h = hi - lo, i = hi - second, j = lo - second;
  double sum = ya * ((e * e * e - f * f * f) / 3 - g * e * h);
  sum += m * (((a * a * a * a - b * b * b * b) * 0.25 - c * c * c * h) / 3 - d * d * 0.5 * (i * i - j * j));
  return sum * 0.5;
}

// Compares the trapezoid area under the outer two points with the sum of the areas through the
// middle one. For (0, 0), (1, 1), (2, 2) these are 2 and 0.5 + 1.5, so the difference is 0.
int LtraStraightLine(double x1, double y1, double x2, double y2, double x3, double y3, double rel, double abs) {
  const double a12 = std::fabs(x2 - x1) * (std::fabs(y1) + std::fabs(y2)) * 0.5;
  const double a23 = std::fabs(x3 - x2) * (std::fabs(y2) + std::fabs(y3)) * 0.5;
  const double a13 = std::fabs(x3 - x1) * (std::fabs(y1) + std::fabs(y3)) * 0.5;
  // The comparison is strict: with both tolerances zero even an exact line returns 0.
  return rel * (a12 + a23) + abs > std::fabs(a13 - a12 - a23) ? 1 : 0;
}

// Weights of the values at t1 and t2 for a value at t; they add up to 1. With t1 = 1, t2 = 3 and t
// = 1.5, f3 is 0.25 and f2 is 0.75. On a return of 1 the outputs are left unset.
int LtraLinearFactors(double t, double t1, double t2, double* f2, double* f3) {
  if (t1 == t2) return 1;
  if (t == t1) {
    *f2 = 1;
    *f3 = 0;
  } else if (t == t2) {
    *f2 = 0;
    *f3 = 1;
  } else {
    *f3 = (t - t1) / (t2 - t1);
    *f2 = 1 - *f3;
  }
  return 0;
}

// Three-point Lagrange weights, which also add up to 1. Points 0, 1, 2 and t = 1.5 give -0.125,
// 0.75 and 0.375. If two of the points coincide it returns 1 and writes nothing.
int LtraQuadraticFactors(double t, double t1, double t2, double t3, double* f1, double* f2, double* f3) {
  if (t1 == t2 || t2 == t3 || t1 == t3) return 1;
  if (t == t1) {
    *f1 = 1, *f2 = 0, *f3 = 0;
  } else if (t == t2) {
    *f1 = 0, *f2 = 1, *f3 = 0;
  } else if (t == t3) {
    *f1 = 0, *f2 = 0, *f3 = 1;
  } else {
    *f1 = (t - t2) * (t - t3) / ((t1 - t2) * (t1 - t3));
    *f2 = (t - t1) * (t - t3) / ((t2 - t1) * (t2 - t3));
    *f3 = (t - t1) * (t - t2) / ((t3 - t1) * (t3 - t2));
  }
  return 0;
}

double LtraInterpolate(const double* model, int kind, const std::vector<double>& h, int i) {
  // An index outside the history reads as 0 rather than past the array.
  const auto at = [&h](int k) { return k >= 0 && static_cast<std::size_t>(k) < h.size() ? h[static_cast<std::size_t>(k)] : 0.0; };
  const double linear = model[kLtraLin2] * at(i) + model[kLtraLin3] * at(i + 1);
  // Interval i lies between points i and i + 1; the first interval has no point before it for a
  // quadratic.
  if (kind == kLtraLinear || i == 0) return linear;
  const double quadratic = model[kLtraQuad1] * at(i - 1) + model[kLtraQuad2] * at(i) + model[kLtraQuad3] * at(i + 1);
  if (kind == kLtraQuadratic) return quadratic;
  // Mixed: the quadratic value unless it overshoots the three points.
  const double high = std::max({at(i - 1), at(i), at(i + 1)}), low = std::min({at(i - 1), at(i), at(i + 1)});
  return quadratic > high || quadratic < low ? linear : quadratic;
}

int LtraRLCCoefficients(double first[3], std::vector<double>* arrays[3], int capacity, double td, double alpha,
                        double beta, double time, const double* tp, int n, double chop, double* aux) {
  // Entries 1 to n are written below, so the arrays need n + 1 places. On this return neither the
  // coefficients nor aux is set.
  if (capacity <= n) return kErrOutOfMemory;
  std::vector<double>& h1 = *arrays[0];
  std::vector<double>& h2 = *arrays[1];
  std::vector<double>& h3 = *arrays[2];
  // The last stored point more than td before the present time.
  int a = 0;
  if (td == 0) {
    a = n;
  } else if (time - td > 0) {
    // With td = 2 and points 0, 1, 2, 3, a present time of 4.5 stops at index 2, which is 2.5
    // back. At time 4 index 2 is exactly 2 back, so a becomes 1.
    int i = n;
    bool exact = false;
    for (; i >= 0; --i) {
      if (time - tp[i] == td) {
        exact = true;
        break;
      }
      if (time - tp[i] > td) break;
    }
    a = exact ? i - 1 : i;
  }
  // Replaces a zero interval length so that the quotients stay finite.
  const auto divisor = [](double d) { return d == 0 ? 1e-12 : d; };

  // The present step of h2 and h3' (from the delay on).
  double h2Lo1 = 0, h2Hi1 = 0, h2Coefficient1 = 0, h3Hi1 = 0, h3Lo1 = 0, h3Coefficient1 = 0;
  double h2Bound = 0, h3Bound = 0;
  const double expBetaTd = limited_exp(-beta * td), alphaSqTd = alpha * alpha * td;
  const auto h2At = [&](double u) {
    if (alpha == 0 || u < td) return 0.0;
    const double arg = u > td ? alpha * std::sqrt(u * u - td * td) : 0.0;
    return alphaSqTd * BesselI1OverXScaled(arg, -beta * u);
  };
  const auto h3At = [&](double u) {
    if (u <= td || beta == 0) return 0.0;
    return BesselI0Scaled(alpha * std::sqrt(u * u - td * td), -beta * u) - expBetaTd;
  };
  // An index of 0 means no delayed part: the first coefficients of h2 and h3' are zero and the
  // loop below skips both responses throughout.
  if (a != 0) {
    const double lo = td, hi = time - tp[a];
    const double d = divisor(hi - lo);
    h2Lo1 = LtraH2(td, td, alpha, beta);
    h2Hi1 = h2At(hi);
    h2Coefficient1 = LtraIntLinear2(lo, hi, lo, h2Lo1, h2Hi1, lo, hi) / d;
    first[1] = h2Coefficient1;
    // History entries are compared with this fraction of the newest coefficient to decide where
    // the convolution may be cut off.
    h2Bound = std::fabs(chop * h2Coefficient1);
    h3Lo1 = 0;
    h3Hi1 = h3At(hi);
    // h3' enters already integrated once, so a single integral suffices here where h2 needs a
    // double one.
    h3Coefficient1 = LtraIntLinear(lo, hi, h3Lo1, h3Hi1, lo, hi) / d;
    first[2] = h3Coefficient1;
    h3Bound = std::fabs(chop * h3Coefficient1);
  } else {
    first[1] = first[2] = 0;
  }

  // The present step of h1'.
  double lo1 = 0, hi1 = time - tp[n];
  double h1Hi1 = LtraH1Term(hi1, beta), h1Lo1 = 0;
  double h1Coefficient1 = h1Hi1 / divisor(hi1);
  first[0] = h1Coefficient1;
  const double h1Bound = std::fabs(chop * h1Coefficient1);

  bool doH1 = true, doH2 = true, doH3 = true;
  // Runs from the newest point to the oldest, so elapsed time grows and the upper limit of one
  // interval becomes the lower limit of the next. Entry 0 is never written.
  for (int i = n; i > 0; --i) {
    const double lo2 = lo1, hi2 = hi1;
    lo1 = hi2;
    hi1 = time - tp[i - 1];
    const double width = divisor(tp[i] - tp[i - 1]);
    const std::size_t k = static_cast<std::size_t>(i);
    if (doH1) {
      const double previousHi = h1Hi1, previousCoefficient = h1Coefficient1;
      h1Lo1 = previousHi;
      h1Hi1 = LtraH1Term(hi1, beta);
      h1Coefficient1 = (h1Hi1 - h1Lo1) / width;
      // A stored point belongs to the two intervals that meet there, so its entry is the
      // difference of their coefficients.
      h1[k] = h1Coefficient1 - previousCoefficient;
      // The entry that meets the bound is kept; the older ones are set to 0 without further Bessel
      // evaluations.
      if (std::fabs(h1[k]) <= h1Bound) doH1 = false;
    } else {
      h1[k] = 0;
    }
    // Entries of h2 and h3 above a are not touched and may hold values from an earlier call, so a
    // caller must start at the index returned in aux.
    if (i > a) continue;
    if (doH2) {
      const double lo2Value = h2Lo1, hi2Value = h2Hi1, previousCoefficient = h2Coefficient1;
      h2Lo1 = hi2Value;
      h2Hi1 = h2At(hi1);
      h2Coefficient1 = LtraIntLinear2(lo1, hi1, lo1, h2Lo1, h2Hi1, lo1, hi1) / width;
      // LtraIntLinear2 starts its inner integral afresh at each lower limit; the single integral
      // of h2 over the previous interval makes up for that restart in the difference.
      h2[k] = h2Coefficient1 - previousCoefficient + LtraIntLinear(lo2, hi2, lo2Value, hi2Value, lo2, hi2);
      if (std::fabs(h2[k]) <= h2Bound) doH2 = false;
    } else {
      h2[k] = 0;
    }
    if (doH3) {
      const double previousHi = h3Hi1, previousCoefficient = h3Coefficient1;
      h3Lo1 = previousHi;
      h3Hi1 = h3At(hi1);
      h3Coefficient1 = LtraIntLinear(lo1, hi1, h3Lo1, h3Hi1, lo1, hi1) / width;
      h3[k] = h3Coefficient1 - previousCoefficient;
      if (std::fabs(h3[k]) <= h3Bound) doH3 = false;
    } else {
      h3[k] = 0;
    }
  }
  *aux = a;
  return 0;
}

int LtraRCCoefficients(double first[3], std::vector<double>* arrays[3], int capacity, double cByR, double rclsq,
                       double time, const double* tp, int n, double chop) {
  // As for the RLC line, indices up to n are written.
  if (capacity <= n) return kErrOutOfMemory;
  const auto divisor = [](double d) { return d == 0 ? 1e-12 : d; };
  const double sqrtRclsq = std::sqrt(rclsq), sqrtCByR = std::sqrt(cByR);
  // The three twice-integrated responses at elapsed time u.
  const auto terms = [&](double u, double out[3]) {
    out[0] = std::sqrt(4 * cByR * u * kInversePi);
    // The other two responses divide by u, so their value at zero is set directly.
    if (u == 0) {
      out[1] = out[2] = 0;
      return;
    }
    const double e = rclsq / (4 * u);
    const double erfcTerm = e < 100 ? ErfcApprox(std::sqrt(e)) : 0.0, x = limited_exp(-e);
    out[1] = (u + rclsq * 0.5) * erfcTerm - std::sqrt(u * rclsq * kInversePi) * x;
    out[2] = sqrtCByR * (2 * std::sqrt(u * kInversePi) * x - sqrtRclsq * erfcTerm);
  };
  // With points 0 and 1 and a present time of 3, the first coefficient is S(2)/2 and entry 1 is
  // S(3) - S(2) - S(2)/2, where S is a value from terms.
  double hi = time - tp[n];
  const double delta = divisor(hi);
  double values[3], coefficients[3], bounds[3];
  terms(hi, values);
  for (int r = 0; r < 3; ++r) {
    coefficients[r] = values[r] / delta;
    first[r] = coefficients[r];
    bounds[r] = std::fabs(coefficients[r] * chop);
  }
  bool active[3] = {true, true, true};
  for (int i = n; i > 0; --i) {
    hi = time - tp[i - 1];
    const double width = divisor(tp[i] - tp[i - 1]);
    double next[3];
    terms(hi, next);
    for (int r = 0; r < 3; ++r) {
      double& entry = (*arrays[r])[static_cast<std::size_t>(i)];
      // Each response is cut off on its own, so one may be zero from here on while the others
      // continue.
      if (!active[r]) {
        entry = 0;
        continue;
      }
      const double coefficient = (next[r] - values[r]) / width;
      entry = coefficient - coefficients[r];
      coefficients[r] = coefficient;
      values[r] = next[r];
      // Strictly below the bound, unlike the RLC case: with chop = 0 nothing is cut off, not even
      // after a zero entry.
      if (std::fabs(entry) < bounds[r]) active[r] = false;
    }
  }
  return 0;
}

}  // namespace orvx
