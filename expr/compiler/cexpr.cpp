// The compile driver: binding a text to a compiled record, the pool of
// token buffers shared by all compiles, the passes in their fixed order with
// one retry, and error reporting.
#include "catalog/analysis_kinds.h"
#include "expr/compiler/cexpr.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <new>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "expr/compiler/expr_documents.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/symbol_index.h"
#include "expr/symbol_lookup.h"
#include "platform/sys/global_locks.h"

namespace orvx {
namespace {

struct PoolSlot {
  ExprToken* buffer = nullptr;
  int capacity = -1;
  bool busy = false;
};
std::array<PoolSlot, kTokenPoolSlots> g_pool;

int TakePoolSlot() {
  sys::GlobalLockGuard guard(sys::GlobalLock::ExprTokenPool);
  for (int i = 0; i < kTokenPoolSlots; ++i) {
    if (!g_pool[i].busy) {
      g_pool[i].busy = true;
      return i;
    }
  }
  return -1;
}

void ReturnPoolSlot(int slot) {
  sys::GlobalLockGuard guard(sys::GlobalLock::ExprTokenPool);
  g_pool[slot].busy = false;
}

class DefaultCircuit final : public IExprCircuit {};

}  // namespace

IExprCircuit& NoCircuit() {
  static DefaultCircuit circuit;
  return circuit;
}

IExprPlot& NoPlot() {
  static IExprPlot plot;
  return plot;
}

namespace {
std::atomic<IExprCircuit* (*)(CThread*)> g_circuitLookup{nullptr};
}  // namespace

void SetExprCircuitLookup(IExprCircuit* (*lookup)(CThread*)) { g_circuitLookup.store(lookup); }

IExprCircuit& CircuitOfContext(CThread* thread) {
  auto lookup = g_circuitLookup.load();
  IExprCircuit* circuit = (thread && lookup) ? lookup(thread) : nullptr;
  return circuit ? *circuit : NoCircuit();
}

int TokenBufferStep(int index) {
  if (index < 100) return 20;
  if (index < 1000) return 100;
  if (index < 10000) return 1000;
  if (index < 100000) return 10000;
  if (index < 1000000) return 100000;
  return 500000;
}

int TokenPoolSlotsInUse() {
  sys::GlobalLockGuard guard(sys::GlobalLock::ExprTokenPool);
  return static_cast<int>(
      std::count_if(g_pool.begin(), g_pool.end(), [](const PoolSlot& s) { return s.busy; }));
}

void FreeTokenPool() {
  sys::GlobalLockGuard guard(sys::GlobalLock::ExprTokenPool);
  for (PoolSlot& s : g_pool) {
    if (s.busy) continue;
    delete[] s.buffer;
    s.buffer = nullptr;
    s.capacity = -1;
  }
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

CExpr::CExpr(CThread* t) : thread(t), circuit_(&CircuitOfContext(t)) {}

int CExpr::InsertCurrentProbe(int pin, bool fromOldNode, std::string_view suffix, void* device) {
  return Circuit().InsertCurrentProbe(item, device, pin, fromOldNode, suffix, insertProbes);
}

double& CompileSharedZero() {
  static double zero = 0;
  return zero;
}

CExpr::~CExpr() {
  if (poolSlot_ >= 0)
    ReturnPoolSlot(poolSlot_);
  else
    delete[] tokens;
}

void CExpr::Init(unsigned flags, CDoc* doc, std::string_view source_text, CRPNHeader* target, int mode,
                 int mask) {
  document = doc;
  header = target;
  // Init has no result of its own: setuprpn reports what failed here.
  initCode_ = 0;
  try {
    bool tooLarge = false;
    text = PrepareExpressionText(source_text, &tooLarge, !cutFromPreparedText);
    if (tooLarge) initCode_ = 10431;
  } catch (const std::bad_alloc&) {
    std::string().swap(text);
    initCode_ = kErrOutOfMemory;
  }
  std::string().swap(header->errorText);
  header->document = doc;
  header->thread = thread;
  plotDoc = ExprDocuments().CurrentPlotDocument();
  // Longer texts make more nodes: take them from blocks.
  if (source_text.size() > 20 && header->nodeCount == 0 && header->blocks.empty()) {
    header->blockMode = 1;
    header->nodesPerBlock = kNodesPerBlock;
  }
  macroIndex = 1;
  modeFlags = mode;
  contextMask = mask;
  msgFlags = flags;
  energyFlags = 0;
  acType = false;
  collectNodeNumbers = false;
  collectReferences = false;
  atOption = false;
  extraFlags = 0;
  extraLine.clear();
  modelType = -1;
  measureSelector = 0;
}

void CExpr::Reset() {
  std::string().swap(text);
  thread = nullptr;
  header = nullptr;
  fftStore = nullptr;
  item = nullptr;
  source = nullptr;
  runData = nullptr;
  callerNames = nullptr;
  plotDoc = nullptr;
  document = nullptr;
  extraLine.clear();
  reserved = -1;
}

void CExpr::SetNameTable(ExprNameTable* table) { callerNames = table; }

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

int CExpr::setuprpn() {
  poolSlot_ = TakePoolSlot();
  if (poolSlot_ >= 0) {
    tokens = g_pool[poolSlot_].buffer;
    tokenCapacity = g_pool[poolSlot_].capacity;
  } else {
    tokens = nullptr;
    tokenCapacity = -1;
  }

  int result = 0;
  try {
    if (initCode_) {
      header->Clear();
      result = initCode_;
    }
    for (int attempt = 0; !initCode_; ++attempt) {
      bool retry = result == kErrRetryStoredWaveform;
      header->insertMode = kInsertAppend;
      header->freeNode = FreeRunningNode;
      header->Clear();
      if (collectNodeNumbers) header->nodeNumbers = std::make_unique<NodeNumberList>();
      if (collectReferences) header->references = std::make_unique<ExprReferenceList>();
      result = Lex(retry);
      if (!result) result = RewriteTernary();
      if (!result) {
        MarkFftFunctions();
        result = CheckSyntax();
      }
      if (!result) result = ToRPN();
      if (!result && (!(modeFlags & 0x100) || foldWanted)) result = header->FoldConstants();
      if (!result) result = FinishFftStore();
      if (result != kErrRetryStoredWaveform || attempt > 0) break;
    }
  } catch (const std::bad_alloc&) {
    result = ReportError(kErrOutOfMemory);
  } catch (std::exception& e) {
    AppendErrorStack(e, "CExpr::setuprpn");
    std::string message;
    GetExceptionText(message, e);
    result = ReportError(kErrMessageReady, message);
    ClearMathRecord(GetThreadMathRecord());
  }

  // Release the token texts and hand the buffer back.
  for (int i = 0; tokens && i <= tokenIndex && i < tokenCapacity; ++i) {
    bool end = tokens[i].kind == kOpEnd;
    std::string().swap(tokens[i].text);
    if (end) break;
  }
  if (poolSlot_ >= 0) {
    g_pool[poolSlot_].buffer = tokens;
    g_pool[poolSlot_].capacity = tokenCapacity;
    ReturnPoolSlot(poolSlot_);
    poolSlot_ = -1;
  } else {
    delete[] tokens;
  }
  tokens = nullptr;
  tokenCapacity = -1;
  tokenIndex = -1;
  try {
    return FinishResult(result);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;  // not even the message text could be made
  }
}

int CExpr::FinishResult(int code) {
  if (code == 0 || code == kErrAlreadyReported) return code;
  if (!quiet) return ReportError(code);
  if (!header->errorText.empty() || code == kErrMessageReady) return code;
  char buffer[201];
  LoadResString(buffer, sizeof buffer, code);
  header->errorText = buffer;
  return kErrMessageReady;
}

}  // namespace orvx
