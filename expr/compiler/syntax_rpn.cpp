// The passes between tokenizer and compiled list: the conditional operator
// becomes IF(...), FFT functions and history depth are marked, operands,
// operators and brackets are checked, and the tokens are converted to
// reverse Polish order by operator precedence.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

// Most tokens waiting on the conversion stack (its entry 0 is never used).
constexpr int kRpnStackSize = 150;

bool IsHistoryFunction(uint32_t kind) {
  return kind == kOpPh || kind == kOpGd || kind == kOpSum || kind == kOpDel || kind == kOpRms ||
         kind == kOpAvg || kind == kOpLast;
}

}  // namespace

// One pass over the tokens finds, for every "?", where its condition
// starts, its ":" and where its else part ends; a second pass writes the
// list with IF( and ) inserted. A "?" and its ":" become commas on the way.
// The condition starts after the nearest ",", ":", "?" or unmatched "(" of
// its own bracket level; the then part runs to the ":" that matches it
// (nested conditionals take their own); the else part ends at the first
// ",", ":" or ")" of its level outside nested conditionals, or at the end.
int CExpr::RewriteTernary() {
  const int end = tokenIndex;  // the end token
  enum class Part { kLevel, kThen, kElse };
  struct Frame {
    Part part;
    int runStart;  // first token after the last separator of this frame
  };
  std::vector<Frame> frames{{Part::kLevel, 0}};
  std::vector<uint8_t> opensCall(static_cast<size_t>(end) + 1, 0);
  std::vector<int> closesBefore(static_cast<size_t>(end) + 1, 0);
  int inserted = 0;
  bool strayColon = false;
  auto toComma = [](ExprToken& t) {
    t.kind = kOpComma;
    t.prec = kPrecComma;
    t.text = ",";
  };
  // Else parts open on top of the frames end before token i.
  auto endElseParts = [&](int i) {
    while (frames.back().part == Part::kElse) {
      ++closesBefore[static_cast<size_t>(i)];
      ++inserted;
      frames.pop_back();
    }
  };
  for (int i = 0; i < end; ++i) {
    ExprToken& t = tokens[i];
    switch (t.kind) {
      case kOpOpenParen:
        frames.push_back({Part::kLevel, i + 1});
        break;
      case kOpCloseParen:
        endElseParts(i);
        if (frames.back().part == Part::kThen) {
          errorStart = errorEnd = 0;
          return 10440;
        }
        if (frames.size() > 1)
          frames.pop_back();
        else
          frames.back().runStart = i + 1;  // a ")" without "(": the syntax check reports it
        break;
      case kOpComma:
        endElseParts(i);
        frames.back().runStart = i + 1;
        break;
      case kOpColon:
        endElseParts(i);
        if (frames.back().part == Part::kThen) {
          toComma(t);
          frames.back() = {Part::kElse, i + 1};
        } else {
          strayColon = true;
          frames.back().runStart = i + 1;
        }
        break;
      case kOpQuestion:
        opensCall[static_cast<size_t>(frames.back().runStart)] = 1;
        inserted += 2;
        toComma(t);
        frames.push_back({Part::kThen, i + 1});
        break;
      default:
        break;
    }
  }
  // At the end every else part ends, also those inside brackets left open.
  for (const Frame& f : frames) {
    if (f.part == Part::kThen) {
      errorStart = errorEnd = 0;
      return 10440;
    }
    if (f.part == Part::kElse) {
      ++closesBefore[static_cast<size_t>(end)];
      ++inserted;
    }
  }
  if (strayColon) {
    errorStart = errorEnd = 0;
    return 10441;
  }
  if (inserted == 0) return 0;

  // Widen the list in place from the back: every token moves to a place at
  // or after its own, so nothing is overwritten before it is moved.
  int last = end + inserted;
  if (int rc = SetTokenCursor(last)) return rc;
  int to = last;
  for (int i = end; i >= 0; --i) {
    int pos = tokens[i].pos;
    if (to != i) tokens[to] = std::move(tokens[i]);
    --to;
    for (int k = 0; k < closesBefore[static_cast<size_t>(i)]; ++k)
      tokens[to--] = ExprToken{kOpCloseParen, kPrecBracket, {}, nullptr, 0, ")", 0, pos};
    if (opensCall[static_cast<size_t>(i)]) {
      tokens[to--] = ExprToken{kOpOpenParen, kPrecBracket, {}, nullptr, 0, "(", 0, pos};
      tokens[to--] = ExprToken{kOpIf, kPrecFunction, {}, nullptr, 0, "IF", 0, pos};
    }
  }
  return 0;
}

// One walk with a stack of open brackets: each bracket knows the function
// token before it, what its contents hold (a spectral function, the
// deepest history call) and hands both to the bracket around it when it
// closes. So nested calls cost one visit each, however deep.
void CExpr::MarkFftFunctions() {
  const int end = tokenIndex;
  const bool markFft = fftStore && (header->featureFlags & 0x80000);
  if (markFft) header->complex = 1;
  static constexpr std::pair<uint32_t, uint32_t> kFftForms[] = {
      {kOpRe, 61}, {kOpIm, 62}, {kOpMag, 63}, {kOpPh, 64}, {kOpRms, 67}};
  auto isSpectral = [](uint32_t k) { return k >= kOpHarm && k <= kOpFftLast; };

  struct Bracket {
    int function = -1;  // index of the token before "(", -1 when none
    bool spectral = false;
    int inner = 0;  // deepest history call inside
  };
  std::vector<Bracket> open;
  open.push_back({});  // the whole list
  int deepest = 0;
  // A history call of the given depth found inside the innermost bracket.
  auto note = [&](int depth) {
    deepest = std::max(deepest, depth);
    open.back().inner = std::max(open.back().inner, depth);
  };
  auto closeBracket = [&](int closeAt) {
    Bracket b = open.back();
    open.pop_back();
    int depth = b.inner;
    if (b.function >= 0) {
      ExprToken& fn = tokens[b.function];
      if (IsHistoryFunction(fn.kind)) {
        int own = 1;
        if (fn.kind == kOpLast && closeAt > 0 && tokens[closeAt - 1].kind == kOpConstant) {
          double n = tokens[closeAt - 1].value.re;
          own = (n >= 0 && n <= 1e8) ? static_cast<int>(n) : 0;
        }
        depth += own;
        deepest = std::max(deepest, depth);
      }
      if (markFft && b.spectral)
        for (auto [from, to] : kFftForms)
          if (fn.kind == from) {
            fn.kind = to;
            break;
          }
    }
    open.back().inner = std::max(open.back().inner, depth);
    open.back().spectral = open.back().spectral || b.spectral;
  };
  for (int i = 0; i < end; ++i) {
    uint32_t k = tokens[i].kind;
    if (k == kOpOpenParen) {
      bool call = i > 0 && tokens[i - 1].prec == kPrecFunction;
      open.push_back({call ? i - 1 : -1, false, 0});
    } else if (k == kOpCloseParen) {
      if (open.size() > 1) closeBracket(i);
    } else {
      if (isSpectral(k)) open.back().spectral = true;
      // A history function written without brackets counts one level.
      if (IsHistoryFunction(k) && !(i + 1 < end && tokens[i + 1].kind == kOpOpenParen)) note(1);
    }
  }
  // Brackets left open close at the end of the list.
  while (open.size() > 1) closeBracket(-1);
  header->historyDepth = deepest;
}

int CExpr::CheckSyntax() {
  int operands = 0, operators = 0, opens = 0, closes = 0;
  int end = tokenIndex;
  errorStart = errorEnd = 0;
  auto spanOf = [&](int i) {
    errorStart = tokens[i].pos;
    errorEnd = tokens[i].pos + static_cast<int>(tokens[i].text.size());
  };
  for (int i = 0; i < end; ++i) {
    ExprToken& t = tokens[i];
    if (t.prec == kPrecOperand) {
      ++operands;
    } else if (t.prec == kPrecBracket || t.prec == kPrecFunction) {
      if (t.kind == kOpCloseParen)
        ++closes;
      else if (t.kind == kOpOpenParen)
        ++opens;
    } else {
      // Counting alone accepts an operator whose operands stand elsewhere
      // (7(*3), 7(~~**~1)): an operator or comma must follow the end of an
      // operand. Only a minus may stand without one, as a sign.
      bool afterOperand =
          i > 0 && (tokens[i - 1].prec == kPrecOperand || tokens[i - 1].kind == kOpCloseParen);
      if (t.prec != kPrecPrefix && !afterOperand) {
        bool sign = t.kind == kOpSubtract && !(i > 0 && tokens[i - 1].kind == kOpUnaryMinus);
        if (!sign) {
          spanOf(i);
          return ReportError(10403, text);
        }
        t.kind = kOpUnaryMinus;
        t.prec = kPrecPrefix;
        t.text = "-";
      }
      if (!(t.prec == kPrecPrefix && i != end - 1)) ++operators;
      if (i + 1 < end && tokens[i + 1].kind == kOpCloseParen) {
        errorStart = tokens[i + 1].pos;
        errorEnd = errorStart + 1;
        return ReportError(10403, text);
      }
    }
    if (closes > opens) {
      spanOf(i);
      return ReportError(10405, text);
    }
    if (operands > operators + 1) {
      int from = i;
      while (from > 0 && (tokens[from - 1].kind == kOpOpenParen || tokens[from - 1].prec == kPrecFunction))
        --from;
      errorStart = tokens[from].pos;
      errorEnd = tokens[i].pos + static_cast<int>(tokens[i].text.size());
      return ReportError(10407, text);
    }
    if (operands < operators) {
      // No left operand: only a minus may stand here, as a sign.
      --operators;
      bool bad = t.kind != kOpSubtract || (i > 0 && tokens[i - 1].kind == kOpUnaryMinus);
      if (bad) {
        spanOf(i);
        return ReportError(10403, text);
      }
      t.kind = kOpUnaryMinus;
      t.prec = kPrecPrefix;
      t.text = "-";
    }
  }
  if (operands == operators) {
    errorStart = errorEnd = static_cast<int>(text.size());
    return ReportError(10403, text);
  }
  if (opens != closes) {
    errorStart = errorEnd = 0;
    return ReportError(10406, text);
  }
  return 0;
}

int CExpr::ToRPN() {
  errorStart = errorEnd = 0;
  int end = tokenIndex;

  // The caret is exclusive or between digital values and a power otherwise.
  if (!(header->featureFlags & 0x400000) && !(contextMask & (0x08 | 0x20 | 0x80))) {
    std::vector<int> level{0};
    for (int i = 0; i < end; ++i) {
      ExprToken& t = tokens[i];
      if (t.kind == kOpOpenParen) {
        level.push_back(0);
      } else if (t.kind == kOpCloseParen) {
        int inner = level.back();
        if (level.size() > 1) level.pop_back();
        if (level.back() == 0) level.back() = inner;
      } else if (t.kind == kOpBitXor) {
        if (level.back() != 1) {
          t.kind = kOpPow;
          t.prec = 13;
        }
        level.back() = 2;
      } else if (t.kind == kOpDigitalLiteral || t.kind == kOpDigitalNode || t.prec == 8 || t.prec == 9) {
        level.back() = 1;
      } else if (t.kind != kOpConstant) {
        level.back() = 2;
      }
    }
  }

  int stack[kRpnStackSize];
  int top = 0;
  auto append = [&](int i) -> int {
    const ExprToken& t = tokens[i];
    if (t.kind == kOpComma) return 0;
    RPNNode* n = header->NewNode(kNodeTagCompiled);
    if (!n) return kErrOutOfMemory;
    n->op = static_cast<int>(t.kind);
    n->value = t.value;
    n->address = t.address;
    n->index = t.index;
    n->text = t.text;
    n->synthetic = static_cast<int>(t.synthetic);
    header->LinkNode(n);
    return 0;
  };
  auto push = [&](int i) -> int {
    if (top + 1 >= kRpnStackSize) return ReportError(10431, text);
    stack[++top] = i;
    return 0;
  };
  for (int i = 0; i < end; ++i) {
    const ExprToken& t = tokens[i];
    if (t.kind == kOpOpenParen) {
      if (int rc = push(i)) return rc;
      continue;
    }
    if (t.kind == kOpCloseParen) {
      while (top > 0) {
        int j = stack[top--];
        if (tokens[j].kind == kOpOpenParen) break;
        if (int rc = append(j)) return rc;
      }
      continue;
    }
    while (top > 0) {
      const ExprToken& s = tokens[stack[top]];
      if (s.prec == 13 && t.kind == kOpUnaryMinus) break;
      if (s.prec > t.prec || (s.prec == t.prec && t.prec != kPrecPrefix)) {
        --top;
        if (int rc = append(stack[top + 1])) return rc;
      } else {
        break;
      }
    }
    if (int rc = push(i)) return rc;
  }
  while (top > 0)
    if (int rc = append(stack[top--])) return rc;

  int counted = 0;
  for (RPNNode* n = header->first; n; n = n->next) {
    if (AllocRunningState(n)) return kErrOutOfMemory;
    // Digital literals of argument class 0x20 and digital caller names come
    // in pairs compared with == or !=.
    bool paired = n->op == kOpDigitalLiteralArg || n->op == kOpCallerDigitalClassName;
    if (n->op == kOpDigitalLiteralArg) n->op = kOpDigitalLiteral;
    if (paired) {
      if (++counted > 2) return ReportError(10424, text);
    } else if (counted) {
      if (n->op == kOpTilde)
        n->op = kOpDigitalComplement;
      else if ((n->op == kOpEqual || n->op == kOpNotEqual) && counted == 2)
        counted = 0;
      else
        return ReportError(10424, text);
    }
    n->pushes = IsOperandOpcode(n->op) ? 1 : 0;
    n->digital = (n->pushes && (n->op == kOpDigitalLiteral || n->op == kOpDigitalNode)) ? 1 : 0;
  }
  return 0;
}

int CExpr::FinishFftStore() {
  header->featureFlags |= extraFlags;
  if (!fftStore || !(header->featureFlags & 0x4000080000ULL)) return 0;
  bool spectral = false;
  int pushing = 0;
  for (RPNNode* n = header->first; n; n = n->next) {
    if (n->op >= kOpHarm && n->op <= kOpFftLast) spectral = true;
    if (n->pushes) ++pushing;
  }
  if (!spectral) {
    header->featureFlags &= ~0x80000ULL;
    header->featureFlags |= extraFlags & 0x80000ULL;
  }
  if ((header->featureFlags & 0x4000080000ULL) && !(modeFlags & 0x2000)) {
    try {
      fftStore->operands.assign(static_cast<size_t>(pushing) + 1, 0.0);
    } catch (const std::bad_alloc&) {
      return ReportError(kErrOutOfMemory);
    }
  }
  return 0;
}

int CExpr::CheckArgCount(int count, int symbol, char separator, int definitionIndex, int position) {
  const ExprSymbol& s = ExprSymbolAt(symbol);
  int least = s.minArgs, largest = s.maxArgs;
  bool user = s.opcode == kOpUserFunction && document;
  ExprDefinition def;
  if (user) {
    def = circuit_->DefinitionAt(definitionIndex);
    least = largest = def.parameterCount;
    header->complex = 1;
  }
  bool tooFew = separator == ')' && count < least;
  bool tooMany = (separator == ',' && largest < count + 1) || (separator == ')' && count > largest);
  if (!tooFew && !tooMany) return 0;
  if (!user) {
    if (tooMany) {
      errorStart = position;
      errorEnd = position + 1;
    }
    return ReportError(tooFew ? 10419 : 10420, s.name);
  }
  if (boundMode == 1) return 0;
  return ReportError(tooFew ? 10446 : 10447, def.name, std::to_string(def.parameterCount));
}

int CExpr::ReportUnknownName(int symbol) { return ReportError(10418, ExprSymbolAt(symbol).name); }

}  // namespace orvx
