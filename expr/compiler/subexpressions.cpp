// Pieces of an expression compiled on their own (the summed term of SERIES
// and PROD, constant arguments), loop variables, free names, shared
// sub-results of long lists and the compact export for the digital engine.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <new>
#include <string>
#include <vector>

#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/eval_context.h"
#include "expr/expr_symbol.h"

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
  // Walking back, each binary operator asks for one more operand and each
  // leaf gives one; the sub-tree starts at the leaf that gives the last.
  // (A loop, not a recursion: a long sum is a chain as deep as it is long.)
  int needed = 1;
  for (RPNNode* n = node; n; n = n->prev) {
    if (IsLeaf(n->op)) {
      if (--needed == 0) return n;
    } else if (IsBinary(n->op)) {
      ++needed;
    } else if (!IsUnary(n->op)) {
      return nullptr;
    }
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

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

std::uint64_t Bits(double d) {
  if (d == 0) return 0;  // 0 and -0 are the same node
  std::uint64_t u = 0;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// What SameNode compares, as a number: equal nodes hash alike.
std::uint64_t NodeHash(const RPNNode* n) {
  std::uint64_t h = Mix(static_cast<std::uint64_t>(n->op), static_cast<std::uint64_t>(n->pushes));
  h = Mix(h, Bits(n->value.re));
  h = Mix(h, Bits(n->value.im));
  h = Mix(h, reinterpret_cast<std::uintptr_t>(n->address));
  return Mix(h, static_cast<std::uint64_t>(n->index));
}

// The hash of the sub-tree ending at every node of the list (operands
// counted as SubtreeStart counts them), by position; a node with no such
// sub-tree gets a hash of its own. Equal sub-trees hash alike.
struct SubtreeHashes {
  std::unordered_map<const RPNNode*, std::int32_t> position;
  std::vector<std::uint64_t> hash;
  std::vector<RPNNode*> node;
  std::vector<char> removed;
  std::vector<std::pair<std::uint64_t, std::int32_t>> byHash;  // sorted: equal hashes by position

  explicit SubtreeHashes(const CRPNHeader& header) {
    const std::size_t count = static_cast<std::size_t>(std::max(header.nodeCount, 0));
    position.reserve(count);
    hash.reserve(count);
    node.reserve(count);
    byHash.reserve(count);
    std::vector<std::uint64_t> stack;
    for (RPNNode* n = header.first; n; n = n->next) {
      const auto at = static_cast<std::int32_t>(node.size());
      std::uint64_t h = 0;
      if (IsLeaf(n->op)) {
        h = NodeHash(n);
        stack.push_back(h);
      } else if (IsUnary(n->op) && !stack.empty()) {
        h = Mix(NodeHash(n), stack.back());
        stack.back() = h;
      } else if (IsBinary(n->op) && stack.size() >= 2) {
        h = Mix(Mix(NodeHash(n), stack[stack.size() - 2]), stack.back());
        stack.pop_back();
        stack.back() = h;
      } else {
        // Any other kind ends every sub-tree before it.
        stack.clear();
        h = Mix(0x5bd1e995u, static_cast<std::uint64_t>(at));
      }
      position.emplace(n, at);
      hash.push_back(h);
      node.push_back(n);
      byHash.emplace_back(h, at);
    }
    std::sort(byHash.begin(), byHash.end());
    removed.assign(node.size(), 0);
  }
};

}  // namespace

// Repeats are found by the hash of each node's sub-tree taken once before
// anything changes: a shared span becomes one node that keeps the hash of
// the span it stands for, so equal sub-trees keep hashing alike, and every
// hit is still compared node by node. The candidates of a node are the
// earlier nodes of its hash, latest first, as a walk back the list meets them.
int CRPNHeader::ShareCommonSubexpressions(int depth) {
  if (nodeCount < 50) return GetMathError(nullptr);
  SubtreeHashes hashes(*this);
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
      for (int i = 1; i < length; ++i) {
        hashes.removed[static_cast<std::size_t>(hashes.position[end->prev])] = 1;
        RemoveNode(end->prev);
      }
      FreeRunningNode(end);
      end->op = kOpComplexAddress;
      end->address = child->resultSlot.get();
      end->value = ComplexValue{};
      end->index = 0;
      end->pushes = 1;
      end->synthetic = 0;
      end->digital = 0;
      FormatToString(end->text, "OptPtr%" PRIxPTR, reinterpret_cast<uintptr_t>(end->address));
      complex = 1;
      ++child->useCount;
    };
    const std::int32_t nodeAt = hashes.position[node];
    const std::uint64_t h = hashes.hash[static_cast<std::size_t>(nodeAt)];
    // The latest candidate before the node's sub-tree, then each earlier one.
    std::int32_t limit = hashes.position[start];  // candidates lie before this position
    const auto first = std::lower_bound(hashes.byHash.begin(), hashes.byHash.end(), std::make_pair(h, std::int32_t{0}));
    auto at = std::lower_bound(first, hashes.byHash.end(), std::make_pair(h, limit));
    while (at != first) {
      const std::int32_t p = (--at)->second;
      if (p >= limit || hashes.removed[static_cast<std::size_t>(p)]) continue;
      RPNNode* candidate = hashes.node[static_cast<std::size_t>(p)];
      if (!RepeatsAt(candidate, node, length)) continue;
      if (!child) {
        child = AddPreSubExpr(length);
        if (!child) return kErrOutOfMemory;
        child->complex = complex;
        for (RPNNode* n = start;; n = n->next) {
          if (!AppendNodeCopy(*child, *n)) return kErrOutOfMemory;
          if (n == node) break;
        }
      }
      RPNNode* spanStart = candidate;
      for (int i = 1; i < length; ++i) spanStart = spanStart->prev;
      limit = hashes.position[spanStart];
      replace(candidate);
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

size_t ArgumentEnd(std::string_view text, size_t from) {
  int depth = 0;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '(')
      ++depth;
    else if (text[i] == ')' && --depth < 0)
      return i;
    else if (text[i] == ',' && depth == 0)
      return i;
  }
  return text.size();
}

int ArgumentEndsList(std::string_view text, size_t position, int status, int depth, int targetDepth) {
  for (size_t i = position; i < text.size(); ++i) {
    if (text[i] == '(')
      ++depth;
    else if (text[i] == ')' && --depth < targetDepth)
      return !status;  // the caller's closing bracket
    else if (text[i] == ',' && depth == targetDepth)
      return status;
  }
  return !status;
}

void FormatToString(std::string& out, const char* format, ...) {
  char small[50];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    out.clear();
  } else if (static_cast<size_t>(length) < sizeof small) {
    out.assign(small, static_cast<size_t>(length));
  } else {
    std::vector<char> big(static_cast<size_t>(length) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    out.assign(big.data(), static_cast<size_t>(length));
  }
  va_end(again);
}

namespace {

// The steps every argument compile shares: the argument is cut at its end
// (handed out when asked), bound to the target, set up by the caller's
// `configure` (after Init, which resets the options), compiled, its error
// text handed out, and the position moved to the end. The text itself is
// never changed: the argument is a view of it.
template <typename Configure>
int CompileCutArgument(CExpr& sub, std::string_view text, int* position, std::string* argumentText,
                       std::string* errorText, CRPNHeader& target, unsigned msgFlags, CDoc* document,
                       int modeFlags, int contextMask, Configure configure) {
  size_t from = position ? static_cast<size_t>(std::max(0, *position)) : 0;
  from = std::min(from, text.size());
  size_t end = ArgumentEnd(text, from);
  std::string_view argument = text.substr(from, end - from);
  if (argumentText) *argumentText = std::string(argument);
  target.Clear();
  sub.Init(msgFlags, document, argument, &target, modeFlags, contextMask);
  configure(sub);
  int rc = sub.setuprpn();
  if (errorText) *errorText = target.errorText;
  if (position) *position = static_cast<int>(end);
  sub.Reset();
  return rc;
}

}  // namespace

int CompileSubExpression(const SubExpressionRequest& r) {
  if (!r.target) return kErrMessageReady;  // nothing to compile into
  try {
    CRPNHeader& target = *r.target;
    target.thread = r.context;
    // The analysis the argument serves: the current one while the context
    // has a solution (or for a probe), else value evaluation.
    const ExprContext& context = ExprContextOf(target);
    bool solution = context.realSolution || context.complexSolution;
    int analysisBit = (solution || r.probeMode == 1) ? AnalysisBit(CurrentAnalysisType()) : 0x100;
    CExpr sub(r.context);
    if (r.circuit) sub.SetCircuit(r.circuit);
    std::vector<std::string> names;
    target.caseIndex = r.caseIndex;
    target.callerRef = r.callerData;
    // A compile that collects names runs with mode flag 0x2000 (it makes no
    // FFT operand table).
    int modeFlags = r.flags | analysisBit | (r.collectNames ? 0x2000 : 0);
    int rc = CompileCutArgument(sub, r.text, r.position, r.argumentText, r.errorText, target, r.msgFlags,
                                r.document, modeFlags, r.mode | 0x800, [&](CExpr& e) {
                                  e.quiet = r.quiet;
                                  e.probeMode = r.probeMode;
                                  e.runData = r.threadData;
                                  e.callerNames = r.names;
                                  e.acType = r.acType;
                                  if (r.plotContext) e.plotDoc = r.plotContext;
                                  if (r.loops) e.loops = r.loops;
                                  if (r.collectNames) e.collectedNames = &names;
                                });
    if (r.collectedNames) r.collectedNames->swap(names);
    return rc;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

int CExpr::CompileArgument(std::string_view argumentText, int* position, int index, int flags,
                           std::vector<std::string>* collected) {
  CRPNHeader& branch = *header->branches[static_cast<size_t>(index)];
  CExpr sub(thread);
  sub.SetCircuit(circuit_);
  // The argument is cut from this context's prepared text: supplying its
  // else parts again would copy them again.
  sub.cutFromPreparedText = true;
  branch.callerRef = header->callerRef;
  int rc = CompileCutArgument(sub, argumentText, position, nullptr, nullptr, branch, msgFlags, document,
                              modeFlags, contextMask | flags, [&](CExpr& e) {
                                e.quiet = quiet;
                                e.callerNames = callerNames;
                                e.boundMode = boundMode;
                                e.loops = loops;
                                e.acType = acType;
                                e.macroIndex = macroIndex;
                                e.probeMode = probeMode;
                                e.collectedNames = collected;
                              });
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
  if (int rc = CompileArgument(argument, nullptr, index, 0x100000)) return rc;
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
