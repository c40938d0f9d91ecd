// The compile driver: binding a text to a compiled record, the pool of
// token buffers shared by all compiles, and the passes in their fixed order
// with one retry. The token list and the error report the passes share are
// in token_list.cpp.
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
#include "core/sys/global_locks.h"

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

CExpr::CExpr(CThread* t) : thread(t), circuit_(&CircuitOfContext(t)) {}

int CExpr::InsertCurrentProbe(int pin, bool fromOldNode, std::string_view suffix, void* device) {
  return Circuit().InsertCurrentProbe(item, device, pin, fromOldNode, suffix, insertProbes);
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
