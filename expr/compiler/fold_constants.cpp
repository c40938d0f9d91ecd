// Constant folding: constant sub-expressions become one constant node whose
// text still shows the folded source, so every evaluation point saves the
// work. Nothing is folded that the evaluator would treat differently at run
// time (complex results, division by zero, the degrees setting).
#include <cfenv>
#include <climits>
#include <cmath>
#include <string>

#include "core/errors/fp_guard.h"
#include "core/math/complex_value.h"
#include "core/math/guarded_math.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

bool IsIntegerInRange(double x) { return x == std::trunc(x) && x >= INT_MIN && x <= INT_MAX; }

// Folds a one-operand function into the constant before it; false when the
// function or the value does not fold.
bool FoldUnary(int op, double& v) {
  switch (op) {
    case kOpUnaryMinus:
      v = -v;
      return true;
    case kOpExp:
      v = limited_exp(v);
      return true;
    // The same routines as the evaluator, with the same argument limits.
    case kOpSin:
    case kOpCos:
    case kOpTanh: {
      ComplexValue z{v, 0};
      if (op == kOpSin)
        complex_sin(z);
      else if (op == kOpCos)
        complex_cos(z);
      else
        complex_tanh(z);
      v = z.re;
      return true;
    }
    case kOpInt:
      // Values beyond the 32-bit range have no fraction to drop.
      if (v > INT_MIN - 1.0 && v < INT_MAX + 1.0) v = static_cast<double>(static_cast<int>(v));
      return true;
    case kOpSqrt:
      if (!(v >= 0)) return false;
      v = std::sqrt(v);
      return true;
    case kOpLn:
      if (!(v > 0)) return false;
      v = std::log(v);
      return true;
    case kOpLog:
      // The evaluator's decimal logarithm: the natural one times log10(e).
      if (!(v > 0)) return false;
      v = std::log(v) * 0.43429448190325176;
      return true;
    default:
      return false;
  }
}

bool FoldBinary(int op, double& a, double b) {
  switch (op) {
    case kOpPow:
      if (!(a >= 0) && !IsIntegerInRange(b)) return false;
      a = guarded_pow(a, b);
      return true;
    case kOpEqual:
      a = (a == b) ? 1.0 : 0.0;
      return true;
    case kOpMultiply:
      a = a * b;
      return true;
    case kOpDivide:
      if (b == 0) return false;
      a = a / b;
      return true;
    case kOpAdd:
      a = a + b;
      return true;
    case kOpSubtract:
      a = a - b;
      return true;
    case kOpPwr: {
      double m = std::fabs(a);
      a = guarded_pow(m, b);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

int CRPNHeader::FoldConstants() {
  if (degrees || nodeCount == 1 || !first) return 0;

  // Folding reads the status flags at its end; keep a fault raised before it
  // for whoever is watching, and start from clear flags.
  std::fexcept_t saved;
  std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);

  RPNNode* restart = first;
  RPNNode* before1 = nullptr;  // the node just before the current one
  RPNNode* before2 = nullptr;  // the one before that
  RPNNode* cur = first;
  while (cur) {
    bool folded = false;
    if (before1 && before1->op == kOpConstant) {
      double v = before1->value.re;
      if (FoldUnary(cur->op, v)) {
        before1->value = ComplexValue{v, 0};
        before1->text =
            cur->op == kOpUnaryMinus ? "-" + before1->text : cur->text + "(" + before1->text + ")";
        RemoveNode(cur);
        folded = true;
      }
    }
    if (!folded && before1 && before2 && before1->op == kOpConstant && before2->op == kOpConstant) {
      double a = before2->value.re;
      if (FoldBinary(cur->op, a, before1->value.re)) {
        before2->value = ComplexValue{a, 0};
        before2->text = "(" + before2->text + cur->text + before1->text + ")";
        RemoveNode(cur);
        RemoveNode(before1);
        folded = true;
      }
    }
    if (folded) {
      cur = restart;
      before1 = before2 = nullptr;
      continue;
    }
    bool twoConstants = before1 && before2 && before1->op == kOpConstant && before2->op == kOpConstant;
    if (!twoConstants && cur->op != kOpConstant) restart = cur;
    before2 = before1;
    before1 = cur;
    cur = cur->next;
  }

  int code = GetMathError(nullptr);
  std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
  return code;
}

}  // namespace orvx
