#include "engine/context/documents.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <thread>

#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "engine/context/generation_calls.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/solve/convergence_report.h"

namespace orvx {
namespace {

std::atomic<ContextMaker> g_maker{nullptr};

CThread* MakeContext(int kind) {
  ContextMaker maker = g_maker.load(std::memory_order_acquire);
  try {
    return maker ? maker(kind) : ConstructThreadForKind(kind);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Adopt(CCTDoc* document, CThread* context, int index) {
  context->threadIndex = index;
  context->contextIndex = index;
  context->ownerDocument = document;
  context->documentKind = document->kind;
  if (document->kind == 1 || document->kind == 2) context->runDisplayDocument = document;
}

ErrorContext* LookupCurrentContext() { return GetCurrentThreadContext(); }

}  // namespace

void SetContextMaker(ContextMaker maker) { g_maker.store(maker, std::memory_order_release); }

CCTDoc::CCTDoc(int documentKind) {
  // From the first document on, the core's error routines find the contexts.
  static const bool installed = (SetCurrentContextLookup(&LookupCurrentContext), true);
  (void)installed;
  kind = documentKind;
  InitUndoList();
  flags |= kDocCircuitOrText;
  createThreadsCode = CreateThreads();
  LoadKindToolbar(-1);
}

CCTDoc::~CCTDoc() {
  if (GetCurrentCircuitDocument() == this) SetCurrentCircuitDocument(nullptr);
  // The records hold section copies: free them while the callback is ours.
  ClearUndo();
  // The plot documents of the circuit go with it.
  // The slot is emptied first: closing a plot document that names this
  // circuit as its owner clears its slot itself.
  for (CG2DDoc*& slot : analysisDocs) {
    CG2DDoc* plot = slot;
    slot = nullptr;
    if (!plot) continue;
    plot->OnCloseDocument();
    delete plot;
  }
  // Every context forgets its generated sections (definitions, models,
  // macro instances, library lists) before it goes.
  for (int i = 0; threads && i < threadCapacity; ++i)
    if (threads[i]) ForgetGeneratedSections(*threads[i], -1);
  DeleteThreads();
}

int CCTDoc::CreateThreads() {
  threadsInUse = 0;
  runThreadCount = GetRunHost().RunThreadCount();
  const int size = ContextArraySize();
  threads = new (std::nothrow) CThread*[static_cast<std::size_t>(size)]();
  if (!threads) {
    runThreadCount = 0;
    return kErrOutOfMemory;
  }
  threadCapacity = size;
  threadsInUse = 1;
  CThread* context = MakeContext(kind);
  if (!context) return kErrOutOfMemory;
  Adopt(this, context, 0);
  threads[0] = context;
  return kOk;
}

void CCTDoc::DeleteThreads() {
  if (!threads) return;
  for (int i = 0; i < threadCapacity; ++i) {
    delete threads[i];
    threads[i] = nullptr;
  }
  delete[] threads;
  threads = nullptr;
  threadCapacity = 0;
  threadsInUse = 0;
}

CThread* CCTDoc::GetThread(CCTDoc* document, int index) {
  if (!document || !document->threads || index < 0 || index >= document->threadCapacity) return nullptr;
  if (!document->threads[index]) {
    CThread* context = MakeContext(document->kind);
    if (!context) return nullptr;
    Adopt(document, context, index);
    document->threads[index] = context;
  }
  if (document->threadsInUse < index + 1) document->threadsInUse = index + 1;
  return document->threads[index];
}

CCTDoc* NewCTDocument(int documentKind, int* code) {
  CCTDoc* document = new (std::nothrow) CCTDoc(documentKind);
  int result = document ? document->createThreadsCode : kErrOutOfMemory;
  if (document && result != kOk) {
    delete document;
    document = nullptr;
  }
  if (code) *code = result;
  return document;
}

CThread* GetDocThread(CCTDoc* document) {
  if (!document || !document->threads) return nullptr;
  return document->threads[0];
}

CThread* GetCurrentThreadContext() {
  CCTDoc* document = GetCurrentCircuitDocument();
  if (!document || !document->threads) return nullptr;
  if (IsMainThread()) return document->threads[0];
  const std::thread::id self = std::this_thread::get_id();
  for (int i = 0; i < document->threadCapacity; ++i) {
    CThread* context = document->threads[i];
    if (context && context->worker && context->worker->Id() == self) return context;
  }
  return nullptr;
}

int RegisterVariableName(CG2DDoc* plot, const char* name) {
  return plot ? plot->variableNames.FindOrAdd(name) : -1;
}

void CG2DDoc::DeleteRunThreads() {
  CCTDoc* circuit = ownerDoc;
  if (circuit && circuit->threads) {
    // Every context but 0 goes, also any made beyond the run-thread count.
    for (int i = 1; i < circuit->threadCapacity; ++i) {
      CThread* context = circuit->threads[i];
      if (!context) continue;
      ClearSteppedEntries(context);
      delete context;
      circuit->threads[i] = nullptr;
    }
    circuit->threadsInUse = 0;
  }
  preparedCount = 0;
  startedCount = 0;
}

void CG2DDoc::ResetOwnerContexts() {
  CCTDoc* circuit = ownerDoc;
  if (!circuit || !circuit->threads) return;
  for (std::int32_t i = 0; i < circuit->threadCapacity; ++i)
    if (CThread* context = circuit->threads[i]) {
      context->caseIndex = -1;
      context->FreeAll();
    }
}

void CG2DDoc::ReportNonConvergence() {
  CCTDoc* owner = ownerDoc;
  if (!owner || !owner->threads) return;
  for (int index = 0; index < owner->threadCapacity; ++index) {
    CThread* t = owner->threads[index];
    // Only a context that keeps its report and recorded failures writes
    // one: into the run's numeric-output file when it is open, else into
    // its own output text.
    if (!t || !t->reportFlag || t->failureCount == 0) continue;
    std::FILE* file = t->outputFile;
    const std::string text = NonConvergenceText(t->loadContext, !file);
    if (file)
      std::fwrite(text.data(), 1, text.size(), file);
    else
      t->textOutput += text;
  }
}

int RunAnalysisKind(const CThread& context) {
  const CG2DDoc* plot = context.runPlotDocument;
  return plot ? plot->analysisKind : context.analysisKind;
}

}  // namespace orvx
