/*
 * Does complex arithmetic, level conversions and elementary functions on pairs of doubles, with no
 * state kept between calls. Many functions first ask complex_is_real and then use the plain real
 * formula, writing an imaginary part of exactly 0; other arguments take an exponential or
 * logarithmic form. Trigonometric functions combine e^{iz} and e^{-iz}, hyperbolic ones e^z and
 * e^{-z}, and the inverse ones pass a root or a quotient into complex_ln_snap. Since results often
 * overwrite the input, whatever is still needed from z has to be copied or read first.
 */
#include "core/math/complex_value.h"

#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"

namespace orvx {
namespace {

// Parts of an inverse function's result this small are rounding noise.
double Snap(double v) { return std::fabs(v) < 1e-10 ? 0.0 : v; }

void SnapBoth(ComplexValue& z) {
  z.re = Snap(z.re);
  z.im = Snap(z.im);
}

// A NaN imaginary part counts as real, so it is ignored here instead of spreading into the
// magnitude.
double Magnitude(const ComplexValue& z) {
  return complex_is_real(z) ? std::fabs(z.re) : complex_abs(z.re, z.im);
}

// The zero test matters for signed zeros: atan2(0, -0) would be pi, while a zero value must have
// angle 0.
double Angle(const ComplexValue& z) { return (z.re == 0 && z.im == 0) ? 0.0 : std::atan2(z.im, z.re); }

// a / b through the squared magnitude of b, floored at 1e-50 when exactly 0.
ComplexValue DivideThroughSquare(const ComplexValue& a, const ComplexValue& b) {
  double d = b.re * b.re + b.im * b.im;
  // d is also 0 when both parts of b are so small (around 1e-162) that their squares underflow.
  if (d == 0) d = 1e-50;
  return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

ComplexValue Multiply(const ComplexValue& a, const ComplexValue& b) {
  // complex_mul overwrites its first argument, so it gets a copy; the inverse functions square z
  // this way and still need z afterwards.
  ComplexValue r = a;
  complex_mul(r, b);
  return r;
}

// e^{iz} (first) and e^{-iz} (second) for the trigonometric functions.
void ExpPair(const ComplexValue& z, ComplexValue& p, ComplexValue& q) {
  double x = z.re, y = z.im;
  // On the imaginary axis both exponentials are real. Writing exact zeros here keeps the sine's
  // real part and the cosine's imaginary part at exactly 0.
  if (std::fabs(x) <= 1e-50) {
    p = {limited_exp(-y), 0};
    q = {limited_exp(y), 0};
    return;
  }
  double mp = limited_exp(-y), mq = limited_exp(y);
  p = {mp * std::cos(x), mp * std::sin(x)};
  q = {mq * std::cos(-x), mq * std::sin(-x)};
}

void ComplexSinOf(ComplexValue& z) {
  ComplexValue p, q;
  ExpPair(z, p, q);
  // (p - q) / 2i: dividing by i swaps the two parts and negates the old real one. For z = i, p =
  // 0.368 and q = 2.718, which gives 1.175i.
  z = {(p.im - q.im) / 2, -(p.re - q.re) / 2};
}

void ComplexCosOf(ComplexValue& z) {
  ComplexValue p, q;
  ExpPair(z, p, q);
  z = {(p.re + q.re) / 2, (p.im + q.im) / 2};
}

}  // namespace

void complex_add(ComplexValue& a, const ComplexValue& b) {
  a.re += b.re;
  a.im += b.im;
}

void complex_sub(ComplexValue& a, const ComplexValue& b) {
  a.re -= b.re;
  a.im -= b.im;
}

void complex_mul(ComplexValue& a, const ComplexValue& b) {
  if (complex_is_real(a) && complex_is_real(b)) {
    a = {a.re * b.re, 0};
    return;
  }
  // The whole pair is computed before it is assigned, so a and b may be the same object.
  a = {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}

void complex_quotient(ComplexValue& result, const ComplexValue& num, const ComplexValue& den) {
  if (!complex_is_real(num) || !complex_is_real(den)) {
    double d = den.re * den.re + den.im * den.im;
    if (d == 0) {
      // A zero divisor scales the numerator by 1e50, as on the real path;
      // dividing the zero product by a floored square would give 0.
      result = {num.re * 1e50, num.im * 1e50};
      return;
    }
    // Multiplies by the conjugate of den: (1+2i) / (3+4i) has d = 25 and gives 11/25 + 2/25 i =
    // 0.44 + 0.08i.
    result = {(num.re * den.re + num.im * den.im) / d, (num.im * den.re - num.re * den.im) / d};
    return;
  }
  // 3/0 gives 3e50 and 0/0 gives 0, so the numerator's sign and size survive a zero divisor.
  result = {den.re == 0 ? num.re * 1e50 : num.re / den.re, 0};
}

// Passing a as both result and numerator works because complex_quotient builds each result
// completely before storing it.
void complex_div(ComplexValue& a, const ComplexValue& b) { complex_quotient(a, a, b); }

void complex_scale(ComplexValue& a, double x) {
  a.re *= x;
  a.im *= x;
}

void complex_div_real_to(ComplexValue& result, const ComplexValue& z, double x) {
  if (complex_is_real(z)) {
    result = {z.re / x, 0};
    return;
  }
  double inverse = 1 / x;
  result = {z.re * inverse, z.im * inverse};
}

void complex_div_real(ComplexValue& a, double x) { complex_div_real_to(a, a, x); }

void real_over_complex(ComplexValue& result, double x, const ComplexValue& z) {
  if (!complex_is_real(z)) {
    double d = z.re * z.re + z.im * z.im;
    if (d == 0) d = 1e-50;
    result = {x * z.re / d, -(x * z.im) / d};
    return;
  }
  // A zero z gives 1e50 whatever x is, whereas complex_quotient scales its numerator by 1e50; the
  // two agree for x = 1.
  result = {z.re == 0 ? 1e50 : x / z.re, 0};
}

void complex_reciprocal(ComplexValue& z) {
  if (!complex_is_real(z)) {
    double d = z.re * z.re + z.im * z.im;
    if (d == 0) d = 1e-50;
    z = {z.re / d, -z.im / d};
    return;
  }
  z.re = z.re == 0 ? 1e50 : 1 / z.re;
}

// Takes no real shortcut, unlike complex_mul and complex_quotient. An unknown op leaves result
// untouched, and result may be the same object as a or b.
void complex_apply_op(const ComplexValue& a, char op, const ComplexValue& b, ComplexValue& result) {
  switch (op) {
    case '+':
      result = {a.re + b.re, a.im + b.im};
      break;
    case '-':
      result = {a.re - b.re, a.im - b.im};
      break;
    case '*':
      result = {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
      break;
    case '/': {
      double d = b.re * b.re + b.im * b.im;
      result = {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
      break;
    }
    default:
      break;
  }
}

double complex_abs(double re, double im) {
  if (re == 0) return std::fabs(im);
  if (im == 0) return std::fabs(re);
  double ar = std::fabs(re), ai = std::fabs(im);
  // Factoring out the larger part keeps the squared ratio at or below 1. For 3 and 4, t = 0.75 and
  // the result is 4 * sqrt(1.5625) = 5. The zero tests above keep 0/0 out of the ratio.
  if (ar > ai) {
    double t = im / re;
    return ar * std::sqrt(1 + t * t);
  }
  double t = re / im;
  return ai * std::sqrt(1 + t * t);
}

void complex_set_abs(ComplexValue& result, double re, double im) { result = {complex_abs(re, im), 0}; }

double complex_mag(const ComplexValue& z) { return Magnitude(z); }

double complex_real_or_mag(const ComplexValue& z) {
  return complex_is_real(z) ? z.re : complex_abs(z.re, z.im);
}

double complex_phase(double im, double re) { return (im == 0 && re == 0) ? 0.0 : std::atan2(im, re); }

double complex_phase_deg(const ComplexValue& z) {
  if (z.re == 0 && z.im == 0) return 0;
  return std::atan2(z.im, z.re) * 57.29577951308232;
}

double complex_db(const ComplexValue& z) {
  double m = Magnitude(z);
  // Written as a negated comparison so that NaN is floored too; the floor gives 20 * -50 = -1000
  // dB.
  if (!(m >= 1e-50)) m = 1e-50;
  return 20 * std::log10(m);
}

void complex_dbm(ComplexValue& result, const ComplexValue& z) {
  // The factor 1000 turns watts into milliwatts, and 0.4343 below is 1/ln 10: 1 W becomes 10 *
  // log10(1000) = 30. Zero power goes through the -1e50 that complex_ln returns for 0.
  ComplexValue w{1000 * std::sqrt(z.re * z.re + z.im * z.im), 0};
  complex_ln(w);
  result = {10 * 0.43429448190325176 * w.re, 0};
}

void reflection_to_impedance(ComplexValue& result, const ComplexValue& g) {
  double d = (1 - g.re) * (1 - g.re) + g.im * g.im;
  if (d == 0) {
    // g = 1 is an open circuit: a large impedance, not the zero that the
    // floored denominator would give.
    result = {1e20, 0};
    return;
  }
  // This is (1 + g) / (1 - g) expanded through the conjugate: g = 0.5 has d = 0.25 and gives 0.75
  // / 0.25 = 3. impedance_to_reflection is the inverse and maps 3 to 8/16 = 0.5.
  result = {(1 - g.re * g.re - g.im * g.im) / d, 2 * g.im / d};
}

void impedance_to_reflection(ComplexValue& result, const ComplexValue& z) {
  double d = (z.re + 1) * (z.re + 1) + z.im * z.im;
  if (d == 0) d = 1e-20;
  result = {(z.re * z.re - 1 + z.im * z.im) / d, 2 * z.im / d};
}

void complex_exp(ComplexValue& result, const ComplexValue& z) {
  double m = limited_exp(z.re);
  // A negligible angle leaves an imaginary part of exactly 0, so the result still counts as real
  // in later calls.
  if (std::fabs(z.im) > 1e-50)
    result = {m * std::cos(z.im), m * std::sin(z.im)};
  else
    result = {m, 0};
}

void complex_ln(ComplexValue& z) {
  // Only positive reals take the shortcut. A negative real needs the angle from atan2 below:
  // ln(-1) is pi i when the zero imaginary part is +0.
  if (complex_is_real(z) && z.re > 0) {
    z = {std::log(z.re), 0};
    return;
  }
  double a = Magnitude(z);
  if (a != 0)
    z = {std::log(a), std::atan2(z.im, z.re)};
  else
    z = {-1e50, 0};
}

// Floors the magnitude at 1e-50, so ln 0 is about -115.1 here, not the -1e50 of complex_ln.
void complex_ln_snap(ComplexValue& z) {
  double a = Magnitude(z);
  z = {Snap(std::log(std::max(a, 1e-50))), Snap(Angle(z))};
}

// Halves the logarithm and exponentiates it. Halving an angle within +-pi keeps it within +-pi/2,
// which selects the root whose real part is not negative. The sign of a zero imaginary part
// decides between +i and -i for a negative real z.
void complex_sqrt_snap(ComplexValue& z) {
  double b = Snap(0.5 * std::log(std::max(Magnitude(z), 1e-50)));
  double c = Snap(0.5 * Angle(z));
  complex_exp(z, ComplexValue{b, c});
}

void complex_sqrt(ComplexValue& result, const ComplexValue& z) {
  if (complex_is_real(z)) {
    // A negative real gives an exact point on the positive imaginary axis: sqrt(-4) is 2i,
    // whatever the sign of its zero imaginary part.
    result = z.re >= 0 ? ComplexValue{std::sqrt(z.re), 0} : ComplexValue{0, std::sqrt(-z.re)};
    return;
  }
  double m = limited_exp(0.5 * std::log(std::max(complex_abs(z.re, z.im), 1e-50)));
  double c = 0.5 * std::atan2(z.im, z.re);
  result = std::fabs(c) <= 1e-50 ? ComplexValue{m, 0} : ComplexValue{m * std::cos(c), m * std::sin(c)};
}

void complex_pow(ComplexValue& result, const ComplexValue& base, const ComplexValue& w) {
  double c = std::log(std::max(Magnitude(base), 1e-50));
  double e = Angle(base);
  double u, v;
  // A positive real base with a real exponent gets an angle of exactly 0 and so a real result.
  if (e == 0 && w.im == 0) {
    u = w.re * c;
    v = 0;
  } else {
    // u + iv is w * ln(base). For base i and w = 2, c = 0 and e = pi/2, so u = 0, v = pi and the
    // result is -1.
    u = w.re * c - w.im * e;
    v = w.re * e + w.im * c;
  }
  double m = limited_exp(u);
  result = std::fabs(v) <= 1e-50 ? ComplexValue{m, 0} : ComplexValue{m * std::cos(v), m * std::sin(v)};
}

void complex_pow_real(ComplexValue& result, const ComplexValue& base, double x) {
  if (complex_is_real(base)) {
    // A real base keeps a real result through guarded_pow, while complex_pow turns a negative real
    // base through its angle.
    result = {guarded_pow(base.re, x), 0};
    return;
  }
  double m = limited_exp(x * std::log(std::max(complex_abs(base.re, base.im), 1e-50)));
  double v = x * std::atan2(base.im, base.re);
  result = std::fabs(v) <= 1e-50 ? ComplexValue{m, 0} : ComplexValue{m * std::cos(v), m * std::sin(v)};
}

void complex_sin(ComplexValue& z) {
  if (complex_is_real(z)) {
    double x = z.re;
    if (x > 1e8) x = 1e8;  // larger arguments have lost every digit of their phase
    // Near 0 the result is 1e-50 rather than 0, which leaves a nonzero divisor for a caller that
    // divides by it.
    z = {std::fabs(x) <= 1e-50 ? 1e-50 : std::sin(x), 0};
    return;
  }
  ComplexSinOf(z);
}

void complex_cos(ComplexValue& z) {
  if (complex_is_real(z)) {
    z = {std::fabs(z.re) <= 1e-50 ? 1.0 : std::cos(z.re), 0};
    return;
  }
  ComplexCosOf(z);
}

void complex_tan(ComplexValue& z) {
  if (complex_is_real(z)) {
    z = {std::tan(z.re), 0};
    return;
  }
  // Sine and cosine each work in place, so each needs its own copy of z.
  ComplexValue s = z, c = z;
  complex_sin(s);
  complex_cos(c);
  complex_quotient(z, s, c);
}

void complex_cot(ComplexValue& z) {
  if (complex_is_real(z)) {
    // safe_reciprocal replaces the pole: tan 0 = 0 gives 1e50.
    z = {safe_reciprocal(std::tan(z.re)), 0};
    return;
  }
  ComplexValue s = z, c = z, q;
  complex_sin(s);
  complex_cos(c);
  complex_quotient(q, s, c);
  real_over_complex(z, 1, q);
}

void complex_sec(ComplexValue& z) {
  if (complex_is_real(z)) {
    z = {safe_reciprocal(std::cos(z.re)), 0};
    return;
  }
  ComplexValue c = z;
  complex_cos(c);
  real_over_complex(z, 1, c);
}

void complex_csc(ComplexValue& z) {
  if (complex_is_real(z)) {
    z = {safe_reciprocal(std::sin(z.re)), 0};
    return;
  }
  ComplexValue s = z;
  complex_sin(s);
  real_over_complex(z, 1, s);
}

void complex_hyperbolic(ComplexValue& z, int which) {
  double x = z.re, y = z.im;
  double me = limited_exp(x), mf = limited_exp(-x);
  ComplexValue e{me, 0}, f{mf, 0};
  if (std::fabs(y) > 1e-50) {
    e = {me * std::cos(y), me * std::sin(y)};
    f = {mf * std::cos(-y), mf * std::sin(-y)};
  }
  // Both functions are formed before z is written, because tanh and coth need the two together. An
  // unknown opcode leaves z unchanged.
  ComplexValue sh{(e.re - f.re) / 2, (e.im - f.im) / 2};
  ComplexValue ch{(e.re + f.re) / 2, (e.im + f.im) / 2};
  switch (which) {
    case kOpSinh:
      z = sh;
      break;
    case kOpCosh:
      z = ch;
      break;
    case kOpTanh:
      z = DivideThroughSquare(sh, ch);
      break;
    case kOpCoth:
      z = DivideThroughSquare(ch, sh);
      break;
    default:
      break;
  }
}

void complex_sinh(ComplexValue& z) {
  if (complex_is_real(z)) {
    // The clamp keeps the result representable: sinh 500 is about 7e216, while arguments above
    // roughly 710 overflow a double.
    z = {std::sinh(std::clamp(z.re, -500.0, 500.0)), 0};
    return;
  }
  complex_hyperbolic(z, kOpSinh);
}

void complex_cosh(ComplexValue& z) {
  if (complex_is_real(z)) {
    z = {std::cosh(std::clamp(z.re, -500.0, 500.0)), 0};
    return;
  }
  complex_hyperbolic(z, kOpCosh);
}

void complex_tanh(ComplexValue& z) {
  if (complex_is_real(z)) {
    z = {std::tanh(z.re), 0};
    return;
  }
  complex_hyperbolic(z, kOpTanh);
}

void complex_coth(ComplexValue& z) { complex_hyperbolic(z, kOpCoth); }

void complex_sech(ComplexValue& z) {
  complex_cosh(z);
  complex_reciprocal(z);
}

void complex_csch(ComplexValue& z) {
  complex_sinh(z);
  // csch 0 becomes 1e50, since sinh 0 is 0 and the reciprocal replaces the division.
  complex_reciprocal(z);
}

void complex_asin(ComplexValue& z) {
  // -i ln(i z + sqrt(1 - z^2)). A zero imaginary part of 1 - z^2 is taken
  // as +0, so real arguments beyond +-1 land where the formula puts them
  // (asin 2 = pi/2 - 1.317i), whatever the sign of zero they came with.
  ComplexValue s = Multiply(z, z);
  // Subtracting from 0.0 never leaves -0 here, which plain negation could. For z = 2, s = -3 with
  // angle pi, so its root is 1.732i and l is 3.732i. With -0 the angle would be -pi, l would be
  // 0.268i and the result's imaginary part would change sign.
  s = {1 - s.re, 0.0 - s.im};
  complex_sqrt_snap(s);
  ComplexValue l{-z.im + s.re, z.re + s.im};
  complex_ln_snap(l);
  // Multiplying by -i swaps the parts of the logarithm and negates the old real one.
  z = {l.im, -l.re};
}

void complex_acos(ComplexValue& z) {
  // -i ln(z + i sqrt(1 - z^2)), 1 - z^2 as in complex_asin.
  ComplexValue s = Multiply(z, z);
  s = {1 - s.re, 0.0 - s.im};
  complex_sqrt_snap(s);
  ComplexValue l{z.re - s.im, z.im + s.re};
  complex_ln_snap(l);
  z = {l.im, -l.re};
  // Both parts were already snapped by complex_ln_snap; this turns the -0 left by negating a zero
  // into +0.
  SnapBoth(z);
}

void complex_atan_core(ComplexValue& z, int which) {
  // Read now because z is overwritten before the branch side is chosen. For atanh 2 the quotient
  // is -3, its logarithm 1.099 + 3.142i, and the result 0.549 - 1.571i.
  bool real_from_one = complex_is_real(z) && z.re >= 1;
  ComplexValue q;
  if (which == kOpAtan)
    q = DivideThroughSquare({z.re, 1 + z.im}, {-z.re, 1 - z.im});  // (i + z) / (i - z)
  else
    q = DivideThroughSquare({1 + z.re, z.im}, {1 - z.re, -z.im});  // (1 + z) / (1 - z)
  complex_ln_snap(q);
  if (which == kOpAtan) {
    // Multiplies the logarithm by i/2. For atan 1 the quotient is -i, its logarithm -i pi/2, and
    // the result pi/4.
    z = {-q.im / 2, q.re / 2};
    return;
  }
  z = {q.re / 2, q.im / 2};
  // Real arguments from 1 up take the lower side of the branch cut.
  if (real_from_one) z.im = -std::fabs(z.im);
}

void complex_atan(ComplexValue& z) { complex_atan_core(z, kOpAtan); }
void complex_atanh(ComplexValue& z) { complex_atan_core(z, kOpAtanh); }

void complex_asinh_acosh(ComplexValue& z, int which) {
  // ln(z + sqrt(z^2 + 1)) or ln(z + sqrt(z^2 - 1))
  bool negative_im = z.im < 0;
  ComplexValue s = Multiply(z, z);
  s.re += which == kOpAsinh ? 1 : -1;
  complex_sqrt_snap(s);
  ComplexValue w{z.re + s.re, z.im + s.im};
  complex_ln_snap(w);
  if (which == kOpAcosh) {
    // Selects the acosh value with a nonnegative real part and the imaginary sign of the original
    // z. For z = -2 the sum is -0.268, its logarithm -1.317 + 3.142i, and the result 1.317 +
    // 3.142i.
    w.re = std::fabs(w.re);
    w.im = negative_im ? -std::fabs(w.im) : std::fabs(w.im);
  }
  z = w;
  SnapBoth(z);
}

void complex_asinh(ComplexValue& z) { complex_asinh_acosh(z, kOpAsinh); }
void complex_acosh(ComplexValue& z) { complex_asinh_acosh(z, kOpAcosh); }

void complex_acot(ComplexValue& z) {
  // For z = 0 the reciprocal is 1e50, whose arctangent comes out as pi/2.
  complex_reciprocal(z);
  complex_atan(z);
}

void complex_asec(ComplexValue& z) {
  complex_reciprocal(z);
  complex_acos(z);
}

void complex_acsc(ComplexValue& z) {
  complex_reciprocal(z);
  complex_asin(z);
}

void complex_acoth(ComplexValue& z) {
  complex_reciprocal(z);
  complex_atanh(z);
}

void complex_asech(ComplexValue& z) {
  complex_reciprocal(z);
  complex_acosh(z);
}

void complex_acsch(ComplexValue& z) {
  // Must be tested before the reciprocal overwrites z. For z = 0.5i the reciprocal is -2i and
  // asinh gives 1.317 - 1.571i; the flip selects -1.317 - 1.571i, whose csch is also 0.5i.
  bool zero_real = z.re == 0;
  complex_reciprocal(z);
  complex_asinh(z);
  if (zero_real) z.re = -z.re;
}

}  // namespace orvx
