// The plot cursors of the 2D plot window: the cursor keys in each cursor
// mode and the placement by value the Go To sheets use. Where a key takes a
// cursor is the headless cursor model's; this reads the curve's stored
// columns for it and moves the document's cursor.
#include <algorithm>
#include <cmath>

#include "core/commands/command_ids.h"
#include "core/str/str.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/view_gestures.h"
#include "plots/curvefit/curve_fit.h"
#include "plots/limits/limits_doc.h"
#include "plots/performance/live_value_text.h"
#include "plots/plot2d/cursor_model.h"
#include "plots/plot2d/data_point_labels.h"
#include "plots/plot2d/plot_commands.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_object_defaults.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/stability_markers.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {

int CPlotViewWnd::CursorCurve(int cursor) const {
  const CAPDoc* doc = view.doc;
  if (!doc || doc->recordCount <= 0) return -1;
  const int own = cursor == 0 ? doc->leftCursorCurve : doc->rightCursorCurve;
  if (own >= 0 && own < doc->recordCount) return own;
  return doc->selectedCurve >= 0 && doc->selectedCurve < doc->recordCount ? doc->selectedCurve : -1;
}

CursorCurveData CPlotViewWnd::CursorData(int curve) {
  CursorCurveData data;
  CAPDoc* doc = view.doc;
  if (!doc || curve < 0 || curve >= doc->recordCount) return data;
  const PlotWaveform& c = doc->plotRecords[curve];
  const int branches = static_cast<int>(std::min(c.firstPoint.size(), c.lastPoint.size()));
  int last = c.currentPoint;
  for (int b = 0; b < branches; ++b) last = std::max(last, c.lastPoint[b]);
  for (int i = 0; i <= last; ++i) {
    data.x.push_back(*doc->GetPointValue(nullptr, c.xColumn, i));
    data.y.push_back(*doc->GetPointValue(nullptr, c.yColumn, i));
    if (i > 0 && data.x[i] < data.x[i - 1]) data.xNotMonotonic = true;
  }
  for (int b = 0; b < branches; ++b) {
    data.branchStart.push_back(c.firstPoint[b]);
    data.branchEnd.push_back(std::min(c.lastPoint[b], last));
  }
  return data;
}

bool CPlotViewWnd::SetCursorAtValue(int curve, double value, int cursor, int axis, int startOffset,
                                    int branch) {
  CAPDoc* doc = view.doc;
  if (!doc || curve < 0 || curve >= doc->recordCount || cursor < 0 || cursor > 1) return false;
  const CursorCurveData data = CursorData(curve);
  const CursorCrossing hit = FindCursorValueCrossing(data, value, axis == 1 ? 1 : 0, startOffset, branch);
  if (hit.point < 0) return false;
  MoveCursorTo(curve, cursor, ClampCursorToCurve(data, hit.point, hit.x, hit.y), data);
  return true;
}

void CPlotViewWnd::MoveCursorTo(int curve, int cursor, const CursorCrossing& placed,
                                const CursorCurveData& data) {
  CAPDoc* doc = view.doc;
  const int branchBefore = CursorBranchOfPoint(data, doc->plotRecords[curve].cursorPoint[cursor]);
  doc->MoveCursor(curve, cursor, placed.point, 0);
  PlotWaveform& c = doc->plotRecords[curve];
  c.cursorPoint[cursor] = placed.point;
  double* values = cursor == 0 ? c.cursorLeft : c.cursorRight;
  values[0] = placed.x;
  values[1] = placed.y;
  doc->lastCursor = cursor;
  FollowCursor(curve, cursor, CursorBranchOfPoint(data, placed.point));
  // What the plot's texts show follows the cursor: the live values when it
  // changed branch, the text objects' formulas on every move.
  const int branchAfter = CursorBranchOfPoint(data, placed.point);
  // The measurements bar shows the values of the branch the cursor is in.
  if (doc->NoteCursorBranch(branchAfter))
    if (auto* plot = dynamic_cast<CG2DDoc*>(doc); plot && LifecycleHooks().refreshMeasurementsBar)
      LifecycleHooks().refreshMeasurementsBar(*plot);
  if (branchAfter != branchBefore) {
    UpdateAllLiveValueTexts(*doc, false, false);
    // The fits show the branch the cursor is in.
    ComputeCurveFits(*doc, branchAfter);
    // So do a stability plot's margins: their marks, and their texts placed
    // again where they are missing or no longer found (the ones there keep
    // where they are).
    if (auto* plot = dynamic_cast<CG2DDoc*>(doc); plot && plot->IsStabilityPlot() && branchAfter >= 0) {
      plot->marginBranch = branchAfter;
      plot->bodeTextsPlaced = plot->nyquistTextsPlaced = 0;
      PlotWindowMarginPanels panels;
      StabilityMarginsText(*plot, true, &panels);
      for (CPlotViewWnd* window : PlotViewWindows())
        if (window->view.doc == doc) window->update();
    }
  }
  RefreshTextObjects(*doc, branchAfter);
  // The cursor read-outs show in the curve labels from now on.
  view.cursorMode = doc->tool == kCmdCursor;
  view.RefreshCursorReadOuts();
  // The repaint draws the run labels again; an open thumbnail of this plot
  // shows the cursors where they went.
  if (doc->tool == kCmdCursor && viewKind != kKindThumbnail) ThumbnailWindow::Refresh();
  update();
}

int CPlotViewWnd::PlaceCursorAtPoint(unsigned keyFlags, QPoint point) {
  CAPDoc* doc = view.doc;
  if (!doc) return -1;
  // The left button moves the left cursor, otherwise the right one.
  const int cursor = (keyFlags & kMkLButton) ? 0 : 1;
  const int own = CursorCurve(cursor);
  const int found = view.FindCurveAtPoint({point.x(), point.y()}, cursor);
  if (found != own) return found;
  if (own < 0 || !(keyFlags & (kMkLButton | kMkRButton))) return 1;
  doc->lastCursor = cursor;
  const PlotWaveform& c = doc->plotRecords[own];
  const CursorCurveData data = CursorData(own);
  if (data.x.empty() || data.branchStart.empty()) return 1;
  if (c.plotKind == kPlotRectangular) {
    // Along the curve from where the cursor is, to the X under the mouse.
    int branch = CursorBranchOfPoint(data, c.cursorPoint[cursor]);
    if (branch < 0) branch = 0;
    const int offset = std::max(0, c.cursorPoint[cursor] - data.branchStart[branch]);
    return SetCursorAtValue(own, PixelToValue(c, view.panel, 0, point.x()), cursor, 0, offset, branch) ? 1
                                                                                                       : 0;
  }
  // Polar and Smith charts: the stored point nearest the mouse.
  int nearest = -1;
  double best = 0;
  for (std::size_t b = 0; b < data.branchStart.size(); ++b)
    for (int i = std::max(0, data.branchStart[b]); i <= data.branchEnd[b]; ++i) {
      const double dx = ValueToPixel(c, view.panel, 0, data.x[i]) - point.x();
      const double dy = ValueToPixel(c, view.panel, 1, data.y[i]) - point.y();
      if (nearest < 0 || dx * dx + dy * dy < best) nearest = i, best = dx * dx + dy * dy;
    }
  if (nearest < 0) return 1;
  if (data.x[nearest] != (cursor == 0 ? c.cursorLeft : c.cursorRight)[0])
    MoveCursorTo(own, cursor, {nearest, data.x[nearest], data.y[nearest]}, data);
  return 1;
}

void CPlotViewWnd::FollowCursor(int curve, int cursor, int branch) {
  CAPDoc* doc = view.doc;
  const PlotWaveform& c = doc->plotRecords[curve];
  const double x = (cursor == 0 ? c.cursorLeft : c.cursorRight)[0];
  const bool aligned = doc->GetAlignCursors() != 0;
  // In time-domain runs aligned cursors stay among the curves whose X is
  // (or is not) the frequency alike.
  const int kind = doc->analysisKind;
  const bool timeDomain = kind == kAnalysisTransient || kind == 3 || kind == 4;
  for (int i = 0; i < doc->recordCount; ++i) {
    if (i == curve) continue;
    PlotWaveform& o = doc->plotRecords[i];
    const bool samePlot = o.plotNumber == c.plotNumber && o.plotGroup == c.plotGroup;
    if (!samePlot && !(aligned && (!timeDomain || (o.axisMark[0] == 'F') == (c.axisMark[0] == 'F'))))
      continue;
    const CursorCurveData data = CursorData(i);
    const int branches = static_cast<int>(data.branchStart.size());
    if (branches == 0 || data.x.empty()) continue;
    const int b = std::clamp(branch, 0, branches - 1);
    if (data.branchEnd[b] < data.branchStart[b]) continue;
    CursorCrossing hit = FindCursorValueCrossing(data, x, 0, 0, b);
    if (hit.point < 0) {
      // Outside its X range: on the branch's end nearer to x.
      const bool high = x > data.x[data.branchEnd[b]]
                            ? data.x[data.branchEnd[b]] >= data.x[data.branchStart[b]]
                            : data.x[data.branchEnd[b]] < data.x[data.branchStart[b]];
      hit.point = high ? data.branchEnd[b] : data.branchStart[b];
      hit.x = x;
      hit.y = data.y[hit.point];
    }
    const CursorCrossing placed = ClampCursorToCurve(data, hit.point, hit.x, hit.y);
    o.cursorPoint[cursor] = placed.point;
    double* values = cursor == 0 ? o.cursorLeft : o.cursorRight;
    values[0] = placed.x;
    values[1] = o.digital ? data.y[placed.point] : placed.y;
  }
}

int CPlotViewWnd::CursorBranchOf(int curve, int cursor) {
  CAPDoc* doc = view.doc;
  if (!doc || curve < 0 || curve >= doc->recordCount) return -1;
  return CursorBranchOfPoint(CursorData(curve), doc->plotRecords[curve].cursorPoint[cursor]);
}

bool CPlotViewWnd::CursorsLinked() const {
  const CAPDoc* doc = view.doc;
  return doc && doc->tool == kCmdCursor && doc->displayOptions.alignCursorSize != 0;
}

void CPlotViewWnd::StepCursor(int action, int cursor, int mode) {
  CAPDoc* doc = view.doc;
  if (!doc || doc->tool != kCmdCursor || cursor < 0 || cursor > 1) return;
  const int curve = CursorCurve(cursor);
  if (curve < 0) return;
  const CursorCurveData data = CursorData(curve);
  PlotWaveform& c = doc->plotRecords[curve];
  const int point = c.cursorPoint[cursor];
  const double x = (cursor == 0 ? c.cursorLeft : c.cursorRight)[0];
  int branch = CursorBranchOfPoint(data, point);
  if (branch < 0) {
    // A cursor not placed since the run: the left one starts on the first
    // branch's first usable point, the right one on its last point.
    const int first = data.branchStart.empty()
                          ? -1
                          : NextCursorBranch(data, static_cast<int>(data.branchStart.size()) - 1, 1);
    if (first < 0 || data.branchEnd[first] < data.branchStart[first]) return;
    const int p = cursor == 0 ? std::min(data.branchStart[first] + data.leadingPoints, data.branchEnd[first])
                              : data.branchEnd[first];
    SetCursorAtValue(curve, data.x[p], cursor, 0, p - data.branchStart[first], first);
    return;
  }
  const int offset = std::max(0, point - data.branchStart[branch]);
  if (mode == kCmdCursorTop || mode == kCmdCursorBottom) {
    // The branch with the highest (lowest) Y at the cursor's X.
    int best = -1, found = 0;
    double bestY = 0;
    for (int b = 0; b < static_cast<int>(data.branchStart.size()); ++b) {
      const CursorCrossing hit = FindCursorValueCrossing(data, x, 0, 0, b);
      if (hit.point < 0) continue;
      if (best < 0 || (mode == kCmdCursorTop ? hit.y > bestY : hit.y < bestY))
        best = b, bestY = hit.y, found = hit.point;
    }
    if (best < 0) return;
    const int from = std::max(found - 5, data.branchStart[best]) - data.branchStart[best];
    SetCursorAtValue(curve, x, cursor, 0, from, best);
    return;
  }
  if (mode == kCmdCursorModeNextIn) {
    if (action == kCmdCursorKeyUp || action == kCmdCursorKeyDown)
      branch = NextCursorBranch(data, branch, action == kCmdCursorKeyUp ? 1 : -1);
    const double target = NextInCursorX(x, c.rangeLow[0], c.rangeHigh[0], c.axisLinear[0] == 0,
                                        doc->displayOptions.minorLog != 0, action);
    SetCursorAtValue(curve, target, cursor, 0, offset, branch);
    return;
  }
  const int p = FindCursorTarget(data, point, action, mode);
  const int to = CursorBranchOfPoint(data, p);
  if (to < 0) return;
  SetCursorAtValue(curve, data.x[p], cursor, 0, p - data.branchStart[to], to);
}

int CPlotViewWnd::RunBranch() const {
  const auto* plot = dynamic_cast<const CG2DDoc*>(view.doc);
  return plot ? std::max(plot->runStorage.firstSlotOfRun, 0) : 0;
}

void CPlotViewWnd::RefreshAfterRun() {
  CAPDoc* doc = view.doc;
  if (!doc) return;
  const int branch = RunBranch();
  RebindPointTags();
  ComputeCurveFits(*doc, branch);
  RefreshTextObjects(*doc, branch);
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(doc)) ComputeAllDataPointLabels(*limits);
}

void CPlotViewWnd::PlaceCursorsAfterRun() {
  CAPDoc* doc = view.doc;
  if (!doc) return;
  // The branch of the run just made: the first one of the present run in a
  // plot that keeps earlier runs, else the first.
  const int runBranch = RunBranch();
  for (int curve = 0; curve < doc->recordCount; ++curve) {
    if (doc->plotRecords[curve].hidden) continue;
    const CursorCurveData data = CursorData(curve);
    const int count = static_cast<int>(data.branchStart.size());
    if (count == 0 || data.x.empty()) continue;
    const int b = runBranch >= 0 && runBranch < count ? runBranch : 0;
    if (data.branchEnd[b] < data.branchStart[b]) continue;
    // The left cursor on the branch's first usable point, the right one on
    // its last point.
    const int first = std::min(data.branchStart[b] + data.leadingPoints, data.branchEnd[b]);
    const int last = data.branchEnd[b];
    SetCursorAtValue(curve, data.x[first], 0, 0, first - data.branchStart[b], b);
    SetCursorAtValue(curve, data.x[last], 1, 0, last - data.branchStart[b], b);
    // Aligned cursors move on every curve with the first.
    if (doc->GetAlignCursors()) break;
  }
  doc->lastCursor = 0;
}

void CPlotViewWnd::RebindPointTags() {
  CAPDoc* doc = view.doc;
  if (!doc) return;
  for (CNode* node = doc->graphicObjects.head; node; node = node->next) {
    auto* tag = static_cast<PlotGraphicObject*>(node);
    if (tag->objectKind != kObjTag || !(tag->flags2 & kObjTagShowsBranch) || tag->branch < 0) continue;
    if (tag->recordIndex < 0 || tag->recordIndex >= doc->recordCount) continue;
    const CursorCurveData data = CursorData(tag->recordIndex);
    if (data.x.empty()) continue;
    // The run's points of the tag's own curve nearest to the corner of its
    // rectangle say which branch it lies on now (the first best point wins).
    const RectI r = view.GraphicObjectRect(nullptr, *tag);
    const long long cx = std::max(r.left, r.right), cy = std::max(r.top, r.bottom);
    long long best = -1;
    int nearest = -1;
    for (std::size_t i = 0; i < data.x.size() && i < data.y.size(); ++i) {
      const PointI p = view.ObjectToDevice(tag->recordIndex, data.x[i], data.y[i]);
      const long long d = (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy);
      if (best < 0 || d < best) best = d, nearest = static_cast<int>(i);
      if (d == 0) break;
    }
    const int branch = CursorBranchOfPoint(data, nearest);
    if (branch >= 0) tag->branch = branch;
  }
}

bool CPlotViewWnd::AddCursorTag(int cursor) {
  CAPDoc* doc = view.doc;
  const int curve = CursorCurve(cursor);
  if (!doc || curve < 0 || cursor < 0 || cursor > 1) return false;
  const PlotWaveform& c = doc->plotRecords[curve];
  const double* values = cursor == 0 ? c.cursorLeft : c.cursorRight;
  PlotGraphicObject* object = doc->NewGraphicObject();
  if (!object) return false;
  object->objectKind = kObjTag;
  object->recordIndex = object->recordIndex2 = curve;
  object->panel = GetPanelIndex();
  object->plotGroup = c.plotGroup;
  object->flags2 = DefaultObjectFlags(kObjTag) | kObjBoundToCurve;
  // New objects take the circuit's object font; without one the label would
  // be drawn in whatever font the plot last selected.
  StyleNewPlotObject(*doc, *object, kObjTag);
  if (doc->ownerDoc) object->font = doc->ownerDoc->objectFont;
  // The text end sits up and to the right of the left cursor, up and to the
  // left of the right one.
  const QPoint q(ValueToPixel(c, view.panel, 0, values[0]), ValueToPixel(c, view.panel, 1, values[1]));
  const QPoint end = q + (cursor == 0 ? QPoint(20, -40) : QPoint(-60, -40));
  DeviceRectToObject(*object, QRect(q, end), 0xf00);
  object->x1 = values[0];
  if (!c.digital) object->y1 = values[1];
  object->cursorData[cursor][0] = c.cursorPoint[cursor];
  // In a run of several cases the tag belongs to the cursor's case: it
  // shows that case's title and finds its case again after the next run.
  if (auto* plot = dynamic_cast<CG2DDoc*>(doc)) {
    object->branch = CursorBranchOf(curve, cursor);
    if (plot->branches.size() > 1 && object->branch >= 0) object->flags2 |= kObjTagShowsBranch;
  }
  DrawObjectInViews(object);
  update();
  return true;
}

bool CPlotViewWnd::AddCursorDimensionTag(int command) {
  CAPDoc* doc = view.doc;
  const int left = CursorCurve(0), right = CursorCurve(1);
  if (!doc || left < 0 || right < 0) return false;
  const PlotWaveform& b = doc->plotRecords[left];
  const PlotWaveform& c = doc->plotRecords[right];
  const int kind = command == kCmdAddHorizontalTag ? kObjHorizontalMeasure : kObjVerticalMeasure;
  PlotGraphicObject* object = doc->NewGraphicObject();
  if (!object) return false;
  object->objectKind = kind;
  object->recordIndex = left;
  object->recordIndex2 = right;
  object->panel = GetPanelIndex();
  object->plotGroup = b.plotGroup;
  object->flags2 = DefaultObjectFlags(kind) | kObjBoundToCurve;
  // From the left cursor on its curve to the right cursor on its own.
  object->x1 = b.cursorLeft[0];
  object->y1 = b.cursorLeft[1];
  object->x2 = c.cursorRight[0];
  object->y2 = c.cursorRight[1];
  DrawObjectInViews(object);
  update();
  return true;
}

bool CPlotViewWnd::AddPerformanceText(int curve, const std::string& expression) {
  CAPDoc* doc = view.doc;
  if (!doc || curve < 0 || curve >= doc->recordCount || expression.empty()) return false;
  const PlotWaveform& c = doc->plotRecords[curve];
  PlotGraphicObject* object = doc->NewGraphicObject();
  if (!object) return false;
  object->objectKind = kObjPointTag;
  object->subKind = kMarkerText;
  object->recordIndex = object->recordIndex2 = curve;
  object->panel = GetPanelIndex();
  object->plotGroup = c.plotGroup;
  // A text the user places stays where it is put.
  object->flags2 = DefaultObjectFlags(kObjPointTag) & ~kObjBoundToCurve;
  if (doc->HasPointData())
    for (int i = 0; i < 2; ++i)
      if (doc->plotStyle.numberFormats[i].text[0]) object->formats[i] = doc->plotStyle.numberFormats[i];
  str_pcpy(&object->expression, expression.c_str());
  // Anchored at the left cursor.
  object->x1 = object->x2 = c.cursorLeft[0];
  object->y1 = object->y2 = c.cursorLeft[1];
  UpdateLiveValueText(*doc, *object, false, false);
  if (doc->ownerDoc) doc->ownerDoc->NotifyChanged();
  DrawObjectInViews(object);
  update();
  return true;
}

}  // namespace orvx
