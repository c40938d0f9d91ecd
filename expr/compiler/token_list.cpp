// The compile's token list and its error report, which every pass uses:
// growing the list, pushing and inserting tokens, the display kind, the
// loop variables, and the report of an error at the present span.
#include <algorithm>
#include <new>
#include <string>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_documents.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/symbol_lookup.h"

namespace orvx {

int TokenBufferStep(int index) {
  if (index < 100) return 20;
  if (index < 1000) return 100;
  if (index < 10000) return 1000;
  if (index < 100000) return 10000;
  if (index < 1000000) return 100000;
  return 500000;
}

int LoopVariableList::Push(double* slot, std::string_view text) {
  try {
    entries.push_back({std::string(text), slot});
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return kOk;
}

void LoopVariableList::RemoveAt(int index) {
  if (index >= 0 && index < static_cast<int>(entries.size())) entries.erase(entries.begin() + index);
}

double& CompileSharedZero() {
  static double zero = 0;
  return zero;
}

int CExpr::SetTokenCursor(int index) {
  if (index >= tokenCapacity) {
    // Grown by need, at least by half each time (so a long text costs a
    // number of copies linear in its tokens); never sized from the text
    // length up front, which would cost a token per character of a text
    // that makes few tokens.
    int capacity = std::max(index + TokenBufferStep(index), tokenCapacity + tokenCapacity / 2);
    ExprToken* grown = new (std::nothrow) ExprToken[static_cast<size_t>(capacity) + 1];
    if (!grown) return ReportError(kErrOutOfMemory);
    for (int i = 0; i < tokenCapacity && tokens; ++i) grown[i] = std::move(tokens[i]);
    delete[] tokens;
    tokens = grown;
    tokenCapacity = capacity;
  }
  tokenIndex = index;
  tokens[index] = ExprToken();
  return kOk;
}

int CExpr::PushToken(int kind, int prec, std::string_view tokenText) {
  int rc = SetTokenCursor(tokenIndex + 1);
  if (rc) return rc;
  ExprToken& t = tokens[tokenIndex];
  t.kind = static_cast<uint32_t>(kind);
  t.prec = prec;
  t.text.assign(tokenText);
  t.pos = errorStart;
  if (IsComplexOpcode(kind)) header->complex = 1;
  return kOk;
}

int CExpr::PushConstant(double value, std::string_view tokenText) {
  int rc = PushToken(kOpConstant, kPrecOperand, tokenText);
  if (!rc) tokens[tokenIndex].value = ComplexValue{value, 0};
  return rc;
}

int CExpr::PushAddress(void* address, std::string_view tokenText) {
  int rc = PushToken(kOpRealAddress, kPrecOperand, tokenText);
  if (!rc) tokens[tokenIndex].address = address;
  return rc;
}

int CExpr::PushStateIndex(int index, std::string_view tokenText) {
  int rc = PushToken(kOpStateByIndex, kPrecOperand, tokenText);
  if (!rc) tokens[tokenIndex].index = index;
  return rc;
}

int CExpr::PushOpenParen() { return PushToken(kOpOpenParen, kPrecBracket, "("); }
int CExpr::PushCloseParen() { return PushToken(kOpCloseParen, kPrecBracket, ")"); }

void CExpr::SetCursorComma() {
  ExprToken& t = tokens[tokenIndex];
  t.kind = kOpComma;
  t.prec = kPrecComma;
  t.text = ",";
}

int CExpr::InsertTokenAt(int index) {
  int rc = SetTokenCursor(tokenIndex + 1);
  if (rc) return rc;
  for (int i = tokenIndex; i > index; --i) tokens[i] = std::move(tokens[i - 1]);
  tokens[index] = ExprToken();
  return kOk;
}

int CExpr::SetDisplayKind(int kinds) {
  int& have = header->displayKind;
  if (have == 0) {
    have = kinds;
    return 0;
  }
  if ((have & kinds) == 0) {
    have |= kinds;
    return 1;
  }
  if ((have & ~kinds) != 0) have = kinds;
  return 0;
}

int CExpr::ReportError(int code, std::string_view t1, std::string_view t2, std::string_view t3,
                       std::string_view t4) {
  IReportHost& host = Services::ReportHost();
  CWnd* owner = ownerWnd ? ownerWnd : host.MainWindow();
  if (reopenLimits) ReopenLimitsDialog(&owner);
  if (errorEnd < errorStart) errorEnd = errorStart;
  std::string a1(t1), a2(t2), a3(t3), a4(t4);
  for (std::string* a : {&a1, &a2, &a3, &a4}) NameDataReferences(*a);
  if (quiet) {
    if (code == kErrMessageReady) {
      header->errorText = a1;
    } else {
      char format[201];
      LoadResString(format, sizeof format, code);
      const ReportArg args[] = {ReportArg(a1), ReportArg(a2), ReportArg(a3), ReportArg(a4)};
      header->errorText = FormatReportText(format, args);
    }
    if (toErrorBar) {
      // The error bar shows "<Error|Warning>: <text>" without the mark.
      std::string shown = header->errorText;
      char word[32];
      LoadResString(word, sizeof word, kStrErrorWord);
      if (shown.size() >= 2 && shown[0] == '#' && (shown[1] == 'E' || shown[1] == 'W')) {
        if (shown[1] == 'W') LoadResString(word, sizeof word, kStrWarningWord);
        shown.erase(0, 2);
      }
      host.AddErrorMessage(std::string(word) + ": " + shown, thread, item, nullptr, source, true, true);
    }
    return kErrMessageReady;
  }
  ReportContext context;
  context.owner = owner;
  context.window = ownerWnd;
  context.sourceText = text.c_str();
  context.spanStart = errorStart;
  context.spanEnd = errorEnd;
  if (!extraLine.empty()) context.label = extraLine.c_str();
  if (item)
    context.part = item;
  else if (source)
    context.sourcePos = source;
  else
    context.macroIndex = macroIndex;
  if (code == kErrMessageReady)
    ReportMessage(thread, msgFlags, "ZF", &context, a1.c_str());
  else
    ReportMessage(thread, msgFlags, "ZE", &context, code, a1.c_str(), a2.c_str(), a3.c_str(), a4.c_str());
  return kErrAlreadyReported;
}

// The user corrects a bad curve or range expression where it was typed: the
// plot document's limits dialog comes back and owns the message. Not while
// the document is busy with a run, nor for sensitivity results (kind 9).
void CExpr::ReopenLimitsDialog(CWnd** owner) {
  IExprDocuments& documents = ExprDocuments();
  CG2DDoc* plot = documents.CurrentPlotDocument();
  if (!plot || documents.AnalysisKind(plot) == kAnalysisSensitivity) return;
  int state = documents.RunState(plot);
  if (state != 0 && state != 1) return;
  documents.UnblockLimits(plot);
  documents.OpenLimit(plot, 1);
  if (CWnd* dialog = Services::ReportHost().CurrentLimitsDialog()) *owner = dialog;
}

}  // namespace orvx
