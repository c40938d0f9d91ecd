// Scalar functions that keep device, expression and plot evaluations finite.
// Their values at the limits (1e-50, 1e50, 1e-20, 1e20, 1e-100, 1e100, -50)
// are part of their contract; none of them reports or fails.
#pragma once

#include <cmath>

#include "core/math/random.h"

namespace orvx {

// e^x, continued linearly (value and slope) above 300, floored at e^-300.
// Inline: the junction loads call it several times per device per iteration.
inline double limited_exp(double x) {
  if (x > 300) return std::exp(300.0) * ((x + 1) - 300);
  if (x >= -300) return std::exp(x);
  return std::exp(-300.0);
}
// base^exponent, the base clamped to 1e-20..1e20 in magnitude; 0^0 = 1,
// 0^negative = 1e20.
double safe_pow(double base, double exponent);
// base^exponent, the base clamped to 1e-100..1e100 for exponents of 2 and
// more; 0^negative = 1e50. Inside the floating-point guard an overflow gives
// +-1e100 and an underflow +-1e-100 (the sign of the base) instead of a fault.
double guarded_pow(const double& base, const double& exponent);
// Clamps x to 1e-50..1e50 in magnitude (0 stays 0); returns the value x had.
double clamp_magnitude(double& x);
// 1/x with |x| kept within 1e-50..1e50; 1/0 = 1e50.
double safe_reciprocal(double x);
// ln x (natural != 0) or log10 x, x floored at 1e-50.
double safe_log(int natural, double x);
double safe_log10(double x);
// The power of ten at or below |x| (a value a hair below a power counts as
// it); 0 gives 1e-50.
double floor_pow10(double x);
// acosh x; x below 1 is raised to 1 in the caller's variable.
double real_acosh(double& x);

// Random deviates of the expression language. u, u1, u2 lie in 0..1.
double uniform_deviate(double nominal, double tolerance, const double& u);
// Normal deviate by the polar method; tolerance counts as sigmas standard
// deviations. u1, u2 come from draw_polar_pair.
double gauss_deviate(double nominal, double tolerance, double sigmas, const double& u1, const double& u2);
// Draws u1 then u2 until S = (2 u2 - 1)^2 + (2 u1 - 1)^2 < 1; returns S.
double draw_polar_pair(RandomContext& context, double& u1, double& u2);

// Restores the calling thread's default floating-point state (status clear,
// round to nearest); used where code outside the engine may have changed it.
void reset_fpu();

}  // namespace orvx
