/*
 * Differentiates a compiled postfix expression symbolically and returns the result either as a new
 * compiled list or as text. Sub-expression references are first copied in place, then Build turns
 * the list into a tree, D derives a second tree from it by the chain rule, and Emit or Print walks
 * that tree. All tree nodes live in one Differentiator, while their source pointers reach back
 * into the postfix list, so both must outlive the walk. Problems inside the recursion are thrown
 * as DerivFailure and become result codes at the entry points. DifferentiateExpression adds
 * compilation of the text and the choice of variable in front of the text route.
 */
#include "devices/derivative/symbolic_derivative.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <new>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/math/complex_value.h"
#include "core/str/str.h"
#include "engine/context/context_expr_circuit.h"
#include "engine/devices/load_context.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "expr/symbol_index.h"
#include "expr/symbol_lookup.h"

namespace orvx {
namespace {

// Opcodes the rules name that expr_opcodes.h does not.
enum : int {
  kOpDb = 96,
  kOpSgn = 98,
  kOpAbs = 93,
  kOpStp = 160,
  kOpImpulse = 161,
  kOpMin = 163,
  kOpMax = 164,
  kOpLimit = 166,
  kOpPwrs = 170,
  kOpExpl = 192,
  kOpExplp = 193,
  // Known() accepts the whole span from kOpTan to kOpAcsch, and Unary names several opcodes inside
  // it by bare number, so the values must agree with the opcodes found in compiled lists.
  kOpTan = 582,
  kOpCot = 583,
  kOpSec = 584,
  kOpCsc = 585,
  kOpAsin = 586,
  kOpAcsch = 603,
  kOpSech = 596,
  kOpCsch = 597,
  kOpLessFn = 608,
  kOpGreaterFn = 609,
  kOpW = 614,
  kOpNint = 616,
  kOpU = 657,
  kOpUramp = 658,
};

// Factor of the kOpLog rule, which gives kLog10OfE * du / u: with u = 2 and du = 1 the result is
// about 0.2171.
constexpr double kLog10OfE = 0.4342944819032518;

// Tree node kinds.
enum Kind { kHolder, kConstant, kVariable, kUnary, kBinary };

// The pointers own nothing. The rules reuse operand subtrees in several places of the result, so a
// tree is really a graph with shared nodes, and a node must not be changed once another one refers
// to it.
struct DerivNode {
  Kind kind = kConstant;
  int opcode = 0;
  double constant = 0;
  const RPNNode* source = nullptr;  // variables, and the power operator's spelling
  DerivNode* a = nullptr;
  DerivNode* b = nullptr;
};

// Thrown from any depth of Build or D and caught in SetupDerivative and DerivativeText, which
// return its code.
struct DerivFailure {
  int code;
};

// Decides which operands DifferentiateExpression may choose as its variable. Build does not ask
// it: there every operand opcode that is not a constant becomes a kVariable.
bool IsVariableOperand(int op) {
  return op == kOpRealAddress || op == kOpComplexAddress || op == kOpIntAddress || op == kOpNodeByIndex ||
         op == kOpStateByIndex;
}

// A random constant counts as a plain number here, so its derivative is 0 like that of a literal.
bool IsConstantOperand(int op) {
  return op == kOpConstant || op == kOpDelayConstant || op == kOpRandomConstant;
}

bool IsUnaryOperator(int op) {
  return op == kOpUnaryMinus || op == kOpNot || op == kOpTilde || op == kOpDigitalComplement;
}

// Used for two purposes that must stay in step: Build pops two operands for these opcodes, and
// Print writes them infix. Two-argument functions such as kOpMin are absent, so they are printed
// as name(a,b).
bool IsBinaryOperator(int op) {
  return op == kOpPow || op == kOpMod || op == kOpDiv || (op >= kOpAnd && op <= kOpEqual) ||
         (op >= kOpMultiply && op <= kOpSubtract) || (op >= kOpBitAnd && op <= kOpBitOr) || op == kOpNand ||
         op == kOpNor || (op >= kOpLessFn && op <= 611);
}

// Tested for each node before any tree is built, so one such opcode refuses the whole expression
// even when its operands do not depend on the variable.
bool Refused(int op) {
  return op == kOpTable || (op >= 520 && op <= 546) || (op >= 568 && op <= 573) || op == kOpSeries ||
         op == kOpProd || op == kOpW || op == kOpDigitalNode || op == kOpUserFunction || op == kOpDefinedName;
}

// Operands with an address are compared by it, the others by index. The opcodes must match first,
// since an index has meaning only within its own kind of operand.
bool SameVariable(const RPNNode* x, const RPNNode* y) {
  if (!x || !y || x->op != y->op) return false;
  return x->address ? x->address == y->address : x->index == y->index;
}

// Holds the state of one differentiation. The trees it hands out are freed with it, so a result
// has to be emitted or printed while the object still exists.
class Differentiator {
 public:
  Differentiator(double threshold, const void* variable) : threshold_(threshold), variable_(variable) {}

  DerivNode* New(Kind kind, int opcode) {
    // The limit counts each node ever created, including those a simplification drops again, and
    // so bounds the work as well as the size.
    if (pool_.size() >= static_cast<std::size_t>(kMaxDerivativeNodes))
      throw DerivFailure{kErrTooManyDerivativeNodes};
    // A deque keeps the addresses of existing elements when it grows at the end; a vector would
    // move them and break the a and b links.
    pool_.emplace_back();
    pool_.back().kind = kind;
    pool_.back().opcode = opcode;
    return &pool_.back();
  }
  DerivNode* Const(double v) {
    DerivNode* n = New(kConstant, kOpConstant);
    n->constant = v;
    return n;
  }
  // True for constant nodes only. A subtree that would merely evaluate to v, such as 2-1, is not
  // recognised.
  static bool Is(const DerivNode* n, double v) { return n->kind == kConstant && n->constant == v; }
  DerivNode* Un(int op, DerivNode* a) {
    DerivNode* n = New(kUnary, op);
    n->a = a;
    return n;
  }
  DerivNode* Bin(int op, DerivNode* a, DerivNode* b, const RPNNode* source = nullptr) {
    DerivNode* n = New(kBinary, op);
    n->a = a;
    n->b = b;
    n->source = source;
    return n;
  }
  // Dropping factors of 0 and 1 keeps the product rule short: for 3*x the parts are 0*x and 3*1,
  // which reduce to 3. Two other constants are not multiplied here, so x^2 yields the text 2*x^1.
  DerivNode* Mul(DerivNode* a, DerivNode* b) {
    if (Is(a, 0) || Is(b, 0)) return Const(0);
    if (Is(a, 1)) return b;
    if (Is(b, 1)) return a;
    return Bin(kOpMultiply, a, b);
  }
  DerivNode* Add(DerivNode* a, DerivNode* b) {
    if (Is(a, 0)) return b;
    if (Is(b, 0)) return a;
    return Bin(kOpAdd, a, b);
  }
  DerivNode* Sub(DerivNode* a, DerivNode* b) {
    if (Is(b, 0)) return a;
    if (Is(a, 0)) return Un(kOpUnaryMinus, b);
    return Bin(kOpSubtract, a, b);
  }
  // A zero numerator gives 0 whatever the denominator is, so no quotient is left that could become
  // 0/0 during evaluation.
  DerivNode* Div(DerivNode* a, DerivNode* b) { return Is(a, 0) ? Const(0) : Bin(kOpDivide, a, b); }
  DerivNode* Neg(DerivNode* a) { return Is(a, 0) ? a : Un(kOpUnaryMinus, a); }
  // Takes the spelling from powerSource_, so a power made while differentiating a power is written
  // as the user wrote it; with a null source the text is ^.
  DerivNode* Pow(DerivNode* a, DerivNode* b) { return Bin(kOpPow, a, b, powerSource_); }
  DerivNode* Square(DerivNode* u) { return Pow(u, Const(2)); }
  DerivNode* Fn(int op, DerivNode* u) { return Un(op, u); }

  // The tree of a postfix list (IF, LIMIT and SUM rewritten).
  DerivNode* Build(const CRPNHeader& expression, int dialect) {
    std::vector<DerivNode*> stack;
    const auto pop = [&stack]() {
      // An operator with too few operands ends in a result code instead of reading an empty stack.
      if (stack.empty()) throw DerivFailure{kErrCannotDifferentiate};
      DerivNode* n = stack.back();
      stack.pop_back();
      return n;
    };
    // The threshold that an IF condition must exceed applies in two dialects only; in the others
    // the comparison is against 0.
    const double t = dialect == kIfDialectSpice3 || dialect == kIfDialectHspice ? threshold_ : 0;
    for (const RPNNode* r = expression.first; r; r = r->next) {
      const int op = r->op;
      if (IsConstantOperand(op)) {
        // Only the real part enters the tree, so the derivative is built from real constants.
        stack.push_back(Const(r->value.re));
      } else if (IsOperandOpcode(op)) {
        DerivNode* n = New(kVariable, op);
        n->source = r;
        stack.push_back(n);
      } else if (IsUnaryOperator(op)) {
        stack.push_back(Un(op, pop()));
      } else if (IsBinaryOperator(op)) {
        // The right operand was pushed last and comes off first; swapping these two lines would
        // turn a-b into b-a.
        DerivNode* b = pop();
        DerivNode* a = pop();
        stack.push_back(Bin(op, a, b, op == kOpPow ? r : nullptr));
      } else {
        // Functions are sorted by their maximum argument count, and a count other than 1, 2 or 3
        // cannot be differentiated.
        const int args = OpcodeMaxArgs(op);
        if (args == 1) {
          stack.push_back(Un(op, pop()));
        } else if (args == 2) {
          DerivNode* b = pop();
          DerivNode* a = pop();
          stack.push_back(Bin(op, a, b, op == kOpPow ? r : nullptr));
        } else if (args == 3) {
          DerivNode* z = pop();
          DerivNode* y = pop();
          DerivNode* x = pop();
          // IF(x,y,z) becomes (x>t)*y + (x<=t)*z. Comparisons differentiate to 0, so the
          // derivative comes out as (x>t)*dy + (x<=t)*dz without a rule of its own.
          if (op == kOpIf)
            stack.push_back(
                Add(Mul(Bin(kOpGreater, x, Const(t)), y), Mul(Bin(kOpLessEqual, x, Const(t)), z)));
          else if (op == kOpLimit)
            stack.push_back(Limit(x, y, z));
          else if (op == kOpSum)
            stack.push_back(x);
          else
            throw DerivFailure{kErrCannotDifferentiate};
        } else {
          throw DerivFailure{kErrCannotDifferentiate};
        }
      }
    }
    // A well-formed list leaves exactly one value. An empty expression leaves none and fails here
    // too.
    if (stack.size() != 1) throw DerivFailure{kErrCannotDifferentiate};
    DerivNode* holder = New(kHolder, 0);
    holder->a = stack.back();
    return holder;
  }

  // x held between lo and hi in either order.
  DerivNode* Clamp(DerivNode* x, DerivNode* lo, DerivNode* hi) {
    // Three products of which one is active: for x = 7 between 0 and 5 only the last condition is
    // 1 and the sum is 5. With constant bounds the derivative reduces to inside*dx, which is 0
    // outside the range.
    DerivNode* inside = Bin(kOpAnd, Bin(kOpGreaterEqual, x, lo), Bin(kOpLessEqual, x, hi));
    return Add(Add(Mul(inside, x), Mul(Bin(kOpLess, x, lo), lo)), Mul(Bin(kOpGreater, x, hi), hi));
  }
  DerivNode* Limit(DerivNode* x, DerivNode* first, DerivNode* second) {
    // Constant bounds can be ordered now, so limits of 5 and 0 give a single clamp between 0 and
    // 5.
    if (first->kind == kConstant && second->kind == kConstant) {
      const double lo = std::min(first->constant, second->constant);
      const double hi = std::max(first->constant, second->constant);
      return Clamp(x, Const(lo), Const(hi));
    }
    // The order of variable bounds is known only at evaluation. Both clamps are built, and the
    // comparison of the bounds switches one of them on.
    return Add(Mul(Bin(kOpLessEqual, first, second), Clamp(x, first, second)),
               Mul(Bin(kOpGreater, first, second), Clamp(x, second, first)));
  }

  // Builds new nodes and leaves its argument unchanged, which matters because the rules put the
  // original operands into the result as well.
  DerivNode* D(DerivNode* n) {
    switch (n->kind) {
      case kHolder:
        return D(n->a);
      case kConstant:
        return Const(0);
      case kVariable:
        // The variable is recognised by address, not by name. An operand without an address counts
        // as independent and gives 0.
        return Const(n->source && n->source->address && n->source->address == variable_ ? 1 : 0);
      case kUnary:
        return Unary(n);
      case kBinary:
        return Binary(n);
    }
    throw DerivFailure{kErrCannotDifferentiate};
  }

  DerivNode* Unary(DerivNode* n) {
    DerivNode* u = n->a;
    const int op = n->opcode;
    if (op == kOpUnaryMinus) return Neg(D(u));
    // The derivative of these is taken as 0 without visiting the operand, so a function without a
    // rule inside the operand causes no failure here.
    if ((op >= kOpRe && op <= kOpGd) || op == kOpNot || op == kOpDb || op == kOpSgn || op == kOpTilde ||
        op == kOpDigitalComplement || op == kOpStp || op == kOpImpulse || op == kOpFact || op == kOpInt ||
        op == kOpNint || op == kOpU || op == kOpBin)
      return Const(0);
    DerivNode* du = D(u);
    // An operand independent of the variable makes the whole term 0 and saves building the rule.
    // The Known test still rejects an opcode without a rule, so that failure does not depend on
    // the operand.
    if (Is(du, 0)) {
      if (!Known(op)) throw DerivFailure{kErrCannotDifferentiate};
      return du;
    }
    // Roots are expressed as a power of 0.5 and therefore appear in that form in the printed text.
    const auto root = [&](DerivNode* x) { return Pow(x, Const(0.5)); };
    switch (op) {
      case kOpLn:
        return Div(du, u);
      case kOpLog:
        return Div(Mul(Const(kLog10OfE), du), u);
      case kOpExp:
        return Mul(Fn(kOpExp, u), du);
      case kOpAbs:
        // The two comparisons give the sign: u = -2 yields 0-1 = -1, and u = 0 counts as positive
        // and yields 1.
        return Mul(Sub(Bin(kOpGreaterEqual, u, Const(0)), Bin(kOpLess, u, Const(0))), du);
      case kOpSqrt:
        return Mul(Div(Const(0.5), root(u)), du);
      case kOpSin:
        return Mul(Fn(kOpCos, u), du);
      case kOpCos:
        return Mul(Neg(Fn(kOpSin, u)), du);
      case kOpTan:
        return Mul(Square(Fn(kOpSec, u)), du);
      case kOpCot:
        return Mul(Neg(Square(Fn(kOpCsc, u))), du);
      case kOpSec:
        return Mul(Mul(Fn(kOpSec, u), Fn(kOpTan, u)), du);
      case kOpCsc:
        return Mul(Neg(Mul(Fn(kOpCsc, u), Fn(kOpCot, u))), du);
      case 586:  // ASIN
        // For u = 0.6 and du = 1 the root is that of 0.64, which is 0.8, and the result is 1.25.
        return Div(du, root(Sub(Const(1), Square(u))));
      case 587:  // ACOS
        return Div(Neg(du), root(Sub(Const(1), Square(u))));
      case 588:  // ATN
        return Div(du, Add(Const(1), Square(u)));
      case 589:  // ACOT
        return Div(Neg(du), Add(Const(1), Square(u)));
      case 590:  // ASEC
        return Div(du, Mul(u, root(Sub(Square(u), Const(1)))));
      case 591:  // ACSC
        return Div(Neg(du), Mul(u, root(Sub(Square(u), Const(1)))));
      case kOpSinh:
        return Mul(Fn(kOpCosh, u), du);
      case kOpCosh:
        return Mul(Fn(kOpSinh, u), du);
      case kOpTanh:
        return Mul(Square(Fn(kOpSech, u)), du);
      case kOpCoth:
        return Mul(Neg(Square(Fn(kOpCsch, u))), du);
      case kOpSech:
        return Mul(Neg(Mul(Fn(kOpSech, u), Fn(kOpTanh, u))), du);
      case kOpCsch:
        return Mul(Neg(Mul(Fn(kOpCsch, u), Fn(kOpCoth, u))), du);
      case 598:  // ASINH
        return Div(du, root(Add(Square(u), Const(1))));
      case 599:  // ACOSH
        return Div(du, root(Sub(Square(u), Const(1))));
      case 600:  // ATANH
        return Div(du, Sub(Const(1), Square(u)));
      case 601:  // ACOTH
        return Div(Neg(du), Sub(Square(u), Const(1)));
      case 602:  // ASECH
        return Div(Neg(du), Mul(u, root(Sub(Const(1), Square(u)))));
      case kOpAcsch:
        return Div(Neg(du), Mul(u, root(Add(Const(1), Square(u)))));
      case kOpUramp:
        return Mul(Bin(kOpGreaterEqual, u, Const(0)), du);
      default:
        throw DerivFailure{kErrCannotDifferentiate};
    }
  }

  // Must list the same opcodes as the switch in Unary. A rule added only there would still fail
  // whenever its operand does not depend on the variable.
  static bool Known(int op) {
    return op == kOpLn || op == kOpLog || op == kOpExp || op == kOpAbs || op == kOpSqrt || op == kOpSin ||
           op == kOpCos || (op >= kOpTan && op <= kOpAcsch) || op == kOpUramp;
  }

  DerivNode* Binary(DerivNode* n) {
    DerivNode* u = n->a;
    DerivNode* v = n->b;
    const int op = n->opcode;
    // Logical and comparison results are piecewise constant. The conditions that Build inserts for
    // IF and LIMIT rely on this to vanish from the derivative.
    if (op == kOpDiv || (op >= kOpAnd && op <= kOpEqual) || (op >= kOpBitAnd && op <= kOpBitOr) ||
        op == kOpNand || op == kOpNor || (op >= kOpLessFn && op <= 611))
      return Const(0);
    // A variable divided by itself is 1, so the quotient rule and its division by the square are
    // avoided.
    if (op == kOpDivide && u->kind == kVariable && v->kind == kVariable && SameVariable(u->source, v->source))
      return Const(0);
    const bool known = op == kOpAdd || op == kOpSubtract || op == kOpMultiply || op == kOpDivide ||
                       op == kOpPow || op == kOpPwr || op == kOpPwrs || op == kOpMod || op == kOpMin ||
                       op == kOpMax || op == kOpExpl || op == kOpExplp;
    // Rejected before the operands are visited, so an operator without a rule fails even when both
    // operands are constant.
    if (!known) throw DerivFailure{kErrCannotDifferentiate};
    DerivNode* du = D(u);
    DerivNode* dv = D(v);
    if (Is(du, 0) && Is(dv, 0)) return du;
    switch (op) {
      case kOpAdd:
        return Add(du, dv);
      case kOpSubtract:
        return Sub(du, dv);
      case kOpMultiply:
        return Add(Mul(du, v), Mul(u, dv));
      case kOpDivide:
        // For x/(x+1) at x = 1 this is 1/2 - 1/4 = 0.25.
        return Sub(Div(du, v), Div(Mul(u, dv), Square(v)));
      case kOpPow:
      case kOpPwr:
      case kOpPwrs: {
        const RPNNode* saved = powerSource_;
        // Set only after du and dv exist, so nested powers have already used their own spelling
        // and this one reaches just the powers formed below.
        powerSource_ = n->source;
        DerivNode* result;
        // A constant exponent needs no logarithm of the base: u^3 gives 3*u^2*du, which is 12 at u
        // = 2 with du = 1. In the general form the logarithm term also drops out when dv is 0.
        if (v->kind == kConstant)
          result = Mul(Mul(v, Pow(u, Const(v->constant - 1))), du);
        else
          result = Add(Mul(Mul(v, Pow(u, Sub(v, Const(1)))), du), Mul(Mul(Pow(u, v), Fn(kOpLn, u)), dv));
        powerSource_ = saved;
        return result;
      }
      case kOpMod:
        return du;
      case kOpMin:
        // Each comparison selects the derivative of the smaller operand: for u = 2 and v = 5 the
        // first is 1 and the second 0, leaving du.
        return Add(Mul(Bin(kOpLessFn, u, v), du), Mul(Bin(kOpLessFn, v, u), dv));
      case kOpMax:
        return Add(Mul(Bin(kOpGreaterFn, u, v), du), Mul(Bin(kOpGreaterFn, v, u), dv));
      case kOpExpl:
        return Mul(Bin(kOpExplp, u, v), du);
      case kOpExplp:
        // The comparison cuts the exponential off once u exceeds v: u = 3 with v = 2 gives 0.
        return Mul(Mul(Bin(kOpGreaterEqual, v, u), Fn(kOpExp, u)), du);
      default:
        throw DerivFailure{kErrCannotDifferentiate};
    }
  }

  // ---- emitting and printing
  static std::string OperatorText(const DerivNode* n) {
    if (n->opcode == kOpPow) return n->source && !n->source->text.empty() ? n->source->text : "^";
    const auto name = OpcodeName(n->opcode);
    return name ? std::string(*name) : "?";
  }

  // Writes operands before their operator, left before right, which restores the postfix order
  // that Build reads. A shared subtree is written out again at each use. On a nonzero code the
  // list in out is incomplete.
  static int Emit(const DerivNode* n, CRPNHeader& out) {
    if (n->kind == kHolder) return Emit(n->a, out);
    if (n->a)
      if (const int code = Emit(n->a, out)) return code;
    if (n->b)
      if (const int code = Emit(n->b, out)) return code;
    // A variable is a copy of the node it was made from.
    if (n->kind == kVariable) return AppendNodeCopy(out, *n->source) ? 0 : kErrOutOfMemory;
    RPNNode* r = out.NewNode(kNodeTagCompiled);
    if (!r) return kErrOutOfMemory;
    if (n->kind == kConstant) {
      char text[40];
      // The text carries 16 digits for display, while the node's value keeps the full double.
      std::snprintf(text, sizeof text, "%.16G", n->constant);
      r->op = kOpConstant;
      r->pushes = 1;
      r->value = {n->constant, 0};
      r->text = text;
    } else {
      r->op = n->opcode;
      r->text = OperatorText(n);
    }
    out.LinkNode(r);
    return 0;
  }

  // A higher number binds tighter. Operands and function calls rank highest because they never
  // need parentheses around them.
  static int Precedence(const DerivNode* n) {
    if (n->kind == kUnary) return 6;
    if (n->kind != kBinary || !IsBinaryOperator(n->opcode)) return 7;
    const int op = n->opcode;
    if (op == kOpAnd || (op >= kOpLess && op <= kOpEqual) || (op >= kOpLessFn && op <= 611)) return 1;
    if (op == kOpAdd || op == kOpSubtract) return 2;
    if (op == kOpMultiply || op == kOpDivide) return 3;
    return 4;
  }

  static std::string Print(const DerivNode* n) {
    switch (n->kind) {
      case kHolder:
        return Print(n->a);
      case kConstant: {
        char text[40];
        // Seventeen significant digits let a double survive being read back exactly, at the price
        // of text such as 0.10000000000000001 for 0.1.
        std::snprintf(text, sizeof text, "%.17g", n->constant);
        return text;
      }
      case kVariable:
        return n->source && !n->source->text.empty() ? n->source->text : "BadVar";
      case kUnary:
        if (n->opcode == kOpSubtract) return OperatorText(n) + Print(n->a);
        return OperatorText(n) + "(" + Print(n->a) + ")";
      case kBinary:
        break;
    }
    if (!IsBinaryOperator(n->opcode)) return OperatorText(n) + "(" + Print(n->a) + "," + Print(n->b) + ")";
    const int p = Precedence(n);
    std::string left = Print(n->a), right = Print(n->b);
    // A left operand of equal rank stays bare, but a right one is wrapped: (a-b)-c prints as
    // a-b-c, while a-(b-c) keeps its parentheses and thereby its value.
    if (Precedence(n->a) < p) left = "(" + left + ")";
    if (Precedence(n->b) <= p) right = "(" + right + ")";
    std::string op = OperatorText(n);
    // Word operators (AND, OR ...) stand between blanks.
    if (!op.empty() && std::isalpha(static_cast<unsigned char>(op[0]))) op = " " + op + " ";
    return left + op + right;
  }

 private:
  double threshold_;
  const void* variable_;
  // Null except while Binary assembles the result of a power rule.
  const RPNNode* powerSource_ = nullptr;
  std::deque<DerivNode> pool_;
};

double Threshold(CThread* context) { return context ? LoadContextOf(*context).options.LTHRESH : 0; }

// Copies the nodes of a list, replacing sub-expression references.
int AppendFlat(const CRPNHeader& from, CRPNHeader& flat, int depth) {
  // Bounds the recursion, so references that lead back to themselves end in a result code instead
  // of exhausting the stack.
  if (depth > 64) return kErrCannotDifferentiate;
  for (const RPNNode* r = from.first; r; r = r->next) {
    if (r->op == kOpBranch) {
      // A negative index turns into a very large unsigned value and is caught by the size test
      // below.
      const auto index = static_cast<std::size_t>(r->index);
      if (index >= from.branches.size() || !from.branches[index]) return kErrCannotDifferentiate;
      // The branch's nodes are placed exactly where the reference stood, so the flat list remains
      // valid postfix.
      if (const int code = AppendFlat(*from.branches[index], flat, depth + 1)) return code;
      continue;
    }
    // A shared sub-expression is read through the address of its result slot. Left as it is, D
    // would take it for an unrelated variable with derivative 0, so its own nodes are copied in
    // instead.
    const CRPNHeader* shared = nullptr;
    if (r->address)
      for (const auto& pre : from.preSubs)
        if (pre && pre->resultSlot && r->address == pre->resultSlot.get()) shared = pre.get();
    if (shared) {
      if (const int code = AppendFlat(*shared, flat, depth + 1)) return code;
      continue;
    }
    RPNNode* copy = AppendNodeCopy(flat, *r);
    if (!copy) return kErrOutOfMemory;
    // The conditional forms become IF.
    if (r->op >= 157 && r->op <= 159) copy->op = kOpIf;
  }
  return 0;
}

bool NeedsFlattening(const CRPNHeader& expression) {
  return HasSubExpressionNode(expression) || !expression.preSubs.empty();
}

}  // namespace

// Returns the text of the first refused node, or null if there is none. The pointer belongs to the
// expression and is valid only as long as that node.
const char* CheckDifferentiable(const CRPNHeader& expression) {
  for (const RPNNode* r = expression.first; r; r = r->next)
    if (Refused(r->op)) return r->text.c_str();
  return nullptr;
}

// Clears flat before copying, so flat must not be the expression itself. After a failure it may
// hold part of the list.
int InlineSubexpressions(const CRPNHeader& expression, CRPNHeader& flat) {
  flat.FreeNodes();
  try {
    return AppendFlat(expression, flat, 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// The result goes to out, which must not be the header being differentiated: the tree's variables
// may still point into its nodes when out is cleared.
int SetupDerivative(CThread* context, const CRPNHeader& expression, CRPNHeader& out, const void* variable,
                    int dialect) {
  CRPNHeader flat;
  const CRPNHeader* source = &expression;
  if (NeedsFlattening(expression)) {
    if (const int code = InlineSubexpressions(expression, flat)) return code;
    source = &flat;
  }
  if (CheckDifferentiable(*source)) return kErrCannotDifferentiate;
  try {
    Differentiator d(Threshold(context), variable);
    DerivNode* derivative = d.D(d.Build(*source, dialect));
    // Cleared only once the derivative exists, so a refusal or a failed rule leaves the previous
    // contents of out in place.
    out.FreeNodes();
    out.thread = expression.thread;
    out.mode = expression.mode;
    out.degrees = expression.degrees;
    out.complex = expression.complex;
    if (const int code = Differentiator::Emit(derivative, out)) return code;
    // Folding reduces the constant products the rules leave behind, such as 2*3; the text route
    // has no such step.
    return out.FoldConstants();
  } catch (const DerivFailure& failure) {
    return failure.code;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// Does not inline anything itself, so sub-expression references have to be flattened by the
// caller. On failure out holds a message instead of a derivative.
int DerivativeText(CThread* context, const CRPNHeader& expression, const void* variable, int dialect,
                   std::string& out) {
  if (const char* refused = CheckDifferentiable(expression)) {
    out = "Unable to calculate the derivative of " + std::string(refused) + ".";
    return kErrCannotDifferentiate;
  }
  try {
    Differentiator d(Threshold(context), variable);
    out = Differentiator::Print(d.D(d.Build(expression, dialect)));
    return 0;
  } catch (const DerivFailure& failure) {
    out = "Unable to calculate the derivative.";
    return failure.code;
  } catch (const std::bad_alloc&) {
    out = "Out of memory.";
    return kErrOutOfMemory;
  }
}

// An empty variableName asks for a choice and receives the chosen name. A refusal or an unusable
// name still returns 0 with the message in out, so 0 alone does not mean that out is a derivative.
int DifferentiateExpression(CThread& context, std::string_view text, std::string& variableName,
                            std::string& out, int dialect, ExprNameTable* names) {
  CThreadExprCircuit circuit(context);
  const auto compile = [&](std::string_view t, CRPNHeader& header) {
    CExpr e(&context);
    e.SetCircuit(&circuit);
    e.Init(0, nullptr, t, &header, 0x101, 0x800);  // no folding: the variables stay
    e.quiet = true;
    e.SetNameTable(names);
    const int code = e.setuprpn();
    e.Reset();
    return code;
  };
  CRPNHeader compiled;
  if (const int code = compile(text, compiled)) {
    out = compiled.errorText;
    return code;
  }
  CRPNHeader flat;
  const CRPNHeader* source = &compiled;
  if (NeedsFlattening(compiled)) {
    if (InlineSubexpressions(compiled, flat)) {
      out = "Out of memory.";
      return kErrOutOfMemory;
    }
    source = &flat;
  }
  // A refusal is the answer: its message is the text.
  if (CheckDifferentiable(*source)) {
    // The null variable is never looked at, because the refusal returns before a tree is built.
    DerivativeText(&context, *source, nullptr, dialect, out);
    return 0;
  }
  const auto print = [&](const void* address) {
    return DerivativeText(&context, *source, address, dialect, out);
  };
  const RPNNode* variable = nullptr;
  if (variableName.empty()) {
    // Searches from the end of the postfix list, so for a*b, stored as a b *, the choice falls on
    // b.
    for (const RPNNode* r = source->last; r && !variable; r = r->prev)
      if (IsVariableOperand(r->op)) variable = r;
    if (variable) variableName = variable->text.empty() ? "BadVar" : variable->text;
  } else {
    for (const RPNNode* r = source->first; r && !variable; r = r->next)
      if (IsVariableOperand(r->op) && str_equal_nocase(r->text, variableName)) variable = r;
    // A name the expression does not use is valid when it compiles to one
    // variable; the derivative is then 0 unless the expression reads it.
    CRPNHeader alone;
    // The name must compile to a single variable node; something like a+b gives several nodes and
    // is turned down. The derivative is then taken by that node's address, so it also finds the
    // variable where the expression spells it differently.
    if (!variable && compile(str_upper_copy(variableName), alone) == 0 && alone.first &&
        alone.first == alone.last && IsVariableOperand(alone.first->op))
      return print(alone.first->address);
  }
  if (!variable) {
    out = variableName.empty() ? "Can't find a valid differentiation variable."
                               : "'" + variableName + "' is not a valid differentiation variable.";
    return 0;
  }
  return print(variable->address);
}

}  // namespace orvx
