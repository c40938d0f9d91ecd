// Run storage and branches of a plot document, and the case selection over
// its branch records.
#include "engine/context/run_branches.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>

#include "core/errors/result_codes.h"
#include "core/resources/resource_texts.h"
#include "core/services/saved_prompt.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/dc_sweep_state.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {

namespace {

// Keeps the books of a plot document's branches, one per case run, and finds branches again by
// case. PrepareRunStorage sizes columns and tables before a run, BeginBranch opens a window of
// points in each curve and adds the branch record, and AdvancePointCount then moves the counters
// as points arrive. In the document's store the branches follow one another and currentPoint
// counts on through all of them; a context with its own store counts each branch from 0 in
// lastPoint. The selection code compares branch records with the indices of a PlotRowExtra,
// skipping dimensions that CaseDimensions reports as absent.
bool IsTransientLike(int analysisKind) {
  return analysisKind == kAnalysisTransient || analysisKind == kAnalysisHmDistortion ||
         analysisKind == kAnalysisImDistortion;
}

// Whether the curve's expression on axis j is the run's time variable alone
// and may take the shared column 0.
bool SharesRunColumn(const CG2DDoc& doc, const PlotWaveform& c, int j) {
  return j <= 1 && doc.kind == kKindPlot2D && IsTransientLike(doc.analysisKind) && !(c.curveFlags & 0x11) &&
         c.expressionText[2].empty() && c.axisMark[j] == 'T';
}

// The slots are the product of the case counts: 5 Monte Carlo runs, 3 step cases and 2
// temperatures give 30. Counts of 0 are taken as 1 so that they do not wipe out the product.
int SlotsPerRun(const CG2DDoc& doc, int keep) {
  int slots = 1;
  if (doc.kind == kKindPlot2D || doc.kind == kKindAttributePlot) {
    const int runs = doc.monteCarloActive ? std::max(1, doc.monteCarloRuns) : 1;
    slots = runs * std::max(1, doc.stepCases);
    const bool dc = doc.analysisKind == kAnalysisDC;
    // A DC sweep over temperature covers the temperatures within a branch, so the list must not
    // multiply the slots as well.
    const bool temperatureSwept =
        dc && (doc.sweepKind[0] == kSweepTemperature || doc.sweepKind[1] == kSweepTemperature);
    const int temperatures = static_cast<int>(doc.temperatures.values.size());
    if (temperatures > 0 && !temperatureSwept) slots *= temperatures;
    if (dc) slots *= std::max(1, doc.sweepCount[1]);
  } else if (doc.kind == kKindFFT) {
    // One slot per branch of the plot the spectra are taken from.
    const CG2DDoc* source = GetRunDocument();
    slots = source ? static_cast<int>(source->branches.size()) : 1;
  }
  if (keep && doc.recordCount == 1) slots = 1;
  // An FFT source without branches gives 0 above; callers divide by the result, so it is at least
  // 1.
  return std::max(1, slots);
}

}  // namespace

void CG2DDoc::SizeMonteCarloCaseLists(int fresh) {
  // The cases fill their own entries from their threads: the lists get
  // their full size before any case starts and never grow under them.
  if (fresh) {
    monteCarloCaseTexts.clear();
    monteCarloReported.clear();
  }
  // Sized for the kept runs plus one full run, and only ever enlarged here.
  const auto slots = static_cast<std::size_t>(runStorage.firstSlotOfRun + SlotsPerRun(*this, 0));
  if (monteCarloCaseTexts.size() < slots) monteCarloCaseTexts.resize(slots);
  if (monteCarloReported.size() < slots) monteCarloReported.resize(slots, 0);
}

// Lays out columns and branch tables for the next run. With keep set, the existing slots and
// columns stay and only addedCurve gets new columns; otherwise the columns are numbered again from
// 1, and the slots either start over or are added behind those of the runs kept.
int CG2DDoc::PrepareRunStorage(int keep, int addedCurve) {
  ScopedPrompt prompt(kPromptPreparingStorage);
  RunStorageState& rs = runStorage;
  // Read before columnCount is reset below, because the added curve's columns and the store's
  // Setup both need the old count.
  const int oldColumns = pointStore.Columns();
  const int oldSlots = rs.branchSlots;
  pointStore.columnCount = 1;  // column 0: the run's own variable

  const bool append = kind == kKindPlot2D && !probeMode && keepPreviousRuns && runCount > 1 && keep == 0;
  rs.firstSlotOfRun = append ? oldSlots : 0;
  const int perRun = SlotsPerRun(*this, keep);
  // Kept runs must fill whole runs of the present size: 6 old slots with 3 per run can be added
  // to, 6 with 4 per run leave 2 over.
  if (append && oldSlots % perRun != 0) {
    // The runs kept so far were made with another case count: start over.
    runCount = runCountCopy = 1;
    rs.firstSlotOfRun = 0;
  }
  const bool appending = rs.firstSlotOfRun > 0;
  // Runs being added to still need their branch records, since new branches are numbered from the
  // size of this list.
  if (!keep && !appending) branches.clear();
  int slots = rs.firstSlotOfRun + perRun;
  if (keep && oldSlots >= 1) slots = oldSlots;
  rs.branchSlots = slots;

  int result = 0;
  // Starting at the old column count gives an added curve columns that no other curve uses.
  int next = keep ? std::max(1, oldColumns) : 1;
  const bool fresh = !keep && !appending && !rs.accumulating;
  const bool simulatedFailure = rs.failNextSizing != 0;
  // Cleared at once, so the simulated failure strikes one sizing only.
  rs.failNextSizing = 0;
  for (int i = 0; i < recordTotal && !result; ++i) {
    PlotWaveform& c = plotRecords[i];
    // A performance plot's curve has a slot per value of its performance
    // function; the document's records follow the last curve.
    if (kind == kKindPerformance) rs.branchSlots = slots = std::max(1, PerformanceValueCount(c));
    if (fresh) {
      c.currentPoint = -1;
      ResetExtents(c.extents);
    }
    const bool assign = !keep || i == addedCurve;
    if (assign) {
      // Two transient curves that both plot against the time variable get X column 0 and Y columns
      // 1 and 2.
      c.xColumn = SharesRunColumn(*this, c, 0) ? 0 : next++;
      c.yColumn = SharesRunColumn(*this, c, 1) ? 0 : next++;
      // An AC-type plot keeps each point's complex values and real values
      // too, so that its curves can be drawn again as another plot type.
      const bool complexPlot =
          kind == kKindPlot2D && (analysisKind == kAnalysisAC || analysisKind == kAnalysisStability);
      for (std::int32_t& column : c.auxColumns) column = complexPlot ? next++ : -1;
    }
    // The maximum also covers curves that kept their columns and may lie above next.
    pointStore.columnCount = std::max({pointStore.columnCount, c.xColumn + 1, c.yColumn + 1, next});
    try {
      if (simulatedFailure) throw std::bad_alloc();
      if (!modelProgramDriver) {
        for (auto& cache : c.caches)
          if (!cache) cache = std::make_unique<std::vector<CurveCacheEntry>>(static_cast<std::size_t>(slots));
        c.cacheEntryCount = slots;
      }
      if (fresh || c.lastPoint.empty() || rs.accumulating) {
        // Entries of the runs kept before this one stay.
        const std::size_t keepEntries =
            rs.accumulating ? c.lastPoint.size() : static_cast<std::size_t>(rs.firstSlotOfRun);
        // Cutting before growing makes the entries after the kept ones start again at -1. A fresh
        // run keeps none; an accumulating one keeps those that fit into the slots.
        c.firstPoint.resize(std::min(c.firstPoint.size(), keepEntries));
        c.lastPoint.resize(std::min(c.lastPoint.size(), keepEntries));
        c.firstPoint.resize(static_cast<std::size_t>(slots), -1);  // -1: not opened
        c.lastPoint.resize(static_cast<std::size_t>(slots), -1);
      }
    } catch (const std::bad_alloc&) {
      ReportRunOutOfMemory();
      result = kErrOutOfMemory;
    }
  }
  rs.severalBranches = slots > 1;
  // Here two slots count as one branch, so 2 slots are not several but 4 are.
  if (kind == kKindPlot2D && stabilityFlag) rs.severalBranches = slots / 2 > 1;
  if (result) return result;
  try {
    // With the capacity reserved, adding records up to this count does not move those already
    // there.
    if (fresh || branches.empty()) branches.reserve(static_cast<std::size_t>(slots));
    SizeMonteCarloCaseLists(fresh);
  } catch (const std::bad_alloc&) {
    ReportRunOutOfMemory();
    return kErrOutOfMemory;
  }
  // The store is set up last, when columnCount has its final value.
  return pointStore.Setup(keep, oldColumns, 0);
}

// Gives the branch an empty window in each curve's tables. A context with its own store starts at
// 0 and -1. In the document's store, a newest point of 99 gives first 100 and last 99, and the
// next point stored makes the window 100 to 100.
int OpenBranchWindows(CG2DDoc& doc, CThread* context, int branch) {
  if (branch < 0) return 0;
  const std::size_t b = static_cast<std::size_t>(branch);
  const bool ownStore = context && context->caseSlot != 0;
  try {
    for (PlotWaveform& c : doc.Records()) {
      // A run may open more branches than were sized (a case count that
      // grew after sizing): the tables grow rather than overflow.
      if (c.firstPoint.size() <= b) c.firstPoint.resize(b + 1, -1);
      if (c.lastPoint.size() <= b) c.lastPoint.resize(b + 1, -1);
      if (ownStore) {
        c.firstPoint[b] = 0;
        c.lastPoint[b] = -1;
      } else {
        // The branch follows the curve's newest point in the document's
        // store (an empty branch before it ends where it began).
        c.firstPoint[b] = c.currentPoint + 1;
        c.lastPoint[b] = c.currentPoint;
      }
      if (PlotWaveformContext* r = c.ContextRecord(context ? context->contextIndex : 0)) r->firstPoint = 1;
    }
  } catch (const std::bad_alloc&) {
    ReportRunOutOfMemory();
    return kErrOutOfMemory;
  }
  return 0;
}

// Adds the branch record under the next free number. The windows are opened first, so a failure
// there leaves no record without them, and the context's currentBranch changes only when both
// steps have worked.
int CG2DDoc::BeginBranch(CThread* context) {
  const int n = static_cast<int>(branches.size());
  if (const int code = OpenBranchWindows(*this, context, n)) return code;
  try {
    branches.emplace_back();
  } catch (const std::bad_alloc&) {
    ReportRunOutOfMemory();
    return kErrOutOfMemory;
  }
  BranchRecord& r = branches.back();
  r.temperature = context ? context->caseTemperature : 0;
  // The list's index is one ahead of the position recorded here; an index of 0 also gives 0.
  r.temperatureIndex = std::max(0, temperatures.index - 1);
  r.stepCase = stepIndex;
  r.monteCarloRun = monteCarloIndex;
  r.caseNumber = n;
  // A branch begun without a context records no run number, sweep value, time range or steps.
  if (context && (kind == kKindPlot2D || kind == kKindAttributePlot)) {
    r.runNumber = std::max(1, runCount);
    r.firstSlotOfRun = runStorage.firstSlotOfRun;
    if (analysisKind == kAnalysisDC) {
      const DCSweepState& s = SweepStateOf(*this, *context);
      r.dcIndex2 = s.index[1];
      r.dcValue2 = s.value[1];
    }
    RecordBranchRange(n, *context);
    RecordBranchSteps(*this, n);
  }
  if (context) context->currentBranch = n;
  return 0;
}

void SaveRunValues(const CThread& context, SavedRunValues& saved) {
  saved.startTime = context.startTime;
  saved.stopTime = context.stopTime;
  saved.runSpan = context.runSpan;
  saved.saved = true;
}

// Puts a branch's stepped values and time range into the context so that it can be evaluated as in
// that case. SaveRunValues must have been called before, or RestoreRunValues cannot bring the time
// range back; the definitions are saved here as they are first changed.
void SelectRunValues(CThread& context, SavedRunValues& saved, CG2DDoc& doc, int branch) {
  if (branch < 0 || static_cast<std::size_t>(branch) >= doc.branches.size()) return;
  const BranchRecord& run = doc.branches[static_cast<std::size_t>(branch)];
  if (doc.stepping && context.definitions)
    for (ParamIterator it(doc, false); it.Current() && it.Index() < kCaseStepRows; it.Next()) {
      const CStepping& s = *it.Current();
      if (!(s.flags & kStepOn) || !(s.flags & kStepSymbolic) || s.name.empty()) continue;
      // The top level's definition, as the run bound it.
      int index = -1;
      DefineEntry* entry = context.definitions->Lookup(str_upper_copy(s.name), 1, 1, 0, &index);
      // A function has no single value that a stepped number could replace.
      if (!entry || entry->IsFunction()) continue;
      // Only the text found at the first change is the original. When a second branch is selected,
      // the entry holds the first branch's value, which must not be saved over it.
      const bool kept = std::any_of(saved.definitions.begin(), saved.definitions.end(),
                                    [&entry](const auto& d) { return d.first == entry->name; });
      if (!kept) saved.definitions.emplace_back(entry->name, entry->value);
      char text[40];
      // 17 significant digits are enough for a double to be read back unchanged.
      std::snprintf(text, sizeof text, "%.17g", run.steppedValues[it.Index()]);
      entry->value = text;
    }
  // A branch opened before its run had a range recorded none.
  if (!(run.runRange[1] > run.runRange[0])) return;
  context.startTime = run.runRange[0];
  context.stopTime = run.runRange[1];
  context.runSpan = run.runRange[2];
}

// Undoes SelectRunValues. The saved definitions and the saved flag are cleared on the way, so a
// second call changes nothing.
void RestoreRunValues(CThread& context, SavedRunValues& saved) {
  if (context.definitions)
    for (const auto& [name, text] : saved.definitions) {
      int index = -1;
      if (DefineEntry* entry = context.definitions->Lookup(name, 1, 1, 0, &index)) entry->value = text;
    }
  saved.definitions.clear();
  if (!saved.saved) return;
  context.startTime = saved.startTime;
  context.stopTime = saved.stopTime;
  context.runSpan = saved.runSpan;
  saved.saved = false;
}

// A branch number of 0 or more selects that branch, a negative one puts the context's own values
// back. Those are saved at the first selection only, so one can go from branch to branch and still
// return to the start.
void CG2DDoc::ApplyBranchStepValues(CThread& context, int branch) {
  if (branch < 0) {
    if (branchStepValues) RestoreRunValues(context, *branchStepValues);
    branchStepValues.reset();
    return;
  }
  if (!branchStepValues) {
    branchStepValues = std::make_shared<SavedRunValues>();
    SaveRunValues(context, *branchStepValues);
  }
  SelectRunValues(context, *branchStepValues, *this, branch);
}

void CG2DDoc::RecordBranchRange(int branch, const CThread& context) {
  if (branch < 0 || static_cast<std::size_t>(branch) >= branches.size()) return;
  BranchRecord& r = branches[static_cast<std::size_t>(branch)];
  r.runRange[0] = context.startTime;
  r.runRange[1] = context.stopTime;
  r.runRange[2] = context.runSpan;
}

void RecordBranchSteps(CG2DDoc& doc, int branch) {
  if (branch < 0 || branch >= static_cast<int>(doc.branches.size())) return;
  if (!doc.stepping || doc.SlidersActive() || doc.optimizerRun) return;
  BranchRecord& r = doc.branches[static_cast<std::size_t>(branch)];
  // Values are stored under the row's own index, so rows that are off leave their entries
  // untouched and do not shift the later ones.
  for (ParamIterator it(doc, false); it.Current() && it.Index() < kCaseStepRows; it.Next()) {
    const CStepping& s = *it.Current();
    if (!(s.flags & kStepOn)) continue;
    r.steppedValues[it.Index()] = s.currentValue;
    r.steppedIndices[it.Index()] = s.currentIndex;
  }
}

// ---------------------------------------------------------------- points

int AdvancePointCount(CG2DDoc& doc, CThread* context, int curve) {
  // Returns 1 when the curve's counter has moved to a new point and 0 when there is no room for
  // one; the counter is then unchanged.
  if (curve < 0 || curve >= doc.recordTotal) return 0;
  CPointStore& store = ChoosePointStore(doc.pointStore, context);
  const bool own = &store != &doc.pointStore;
  if (store.currentBlock[kWriterSide] == kSideFailed || store.failed) return 0;
  PlotWaveform& c = doc.plotRecords[curve];
  // Without a context, or before its first branch, the point belongs to branch 0.
  const std::size_t b = static_cast<std::size_t>(std::max(0, context ? context->currentBranch : 0));
  try {
    if (c.lastPoint.size() <= b) c.lastPoint.resize(b + 1, -1);
    if (c.firstPoint.size() <= b) c.firstPoint.resize(b + 1, -1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // In a store of its own the branch counts for itself; in the document's store one counter runs
  // on through all branches.
  std::int32_t& counter = own ? c.lastPoint[b] : c.currentPoint;
  // Tested before the increment, because overflowing a signed integer is undefined.
  if (counter == INT32_MAX) {
    // The point index would overflow: the store takes nothing more.
    store.currentBlock[kWriterSide] = kSideFailed;
    return 0;
  }
  ++counter;
  // Keeps the window's end level with the document's counter. In a performance plot this is done
  // only for the newest branch.
  if (!own && !(doc.kind == kKindPerformance && b + 1 != doc.branches.size())) c.lastPoint[b] = counter;
  return 1;
}

// The curve index is not checked, and with a store of its own the context's branch must already
// have an entry in lastPoint.
int CurrentPointIndex(CG2DDoc& doc, CThread* context, int curve) {
  PlotWaveform& c = doc.plotRecords[curve];
  if (&ChoosePointStore(doc.pointStore, context) == &doc.pointStore) return c.currentPoint;
  const std::size_t b = static_cast<std::size_t>(std::max(0, context->currentBranch));
  return c.lastPoint[b];
}

// Makes room for one point behind the branch's newest one by moving all later points up. With the
// branch ending at 4 and the newest point at 7, points 7, 6 and 5 go to 8, 7 and 6 and slot 5 is
// free. Going downwards keeps a point from being overwritten before it has been moved.
void OpenPointSlot(CG2DDoc& doc, CThread* context, int curve) {
  if (curve < 0 || curve >= doc.recordTotal) return;
  PlotWaveform& c = doc.plotRecords[curve];
  const std::size_t b = static_cast<std::size_t>(std::max(0, context ? context->currentBranch : 0));
  if (b >= c.lastPoint.size()) return;
  // From one past the newest point: the newest point moves up too (the
  // caller's count follows afterwards).
  for (int p = c.currentPoint + 1; p >= c.lastPoint[b] + 2; --p)
    for (int column : {c.xColumn, c.yColumn}) {
      // Copied into a local first, since a value returned by the store lives only until the next
      // read.
      const double v = *doc.GetPointValue(context, column, p - 1);
      doc.SetPointValue(context, column, p, &v);
    }
  ++c.lastPoint[b];
  // The later branches' points have moved by one, so both ends of their windows move too.
  for (std::size_t k = b + 1; k < c.lastPoint.size(); ++k) {
    if (k < c.firstPoint.size()) ++c.firstPoint[k];
    ++c.lastPoint[k];
  }
}

// Empty windows have their first point after their last and match nothing; entries not opened yet,
// -1 to -1, match no point from 0 up.
int FindBranchOfPoint(const PlotWaveform& c, int point) {
  const std::size_t n = std::min(c.firstPoint.size(), c.lastPoint.size());
  for (std::size_t k = 0; k < n; ++k)
    if (point >= c.firstPoint[k] && point <= c.lastPoint[k]) return static_cast<int>(k);
  return -1;
}

int FindBranchOfPoint(const CG2DDoc& doc, int point, int curve) {
  if (curve < 0 || curve >= doc.recordTotal) return -1;
  return FindBranchOfPoint(doc.plotRecords[curve], point);
}

int FirstPointOfBranchAt(const CG2DDoc& doc, int curve, int point) {
  if (curve < 0 || curve >= doc.recordTotal) return 0;
  const PlotWaveform& c = doc.plotRecords[curve];
  int b = FindBranchOfPoint(c, point);
  // A point outside all windows is taken to belong to the last branch begun. The tables may
  // already hold entries for later cases, hence the limit by the branch records.
  if (b < 0) b = static_cast<int>(std::min(c.firstPoint.size(), doc.branches.size())) - 1;
  if (b < 0) return c.firstPoint.empty() ? 0 : c.firstPoint[0];
  return c.firstPoint[static_cast<std::size_t>(b)];
}

// The distance from the branch's first point to its newest, one less than the number of points: 0
// for a single point, -1 for an empty branch. In the document's store the newest point is the
// curve's, so the result fits the branch being written.
int BranchPointSpan(CG2DDoc& doc, CThread* context, int curve) {
  if (curve < 0 || curve >= doc.recordTotal) return -1;
  const PlotWaveform& c = doc.plotRecords[curve];
  const std::size_t b = static_cast<std::size_t>(std::max(0, context ? context->currentBranch : 0));
  if (b >= c.firstPoint.size() || b >= c.lastPoint.size()) return -1;
  if (context && context->caseSlot != 0) return c.lastPoint[b] - c.firstPoint[b];
  return c.currentPoint - c.firstPoint[b];
}

// k counts from the branch's first point and is not checked against its last one.
double GetBranchPointValue(CG2DDoc& doc, int column, int k, int curve, int branch) {
  if (curve < 0 || curve >= doc.recordTotal || branch < 0) return 0;
  const PlotWaveform& c = doc.plotRecords[curve];
  if (static_cast<std::size_t>(branch) >= c.firstPoint.size()) return 0;
  return *doc.GetPointValue(nullptr, column, c.firstPoint[static_cast<std::size_t>(branch)] + k);
}

// Empties the curves' windows and the document's store but leaves the branch records in place.
void ClearStoredRuns(CG2DDoc& doc) {
  for (PlotWaveform& c : doc.Records()) {
    std::fill(c.firstPoint.begin(), c.firstPoint.end(), 0);
    std::fill(c.lastPoint.begin(), c.lastPoint.end(), -1);
    c.currentPoint = -1;
  }
  CPointStore& s = doc.pointStore;
  s.FlushWriter();
  s.currentBlock[kWriterSide] = s.currentBlock[kReaderSide] = 0;
  s.slotsUsed = 0;
  s.highestSlotWritten = -1;
  if (s.blockCount > 1) {
    // Block 0 stays (in memory or as slot 0 of the file); the others go.
    for (std::int32_t b = 1; b < s.blockCount; ++b)
      if (s.blocks[b].state == kBlockInMemory) {
        // The columns go before the array that holds their pointers.
        for (std::int32_t k = 0; k < s.blockColumns; ++k) std::free(s.blocks[b].columns[k]);
        std::free(s.blocks[b].columns);
        s.blocks[b].columns = nullptr;
      }
    s.blockCount = 1;
  }
  // A first block that is in the file still occupies its slot there, so the next one must not be
  // given slot 0.
  if (s.blockCount == 1 && s.blocks[0].state == kBlockInFile) s.slotsUsed = 1;
  s.currentBlock[kWriterSide] = s.currentBlock[kReaderSide] = kSideLookAgain;
}

// ---------------------------------------------------------------- case selection

CaseDimensions DocumentCaseDimensions(const CG2DDoc& doc) {
  CaseDimensions d;
  d.temperatures = static_cast<int>(doc.temperatures.values.size());
  d.temperatureList = d.temperatures > 1 || doc.temperatures.severalTemperatures;
  d.monteCarlo = doc.monteCarloActive != 0;
  int cases = 0;
  // The cases are counted from the branches recorded so far, so during a run this may be less than
  // the number planned.
  for (const BranchRecord& r : doc.branches) cases = std::max(cases, r.monteCarloRun);
  d.monteCarloCases = cases;
  d.runsKept = doc.keepPreviousRuns ? std::max(0, doc.runCount) : 0;
  d.secondSweep = doc.analysisKind == kAnalysisDC && doc.sweepCount[1] > 1;
  d.secondSweepValues = d.secondSweep ? doc.sweepCount[1] : 0;
  d.linkedSteps = doc.simultaneousStepping != 0;
  if (doc.stepping) {
    const std::size_t rows = std::min<std::size_t>(doc.stepping->records.size(), kCaseStepRows);
    for (std::size_t k = 0; k < rows; ++k) {
      const CStepping& s = doc.stepping->records[k];
      d.stepBound[k] = (s.flags & kStepOn) && s.bound;
      d.stepValues[k] = s.ListCount();
      if (d.stepBound[k] && d.stepValues[k] > 1) {
        d.stepping = true;
        // One past the last row that has several values: with rows 0 and 3 varying it is 4, and
        // readers must still test the rows between.
        d.stepRowsListed = static_cast<int>(k) + 1;
      }
    }
  }
  return d;
}

namespace {

// The branch matches the selection; the dimension of axisKind is not
// tested and, with a real axis kind, an All index matches every value.
bool Matches(const BranchRecord& r, const CaseDimensions& d, const PlotRowExtra& s, int axisKind) {
  // With axisKind -1 one particular branch is wanted, so an All index in a run, temperature, Monte
  // Carlo or sweep dimension matches nothing.
  const bool exact = axisKind == -1;
  auto same = [&](int kind, int selected, int value) {
    if (kind == axisKind) return true;
    if (selected == kCaseAll) return !exact;
    return selected == value;
  };
  if (d.secondSweep && !same(kCaseKindSecondSweep, s.secondSweep, r.dcIndex2)) return false;
  // Selections count from 0 but run numbers from 1, so selection 0 stands for run 1; Monte Carlo
  // cases are treated alike.
  if (d.runsKept > 0 && !same(kCaseKindRun, s.run, r.runNumber - 1)) return false;
  if (d.temperatureList && !same(kCaseKindTemperature, s.temperature, r.temperatureIndex)) return false;
  if (d.monteCarlo && !same(kCaseKindMonteCarlo, s.monteCarlo, r.monteCarloRun - 1)) return false;
  // Linked rows change together, so when one of them is the axis none of them may restrict the
  // branches.
  if (d.stepping &&
      !(d.linkedSteps && axisKind >= kCaseKindStepRow && axisKind < kCaseKindStepRow + kCaseStepRows)) {
    for (int k = 0; k < kCaseStepRows; ++k) {
      if (!d.stepBound[k] || axisKind == kCaseKindStepRow + k) continue;
      const int selected = s.steps[k];
      if (selected == kCaseAll) {
        // Unlike the other dimensions, a step row set to All in an exact search takes the row's
        // first value.
        if (exact ? r.steppedIndices[k] != 0 : false) return false;
        continue;
      }
      if (r.steppedIndices[k] != selected) return false;
    }
  }
  return true;
}

}  // namespace

void IndexBranchTemperatures(CG2DDoc& doc) {
  const std::vector<double>& values = doc.temperatures.values;
  for (BranchRecord& r : doc.branches) {
    const int i = r.temperatureIndex;
    // An index that already gives the right temperature is kept. This matters when a value occurs
    // twice: in 27, 50, 27 a search would turn index 2 into 0.
    if (i >= 0 && i < static_cast<int>(values.size()) && values[static_cast<std::size_t>(i)] == r.temperature) continue;
    const auto at = std::find(values.begin(), values.end(), r.temperature);
    if (at != values.end()) r.temperatureIndex = static_cast<int>(at - values.begin());
  }
}

// Returns the lowest matching branch, or -1 when none fits.
int FindBranch(const CG2DDoc& doc, const CaseDimensions& dims, const PlotRowExtra& selection) {
  for (std::size_t b = 0; b < doc.branches.size(); ++b)
    if (Matches(doc.branches[b], dims, selection, -1)) return static_cast<int>(b);
  return -1;
}

// Fills one of two lists, chosen by the lowest bit of which, with the matching branch numbers in
// ascending order. Without a match the list is left empty and the result is -1, although listCount
// holds 0.
int PlotRowExtra::ListBranches(const CG2DDoc& doc, const CaseDimensions& dims, int axisKind, int which) {
  const int w = which & 1;
  lists[w].clear();
  int count = 0;
  for (const BranchRecord& r : doc.branches)
    if (Matches(r, dims, *this, axisKind)) ++count;
  listCount[w] = count;
  if (count == 0) return -1;
  lists[w].assign(static_cast<std::size_t>(count), -1);
  int k = 0;
  for (std::size_t b = 0; b < doc.branches.size(); ++b)
    if (Matches(doc.branches[b], dims, *this, axisKind))
      lists[w][static_cast<std::size_t>(k++)] = static_cast<int>(b);
  return count;
}

// The run selection is left as it is.
void PlotRowExtra::Reset() {
  temperature = monteCarlo = secondSweep = 0;
  std::fill(std::begin(steps), std::end(steps), 0);
}

// Copies the selection only; the branch lists belong to this row and have to be made again by
// ListBranches.
void PlotRowExtra::Copy(const PlotRowExtra& src) {
  temperature = src.temperature;
  monteCarlo = src.monteCarlo;
  secondSweep = src.secondSweep;
  run = src.run;
  std::copy(std::begin(src.steps), std::end(src.steps), std::begin(steps));
}

void PlotRowExtra::Clamp(const CaseDimensions& d) {
  auto clamp = [](std::int32_t& index, int count) {
    if (index == kCaseAll) return;
    // An empty dimension gives index 0. The inner maximum is needed because std::clamp is
    // undefined when the upper bound lies below the lower one.
    index = std::clamp(index, 0, std::max(0, count - 1));
  };
  if (d.secondSweep) clamp(secondSweep, d.secondSweepValues);
  if (d.runsKept > 0) clamp(run, d.runsKept);
  if (d.temperatureList) clamp(temperature, d.temperatures);
  if (d.monteCarlo) clamp(monteCarlo, d.monteCarloCases);
  for (int k = 0; k < kCaseStepRows; ++k)
    if (d.stepBound[k]) clamp(steps[k], d.stepValues[k]);
}

// An unknown branch or kind gives 1.0, not 0.
double BranchValueOfKind(const CG2DDoc& doc, int branch, int kind) {
  if (branch < 0 || static_cast<std::size_t>(branch) >= doc.branches.size()) return 1.0;
  const BranchRecord& r = doc.branches[static_cast<std::size_t>(branch)];
  if (kind == kCaseKindTemperature) return r.temperature;
  if (kind == kCaseKindMonteCarlo) return r.monteCarloRun;
  if (kind == kCaseKindRun) return r.runNumber;
  if (kind == kCaseKindSecondSweep) return r.dcValue2;
  if (kind >= kCaseKindStepRow && kind < kCaseKindStepRow + kCaseStepRows)
    return r.steppedValues[kind - kCaseKindStepRow];
  return 1.0;
}

std::optional<std::string> CaseKindName(CG2DDoc& doc, int kind) {
  auto text = [](int id) {
    char buffer[128];
    LoadResText(buffer, sizeof buffer, id);
    return std::string(buffer);
  };
  if (kind == kCaseKindTemperature) return text(kLabelTemperatureId);
  if (kind == kCaseKindMonteCarlo) return text(kLabelCaseId);
  if (kind == kCaseKindRun) return text(kLabelRunId);
  if (kind == kCaseKindSecondSweep) return doc.sweepText[1];
  if (kind >= kCaseKindStepRow && kind < kCaseKindStepRow + kCaseStepRows)
    return GetStepParamName(doc, kind - kCaseKindStepRow, false);
  return std::nullopt;
}

// A single kept run leaves nothing to choose and takes no row.
int CaseRowCount(const CaseDimensions& d) {
  int rows = (d.monteCarlo ? 1 : 0) + (d.runsKept > 1 ? 1 : 0) + (d.temperatureList ? 1 : 0) +
             (d.secondSweep ? 1 : 0);
  for (int k = 0; k < kCaseStepRows; ++k)
    if (d.StepPresent(k)) ++rows;
  return rows;
}

int LargestScrollPosition(int pairs, int columns, int visibleRows) {
  if (columns < 1 || pairs < 1) return 0;
  // Rounds up to whole rows first: 7 pairs in 3 columns fill 3 rows, so with 2 visible the largest
  // position is 1.
  return std::max(0, (pairs + columns - 1) / columns - visibleRows);
}

void CopyLinkedStep(const CaseDimensions& d, PlotRowExtra& s, int changedRow) {
  if (!d.linkedSteps || changedRow < 0 || changedRow >= kCaseStepRows) return;
  // Rows that are not present keep their index.
  for (int k = 0; k < kCaseStepRows; ++k)
    if (d.StepPresent(k)) s.steps[k] = s.steps[changedRow];
}

// ---------------------------------------------------------------- selector grid

CaseControlIds CaseControls(int kind) {
  switch (kind) {
    case kCaseKindTemperature:
      return {20501, 20500};
    case kCaseKindRun:
      return {20499, 20498};
    case kCaseKindMonteCarlo:
      return {20492, 20493};
    case kCaseKindSecondSweep:
      return {20497, 20496};
    default:
      break;
  }
  const int row = kind - kCaseKindStepRow;
  // Row 3 gives 20555 and 20505. The second series would reach 20552, the first identifier of row
  // 0, at row 50, so the formula ends at 49 and the last two rows have fixed pairs.
  if (row >= 0 && row < 50) return {20552 + row, 20502 + row};
  if (row == 50) return {20497, 20496};
  if (row == 51) return {20495, 20494};
  return {};
}

// The order in which kinds are added is the order of the slots in the selector grid.
std::vector<int> CasePairKinds(const CaseDimensions& d, bool usesMonteCarlo) {
  std::vector<int> kinds;
  if (d.runsKept > 1) kinds.push_back(kCaseKindRun);
  if (d.temperatureList) kinds.push_back(kCaseKindTemperature);
  for (int k = 0; k < std::min(d.stepRowsListed, kCaseStepRows); ++k)
    if (d.StepPresent(k)) kinds.push_back(kCaseKindStepRow + k);
  if (usesMonteCarlo && d.monteCarlo) kinds.push_back(kCaseKindMonteCarlo);
  if (d.secondSweep) kinds.push_back(kCaseKindSecondSweep);
  return kinds;
}

CaseCell CaseSlotCell(int slot, int columns, int scroll) {
  columns = std::max(1, columns);
  // Slot 7 in 3 columns, scrolled by 1, lies in column 7 % 3 = 1 and row 7 / 3 - 1 = 1. Rows
  // scrolled off the top come out negative, which CaseSlotVisible tests for.
  return {slot % columns, slot / columns - scroll};
}

bool CaseSlotVisible(int slot, int columns, int visibleRows, int scroll) {
  if (slot < 0) return false;
  const int row = CaseSlotCell(slot, columns, scroll).row;
  return row >= 0 && row < visibleRows;
}

// Requests 0 and 1 move by one row, 2 and 3 by a visible page, and 4 and 5 go to the thumb's
// position. The result is limited at the end for all of them, so even an unknown request brings a
// position beyond the largest back into range.
int CaseScrollPosition(int position, int request, int thumb, int visibleRows, int largest) {
  switch (request) {
    case 0:
      --position;
      break;
    case 1:
      ++position;
      break;
    case 2:
      position -= visibleRows;
      break;
    case 3:
      position += visibleRows;
      break;
    case 4:
    case 5:
      position = thumb;
      break;
    default:
      break;
  }
  return std::clamp(position, 0, std::max(0, largest));
}

}  // namespace orvx
