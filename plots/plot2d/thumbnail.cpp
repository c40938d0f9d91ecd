/*
 * Builds a small copy of the plot that holds the main document's selected curve, and turns
 * rectangles on that copy into new axis ranges of the main plot. CopyMainPlot fills the thumbnail
 * with curve records that refer to the main document's columns and points, and GetPointValue
 * follows the main pointer to read them. ThumbnailRangeMover needs such a copy first: it maps main
 * ranges to thumbnail pixels and dragged pixels back to values. DetachMainPlot ends the link and
 * has to run before the main document goes, because the pointer is not owned.
 */
#include "plots/plot2d/thumbnail.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/analysis/documents/plot_mapping.h"
#include "plots/plot2d/plot_coordinates.h"

namespace orvx {

CThumbDoc::CThumbDoc(int analysisType) : CG2DDoc(analysisType, 0) { kind = kKindThumbnail; }

CThumbDoc::~CThumbDoc() { DetachMainPlot(*this); }

const double* CThumbDoc::GetPointValue(CThread* context, int column, int point) {
  if (main) return main->GetPointValue(context, column, point);
  return CG2DDoc::GetPointValue(context, column, point);
}

void CThumbDoc::Refresh(int redraw) {
  if (redraw && main && main->recordCount > 0) InvalidateViews(-1, true);
}

CAPDoc* GetMainPlotDoc(CDoc* activeDocument, CAPDoc* currentPlotDocument) {
  // The kind alone is not enough: a performance document that fails the cast also falls back to
  // the current plot document.
  if (activeDocument && activeDocument->kind == kKindPerformance)
    if (auto* plot = dynamic_cast<CAPDoc*>(activeDocument)) return plot;
  return currentPlotDocument;
}

void DetachMainPlot(CThumbDoc& thumb) {
  // The copies hold indexes into the main store, not data of their own:
  // dropping them leaves the main document's points untouched.
  thumb.DestroyPlotRecords();
  thumb.recordCount = thumb.recordTotal = 0;
  thumb.branches.clear();
  thumb.main = nullptr;
}

namespace {

bool InSelectedPlot(const PlotWaveform& c, const PlotWaveform& selected) {
  return c.pageIndex == selected.pageIndex && c.compactPlot == selected.compactPlot;
}

}  // namespace

int CopyMainPlot(CThumbDoc& thumb, CAPDoc& main, int mainPage, int mainPanel) {
  // The old copy goes first, so each early return below leaves the thumbnail empty and detached
  // instead of showing a stale plot.
  DetachMainPlot(thumb);
  if (!main.plotRecords || main.recordCount <= 0 || mainPanel < 0 || mainPanel >= kPlotPanels) return 0;
  // An out-of-range selection is pulled to the nearest curve: with 3 curves, -1 gives curve 0 and
  // 7 gives curve 2. The count was checked above, so the upper limit is at least 0.
  const int s = std::clamp(main.selectedCurve, 0, main.recordCount - 1);
  const PlotWaveform& selected = main.plotRecords[s];
  if (selected.pageIndex != mainPage) return 0;
  std::vector<int> copied;
  for (int i = 0; i < main.recordCount; ++i) {
    const PlotWaveform& c = main.plotRecords[i];
    if (InSelectedPlot(c, selected) && c.scale[mainPanel][0] != 0) copied.push_back(i);
  }
  if (copied.empty()) return 0;
  const int n = static_cast<int>(copied.size());
  // A nonzero result means no records were made. The main pointer is still null here, so the
  // thumbnail stays detached.
  if (AllocPlotRecords(&thumb.plotRecords, &thumb.recordTotal, n) != 0) return 0;
  thumb.recordCapacity = thumb.recordCount = n;
  thumb.main = &main;
  thumb.analysisKind = main.analysisKind;
  thumb.axisOptions = main.axisOptions;
  thumb.displayOptions.horizontalCursor = main.displayOptions.horizontalCursor;
  thumb.plotStyle.backgroundColour = main.plotStyle.backgroundColour;
  thumb.plotStyle.frameColour = main.plotStyle.frameColour;
  thumb.selectedCurve = 0;

  // The pixel box of all the plot's data in the main view.
  int box[2][2] = {{INT_MAX, INT_MIN}, {INT_MAX, INT_MIN}};  // per axis: smallest, largest
  // Two passes are needed: the pixel box must cover every copied curve before a range can be
  // derived from it.
  for (int k = 0; k < n; ++k) {
    const PlotWaveform& m = main.plotRecords[copied[k]];
    PlotWaveform& t = thumb.plotRecords[k];
    CopyPlotRecord(&t, m);
    t.pageIndex = 0;
    t.plotNumber = t.compactPlot = 1;
    t.plotPosition = k;
    t.xColumn = m.xColumn;
    t.yColumn = m.yColumn;
    t.currentPoint = m.currentPoint;
    t.firstPoint = m.firstPoint;
    t.lastPoint = m.lastPoint;
    t.extents = m.extents;
    const double low[2] = {m.extents.minX, m.extents.minY};
    const double high[2] = {m.extents.maxX, m.extents.maxY};
    for (int axis = 0; axis < 2; ++axis) {
      const int a = PlotMapValue(m, nullptr, mainPanel, axis, low[axis]);
      const int b = PlotMapValue(m, nullptr, mainPanel, axis, high[axis]);
      // Both ends go into both limits, because the larger value can have the smaller pixel, as on
      // a Y axis that grows upwards.
      box[axis][0] = std::min({box[axis][0], a, b});
      box[axis][1] = std::max({box[axis][1], a, b});
    }
  }
  const int left = box[0][0] - kThumbnailMargin, right = box[0][1] + kThumbnailMargin;
  const int top = box[1][0] - kThumbnailMargin, bottom = box[1][1] + kThumbnailMargin;
  // The shared box is read back through each curve's own main mapping, so curves with different
  // scales keep their relative places. With data from pixel 100 to 500 the edges are 90 and 510; a
  // linear curve reading 0 at 100 and 8 at 500 gets the range -0.2 to 8.2.
  for (int k = 0; k < n; ++k) {
    const PlotWaveform& m = main.plotRecords[copied[k]];
    PlotWaveform& t = thumb.plotRecords[k];
    t.rangeLow[0] = PixelToValue(m, mainPanel, 0, left);
    t.rangeHigh[0] = PixelToValue(m, mainPanel, 0, right);
    // Pixel rows grow downwards, so the bottom edge gives the low Y value.
    t.rangeLow[1] = PixelToValue(m, mainPanel, 1, bottom);
    t.rangeHigh[1] = PixelToValue(m, mainPanel, 1, top);
  }
  return n;
}

bool ThumbnailRangeMover::GetRangeRect(PageRect* rect) {
  CAPDoc* main = thumb_.main;
  if (!rect || !main || main->recordCount <= 0 || thumb_.recordCount <= 0) return false;
  const PlotWaveform& s = main->plotRecords[std::clamp(main->selectedCurve, 0, main->recordCount - 1)];
  const PlotWaveform& first = thumb_.plotRecords[0];
  rect->left = PlotMapValue(first, nullptr, panel_, 0, s.rangeLow[0]);
  rect->right = PlotMapValue(first, nullptr, panel_, 0, s.rangeHigh[0]);
  const PlotWaveform* analog = nullptr;
  for (int k = 0; k < thumb_.recordCount; ++k)
    if (!thumb_.plotRecords[k].digital) analog = &thumb_.plotRecords[k];
  if (analog) {
    // Top holds the pixel of the low value and may therefore be greater than bottom. MoveMainRange
    // reads its rectangle in the same order.
    rect->top = PlotMapValue(*analog, nullptr, panel_, 1, s.rangeLow[1]);
    rect->bottom = PlotMapValue(*analog, nullptr, panel_, 1, s.rangeHigh[1]);
  } else {
    // With digital curves only there is no Y range to show, so the rectangle takes the full client
    // height.
    rect->top = 0;
    rect->bottom = clientHeight_;
  }
  return true;
}

int ThumbnailRangeMover::MoveMainRange(const PageRect& rect, bool move) {
  CAPDoc* main = thumb_.main;
  if (!main || main->recordCount <= 0 || thumb_.recordCount <= 0) return 0;
  const int s = std::clamp(main->selectedCurve, 0, main->recordCount - 1);
  const int page = main->plotRecords[s].pageIndex;
  const int plot = main->plotRecords[s].compactPlot;
  // The first point carries the pixels of the lows, the second the highs'.
  const int lowPixel[2] = {rect.left, rect.top};
  const int highPixel[2] = {rect.right, rect.bottom};
  const bool enabled[2] = {main->axisOptions.xZoomable != 0, main->axisOptions.yZoomable != 0};
  int changed = 0;
  int k = 0;
  for (int i = 0; i < main->recordCount && k < thumb_.recordCount; ++i) {
    PlotWaveform& m = main->plotRecords[i];
    if (m.pageIndex != page || m.compactPlot != plot) continue;
    const PlotWaveform& t = thumb_.plotRecords[k++];
    for (int axis = 0; axis < 2; ++axis) {
      if (!enabled[axis] || (axis == 1 && m.digital)) continue;
      double low = PixelToValue(t, panel_, axis, lowPixel[axis]);
      double high = PixelToValue(t, panel_, axis, highPixel[axis]);
      if (move) {
        // Moved: the high end follows the low end by the same pixels.
        const int oldLow = ValueToPixel(t, panel_, axis, m.rangeLow[axis]);
        const int oldHigh = ValueToPixel(t, panel_, axis, m.rangeHigh[axis]);
        // This replaces the high value read from the rectangle, so a move keeps the width in
        // pixels even on a logarithmic axis. With old ends at 40 and 90 and a new low pixel of 55,
        // the high end goes to 90 + 15 = 105.
        high = PixelToValue(t, panel_, axis, oldHigh + (lowPixel[axis] - oldLow));
      }
      // Each axis keeps its direction.
      if ((high - low > 0) != (m.rangeHigh[axis] - m.rangeLow[axis] > 0)) std::swap(low, high);
      if (SetAxisRange(m, axis, low, high)) ++changed;
    }
  }
  if (!changed) return 0;
  if (main->axisOptions.linkXRanges) main->SyncSharedXRanges(s);
  // The caches go before the views are invalidated, so the repaint cannot draw from curves cached
  // for the old range.
  if (auto* plot2D = dynamic_cast<CG2DDoc*>(main)) plot2D->FreeCurveCaches();
  main->InvalidateViews(-1, true);
  return 1;
}

PageRect ThumbnailPlacement(const PageRect& remembered, int width, int height, const PageRect& workArea) {
  // Equal left and right mean that no place is remembered. A 300 by 200 window on a work area with
  // top 0 and right 1920 then opens with left 1620, top 0, right 1920 and bottom 200.
  if (remembered.left != remembered.right) return remembered;
  return {workArea.right - width, workArea.top, workArea.right, workArea.top + height};
}

}  // namespace orvx
