// The drawing of an analysis plot view (`CAPView`): frames, backgrounds,
// grids and scale numbers of the plots of a page, polar and Smith charts,
// curve segments in every curve style and as digital traces, data-point
// markers and tokens, curve labels with their read-outs, and the full paint
// of a page. Everything goes through a drawing context, so tests draw on
// the recording device and golden images on an image device; the widget
// that owns the view only hands its context over.
#pragma once

#include <atomic>
#include <chrono>
#include <complex>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/context/documents.h"
#include "desktop/gui/draw_context.h"
#include "plots/plot2d/page_layout.h"
#include "desktop/plot_view/curve_polyline_cache.h"
#include "desktop/plot_view/value_tag.h"
#include "desktop/plot_view/view_text.h"

namespace orvx {

// Global switch: while set no plot is drawn (a run rebuilding its curves).
std::atomic<int>& SuspendPlotDrawing();

// Flags of scale numbers: X numbers centred single line, Y numbers
// right-aligned in their column.
inline constexpr unsigned kScaleNumberFlags = 0x920;
inline constexpr unsigned kScaleNumberRightFlags = 0x922;

// What one pass of grid lines keeps: the two pens, whether lines go into a
// path, and the X lines drawn so far (for the plus marks on Y lines).
struct GridLineState {
  PenSpec majorPen, minorPen;
  int penWidth = 1;
  bool usePath = false;
  bool ruler = false, plusMarks = false, dotsOnly = false, divisions = false;
  std::vector<int> xPositions;  // ended by -1 while a plus-mark pass runs
  std::vector<std::uint8_t> xMajor;
  std::vector<int> path;  // collected segments (x1, y1, x2, y2) with usePath
};

// The read-out title followed by the X column's unit, and the alignment
// of the titles (right in their column, unclipped, no prefix).
inline constexpr int kReadoutTitleMagnitude = 13594;
inline constexpr unsigned kReadoutTitleFormat = 2306;

// One incremental segment of a curve during a run.
struct CurveSegment {
  int counter = 0;  // point counter of the run context
  int takeLock = 1;
  bool locked = false;  // the plot lock is held for the segment
  PenSpec oldPen;
  bool createdPen = false;
  int curve = -1;
  int branch = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The pen and brush a view keeps for a curve: its line colour as the
// device shows it.
struct CurveGdiObjects {
  PenSpec pen;
  BrushSpec brush;
  bool made = false;
};

// How a view draws for the output it is making besides the screen.
struct PlotOutputOptions {
  bool insideNumbers = false;      // preview plots: numbers inside the plot area
  bool panelPrint = false;         // a panel print is in progress
  bool transparentExport = false;  // the plot area's background left clear
  bool opMethodTrial = false;      // 2D plots draw nothing during an OP-method trial
  bool explicitOutput = false;     // drawing a picture of the plot into a given rectangle
  bool useColor = true;            // false: a white background and no colour fills
};

// The plot view's label font: the document's label descriptor scaled for
// the context, the font made of it and its character width and line height.
struct PlotLabelFont {
  FontDesc desc{};
  ScaledFontInput scale;  // the reference and view sizes
  LogFont font{};         // grid labels
  int charWidth = 1, lineHeight = 1;
};

// The Y-scale widths of a view's curves (by record) and what bounds them:
// the view's client width (scale widths stay within a quarter of it on the
// screen; 0: no limit) and whether a live run display is shown.
struct PlotScaleWidths {
  std::vector<int> widths;
  int clientWidth = 0;
  bool liveRunShown = false;
};

class CAPView {
 public:
  explicit CAPView(CAPDoc* document) : doc(document) {
    for (int i = 0; i < kValueTagCount; ++i) valueTags[i].Init(i / 2, i % 2);
  }
  virtual ~CAPView() = default;

  CAPDoc* doc;
  // The cursors' value labels (kind x 2 + cursor) and whether the view
  // keeps them on the screen instead of erasing them.
  CValueTag valueTags[kValueTagCount];
  bool keepValueTags = false;
  void FreeValueTags() {
    for (CValueTag& tag : valueTags) tag.Free();
  }
  bool HasSavedValueTags() const {
    for (const CValueTag& tag : valueTags)
      if (tag.HoldsPixels()) return true;
    return false;
  }
  int page = 0;
  int panel = 0;
  int lineHeight = 13;         // LH of the view font
  int widestChar = 7;          // W
  bool thumbnail = false;
  bool printing = false;  // drawing into a printer context
  PlotOutputOptions output;
  bool probeMode = false;
  int viewKind = 0;  // 13: FFT window
  double deviceScale = 1.0;
  int referenceDpi = 96;
  ColorValue backgroundColour = 0xFFFFFF;  // the view's background
  LogFont font{};                          // the view font
  ColorValue textColour = 0;               // the document's text colour (X scales, shared Y scales)
  int pageRight = 0;                       // the page's right edge (0: the cell's)
  RectI updateRect{};                      // the part of the window to paint (empty: all)

  // Frames and scales (plot -1: every plot of the page).
  void DrawFramesAndScales(CDrawContext& ctx, int plot);
  void DrawPlotFrames(CDrawContext& ctx, int plot);
  void DrawGridLine(GridLineState& state, const RectI& grid, int axis, int pixel, bool major, int counter);
  void DrawCurveScales(CDrawContext& ctx, int curve);
  int DrawLinearScale(CDrawContext& ctx, int curve, int axis, int draw);
  int DrawLogScale(CDrawContext& ctx, int curve, int axis, int draw);
  int DrawScaleNumber(CDrawContext& ctx, int curve, int axis, int x, int y, const char* text, RectI* out,
                      int draw);
  void ClipPlotArea(CDrawContext& ctx, const RectI& rect, bool ellipse);

  // Polar and Smith charts.
  void DrawPolarGrid(CDrawContext& ctx, int curve);
  void DrawSmithGrid(CDrawContext& ctx, int curve);
  void DrawPolarCurve(CDrawContext& ctx, int curve, int branch);
  void DrawSmithCurve(CDrawContext& ctx, int curve, int branch);
  void ClipToChart(CDrawContext& ctx, int curve);
  void FillOutsideChart(CDrawContext& ctx, int curve, int left, int top, int right, int bottom);

  // Curves.
  int DrawSegment(CDrawContext& ctx, int x1, int y1, int x2, int y2, int curve, bool drawLine, bool drawPoint,
                  int branch);
  void DrawDataPoint(CDrawContext& ctx, int curve, int x, int y, int branch);
  void DrawCurveToken(CDrawContext& ctx, int record, int kind, int curve, int x, int y, int branch);
  PenSpec SelectCurvePen(CDrawContext& ctx, int curve, int branch, bool* created);
  // The curve's pen and brush made again in its line colour mapped for the
  // device.
  void CreateCurveGdiObjects(int curve, CDrawContext& ctx);
  // The pens and brushes kept for the curves (freed outside cursor mode).
  bool HoldsCachedPens() const { return !curveObjects_.empty(); }
  void FreeCachedPens() { curveObjects_.clear(); }
  // The colour a run branch of a curve is drawn in: the palette colour of
  // the branch with colour-by-branch, else the line colour; the cursor
  // layer may set a cursor colour for the branches its cursors follow.
  ColorValue BranchColour(int curve, int branch) const;
  // With cursor-branch highlighting in cursor mode: the colour of the
  // branch that a cursor of the cursor curves follows (false: none).
  virtual bool CursorBranchColour(int /*curve*/, int /*branch*/, ColorValue* /*colour*/) const {
    return false;
  }
  // The stored points of the curves of a plot (-1: all), as a paint draws
  // them (DrawAllStoredCurves).
  void DrawStoredCurves(CDrawContext& ctx, int plot);
  // Every branch of every curve; with cursor-branch highlighting in a 2D
  // plot of several branches, the current curve's cursor branches last
  // (the right cursor's, then the left one's).
  void DrawAllStoredCurves(CDrawContext& ctx, int plot);
  // The branches firstBranch..lastBranch of the curves firstCurve..lastCurve
  // (optionally leaving out the current curve's cursor branches). Long
  // drawings show their progress in the status bar; Esc stops them
  // (PlotDrawingAborted).
  void DrawStoredCurves(CDrawContext& ctx, int plot, int firstBranch, int lastBranch, int firstCurve,
                        int lastCurve, bool skipCursorBranches);
  // Whether a branch of a curve may be drawn from (and kept in) the panel's
  // pixel cache: plain lines on a rectangular plot, on the screen.
  bool CachesBranch(const CDrawContext& ctx, int curve, int branch) const;
  void BeginCurveSegment(CDrawContext& ctx, CurveSegment& segment);
  void DrawCurveSegment(CDrawContext& ctx, CurveSegment& segment, bool last);
  void EndCurveSegment(CDrawContext& ctx, CurveSegment& segment);

  // Text colours: the curve's text colour kept apart from the view's
  // background; label parts in the curve's colour (the Y part unless one Y
  // scale serves the plot, and complex-plane curves) or the document's.
  void SetCurveTextColor(CDrawContext& ctx, int curve);
  void SetLabelTextColor(CDrawContext& ctx, int curve, int part);

  // ---- graphic objects (plot_objects_paint.cpp)
  // The graphic objects drawn behind the curves of a plot (-1: all; pass 1:
  // unselected objects that lie behind them) and on top of everything
  // (pass 0); within a pass unselected objects first, then selected ones.
  virtual void DrawObjectsBehindCurves(CDrawContext& ctx, int plot);
  virtual void DrawObjectsOnTop(CDrawContext& ctx, int plot);
  void DrawGraphicObjects(CDrawContext& ctx, int plot, int pass);
  void DrawGraphicObjects(CDrawContext& ctx, CNodeList& objects, int plot, int pass);
  // A point of an object on a curve in that curve's values, or (curve -1)
  // in plot-area units, where 10000 is the drawing rectangle's full width
  // or height; back again from device pixels.
  PointI ObjectToDevice(int curve, double x, double y) const;
  void DeviceToObject(int curve, PointI p, double* x, double* y) const;
  // A polygon's vertex in pixels: a pinned coordinate lies 100 pixels
  // beyond the drawing rectangle on the side of the axis end it names.
  PointI VertexToDevice(const PlotGraphicObject& polygon, int vertex) const;
  void SetVertexFromDevice(PlotGraphicObject& polygon, int vertex, PointI p) const;
  // The object's bounds in device pixels (a text's needs a context to be
  // measured on; without one it is its anchor).
  RectI GraphicObjectRect(CDrawContext* ctx, PlotGraphicObject& object);
  // A selected text's turning handle: on the line through its anchor along
  // the text, 6 pixels past its end (turned with it); the anchor mark is a
  // small square on the anchor.
  PointI TextHandlePoint(CDrawContext* ctx, PlotGraphicObject& text);
  static constexpr int kTextHandleHalf = 3;
  // Whether the point is on the object: shapes by their outline, or inside
  // when filled; a polygon inside its filled outline or within 4 pixels of
  // an edge; the rest by their area, widened by 4 pixels when thinner than
  // 4, else by 2 when selected.
  bool HitTestGraphicObject(CDrawContext* ctx, PlotGraphicObject& object, PointI p);
  // The object a click at the point is on (selected ones first); null none.
  PlotGraphicObject* GraphicObjectAt(CDrawContext* ctx, PointI p);
  // Whether the view shows the object (in a plot; -1 any): its panel and
  // page, its curve present and laid out, not orphaned.
  bool ObjectShownHere(const PlotGraphicObject& object, int plot) const;
  bool ObjectCurveValid(const PlotGraphicObject& object) const;
  // The colour selected objects are drawn in, and a selected text's anchor
  // mark (a 2D plot's own colours, TakeDocumentColours).
  ColorValue selectionColour = 0x0000FF;
  ColorValue anchorColour = 0x0000FF;
  // A 2D plot view takes its window background, selection and anchor
  // colours from its document before it paints.
  void TakeDocumentColours();
  // The pen colour a cursor's mark is drawn in (XOR): the cursor's colour
  // XOR the plot background, or white when the cursor has none.
  ColorValue CursorMarkXor(int cursor) const;

  // What a full paint asks of the layers around the view (each a no-op
  // until its layer overrides it): the thumbnail refresh (which does
  // nothing unless the document is the main plot, a thumbnail is open and
  // the view does not leave it alone), the stability margin texts and marks, the optimizer's marks, the
  // data-point labels, the cursors (drawn or erased for a plot, -1 all),
  // the cursor read-outs and the panel-grid print-preview clip.
  virtual void RefreshThumbnail() {}
  // A thumbnail view: its copy of the main plot (before a paint) and the
  // rectangle of the main plot's visible range (on top after it).
  virtual void CopyMainPlot() {}
  virtual void DrawRangeRect(CDrawContext& /*ctx*/) {}
  // A stability plot's margin texts placed or refreshed, and its markers
  // drawn (DrawStabilityMarkers).
  virtual void RefreshStabilityTexts();
  virtual void DrawStabilityMarks(CDrawContext& ctx, int plot);
  // The Nyquist markers (unit circle, crossings, phase-margin ray), then
  // the Bode reference lines and margin arrows of the view's plot.
  void DrawStabilityMarkers(CDrawContext& ctx, int plot = -1);
  // An intermodulation performance plot's lines of the fundamental and its
  // products to their intercepts, in each curve's pen, inside the plot.
  void DrawInterceptLines(CDrawContext& ctx, int plot = -1);
  virtual void DrawOptimizerMarks(CDrawContext& /*ctx*/) {}
  // The data-point labels of the shown curves of a plot (-1 all): a small
  // circle at each labelled point of every branch and its text (with ","
  // and the Y value when asked) below it, or left of and above it when it
  // would leave the plot; clipped to the curve's plot.
  virtual void DrawDataPointLabels(CDrawContext& ctx, int plot);
  // The cursors of a plot; the default draws the curve labels with their
  // read-outs in cursor mode.
  virtual void DrawCursors(CDrawContext& ctx, int plot);
  virtual void EraseCursors(CDrawContext& /*ctx*/, int /*plot*/) {}
  // With the CURSOR tool, the marks of the active curve group's cursors in
  // a plot (-1 every plot) of a complete paint; one mark: the lines through
  // cursor k of a curve and, when asked, its point's square.
  void DrawCursorMarks(CDrawContext& ctx, int plot);
  void DrawCursorMark(CDrawContext& ctx, int curve, int cursor, bool square);
  // The tracker boxes of cursor k of a curve, as the tracker options ask.
  void DrawCursorTrackers(CDrawContext& ctx, int curve, int cursor);
  // The device point of cursor k of a curve in the view's panel.
  PointI CursorPixel(int curve, int cursor) const;
  virtual void RefreshCursorReadOuts() {}
  // Redraws the stored points of a curve in every panel view for the
  // branches its cursors follow (cursor-branch highlighting).
  virtual void RedrawCursorBranches(int /*curve*/) {}
  // The panel's rectangle while a panel-grid print preview draws (null:
  // no panel clip).
  virtual const RectI* PanelClip() const { return nullptr; }
  // Cursor-branch highlighting of the main frame is on.
  bool cursorBranchHighlight = false;

  // Makes a curve the current one (which -1), the left-cursor (0) or the
  // right-cursor curve (1); with both, the two cursor curves as well. Not
  // forced, nothing happens for a move within one plot with both cursors,
  // or when the curve already is the target. The labels are drawn again
  // when a context is given.
  void SelectCurve(CDrawContext* ctx, int row, int which, bool both, bool force);

  // Toggles an int option of the cursors; in cursor mode the cursors of
  // the current curve's plot are erased before and drawn after, inside the
  // document's view-drawing bracket.
  void ToggleCursorOption(CDrawContext* ctx, std::int32_t* option);

  // The read-out titles of a plot above its curve labels: drawn with the
  // view's font on the context, or (sink given) appended as text, each
  // title after a tab and each row ended by CR LF. Nothing for hidden
  // curves and in thumbnail views.
  void DrawLabelHeader(CDrawContext* ctx, int curve, std::string* sink);
  // A read-out column's width: the curve's plot width over 5 (over 7 on
  // polar and Smith charts).
  int ReadoutColumnWidth(const PlotWaveform& curve) const;

  // Labels (part 0 X, 1 Y).
  void DrawCurveLabel(CDrawContext& ctx, int curve, int part, int readOuts, std::string* sink);
  void DrawCurveLabels(CDrawContext& ctx, int readOuts, int plot);
  // A complex value as text: appended to the sink after a tab, or drawn
  // right-aligned to end `shift` pixels right of the rectangle's left edge.
  void DrawValueText(CDrawContext& ctx, int curve, RectI rect, std::complex<double> value, int shift,
                     bool chartForm, std::string* sink);
  // An axis value placed (and with draw drawn) as a scale number at its
  // axis coordinate; the number's top (Y) or left (X) and its height go out.
  int DrawAxisValueLabel(CDrawContext& ctx, int curve, int axis, int draw, double value, int* position,
                         int* height);
  // A value clipped to its column: "#" when wider than the column.
  void DrawClippedValue(CDrawContext& ctx, const RectI& column, const char* text);

  // A bus segment from x1 to x2 of the value y1 in the curve's row band:
  // the outline with its slanted ends and, when it fits, the value in the
  // curve's radix; returns the band's middle row.
  virtual int DrawBusSegment(CDrawContext& ctx, int curve, int x1, int x2, int y1, int y2, bool drawLine,
                             int branch = 0);

  // The page.
  // Framework paint: off-screen on the screen, directly on printers; only
  // the background when there is nothing to show.
  void OnDraw(CDrawContext& ctx, const RectI& client);
  void Paint(CDrawContext& ctx);
  // 1 when the page had to be laid out again first (a changed run label or
  // a font too large for the plots): nothing was drawn.
  int DrawPlots(CDrawContext& ctx, int index);
  // Erase handler: the client rectangle in the background colour. Returns 1.
  int OnEraseBkgnd(CDrawContext& ctx, const RectI& client);

  // What the run display and cursors need of the view (defaults headless).
  virtual int CursorColumnWidth(CDrawContext& ctx) { return 17 * ctx.GetTextWidth("0"); }
  bool cursorMode = false;
  bool shown = true;             // not hidden behind another maximised view
  bool printJobRunning = false;  // a print job is being set up or run
  bool painting = false;
  // The document shows a message object (drawn even without data).
  virtual bool HasMessageObject() const { return doc && doc->HasMessageObject(); }

  // ---- values under the mouse, label font, scale widths, digital rows
  // The tooltip that shows the values under the mouse: always shown, no
  // prefix processing (style 3), shown for 32767 ms after 100 ms and
  // reshown at once, at most a quarter of the work area wide; suspensions
  // nest.
  struct ToolTipState {
    static constexpr int kStyle = 3;
    static constexpr int kAutoPopMs = 32767, kInitialMs = 100, kReshowMs = 0;
    bool created = false;
    bool active = false;
    int maxWidth = 0;
    int suspend = 0;  // ToolTipSuspend
  };
  ToolTipState toolTip;
  void CreateToolTip(int workAreaWidth);
  void SuspendToolTip();
  void ResumeToolTip();
  // The text of the values under a client point: "X,Y" of the curve there
  // (with its run-branch title in 2D and FFT views: "X,Y title"), the
  // impedance or magnitude and phase on Smith and polar charts; empty over
  // no curve.
  std::string GetToolTipText(PointI point);
  // The status bar's read-out of a client point inside a plot: its X and Y
  // in the axes of the plot's curve under it (else the first shown curve of
  // that plot), in the plot's number formats; for a digital curve the Y is
  // the state stored at that X. On polar (form 1) and Smith charts (form 2)
  // the point's chart form and its pair (form 0: rectangular). False
  // outside every plot.
  bool MouseValues(PointI point, std::string& x, std::string& y, int* form = nullptr);
  // The complex value of a client point on a curve's polar or Smith chart.
  std::complex<double> ChartValueAt(int record, PointI point) const;
  // The formatted X and Y of a rectangular plot's curve at a client point.
  void AxisValuesAt(int record, PointI point, std::string& x, std::string& y);
  // The curve under a point of the view's panel: a digital row band (the
  // nearest one under the plot), else the first shown curve of the group
  // passing near; the current (cursor -1) or cursor's curve wins when it
  // shares the hit's plot. -1 for none.
  int FindCurveAtPoint(PointI point, int cursor);
  // The curve hit test of analog curves (the window's, when it gives one).
  std::function<bool(int record, PointI point)> curveHitTest;
  virtual bool CurvePassesNear(int record, PointI point) {
    return curveHitTest && curveHitTest(record, point);
  }
  // The stored point index of a record nearest an X pixel (-1: none).
  virtual int PointIndexAt(int record, int x);
  // A run branch's title (null for branch -1 or without one), and the
  // title of the branch under the mouse on a record (null when branch 0
  // has no title).
  virtual std::optional<std::string> BranchTitle(int branch);
  std::optional<std::string> BranchTitleAtPoint(int record, PointI point);
  // The label font (its descriptor copied from the document with reload)
  // made and measured for the context.
  PlotLabelFont label;
  void CreateLabelFont(CDrawContext& ctx, bool reload);
  void MeasureLabelFont(CDrawContext& ctx, bool reload);
  // The number of plots of the view's page: 1 in a thumbnail.
  int PlotCount() const;
  // The Y-scale width of every shown curve of the view's group (by record)
  // and the widest plot's total; the widths of texts come from the context.
  PlotScaleWidths scales;
  int ComputeScaleWidths(CDrawContext* ctx);
  // The rows a digital plot is divided into (at least its digital curves).
  int DigitalRowCount(int record) const;
  // A vertical line from (x, y) to the plot's zero line (or bottom); false
  // when x lies outside the plot by more than the tolerance.
  bool DrawDropLine(CDrawContext& ctx, int x, int y, int record);
  // The background of the device (white when colours are not kept) and
  // the scale text colours.
  ColorValue BackgroundColor(const CDrawContext& ctx) const;
  void SelectScaleColors(CDrawContext& ctx);
  // A curve colour equal to the background becomes its complement.
  void FixCurveColors(int record);

  // The layout host used by DrawPlots; set by the owner.
  PageLayoutHost* layoutHost = nullptr;
  PageLayoutView layoutView;

 protected:
  PlotWaveform& Curve(int index) const { return doc->plotRecords[index]; }
  bool CurveVisible(int index) const;
  bool InPlot(int index, int plot) const;
  RectI PlotRect(int index) const;
  bool OnScreen(const CDrawContext& ctx) const { return !printing && !ctx.DrawsForPrint(); }
  // Tokens keep their last position per curve.
  std::vector<std::pair<int, int>> lastToken_;
  std::vector<CurveGdiObjects> curveObjects_;  // by curve
  void DrawGraphicObject(CDrawContext& ctx, const struct AnnotationContext& c, PlotGraphicObject& object);
  void DrawTextObject(CDrawContext& ctx, PlotGraphicObject& object, const RectI& r);
  CDC* dc_ = nullptr;                          // the device of the grid pass under way
};

// Whether a stored segment of the record's shown points in the view's
// panel passes within `tolerance` pixels of the point (the analog curve
// hit test of the plot windows).
bool StoredCurvePassesNear(CAPView& view, int record, PointI point, int tolerance = 4);

// The graphic objects of a window without curves (a Monte Carlo
// histogram: its message, texts and shapes) over its drawing rectangle,
// every object in plot-area units; those behind the curves first.
void DrawAreaObjects(CDrawContext& ctx, CANDoc& document, const RectI& area, ColorValue paper);

}  // namespace orvx
