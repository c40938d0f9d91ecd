// The passes between tokenizer and compiled list: the conditional operator
// becomes IF(...), FFT functions and history depth are marked, operands,
// operators and brackets are checked, and the tokens are converted to
// reverse Polish order by operator precedence.
#include <algorithm>
#include <string>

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

int CExpr::RewriteTernary() {
  for (;;) {
    int end = tokenIndex;  // the end token
    int q = -1;
    for (int i = 0; i < end; ++i)
      if (tokens[i].kind == kOpQuestion) {
        q = i;
        break;
      }
    if (q < 0) break;
    tokens[q].kind = kOpComma;
    tokens[q].prec = kPrecComma;
    tokens[q].text = ",";

    int start = 0;
    int balance = 0;
    for (int j = q - 1; j >= 0; --j) {
      const ExprToken& t = tokens[j];
      if (t.kind == kOpOpenParen)
        ++balance;
      else if (t.kind == kOpCloseParen)
        --balance;
      if (balance == 1 || (balance == 0 && (t.kind == kOpColon || t.kind == kOpComma))) {
        start = j + 1;
        break;
      }
    }
    int pos = tokens[start].pos;
    if (int rc = InsertTokenAt(start)) return rc;
    tokens[start] = ExprToken{kOpIf, kPrecFunction, {}, nullptr, 0, "IF", 0, pos};
    if (int rc = InsertTokenAt(start + 1)) return rc;
    tokens[start + 1] = ExprToken{kOpOpenParen, kPrecBracket, {}, nullptr, 0, "(", 0, pos};
    q += 2;
    end = tokenIndex;

    int colon = -1;
    int nested = 0;
    int depth = 0;
    for (int i = q + 1; i < end; ++i) {
      uint32_t k = tokens[i].kind;
      if (k == kOpOpenParen)
        ++depth;
      else if (k == kOpCloseParen)
        --depth;
      else if (k == kOpQuestion)
        ++nested;
      else if (k == kOpColon) {
        if (depth == 0 && nested == 0) {
          colon = i;
          break;
        }
        if (nested > 0) --nested;
      }
    }
    if (colon < 0) {
      errorStart = errorEnd = 0;
      return 10440;
    }
    tokens[colon].kind = kOpComma;
    tokens[colon].prec = kPrecComma;
    tokens[colon].text = ",";

    int stop = end;
    balance = 0;
    nested = 0;
    for (int i = colon + 1; i < end; ++i) {
      uint32_t k = tokens[i].kind;
      if (k == kOpOpenParen)
        ++balance;
      else if (k == kOpCloseParen) {
        if (--balance < 0) {
          stop = i;
          break;
        }
      } else if (k == kOpQuestion) {
        ++nested;
      } else if (balance == 0 && nested == 0 && (k == kOpColon || k == kOpComma)) {
        stop = i;
        break;
      } else if (k == kOpColon && nested > 0) {
        --nested;
      }
    }
    pos = tokens[stop].pos;
    if (int rc = InsertTokenAt(stop)) return rc;
    tokens[stop] = ExprToken{kOpCloseParen, kPrecBracket, {}, nullptr, 0, ")", 0, pos};
  }
  for (int i = 0; i < tokenIndex; ++i)
    if (tokens[i].kind == kOpColon) {
      errorStart = errorEnd = 0;
      return 10441;
    }
  return 0;
}

void CExpr::MarkFftFunctions() {
  int end = tokenIndex;
  if (fftStore && (header->featureFlags & 0x80000)) {
    header->complex = 1;
    for (int i = 0; i < end; ++i) {
      uint32_t k = tokens[i].kind;
      if (k != kOpRe && k != kOpIm && k != kOpMag && k != kOpPh && k != kOpRms) continue;
      if (i + 1 >= end || tokens[i + 1].kind != kOpOpenParen) continue;
      bool spectral = false;
      for (int j = i + 2, depth = 1; j < end && depth > 0; ++j) {
        if (tokens[j].kind == kOpOpenParen)
          ++depth;
        else if (tokens[j].kind == kOpCloseParen)
          --depth;
        else if (tokens[j].kind >= kOpHarm && tokens[j].kind <= kOpFftLast)
          spectral = true;
      }
      if (!spectral) continue;
      static constexpr std::pair<uint32_t, uint32_t> kFftForms[] = {
          {kOpRe, 61}, {kOpIm, 62}, {kOpMag, 63}, {kOpPh, 64}, {kOpRms, 67}};
      for (auto [from, to] : kFftForms)
        if (k == from) tokens[i].kind = to;
    }
  }

  // History depth: nesting of history-keeping calls, LAST counting its ring.
  auto depthOf = [&](auto&& self, int at) -> int {
    int inner = 0;
    int close = -1;
    if (at + 1 < end && tokens[at + 1].kind == kOpOpenParen) {
      int depth = 1;
      for (int j = at + 2; j < end; ++j) {
        if (tokens[j].kind == kOpOpenParen)
          ++depth;
        else if (tokens[j].kind == kOpCloseParen && --depth == 0) {
          close = j;
          break;
        }
        if (IsHistoryFunction(tokens[j].kind)) inner = std::max(inner, self(self, j));
      }
    }
    int own = 1;
    if (tokens[at].kind == kOpLast && close > 0 && tokens[close - 1].kind == kOpConstant) {
      double n = tokens[close - 1].value.re;
      own = (n >= 0 && n <= 1e8) ? static_cast<int>(n) : 0;
    }
    return inner + own;
  };
  int deepest = 0;
  for (int i = 0; i < end; ++i)
    if (IsHistoryFunction(tokens[i].kind)) deepest = std::max(deepest, depthOf(depthOf, i));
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
