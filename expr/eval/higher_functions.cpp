/*
 * Computes special functions by series or iteration and enters their handlers in the evaluator's
 * operation table. The handlers read operands from the frame's stack and leave one value with the
 * digital mark cleared. The Bessel series rest on the factorial, harmonic and power helpers, and Y
 * calls J for its logarithmic part. The Legendre polynomials read a coefficient table that a
 * once-flag fills before first use. SERIES, PROD and the Y series draw on the context's loop
 * budget, so nested loops share one allowance.
 */
#include "expr/eval/higher_functions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <mutex>

#include "core/math/guarded_math.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/eval_internal.h"

namespace orvx {
namespace {

constexpr double kTwoOverPi = 0.6366197723675814;
// Euler's constant to full precision (a four-digit value spoils Y from the
// fifth significant digit on).
constexpr double kEulerGamma = 0.5772156649015329;
constexpr int kMaxBesselTerms = 80;

ComplexValue Mul(const ComplexValue& a, const ComplexValue& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
ComplexValue Scale(const ComplexValue& a, double x) { return {a.re * x, a.im * x}; }
ComplexValue PowReal(const ComplexValue& z, double k) {
  ComplexValue r;
  complex_pow_real(r, z, k);
  return r;
}

// Ends the J series when a part of the term nears the limits of a double: above 1e300, or nonzero
// and below 1e-300. An exact 0 must not end it, because for a real argument the imaginary part is
// 0 in every term.
bool TermEnds(const ComplexValue& t) {
  for (double p : {t.re, t.im}) {
    double a = std::fabs(p);
    if (a > 1e300 || (p != 0 && a < 1e-300)) return true;
  }
  return false;
}

// Row n, column j holds the coefficient of x^(n - 2j); order 31 needs j up to 15, hence 16
// columns.
double g_legendre[kLegendreOrders][16];
std::once_flag g_legendreOnce;

}  // namespace

double Factorial(int n) {
  // A table made by the same products in the same order: series loops ask
  // for a factorial at every term.
  static const auto kTable = [] {
    std::array<double, 171> t{};
    double r = 1;
    t[0] = t[1] = 1;
    for (int i = 2; i <= 170; ++i) t[static_cast<size_t>(i)] = r *= i;
    return t;
  }();
  if (n < 0) return 1;
  // 170! is the largest factorial a double can hold, so larger arguments return it instead of
  // infinity.
  return kTable[static_cast<size_t>(std::min(n, 170))];
}

double HarmonicNumber(int n) {
  double s = 0;
  for (int k = 1; k <= n; ++k) s += 1.0 / k;
  return s;
}

// Squares the base once per bit of |n|: for 2^5 the bits 101 multiply in 2 and then 16, giving 32.
// n is widened before the sign change because the lowest int has no positive counterpart.
double IntegerPower(double x, int n) {
  unsigned long long e = n < 0 ? -static_cast<long long>(n) : n;
  double r = 1, b = x;
  while (e) {
    if (e & 1) r *= b;
    b *= b;
    e >>= 1;
  }
  return n < 0 ? 1 / r : r;
}

// Sums (-1)^j z^(2j) / (j! (n+j)! 2^(n+2j)) and multiplies by z^n at the end. n must not be
// negative, since Factorial returns 1 there; OpBessel folds the sign first. For n = 0 and z = 2
// the terms run 1, -1, 0.25, -0.0278 towards J0(2) = 0.2239.
void ComplexBesselJ(ComplexValue& result, int n, const ComplexValue& z, int terms) {
  ComplexValue sum;
  ComplexValue z2 = Mul(z, z);
  ComplexValue z2j{1, 0};
  int last = std::min(terms, kMaxBesselTerms);
  for (int j = 0; j <= last; ++j) {
    double c = ((j & 1) ? -1.0 : 1.0) / (Factorial(j) * Factorial(n + j) * IntegerPower(2, n + 2 * j));
    ComplexValue term = Scale(z2j, c);
    // The ending term is dropped, not added, so an overflowed term cannot spoil the sum.
    if (TermEnds(term)) break;
    sum.re += term.re;
    sum.im += term.im;
    z2j = Mul(z2j, z2);
  }
  result = Mul(PowReal(z, n), sum);
}

// Adds up 2/pi J (ln(z/2) + gamma) and a power series weighted with harmonic numbers, then for n >
// 0 subtracts a finite sum of negative powers. n must not be negative here either.
void ComplexBesselY(ComplexValue& result, int n, const ComplexValue& z, int terms, int64_t* budget) {
  int64_t unbounded = kLoopStepLimit;
  int64_t& steps = budget ? *budget : unbounded;
  ComplexValue j;
  ComplexBesselJ(j, n, z, terms);
  ComplexValue half = Scale(z, 0.5);
  complex_ln(half);
  half.re += kEulerGamma;
  ComplexValue first = Scale(Mul(j, half), kTwoOverPi);

  ComplexValue z2 = Mul(z, z), z2j{1, 0}, s1;
  // H(n + k) and H(k) grow by one term per k: the same sums in the same
  // order as HarmonicNumber, without summing them again at every term.
  double harmonicNK = HarmonicNumber(n), harmonicK = 0;
  for (int k = 0; k <= terms && steps > 0; ++k, --steps) {
    if (k > 0) {
      harmonicNK += 1.0 / (n + k);
      harmonicK += 1.0 / k;
    }
    double sign = ((k - 1) & 1) ? -1.0 : 1.0;  // (-1)^(k - 1)
    double c =
        sign * (harmonicNK + harmonicK) / (Factorial(k) * IntegerPower(2, n + 2 * k) * Factorial(n + k));
    ComplexValue term = Scale(z2j, c);
    s1.re += term.re;
    s1.im += term.im;
    z2j = Mul(z2j, z2);
  }
  ComplexValue second = Scale(Mul(PowReal(z, n), s1), 1 / M_PI);

  ComplexValue r{first.re + second.re, first.im + second.im};
  if (n > 0) {
    ComplexValue s2, z2k{1, 0};
    for (int k = 0; k < n && steps > 0; ++k, --steps) {
      double c = Factorial(n - k - 1) / (Factorial(k) * IntegerPower(2, 2 * k - n));
      s2.re += z2k.re * c;
      s2.im += z2k.im * c;
      z2k = Mul(z2k, z2);
    }
    ComplexValue third = Scale(Mul(PowReal(z, -n), s2), 1 / M_PI);
    r.re -= third.re;
    r.im -= third.im;
  }
  result = r;
}

// Solves w e^w = z in place. With f = w e^w - z, a step subtracts f / (e^w (w + 1) - (w + 2) f /
// (2w + 2)). After 100 steps the last estimate is kept and no error is reported.
void LambertW(ComplexValue& z) {
  // Initial estimate on the principal branch, then Halley steps.
  ComplexValue p{2 * M_E * z.re + 2, 2 * M_E * z.im};
  complex_sqrt(p, ComplexValue(p));
  ComplexValue L{1 + 0.8842 * p.re, 0.8842 * p.im};
  complex_ln(L);
  ComplexValue inner{1 + 0.5106 * p.re, 0.5106 * p.im};
  complex_ln(inner);
  ComplexValue C{1 + 0.9294 * inner.re, 0.9294 * inner.im};
  complex_ln(C);
  ComplexValue num = Mul({2 * L.re - C.re - 1.2133, 2 * L.im - C.im}, {L.re + 2.3436, L.im});
  ComplexValue w;
  complex_quotient(w, num, ComplexValue{L.re + 2.8436, L.im});
  for (int step = 0; step < 100; ++step) {
    ComplexValue E;
    complex_exp(E, w);
    ComplexValue wE = Mul(w, E);
    ComplexValue den = Mul({w.re + 1, w.im}, E);
    ComplexValue ratio{z.re - wE.re, z.im - wE.im};
    // Real and imaginary parts are tested apart. For real z and w the imaginary part of the
    // derivative is 0, so there the residual itself is compared instead of a quotient.
    double rr = den.re != 0 ? ratio.re / den.re : ratio.re;
    double ri = den.im != 0 ? ratio.im / den.im : ratio.im;
    if (std::fabs(rr) < 1e-14 && std::fabs(ri) < 1e-14) break;
    ComplexValue fw{wE.re - z.re, wE.im - z.im};
    ComplexValue corr;
    complex_quotient(corr, Mul({w.re + 2, w.im}, fw), ComplexValue{2 * w.re + 2, 2 * w.im});
    ComplexValue step_den{den.re - corr.re, den.im - corr.im};
    ComplexValue delta;
    complex_quotient(delta, fw, step_den);
    w.re -= delta.re;
    w.im -= delta.im;
  }
  z = w;
}

void InitLegendreTable() {
  std::call_once(g_legendreOnce, [] {
    for (int n = 0; n < kLegendreOrders; ++n) {
      for (int j = 0; j < 16; ++j) g_legendre[n][j] = 0;
      for (int j = 0; j <= n / 2; ++j) {
        // For n = 2 this gives 24 / (4 * 1 * 2 * 2) = 1.5 and -2 / (4 * 1 * 1 * 1) = -0.5, that is
        // 1.5 x^2 - 0.5.
        g_legendre[n][j] = ((j & 1) ? -1.0 : 1.0) * Factorial(2 * n - 2 * j) /
                           (IntegerPower(2, n) * Factorial(j) * Factorial(n - j) * Factorial(n - 2 * j));
      }
    }
  });
}

int LegendreP(ComplexValue& result, int n, const ComplexValue& x) {
  if (n < 0 || n >= kLegendreOrders) return 1;
  InitLegendreTable();
  ComplexValue v{std::clamp(x.re, -10000.0, 10000.0), x.im};
  ComplexValue r;
  for (int j = 0; j <= n / 2; ++j) {
    double c = g_legendre[n][j];
    if (v.im == 0) {
      r.re += c * guarded_pow(v.re, n - 2 * j);
    } else {
      ComplexValue p = PowReal(v, n - 2 * j);
      r.re += c * p.re;
      r.im += c * p.im;
    }
  }
  result = r;
  return 0;
}

void SeriesOrProduct(ComplexValue& result, double* loopVariable, CRPNHeader& header, double start, double end,
                     int branch, int op, int64_t& budget) {
  // Set before the checks, so a missing branch or an empty range yields the empty sum 0 or the
  // empty product 1.
  result = op == kOpProd ? ComplexValue{1, 0} : ComplexValue{0, 0};
  if (branch < 0 || branch >= static_cast<int>(header.branches.size()) || !header.branches[branch]) return;
  CRPNHeader& term = *header.branches[static_cast<size_t>(branch)];
  // Bounds outside the 32-bit range are held at its edges.
  auto toInt = [](double x) {
    if (std::isnan(x)) return 0LL;
    return static_cast<long long>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
  };
  long long first = toInt(start), last = std::min(toInt(end), static_cast<long long>(kLoopStepLimit));
  for (long long i = first; i <= last && budget > 0; ++i, --budget) {
    if (loopVariable) *loopVariable = static_cast<double>(i);
    ComplexValue v;
    if (RPNGetTotal(term, nullptr, &v, nullptr) != 0) break;
    if (op == kOpProd)
      complex_mul(result, v);
    else {
      result.re += v.re;
      result.im += v.im;
    }
  }
}

namespace {

// Bessel J and Y of op 568 (J0) to 573 (YN).
int OpBessel(EvalFrame& f, RPNNode& n) {
  bool withOrder = n.op == 570 || n.op == 573;
  bool isY = n.op >= 571;
  int count = withOrder ? 3 : 1;
  if (f.Available() < count) return 1;
  int k = f.top();
  int order = n.op == 568 || n.op == 571 ? 0 : n.op == 569 || n.op == 572 ? 1 : 0;
  int terms = 10;
  ComplexValue x = f.at(k).value;
  if (withOrder) {
    x = f.at(k - 1).value;
    double t = f.at(k).value.re;
    double o = f.at(k - 2).value.re;
    order = std::isfinite(o) ? static_cast<int>(std::clamp(o, -1e6, 1e6)) : 0;
    terms = std::isfinite(t) ? static_cast<int>(std::clamp(t, -1e6, 1e6)) : -10;
  }
  // J and Y of a negative integer order: (-1)^n times the positive order.
  double sign = (order < 0 && (order & 1)) ? -1 : 1;
  if (order < 0) order = -order;
  ExprStackEntry& r = f.Take(count);
  r.digital = 0;
  // The forms without an order use the library functions for real x. With an order that happens
  // only for a term count of exactly -10; counts of 20 or -5 run the series up to index 20 or 5.
  bool real = x.im == 0 && (!withOrder || terms == -10);
  if (real) {
    double v = x.re;
    // Y has no finite real value at or below 0, so such arguments are evaluated at 1e-15.
    if (isY) v = std::max(v, 1e-15);
    double result;
    if (!withOrder) {
      result = isY ? (order == 0 ? y0(v) : y1(v)) : (order == 0 ? j0(v) : j1(v));
    } else if (order == 0) {
      result = isY ? y0(v) : j0(v);
    } else if (order == 1) {
      result = isY ? y1(v) : j1(v);
    } else {
      result = isY ? yn(order, v) : jn(order, v);
    }
    r.value = {sign * result, 0};
    return 0;
  }
  terms = std::abs(terms);
  ComplexValue result;
  if (isY)
    ComplexBesselY(result, order, x, terms, &f.context.loopBudget);
  else
    ComplexBesselJ(result, order, x, terms);
  r.value = {sign * result.re, sign * result.im};
  return 0;
}

int OpFact(EvalFrame& f, RPNNode&) {
  ExprStackEntry& s = f.at(f.top());
  double x = s.value.re;
  // Whatever lies outside the int range is beyond the cap or below zero.
  int n = std::isnan(x) ? 0 : x >= 171 ? 171 : x < 0 ? -1 : static_cast<int>(x);
  // 4.7 is cut to 4 and gives 24; NaN counts as 0 and gives 1, as do negative values.
  s.value = {Factorial(n), 0};
  s.digital = 0;
  return 0;
}

int OpLegendre(EvalFrame& f, RPNNode&) {
  int k = f.top();
  double order = f.at(k - 1).value.re;
  ComplexValue x = f.at(k).value;
  if (!(order >= 0 && order < kLegendreOrders) || order != std::trunc(order)) {
    f.header.errorText = "PN: the order must be an integer from 0 to 31.";
    return kErrMessageReady;
  }
  ExprStackEntry& r = f.Take(2);
  r.digital = 0;
  return LegendreP(r.value, static_cast<int>(order), x) ? 1 : 0;
}

int OpLambert(EvalFrame& f, RPNNode&) {
  ExprStackEntry& s = f.at(f.top());
  LambertW(s.value);
  s.digital = 0;
  return 0;
}

int OpSeries(EvalFrame& f, RPNNode& n) {
  int k = f.top();
  if (f.Available() < 4) return 1;
  auto* loop = static_cast<double*>(f.at(k - 3).address);
  double start = f.at(k - 2).value.re, end = f.at(k - 1).value.re;
  int64_t branch = f.at(k).index;
  ComplexValue result;
  // An index that does not fit an int becomes -1, which SeriesOrProduct treats as a missing
  // branch.
  SeriesOrProduct(result, loop, f.header, start, end,
                  branch >= 0 && branch <= INT_MAX ? static_cast<int>(branch) : -1, n.op,
                  f.context.loopBudget);
  ExprStackEntry& r = f.Take(4);
  r.value = result;
  // The result reuses the entry that held the loop variable's address, so type and address are
  // reset to those of a value.
  r.type = kExprStackValue;
  r.digital = 0;
  r.address = nullptr;
  return 0;
}

}  // namespace

void RegisterSpecialHandlers(OpHandler* t) {
  for (int op = 568; op <= 573; ++op) t[op] = OpBessel;
  t[kOpFact] = OpFact;
  t[kOpPn] = OpLegendre;
  t[614] = OpLambert;
  t[kOpSeries] = t[kOpProd] = OpSeries;
}

}  // namespace orvx
