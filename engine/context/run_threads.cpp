// Run threads: preparation of the batch's contexts, the start, pause, resume
// and wait of their workers, the drawing of new ring points, and the
// collection and merging of the contexts' results.
#include "engine/context/run_threads.h"


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "catalog/model_types.h"
#include "circuit/grid_text.h"
#include "circuit/item_copy.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "engine/context/critical_sections.h"
#include "engine/context/documents.h"
#include "engine/context/plot_sink.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/context/run_keyboard.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

namespace {

// The UI thread never spins: between polls it sleeps on the run event (a
// worker that ends wakes it at once).
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// Workers parked at a waiting point look at the break flag this often.
constexpr auto kParkInterval = std::chrono::milliseconds(5);

// The "do not show again" switch of the start-mode notice (1: shown).
int g_startModeNotice = 1;

bool BreakSeen() {
  RunKeyboardState& keys = RunKeyboard();
  return keys.stopFlag.load(std::memory_order_acquire) != 0 ||
         keys.lastKey.load(std::memory_order_acquire) == kKeyEscape;
}

// The circuit's context array entry, or null (never made here).
CThread* ContextAt(CCTDoc* circuit, int index) {
  if (!circuit || !circuit->threads || index < 0 || index >= circuit->threadCapacity) return nullptr;
  return circuit->threads[index];
}

void WaitForRunEvent(CG2DDoc& plot) {
  std::unique_lock<std::mutex> hold(plot.runEventLock);
  plot.runEvent.wait_for(hold, kPollInterval);
}

// Model kinds of "MOS 11" that run one case at a time.
bool IsSingleContextMos11Kind(int kind) {
  return kind == 11021 || kind == 11022 || kind == 11024 || kind == 11025 || kind == 11026;
}

}  // namespace

// ---- settings

ThreadPreferences& ThreadSettings() {
  static ThreadPreferences settings = [] {
    ThreadPreferences made;
    SetDefaultThreadCounts(made, IRunHost().ProcessorCount());
    return made;
  }();
  return settings;
}

void SetDefaultThreadCounts(ThreadPreferences& settings, int processorCount) {
  const int n = std::max(1, processorCount);
  settings.processorsToUse = n > 2 ? n - 1 : n;
  settings.useThreads = settings.useExtraForPlotting = n > 1 ? 1 : 0;
}

std::string ThreadStatusText(int threads) {
  char text[32];
  std::snprintf(text, sizeof text, "Threads=%d", threads);
  return text;
}

int RingDrawThreshold() { return std::clamp(GetRunHost().RingDrawThreshold(), 1, kRingSize - 1); }

bool NeedsSingleContext(const CThread& context) {
  for (int family : {kFamMextram, kFamPsp, kFamPspNqs})
    if (context.families[family].First()) return true;
  for (const CDevice* r = context.families[kFamMos11].First(); r; r = CDeviceHeader::Next(r))
    if (IsSingleContextMos11Kind(r->modelKind)) return true;
  return false;
}

int RunContextLimit(const CThread& first) {
  const ThreadPreferences& settings = ThreadSettings();
  if (!settings.useThreads || NeedsSingleContext(first)) return 1;
  int limit = std::max(1, settings.processorsToUse);
  if (const CCTDoc* circuit = first.ownerDocument) limit = std::min(limit, std::max(1, circuit->threadCapacity));
  return limit;
}

int FillRunContext(CG2DDoc& plot, CThread& context, CThread& first) {
  if (&context == &first) return 0;
  context.runPlotDocument = &plot;
  // The run's options as the deck left them in context 0 (its .OPTIONS
  // lines apply them again while the copy generates).
  context.options = first.options;
  context.spiceDialect = first.spiceDialect;
  context.fileNameIndex = first.fileNameIndex;
  if (int code = context.CopyFromContext(first)) return code;
  context.needsRefill = 0;
  context.regenerateFlag = 0;
  if (int code = plot.ReRunGenerate(&context, 0)) return code;
  return plot.PrepareRunContext(&context);
}

namespace {
thread_local DeferredCase* t_deferredCase = nullptr;
}  // namespace

DeferredCase* CurrentDeferredCase() { return t_deferredCase; }

DeferredCaseScope::DeferredCaseScope(DeferredCase* deferred) : previous_(t_deferredCase) {
  t_deferredCase = deferred;
}

DeferredCaseScope::~DeferredCaseScope() { t_deferredCase = previous_; }

namespace {

// The values one column receives in a replay, in the order they are written:
// runs of consecutive point indices.
struct ColumnRun {
  int first = 0;
  std::vector<double> values;
};

// Adds a column's value at a point to its runs: curves that share the
// column write its newest cell again, and the later value is the one kept.
void AddToRuns(std::vector<ColumnRun>& list, int point, double value) {
  if (!list.empty()) {
    ColumnRun& run = list.back();
    if (run.values.empty()) {
      // Made ahead with its room: the first point starts it.
      run.first = point;
      run.values.push_back(value);
      return;
    }
    const int next = run.first + static_cast<int>(run.values.size());
    if (point == next - 1) {
      run.values.back() = value;
      return;
    }
    if (point == next) {
      run.values.push_back(value);
      return;
    }
  }
  list.push_back({point, {value}});
}

// An entry's value as the curve's record gives it back (CurveRealValue of
// the value with no imaginary part, digital or not): clamped where the curve
// clamps.
inline double EntryValue(double v, bool clamp) { return clamp ? std::clamp(v, -1e300, 1e300) : v; }

}  // namespace

// A case's entries summed up per curve (in the order of the document's
// records) and per column. Point numbers are counted from the curve's newest
// point before the case: the first point of the case is 1.
struct DeferredSummary {
  struct Curve {
    // The curve as the sums were made; the replay uses them only while the
    // curve still is so.
    bool hasRecord = false;
    std::int32_t digital = 0;
    std::int32_t xColumn = 0, yColumn = 0;
    std::int32_t firstCountedPoint = 0;
    std::int32_t axisLinear[2] = {1, 1};
    std::int32_t autoScale[2] = {0, 0};
    std::int32_t plotKind = 0;
    double rangeLow[2] = {0, 0}, rangeHigh[2] = {0, 0};
    // The case's points of the curve: their number, the last one's values
    // as the entry kept them and as they are stored.
    std::int32_t count = 0;
    double lastX = 0, lastY = 0;
    double storedX = 0, storedY = 0;
    // An end of a point counted for the extents before the curve's first
    // point (those read the record's values as they were before the case).
    bool early = false;
    // The extents of the ends of points after the first point: their
    // X-extreme indices are point numbers of the case.
    CurveExtents extents;
  };
  std::vector<Curve> curves;
  // The columns of the document's store the case's curves write (the
  // highest one written, plus one). The values themselves stay in the
  // case's entries until the replay (FillColumnRuns).
  std::int32_t columnCount = 0;
};

namespace {

bool SameCurve(PlotWaveform& c, const DeferredSummary::Curve& s, int contextIndex) {
  return (c.ContextRecord(contextIndex) != nullptr) == s.hasRecord && c.digital == s.digital &&
         c.xColumn == s.xColumn && c.yColumn == s.yColumn && c.firstCountedPoint == s.firstCountedPoint &&
         c.axisLinear[0] == s.axisLinear[0] && c.axisLinear[1] == s.axisLinear[1] &&
         c.autoScale[0] == s.autoScale[0] && c.autoScale[1] == s.autoScale[1] && c.plotKind == s.plotKind &&
         std::memcmp(c.rangeLow, s.rangeLow, sizeof s.rangeLow) == 0 &&
         std::memcmp(c.rangeHigh, s.rangeHigh, sizeof s.rangeHigh) == 0;
}

}  // namespace

void PrepareDeferredCase(CG2DDoc& plot, CThread& context, DeferredCase& deferred) {
  deferred.summary.reset();
  auto made = std::make_shared<DeferredSummary>();
  DeferredSummary& sum = *made;
  const auto records = plot.Records();
  const int curves = static_cast<int>(records.size());
  const int ci = context.contextIndex;
  try {
    sum.curves.resize(records.size());
    int columns = 0;
    for (int i = 0; i < curves; ++i) {
      PlotWaveform& c = records[static_cast<std::size_t>(i)];
      DeferredSummary::Curve& s = sum.curves[static_cast<std::size_t>(i)];
      s.hasRecord = c.ContextRecord(ci) != nullptr;
      s.digital = c.digital;
      s.xColumn = c.xColumn;
      s.yColumn = c.yColumn;
      s.firstCountedPoint = c.firstCountedPoint;
      for (int a = 0; a < 2; ++a) {
        s.axisLinear[a] = c.axisLinear[a];
        s.autoScale[a] = c.autoScale[a];
        s.rangeLow[a] = c.rangeLow[a];
        s.rangeHigh[a] = c.rangeHigh[a];
      }
      s.plotKind = c.plotKind;
      if (!s.hasRecord) continue;
      if (c.xColumn < 0 || c.yColumn < 0) return;
      columns = std::max({columns, c.xColumn + 1, c.yColumn + 1});
    }
    sum.columnCount = columns;
    for (const DeferredCase::Entry& e : deferred.entries) {
      if (e.curve >= 0) {
        if (e.curve >= curves) continue;
        DeferredSummary::Curve& s = sum.curves[static_cast<std::size_t>(e.curve)];
        if (!s.hasRecord) continue;
        ++s.count;
        // As the replay's record gives them back.
        const double x = EntryValue(e.x, true);
        const double y = EntryValue(e.y, s.digital == 0);
        s.lastX = e.x;
        s.lastY = e.y;
        s.storedX = x;
        s.storedY = y;
        continue;
      }
      for (int i = 0; i < curves; ++i) {
        DeferredSummary::Curve& s = sum.curves[static_cast<std::size_t>(i)];
        const int number = e.pointNumber == DeferredCase::kEveryPointCounts ? s.firstCountedPoint : e.pointNumber;
        if (number < s.firstCountedPoint || !s.hasRecord) continue;
        if (s.count == 0)
          s.early = true;
        else
          FoldCurveExtents(records[static_cast<std::size_t>(i)], s.extents, s.storedX, s.storedY, s.count);
      }
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  deferred.summary = std::move(made);
}

namespace {

// Whether a replayed case's points may go to the document's store a run at
// a time: they go to the document's own store, outside post-processing,
// and the store still takes writes.
bool StoresInBulk(CG2DDoc& plot, CThread& context) {
  CPointStore& store = plot.pointStore;
  return &ChoosePointStore(store, &context) == &store && !plot.postProcessing &&
         store.currentBlock[kWriterSide] != kSideFailed && !store.failed;
}

// The replaying thread's runs of column values, kept from one case to the
// next of a batch for their room.
thread_local std::vector<std::vector<ColumnRun>> t_replayRuns;

// The values each column of the store receives from the case's entries, in
// runs of consecutive points counted from the case's first (see AddToRuns).
// Made by the replaying thread rather than by each case's own: the cases of
// a batch would otherwise all hold their values twice, as entries and as
// runs, until the batch is replayed. Each column's first run gets the room
// of the most points a curve writing it has (one run a column is the usual
// case), rather than growing by doublings and copies. False when memory
// runs out.
bool FillColumnRuns(const DeferredSummary& sum, const DeferredEntries& entries,
                    std::vector<std::vector<ColumnRun>>& columns) {
  try {
    const std::size_t count = static_cast<std::size_t>(std::max(0, sum.columnCount));
    columns.resize(count);
    std::vector<std::size_t> room(count, 0);
    for (const DeferredSummary::Curve& s : sum.curves) {
      if (!s.hasRecord) continue;
      for (int column : {s.xColumn, s.yColumn}) {
        std::size_t& r = room[static_cast<std::size_t>(column)];
        r = std::max(r, static_cast<std::size_t>(s.count));
      }
    }
    // Whether every curve writing a column writes all its points (the
    // curves of one run variable do): each column is then one run from the
    // case's first point.
    bool whole = true;
    for (const DeferredSummary::Curve& s : sum.curves)
      if (s.hasRecord && (static_cast<std::size_t>(s.count) != room[static_cast<std::size_t>(s.xColumn)] ||
                          static_cast<std::size_t>(s.count) != room[static_cast<std::size_t>(s.yColumn)]))
        whole = false;
    for (std::size_t column = 0; column < count; ++column) {
      std::vector<ColumnRun>& list = columns[column];
      if (!room[column]) {
        list.clear();
        continue;
      }
      list.resize(1);
      if (whole) {
        list[0].first = 1;
        list[0].values.resize(room[column]);
        continue;
      }
      list[0].first = -1;  // no point yet: the first point starts it
      list[0].values.clear();
      list[0].values.reserve(room[column]);
    }
    const int curves = static_cast<int>(sum.curves.size());
    std::vector<std::int32_t> points(sum.curves.size(), 0);
    if (whole) {
      // Every cell of each column's one run is written, the later value
      // kept: the values go straight to their cells.
      std::vector<double*> cells(count, nullptr);
      for (std::size_t column = 0; column < count; ++column)
        if (room[column]) cells[column] = columns[column][0].values.data() - 1;
      for (const DeferredCase::Entry& e : entries) {
        if (e.curve < 0 || e.curve >= curves) continue;
        const DeferredSummary::Curve& s = sum.curves[static_cast<std::size_t>(e.curve)];
        if (!s.hasRecord) continue;
        const int point = ++points[static_cast<std::size_t>(e.curve)];
        cells[static_cast<std::size_t>(s.xColumn)][point] = EntryValue(e.x, true);
        cells[static_cast<std::size_t>(s.yColumn)][point] = EntryValue(e.y, s.digital == 0);
      }
      return true;
    }
    for (const DeferredCase::Entry& e : entries) {
      if (e.curve < 0 || e.curve >= curves) continue;
      const DeferredSummary::Curve& s = sum.curves[static_cast<std::size_t>(e.curve)];
      if (!s.hasRecord) continue;
      const int point = ++points[static_cast<std::size_t>(e.curve)];
      AddToRuns(columns[static_cast<std::size_t>(s.xColumn)], point, EntryValue(e.x, true));
      AddToRuns(columns[static_cast<std::size_t>(s.yColumn)], point, EntryValue(e.y, s.digital == 0));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The replay of a case from its summary (PrepareDeferredCase): what the
// entry-by-entry replay below does, a curve and a run of points at a time.
// False, with nothing changed but blocks made ahead, when the case does not
// qualify for either (the caller then stores point by point) or when the
// curves or their newest points are no longer as the summary needs them
// (the caller replays entry by entry).
bool ReplaySummary(CG2DDoc& plot, CThread& context, const DeferredCase& deferred, std::size_t branch,
                   int* result) {
  if (!deferred.summary) return false;
  const DeferredSummary& sum = *deferred.summary;
  CPointStore& store = plot.pointStore;
  if (!StoresInBulk(plot, context)) return false;
  const auto records = plot.Records();
  const int ci = context.contextIndex;
  if (records.size() != sum.curves.size()) return false;
  // Each column's runs hold point numbers of the case: they stand for the
  // same cells when every curve writing the column had the same newest
  // point.
  std::vector<int> base(static_cast<std::size_t>(std::max(0, sum.columnCount)), INT32_MIN);
  int top = -1;
  for (std::size_t i = 0; i < records.size(); ++i) {
    PlotWaveform& c = records[i];
    const DeferredSummary::Curve& s = sum.curves[i];
    if (!SameCurve(c, s, ci)) return false;
    if (!s.count) continue;
    const std::int64_t last = static_cast<std::int64_t>(c.currentPoint) + s.count;
    if (last >= INT32_MAX) return false;
    for (int column : {c.xColumn, c.yColumn}) {
      if (column < 0 || column >= store.Columns() || static_cast<std::size_t>(column) >= base.size()) return false;
      int& b = base[static_cast<std::size_t>(column)];
      if (b != INT32_MIN && b != c.currentPoint) return false;
      b = c.currentPoint;
    }
    top = std::max(top, static_cast<int>(last));
  }
  if (top >= 0 && !store.ReserveInMemory(top)) return false;
  std::vector<std::vector<ColumnRun>>& columns = t_replayRuns;
  if (!FillColumnRuns(sum, deferred.entries, columns)) return false;
  // A curve with points in the case has its branch's point lists grown to
  // the branch first (as its first point would grow them); what an end of a
  // point before that point saw is taken from the lists as they were.
  std::vector<char> sized(records.size());
  std::vector<int> stored(records.size(), -1);
  std::vector<std::pair<std::size_t, std::size_t>> sizes(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    PlotWaveform& c = records[i];
    sized[i] = branch < c.lastPoint.size();
    if (sized[i]) stored[i] = c.lastPoint[branch];
    sizes[i] = {c.lastPoint.size(), c.firstPoint.size()};
  }
  try {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (!sum.curves[i].count) continue;
      PlotWaveform& c = records[i];
      if (c.lastPoint.size() <= branch) c.lastPoint.resize(branch + 1, -1);
      if (c.firstPoint.size() <= branch) c.firstPoint.resize(branch + 1, -1);
    }
  } catch (const std::bad_alloc&) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      records[i].lastPoint.resize(sizes[i].first);
      records[i].firstPoint.resize(sizes[i].second);
    }
    return false;
  }
  const bool performance = plot.kind == kKindPerformance && branch + 1 != plot.branches.size();
  for (std::size_t i = 0; i < records.size(); ++i) {
    PlotWaveform& c = records[i];
    const DeferredSummary::Curve& s = sum.curves[i];
    PlotWaveformContext* r = c.ContextRecord(ci);
    if (!r) continue;
    // The ends of points before the curve's first point read its record's
    // values, at the newest point before the case.
    if (s.early && sized[i] && stored[i] >= 0) c.UpdateExtents(ci, c.firstCountedPoint, stored[i]);
    if (!s.count) continue;
    const int before = c.currentPoint;
    c.currentPoint += s.count;
    if (!performance) c.lastPoint[branch] = c.currentPoint;
    r->xValue = {s.lastX, 0};
    r->yValue = {s.lastY, 0};
    if (branch < c.branches.size()) {
      c.branches[branch].lastValue[0] = s.storedX;
      c.branches[branch].lastValue[1] = s.storedY;
    }
    // The ends of points after it: each at the curve's newest point then,
    // which for a performance curve stays where it was (none when the
    // lists were grown for the case).
    const bool counted = !performance || (sized[i] && stored[i] >= 0);
    if (counted) {
      const CurveExtents& part = s.extents;
      CurveExtents& e = c.extents;
      auto at = [&](int number) { return performance ? stored[i] : before + number; };
      if (part.maxX > e.maxX) {
        e.maxX = part.maxX;
        e.xMaxIndex = at(part.xMaxIndex);
      }
      if (part.minX < e.minX) {
        e.minX = part.minX;
        e.xMinIndex = at(part.xMinIndex);
      }
      if (part.maxY > e.maxY) e.maxY = part.maxY;
      if (part.minY < e.minY) e.minY = part.minY;
      if (part.max2 > e.max2) {
        e.max2 = part.max2;
        e.secondaryChanged = 1;
      }
      if (part.min2 < e.min2) {
        e.min2 = part.min2;
        e.secondaryChanged = 1;
      }
    }
    // A point counted (or nothing to count) makes the case's further
    // points count nothing: only a failed count is tried again.
    for (int k = 0; k < s.count; ++k) {
      if (r->cache.CountRecordedPoint(*plot.RunXVariable(context))) break;
      if (!*result) *result = kErrOutOfMemory;
    }
  }
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (base[column] == INT32_MIN) continue;
    for (const ColumnRun& run : columns[column]) {
      const int n = static_cast<int>(run.values.size());
      if (n == 0) continue;
      if (store.WriteRun(static_cast<int>(column), base[column] + run.first, run.values.data(), n) != n && !*result)
        *result = kErrOutOfMemory;
    }
  }
  return true;
}

// The replay of a case's points when they go to the document's store, every
// block they need is in memory and no counter can reach its end: the
// bookkeeping of each stored point as StoreCurvePoint does it, entry by
// entry, with the values written afterwards a run of points at a time
// rather than one claim of the store per value. False (nothing changed but
// blocks made ahead) when the case does not qualify; the caller then stores
// point by point.
bool ReplayInBulk(CG2DDoc& plot, CThread& context, const DeferredCase& deferred, std::size_t branch,
                  int* result) {
  CPointStore& store = plot.pointStore;
  if (!StoresInBulk(plot, context)) return false;
  const auto records = plot.Records();
  const int curves = static_cast<int>(records.size());
  std::vector<std::int64_t> counts(records.size(), 0);
  for (const DeferredCase::Entry& e : deferred.entries)
    if (e.curve >= 0 && e.curve < curves) ++counts[static_cast<std::size_t>(e.curve)];
  std::vector<int> highest(static_cast<std::size_t>(std::max(0, store.Columns())), -1);
  for (int i = 0; i < curves; ++i) {
    if (!counts[static_cast<std::size_t>(i)]) continue;
    PlotWaveform& c = records[static_cast<std::size_t>(i)];
    if (!c.ContextRecord(context.contextIndex)) continue;
    const std::int64_t last = static_cast<std::int64_t>(c.currentPoint) + counts[static_cast<std::size_t>(i)];
    if (last >= INT32_MAX) return false;
    for (int column : {c.xColumn, c.yColumn}) {
      if (column < 0 || column >= store.Columns()) return false;
      int& h = highest[static_cast<std::size_t>(column)];
      h = std::max(h, static_cast<int>(last));
    }
  }
  int top = -1;
  for (int h : highest) top = std::max(top, h);
  if (top >= 0 && !store.ReserveInMemory(top)) return false;

  std::vector<std::vector<ColumnRun>> runs(highest.size());
  auto write = [&runs](int column, int point, double value) {
    AddToRuns(runs[static_cast<std::size_t>(column)], point, value);
  };
  const int ci = context.contextIndex;
  const bool performance = plot.kind == kKindPerformance && branch + 1 != plot.branches.size();
  for (const DeferredCase::Entry& e : deferred.entries) {
    if (e.curve >= 0) {
      if (e.curve >= curves) continue;
      PlotWaveform& c = records[static_cast<std::size_t>(e.curve)];
      PlotWaveformContext* r = c.ContextRecord(ci);
      if (!r) continue;
      r->xValue = {e.x, 0};
      r->yValue = {e.y, 0};
      try {
        if (c.lastPoint.size() <= branch) c.lastPoint.resize(branch + 1, -1);
        if (c.firstPoint.size() <= branch) c.firstPoint.resize(branch + 1, -1);
      } catch (const std::bad_alloc&) {
        continue;
      }
      const int point = ++c.currentPoint;
      if (!performance) c.lastPoint[branch] = point;
      const double x = c.RealX(*r);
      const double y = c.RealY(*r);
      write(c.xColumn, point, x);
      write(c.yColumn, point, y);
      if (branch < c.branches.size()) {
        c.branches[branch].lastValue[0] = x;
        c.branches[branch].lastValue[1] = y;
      }
      if (!r->cache.CountRecordedPoint(*plot.RunXVariable(context)) && !*result) *result = kErrOutOfMemory;
      continue;
    }
    for (PlotWaveform& c : records) {
      if (branch >= c.lastPoint.size()) continue;
      const int stored = c.lastPoint[branch];
      const int number = e.pointNumber == DeferredCase::kEveryPointCounts ? c.firstCountedPoint : e.pointNumber;
      if (stored >= 0) c.UpdateExtents(ci, number, stored);
    }
  }
  // Each column's values in the order they came: a cell written twice keeps
  // the later value, as it would point by point.
  for (std::size_t column = 0; column < runs.size(); ++column)
    for (const ColumnRun& run : runs[column]) {
      const int n = static_cast<int>(run.values.size());
      if (store.WriteRun(static_cast<int>(column), run.first, run.values.data(), n) != n && !*result)
        *result = kErrOutOfMemory;
    }
  return true;
}

}  // namespace

int ReplayDeferredCase(CG2DDoc& plot, CThread& context, const DeferredCase& deferred) {
  int result = 0;
  const int ci = context.contextIndex;
  const std::size_t branch = static_cast<std::size_t>(std::max(0, context.currentBranch));
  // The case's branch was opened for a store of its own; its points come to
  // the document's store now, after each curve's newest point.
  for (PlotWaveform& c : plot.Records()) {
    if (branch >= c.firstPoint.size() || branch >= c.lastPoint.size()) continue;
    c.firstPoint[branch] = c.currentPoint + 1;
    c.lastPoint[branch] = c.currentPoint;
  }
  if (ReplaySummary(plot, context, deferred, branch, &result) ||
      ReplayInBulk(plot, context, deferred, branch, &result)) {
    if (deferred.branchEmptied)
      for (PlotWaveform& c : plot.Records())
        if (branch < c.lastPoint.size()) c.lastPoint[branch] = -1;
    return result;
  }
  for (const DeferredCase::Entry& e : deferred.entries) {
    if (e.curve >= 0) {
      if (e.curve >= static_cast<int>(plot.Records().size())) continue;
      PlotWaveformContext* r = plot.Records()[static_cast<std::size_t>(e.curve)].ContextRecord(ci);
      if (!r) continue;
      r->xValue = {e.x, 0};
      r->yValue = {e.y, 0};
      if (int code = plot.StoreCurvePoint(&context, e.curve, 0, 0); code && !result) result = code;
      continue;
    }
    for (PlotWaveform& c : plot.Records()) {
      if (branch >= c.lastPoint.size()) continue;
      const int stored = c.lastPoint[branch];
      const int number = e.pointNumber == DeferredCase::kEveryPointCounts ? c.firstCountedPoint : e.pointNumber;
      if (stored >= 0) c.UpdateExtents(ci, number, stored);
    }
  }
  if (deferred.branchEmptied)
    for (PlotWaveform& c : plot.Records())
      if (branch < c.lastPoint.size()) c.lastPoint[branch] = -1;
  return result;
}

void FinishDeferredBatch(CG2DDoc& plot, const std::vector<CThread*>& batch, std::vector<DeferredCase>& deferred) {
  for (std::size_t i = 0; i < batch.size() && i < deferred.size(); ++i) {
    CThread& t = *batch[i];
    auto keep = [&t](int code) {
      int expected = 0;
      if (code) t.resultCode.compare_exchange_strong(expected, code);
    };
    // Stored and read back as the first context of a batch does: in the
    // document's own store.
    const int slot = t.caseSlot;
    t.caseSlot = 0;
    keep(ReplayDeferredCase(plot, t, deferred[i]));
    t.resultsMerged.store(1);
    if (deferred[i].branchValuesDue) {
      int code = 0;
      plot.FinishThreadBranch(&t, &code);
      keep(code);
    }
    t.caseSlot = slot;
    MergeCaseOutputs(plot, {&t});
    // The case's points are in the document now: their room goes back
    // before the next case's points take theirs.
    deferred[i].entries = DeferredEntries{};
    deferred[i].summary.reset();
  }
  // The room the replays' runs took is not kept past the batch.
  std::vector<std::vector<ColumnRun>>().swap(t_replayRuns);
}

void BeginDeferredReservation(CG2DDoc& plot, DeferredReservation& reservation) {
  reservation = DeferredReservation{};
  const auto records = plot.Records();
  try {
    reservation.base.reserve(records.size());
    for (const PlotWaveform& c : records) reservation.base.push_back(c.currentPoint);
    reservation.counts.assign(records.size(), 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  CPointStore& store = plot.pointStore;
  reservation.usable = !plot.postProcessing && store.currentBlock[kWriterSide] != kSideFailed && !store.failed;
}

void ReserveForDeferredCase(CG2DDoc& plot, DeferredReservation& reservation, const DeferredCase& deferred) {
  if (!reservation.usable || !deferred.summary) return;
  const DeferredSummary& sum = *deferred.summary;
  if (sum.curves.size() != reservation.base.size()) return;
  std::int64_t top = reservation.top;
  for (std::size_t i = 0; i < sum.curves.size(); ++i) {
    if (!sum.curves[i].count) continue;
    reservation.counts[i] += sum.curves[i].count;
    top = std::max(top, reservation.base[i] + reservation.counts[i]);
  }
  if (top <= reservation.top) return;
  reservation.top = top;
  CPointStore& store = plot.pointStore;
  if (top >= INT32_MAX || store.Columns() <= 0) return;
  const std::int32_t made = store.blockCount;
  if (!store.ReserveInMemory(static_cast<int>(top))) {
    reservation.usable = false;
    return;
  }
  // The new blocks hold zeros: writing a zero on each page only brings the
  // page in now, while the user-interface thread would otherwise wait.
  constexpr int kPageValues = 4096 / static_cast<int>(sizeof(double));
  for (std::int32_t b = made; b < store.blockCount; ++b) {
    if (store.blocks[b].state != kBlockInMemory || !store.blocks[b].columns) continue;
    for (int column = 0; column < store.blockColumns; ++column)
      if (volatile double* cells = store.blocks[b].columns[column])
        for (int k = 0; k < kPointsPerBlock; k += kPageValues) cells[k] = 0.0;
  }
}

namespace {
std::atomic<std::size_t> g_mappedEntryBytes{0};
}  // namespace

void* MapEntryPages(std::size_t bytes) {
  // No huge pages: a case's entries grow a page at a time, and a huge page
  // would make a whole 2 MiB resident for its first entry.
  void* pages = MyMapPages(bytes, false);
  if (pages) g_mappedEntryBytes.fetch_add(bytes, std::memory_order_relaxed);
  return pages;
}

void UnmapEntryPages(void* pages, std::size_t bytes) {
  if (!pages) return;
  MyUnmapPages(pages, bytes);
  g_mappedEntryBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

std::size_t MappedEntryBytes() { return g_mappedEntryBytes.load(std::memory_order_relaxed); }

DeferredEntries& DeferredEntries::operator=(const std::vector<DeferredEntry>& list) {
  *this = DeferredEntries{};
  for (const DeferredEntry& e : list) push_back(e);
  return *this;
}

void DeferredEntries::reserve(std::size_t count) {
  // A case's points come as a curve's values per curve and one end a point:
  // room for every entry's tag and value, and an end's number for a fifth.
  tags_.reserve(count);
  values_.reserve(count);
  points_.reserve(count / 5 + 16);
}

void DeferredEntries::resize(std::size_t count) {
  if (count >= tags_.size()) return;
  std::size_t values = 0, points = 0, wide = 0;
  bool hasX = false;
  double x = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = tags_[i];
    if (b == kEndTag) {
      ++points;
      continue;
    }
    const std::int32_t t = b == kWideTag ? wide_[wide++] : b - 1;
    if (!(t & 1)) x = values_[values++];
    ++values;
    hasX = true;
  }
  tags_.resize(count);
  wide_.resize(wide);
  values_.resize(values);
  points_.resize(points);
  lastX_ = x;
  hasX_ = hasX;
}

// ---- workers

// The member-pointer call on its own: GCC's vptr check of such a call reads
// through a temporary of the caller's frame (a false report), so this one
// call is left out of that check; the body itself is checked as usual.
__attribute__((no_sanitize("vptr"))) static int CallRunBody(CThread* target, RunBody body, double argument) {
  return (target->*body)(argument);
}

int RunThreadProc(CThread* context) {
  if (!context) return -1;
  CThread* target = context->runTarget ? context->runTarget : context;
  const RunBody body = context->runBody;
  int code = body ? CallRunBody(target, body, context->runArgument) : 0;
  context->resultCode.store(code, std::memory_order_release);
  return 0;
}

int CreateRunThread(CThread* context, RunBody body, double argument) {
  if (!context) return 0;
  context->runTarget = context;
  context->runBody = body;
  context->runArgument = argument;
  CG2DDoc* plot = context->runPlotDocument;
  bool made = context->CreateWorker([context, plot] {
    RunThreadProc(context);
    if (plot) {
      // Under the lock, so the waiting UI thread cannot miss the wake-up.
      std::lock_guard<std::mutex> hold(plot->runEventLock);
      plot->runEvent.notify_all();
    }
  });
  return made ? 1 : 0;
}

bool CThread::IsWorkerRunning() const {
  return threaded.load(std::memory_order_acquire) && worker && worker->IsRunning();
}

// ---- drawing

int DrawNewCurvePoints(CThread* context, int flush, double /*value*/, PlotWaveform* curve) {
  CG2DDoc* plot = context ? context->runPlotDocument : nullptr;
  if (!plot) return 0;
  const int threshold = RingDrawThreshold();
  int drew = 0;
  auto drawCurve = [&](PlotWaveform& c) {
    PlotWaveformContext* record = c.ContextRecord(context->contextIndex);
    if (!record) return;
    PointRing& ring = record->ring;
    const int read = ring.read.load(std::memory_order_relaxed);
    const int pending = PendingRingEntries(ring.write.load(std::memory_order_acquire), read);
    if (!(pending >= threshold || (pending > 1 && (flush || plot->immediateDrawing)))) return;
    const bool logX = c.axisLinear[0] == 0, logY = c.axisLinear[1] == 0;
    if (!plot->DrawingForbidden()) {
      for (RunDrawingView* view : plot->RunDrawingViews()) {
        if (!view || !view->ShowsPlot(c)) continue;
        view->BeginCurve(c);
        bool penDown = false;
        int lastX = 0, lastY = 0;
        // The entry at the read index is the newest of the last segment:
        // the new line starts there.
        for (int k = 0; k < pending; ++k) {
          const RingEntry& e = ring.Entry((read + k) % kRingSize);
          if ((logX && !(e.x > 0)) || (logY && !(e.y > 0))) {
            penDown = false;
            continue;
          }
          int x = 0, y = 0;
          view->MapPoint(c, e.x, e.y, &x, &y);
          if (penDown) {
            view->LineTo(lastX, lastY, x, y, e.flag);
            drew = 1;
          } else if (view->ShowsDataPoints(c)) {
            view->DrawPoint(x, y, e.flag);
          }
          lastX = x;
          lastY = y;
          penDown = true;
        }
        view->EndCurve();
      }
    }
    ring.read.store((read + pending - 1) % kRingSize, std::memory_order_release);
  };
  if (curve)
    drawCurve(*curve);
  else
    for (PlotWaveform& c : plot->Records().first(std::min<std::size_t>(
             plot->Records().size(), static_cast<std::size_t>(std::max(0, plot->recordCount)))))
      drawCurve(c);
  return drew;
}

void CThread::ResetRings() {
  CG2DDoc* plot = runPlotDocument;
  if (!plot) return;
  for (PlotWaveform& c : plot->Records())
    if (PlotWaveformContext* record = c.ContextRecord(contextIndex)) record->ring.Reset();
}

void CG2DDoc::DropPendingRingPoints() {
  for (int position = 0; position < startedCount; ++position) {
    CThread* context = StartedContext(position);
    if (!context) continue;
    for (PlotWaveform& c : Records()) {
      PlotWaveformContext* record = c.ContextRecord(context->contextIndex);
      if (!record) continue;
      const int read = record->ring.read.load(std::memory_order_relaxed);
      const int pending = PendingRingEntries(record->ring.write.load(std::memory_order_acquire), read);
      if (pending > 1) record->ring.read.store((read + pending - 1) % kRingSize, std::memory_order_release);
    }
  }
}

// ---- preparation

CThread* CG2DDoc::StartedContext(int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= slotMap.size()) return nullptr;
  return ContextAt(ownerDoc, slotMap[static_cast<std::size_t>(position)]);
}

void CThread::SetStoreName() {
  const char* path = ownerDocument ? ownerDocument->pathName.c_str() : "";
  const char* plotName = runPlotDocument ? runPlotDocument->name.c_str() : "";
  CPointStore::SetStoreName(path, plotName, threadIndex);
}

int CThread::CopyFromContext(CThread& source) {
  if (&source == this) return 0;
  if (ownerDocument) SetFileNameIndex(ownerDocument->pathName.c_str());
  SetStoreName();
  std::copy(std::begin(source.currentSection), std::end(source.currentSection), std::begin(currentSection));
  activeSection = source.activeSection;
  FreeDevices(0);
  // The copy reads its models where context 0 reads them: a document that
  // names its own library (a test circuit run while the attribute dialog
  // is open, a circuit made by a tool) keeps it in every run context.
  generation.skipDocumentLibrary = source.generation.skipDocumentLibrary;
  generation.copiedDocumentLibrary = source.generation.copiedDocumentLibrary;
  // A run context borrows context 0's drawing items (the document marks
  // them lent); it only forgets what it held before. Its grid texts are its
  // own copies (below), and go.
  if (ownerDocument && ownerDocument->listsBorrowed) {
    items.head = items.tail = nullptr;
    items.count = 0;
    gridTexts.FreeAll();
  } else {
    FreeAllObjects();
  }
  for (int i = 0; i < sectionCount; ++i) sections[i].Free();
  if (int code = SetSectionCount(0)) return code;
  if (int code = SetSectionCount(source.sectionCount)) return code;
  for (int i = 0; i < source.sectionCount; ++i)
    if (int code = sections[i].CopyFrom(source.sections[i])) return code;
  if (documentKind == kKindSchematic && ownerDocument) {
    ownerDocument->listsBorrowed = 1;
    items = source.items;
    // Generation adds its statement records to the grid texts and drops
    // the last reading's: in a list shared with context 0 that unlinked
    // records context 0, and every context filled before, still held. The
    // drawn texts are copied instead; the last reading's records are not,
    // this context's generation makes its own.
    for (CNode* node = source.gridTexts.head; node; node = node->next) {
      const auto* text = static_cast<const GridTextItem*>(node);
      if (text->place.placeKind == kPlaceTextLine) continue;
      GridTextItem* copy = CopyGridText(*this, *text, text->place.macroInstance);
      if (!copy) return kErrOutOfMemory;
      copy->formulaBox = text->formulaBox;
      // A node label names the node the numbering of context 0's borrowed
      // items gave it; without it the context's netlist has no such name.
      copy->labelNode = text->labelNode;
      copy->word1 = text->word1;
    }
  }
  return 0;
}

int CThread::CopyCircuitFrom(CThread& source) {
  if (&source == this) return 0;
  // Drawing items belong to their schematic and generation adds to their
  // list: only a circuit held in its sections' texts copies on its own (the
  // items of a text are made again from it by each generation).
  if (source.documentKind != kDocSpiceText) return kErrInvalidArgument;
  if (ownerDocument) SetFileNameIndex(ownerDocument->pathName.c_str());
  std::copy(std::begin(source.currentSection), std::end(source.currentSection), std::begin(currentSection));
  activeSection = source.activeSection;
  FreeDevices(0);
  FreeAllObjects();
  for (int i = 0; i < sectionCount; ++i) sections[i].Free();
  if (int code = SetSectionCount(0)) return code;
  if (int code = SetSectionCount(source.sectionCount)) return code;
  for (int i = 0; i < source.sectionCount; ++i)
    if (int code = sections[i].CopyFrom(source.sections[i])) return code;
  // The copy's path names no file: what the circuit's file defines is in
  // the copied texts.
  generation.skipDocumentLibrary = 1;
  // The models the text names are still found in the circuit's own file.
  generation.copiedDocumentLibrary = source.ownerDocument ? source.ownerDocument->pathName : std::string();
  circuitCopy = 1;
  return 0;
}

int CThread::PrepareCaseRun() {
  caseSlot = 0;
  SeedCase();
  if (runExpression) runExpression->Clear();
  return runPlotDocument ? runPlotDocument->PrepareRunCase(this, 0) : 0;
}

int CThread::EnsureGenerated() {
  if (solution.empty() && runPlotDocument) {
    int code = runPlotDocument->ReRunGenerate(this, 0);
    int expected = 0;
    if (code) resultCode.compare_exchange_strong(expected, code);
    preparedByRegeneration.store(1, std::memory_order_release);
  }
  return resultCode.load(std::memory_order_acquire);
}

int CG2DDoc::PrepareRunThreads(RunSetup setup) {
  pauseFlag.store(0);
  redrawRequest.store(0);
  resumeInProgress.store(0);
  refreshRequest.store(0);
  startedCount = 0;
  CCTDoc* circuit = ownerDoc;
  CThread* zero = GetDocThread(circuit);
  if (!zero) return kErrOutOfMemory;

  const ThreadPreferences& settings = ThreadSettings();
  const int runThreads = std::clamp(settings.processorsToUse, 1, std::max(1, circuit->threadCapacity));
  const int remaining = std::max(1, runCaseTotal - casesFinished);
  int count = oneCaseAtATime ? 1 : std::min(runThreads, remaining);
  bool single = !settings.useThreads || NeedsSingleContext(*zero) || kind == 9 || kind == 10 ||
                WantsSingleContext() || (noDisplay && !ToolDrivesRun());
  if (!single && (zero->startMode == 2 || zero->startMode == 3)) {
    // Cases that start from a stored state run one after the other.
    single = true;
    if (count >= 2 && g_startModeNotice)
      ReportMessage(zero, 0, "dCE", static_cast<CMDIView*>(nullptr), &g_startModeNotice, kMsgStartModeSingleContext);
  }
  if (single) count = 1;

  circuit->threadsInUse = 0;
  preparedCount = 0;
  int code = 0;
  for (int i = 0; i < count && code == 0; ++i) {
    const bool made = ContextAt(circuit, i) == nullptr;
    CThread* context = CCTDoc::GetThread(circuit, i);
    if (!context) {
      code = kErrOutOfMemory;
      break;
    }
    context->runPlotDocument = this;
    if (i > 0 && (made || context->needsRefill)) {
      if (int failed = context->CopyFromContext(*zero)) {
        int expected = 0;
        firstErrorCode.compare_exchange_strong(expected, failed);
        code = failed;
        break;
      }
    }
    preparedCount = i + 1;
    circuit->threadsInUse = std::max(circuit->threadsInUse, i + 1);
    context->caseNumber = 0;
    context->runCaseCount = runCaseTotal;
    context->threaded.store(0);
    context->waitingAtPause.store(0);
    context->waitingAtRefresh.store(0);
    context->suspended.store(0);
    context->ClearTimings();
    if (i == 0) context->SetStoreName();
    if (context->needsRefill) {
      code = PrepareRunContext(context);
      if (code == 0) context->needsRefill = 0;
    }
    if (code == 0 && context->threadIndex > 0) {
      context->columnCount = 1;
      code = context->CPointStore::Setup(0, 0, 0);
    }
    if (code == 0 && context->solution.empty()) code = context->GenerateThread(0);
  }

  int drawing = 0, threadedBatch = 0;
  if (!single) {
    drawing = settings.useThreads && settings.useExtraForPlotting && !probeMode && preparedCount > 0 &&
              preparedCount < GetRunHost().ProcessorCount() && !ToolDrivesRun();
    threadedBatch = settings.useThreads && (preparedCount > 1 || drawing);
  }
  uiDrawing.store(drawing);
  threadedRun.store(threadedBatch);
  for (int i = 0; i < preparedCount; ++i)
    if (CThread* context = ContextAt(circuit, i)) context->threadedRun = threadedBatch;

  for (int i = 0; i < preparedCount && code == 0 && setup; ++i)
    if (CThread* context = ContextAt(circuit, i)) code = (context->*setup)();
  return code;
}

// ---- cases

int CG2DDoc::NextCaseSlot() {
  if (startedCount + 1 == preparedCount) return 0;
  bool allAtEnd = true;
  for (const CaseCounter& counter : caseCounters) allAtEnd = allAtEnd && counter.index >= counter.end;
  if (analysisKind == kAnalysisDC) allAtEnd = allAtEnd && outerSweepCounter.index >= outerSweepCounter.end;
  return allAtEnd ? 0 : startedCount + 1;
}

CThread* CG2DDoc::AssignNextCase() {
  const int index = NextCaseSlot();
  if (slotMap.size() <= static_cast<std::size_t>(startedCount))
    slotMap.resize(static_cast<std::size_t>(startedCount) + 1, 0);
  slotMap[static_cast<std::size_t>(startedCount)] = index;
  CThread* context = ContextAt(ownerDoc, index);
  if (context) context->caseSlot = startedCount;
  return context;
}

void CG2DDoc::BeginCaseSequence() {
  for (CaseCounter& counter : caseCounters) counter.index = 0;
  outerSweepCounter.index = 0;
  if (HasMoreTemperatures()) NextTemperature();
  if (CThread* context = AssignNextCase()) context->caseTemperature = temperatures.current;
  preparedCount = 0;
}

void CG2DDoc::ResetRunContexts() {
  CCTDoc* circuit = ownerDoc;
  for (int i = 0; circuit && i < circuit->threadsInUse; ++i) {
    CThread* context = ContextAt(circuit, i);
    if (!context) continue;
    context->resultCode.store(0);
    context->ErrorText.clear();
    context->textOutput.clear();
    context->preparedByRegeneration.store(0);
    context->prepareFailed.store(0);
    context->finishFlag.store(0);
    context->startedMark.store(0);
    context->resultsMerged.store(0);
  }
  startedSlots.clear();
  firstErrorCode.store(0);
}

int CG2DDoc::RunInThread(RunBody body, double argument, double caseValue, int caseIndex) {
  const int position = startedCount;
  if (position == 0) ResetRunContexts();
  CThread* context = StartedContext(position);
  if (!context) return kErrOutOfMemory;
  context->caseValue = caseValue;
  context->caseIndex = caseIndex;
  context->ErrorText.clear();
  if (context->threadIndex > 0) context->EnsureGenerated();
  int code = 0;
  if (!context->preparedByRegeneration.load()) {
    code = PrepareRunCase(context, position == 0 && stepCases > 0);
    if (code) {
      context->prepareFailed.store(1);
      context->resultCode.store(code);
    } else {
      code = BeginBranch(context);
    }
  }
  if (analysisKind == kAnalysisHmDistortion || analysisKind == kAnalysisImDistortion)
    SetupDistortionCase(context);
  if (StopsBatchAt(context)) return code;
  context->startedMark.store(1);
  startedSlots.push_back(slotMap[static_cast<std::size_t>(position)]);
  // A case whose preparation failed is counted as started (its failure is
  // collected with the others) but its body does not run on an unprepared
  // context.
  const bool runBody = !context->prepareFailed.load();
  if (threadedRun.load()) {
    if (runBody && !CreateRunThread(context, body, argument)) context->resultCode.store(kErrRunThreadCreate);
    ++startedCount;
  } else {
    ++startedCount;
    if (runBody) {
      context->runTarget = context;
      context->runBody = body;
      context->runArgument = argument;
      RunThreadProc(context);
    }
  }
  return code;
}

int CG2DDoc::RunBodyInThread(RunBody body, double argument) {
  const int position = startedCount;
  if (position == 0) ResetRunContexts();
  CThread* context = StartedContext(position);
  if (!context) return kErrOutOfMemory;
  context->startedMark.store(1);
  startedSlots.push_back(slotMap[static_cast<std::size_t>(position)]);
  ++startedCount;
  if (threadedRun.load()) {
    if (!CreateRunThread(context, body, argument)) {
      context->resultCode.store(kErrRunThreadCreate);
      return kErrRunThreadCreate;
    }
    return 0;
  }
  context->runTarget = context;
  context->runBody = body;
  context->runArgument = argument;
  RunThreadProc(context);
  return context->resultCode.load();
}

// ---- start, wait, pause

namespace {

// A document drawn live hands its rings to its sink (whose views draw them
// in their own time); otherwise, with parallel drawing, the run views draw
// them here. A sink's rings are always read, so a worker waiting at a full
// ring never waits for a reader that does not come.
void DrawWaitingRings(CG2DDoc& plot, CThread* context, int last) {
  if (plot.plotSink && LivePlotting().drainRings) {
    LivePlotting().drainRings(plot, context, last);
  } else if (plot.uiDrawing.load()) {
    CriticalSectionGuard hold(kCsPlotDrawing);
    DrawNewCurvePoints(context, last, 0, nullptr);
  }
}

}  // namespace

void CCTDoc::WaitForRunThreads(CG2DDoc* plot) {
  if (!plot) return;
  IRunHost& host = GetRunHost();
  RunKeyboardState& keys = RunKeyboard();
  while (plot->startedCount > 0) {
    bool running = false;
    for (int position = 0; position < plot->startedCount; ++position) {
      CThread* context = plot->StartedContext(position);
      if (!context) continue;
      int expected = 0;
      if (int code = context->resultCode.load()) plot->firstErrorCode.compare_exchange_strong(expected, code);
      if (context->IsWorkerRunning()) {
        if (!plot->probeMode && !plot->noDisplay) DrawWaitingRings(*plot, context, 0);
        running = true;
      }
    }
    if (plot->statusRequest.exchange(0)) host.UpdateModePane();
    if (plot->pauseRequest.load()) {
      plot->PauseRunThreads();
      plot->UpdateRunDisplay(nullptr, CG2DDoc::kRunDisplayAnswer);
      plot->ResumeRunThreads();
      plot->pauseRequest.store(0);
    }
    if (plot->breakpointHit.load()) {
      // A breakpoint held: the run waits, the windows live, until Resume
      // clears the pause or Esc stops the run.
      plot->PauseRunThreads();
      host.SetModePane(CG2DDoc::kPromptBreakpointPause);
      while (RunFlags().runPaused.load() && !keys.stopFlag.load() && keys.lastKey.load() != kKeyEscape &&
             plot->breakpointHit.load()) {
        CheckUserBreak(6);
        WaitForRunEvent(*plot);
      }
      RunFlags().runPaused.store(0);
      plot->breakpointHit.store(0);
      host.SetModePane(-1);
      plot->ResumeRunThreads();
    }
    if (plot->pauseFlag.load()) {
      plot->PauseRunThreads();
      {
        CriticalSectionGuard hold(kCsPlotDrawing);
        plot->RedrawPlot();
      }
      plot->ResumeRunThreads();
      plot->pauseFlag.store(0);
    }
    if (plot->redrawRequest.exchange(0)) {
      CriticalSectionGuard hold(kCsPlotDrawing);
      plot->RedrawPlot();
    }
    if (!running) break;
    if (keys.stopFlag.load() || keys.lastKey.load() == kKeyEscape)
      host.PumpMessages();
    else
      CheckUserBreak(6);
    WaitForRunEvent(*plot);
  }
  if (!keys.stopFlag.load()) CheckUserBreak(6);
  const bool broken = keys.stopFlag.load() != 0;
  for (int position = 0; position < plot->startedCount; ++position) {
    CThread* context = plot->StartedContext(position);
    if (!context || !context->worker) continue;
    context->StopWorker();  // the body has returned: this only joins the thread
    int expected = 0;
    if (broken) context->resultCode.compare_exchange_strong(expected, kErrUserStop);
    context->waitingAtPause.store(0);
    context->waitingAtRefresh.store(0);
    DrawWaitingRings(*plot, context, 1);
  }
}

void CG2DDoc::PauseRunThreads() {
  if (!threadedRun.load()) return;
  if (!pauseRequest.load()) {
    pauseFlag.store(1);
    holdFlag.store(1);  // the per-point callback parks on it
  }
  for (;;) {
    bool anyRunning = false, allParked = true;
    for (int position = 0; position < startedCount; ++position) {
      CThread* context = StartedContext(position);
      if (!context || !context->IsWorkerRunning()) continue;
      anyRunning = true;
      if (context->waitingAtPause.load() || context->waitingAtRefresh.load())
        context->suspended.store(1);
      else
        allParked = false;
    }
    // Esc releases parked workers at once, so a pause never waits for them
    // after it (it would wait forever).
    if (allParked || !anyRunning || BreakSeen()) return;
    CheckUserBreak(6);
    WaitForRunEvent(*this);
  }
}

void CCTDoc::ResumeWaitingThreads(CG2DDoc* plot) {
  for (int i = 0; threads && i < threadsInUse; ++i) {
    CThread* context = threads[i];
    if (!context || !context->IsWorkerRunning()) continue;
    // A parked worker may already have seen the cleared pause and left its
    // waiting point: it is no longer suspended either.
    if (context->suspended.load() || context->waitingAtPause.load() || context->waitingAtRefresh.load())
      context->suspended.store(0);
  }
  if (plot) {
    std::lock_guard<std::mutex> hold(plot->pauseLock);
    plot->pauseGate.notify_all();
  }
}

void CG2DDoc::ResumeRunThreads() {
  if (!threadedRun.load()) return;
  resumeInProgress.store(1);
  pauseRequest.store(0);
  pauseFlag.store(0);
  holdFlag.store(0);
  if (ownerDoc) ownerDoc->ResumeWaitingThreads(this);
  for (;;) {
    bool released = true;
    for (int position = 0; position < startedCount; ++position) {
      CThread* context = StartedContext(position);
      if (!context || !context->IsWorkerRunning()) continue;
      const bool waiting =
          pauseRequest.load() ? context->waitingAtRefresh.load() != 0 : context->waitingAtPause.load() != 0;
      if (waiting) released = false;
    }
    if (released || BreakSeen()) break;
    CheckUserBreak(6);
    WaitForRunEvent(*this);
  }
  resumeInProgress.store(0);
}

void CG2DDoc::WaitAtPausePoint(CThread* context) {
  if (!context) return;
  // A pause request (refresh of the live values) and a pause each park the
  // worker under its own flag, so that the UI thread knows which it waits for.
  const bool refresh = pauseRequest.load() != 0;
  if (!refresh && !pauseFlag.load()) return;
  std::atomic<int>& flag = refresh ? context->waitingAtRefresh : context->waitingAtPause;
  flag.store(1, std::memory_order_release);
  {
    std::unique_lock<std::mutex> hold(pauseLock);
    while ((refresh ? pauseRequest.load() : pauseFlag.load()) && !resumeInProgress.load() && !BreakSeen())
      pauseGate.wait_for(hold, kParkInterval);
  }
  flag.store(0, std::memory_order_release);
  std::lock_guard<std::mutex> hold(runEventLock);
  runEvent.notify_all();
}

// ---- results

void CG2DDoc::CollectRunResults(int* code, int* stop, int* finish, int* failed) {
  *finish = 0;
  *failed = 0;
  CThread* zero = GetDocThread(ownerDoc);
  for (int position = 0; position < startedCount; ++position) {
    CThread* context = StartedContext(position);
    if (!context) continue;
    if (*code) {
      *stop = 1;
    } else if (int rc = context->resultCode.load()) {
      *code = rc;
      // Messages are shown from context 0: carry the text over.
      if (rc == kErrMessageReady && context->threadIndex > 0 && !context->ErrorText.empty() && zero)
        zero->ErrorText = context->ErrorText;
      // So is a pending math error of the worker's record.
      if (context->threadIndex > 0) {
        MathErrorRecord* own = ErrorRecord(context->threadIndex);
        MathErrorRecord* main = ErrorRecord(0);
        if (own && main) *main = *own;
      }
      *stop = 1;
    } else if (context->stopFlag.load() || context->preparedByRegeneration.load()) {
      *stop = 1;
    }
    if (context->finishFlag.load()) *finish = 1;
    if (context->prepareFailed.load()) *failed = 1;
  }
}

void CG2DDoc::MergeContextPoints(CThread* context) {
  // The context counted its branch from 0 in its own store; the branch goes
  // after the newest point of each curve in the document's store.
  const std::size_t branch = static_cast<std::size_t>(std::max(0, context->currentBranch));
  for (PlotWaveform& c : Records()) {
    if (branch >= c.lastPoint.size()) continue;
    if (c.firstPoint.size() <= branch) c.firstPoint.resize(branch + 1, -1);
    const int count = c.lastPoint[branch] + 1;
    const int first = c.currentPoint + 1;
    for (int k = 0; k < count; ++k)
      for (int column : {c.xColumn, c.yColumn}) {
        const double value = *context->ReadPoint(column, k);
        pointStore.WritePoint(column, first + k, &value);
      }
    c.firstPoint[branch] = first;
    c.lastPoint[branch] = first + count - 1;
    c.currentPoint = std::max(c.currentPoint, c.lastPoint[branch]);
    c.UpdateExtents(context->contextIndex, c.firstCountedPoint, c.lastPoint[branch]);
  }
}

void CG2DDoc::MergeRunResults() {
  for (int position = 1; position < startedCount; ++position) {
    CThread* context = StartedContext(position);
    if (!context || context->resultsMerged.load() || context->prepareFailed.load()) continue;
    MergeContextPoints(context);
    context->resultsMerged.store(1);
    context->pointsInDocumentStore.store(1);
    FinishCase(context);
  }
  if (!probeMode && !ToolDrivesRun() && !noDisplay) {
    CriticalSectionGuard hold(kCsPlotDrawing);
    RedrawPlot();
  }
}

void CG2DDoc::MergeNumericOutput() {
  // The numeric output of the run is context 0's file; the other started
  // contexts' files are appended to it in case order.
  CThread* first = GetDocThread(ownerDoc);
  if (!first) return;
  for (int position = 0; position < startedCount; ++position) {
    CThread* context = StartedContext(position);
    if (!context || context == first || !context->outputFile) continue;
    bool merged = false;
    std::FILE* source = context->outputFile;
    context->outputFile = nullptr;
    std::fflush(source);
    if (!context->outputFileName.empty()) {
      std::fclose(source);
      source = std::fopen(context->outputFileName.c_str(), "rb");
    } else {
      std::rewind(source);
    }
    if (source && first->outputFile) {
      char block[1000];
      merged = true;
      for (std::size_t n; (n = std::fread(block, 1, sizeof block, source)) > 0;)
        if (std::fwrite(block, 1, n, first->outputFile) != n) merged = false;
      if (std::ferror(source)) merged = false;
    }
    if (source) std::fclose(source);
    // The context's file is a run's private output: once its lines are in
    // the first file it goes; kept when they could not be moved.
    if (merged && !context->outputFileName.empty()) std::remove(context->outputFileName.c_str());
    context->outputFileName.clear();
  }
  if (first->outputFile) {
    // Case 0 may borrow the document's own stream: that one is closed (and
    // a write failure reported) by the document.
    if (first->outputFile == numericOut.documentStream) {
      CloseDocumentOutput(*this);
    } else {
      std::fclose(first->outputFile);
      first->outputFile = nullptr;
    }
  }
}

CThread* CG2DDoc::LastRunContext() {
  CCTDoc* circuit = ownerDoc;
  for (int i = circuit ? circuit->threadsInUse - 1 : 0; i >= 1; --i)
    if (CThread* context = ContextAt(circuit, i); context && context->startedMark.load()) return context;
  return GetDocThread(circuit);
}

CThread* CG2DDoc::FindCaseContext(int caseNumber, int needSlot) {
  for (int position = 0; position < startedCount; ++position) {
    CThread* context = StartedContext(position);
    if (context && context->caseNumber == caseNumber && (!needSlot || context->caseSlot != 0)) return context;
  }
  return nullptr;
}

void CG2DDoc::ClearThreadedRun() {
  threadedRun.store(0);
  uiDrawing.store(0);
  CCTDoc* circuit = ownerDoc;
  for (int i = 0; circuit && i < circuit->threadsInUse; ++i) {
    CThread* context = ContextAt(circuit, i);
    if (!context) continue;
    context->threadedRun = 0;
    for (CFamilyHeader& set : context->setAside) set.DeleteAllDevices();
    if (context->runExpression) context->runExpression->Clear();
  }
}

void CG2DDoc::ResetCaseCounters() {
  for (CaseCounter& counter : caseCounters) counter.index = 0;
  outerSweepCounter.index = 0;
  startedCount = 0;
  CCTDoc* circuit = ownerDoc;
  for (int i = 0; circuit && i < circuit->threadsInUse; ++i)
    if (CThread* context = ContextAt(circuit, i)) {
      context->caseIndex = -1;
      context->caseNumber = -1;
    }
  ResetCaseData(GetDocThread(circuit));
}

void CG2DDoc::FlushContextOutputs() {
  CCTDoc* circuit = ownerDoc;
  for (int i = 0; circuit && i < circuit->threadsInUse; ++i)
    if (CThread* context = ContextAt(circuit, i); context && context->outputsPending.exchange(0))
      TakeContextOutputs(context);
}

void CG2DDoc::FlushAllContextOutputs() {
  if (ContextOutputsTaken()) return;
  CCTDoc* circuit = ownerDoc;
  for (int i = 0; circuit && i < circuit->threadsInUse; ++i)
    if (CThread* context = ContextAt(circuit, i)) {
      context->outputsPending.store(0);
      TakeContextOutputs(context);
    }
}

int CG2DDoc::ToolRunMode() {
  const int mode = ActiveToolMode();
  if (mode >= 0) return mode == 2 || mode == 3 ? 1 : 0;
  return toolRunSwitch ? 1 : 0;
}

}  // namespace orvx
