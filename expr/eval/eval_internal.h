// Shared by the evaluator's files: the state of one walk and the handler
// table that dispatches on a node's op.
#pragma once

#include <string>

#include "expr/compiler/rpn_header.h"
#include "expr/eval/eval_context.h"
#include "expr/eval/evaluate.h"

namespace orvx {

inline constexpr int kMaxOp = 658;
inline constexpr int kDigitalMarker = 0x1f8;  // 504: a digital state is 504 + state

struct EvalFrame {
  CRPNHeader& header;
  ExprContext& context;
  ExprStackEntry* stack;
  int base = 0;  // the slot below this walk's first operand
  ExprPointCache* cache = nullptr;
  bool caching = false;
  int pointIndex = 0;
  bool complexMode = false;  // the working complex-mode flag of this call
  bool logicLevels = false;
  double threshold = 0, trueLevel = 1, falseLevel = 0;
  bool stopped = false;  // a whole-waveform function stopped a replay

  int& top() { return context.stackTop; }
  ExprStackEntry& at(int i) { return stack[i]; }
  // Operands this walk has on the stack.
  int Available() const { return context.stackTop - base; }
  // The first of n operands; the stack then holds it as the top.
  ExprStackEntry& Take(int n) {
    context.stackTop -= n - 1;
    return stack[context.stackTop];
  }
  // The slot an operand fills: the one the walk pushed for it, or a new one
  // for an operand node not marked as pushing. Null when the stack is full.
  ExprStackEntry* OperandSlot(const RPNNode& n) {
    if (!n.pushes) {
      if (context.stackTop + 1 >= kExprStackSlots) return nullptr;
      ExprStackEntry& s = stack[++context.stackTop];
      s.digital = n.digital;
      s.type = kExprStackValue;
      s.value = {};
    }
    return &stack[context.stackTop];
  }
  bool InStatePass() const { return header.stateUpdate != 0; }
  bool InResetPass() const { return header.stateUpdate != 0 && header.resetQualifier != 0; }
  bool InCommitPass() const { return header.stateUpdate != 0 && header.resetQualifier == 0; }
};

using OpHandler = int (*)(EvalFrame&, RPNNode&);

void RegisterOperandHandlers(OpHandler* table);
void RegisterBuiltinHandlers(OpHandler* table);
void RegisterRunningStateHandlers(OpHandler* table);
void RegisterSpecialHandlers(OpHandler* table);

// The digital state carried by a value: the low three bits when the value
// has the marker bits, else 4 (X).
int DigitalState(double value);
inline double DigitalValue(int state) { return kDigitalMarker + state; }
// Whether a value is true: its real part is non-zero (NaN counts as zero).
inline bool IsTrue(const ComplexValue& z) { return z.re < 0 || z.re > 0; }

// Text of a message raised by the evaluator ("" never: a fallback text is
// used when the string table has none).
std::string EvalMessageText(int code);

// Converts a double to int when it is within the 32-bit range; values
// outside it (and NaN) give false.
bool ToInt32(double x, int& out);

}  // namespace orvx
