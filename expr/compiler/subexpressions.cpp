// Pieces of an expression compiled on their own (the summed term of SERIES
// and PROD, constant arguments), loop variables, free names, shared
// sub-results of long lists and the compact export for the digital engine.
#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"

namespace orvx {
namespace {

bool IsLeaf(int op) {
  return op == kOpRealAddress || op == kOpComplexAddress || op == kOpConstant || op == kOpIntAddress ||
         op == kOpNodeByIndex || op == kOpStateByIndex;
}
bool IsBinary(int op) {
  return op == kOpPow || (op >= 100 && op <= 108) || (op >= 110 && op <= 113) || op == 164 || op == 192 ||
         op == 193;
}
bool IsUnary(int op) {
  return op == kOpLn || op == kOpExp || op == kOpLog || op == kOpSqrt || op == kOpTilde ||
         op == kOpUnaryMinus || (op >= 592 && op <= 594) || op == 596;
}

bool SameNode(const RPNNode* a, const RPNNode* b) {
  return a->op == b->op && a->pushes == b->pushes && a->value.re == b->value.re &&
         a->value.im == b->value.im && a->address == b->address && a->index == b->index;
}

// Whether the length nodes ending at candidate repeat those ending at last.
bool RepeatsAt(const RPNNode* candidate, const RPNNode* last, int length) {
  for (int i = 0; i < length; ++i) {
    if (!candidate || !SameNode(candidate, last)) return false;
    candidate = candidate->prev;
    last = last->prev;
  }
  return true;
}

}  // namespace

RPNNode* SubtreeStart(RPNNode* node) {
  if (!node) return nullptr;
  if (IsLeaf(node->op)) return node;
  if (IsUnary(node->op)) return SubtreeStart(node->prev);
  if (IsBinary(node->op)) {
    RPNNode* right = SubtreeStart(node->prev);
    if (!right) return nullptr;
    return SubtreeStart(right->prev);
  }
  return nullptr;
}

bool HasSubExpressionNode(const CRPNHeader& header) {
  for (const RPNNode* n = header.first; n; n = n->next)
    if (n->op == kOpBranch) return true;
  return false;
}

bool UsesHarmonicSelection(const CRPNHeader& header) {
  for (const RPNNode* n = header.first; n; n = n->next)
    if (n->op == kOpFs || n->op == kOpRes || n->op == kOpHa || n->op == kOpHe || n->op == kOpHo) return true;
  return false;
}

int ExportNodeList(std::vector<CompactNode>& out, const CRPNHeader& header, int mode) {
  try {
    out.clear();
    for (const RPNNode* n = header.first; n; n = n->next) {
      CompactNode c;
      c.opcode = n->op;
      if (n->op == kOpDigitalLiteral || n->op == kOpCallerDigitalName || n->op == kOpCallerDigitalClassName) {
        c.integer = static_cast<int32_t>(n->index);
      } else if (n->op == kOpConstant) {
        c.opcode = 140;
        if (mode == 128) {
          c.real = n->value.re;
          c.isReal = true;
        } else {
          double v = n->value.re;
          c.integer = (v > INT32_MIN - 1.0 && v < INT32_MAX + 1.0) ? static_cast<int32_t>(v) : 0;
        }
      } else if (n->op == kOpDelayConstant) {
        c.real = n->value.re;
        c.isReal = true;
      }
      out.push_back(c);
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int CRPNHeader::ShareCommonSubexpressions(int depth) {
  if (nodeCount < 50) return GetMathError(nullptr);
  for (RPNNode* node = last; node;) {
    int op = node->op;
    bool costly = op == kOpPow || op == kOpExp || op == kOpSqrt || op == kOpTanh;
    bool product = (op == kOpMultiply || op == kOpDivide) && nodeCount > 30;
    RPNNode* start = (costly || product) ? SubtreeStart(node) : nullptr;
    int length = 0;
    for (RPNNode* n = start; n; n = n->next) {
      ++length;
      if (n == node) break;
    }
    if (!start || (product && length <= 10)) {
      node = node->prev;
      continue;
    }
    CRPNHeader* child = nullptr;
    // Replaces the length nodes ending at end by one node reading the child.
    auto replace = [&](RPNNode* end) {
      for (int i = 1; i < length; ++i) RemoveNode(end->prev);
      FreeRunningNode(end);
      end->op = kOpComplexAddress;
      end->address = child->resultSlot.get();
      end->value = ComplexValue{};
      end->index = 0;
      end->pushes = 1;
      end->synthetic = 0;
      end->digital = 0;
      char label[40];
      std::snprintf(label, sizeof label, "OptPtr%" PRIxPTR, reinterpret_cast<uintptr_t>(end->address));
      end->text = label;
      complex = 1;
      ++child->useCount;
    };
    RPNNode* candidate = start->prev;
    while (candidate) {
      if (!RepeatsAt(candidate, node, length)) {
        candidate = candidate->prev;
        continue;
      }
      if (!child) {
        child = AddPreSubExpr(length);
        if (!child) return kErrOutOfMemory;
        child->complex = complex;
        for (RPNNode* n = start;; n = n->next) {
          RPNNode* copy = child->NewNode(kNodeTagCompiled);
          if (!copy) return kErrOutOfMemory;
          copy->op = n->op;
          copy->value = n->value;
          copy->address = n->address;
          copy->index = n->index;
          copy->text = n->text;
          copy->pushes = n->pushes;
          copy->synthetic = n->synthetic;
          copy->digital = n->digital;
          child->LinkNode(copy);
          if (n == node) break;
        }
      }
      RPNNode* before = candidate;
      for (int i = 1; i < length; ++i) before = before->prev;
      before = before->prev;
      replace(candidate);
      candidate = before;
    }
    if (child) replace(node);
    node = node->prev;
  }
  for (auto& child : preSubs)
    if (int rc = child->ShareCommonSubexpressions(depth + 1)) return rc;
  return GetMathError(nullptr);
}

int CExpr::NewSubExpression() {
  CRPNHeader* branch = header->AddBranch();
  if (!branch) {
    ReportError(kErrOutOfMemory);
    return -1;
  }
  return static_cast<int>(header->branches.size()) - 1;
}

int CExpr::CompileArgument(std::string_view argument, int index, int flags) {
  CRPNHeader& branch = *header->branches[static_cast<size_t>(index)];
  CExpr sub(thread);
  sub.SetCircuit(circuit_);
  sub.Init(msgFlags, document, argument, &branch, modeFlags, contextMask | flags);
  sub.quiet = quiet;
  sub.callerNames = callerNames;
  sub.boundMode = boundMode;
  sub.loops = loops;
  sub.acType = acType;
  sub.macroIndex = macroIndex;
  branch.callerRef = header->callerRef;
  int rc = sub.setuprpn();
  if (rc == 0) return 0;
  // The argument's own compile has reported; in quiet mode its text
  // becomes the parent's.
  if (quiet) header->errorText = branch.errorText;
  return rc == kErrMessageReady ? rc : kErrAlreadyReported;
}

int CExpr::CompileLazyArgument(std::string_view argument, int position) {
  int index = NewSubExpression();
  if (index < 0) return kErrAlreadyReported;
  CRPNHeader& branch = *header->branches[static_cast<size_t>(index)];
  branch.resultSlot.reset(new (std::nothrow) ComplexValue());
  if (!branch.resultSlot) return ReportError(kErrOutOfMemory);
  if (int rc = CompileArgument(argument, index, 0x100000)) return rc;
  int saved = errorStart;
  errorStart = position;
  int rc = PushToken(kOpBranch, kPrecOperand, argument);
  errorStart = saved;
  if (rc) return rc;
  tokens[tokenIndex].index = index;
  return 0;
}

int CExpr::ParseConstantArgument(std::string_view argument, int position, double* value, std::string* textOut,
                                 int size) {
  std::string cut(argument.substr(0, static_cast<size_t>(size)));
  if (textOut) *textOut = cut;
  // A constant expression folds to one constant; anything else is left to
  // the evaluator behind the expression service.
  CRPNHeader scratch;
  CExpr sub(thread);
  sub.SetCircuit(circuit_);
  sub.Init(0, nullptr, cut, &scratch, 0x100, 0x800);
  sub.quiet = true;
  sub.foldWanted = true;
  if (sub.setuprpn() == 0 && scratch.nodeCount == 1 && scratch.first->op == kOpConstant) {
    *value = scratch.first->value.re;
    return 0;
  }
  std::string error;
  double v = EvaluateTextWithResult(cut.c_str(), &error, thread, 0);
  if (!error.empty()) {
    errorStart = position;
    errorEnd = position + static_cast<int>(argument.size());
    return ReportError(kErrMessageReady, error);
  }
  *value = v;
  return 0;
}

int CExpr::PrepareLoopSlots(std::string_view source) {
  // Counted without regard to case: the tokenizer reads series(...) too.
  const std::string upper = str_upper_copy(source);
  int count = 0;
  for (const char* word : {"SERIES", "PROD"})
    for (size_t at = upper.find(word); at != std::string::npos; at = upper.find(word, at + 1)) ++count;
  try {
    for (int i = 0; i < count; ++i) header->localSlots.push_back(0.0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int CExpr::BindFreeParameter(std::string_view name) {
  if (!callerNames || callerNames->addresses.empty() || circuit_->IsReservedWord(name)) return 0;
  ExprNameTable& t = *callerNames;
  for (size_t i = 0; i < t.names.size() && i < t.addresses.size(); ++i) {
    if (!t.names[i].empty()) continue;
    t.names[i] = std::string(name);
    if (PushAddress(t.addresses[i], name)) return 0;
    return 1;
  }
  return 0;
}

}  // namespace orvx
