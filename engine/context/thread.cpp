/*
 * Builds and tears down a simulation context, and in between serves its per-section definition
 * tables, worker thread and per-case random seed. The destructor depends on order: the worker is
 * joined first, since its body uses the context, then devices, models and matrices are freed, and
 * lists that belong to another context are unhooked last. Definition tables are made lazily and
 * owned by the context, while `definitions` merely points at one of them. Worker control runs
 * through two atomics, `stopFlag` and `suspended`, shared with the thread.
 */
#include "engine/context/thread.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/errors/fp_guard.h"
#include "core/utilities/random.h"
#include "engine/context/critical_sections.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/expr_binding.h"
#include "engine/context/owned_context.h"
#include "engine/context/run_keyboard.h"
#include "engine/context/tolerance_entry.h"
#include "expr/analysis_type.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

CCaseWorkspace::CCaseWorkspace() {
  static constexpr int kSetAsideFamilies[4] = {kFamResistor, kFamCapacitor, kFamInductor, kFamSpiceSource};
  for (int i = 0; i < 4; ++i) {
    setAside[i].familyIndex = kSetAsideFamilies[i];
    setAside[i].displayName = GetFamilyInfo(kSetAsideFamilies[i]).displayName;
  }
}

CCaseWorkspace::~CCaseWorkspace() {
  for (CFamilyHeader& header : setAside) header.DeleteAllDevices();
}

void CTimingRecord::ClearTimings() {
  for (std::int32_t& t : timings) t = 0;
}

void ClearPositionRecord(PositionRecord* record) {
  if (record) *record = PositionRecord{0, 0, 0, nullptr, 0};
}

CThread::CThread() {
  BindLoadContext(loadContext);
  runContext = this;  // run errors are reported against this context
  pollKeyboard = CheckUserBreak;
  for (CNodeList& list : modelLists) list.Init();
  dotCommands.Init();
  ClearPositionRecord(&position);
  InitDeviceHeaders();
  // A fixed seed of 1 puts the generator in a defined state until SeedCase seeds it for a run
  // case.
  SetRandomSeed(&random, 1);
  InitRandomState(&random);
  exprCircuit = std::make_unique<CThreadExprCircuit>(*this);
  InstallExprContextLookup();
}

// Finds or makes the table of a section. With sectionCount 0 the limit is max(0, 1) = 1, so
// section 0 gets a table and section 1 gives null.
CDefineTable* CThread::DefinitionTableOf(int section) {
  // A context without sections still generates its one implicit section 0.
  if (section < 0 || section >= std::max(sectionCount, 1)) return nullptr;
  const auto index = static_cast<std::size_t>(section);
  // Growing the vector moves only the owning pointers; the tables stay where they are, so
  // `definitions` remains valid.
  if (sectionDefinitions.size() <= index) sectionDefinitions.resize(index + 1);
  std::unique_ptr<CDefineTable>& table = sectionDefinitions[index];
  if (!table) {
    table = std::make_unique<CDefineTable>(document);
    table->context = this;
  }
  return table.get();
}

// Empties the table but keeps the object, so a `definitions` pointer to it still holds. The base
// class's own clearing runs whatever the index.
void CThread::ClearSectionDefinitions(int section) {
  // Only a table already made can hold anything.
  if (section >= 0 && static_cast<std::size_t>(section) < sectionDefinitions.size() &&
      sectionDefinitions[section])
    sectionDefinitions[section]->Clear();
  if (section >= 0 && static_cast<std::size_t>(section) < sectionArrays.size())
    sectionArrays[section].clear();
  CCirThread::ClearSectionDefinitions(section);
}

// An index outside the circuit leaves `definitions` null, not at the previous table.
CDefineTable* CThread::SelectDefinitionTable(int section) {
  definitions = DefinitionTableOf(section);
  return definitions;
}

void CompiledExpressionDeleter::operator()(CRPNHeader* header) const { delete header; }

CThread::~CThread() {
  // No worker may outlive its context: stop it by flag and wait for it.
  StopWorker();
  FreeDevices(0);
  for (CNodeList& list : modelLists) list.FreeAll();
  dotCommands.FreeAll();
  // The matrices go with the context; a pair may hold one matrix twice.
  for (SparseMatrix** pair : {dcMatrix, transientMatrix}) {
    // When both slots hold the same matrix, clearing the second keeps it from being destroyed
    // twice.
    if (pair[1] == pair[0]) pair[1] = nullptr;
    MatrixDestroy(pair[0]);
    MatrixDestroy(pair[1]);
    pair[0] = pair[1] = nullptr;
  }
  SparseMatrix::FreePacked(dcMatrixPacked);
  dcMatrixPacked = nullptr;
  elementHandles.clear();
  solution.clear();
  previousSolution.clear();
  rhs.clear();
  startingPoint.clear();
  state.clear();
  stateDerivative.clear();
  smallSignal.clear();
  indexBuffers.clear();
  vectorBytes = 0;
  // Without an owning document (temporary and default contexts), or for a
  // run context whose document lends it context 0's items, the items belong
  // to someone else. Such a run context's grid texts are its own copies.
  const bool runCopy = ownerDocument && ownerDocument->listsBorrowed && threadIndex != 0;
  if (!ownerDocument || runCopy) {
    // Unhooks the list without freeing a node, as the owner still uses them.
    items.head = items.tail = nullptr;
    items.count = 0;
  }
  if (runCopy) {
    gridTexts.FreeAll();
  } else if (!ownerDocument) {
    gridTexts.head = gridTexts.tail = nullptr;
    gridTexts.count = 0;
  }
}

// The thread captures a plain pointer to this context, so the context must outlive it. An ended
// worker still counts as present until StopWorker resets it.
bool CThread::CreateWorker(std::function<void()> body) {
  if (worker) return false;
  auto made = std::make_unique<CWinThread>();
  ErrorContext* records = this;
  bool created = made->Create([records, body = std::move(body)] {
    BindContextThread(*records);
    body();
    UnbindContextThread();
  });
  if (!created) return false;
  // A stop asked of an earlier worker is not one of this body's.
  stopFlag.store(0, std::memory_order_release);
  worker = std::move(made);
  return true;
}

void CThread::StopWorker() {
  if (!worker) return;
  if (worker->IsRunning()) {
    stopFlag.store(1, std::memory_order_release);
    // Lifted after the stop flag is raised, so a worker released from a pause finds the stop
    // already set.
    suspended.store(0, std::memory_order_release);
  }
  worker->Join();
  worker.reset();
}

// Unsigned arithmetic lets the product wrap without undefined behaviour, and the mask keeps the
// result within 0 to 32767. Seed 1 with index 2 gives 496546, shifted right by 16: 7.
int CaseSeed(int seed, int threadIndex) {
  if (threadIndex == 0) return seed;
  std::uint32_t product =
      static_cast<std::uint32_t>(seed) * static_cast<std::uint32_t>(threadIndex) * 248273u;
  return static_cast<int>((product >> 16) & 0x7FFF);
}

// A positive SEED makes each context's draws repeatable; zero or below lets SeedRandom choose the
// seed and hand it back through the pointer.
int CThread::SeedCase() {
  int seed = options.SEED;
  if (seed > 0) {
    seed = CaseSeed(seed, threadIndex);
    SetRandomSeed(&random, seed);
    return seed;
  }
  SeedRandom(&random, 0, &seed);  // takes the random-seed section itself
  return seed;
}

CSchematicThread::CSchematicThread() {
  documentKind = kKindSchematic;
  paneCount = 4;
  displayObjects.Init();
}

CSchematicThread::~CSchematicThread() {
  displayObjects.FreeAll();
  ownedText.clear();
}

CThread* ConstructSchematicThread() { return new (std::nothrow) CSchematicThread(); }

OwnedContext::OwnedContext() : context_(std::make_unique<CThread>()) {}
OwnedContext::~OwnedContext() = default;

CThread* ConstructTextThread() {
  CThread* context = new (std::nothrow) CThread();
  if (context) {
    context->documentKind = kKindText;
    context->paneCount = 1;
  }
  return context;
}

// Any kind other than schematic gets a text context.
CThread* ConstructThreadForKind(int documentKind) {
  return documentKind == kKindSchematic ? ConstructSchematicThread() : ConstructTextThread();
}

bool CThread::IsAtOrPastStart() const {
  const int type = CurrentAnalysisType();
  if ((type != kAnalysisTransient && type != kAnalysisHmDistortion && type != kAnalysisImDistortion) ||
      startTime == 0)
    return true;
  const double larger = std::max(std::fabs(time), std::fabs(startTime));
  // With startTime 1e-3 the slack is about 1e-7: a time of 0.99995e-3 counts as started, 0.9998e-3
  // does not.
  return !(startTime - time > 1e-4 * larger);
}

void CopyDigitalNodeStates(CThread& context) {
  // Entry 0 is unused, so 5 nodes take 6 entries. The minimum keeps the copy inside the vector; an
  // empty one leaves the saved states empty.
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(context.digitalNodeCount, 0)) + 1,
                                     context.digitalNodeStates.size());
  context.savedDigitalNodeStates.assign(
      context.digitalNodeStates.begin(),
      context.digitalNodeStates.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace orvx
