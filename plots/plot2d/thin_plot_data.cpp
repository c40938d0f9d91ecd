/*
 * Reduces stored curve points in place by moving the kept ones down to lower indexes. ThinPlotData
 * does the work in a fixed order: Y columns and private X columns first, then the branch tables,
 * and the shared column 0 last, all through one table from old to new index. It is reached from
 * the prompt registered as a run lifecycle hook and from the plot-every dialog, which both first
 * ask whether a curve's expression needs every point. Preferences and window callbacks sit in one
 * shared settings object.
 */
#include "plots/plot2d/thin_plot_data.h"

#include <algorithm>
#include <new>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/demo/demo_state.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/reduce_data.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "expr/eval/run_services.h"

namespace orvx {

namespace {

// Brackets the work with the wait cursor on every way out.
class WaitCursorScope {
 public:
  WaitCursorScope() {
    // The callback is null until the window layer sets it, so both ends of the scope test it.
    if (ThinningPrefs().waitCursor) ThinningPrefs().waitCursor(true);
  }
  ~WaitCursorScope() {
    if (ThinningPrefs().waitCursor) ThinningPrefs().waitCursor(false);
  }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

bool HasStoredPoints(const CG2DDoc& document) {
  // currentPoint is a last index: 0 already means one stored point, -1 none.
  for (const PlotWaveform& c : document.Records())
    if (!c.notStored && c.currentPoint >= 0) return true;
  return false;
}

// A missing expression needs nothing; one matching bit is enough.
bool NeedsEveryPoint(const CRPNHeader* compiled, std::uint64_t bits) {
  return compiled && (compiled->featureFlags & bits) != 0;
}

}  // namespace

ThinningSettings& ThinningPrefs() {
  static ThinningSettings settings;
  return settings;
}

void ThinPlotData(CG2DDoc& document, int n, bool redraw) {
  if (n <= 1) return;
  WaitCursorScope wait;
  const int branchCount = std::max(1, document.runStorage.branchSlots);
  auto thinned = [branchCount](const PlotWaveform& c) {
    // The first and last point of a branch are kept anyway, so short curves gain little. With 3
    // branches the last index must exceed 6.
    return !c.notStored && c.currentPoint > 2 * branchCount;
  };
  // d: the largest index the remap table must cover; the shared X column
  // is compacted up to the largest last index of the thinned curves that
  // read it (no curve's points reach beyond d).
  int d = -1;
  int sharedLast = -1;
  for (const PlotWaveform& c : document.Records()) {
    if (!thinned(c)) continue;
    d = std::max(d, c.currentPoint);
    if (c.xColumn == 0) sharedLast = std::max(sharedLast, c.currentPoint);
  }
  if (d < 0) return;
  const auto records = document.Records();
  std::vector<int> remap;
  std::vector<char> done;
  // Both tables are allocated before the first point is moved, which is what lets a failure return
  // with the document intact.
  try {
    remap.assign(static_cast<std::size_t>(d) + 1, -1);
    done.assign(records.size(), 0);
  } catch (const std::bad_alloc&) {
    return;  // the data stay as they were
  }

  CThread* const context = nullptr;  // the document's own store
  for (std::size_t i = 0; i < records.size(); ++i) {
    PlotWaveform& c = records[i];
    if (!thinned(c)) continue;
    done[i] = 1;
    // Reversed limits, so the first real Y value replaces both.
    c.extents.maxY = -1e200;
    c.extents.minY = 1e200;
    int k = 0;
    const std::size_t branches = std::min(c.firstPoint.size(), c.lastPoint.size());
    for (std::size_t b = 0; b < branches; ++b) {
      const int first = c.firstPoint[b];
      // Limited to d, because remap has no entry beyond it.
      const int last = std::min(c.lastPoint[b], d);
      if (first < 0 || last < first) continue;  // not opened, or empty
      for (int u = first; u <= last; ++u) {
        // Dropped points are entered too, with the index of the next kept one. With n = 3 and a
        // branch 0 to 7, points 0, 3, 6 and 7 are kept as 0 to 3, and the table reads 0, 1, 1, 1,
        // 2, 2, 2, 3. Thinned curves write the same table in turn, so their branch limits have to
        // agree.
        remap[static_cast<std::size_t>(u)] = k;
        if (u != first && u != last && (u - first) % n != 0) continue;
        if (c.xColumn != 0) {
          const double x = *document.GetPointValue(context, c.xColumn, u);
          // Writing during the read loop works because k never passes u while branches lie in
          // ascending order.
          document.SetPointValue(context, c.xColumn, k, &x);
        }
        const double y = *document.GetPointValue(context, c.yColumn, u);
        // A Y read from the shared column moves with that column below;
        // writing it here would overwrite X values not yet moved.
        if (c.yColumn != 0) document.SetPointValue(context, c.yColumn, k, &y);
        // A point marked as having no value keeps its place but must not stretch the extents.
        if (y != kNoCurveValue) {
          c.extents.maxY = std::max(c.extents.maxY, y);
          c.extents.minY = std::min(c.extents.minY, y);
        }
        ++k;
      }
    }
    c.currentPoint = k - 1;
  }

  // The branch tables and the shared X column follow the kept points.
  auto mapped = [&](int index) {
    // -1 stands for an index outside the table or in a gap between branches; callers then leave
    // their entry alone.
    return index >= 0 && index <= d ? remap[static_cast<std::size_t>(index)] : -1;
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The done flags are needed here: currentPoint has already shrunk, so asking thinned() again
    // could give another answer.
    if (!done[i]) continue;
    PlotWaveform& c = records[i];
    const std::size_t branches = std::min(c.firstPoint.size(), c.lastPoint.size());
    for (std::size_t b = 0; b < branches; ++b) {
      int& first = c.firstPoint[b];
      int& last = c.lastPoint[b];
      if (first < 0) continue;
      // An empty branch must stay empty and adjoin the kept points: first 8 and last 7, with 7
      // mapped to 3, become 4 and 3.
      if (last < first) {
        const int m = mapped(last);
        if (m >= 0) last = m;
        first = last + 1;
      } else {
        const int f = mapped(first);
        const int l = mapped(last);
        // Both limits are replaced or neither, so a branch never mixes old and new indexes.
        if (f < 0 || l < 0) continue;
        first = f;
        last = l;
      }
    }
  }
  const int top = std::min(sharedLast, d);
  for (int l = 0; l <= top; ++l) {
    const int to = remap[static_cast<std::size_t>(l)];
    if (to < 0) continue;
    // The kept point is the last old index of each run of equal entries. In the table 0, 1, 1, 1,
    // 2, 2, 2, 3 the X values at 0, 3, 6 and 7 are moved. If no thinned curve reads column 0, top
    // is -1 and nothing moves.
    if (l == top || remap[static_cast<std::size_t>(l) + 1] != to) {
      const double x = *document.GetPointValue(context, 0, l);
      document.SetPointValue(context, 0, to, &x);
    }
  }

  // Runs over all records, thinned or not, once the new extents are in place.
  for (int i = 0; i < document.recordTotal; ++i) {
    document.ApplyCurveRange(i, 0);
    document.ApplyCurveRange(i, 1);
  }
  if (redraw) {
    document.FreeViewGdiObjects();
    document.FreeCurveCaches();
    document.DrawCurvesInViews(-1);
  }
}

bool CurveNeedsAllPoints(const CG2DDoc& document, bool forDialog) {
  constexpr std::uint64_t kDialogBits = kFeatureWholeWaveform | kFeatureWholeWaveform2 | kFeatureTimeFunction;
  for (PlotWaveform& c : document.Records()) {
    if (forDialog) {
      // A curve without branches has no compiled expression to ask and is passed over.
      if (c.branches.empty()) continue;
      const PlotBranchRecord& b = c.branches.front();
      if (NeedsEveryPoint(b.compiled[0].get(), kDialogBits) || NeedsEveryPoint(b.compiled[1].get(), kDialogBits))
        return true;
    } else if (const PlotWaveformContext* own = c.ContextRecord(0)) {
      if (NeedsEveryPoint(own->x.get(), kFeatureWholeWaveform) ||
          NeedsEveryPoint(own->y.get(), kFeatureWholeWaveform))
        return true;
    }
  }
  return false;
}

std::string ExcessivePointsText(std::int64_t points) {
  char digits[32];
  FormatThousandsI64(digits, sizeof digits, points);
  return std::string("There are ") + digits + " data points.";
}

int PromptThinPlotData(CG2DDoc& document) {
  ThinningSettings& prefs = ThinningPrefs();
  // The tests that must keep the prompt away from closing, unattended and demo runs come before
  // the points are counted.
  if (prefs.programClosing && prefs.programClosing()) return 0;
  if (Services::DocumentFiles().AutoRunActive() || GetRunHost().BatchRun()) return 0;
  if (DemoPlayer().running.load()) return 0;
  if (document.analysisKind == kAnalysisHmDistortion || document.analysisKind == kAnalysisImDistortion) return 0;
  std::int64_t sum = 0;
  int largest = 0;
  for (const PlotWaveform& c : document.Records()) {
    if (c.notStored || c.currentPoint < 0) continue;
    sum += c.currentPoint;
    largest = std::max(largest, c.currentPoint);
  }
  if (CurveNeedsAllPoints(document, false) || !prefs.excessiveDataPointsWarning || largest <= kExcessiveDataPoints)
    return 0;
  ReduceDataRequest request;
  request.templateId = kReducePromptTemplate;
  request.message = ExcessivePointsText(sum);
  // Rounded down: 3,500,000 points suggest every 3rd. 1,500,000 suggest 1, and accepting that
  // leaves the data as they are.
  request.plotEvery = static_cast<int>(largest / kExcessiveDataPoints);
  if (RunReduceDataDialog(&request) != 1) return 0;
  // Reached after OK only, so a cancelled prompt keeps the warning on.
  if (request.dontAsk) prefs.excessiveDataPointsWarning = 0;
  if (request.plotEvery <= 1) return 0;
  ThinPlotData(document, request.plotEvery, false);
  return 1;
}

int PlotEveryDialog(CG2DDoc& document) {
  ReduceDataRequest request;
  request.templateId = kReduceSettingsTemplate;
  request.plotEvery = std::max(1, document.displayReduction);
  request.saveEvery = std::max(1, document.stateSaveInterval);
  request.hasData = HasStoredPoints(document) ? 1 : 0;
  request.needsAllPoints = CurveNeedsAllPoints(document, true) ? 1 : 0;
  request.discardPoints = document.freeAfterRun;
  // Writes to the document as soon as it is called, independently of the answer tested below.
  request.discardChanged = [&document](int on) { document.freeAfterRun = on; };
  const int answer = RunReduceDataDialog(&request);
  if (answer != 1) return answer;
  const int before = document.displayReduction;
  document.displayReduction = std::max(1, request.plotEvery);
  document.stateSaveInterval = std::max(1, request.saveEvery);
  if (request.thinNow) {
    ThinPlotData(document, document.displayReduction, true);
    // An immediate thinning uses the chosen step once and then restores the old setting: with 1
    // before and 10 chosen, the data are thinned by 10 and the setting returns to 1. The save
    // interval keeps its new value.
    document.displayReduction = before;
  }
  return answer;
}

int PlotEveryCommand() {
  CG2DDoc* document = CurrentAnalysis().plotDocument;
  return document ? PlotEveryDialog(*document) : 0;
}

// Puts the prompt in the hook slot, replacing whatever function was there.
void InstallThinPlotData() { LifecycleHooks().promptThinPlotData = &PromptThinPlotData; }

}  // namespace orvx
