// Operators and built-in functions of the expression language: arithmetic in
// real and complex mode, comparisons, logic in numeric, logic-level and
// digital form, selection, elementary and rounding functions, random
// tolerances, and the calls into plot data, definitions and branches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/math/complex_value.h"
#include "core/math/guarded_math.h"
#include "core/numbers/evaluate_text.h"
#include "expr/analysis_type.h"
#include "expr/eval/digital_expressions.h"
#include "expr/eval/eval_internal.h"
#include "expr/eval/run_services.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

constexpr double kDegree = 0.017453292519943295;  // pi / 180
// Turns a natural logarithm into a base-10 one: ln 100 = 4.60517 times this gives 2.
constexpr double kLog10e = 0.43429448190325176;

bool BothReal(const ComplexValue& a, const ComplexValue& b) { return a.im == 0 && b.im == 0; }
// In real mode imaginary parts are ignored even when they are not zero. In complex mode two purely
// real operands still take the real path, with its own treatment of a zero divisor.
bool ComplexCase(const EvalFrame& f, const ComplexValue& a, const ComplexValue& b) {
  return f.complexMode && !BothReal(a, b);
}
double Mag(const ComplexValue& z) { return complex_abs(z.re, z.im); }

// Left operand slot of a binary operator; b receives the right operand.
ExprStackEntry& Binary(EvalFrame& f, ComplexValue& b) {
  // Copied by value before the pop, because callers overwrite the result slot while they still
  // need b.
  b = f.at(f.top()).value;
  return f.Take(2);
}

// Multiplies by the conjugate of b and divides by its squared magnitude. (1+2i)/(3+4i) has d = 25
// and gives 11/25 = 0.44 and (6-4)/25 = 0.08.
ComplexValue Quotient(const ComplexValue& a, const ComplexValue& b) {
  double d = b.re * b.re + b.im * b.im;
  // With b zero both numerators are 0 for a finite a, so the quotient comes out as 0 instead of
  // NaN. The real path in OpDivide gives a huge value there.
  if (d == 0) d = 1e-50;
  return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// --- arithmetic ---------------------------------------------------------

int OpAddSub(EvalFrame& f, RPNNode& n) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  // Opcode 112 adds; 113, the other one registered for this handler, subtracts by the sign.
  double sign = n.op == 112 ? 1 : -1;
  if (ComplexCase(f, a.value, b)) a.value.im += sign * b.im;
  a.value.re += sign * b.re;
  // The sum is an analog number. Later ^, & and | look at this flag on both operands to decide
  // whether to use the digital tables.
  a.digital = 0;
  return 0;
}

int OpMultiply(EvalFrame& f, RPNNode&) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  if (ComplexCase(f, a.value, b)) {
    complex_mul(a.value, b);
  } else {
    a.value.re *= b.re;
    if (f.complexMode) a.value.im = 0;
  }
  a.digital = 0;
  return 0;
}

// The divisions leave an analog result; in a state pass it stands at 1
// whatever the operands are (true when the division is done with).
bool DivisionInStatePass(EvalFrame& f, ExprStackEntry& a) {
  a.digital = 0;
  // Callers return at once on true, so in a state pass a zero divisor neither sets divByZero nor
  // makes OpMod fail.
  if (!f.InStatePass()) return false;
  a.value = {1, 0};
  return true;
}

int OpDivide(EvalFrame& f, RPNNode&) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  if (DivisionInStatePass(f, a)) return 0;
  if (ComplexCase(f, a.value, b)) {
    a.value = Quotient(a.value, b);
  } else {
    // A zero divisor yields a large finite value that keeps the sign, and the flag records that it
    // happened: 3/0 gives 3e50, -2/0 gives -2e50 and 0/0 gives 0.
    if (b.re == 0) {
      a.value.re *= 1e50;
      f.header.divByZero = 1;
    } else {
      a.value.re /= b.re;
    }
    if (f.complexMode) a.value.im = 0;
  }
  return 0;
}

int OpSafeDivide(EvalFrame& f, RPNNode&) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  if (DivisionInStatePass(f, a)) return 0;
  // A zero divisor gives plain 0 here and leaves divByZero alone, unlike OpDivide. Other cases use
  // the complex quotient whatever the mode, which for real operands is the ordinary one.
  if (b.re == 0 && b.im == 0)
    a.value = {0, 0};
  else
    a.value = Quotient(a.value, b);
  return 0;
}

int OpNegate(EvalFrame& f, RPNNode&) {
  ComplexValue& z = f.at(f.top()).value;
  z.re = -z.re;
  // A zero imaginary part is skipped so that it does not become -0, which functions of the atan2
  // kind tell apart from +0.
  if (z.im != 0) z.im = -z.im;
  return 0;
}

// An integer that ToInt32 rejects counts as a non-integer here, so Power sends a negative base
// with such an exponent to the complex power.
bool IsInt32Integer(double x) {
  int i;
  return ToInt32(x, i) && x == std::trunc(x);
}

// a^b: the complex power when asked for or when a negative base meets a
// non-integer exponent, else the guarded real power.
void Power(EvalFrame& f, ComplexValue& a, const ComplexValue& b, bool complexCase, bool turnsModeOn) {
  // (-2)^3 stays real and gives -8, while (-8)^0.5 has no real value and goes to complex_pow even
  // when the caller did not ask for the complex case.
  if (complexCase || (a.re < 0 && !IsInt32Integer(b.re))) {
    ComplexValue r;
    complex_pow(r, a, b);
    a = r;
    // Switching the mode on in the middle of an evaluation makes the operators that follow keep
    // this imaginary part. OpPow asks for that, OpCaret does not.
    if (a.im != 0 && turnsModeOn) f.complexMode = true;
  } else {
    // The real power uses the real parts alone and clears the imaginary part.
    a = {guarded_pow(a.re, b.re), 0};
  }
}

int OpPow(EvalFrame& f, RPNNode&) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  Power(f, a.value, b, ComplexCase(f, a.value, b), true);
  a.digital = 0;
  return 0;
}

// One opcode with two meanings: exclusive or when both operands are digital, otherwise a power.
// The flags are read before anything is popped, and one analog operand is enough to select the
// power.
int OpCaret(EvalFrame& f, RPNNode&) {
  ExprStackEntry& right = f.at(f.top());
  ExprStackEntry& left = f.at(f.top() - 1);
  if (left.digital && right.digital) {
    int s = kDigitalXor[DigitalState(left.value.re)][DigitalState(right.value.re)];
    // The result lands in the left operand's slot, whose digital flag is already set, so the flag
    // needs no write.
    f.Take(2).value = {DigitalValue(s), 0};
    return 0;
  }
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  // Complex operands select the complex power whatever the mode is, whereas OpPow asks
  // ComplexCase, which also looks at the mode.
  Power(f, a.value, b, !BothReal(a.value, b), false);
  a.digital = 0;
  return 0;
}

int OpPwr(EvalFrame& f, RPNNode& n) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  double x = a.value.re;
  // Opcode 169 raises the magnitude, 170 raises the magnitude and puts the sign of x back. For x =
  // -2 and exponent 2 they give 4 and -4. Imaginary parts are ignored.
  if (n.op == 169)
    a.value = {guarded_pow(std::fabs(x), b.re), 0};
  else
    // The library power reports its range errors as the run time's hook does.
    a.value = {x > 0 ? MathLibraryCall("pow", std::pow, x, b.re) : -guarded_pow(-x, b.re), 0};
  a.digital = 0;
  return 0;
}

int OpMod(EvalFrame& f, RPNNode&) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  if (DivisionInStatePass(f, a)) return 0;
  // A zero divisor is an error here, not a large value as in OpDivide and OpDiv.
  if (b.re == 0) return kErrFpInvalid;
  // The remainder takes the sign of the dividend: -7 and 3 give -1.
  a.value = {MathLibraryCall("fmod", std::fmod, a.value.re, b.re), 0};
  return 0;
}

// Real division cut off toward zero: -7 and 2 give -3.5 and then -3. The bound on the cast matters
// because converting a double outside the 64-bit range is undefined; NaN fails the test too and
// passes through.
int OpDiv(EvalFrame& f, RPNNode&) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  if (DivisionInStatePass(f, a)) return 0;
  double q;
  if (b.re == 0) {
    q = a.value.re * 1e50;
    f.header.divByZero = 1;
  } else {
    q = a.value.re / b.re;
  }
  // Quotients beyond the 64-bit range have no fraction left and pass as they are.
  if (std::fabs(q) < 9.2e18) q = static_cast<double>(static_cast<int64_t>(q));
  a.value = {q, 0};
  return 0;
}

// --- comparison and logic -----------------------------------------------

bool Compare(int which, const ComplexValue& a, const ComplexValue& b) {
  double x = a.re, y = b.re;
  // One complex operand switches both sides to magnitudes, so signs are lost: 3+4i equals 5, and
  // -6 against 3+4i is compared as 6 against 5.
  if (!BothReal(a, b)) {
    x = Mag(a);
    y = Mag(b);
  }
  switch (which) {
    case 0:
      return x < y;
    case 1:
      return x > y;
    case 2:
      return x >= y;
    case 3:
      return x <= y;
    case 4:
      return x != y;
    default:
      return x == y;
  }
}

int OpCompare(EvalFrame& f, RPNNode& n) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  // Two opcode runs share one numbering: 103 to 108 map to 0 to 5 and 608 to 611 to 0 to 3, so 105
  // and 610 both mean >=.
  int which = n.op >= 608 ? n.op - 608 : n.op - 103;
  bool r = Compare(which, a.value, b);
  // The configured logic levels apply to the ordering comparisons 103 to 106. Equality and
  // inequality (107 and 108) and the run from 608 give 1 or 0 even when logic levels are on.
  bool levels = f.logicLevels && n.op <= 106;
  a.value = {levels ? (r ? f.trueLevel : f.falseLevel) : (r ? 1.0 : 0.0), 0};
  a.digital = 0;
  return 0;
}

bool Truth(const ComplexValue& z, bool byMagnitude) { return byMagnitude ? Mag(z) != 0 : IsTrue(z); }

int OpLogic(EvalFrame& f, RPNNode& n) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  // As in Compare, one complex operand puts both sides on the magnitude test.
  bool byMag = !BothReal(a.value, b);
  bool x = Truth(a.value, byMag), y = Truth(b, byMag);
  bool r = false;
  switch (n.op) {
    case 100:
      r = x && y;
      break;
    case 101:
      r = x || y;
      break;
    case 102:
      // On truth values inequality is exclusive or: 2 and 3 both count as true and give 0.
      r = x != y;
      break;
    case 125:
      r = !(x && y);
      break;
    case 126:
      r = !(x || y);
      break;
  }
  a.value = {r ? 1.0 : 0.0, 0};
  a.digital = 0;
  return 0;
}

int OpNot(EvalFrame& f, RPNNode&) {
  ExprStackEntry& a = f.at(f.top());
  a.value.re = a.value.re == 0 ? 1 : 0;
  a.digital = 0;
  return 0;
}

int OpTilde(EvalFrame& f, RPNNode&) {
  ExprStackEntry& a = f.at(f.top());
  // Three forms of negation, tried in this order: the digital table, the logic levels, then plain
  // zero and non-zero. The digital flag stays as it was, so a negated digital value can go on
  // through the digital tables.
  if (a.digital) {
    a.value = {DigitalValue(kDigitalNot[DigitalState(a.value.re)]), 0};
  } else if (f.logicLevels) {
    // A value exactly at the threshold counts as low, as it does in OpBitAndOr and OpIf.
    a.value.re = a.value.re > f.threshold ? f.falseLevel : f.trueLevel;
  } else {
    a.value.re = a.value.re == 0 ? 1 : 0;
  }
  return 0;
}

int OpBitAndOr(EvalFrame& f, RPNNode& n) {
  ExprStackEntry& right = f.at(f.top());
  ExprStackEntry& left = f.at(f.top() - 1);
  bool isAnd = n.op == 115;
  // The tables need both operands digital. With one analog operand both go on as numbers, through
  // the threshold or the truth test.
  if (left.digital && right.digital) {
    const auto& table = isAnd ? kDigitalAnd : kDigitalOr;
    int s = table[DigitalState(left.value.re)][DigitalState(right.value.re)];
    f.Take(2).value = {DigitalValue(s), 0};
    return 0;
  }
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  double result;
  if (f.logicLevels) {
    double x = a.value.re, y = b.re;
    if (!BothReal(a.value, b)) {
      x = Mag(a.value);
      y = Mag(b);
    }
    bool hx = x > f.threshold, hy = y > f.threshold;
    result = (isAnd ? (hx && hy) : (hx || hy)) ? f.trueLevel : f.falseLevel;
  } else {
    bool x = IsTrue(a.value), y = IsTrue(b);
    result = (isAnd ? (x && y) : (x || y)) ? 1 : 0;
  }
  a.value.re = result;
  a.digital = 0;
  return 0;
}

int OpDifa(EvalFrame& f, RPNNode&) {
  int k = f.top();
  // Copied out first, since the result is written over one of these operand slots.
  const ComplexValue a = f.at(k - 2).value, b = f.at(k - 1).value;
  double tol = f.at(k).value.re;
  // Complex operands differ by their magnitudes alone, so 3+4i and 5 have difference 0. The result
  // is 1 when the difference exceeds the tolerance: 5 and 4.9 with tolerance 0.2 give 0.
  double d = BothReal(a, b) ? std::fabs(a.re - b.re) : std::fabs(Mag(a) - Mag(b));
  ExprStackEntry& r = f.Take(3);
  r.value = {d > tol ? 1.0 : 0.0, 0};
  r.digital = 0;
  return 0;
}

// The low three bits of a value's integer part (0 for values no integer
// type holds).
int LowBits(double x) { return std::fabs(x) < 9.2e18 ? static_cast<int>(static_cast<int64_t>(x) & 7) : 0; }
// The range test comes before the cast for the same reason as in LowBits. NaN and oversized values
// count as unmarked.
bool HasMarker(double x) { return std::fabs(x) < 9.2e18 && (static_cast<int64_t>(x) & kDigitalMarker) != 0; }

int OpDifd(EvalFrame& f, RPNNode&) {
  int k = f.top();
  double a = f.at(k - 2).value.re, b = f.at(k - 1).value.re;
  int sa = LowBits(a), sb = LowBits(b);
  // Equal low bits match. Low bits of 5 also match any value that does not carry the marker, in
  // either direction.
  bool same = sa == sb || (sa == 5 && !HasMarker(b)) || (sb == 5 && !HasMarker(a));
  ExprStackEntry& r = f.Take(3);
  r.value = {same ? 504.0 : 507.0, 0};
  // Flagged digital so that a following &, |, ^ or ~ can use the digital tables on it.
  r.digital = 1;
  return 0;
}

int OpBin(EvalFrame& f, RPNNode&) {
  int k = f.top();
  int count = 0;
  // The count lies on top and the digits below it, so at most Available() - 1 digits can exist.
  // The check keeps the loop and the pop inside the stack.
  if (!ToInt32(f.at(k).value.re, count) || count < 0 || count > f.Available() - 1) return 1;
  double value = 0;
  // The digit pushed first is the most significant, and any non-zero low bits count as 1. Digits
  // 1, 0, 1 run through 1, 2 and 5; a count of 0 gives 0.
  for (int i = k - count; i < k; ++i) value = value * 2 + (LowBits(f.at(i).value.re) != 0 ? 1 : 0);
  ExprStackEntry& r = f.Take(count + 1);
  r.value = {value, 0};
  r.digital = 0;
  return 0;
}

// --- selection ------------------------------------------------------------

int OpIf(EvalFrame& f, RPNNode&) {
  // Both alternatives have been evaluated by now and lie on the stack; this step merely picks one.
  int k = f.top();
  const ExprStackEntry& c = f.at(k - 2);
  bool cond = f.logicLevels ? c.value.re > f.threshold : IsTrue(c.value);
  // The whole entry is copied, not just the value, so the type, index and digital flag of the
  // chosen alternative survive the pop.
  ExprStackEntry chosen = cond ? f.at(k - 1) : f.at(k);
  f.Take(3) = chosen;
  return 0;
}

int OpMinMax(EvalFrame& f, RPNNode& n) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  // Real and imaginary parts are chosen independently, so the result may be neither operand: the
  // minimum of 1+5i and 2+3i is 1+3i.
  if (n.op == 163)
    a.value = {std::min(a.value.re, b.re), std::min(a.value.im, b.im)};
  else
    a.value = {std::max(a.value.re, b.re), std::max(a.value.im, b.im)};
  a.digital = 0;
  return 0;
}

int OpLimit(EvalFrame& f, RPNNode&) {
  int k = f.top();
  ComplexValue x = f.at(k - 2).value, a = f.at(k - 1).value, b = f.at(k).value;
  // The two bounds may come in either order. Sorting them is also required by std::clamp below,
  // which is undefined for a lower bound above the upper one.
  double lo = std::min(a.re, b.re), hi = std::max(a.re, b.re);
  // The half width of the rounded corners follows the bound nearer to zero: bounds -5 and 10 with
  // a fraction of 0.1 give w = 0.5. A bound of 0 makes w zero and leaves the hard clamp.
  double w = f.header.smoothLimit ? f.header.smoothFraction * std::min(std::fabs(lo), std::fabs(hi)) : 0;
  ExprStackEntry& r = f.Take(3);
  r.digital = 0;
  if (w != 0 && x.re >= lo - w && x.re <= hi + w) {
    // Quadratic Bezier corners of width 2w round the bends of the clamp.
    double v = x.re;
    // The curve starts at lo where x = lo - w and meets the straight line at x = lo + w. At x = lo
    // it gives lo + w/4, so for lo = -5 and w = 0.5 the value is -4.875.
    if (x.re <= lo + w) {
      double t = (x.re - (lo - w)) / (2 * w), u = 1 - t;
      v = u * u * lo + 2 * u * t * lo + t * t * (lo + w);
    } else if (x.re >= hi - w) {
      // The mirrored corner leaves the line at hi - w and reaches hi at x = hi + w. At x = hi it
      // gives hi - w/4, which is 9.875 for hi = 10 and w = 0.5.
      double t = (x.re - (hi - w)) / (2 * w), u = 1 - t;
      v = u * u * (hi - w) + 2 * u * t * hi + t * t * hi;
    }
    // The smooth branch passes the imaginary part through, whereas the hard clamp limits it
    // between the imaginary parts of the bounds.
    r.value = {v, x.im};
    return 0;
  }
  double ilo = std::min(a.im, b.im), ihi = std::max(a.im, b.im);
  r.value = {std::clamp(x.re, lo, hi), std::clamp(x.im, ilo, ihi)};
  return 0;
}

int OpTable(EvalFrame& f, RPNNode&) {
  int k = f.top();
  int count = 0;
  // The count on top covers x and the table values, so it must be at least 1 and fit below itself
  // on the stack.
  if (!ToInt32(f.at(k).value.re, count) || count < 1 || count > f.Available() - 1) return 1;
  int first = k - count;  // x
  double x = f.at(first).value.re;
  // Takes x off the count and pairs the rest: a count of 5 makes two points. A value left without
  // a partner is ignored.
  int pairs = (count - 1) / 2;
  auto X = [&](int i) { return f.at(first + 1 + 2 * i).value.re; };
  auto Y = [&](int i) { return f.at(first + 2 + 2 * i).value.re; };
  double result = 0;
  bool found = false;
  // The first segment that encloses x wins. Each segment is tested in both directions, so the
  // points may rise or fall in x.
  for (int i = 0; i + 1 < pairs && !found; ++i) {
    double x1 = X(i), x2 = X(i + 1);
    if ((x >= x1 && x <= x2) || (x >= x2 && x <= x1)) {
      result = LinearInterpolate(Y(i), Y(i + 1), x, x1, x2);
      found = true;
    }
  }
  // Outside the table the end value is held. Points (1,10) and (3,30) give 10 for x = 0 and 30 for
  // x = 9. A single point gives its own y for every x, and a table without points gives 0.
  if (!found && pairs > 0) {
    int lowest = 0, highest = 0;
    for (int i = 1; i < pairs; ++i) {
      if (X(i) < X(lowest)) lowest = i;
      if (X(i) > X(highest)) highest = i;
    }
    result = x < X(lowest) ? Y(lowest) : Y(highest);
  }
  ExprStackEntry& r = f.Take(count + 1);
  r.value = {result, 0};
  r.digital = 0;
  return 0;
}

// --- elementary functions -------------------------------------------------

int OpElementary(EvalFrame& f, RPNNode& n) {
  ExprStackEntry& s = f.at(f.top());
  ComplexValue& z = s.value;
  // These functions rewrite the top slot in place and pop nothing, so the flag of a digital
  // operand has to be cleared here.
  s.digital = 0;
  bool deg = f.header.degrees != 0;
  switch (n.op) {
    case 35:
      z = {z.re, 0};
      break;
    case 36:
      z = {z.im, 0};
      break;
    case 37:
    case 93:
      z = {Mag(z), 0};
      break;
    case 98:
      z.re = z.re > 0 ? 1 : (z.re < 0 ? -1 : 0);
      break;
    case 91:
      complex_ln(z);
      break;
    case 95:
      complex_ln(z);
      z = {z.re * kLog10e, z.im * kLog10e};
      break;
    // Uses exp(a+bi) = exp(a)(cos b + i sin b), with the limited exponential for the magnitude. A
    // real argument skips the sine and cosine.
    case 92: {
      ComplexValue r;
      if (z.im == 0)
        r = {limited_exp(z.re), 0};
      else
        r = {limited_exp(z.re) * std::cos(z.im), limited_exp(z.re) * std::sin(z.im)};
      z = r;
      break;
    }
    case 97: {
      ComplexValue r;
      complex_sqrt(r, z);
      z = r;
      break;
    }
    case 96:
      z = {complex_db(z), 0};
      break;
    case 627: {
      ComplexValue r;
      complex_dbm(r, z);
      z = r;
      break;
    }
    case 580:
    case 581:
    case 582:
    case 583:
    case 584:
    case 585:
      // Degrees are turned into radians before the function runs, on both parts of the argument.
      if (deg) z = {z.re * kDegree, z.im * kDegree};
      switch (n.op) {
        case 580:
          complex_sin(z);
          break;
        case 581:
          complex_cos(z);
          break;
        case 582:
          complex_tan(z);
          break;
        case 583:
          complex_cot(z);
          break;
        case 584:
          complex_sec(z);
          break;
        case 585:
          complex_csc(z);
          break;
      }
      break;
    case 586:
    case 587:
    case 588:
    case 589:
    case 590:
    case 591:
      switch (n.op) {
        case 586:
          complex_asin(z);
          break;
        case 587:
          complex_acos(z);
          break;
        case 588:
          complex_atan(z);
          break;
        case 589:
          complex_acot(z);
          break;
        case 590:
          complex_asec(z);
          break;
        case 591:
          complex_acsc(z);
          break;
      }
      // Rounding residue is cleared so that a real result has an imaginary part of exactly 0,
      // which is what BothReal tests. This comes before the conversion, so the 1e-10 limit applies
      // in radians.
      if (std::fabs(z.re) < 1e-10) z.re = 0;
      if (std::fabs(z.im) < 1e-10) z.im = 0;
      if (deg) z = {z.re / kDegree, z.im / kDegree};
      break;
    case 592:
      complex_sinh(z);
      break;
    case 593:
      complex_cosh(z);
      break;
    case 594:
      complex_tanh(z);
      break;
    case 595:
      complex_coth(z);
      break;
    case 596:
      complex_sech(z);
      break;
    case 597:
      complex_csch(z);
      break;
    case 598:
    case 599:
    case 600:
    case 601:
    case 602:
    case 603:
      switch (n.op) {
        case 598:
          complex_asinh(z);
          break;
        case 599:
          complex_acosh(z);
          break;
        case 600:
          complex_atanh(z);
          break;
        case 601:
          complex_acoth(z);
          break;
        case 602:
          complex_asech(z);
          break;
        case 603:
          complex_acsch(z);
          break;
      }
      // The same clearing as for the inverse circular functions, but without a conversion: the
      // degrees setting does not touch hyperbolic functions.
      if (std::fabs(z.re) < 1e-10) z.re = 0;
      if (std::fabs(z.im) < 1e-10) z.im = 0;
      break;
    case 615: {  // INT: values beyond the 32-bit range have no fraction to drop
      int i;
      if (ToInt32(z.re, i)) z.re = i;
      z.im = 0;
      break;
    }
    case 616: {
      int i;
      // Moves half a unit away from zero before the fraction is dropped, so 2.5 gives 3 and -2.5
      // gives -3. A value that does not fit 32 bits is kept unchanged.
      double r = z.re >= 0 ? z.re + 0.5 : z.re - 0.5;
      z = {ToInt32(r, i) ? static_cast<double>(i) : z.re, 0};
      break;
    }
    case 647:
    case 648: {
      double r = z.re;
      // Opcode 647 rounds up and 648 down: -1.5 gives -1 and -2. Doubles of 9.2e18 and beyond are
      // whole numbers already.
      if (std::fabs(r) < 9.2e18) r = n.op == 647 ? std::ceil(r) : std::floor(r);
      z = {r, 0};
      break;
    }
    case 657:
      // Zero itself gives 0 here, while OpStep counts the moment of equality as on.
      z = {z.re > 0 ? 1.0 : 0.0, 0};
      break;
    case 658:
      z = {z.re >= 0 ? z.re : 0.0, 0};
      break;
    default:
      // Each opcode registered for this handler has a case above. One registered later without a
      // case ends up here and fails with 1.
      return 1;
  }
  return 0;
}

int OpHypot(EvalFrame& f, RPNNode&) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  // Only the real parts count: 3 and 4 give 5.
  a.value = {complex_abs(a.value.re, b.re), 0};
  a.digital = 0;
  return 0;
}

int OpAtan2(EvalFrame& f, RPNNode&) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  // The first operand is the y part and the second the x part, so the quadrant is kept: 1 and -1
  // give 2.356, or 135 in degrees.
  double r = std::atan2(a.value.re, b.re);
  if (f.header.degrees) r /= kDegree;
  a.value = {r, 0};
  a.digital = 0;
  return 0;
}

int OpExpLimited(EvalFrame& f, RPNNode& n) {
  ComplexValue b;
  ExprStackEntry& a = Binary(f, b);
  a.digital = 0;
  if (a.value.im != 0) return 0;  // the complex case leaves x as it is
  double x = a.value.re, xmax = b.re;
  // Above xmax opcode 192 goes on along the tangent, keeping value and slope continuous: x = 3
  // with xmax = 1 gives e * 3 = 8.155. Opcode 193 stays at exp(xmax), which is 2.718 here.
  if (n.op == 192)
    a.value.re = x < xmax ? std::exp(x) : std::exp(xmax) * (1 + x - xmax);
  else
    a.value.re = std::exp(std::min(x, xmax));
  return 0;
}

// --- time functions -------------------------------------------------------

int OpStep(EvalFrame& f, RPNNode&) {
  ComplexValue& z = f.at(f.top()).value;
  // The step compares the run time with the operand in a transient analysis; in other analyses it
  // is 0.
  if (CurrentAnalysisType() == kAnalysisTransient)
    z = {f.context.T >= z.re ? 1.0 : 0.0, 0};
  else
    z.re = 0;
  return 0;
}

int OpImpulse(EvalFrame& f, RPNNode&) {
  ComplexValue& z = f.at(f.top()).value;
  if (f.InStatePass()) {
    z = {1, 0};
    return 0;
  }
  // A height of 0 stands for the default of 1e9 and also avoids dividing by zero in the next step.
  double x = z.re == 0 ? 1e9 : z.re;
  // A trapezoid of height x: a flat top 1/x long and two ramps b, each a ten-thousandth of that.
  // For x = 1e9 they last 1e-9 and 1e-13. The top contributes an area of 1 and the ramps add 1e-4.
  double a = 1 / x, b = a * 1e-4, T = f.context.T, v;
  if (T < 0)
    v = 0;
  else if (T <= b)
    v = x * T / b;
  else if (T <= a + b)
    v = x;
  else if (T <= a + 2 * b)
    v = x - (T - b - a) * x / b;
  else
    v = 0;
  z = {v, 0};
  return 0;
}

// --- tolerances -----------------------------------------------------------

bool TolerancesApply(const ExprContext& c) { return c.monteCarlo && c.CASE >= (c.monteCarloSecond ? 2 : 1); }

int OpUniform(EvalFrame& f, RPNNode& n) {
  int k = f.top();
  double nominal = f.at(k - 2).value.re, tol = f.at(k - 1).value.re, r = f.at(k).value.re;
  // Opcode 617 takes the tolerance relative to the nominal value, 624 as an absolute amount: 100
  // with 0.05 gives a deviation of 5 or of 0.05.
  double d = n.op == 617 ? nominal * tol : tol;
  ExprStackEntry& s = f.Take(3);
  // Outside Monte Carlo, or before the first case that varies, the nominal value is returned
  // exactly and the random operand has no effect.
  s.value = {TolerancesApply(f.context) ? uniform_deviate(nominal, d, r) : nominal, 0};
  s.digital = 0;
  return 0;
}

int OpGauss(EvalFrame& f, RPNNode& n) {
  int k = f.top();
  double nominal = f.at(k - 4).value.re, tol = f.at(k - 3).value.re, sigmas = f.at(k - 2).value.re;
  double r1 = f.at(k - 1).value.re, r2 = f.at(k).value.re;
  // As in OpUniform, 625 is the relative form and 626 the absolute one. The two random operands on
  // top both go into the one deviate.
  double d = n.op == 625 ? nominal * tol : tol;
  ExprStackEntry& s = f.Take(5);
  s.value = {TolerancesApply(f.context) ? gauss_deviate(nominal, d, sigmas, r1, r2) : nominal, 0};
  s.digital = 0;
  return 0;
}

// --- windows, performance functions, curves -------------------------------

int OpWindow(EvalFrame& f, RPNNode& n) {
  ExprStackEntry& s = f.at(f.top());
  double parameter = s.value.re, value = 0;
  std::string text;
  int code = PlotDataOf(f.context).Window(n.op, f.context.T, parameter, f.context.TMAX, value, text);
  // On failure the text filled in by the call becomes the header's message, and the operand is
  // left as it was.
  if (code) {
    f.header.errorText = text;
    return code;
  }
  s.value = {value, 0};
  return 0;
}

// Function numbers are opcodes less 520, so 21 and 24 belong to opcodes 541 and 544.
inline constexpr int kPhaseMarginFunction = 21;
inline constexpr int kGainMarginFunction = 24;
inline constexpr int kErrNotFound = 15058;

int OpPerformance(EvalFrame& f, RPNNode& n) {
  IExprPlotData& plot = PlotDataOf(f.context);
  int function = n.op - 520;
  int b = plot.PerformanceArgCount(function);
  int k = f.top();
  // The argument count comes from the plot data, so it is checked against the stack before any
  // operand is addressed.
  if (b < 1 || b > f.Available()) return 1;
  int first = k - b + 1;
  // A state pass replaces the operands with 1 and does not call Performance.
  if (f.InStatePass()) {
    ExprStackEntry& s = f.Take(b);
    s.value = {1, 0};
    return 0;
  }
  // The first operand names its curve by index, two indexes to a curve: 6 and 7 both mean curve 3.
  int curve = static_cast<int>(f.at(first).index / 2);
  bool margins = function == kPhaseMarginFunction || function == kGainMarginFunction;
  CRPNHeader* branch = nullptr;
  int paramStart = first + 1;
  // Apart from the two margin functions, the second operand is an index into the header's branches
  // and the numeric parameters start after it. For the margins they start right after the curve.
  if (!margins && b >= 2) {
    int64_t bi = f.at(first + 1).index;
    // An index out of range leaves branch null, and the call below is still made with it.
    if (bi >= 0 && bi < static_cast<int64_t>(f.header.branches.size()))
      branch = f.header.branches[static_cast<size_t>(bi)].get();
    paramStart = first + 2;
  }
  double params[32];
  int count = 0;
  // Parameters beyond 32 are dropped, which keeps the writes inside the fixed array.
  for (int i = paramStart; i <= k && count < 32; ++i) params[count++] = f.at(i).value.re;
  void* document = f.header.document;
  double value = 0;
  ComplexValue aux1, aux2;
  int code = plot.Performance(document, f.context.thread, function, curve, f.header.caseIndex, branch, params,
                              count, value, aux1, aux2);
  // This one code becomes a ready message; other codes are passed on as they are. The operands
  // have not been popped at either return.
  if (code == kErrNotFound) {
    f.header.errorText = "Not found";
    return kErrMessageReady;
  }
  if (code) return code;
  f.header.performanceState.value = value;  // read by the live-value displays
  // The auxiliary results are stored after a successful call, and only if both targets are set.
  if (f.header.auxResult1 && f.header.auxResult2) {
    *static_cast<ComplexValue*>(f.header.auxResult1) = aux1;
    *static_cast<ComplexValue*>(f.header.auxResult2) = aux2;
  }
  ExprStackEntry& s = f.Take(b);
  s.value = {value, 0};
  s.digital = 0;
  return 0;
}

int OpAddCurves(EvalFrame& f, RPNNode& n) {
  // The five operands are dropped unread, because curves and positions come from the state
  // attached to the node.
  ExprStackEntry& s = f.Take(5);
  s.digital = 0;
  auto* st = static_cast<AddState*>(n.state);
  if (!st || !st->active) {
    s.value = {0, 0};
    return 0;
  }
  IExprPlotData& plot = PlotDataOf(f.context);
  ComplexValue sum;
  const int32_t curves[2] = {st->curve1, st->curve2};
  const double positions[2] = {st->x1, st->x2};
  // The cursors belong to the node's state rather than to this call, so each curve has its own and
  // it lasts from one evaluation to the next.
  int32_t* cursors[2] = {&st->cursor1, &st->cursor2};
  for (int i = 0; i < 2; ++i) {
    ComplexValue v = plot.CurveValueAt(f.header.document, f.context.thread, curves[i], f.header.caseIndex,
                                       positions[i], *cursors[i]);
    // Outside AC and stability analyses a curve counts as real, so its imaginary part is left out
    // of the sum.
    if (!(CurrentAnalysisType() == kAnalysisAC || CurrentAnalysisType() == kAnalysisStability)) v.im = 0;
    sum.re += v.re;
    sum.im += v.im;
  }
  s.value = sum;
  return 0;
}

// Whole-waveform functions compute nothing point by point: a replay stops
// at them, otherwise the first operand passes through.
int OpWholeWaveform(EvalFrame& f, RPNNode& n) {
  // The cache is looked at only while caching is on. A replay records the opcode it stopped at and
  // leaves the stack alone.
  if (f.caching && f.cache->replay) {
    f.cache->stopOp = n.op;
    f.stopped = true;
    return 0;
  }
  // Opcodes 61 to 64 and 67 take their argument count from the symbol record of another opcode;
  // the others use their own.
  int countOp = n.op;
  switch (n.op) {
    case 61:
      countOp = 35;
      break;
    case 62:
      countOp = 36;
      break;
    case 63:
      countOp = 37;
      break;
    case 64:
      countOp = 38;
      break;
    case 67:
      countOp = 45;
      break;
  }
  int record = OpcodeIndex(countOp);
  int b = record >= 0 ? ExprSymbolAt(record).maxArgs : 1;
  // At least one operand is needed: with 0 the read below would address the slot above the top.
  if (b < 1) b = 1;
  if (b > f.Available()) return 1;
  ExprStackEntry first = f.at(f.top() - b + 1);
  f.Take(b) = first;
  return 0;
}

// --- definitions and branches ---------------------------------------------

int Fail(EvalFrame& f, std::string text) {
  // The code returned with it tells callers that the text is complete and needs no lookup by
  // number.
  f.header.errorText = std::move(text);
  return kErrMessageReady;
}

// Evaluates one element of a definition: once, then cached, unless its
// value follows the run (time, node voltages), which would otherwise keep
// its first value.
int ElementValue(EvalFrame& f, DefinitionElement& e, ComplexValue& out) {
  if (!e.pendingMessage.empty()) return Fail(f, e.pendingMessage);
  // The random draws (RND, RNDR, RNDC) stay as drawn.
  constexpr uint64_t kRandomBits = 0x800000000ULL | 0x200000000000ULL | 0x400000000ULL;
  // Random functions are taken out of the non-constant features, so an element that varies through
  // them alone is evaluated once and keeps its draw.
  const bool follows = (e.expr ? e.expr->featureFlags : 0) & kExprNonConstantBits & ~kRandomBits;
  if (e.expr && !e.fixedValue && (!e.evaluated || follows)) {
    ExprContext& c = f.context;
    // Definitions may refer to each other, and one that leads back to itself would recurse without
    // end. The count stops it at 100 levels and is taken back on both ways out, so it stays
    // balanced.
    if (++c.parameterNesting > 100) {
      --c.parameterNesting;
      return Fail(f, EvalMessageText(10450));
    }
    ComplexValue v;
    int code = RPNGetTotal(*e.expr, nullptr, &v, nullptr);
    --c.parameterNesting;
    if (code) return Fail(f, e.expr->errorText.empty() ? EvalMessageText(code) : e.expr->errorText);
    // Stored after success alone, so an element that failed is evaluated again at its next use.
    e.value = v;
    e.evaluated = true;
  }
  // Elements with a fixed value or without an expression come straight here and return the stored
  // value.
  out = e.value;
  return 0;
}

// Returns null when there is no definition table or the index lies outside it. Otherwise the
// pointer leads into the table's own storage and holds as long as the table is not resized.
DefinitionEntry* FindDefinition(EvalFrame& f, int64_t index) {
  auto* defs = f.context.definitions;
  if (!defs || index < 0 || index >= static_cast<int64_t>(defs->size())) return nullptr;
  return &(*defs)[static_cast<size_t>(index)];
}

int NotFound(EvalFrame& f, const DefinitionEntry* d) {
  return Fail(f, FormatWithOneString(EvalMessageText(10443), d ? d->name : std::string("?")));
}

int OpDefinedName(EvalFrame& f, RPNNode& n) {
  ExprStackEntry* s = f.OperandSlot(n);
  if (!s) return 10444;
  DefinitionEntry* d = FindDefinition(f, n.index);
  // A plain name stands for the first element of its definition, so an empty definition is
  // reported as not found.
  if (!d || d->elements.empty()) return NotFound(f, d);
  return ElementValue(f, d->elements[0], s->value);
}

int OpDefinitionItem(EvalFrame& f, RPNNode& n) {
  ExprStackEntry* s = f.OperandSlot(n);
  if (!s) return 10444;
  // Pushes a reference rather than a value: the type and index tell the consumer which definition
  // is meant, and nothing is evaluated here.
  s->type = kExprStackDefinitionItem;
  s->index = n.index;
  return 0;
}

// User function: the arguments select one element of the definition (row
// major, the last argument fastest).
int OpUserFunction(EvalFrame& f, RPNNode& n) {
  DefinitionEntry* d = FindDefinition(f, n.index);
  if (!d) return NotFound(f, d);
  int dims = static_cast<int>(d->dims.size());
  int k = f.top();
  if (dims > k) return NotFound(f, d);
  int64_t element = 0;
  for (int i = 0; i < dims; ++i) {
    int size = d->dims[static_cast<size_t>(i)];
    double x = f.at(k - dims + 1 + i).value.re;
    int sub = 0;
    bool inRange = ToInt32(x, sub);
    if (f.context.clampSubscripts) {
      // With clamping on, a subscript that does not fit an int goes to the end its sign points to:
      // 1e12 becomes size - 1 and -1e12 becomes 0.
      if (!inRange) sub = x > 0 ? size - 1 : 0;
      // The inner max keeps the upper bound from falling below the lower one when a dimension is
      // empty.
      sub = std::clamp(sub, 0, std::max(size - 1, 0));
    } else if (!inRange || sub < 0 || sub >= size) {
      return NotFound(f, d);
    }
    // Subscripts count from 0. In a 3 by 4 definition the arguments 1 and 2 give 0 * 3 + 1 = 1 and
    // then 1 * 4 + 2 = 6.
    element = element * size + sub;
  }
  // Also catches a definition with fewer elements than its dimensions promise, including an empty
  // one.
  if (element < 0 || element >= static_cast<int64_t>(d->elements.size())) return NotFound(f, d);
  // Without arguments there is no operand slot to reuse, so the stack grows by one. The increment
  // is undone when the stack is full.
  if (dims == 0) {
    if (++f.top() >= kExprStackSlots) {
      --f.top();
      return 10444;
    }
  } else {
    f.Take(dims);
  }
  ExprStackEntry& s = f.at(f.top());
  s.digital = 0;
  // Opcode 632 leaves the number of the element for a consumer that needs its place; 604 goes on
  // to the value.
  if (n.op == 632) {
    s.type = kExprStackElementNumber;
    s.index = element;
    s.value = {static_cast<double>(element), 0};
    return 0;
  }
  // The slot may still carry the type of an earlier entry, so it is marked as a plain value.
  s.type = kExprStackValue;
  return ElementValue(f, d->elements[static_cast<size_t>(element)], s.value);
}

int EvaluateBranch(EvalFrame& f, int64_t index, ComplexValue& out) {
  if (index < 0 || index >= static_cast<int64_t>(f.header.branches.size()) ||
      !f.header.branches[static_cast<size_t>(index)])
    return 1;
  // A branch is a complete expression with its own header, so evaluating it re-enters the
  // evaluator.
  return RPNGetTotal(*f.header.branches[static_cast<size_t>(index)], nullptr, &out, nullptr);
}

int OpDerivative(EvalFrame& f, RPNNode&) {
  ExprStackEntry& s = f.at(f.top());
  ComplexValue v;
  // The slot's index selects a branch, and its value becomes the result; no difference quotient is
  // formed here.
  int code = EvaluateBranch(f, s.index, v);
  if (code) {
    CRPNHeader* b = f.header.branches[static_cast<size_t>(s.index)].get();
    if (code == kErrMessageReady && b) f.header.errorText = b->errorText;
    return code;
  }
  s.value = v;
  // The slot held a branch index until now and has to be marked as a value for the operators that
  // follow.
  s.type = kExprStackValue;
  return 0;
}

}  // namespace

// Fills a table indexed by opcode, which must reach at least to 658; entries not named here are
// left alone. Handlers shared by several opcodes tell them apart by n.op, so a number changed here
// must also change in the handler's tests.
void RegisterBuiltinHandlers(OpHandler* t) {
  t[112] = t[113] = OpAddSub;
  t[110] = OpMultiply;
  t[111] = OpDivide;
  t[119] = OpSafeDivide;
  t[120] = OpNegate;
  t[88] = OpPow;
  t[116] = OpCaret;
  t[169] = t[170] = OpPwr;
  t[89] = OpMod;
  t[90] = OpDiv;
  for (int op = 103; op <= 108; ++op) t[op] = OpCompare;
  for (int op = 608; op <= 611; ++op) t[op] = OpCompare;
  for (int op : {100, 101, 102, 125, 126}) t[op] = OpLogic;
  t[94] = OpNot;
  t[114] = OpTilde;
  t[115] = t[117] = OpBitAndOr;
  t[132] = OpDifa;
  t[137] = OpDifd;
  t[131] = OpBin;
  t[165] = OpIf;
  t[163] = t[164] = OpMinMax;
  t[166] = OpLimit;
  t[172] = OpTable;
  for (int op : {35, 36, 37, 93, 98, 91, 95, 92, 97, 96, 627, 615, 616, 647, 648, 657, 658})
    t[op] = OpElementary;
  for (int op = 580; op <= 603; ++op) t[op] = OpElementary;
  t[28] = OpHypot;
  t[162] = OpAtan2;
  t[192] = t[193] = OpExpLimited;
  t[160] = OpStep;
  t[161] = OpImpulse;
  t[617] = t[624] = OpUniform;
  t[625] = t[626] = OpGauss;
  for (int op = 200; op <= 213; ++op) t[op] = OpWindow;
  // The handler subtracts 520, so this range gives function numbers 0 to 26.
  for (int op = 520; op <= 546; ++op) t[op] = OpPerformance;
  t[656] = OpAddCurves;
  for (int op = 47; op <= 64; ++op) t[op] = OpWholeWaveform;
  t[67] = OpWholeWaveform;
  for (int op = 69; op <= 78; ++op) t[op] = OpWholeWaveform;
  t[630] = OpDefinedName;
  t[631] = OpDefinitionItem;
  t[604] = t[632] = OpUserFunction;
  t[178] = OpDerivative;
}

}  // namespace orvx
