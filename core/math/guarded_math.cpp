/*
 * Computes powers, reciprocals and logarithms with extreme arguments replaced by fixed limits, and
 * turns uniform random numbers into deviates around a nominal value. The random helpers belong
 * together: gauss_deviate needs a pair inside the unit circle, which is what draw_polar_pair
 * selects.
 */
#include "core/math/guarded_math.h"

#include <cfenv>
#include <cmath>

#include "core/errors/fp_guard.h"

namespace orvx {
namespace {

// Zero tests of this module count a not-a-number as zero.
bool IsZeroOrNan(double x) { return !(x < 0 || x > 0); }

}  // namespace

double safe_pow(double a, double b) {
  // The exponent is tested first, so 0^0 is 1.
  if (IsZeroOrNan(b)) return 1;
  if (IsZeroOrNan(a)) return b >= 0 ? 0 : 1e20;
  if (a >= 0) {
    if (a > 1e20) a = 1e20;
    if (a < 1e-20) a = 1e-20;
  } else {
    if (a < -1e20) a = -1e20;
    if (a > -1e-20) a = -1e-20;
  }
  return std::pow(a, b);
}

double guarded_pow(const double& base, const double& exponent) {
  double a = base;
  double b = exponent;
  if (IsZeroOrNan(b)) return 1;
  if (IsZeroOrNan(a)) return b >= 0 ? 0 : 1e50;
  // Limits the base only for exponents from 2 up: (1e200)^2 is computed as (1e100)^2 = 1e200
  // instead of overflowing.
  if (b >= 2) {
    if (a > 0) {
      if (a > 1e100) a = 1e100;
      if (a < 1e-100) a = 1e-100;
    } else {
      if (a < -1e100) a = -1e100;
      if (a > -1e-100) a = -1e-100;
    }
  }
  if (!InMathGuard()) return std::pow(a, b);

  // Inside the guard an overflow or underflow of the power is replaced by a
  // fixed value and leaves no fault behind; earlier flags are kept as they were.
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  // Cleared so that the flags read after the power belong to it alone.
  std::feclearexcept(FE_ALL_EXCEPT);
  double result = std::pow(a, b);
  int raised = std::fetestexcept(FE_ALL_EXCEPT);
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  if (raised & FE_OVERFLOW) return base < 0 ? -1e100 : 1e100;
  if (raised & FE_UNDERFLOW) return base < 0 ? -1e-100 : 1e-100;
  if (raised & FE_DIVBYZERO) return 1e100;
  if (raised) std::feraiseexcept(raised);  // an invalid operation stays visible to polling
  return result;
}

// Limits x in place but returns its old value: 1e60 becomes 1e50 and 1e60 is returned. Zero and
// NaN pass unchanged.
double clamp_magnitude(double& x) {
  double value = x;
  if (x > 0) {
    if (x > 1e50) x = 1e50;
    if (x < 1e-50) x = 1e-50;
  } else if (x < 0) {
    if (x < -1e50) x = -1e50;
    if (x > -1e-50) x = -1e-50;
  }
  return value;
}

double safe_reciprocal(double x) {
  // The sign is taken before x is replaced, so -1e-60 gives -1e50.
  double sign = x < 0 ? -1.0 : 1.0;
  if (x == 0) return 1e50;
  if (std::fabs(x) < 1e-50) x = sign * 1e-50;
  if (std::fabs(x) > 1e50) x = sign * 1e50;
  return 1 / x;
}

double safe_log(int natural, double x) {
  // The negated test also sends NaN, zero and negative values to the floor, whose log10 is -50.
  if (!(x >= 1e-50)) x = 1e-50;
  return natural ? std::log(x) : std::log10(x);
}

double safe_log10(double x) { return safe_log(0, x); }

double floor_pow10(double x) {
  // The nudge lets a value just below a power of ten count as that power: 999.9999 gives 1000,
  // while 250 gives 100. The sign is dropped, and 0 gives 1e-50.
  x *= 1.000001;
  double a = x == 0 ? -50.0 : std::log10(std::fabs(x));
  a = std::floor(a);
  const double ten = 10.0;
  return guarded_pow(ten, a);
}

double real_acosh(double& x) {
  // The caller's x is changed too: 0.5 becomes 1 and the result is 0.
  if (x < 1) x = 1;
  double v = x + std::sqrt(x * x - 1);
  if (v < 1e-50) v = 1e-50;
  return std::log(v);
}

double uniform_deviate(double nominal, double tolerance, const double& u) {
  return (nominal - tolerance) + 2 * tolerance * u;
}

double gauss_deviate(double nominal, double tolerance, double sigmas, const double& u1, const double& u2) {
  double b = 2 * u1 - 1;
  double c = 2 * u2 - 1;
  double s = b * b + c * c;
  // Polar method with standard deviation tolerance / sigmas; it needs 0 < s < 1. For u1 = 0.75 and
  // u2 = 0.5, b = 0.5 and s = 0.25, so the deviate is 1.665 standard deviations.
  return nominal + (tolerance / sigmas) * b * std::sqrt(-2 * std::log(s) / s);
}

double draw_polar_pair(RandomContext& context, double& u1, double& u2) {
  double s;
  // Repeats until the point lies inside the unit circle, so the number of draws taken from context
  // varies.
  do {
    u1 = NextRandom(context);
    u2 = NextRandom(context);
    s = (2 * u2 - 1) * (2 * u2 - 1) + (2 * u1 - 1) * (2 * u1 - 1);
  } while (s >= 1);
  return s;
}

void reset_fpu() { ClearFPUStatus(); }

}  // namespace orvx
