/*
 * Changes the axis ranges of a plot's curves by pan, zoom, drag or restore. Pan, zoom and curve
 * drags check the selected curve, walk the records for those sharing its plot, change each range
 * and free that curve's buffers. If anything changed they end in Finish, which redraws and then
 * passes the new range on through AfterScaleChange. A thumbnail drag is handed to the
 * ThumbnailRange object instead, and a restore covers every record and only invalidates the views.
 */
#include "plots/plot2d/range_operations.h"

#include <algorithm>

#include "engine/context/documents.h"
#include "plots/plot2d/plot_coordinates.h"

namespace orvx {

namespace {

bool IsChart(const PlotWaveform& c) { return c.plotKind == kPlotPolar || c.plotKind == kPlotSmith; }

bool ValidCurve(const CAPDoc& doc, int curve) {
  return doc.plotRecords && curve >= 0 && curve < doc.recordCount && curve < doc.recordTotal;
}

// Only the first argument is tested for being hidden, so callers pass the candidate curve first
// and the selected one second.
bool SamePlot(const PlotWaveform& a, const PlotWaveform& b) {
  return !a.hidden && a.pageIndex == b.pageIndex && a.compactPlot == b.compactPlot;
}

// A digital curve's Y axis never changes, whatever the axis options say.
bool MayChange(const CAPDoc& doc, const PlotWaveform& c, int axis) {
  if (axis == 1 && c.digital == 1) return false;
  return doc.IsAxisScaleEnabled(axis) != 0;
}

// Caches freed, the plots drawn again and linked ranges passed on.
void Finish(CAPDoc& doc, int curve) {
  doc.FreeViewGdiObjects();
  doc.DrawCurvesInViews(-1);
  AfterScaleChange(doc, curve);
}

}  // namespace

// Linked X ranges are spread first, so the rows filled at the end get the ranges of the other
// plots as well.
void AfterScaleChange(CAPDoc& doc, int curve) {
  if (doc.axisOptions.linkXRanges) doc.SyncSharedXRanges(curve);
  if (doc.kind == kKindPlot2D)
    if (const auto* plot = dynamic_cast<const CG2DDoc*>(&doc); plot && plot->probeMode)
      doc.RefreshProbeDisplay();
  if (doc.kind == kKindPerformance || doc.kind == kKindFFT) doc.CopyRangesToRows();
}

int PanAxes(CAPDoc& doc, int currentCurve, int command) {
  // The range test and the axis choice below rely on the command ids being consecutive, with the
  // two X commands first and down last.
  if (!ValidCurve(doc, currentCurve) || command < kCmdPanLeft || command > kCmdPanDown) return 0;
  const int axis = command <= kCmdPanRight ? 0 : 1;
  const int direction = (command == kCmdPanLeft || command == kCmdPanDown) ? kPanDown : kPanUp;
  if (axis == 0 ? !doc.axisOptions.xZoomable : !doc.axisOptions.yZoomable) return 0;
  const PlotWaveform& current = doc.plotRecords[currentCurve];
  int changed = 0;
  for (std::int32_t i = 0; i < doc.recordCount; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    if (!SamePlot(c, current) || IsChart(c)) continue;
    if (PanAxisRange(c, axis, direction)) {
      changed = 1;
      FreePlotCurveBuffers(&c);
    }
  }
  if (changed) Finish(doc, currentCurve);
  return changed;
}

int ZoomToRect(CAPDoc& doc, int panel, int curve, PlotPoint corner, PlotPoint other, bool clamp) {
  if (!ValidCurve(doc, curve) || panel < 0 || panel >= kPlotPanels) return 0;
  doc.SaveScaleUndo("Scale");
  const PlotWaveform& selected = doc.plotRecords[curve];
  // The rectangle's edges may be stored in either order, while std::clamp needs low before high.
  // With r[0] = 400 and r[2] = 100, an x of 450 becomes 400.
  if (clamp) {
    const std::int32_t* r = selected.panelRects[panel];
    other.x = std::clamp(other.x, std::min(r[0], r[2]), std::max(r[0], r[2]));
    other.y = std::clamp(other.y, std::min(r[1], r[3]), std::max(r[1], r[3]));
  }
  if (corner.x == other.x && corner.y == other.y) return 0;
  int changed = 0;
  for (std::int32_t i = 0; i < doc.recordCount; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    if (!SamePlot(c, selected)) continue;
    const double x1 = PixelToValue(c, panel, 0, corner.x), x2 = PixelToValue(c, panel, 0, other.x);
    const double y1 = PixelToValue(c, panel, 1, corner.y), y2 = PixelToValue(c, panel, 1, other.y);
    // A drag without width is skipped for every curve; one without height still zooms a digital
    // curve, as only its X can change.
    if (x1 == x2 || (y1 == y2 && c.digital != 1)) continue;
    const double ends[2][2] = {{x1, x2}, {y1, y2}};
    for (int axis = 0; axis < 2; ++axis) {
      if (!MayChange(doc, c, axis)) continue;
      const double lo = std::min(ends[axis][0], ends[axis][1]), hi = std::max(ends[axis][0], ends[axis][1]);
      // Keeps a reversed axis reversed: with low 10 and high 0, a drag over 3 to 7 passes 7 first,
      // then 3.
      const bool ascending = c.rangeHigh[axis] > c.rangeLow[axis];
      // A refused X range also leaves Y alone, but a refused Y range keeps the X range already
      // set.
      if (!SetAxisRange(c, axis, ascending ? lo : hi, ascending ? hi : lo)) break;
      changed = 1;
      doc.UpdateScaleUnits(&c, axis);
      FreePlotCurveBuffers(&c);
    }
  }
  if (changed) Finish(doc, curve);
  return changed;
}

int DragPan(CAPDoc& doc, int panel, int curve, PlotPoint from, PlotPoint to, ThumbnailRange* thumbnail) {
  // Handled before the curve check, because curve and panel are not used here. The rectangle keeps
  // its size: a drag from (10, 20) to (25, 15) adds 15 to left and right and -5 to top and bottom.
  if (doc.kind == kKindThumbnail) {
    PageRect r;
    if (!thumbnail || !thumbnail->GetRangeRect(&r)) return 0;
    const int dx = to.x - from.x, dy = to.y - from.y;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    return thumbnail->MoveMainRange(r, true);
  }
  if (!ValidCurve(doc, curve) || panel < 0 || panel >= kPlotPanels) return 0;
  const PlotWaveform& selected = doc.plotRecords[curve];
  int changed = 0;
  for (std::int32_t i = 0; i < doc.recordCount; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    if (!SamePlot(c, selected) || IsChart(c)) continue;
    for (int axis = 0; axis < 2; ++axis) {
      if (!MayChange(doc, c, axis)) continue;
      const int a = axis == 0 ? from.x : from.y, b = axis == 0 ? to.x : to.y;
      // The pixels are converted per curve, since curves in one plot can have different scales.
      if (DragAxisRange(c, axis, PixelToValue(c, panel, axis, a), PixelToValue(c, panel, axis, b))) {
        changed = 1;
        FreePlotCurveBuffers(&c);
      }
    }
  }
  if (changed) Finish(doc, curve);
  return changed;
}

int RestoreLimits(CAPDoc& doc, int page) {
  int changed = 0;
  for (std::int32_t i = 0; doc.plotRecords && i < doc.recordCount; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    bool differs = false;
    // One differing value on either axis restores both axes of the curve.
    for (int a = 0; a < 2; ++a)
      differs = differs || c.rangeLow[a] != c.restoreLow[a] || c.rangeHigh[a] != c.restoreHigh[a] ||
                c.gridStep[a] != c.restoreStep[a] || c.boldStep[a] != c.restoreBold[a];
    if (!differs) continue;
    for (int a = 0; a < 2; ++a) {
      c.rangeLow[a] = c.restoreLow[a];
      c.rangeHigh[a] = c.restoreHigh[a];
      c.gridStep[a] = c.restoreStep[a];
      c.boldStep[a] = c.restoreBold[a];
      doc.UpdateScaleUnits(&c, a);
    }
    changed = 1;
  }
  // The page matters only here; the curve loop above runs over all pages. A stored percent of 0
  // stands for the default height.
  if (AnalysisPage* record = doc.PageRecord(page))
    for (double& percent : record->storedPercent)
      if (percent != 0) percent = 0, changed = 1;
  if (changed) {
    // Buffers of all curves go, not just the restored ones, because a changed height also affects
    // plots whose ranges stayed the same.
    for (PlotWaveform& c : doc.Records()) FreePlotCurveBuffers(&c);
    doc.FreeViewGdiObjects();
    doc.InvalidateViews(-1, true);
  }
  return changed;
}

}  // namespace orvx
