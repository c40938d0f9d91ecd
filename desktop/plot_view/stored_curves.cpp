// The drawing of stored points: every branch of every curve read from the
// point store, turned into pixels and drawn, or drawn from the panel's
// pixel cache once its polyline has been computed. Long drawings show their
// progress in the status bar and stop on Esc.
#include "desktop/plot_view/stored_curves.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/gen/generate.h"
#include "engine/run/run_utilities.h"
#include "desktop/plot_view/curve_polyline_cache.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

std::atomic<int>& PlotDrawingAborted() {
  static std::atomic<int> aborted{0};
  return aborted;
}

std::string PlottingProgressText(const std::string& name, int percent) {
  char text[260];
  std::snprintf(text, sizeof text, "Plotting data points for graph %.100s %d%% complete. Press Esc to stop plotting.",
                name.c_str(), percent);
  return text;
}

int ProgressPercent(double done, double total) {
  if (!(total > 0)) return 0;
  return static_cast<int>(done / total * 100);
}

namespace {

bool EscPressed() { return PollEscapeKey() == kKeyEscape; }

// The highest point index the curve has stored, -1 when none.
int LastStoredPoint(const PlotWaveform& c) {
  int last = c.currentPoint;
  for (std::int32_t p : c.lastPoint) last = std::max(last, p);
  return last;
}

int BranchCount(const PlotWaveform& c) { return static_cast<int>(std::min(c.firstPoint.size(), c.lastPoint.size())); }

// The branch a cursor of the curve follows (0 left, 1 right); -1 none.
int CursorBranch(const PlotWaveform& c, int cursor) {
  const int point = c.cursorPoint[cursor];
  for (int b = 0; b < BranchCount(c); ++b)
    if (c.firstPoint[b] <= point && point <= c.lastPoint[b]) return b;
  return -1;
}

bool Fits16(std::int64_t v) { return v >= -32767 && v <= 32767; }

// Collects the pixels of a walk; a point that continues the current
// segment in the same direction and slope as its first step (every step
// within 16 bits) replaces the segment's end instead of adding a point.
class PolylineCollector {
 public:
  std::vector<PointI> points;
  void Add(PointI q) {
    if (IsGapPixel(q)) {
      if (!points.empty() && !IsGapPixel(points.back())) points.push_back(q);
      start_ = -1;
      return;
    }
    if (!points.empty() && !IsGapPixel(points.back())) {
      const PointI e = points.back();
      const std::int64_t sx = static_cast<std::int64_t>(q.x) - e.x, sy = static_cast<std::int64_t>(q.y) - e.y;
      const bool fits = Fits16(sx) && Fits16(sy);
      const std::size_t start = static_cast<std::size_t>(start_);
      if (start_ >= 0 && points.size() - start >= 2 && fits) {
        const PointI a = points[start], b = points[start + 1];
        const std::int64_t fx = static_cast<std::int64_t>(b.x) - a.x, fy = static_cast<std::int64_t>(b.y) - a.y;
        if (fx * sy == fy * sx && fx * sx + fy * sy > 0) {
          points.back() = q;
          return;
        }
      }
      // A new segment from the previous point; a step beyond 16 bits
      // starts no run.
      start_ = fits ? static_cast<int>(points.size()) - 1 : -1;
    } else {
      start_ = -1;
    }
    points.push_back(q);
    if (start_ < 0) start_ = static_cast<int>(points.size()) - 1;
  }

 private:
  int start_ = -1;  // index of the current segment's first point
};

}  // namespace

void CAPView::DrawStoredCurves(CDrawContext& ctx, int plot) { DrawAllStoredCurves(ctx, plot); }

void CAPView::DrawAllStoredCurves(CDrawContext& ctx, int plot) {
  if (!doc || SuspendPlotDrawing().load()) return;
  const int lastCurve = doc->recordCount - 1;
  int branches = 0;
  for (int i = 0; i <= lastCurve; ++i) branches = std::max(branches, BranchCount(Curve(i)));
  const int current = doc->selectedCurve;
  const bool twoD = doc->kind == kKindPlot2D;
  if (twoD && branches > 1 && cursorBranchHighlight && current >= 0 && current <= lastCurve) {
    // The branches the cursors follow go on top of all others.
    DrawStoredCurves(ctx, plot, 0, INT_MAX, 0, lastCurve, true);
    const PlotWaveform& c = Curve(current);
    const int right = CursorBranch(c, 1), left = CursorBranch(c, 0);
    if (!PlotDrawingAborted().load() && right >= 0)
      DrawStoredCurves(ctx, plot, right, right, current, current, false);
    if (!PlotDrawingAborted().load() && left >= 0 && left != right)
      DrawStoredCurves(ctx, plot, left, left, current, current, false);
    return;
  }
  DrawStoredCurves(ctx, plot, 0, INT_MAX, 0, lastCurve, false);
}

void CAPView::DrawStoredCurves(CDrawContext& ctx, int plot, int firstBranch, int lastBranch, int firstCurve,
                               int lastCurve, bool skipCursorBranches) {
  if (!ctx.dc || !doc) return;
  // A view hidden behind another maximised one shows nothing of its own.
  if (OnScreen(ctx) && !shown) return;
  const int oldMode = ctx.dc->SetBkMode(kBkTransparent);
  SavedPrompt prompt;
  prompt.Save();
  (void)PollEscapeKey();  // an Esc from before this drawing does not count
  std::atomic<int>& aborted = PlotDrawingAborted();
  aborted.store(0);
  IStatusSink& status = Services::Status();
  int leftCursor = -1, rightCursor = -1;
  if (skipCursorBranches && doc->selectedCurve >= 0 && doc->selectedCurve < doc->recordCount) {
    leftCursor = CursorBranch(Curve(doc->selectedCurve), 0);
    rightCursor = CursorBranch(Curve(doc->selectedCurve), 1);
  }
  firstCurve = std::max(firstCurve, 0);
  lastCurve = std::min(lastCurve, doc->recordCount - 1);
  for (int i = firstCurve; i <= lastCurve && !aborted.load(); ++i) {
    if (!CurveVisible(i) || !InPlot(i, plot)) continue;
    PlotWaveform& c = Curve(i);
    const int lastStored = LastStoredPoint(c);
    if (lastStored < 0) continue;
    const RectI area = PlotRect(i);
    if (area.right <= area.left || area.bottom <= area.top) continue;
    if (!updateRect.Empty() && (area.right < updateRect.left || area.left > updateRect.right ||
                                area.bottom < updateRect.top || area.top > updateRect.bottom))
      continue;
    const int branches = BranchCount(c);
    const int step = std::max(1, lastStored / 20);
    int threshold = std::max(kProgressFirstPoints, lastStored / 100);
    const int fromBranch = std::max(firstBranch, 0), toBranch = std::min(lastBranch, branches - 1);
    for (int branch = fromBranch; branch <= toBranch; ++branch) {
      if (skipCursorBranches && i == doc->selectedCurve && (branch == leftCursor || branch == rightCursor))
        continue;
      const std::size_t b = static_cast<std::size_t>(branch);
      if (c.plotKind == kPlotPolar) {
        DrawPolarCurve(ctx, i, branch);
        continue;
      }
      if (c.plotKind == kPlotSmith) {
        DrawSmithCurve(ctx, i, branch);
        continue;
      }
      RectI clip = area;
      clip.right += 1, clip.bottom += 1;
      ClipPlotArea(ctx, clip, false);
      DrawCurveToken(ctx, i, 1, i, 0, 0, branch);
      bool created = false;
      const PenSpec oldPen = SelectCurvePen(ctx, i, branch, &created);
      const int first = c.firstPoint[b], last = c.lastPoint[b];
      // The pixels are kept per panel and branch, and are good while the
      // store has not been written, the branch has the same points and the
      // panel the same mapping.
      CurveCacheEntry* entry = CachesBranch(ctx, i, branch) ? &(*c.caches[panel])[b] : nullptr;
      const std::int64_t generation = entry ? doc->PointGeneration(nullptr) : -1;
      if (generation < 0) entry = nullptr;
      const double mapping[4] = {c.offset[panel][0], c.scale[panel][0], c.offset[panel][1], c.scale[panel][1]};
      const std::int32_t rect[4] = {area.left, area.top, area.right, area.bottom};
      const int marks = (doc->displayOptions.dataPoints ? 1 : 0) | (doc->displayOptions.tokens ? 2 : 0);
      const bool fresh = entry && entry->keyed && entry->generation == static_cast<std::uint64_t>(generation) &&
                         entry->keyPoints[0] == first && entry->keyPoints[1] == last &&
                         entry->keyMarks == marks && std::equal(mapping, mapping + 4, entry->keyMapping) &&
                         std::equal(rect, rect + 4, entry->keyRect);
      PolylineCollector collected;
      // Markers and symbols of a cached branch: the points inside the keep
      // rectangle (the plot area grown by its size on every side), each
      // unless it repeats the one before.
      std::vector<std::int32_t> markerPixels, symbolPixels;
      const int w = area.right - area.left, h = area.bottom - area.top;
      const RectI keep{area.left - w, area.top - h, area.right + w, area.bottom + h};
      auto keepPoint = [&](std::vector<std::int32_t>& list, int x, int y) {
        if (x < keep.left || x > keep.right || y < keep.top || y > keep.bottom) return;
        const std::size_t n = list.size();
        if (n >= 2 && list[n - 2] == x && list[n - 1] == y) return;
        list.push_back(x);
        list.push_back(y);
      };
      if (fresh) {
        // Drawing from the cache: Esc is looked at every fifth branch, the
        // progress counts branches (of the branch count: a single branch
        // would otherwise divide by 0).
        if (branch > kEscPollBranches && branch % kEscPollBranches == 0 && EscPressed()) {
          aborted.store(1);
        } else if (lastStored > 0 && branches > 0) {
          status.SetPrompt(PlottingProgressText(c.expressionText[1], ProgressPercent(branch + 1.0, branches)));
        }
      } else {
        if (entry) entry->keyed = false;
        int px = 0, py = 0;
        bool started = false;  // a previous point to draw from
        for (int p = first; p <= last && p >= 0; ++p) {
          if (p > first && (p - first) % kEscPollPoints == 0 && EscPressed()) {
            aborted.store(1);
            break;
          }
          if (p == 0 || p >= threshold) {
            if (lastStored > 0) status.SetPrompt(PlottingProgressText(c.expressionText[1], ProgressPercent(p + 1.0, lastStored)));
            while (p >= threshold && threshold < INT_MAX - step) threshold += step;
          }
          const double xValue = *doc->GetPointValue(nullptr, c.xColumn, p);
          const double yValue = *doc->GetPointValue(nullptr, c.yColumn, p);
          // A logarithmic axis has no place for 0: the point is left out
          // and the line joins its neighbours; a negative Y breaks it.
          if (!c.axisLinear[0] && xValue == 0) continue;
          const bool logY = !c.digital && !c.axisLinear[1];
          if (logY && yValue == 0) continue;
          const int x = ValueToPixel(c, panel, 0, xValue);
          if (logY && yValue < 0) {
            if (entry) collected.Add({x, kGapPixel});
            started = false;
            continue;
          }
          const int y = c.digital ? PlotMapValue(c, nullptr, panel, 1, yValue) : ValueToPixel(c, panel, 1, yValue);
          const int k = p - first;
          if (entry) {
            collected.Add({x, y});
            if (marks & 1) keepPoint(markerPixels, x, y);
            if (marks & 2) keepPoint(symbolPixels, x, y);
          } else if (!started) {
            DrawSegment(ctx, x, y, x, y, i, false, k >= c.firstCountedPoint, branch);
          } else {
            DrawSegment(ctx, px, py, x, y, i, k > c.firstCountedPoint, k >= c.firstCountedPoint, branch);
          }
          if (!entry && doc->displayOptions.tokens) DrawCurveToken(ctx, i, 0, i, x, y, branch);
          px = x, py = y;
          started = true;
        }
      }
      const int chunk = c.shortPolylines ? kShortPolylineChunk : kPolylineChunk;
      if (entry && !fresh && !aborted.load() && !collected.points.empty()) {
        CacheCurvePolyline(*entry, area, std::move(collected.points));
        entry->markerPixels.assign(markerPixels.begin(), markerPixels.end());
        entry->symbolPixels.assign(symbolPixels.begin(), symbolPixels.end());
        entry->keyMarks = marks;
        entry->keyed = true;
        entry->generation = static_cast<std::uint64_t>(generation);
        entry->keyPoints[0] = first, entry->keyPoints[1] = last;
        std::copy(mapping, mapping + 4, entry->keyMapping);
        std::copy(rect, rect + 4, entry->keyRect);
      }
      auto drawMarks = [&](const std::vector<std::int32_t>& markers, const std::vector<std::int32_t>& symbols) {
        for (std::size_t k = 0; k + 1 < markers.size(); k += 2) DrawDataPoint(ctx, i, markers[k], markers[k + 1], branch);
        for (std::size_t k = 0; k + 1 < symbols.size(); k += 2)
          DrawCurveToken(ctx, i, 0, i, symbols[k], symbols[k + 1], branch);
      };
      if (entry && entry->keyed) {
        if (!aborted.load()) {
          DrawCachedPolyline(ctx, *entry, chunk);
          drawMarks(entry->markerPixels, entry->symbolPixels);
        }
      } else if (entry && !collected.points.empty()) {
        // A stopped walk draws what it reached, and keeps nothing.
        CurveCacheEntry partial;
        CacheCurvePolyline(partial, area, std::move(collected.points));
        DrawCachedPolyline(ctx, partial, chunk);
        drawMarks(markerPixels, symbolPixels);
      }
      ctx.dc->SelectPen(oldPen);
      ctx.ResetClip();
      if (aborted.load()) break;
    }
  }
  ctx.dc->SetBkMode(oldMode);
  prompt.Restore();
}

bool CAPView::CachesBranch(const CDrawContext& ctx, int curve, int branch) const {
  const PlotWaveform& c = Curve(curve);
  if (panel < 0 || panel >= kPlotPanels || !c.caches[panel] || branch < 0 ||
      static_cast<std::size_t>(branch) >= c.caches[panel]->size())
    return false;
  // Styles with stems or markers of their own, and digital traces, draw
  // more than a line with its markers and symbols.
  if (thumbnail || ctx.DrawsForPrint() || ctx.deviceKind != kDeviceRasterDisplay) return false;
  if (c.plotKind != kPlotRectangular || c.digital || c.style.curveKind > 0) return false;
  return c.firstCountedPoint <= 0;
}

}  // namespace orvx
