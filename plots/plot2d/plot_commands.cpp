/*
 * Carries out a plot view's commands on its document and works out the state and menu items shown
 * for them. Commands arrive as numeric ids, which one table maps to handler names and
 * PlotOptionField maps to the option an id flips. The document holds the shared state: a function
 * changes its curve records or options, drops cached drawing data that no longer fits and asks for
 * a redraw. Access to the selected record is guarded by HasCurves, because clamping an index needs
 * a count above 0.
 */
#include "plots/plot2d/plot_commands.h"

#include <algorithm>
#include <cmath>

#include "core/commands/command_ids.h"
#include "core/profile/palette.h"
#include "plots/plot2d/plot_coordinates.h"
#include "plots/plot2d/range_operations.h"
#include "plots/plot2d/waveform_buffer_dialog.h"

namespace orvx {

namespace {

// The dB function's operation code: a curve whose Y uses it is normalised
// by subtraction.
constexpr int kOpDecibels = 96;

// Each entry covers the ids from its first to its last number, both included, so 17646 finds the
// entry for 17644 to 17647. GetPlotCommandState enables an id that it does not treat specially
// only if it appears here, so a new command needs an entry.
constexpr PlotViewCommand kCommands[] = {
    {768, 768, "", "OnPreviousCurve"},
    {769, 769, "", "OnNextCurve"},
    {14281, 14281, "", "OnCurveProperties"},
    {14282, 14282, "", "OnHideCurve"},
    {16500, 16500, "TRACKER_CURSOR", "OnCursorReadoutOption"},
    {16501, 16501, "TRACKER_INTERCEPT", "OnCursorReadoutOption"},
    {16502, 16502, "TRACKER_MOUSE", "OnTrackerMouse"},
    {16503, 16503, "TRACKER_CURSOR_BRANCHINFO", "OnCursorReadoutOption"},
    {17172, 17172, "AUTOSCALE", "OnAutoScale"},
    {17175, 17175, "RESTORESCALE", "RestoreLimits"},
    {17178, 17178, "AUTOSCALEX", "OnAutoScaleY"},
    {17186, 17186, "ADD_TAG_LEFT", "AddCursorTag"},
    {17187, 17187, "ADD_TAG_RIGHT", "AddCursorTag"},
    {17188, 17188, "ADD_HORZ_TAG", "AddCursorDimension"},
    {17189, 17189, "ADD_VERT_TAG", "AddCursorDimension"},
    {17190, 17190, "ALIGN_CURSORS", "OnAlignCursors"},
    {17200, 17200, "CURSORTOCLIPBOARD", "OnCopyCurveText"},
    {17280, 17280, "NORMALIZE_MAX", "OnNormalizeToMaximum"},
    {17281, 17281, "NORMALIZE", "OnNormalizeAtCursor"},
    {17282, 17282, "NORMALIZE_MIN", "OnNormalizeToMinimum"},
    {17452, 17452, "FONT", "OnPlotFont"},
    {17504, 17504, "ZOOMIN", "OnZoomIn"},
    {17505, 17505, "ZOOMOUT", "OnZoomOut"},
    {17644, 17647, "", "OnKeyScroll"},
    {18047, 18047, "HORIZCUR", "OnHorizontalCursor"},
    {18376, 18376, "CURVEFIT", "OnCurveFit"},
    {kCmdDataPoints, kCmdDataPoints, "DATAPTS", "OnDisplayOption"},
    {kCmdRuler, kCmdRuler, "RULER", "OnDisplayOption"},
    {kCmdTokens, kCmdTokens, "TOKENS", "OnDisplayOption"},
    {kCmdXAxis, kCmdXAxis, "XAXIS", "OnDisplayOption"},
    {kCmdYAxis, kCmdYAxis, "YAXIS", "OnDisplayOption"},
    {kCmdG3DMinorLog, kCmdG3DMinorLog, "MINORLOG", "OnDisplayOption"},
    {kCmdBaseLine, kCmdBaseLine, "BASELINE", "OnDisplayOption"},
    {kCmdPlusMarks, kCmdPlusMarks, "PLUS", "OnDisplayOption"},
    {kCmdG3DLog25, kCmdG3DLog25, "LOG25", "OnDisplayOption"},
    {kCmdLabelAllMinor, kCmdLabelAllMinor, "LABELALLMINOR", "OnDisplayOption"},
    {19800, 19863, "", "OnCurveLineColor"},
    {19866, 19929, "", "OnCurveTextColor"},
    {20218, 20218, "SAMEYSCALES", "OnSameYScales"},
    {24101, 24101, "THUMB", "OnThumbnail"},
    {24300, 24300, "ENXSCALE", "OnToggleScaleX"},
    {24301, 24301, "ENYSCALE", "OnToggleScaleY"},
    {24302, 24302, "KEEPXSCALESTHESAME", "OnKeepXScalesTheSame"},
};

bool Visible(const PlotWaveform& c) { return !c.hidden; }

bool HasCurves(const CAPDoc& doc) { return doc.plotRecords && doc.recordCount > 0; }

// Looks at the Y expression of the first context, or else at that of the first branch, and accepts
// the dB operation anywhere in it. A curve with no compiled expression counts as linear.
bool UsesDecibels(const PlotWaveform& c) {
  const CRPNHeader* y = nullptr;
  if (!c.contexts.empty()) y = c.contexts[0].y.get();
  if (!y && !c.branches.empty()) y = c.branches[0].compiled[1].get();
  if (!y) return false;
  for (const RPNNode* n = y->first; n; n = n->next)
    if (n->op == kOpDecibels) return true;
  return false;
}

// The stored Y values of the curve from point 0 to its newest stored point.
int NewestStoredPoint(const PlotWaveform& c) {
  // The result is an inclusive bound, and callers loop up to and including it. Every lastPoint
  // entry is considered, because one of them may lie beyond currentPoint.
  int newest = c.currentPoint;
  for (std::int32_t last : c.lastPoint) newest = std::max(newest, last);
  return newest;
}

}  // namespace

std::span<const PlotViewCommand> PlotViewCommandTable() { return kCommands; }

const PlotViewCommand* FindPlotViewCommand(int id) {
  // The first range that covers the id wins. The pointer refers to the static table, so it stays
  // valid and must not be freed.
  for (const PlotViewCommand& c : kCommands)
    if (id >= c.first && id <= c.last) return &c;
  return nullptr;
}

bool PlotInputRefused(const CAPDoc& doc, bool runInProgress, bool paused) {
  return (runInProgress && !paused) || !HasCurves(doc);
}

// Only finds the next visible curve of the page; storing the selection is left to the caller. -1
// means that the page has none.
int StepCurveSelection(const CAPDoc& doc, int page, bool forward) {
  if (!HasCurves(doc)) return -1;
  const int n = doc.recordCount;
  const int start = std::clamp(doc.selectedCurve, 0, n - 1);
  // Running k up to n comes back to the start, so a lone visible curve is found again.
  for (int k = 1; k <= n; ++k) {
    // The added n keeps the index from going negative: with 4 curves, stepping back from 0 gives
    // (-1 % 4 + 4) % 4 = 3.
    const int i = ((start + (forward ? k : -k)) % n + n) % n;
    const PlotWaveform& c = doc.plotRecords[i];
    if (Visible(c) && c.pageIndex == page) return i;
  }
  return -1;
}

// The record stays in the document and is only marked. Outside a thumbnail the buffers of every
// curve are dropped, not just this one's, and the plots are renumbered before the views are told
// to repaint.
void HideCurve(CAPDoc& doc, int curve, bool thumbnail) {
  if (!HasCurves(doc) || curve < 0 || curve >= doc.recordCount) return;
  doc.plotRecords[curve].hidden = 1;
  if (!thumbnail)
    for (PlotWaveform& c : doc.Records()) FreePlotCurveBuffers(&c);
  doc.RenumberPlots();
  doc.InvalidateViews(-1, true);
}

bool ZoomAxisRange(bool linear, bool zoomIn, double* low, double* high) {
  const double lo = *low, hi = *high;
  if (linear) {
    // Zooming in keeps the middle half and zooming out doubles the span about the same centre, so
    // the two undo each other: 0 to 8 becomes 2 to 6, and 2 to 6 becomes 0 to 8 again.
    const double span = hi - lo;
    if (zoomIn) {
      *low = lo + span * 0.25;
      *high = hi - span * 0.25;
    } else {
      *low = lo - span * 0.5;
      *high = hi + span * 0.5;
    }
    return true;
  }
  // A logarithmic range moves by a decade at each end and may run downwards. 1 to 10000 zooms in
  // to 10 to 1000, while 1 to 100 would collapse to 10 and 10 and is refused with the caller's
  // values untouched.
  const bool ascending = lo < hi;
  if (zoomIn) {
    const double a = ascending ? lo * 10 : lo * 0.1;
    const double b = ascending ? hi * 0.1 : hi * 10;
    // A decade off each end only while the ends stay in order.
    if (ascending ? !(a < b) : !(a > b)) return false;
    *low = a;
    *high = b;
  } else {
    *low = ascending ? lo * 0.1 : lo * 10;
    *high = ascending ? hi * 10 : hi * 0.1;
  }
  return true;
}

// Acts on the visible curves that share the selected curve's plot number and lie on the given
// page. The result counts the curves with at least one changed axis; the redraw and
// AfterScaleChange run even when it is 0.
int ZoomPlot(CAPDoc& doc, int page, bool zoomIn) {
  if (!HasCurves(doc)) return 0;
  const int selected = std::clamp(doc.selectedCurve, 0, doc.recordCount - 1);
  const int plot = doc.plotRecords[selected].compactPlot;
  doc.FreeViewGdiObjects();
  // The undo record has to be taken before the loop overwrites the ranges.
  doc.SaveScaleUndo(zoomIn ? "Zoom In" : "Zoom Out");
  int changed = 0;
  for (int i = 0; i < doc.recordCount; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    if (!Visible(c) || c.pageIndex != page || c.compactPlot != plot) continue;
    bool any = false;
    for (int axis = 0; axis < 2; ++axis) {
      if (!doc.IsAxisScaleEnabled(axis)) continue;
      // Digital curves zoom on axis 0 only.
      if (axis == 1 && c.digital) continue;
      double low = c.rangeLow[axis], high = c.rangeHigh[axis];
      // A refused axis leaves the rest of this curve alone.
      if (!ZoomAxisRange(c.axisLinear[axis] != 0, zoomIn, &low, &high)) break;
      if (!SetAxisRange(c, axis, low, high)) break;
      doc.UpdateScaleUnits(&c, axis);
      FreePlotCurveBuffers(&c);
      any = true;
    }
    if (any) ++changed;
  }
  doc.DrawCurvesInViews(selected);
  AfterScaleChange(doc, selected);
  return changed;
}

// Works as a switch: the first press normalises the stored Y values in place and the second
// restores them. Values 2, 4, 8 normalised to their maximum become 0.25, 0.5, 1 with 8 kept as the
// divisor; the second press divides by 1/8 and gives 2, 4, 8 again. A nonzero normalDivisor is
// what marks the curve as normalised.
int NormalizeCurve(CAPDoc& doc, int curve, int command, double cursorValue) {
  if (!HasCurves(doc) || curve < 0 || curve >= doc.recordCount) return 0;
  if (command != kCmdNormalizeMax && command != kCmdNormalizeMin && command != kCmdNormalizeAtCursor)
    return 0;
  PlotWaveform& c = doc.plotRecords[curve];
  if (c.digital) return 0;
  // Another of the three normalised the curve: that is undone first.
  if (c.normalDivisor != 0 && c.normalCommand != command)
    NormalizeCurve(doc, curve, c.normalCommand, cursorValue);
  const int newest = NewestStoredPoint(c);
  auto y = [&](int p) {
    const double* v = doc.GetPointValue(nullptr, c.yColumn, p);
    // A point without a stored value counts as 0.
    return v ? *v : 0.0;
  };
  double v = 0;
  if (command == kCmdNormalizeAtCursor) {
    v = cursorValue;
  } else {
    v = command == kCmdNormalizeMax ? -1e200 : 1e200;
    for (int p = 0; p <= newest; ++p) v = command == kCmdNormalizeMax ? std::max(v, y(p)) : std::min(v, y(p));
  }
  if (c.normalDivisor != 0) {
    // The second press: the values from before come back.
    const double d = c.normalDivisor;
    c.normalDivisor = 0;
    c.normalCommand = 0;
    // Inverts v so that one loop below serves both directions. In decibels, -3 and -10 less a
    // maximum of -3 become 0 and -7, and subtracting the negated 3 brings back -3 and -10.
    v = c.decibels ? -d : 1 / d;
  } else {
    // The kind of curve is recorded now and read again by the undo, so both directions use the
    // same arithmetic.
    c.decibels = UsesDecibels(c) ? 1 : 0;
    c.normalDivisor = v;
    c.normalCommand = command;
  }
  // Zero cannot be a divisor, and subtracting it would change nothing. As normalDivisor is 0 too,
  // the curve does not count as normalised, whatever normalCommand holds.
  if (v == 0) return 0;
  // The extents start reversed so that the first value replaces both. They are rebuilt along with
  // the values because the old ones describe the previous scale.
  c.extents.maxY = -1e200;
  c.extents.minY = 1e200;
  for (int p = 0; p <= newest; ++p) {
    const double value = c.decibels ? y(p) - v : y(p) / v;
    doc.SetPointValue(nullptr, c.yColumn, p, &value);
    c.extents.maxY = std::max(c.extents.maxY, value);
    c.extents.minY = std::min(c.extents.minY, value);
  }
  // The cursors stay on their points, the active one first; then the
  // plot is scaled to the new values on both axes.
  const int active = doc.lastCursor == 1 ? 1 : 0;
  for (int k : {active, 1 - active}) doc.SetCursorPoint(curve, k, c.cursorPoint[k], nullptr);
  if (auto* plot = dynamic_cast<CG2DDoc*>(&doc)) {
    const PlotAxisOptions saved = doc.axisOptions;
    // Both axes are opened for this one autoscale even if the user has locked them, and the two
    // flags are put back afterwards.
    doc.axisOptions.xZoomable = doc.axisOptions.yZoomable = 1;
    plot->AutoScaleCursorGroup(0, 0);
    doc.axisOptions.xZoomable = saved.xZoomable;
    doc.axisOptions.yZoomable = saved.yZoomable;
  }
  doc.FreeViewGdiObjects();
  doc.DrawCurvesInViews(curve);
  return 1;
}

bool IsPlotDisplayOptionCommand(int command) {
  return std::find(std::begin(kPlotDisplayOptionCommands), std::end(kPlotDisplayOptionCommands), command) !=
         std::end(kPlotDisplayOptionCommands);
}

// Gives the address of the option inside the document, so one lookup serves both reading and
// flipping. The pointer lives as long as the document, and null tells the caller that the id is no
// option.
std::int32_t* PlotOptionField(CAPDoc& doc, int command) {
  PlotDisplayOptions& d = doc.displayOptions;
  PlotAxisOptions& a = doc.axisOptions;
  switch (command) {
    case kCmdDataPoints:
      return &d.dataPoints;
    case kCmdRuler:
      return &d.ruler;
    case kCmdTokens:
      return &d.tokens;
    case kCmdXAxis:
      return &d.xGrid;
    case kCmdYAxis:
      return &d.yGrid;
    case kCmdG3DMinorLog:
      return &d.minorLog;
    case kCmdBaseLine:
      return &d.zeroLine;
    case kCmdPlusMarks:
      return &d.plusMarks;
    case kCmdG3DLog25:
      return &d.log25;
    case kCmdLabelAllMinor:
      return &d.labelAllMinor;
    case kCmdHorizontalCursor:
      return &d.horizontalCursor;
    case kCmdTrackerCursor:
      return &d.trackerCursor;
    case kCmdTrackerIntercept:
      return &d.trackerIntercept;
    case kCmdTrackerMouse:
      return &d.trackerMouse;
    case kCmdTrackerBranchInfo:
      return &d.trackerBranchInfo;
    case kCmdAlignCursors:
      return &d.alignCursors;
    case kCmdSameYScales:
      return &a.sameYScales;
    case kCmdEnableXScale:
      return &a.xZoomable;
    case kCmdEnableYScale:
      return &a.yZoomable;
    case kCmdKeepXScalesTheSame:
      return &a.linkXRanges;
    default:
      return nullptr;
  }
}

// Two pairs exclude each other: ruler with plus marks, and minorLog with log25. It must run after
// the chosen option has its new value: switching the ruler on clears plus marks, while switching
// it off restores nothing. True means that a partner was cleared.
bool ClearOppositeOption(PlotDisplayOptions& options, int id) {
  std::int32_t *chosen = nullptr, *partner = nullptr;
  switch (id) {
    case kCmdRuler:
      chosen = &options.ruler, partner = &options.plusMarks;
      break;
    case kCmdPlusMarks:
      chosen = &options.plusMarks, partner = &options.ruler;
      break;
    case kCmdG3DMinorLog:
      chosen = &options.minorLog, partner = &options.log25;
      break;
    case kCmdG3DLog25:
      chosen = &options.log25, partner = &options.minorLog;
      break;
    default:
      return false;
  }
  if (!*chosen || !*partner) return false;
  *partner = 0;
  return true;
}

int TogglePlotOption(CAPDoc& doc, int command) {
  std::int32_t* field = PlotOptionField(doc, command);
  if (!field) return 0;
  *field = *field ? 0 : 1;
  // Does nothing for ids outside the two pairs, so it needs no test here.
  ClearOppositeOption(doc.displayOptions, command);
  if (command == kCmdAlignCursors) {
    // Switched on over two or more plots: both cursors go to the points
    // they have on the selected curve, through the first curve.
    int plots = 0;
    // Takes the highest plot number among the visible curves as the number of plots; hidden curves
    // do not count.
    for (int i = 0; i < doc.recordCount; ++i)
      if (!doc.plotRecords[i].hidden) plots = std::max(plots, doc.plotRecords[i].compactPlot);
    if (*field && plots >= 2 && HasCurves(doc)) {
      const PlotWaveform& s = doc.plotRecords[std::clamp(doc.selectedCurve, 0, doc.recordCount - 1)];
      // Copied first because s refers to the live record, and moving the cursors can change it, as
      // when curve 0 is the selected one.
      const std::int32_t points[2] = {s.cursorPoint[0], s.cursorPoint[1]};
      for (int k = 0; k < 2; ++k) doc.SetCursorPoint(0, k, points[k], nullptr);
    }
  } else if (command == kCmdSameYScales) {
    if (auto* plot = dynamic_cast<CG2DDoc*>(&doc)) plot->FreeCurveCaches();
  } else if (command == kCmdKeepXScalesTheSame) {
    // Switched on, the selected curve's X range goes to the linked plots.
    if (*field && HasCurves(doc))
      doc.SyncSharedXRanges(std::clamp(doc.selectedCurve, 0, doc.recordCount - 1));
  } else if (IsPlotDisplayOptionCommand(command) || command == kCmdHorizontalCursor) {
    // Only these options change how the plot is drawn as a whole, so cached drawing objects go
    // before the repaint.
    doc.FreeViewGdiObjects();
    doc.InvalidateViews(-1, true);
  }
  return 1;
}

bool EditPlotFont(CAPDoc& doc, const std::function<bool(FontDesc& font)>& editFont) {
  if (!editFont) return false;
  // With a matching selection the font goes to the selected objects, and the document's font stays
  // as it is.
  if (doc.CountSelected(4, nullptr) > 0) return doc.ChangeObjectFont(editFont);
  FontDesc font = doc.documentFont;
  // The editor works on a copy, so when it returns false the document and the curves' buffers are
  // untouched.
  if (!editFont(font)) return false;
  // Texts measured with the old font no longer fit the curves' pixels.
  for (PlotWaveform& c : doc.Records()) FreePlotCurveBuffers(&c);
  doc.documentFont = font;
  doc.NotifyChanged();
  doc.InvalidateViews(-1, true);
  return true;
}

// One function serves both blocks of palette commands; the offset within the block is the palette
// index, so the third command of either block takes colour 2. Choosing the colour already in use
// returns 0 without a redraw.
int SetCurveColour(CAPDoc& doc, int curve, int command) {
  if (!HasCurves(doc) || curve < 0 || curve >= doc.recordCount) return 0;
  const bool line =
      command >= kCmdCurveLineColorFirst && command < kCmdCurveLineColorFirst + kCurvePaletteColours;
  const bool text =
      command >= kCmdCurveTextColorFirst && command < kCmdCurveTextColorFirst + kCurvePaletteColours;
  if (!line && !text) return 0;
  const ColorValue colour =
      PaletteColor(command - (line ? kCmdCurveLineColorFirst : kCmdCurveTextColorFirst));
  PlotWaveform& c = doc.plotRecords[curve];
  std::uint32_t& field = line ? c.style.lineColor : c.style.textColor;
  if (field == colour) return 0;
  field = colour;
  // The row is written from the curve, so this has to follow the assignment.
  doc.WriteCurveColoursToRow(curve);
  doc.FreeViewGdiObjects();
  doc.DrawCurvesInViews(curve);
  return 1;
}

PlotCommandState GetPlotCommandState(const CAPDoc& doc, int command, const PlotCommandContext& context) {
  PlotCommandState state;
  const bool points = doc.HasPointData();
  const bool unpaused = context.runInProgress && !context.paused;
  const bool cursorMode = doc.tool == kCmdCursor;
  const int s = doc.selectedCurve;
  // The index is checked rather than clamped here: a selection out of range gives null, which
  // disables the normalise commands.
  const PlotWaveform* selected =
      HasCurves(doc) && s >= 0 && s < doc.recordCount ? &doc.plotRecords[s] : nullptr;
  auto option = [&](int id) {
    // The cast is needed because the lookup returns a writable pointer; the value is only read.
    std::int32_t* field = PlotOptionField(const_cast<CAPDoc&>(doc), id);
    return field && *field != 0;
  };
  auto normalisedBy = [&](int id) {
    return selected && selected->normalDivisor != 0 && selected->normalCommand == id;
  };
  switch (command) {
    case kCmdPlotFont:
    case kCmdZoomIn:
    case kCmdZoomOut:
      state.enabled = points && !unpaused;
      break;
    case kCmdHorizontalCursor:
      state.enabled = points && !unpaused;
      state.checked = option(command);
      break;
    case kCmdNormalizeAtCursor:
      // Unlike zooming, normalising stays off during a paused run as well. Outside cursor mode the
      // command is still enabled if it is the one that normalised the curve, so the user can
      // switch it off.
      state.enabled = points && !context.runInProgress && selected && !selected->digital &&
                      (cursorMode || normalisedBy(command));
      state.checked = normalisedBy(command);
      break;
    case kCmdNormalizeMax:
    case kCmdNormalizeMin:
      state.enabled = points && !context.runInProgress && selected && !selected->digital;
      state.checked = normalisedBy(command);
      break;
    case kCmdAlignCursors:
      state.enabled = context.plotsOnPages >= 2 && cursorMode;
      state.checked = option(command);
      break;
    case kCmdAddTagLeft:
    case kCmdAddTagRight:
    case kCmdAddHorizontalTag:
    case kCmdAddVerticalTag:
      state.enabled = points && cursorMode;
      break;
    case kCmdCurveFit:
      state.enabled = points;
      break;
    case kCmdEnableXScale:
    case kCmdEnableYScale:
    case kCmdKeepXScalesTheSame:
    case kCmdSameYScales:
      state.enabled = true;
      state.checked = option(command);
      break;
    case kCmdTrackerCursor:
    case kCmdTrackerIntercept:
    case kCmdTrackerMouse:
      state.enabled = points;
      state.checked = option(command);
      break;
    case kCmdTrackerBranchInfo:
      state.enabled = points && (context.viewKind == kKindPlot2D || context.viewKind == kKindFFT);
      state.checked = option(command);
      break;
    case kCmdThumbnail:
      state.enabled = context.currentPlotHasCurves;
      state.checked = context.thumbnailOpen;
      break;
    default:
      if (IsPlotDisplayOptionCommand(command)) {
        state.enabled = points && !unpaused;
        state.checked = option(command);
      } else {
        // An id that is neither an option nor in the command table comes out disabled.
        state.enabled = FindPlotViewCommand(command) != nullptr;
      }
      break;
  }
  return state;
}

std::string ShowWindowItemText(const std::string& title) {
  // Titles of 61 to 65 characters are shown whole; from 66 on, the first 60 and three dots are
  // kept, which is always shorter than the title.
  if (title.size() >= 66) return "Show " + title.substr(0, 60) + "...";
  return "Show " + title;
}

std::vector<PlotMenuItem> BuildCurveContextMenu(const CurveMenuInput& in) {
  std::vector<PlotMenuItem> menu;
  auto mainText = [&](int id) { return in.mainMenuText ? in.mainMenuText(id) : std::string(); };
  // A group: its first command, "Show" items for the windows among the
  // list's first ten that belong to the curve, its last command.
  auto group = [&](int first, int itemBase, int last, const std::vector<ResultWindowEntry>& list,
                   bool every) {
    menu.push_back({first, 0, mainText(first), PlotMenuItem::kCommand});
    // The limit of ten keeps item ids clear of each group's last command: 14603 + 9 = 14612, just
    // below 14613. An item's id comes from its position in the list, not from its place in the
    // menu, so the entry at index 2 is 14605 even when the two before it are skipped.
    const std::size_t walked = std::min<std::size_t>(list.size(), 10);
    for (std::size_t i = 0; i < walked; ++i)
      if (every || list[i].matches)
        menu.push_back(
            {itemBase + static_cast<int>(i), 0, ShowWindowItemText(list[i].title), PlotMenuItem::kCommand});
    // The closing command depends on the list having entries, not on one matching, so it can
    // follow the first command directly.
    if (!list.empty()) menu.push_back({last, 0, mainText(last), PlotMenuItem::kCommand});
  };
  const bool plot2D = in.viewKind == kKindPlot2D;
  if (plot2D) {
    group(14600, 14603, 14613, in.plots3D, false);
    // Exactly one of the three performance groups is added. The two distortion kinds list every
    // window, the last one only those that match the curve.
    if (in.analysisKind == kAnalysisHmDistortion)
      group(14930, 14932, 14942, in.performance, true);
    else if (in.analysisKind == kAnalysisImDistortion)
      group(14960, 14962, 14972, in.performance, true);
    else
      group(14570, 14573, 14583, in.performance, false);
    if (in.analysisKind == kAnalysisTransient && in.xIsTime) group(14650, 14652, 14662, in.fft, false);
    if (!in.usesGlobalTable) group(17366, 17371, 17381, in.monteCarlo, false);
  }
  if (!in.imported) {
    // The curve's index is added to the command id, so the id alone tells which curve to save.
    if (!(in.viewKind == kKindPerformance && in.functionNamed))
      menu.push_back({kCmdSaveCurveFirst + in.curve, 3450, "", PlotMenuItem::kCommand});
    if (plot2D) menu.push_back({kCmdSaveCurveAndPlotFirst + in.curve, 3454, "", PlotMenuItem::kCommand});
  }
  // The separator appears only when something stands above it; an imported curve outside a 2D plot
  // starts directly with the properties item.
  if (!menu.empty()) menu.push_back({0, 0, "", PlotMenuItem::kSeparator});
  menu.push_back({kCmdCurveProperties, 3455, "", PlotMenuItem::kCommand});
  menu.push_back({kCmdCurveLineColorFirst, 3451, "", PlotMenuItem::kLineColours});
  menu.push_back({kCmdCurveTextColorFirst, 3452, "", PlotMenuItem::kTextColours});
  menu.push_back({kCmdHideCurve, 3453, "", PlotMenuItem::kCommand});
  menu.push_back({kCmdCurveFit, 0, mainText(kCmdCurveFit), PlotMenuItem::kCommand});
  return menu;
}

int CurveLabelPrompt(int viewKind, bool alternateLabel) {
  // The alternate label takes precedence over the view kind.
  if (alternateLabel) return kPromptCursorLabel;
  return viewKind == kKindPlot2D ? kPromptCurveLabel2D : kPromptCurveLabel;
}

}  // namespace orvx
