// The replay of a case run beside others: summed up in the case's thread
// (PrepareDeferredCase), it leaves the plot document exactly as the replay
// of its entries one by one does (stored values, write count, newest
// points, extents, the branch's last values, the context's records). The
// bytes a summing-up asks for are counted by the test binary's own
// operator new.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/tests/failing_operator_new.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/point_store.h"
#include "engine/context/run_branches.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"

namespace orvx::testing {
namespace {

using Entry = DeferredCase::Entry;

// One plot document with its curves, a few points stored before the case.
struct ReplayDoc {
  CG2DDoc doc{0};
  CThread context;

  ReplayDoc(int analysis, int kind, const std::function<void(CG2DDoc&)>& setUp) {
    doc.kind = kind;
    doc.analysisKind = analysis;
    context.contextIndex = 1;
    context.currentBranch = 1;
    context.runPlotDocument = &doc;
    EXPECT_EQ(GrowPlotRecords(&doc.plotRecords, 3, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = 3;
    for (PlotWaveform& c : doc.Records()) {
      c.axisMark[0] = 'T';
      EXPECT_EQ(c.AllocBranches(3), 0);
    }
    doc.branches.resize(3);
    doc.stepCases = 3;
    EXPECT_EQ(doc.PrepareRunStorage(0, -1), 0);
    if (setUp) setUp(doc);
    // Points of an earlier case on context 0.
    for (int p = 0; p < 5; ++p)
      for (int i = 0; i < 3; ++i) {
        PlotWaveform& c = doc.plotRecords[i];
        if (c.lastPoint.empty()) continue;
        c.contexts[0].xValue = {p * 1e-3, 0};
        c.contexts[0].yValue = {p - 2.0 + i, 0};
        ++c.currentPoint;
        const double x = c.RealX(c.contexts[0]), y = c.RealY(c.contexts[0]);
        doc.SetPointValue(nullptr, c.xColumn, c.currentPoint, &x);
        doc.SetPointValue(nullptr, c.yColumn, c.currentPoint, &y);
        c.lastPoint[0] = c.currentPoint;
      }
    // What the case's own evaluation left in its records.
    for (PlotWaveform& c : doc.Records()) {
      c.contexts[1].xValue = {7.5, 0.5};
      c.contexts[1].yValue = {-30, 2};
    }
  }

  int Replay(const DeferredCase& deferred) {
    for (PlotWaveform& c : doc.Records()) {
      if (c.firstPoint.size() > 1 && c.lastPoint.size() > 1) c.firstPoint[1] = c.lastPoint[1] = -1;
    }
    return ReplayDeferredCase(doc, context, deferred);
  }

  // Everything the replay may change, as text.
  std::string State() {
    std::string s;
    char text[256];
    auto hex = [&](double v) {
      std::snprintf(text, sizeof text, "%a ", v);
      s += text;
    };
    for (PlotWaveform& c : doc.Records()) {
      s += "curve " + std::to_string(c.currentPoint) + " first";
      for (int v : c.firstPoint) s += " " + std::to_string(v);
      s += " last";
      for (int v : c.lastPoint) s += " " + std::to_string(v);
      s += "\n";
      const CurveExtents& e = c.extents;
      for (double v : {e.maxX, e.minX, e.maxY, e.minY, e.max2, e.min2}) hex(v);
      s += std::to_string(e.secondaryChanged) + " " + std::to_string(e.xMaxIndex) + " " +
           std::to_string(e.xMinIndex) + "\n";
      for (const PlotBranchRecord& b : c.branches) hex(b.lastValue[0]), hex(b.lastValue[1]);
      for (const PlotWaveformContext& r : c.contexts) hex(r.xValue.re), hex(r.xValue.im), hex(r.yValue.re);
      s += "\n";
    }
    s += "writes " + std::to_string(doc.pointStore.WriteCount()) + "\n";
    for (int column = 0; column < doc.pointStore.Columns(); ++column) {
      for (int p = 0; p < 40; ++p) hex(*doc.GetPointValue(nullptr, column, p));
      s += "\n";
    }
    return s;
  }
};

struct ReplayCase {
  const char* what;
  int analysis = kAnalysisTransient;
  int kind = kKindPlot2D;
  std::function<void(CG2DDoc&)> setUp = [](CG2DDoc&) {};
  std::vector<Entry> entries;
};

// Accepted points: every curve's value, then the end of the point.
std::vector<Entry> Points(int from, int to, int curves = 3) {
  std::vector<Entry> out;
  for (int p = from; p < to; ++p) {
    for (int i = 0; i < curves; ++i) out.push_back({i, p, p * 1e-3, (p % 7) - 3.0 + 0.25 * i});
    out.push_back({-1, p, 0, 0});
  }
  return out;
}

std::vector<ReplayCase> Cases() {
  std::vector<ReplayCase> cases;
  cases.push_back({"curves sharing the time column", kAnalysisTransient, kKindPlot2D, {}, Points(0, 30)});
  {
    // Ends of points before the third curve's first point and below the
    // first counted point, one counting for every curve, missing values,
    // a logarithmic Y and a fixed X range with an automatic Y.
    std::vector<Entry> e = {{-1, 0, 0, 0}, {-1, DeferredCase::kEveryPointCounts, 0, 0}};
    for (int p = 1; p < 25; ++p) {
      e.push_back({0, p, p * 1e-3, p == 4 ? kNoCurveValue : 10.0 - p});
      e.push_back({1, p, p * 1e-3, p % 3 ? -1.0 * p : 0.5 * p});
      if (p > 8) e.push_back({2, p, p * 1e-3, 100.0 / p});
      e.push_back({-1, p, 0, 0});
    }
    cases.push_back({"late curve, counted points, axis rules", kAnalysisTransient, kKindPlot2D,
                     [](CG2DDoc& d) {
                       d.plotRecords[0].firstCountedPoint = 3;
                       d.plotRecords[1].axisLinear[1] = 0;
                       d.plotRecords[2].autoScale[1] = kAxisAutomatic;
                       d.plotRecords[2].rangeLow[0] = 0.012;
                       d.plotRecords[2].rangeHigh[0] = 0.02;
                       d.plotRecords[0].digital = 1;
                     },
                     e});
  }
  cases.push_back({"own columns (DC)", kAnalysisDC, kKindPlot2D, {}, Points(0, 20)});
  cases.push_back({"performance curves keep their newest point", kAnalysisTransient, kKindPerformance, {},
                   Points(0, 12)});
  cases.push_back({"a curve without lists for the branch", kAnalysisTransient, kKindPlot2D,
                   [](CG2DDoc& d) {
                     d.plotRecords[1].lastPoint.clear();
                     d.plotRecords[1].firstPoint.clear();
                   },
                   Points(0, 10)});
  cases.push_back({"newest points apart in a shared column", kAnalysisTransient, kKindPlot2D,
                   [](CG2DDoc& d) { d.plotRecords[2].currentPoint += 2; }, Points(0, 10)});
  {
    // A curve that writes the shared column's newest cell again, and one
    // that skips points.
    std::vector<Entry> e;
    for (int p = 0; p < 15; ++p) {
      e.push_back({0, p, p * 1e-3, 1.0 * p});
      if (p % 4 != 1) e.push_back({1, p, p * 2e-3, -1.0 * p});
      e.push_back({2, p, p * 1e-3, 0.5});
      e.push_back({-1, p, 0, 0});
    }
    cases.push_back({"overwritten and skipped cells", kAnalysisTransient, kKindPlot2D, {}, e});
  }
  return cases;
}

TEST(DeferredReplay, TheSummedUpReplayLeavesWhatTheEntryByEntryReplayLeaves) {
  for (const ReplayCase& rc : Cases()) {
    SCOPED_TRACE(rc.what);
    ReplayDoc summed(rc.analysis, rc.kind, rc.setUp);
    ReplayDoc oneByOne(rc.analysis, rc.kind, rc.setUp);
    ASSERT_EQ(summed.State(), oneByOne.State());
    DeferredCase a, b;
    a.entries = b.entries = rc.entries;
    PrepareDeferredCase(summed.doc, summed.context, a);
    ASSERT_TRUE(a.summary);
    EXPECT_EQ(summed.Replay(a), oneByOne.Replay(b));
    EXPECT_EQ(summed.State(), oneByOne.State());
  }
}

// The cases of a batch wait for their replay side by side: summing one up
// in its own thread keeps its values only once, in its entries, not a
// second time by column as well (here 30,000 points of three curves, whose
// values take 960,000 bytes).
TEST(DeferredReplay, SummingUpACaseKeepsItsValuesOnce) {
  // Its entries take their values and about a byte each beside them (four
  // curves and an end a point: five values, five bytes and a point number).
  {
    const std::vector<Entry> points = Points(0, 30000, 4);
    // Counted with the pages mapped for the larger lists.
    const std::size_t before = orvx::testing::g_bytesAllocated + MappedEntryBytes();
    DeferredEntries entries;
    entries.reserve(points.size());
    for (const Entry& e : points) entries.push_back(e);
    EXPECT_LE(orvx::testing::g_bytesAllocated + MappedEntryBytes() - before, 30000u * (5 * 8 + 5 * 1 + 4) + 4096);
  }
  ReplayDoc summed(kAnalysisTransient, kKindPlot2D, [](CG2DDoc&) {});
  ReplayDoc oneByOne(kAnalysisTransient, kKindPlot2D, [](CG2DDoc&) {});
  DeferredCase a, b;
  a.entries = b.entries = Points(0, 30000);
  const std::size_t before = orvx::testing::g_bytesAllocated;
  PrepareDeferredCase(summed.doc, summed.context, a);
  ASSERT_TRUE(a.summary);
  EXPECT_LT(orvx::testing::g_bytesAllocated - before, 16384u);
  EXPECT_EQ(summed.Replay(a), oneByOne.Replay(b));
  EXPECT_EQ(summed.State(), oneByOne.State());
}

// A batch's cases wait for their replay in their entries; the document's
// store must not hold their points as well until they are replayed. Four
// cases of 20,000 points of three curves run side by side: when the last
// has ended, the store has grown for the first case only, and each case's
// entries are given back (their pages unmapped) as it is replayed. The
// replayed points are those of the cases one after the other.
TEST(DeferredReplay, ABatchHoldsItsPointsOnceUntilEachCaseIsReplayed) {
  constexpr int kCases = 4, kPoints = 20000;
  ReplayDoc doc(kAnalysisTransient, kKindPlot2D, [](CG2DDoc&) {});
  std::vector<CThread> contexts(kCases);
  std::vector<CThread*> batch;
  for (int i = 0; i < kCases; ++i) {
    CThread& t = contexts[static_cast<std::size_t>(i)];
    t.contextIndex = 1;
    t.currentBranch = 1;
    t.caseSlot = i;
    t.runPlotDocument = &doc.doc;
    batch.push_back(&t);
  }
  for (PlotWaveform& c : doc.doc.Records())
    if (c.firstPoint.size() > 1 && c.lastPoint.size() > 1) c.firstPoint[1] = c.lastPoint[1] = -1;
  const int before = doc.doc.Records()[0].currentPoint;
  const std::int32_t blocksBefore = doc.doc.pointStore.blockCount;
  const std::size_t mappedBefore = MappedEntryBytes();
  std::vector<DeferredCase> deferred(kCases);
  RunContextsInWorkers(
      batch,
      [](CThread& t) {
        DeferredCase* keep = CurrentDeferredCase();
        if (!keep) return 1;
        for (const Entry& e : Points(t.caseSlot * kPoints, (t.caseSlot + 1) * kPoints)) keep->entries.push_back(e);
        return 0;
      },
      &deferred, &doc.doc);
  // Every case's points wait in its entries, the first case's blocks made.
  EXPECT_GT(MappedEntryBytes() - mappedBefore, std::size_t{kCases} * kPoints * 4 * 8);
  const std::int32_t firstCaseBlocks = (before + kPoints) / kPointsPerBlock + 1;
  EXPECT_LE(doc.doc.pointStore.blockCount, std::max(blocksBefore, firstCaseBlocks));
  FinishDeferredBatch(doc.doc, batch, deferred);
  EXPECT_EQ(MappedEntryBytes(), mappedBefore);
  for (const DeferredCase& d : deferred) EXPECT_TRUE(d.entries.empty());
  for (const PlotWaveform& c : doc.doc.Records()) EXPECT_EQ(c.currentPoint, before + kCases * kPoints);
  // The time column holds the cases' points in case order.
  for (int p : {1, kPoints, kPoints + 1, 3 * kPoints + 7, kCases * kPoints})
    EXPECT_EQ(*doc.doc.GetPointValue(nullptr, doc.doc.Records()[0].xColumn, before + p), (p - 1) * 1e-3) << p;
}

// The summary stands for the curves as they were when it was made: a curve
// changed since (its first counted point, here) is replayed entry by entry.
TEST(DeferredReplay, ACurveChangedSinceTheSummaryIsReplayedEntryByEntry) {
  ReplayDoc summed(kAnalysisTransient, kKindPlot2D, [](CG2DDoc&) {});
  ReplayDoc oneByOne(kAnalysisTransient, kKindPlot2D, [](CG2DDoc&) {});
  DeferredCase a, b;
  a.entries = b.entries = Points(0, 10);
  PrepareDeferredCase(summed.doc, summed.context, a);
  summed.doc.plotRecords[0].firstCountedPoint = oneByOne.doc.plotRecords[0].firstCountedPoint = 6;
  EXPECT_EQ(summed.Replay(a), oneByOne.Replay(b));
  EXPECT_EQ(summed.State(), oneByOne.State());
}

// The entries read back in order as they came: curve (one of a number too
// wide for the entry's byte as well), X and Y bit for bit (an X equal to
// the one before is kept once), an end's point number; a curve's point
// reads its number back as 0. Cut back, they go on as if the later entries
// had never come.
TEST(DeferredReplay, EntriesReadBackAsTheyCameAndCutBackCleanly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Entry> list = {
      {0, 5, 1e-3, 2.0},  {1, 5, 1e-3, -0.0}, {2, 5, 0.0, nan},    {-1, 5, 0, 0},   {-1, DeferredCase::kEveryPointCounts, 0, 0},
      {0, 6, -0.0, 1.5},  {1, 6, 0.0, 3.0},   {0, 7, 0.0, 1e300},  {-1, 7, 0, 0},   {3, 8, nan, 4.0},
      {3, 8, nan, -4.0},  {0, 9, 2e-3, 7.0},  {126, 9, 2e-3, 1.0}, {127, 9, 2e-3, 2.0},
      {400, 9, 3e-3, 5.0}, {-1, 9, 0, 0},      {127, 10, 3e-3, 6.0}, {0, 10, 3e-3, 8.0}};
  auto same = [](const Entry& a, const Entry& b) {
    const int number = a.curve >= 0 ? 0 : a.pointNumber;
    return a.curve == b.curve && number == b.pointNumber && std::memcmp(&a.x, &b.x, sizeof a.x) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
  };
  auto readBack = [](const DeferredEntries& entries) {
    std::vector<Entry> out;
    for (const Entry& e : entries) out.push_back(e);
    return out;
  };
  DeferredEntries entries = list;
  ASSERT_EQ(entries.size(), list.size());
  std::vector<Entry> back = readBack(entries);
  ASSERT_EQ(back.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(same(list[i], back[i])) << i;

  for (std::size_t cut : {0, 1, 3, 5, 6, 9, 11, 13, 14, 15, 17}) {
    SCOPED_TRACE(cut);
    DeferredEntries shorter = list;
    shorter.resize(cut);
    ASSERT_EQ(shorter.size(), cut);
    std::vector<Entry> expected(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(cut));
    // Going on after the cut: the first point's X again, then a new one.
    for (const Entry& e : {Entry{1, 0, 1e-3, 8.0}, Entry{-1, 12, 0, 0}, Entry{2, 0, 5e-3, 9.0}}) {
      shorter.push_back(e);
      expected.push_back(e);
    }
    back = readBack(shorter);
    ASSERT_EQ(back.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(same(expected[i], back[i])) << i;
  }
}

}  // namespace
}  // namespace orvx::testing
