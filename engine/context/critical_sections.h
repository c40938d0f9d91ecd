// The program's 17 global critical sections by the numbers the engine and
// its neighbours use. Each number is one of the platform's recursive global
// locks, so a lock taken here by number and the same lock taken by the core
// under its platform name are one and the same mutex.
#pragma once

#include <mutex>

#include "core/sys/global_locks.h"

namespace orvx {

enum CriticalSection : int {
  kCsPlotDrawing = 0,        // view painting, new ring points, run start and wait loops, a run's key poll
  kCsSourceNames = 1,        // the global source-name table
  kCsSubcircuitList = 2,     // the listing of a run's subcircuits and macros
  kCsDialogList = 3,         // the list of open modal dialogs
  kCsModelTables = 4,        // the global model tables
  kCsPointStoreSpill = 5,    // the point store's spill file
  kCsMessageTexts = 6,       // loading of message texts
  kCsFormulaEvaluation = 7,  // formula and waveform evaluation of generation, breakpoints, probes, waveforms
  kCsDocumentList = 8,       // the document list (also the allocator's undo trimming and clearing)
  kCsDocumentAddRemove = 9,  // adding and removing documents of the application
  kCsRandomSeeds = 10,       // random seeds derived from the tick count
  kCsPromptTexts = 11,       // the main window's prompt texts and thread status
  kCsModelChecks = 12,       // model checks and their warnings
  kCsDistortionLimits = 13,  // the distortion limits
  kCsExprTokenPool = 14,     // the expression compiler's pool of token buffers
  kCsTemperatureList = 15,   // the temperature list of a run
  kCsPathSearch = 16,        // path searches
  kCriticalSectionCount = 17
};

// The platform lock behind a section number.
sys::GlobalLock GlobalLockOfSection(int section);

// Makes every section (first start-up step) and retires them (last step of
// shutdown). The locks themselves are process-lifetime objects, so this only
// builds the number-to-lock table and marks the sections ready.
void InitCriticalSections();
void DeleteCriticalSections();
bool CriticalSectionsReady();

// The lock of a section; the number must be 0 to 16.
std::recursive_mutex& GetCriticalSection(int section);

class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(int section) : lock_(GetCriticalSection(section)) { lock_.lock(); }
  ~CriticalSectionGuard() { lock_.unlock(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  std::recursive_mutex& lock_;
};

}  // namespace orvx
