// The window of an analysis plot view (Qt): the mouse (refused while a run
// goes on unpaused), the wheel (zoom with Ctrl held), the curve context
// menu, the prompts over curve labels and the routing of the view's
// commands to their document logic (plots/plot2d/plot_commands.h), and the
// live drawing of a run: the window is its 2D plot document's sink, drains
// the curves' rings on a timer and draws the new segments onto its image;
// and the program's one thumbnail window. Only the user-interface thread
// uses them.
#pragma once

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "plots/plot2d/analysis_menus.h"
#include "plots/plot2d/plot_commands.h"
#include "plots/plot2d/result_windows.h"
#include "plots/plot2d/run_controls.h"
#include "plots/plot2d/thumbnail.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/plot_view/plot_dialog.h"
#include "desktop/plot_view/plot_backing_store.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/stability_markers.h"
#include "desktop/plot_view/view_plot_sink.h"

namespace orvx {

// Command 17200's text: per page and plot, each visible curve's label line
// with its cursor read-outs (after the plot's read-out header: the view's
// unless one is given), then the plot's X-label line and a blank line.
// The thumbnail view gives its one plot.
std::string CurveLabelsText(CAPView& view, const std::function<std::string(int plot)>& header = {});

// The window is the analysis view of its document: the left button, the
// moves, the tools and the cursor prompts follow the analysis view's rules;
// the right button (panning, the curve menu), the wheel and the label
// prompts are the window's own.
struct CursorCurveData;
struct CursorCrossing;

class CPlotViewWnd : public CANView {
 public:
  explicit CPlotViewWnd(CAPDoc* document, QWidget* parent = nullptr);
  ~CPlotViewWnd() override;
  // Draws the rectangle a drag in progress tracks.
  void DrawTrackedRect(QPainter& painter);
  // Prints the whole view into a rectangle of a printer or preview: laid
  // out as on a screen of the given pixels per inch the rectangle's size,
  // and scaled onto it, in the colours the print options give.
  void PrintInto(CDrawContext& ctx, const RectI& rect, int screenDpi, bool useColour);

  CAPView view;
  // Set while the view paints a picture of itself: the size the page is
  // laid out for instead of the window's.
  bool paintingImage = false;
  QSize imageSize;
  // The whole view on a context of imageSize (RenderPlotViewToBitmap).
  void PaintImage(CDrawContext& ctx) { DrawWholeView(ctx); }
  // The view kind (the analysis view's kind).
  std::int32_t& viewKind = kind;
  // Set for a view a dialog hosts (outside the MDI frames): a tool change
  // keeps no previous tool and tells no main frame; going into or out of
  // the cursor tool frees the curves' point caches and repaints once.
  bool hosted = false;
  void SetToolMode(int tool) override;

  // What the handlers ask of the program (defaults: no run, nothing to tell).
  std::function<bool()> runInProgress = [] { return false; };
  std::function<bool()> runPaused = [] { return false; };
  // A refused left click tells the active circuit's analysis windows.
  std::function<void()> resetAnalysisMarks;
  // The curve whose label holds a client point (-1: none); alternate asks
  // for the cursor mode's alternate label rectangles.
  std::function<int(QPoint, bool alternate)> labelAt = [](QPoint, bool) { return -1; };
  // The curve under a client point (-1: none).
  std::function<int(QPoint)> curveAt = [](QPoint) { return -1; };
  // The result windows and the main menu's texts for a curve's menu.
  std::function<void(CurveMenuInput&)> fillMenuInput;
  // A command of the curve's menu the view does not take (the result
  // windows' commands are the main window's).
  std::function<bool(int id)> otherCommand;
  // The text of a string id (menu items, prompts).
  std::function<std::string(int)> stringText = [](int id) { return std::to_string(id); };
  // The main frame's prompt (status bar).
  std::function<void(int promptId)> setPrompt;
  // Where thumbnails open (the screen's work area).
  std::function<QRect()> workArea;

  // The waveform buffer commands (the buffer menu and dialog, Save Curve
  // and Save Curve and Plot of each curve): the buffer dialogs' layer
  // supplies them for every view.
  static void SetBufferCommands(std::function<bool(CPlotViewWnd& view, int id)> run);
  // And their enable rule.
  static void SetBufferCommandUpdate(std::function<CommandUpdate(CPlotViewWnd& view, int id)> update);

  // Dragging a curve by its label into the measurements bar's waveform
  // grid: whether the document's bar shows that grid (a drag may start),
  // whether a screen point lies over the bar, and the drop (true when the
  // curve went in). The bar's layer registers it; without it no drag starts.
  struct LabelDropTarget {
    std::function<bool(CAPDoc&)> shown;
    std::function<bool(CAPDoc&, QPoint global)> over;
    std::function<bool(CAPDoc&, int curve, QPoint global)> drop;
  };
  static void SetLabelDropTarget(LabelDropTarget target);
  // The curve a label drag carries (-1: none).
  int DraggedLabelCurve() const { return draggedLabel_; }
  // The picture of the dragged label that follows the pointer over the
  // desktop (null while no label is dragged).
  QWidget* LabelDragImage() const { return dragImage_; }

  // Runs a command of the view: its registered handler (see
  // InstallCommands), else the analysis view's; true when the view handles
  // it (ran it, or found it unavailable).
  bool OnCommand(int id) override;
  // The enable and check state of a command the window registered in
  // Commands() ({false, false} for any other id).
  CommandUpdate UpdateWindowCommand(int id);
  // What the run controls ask of the program (the window's own host pumps
  // the event loop while a pause waits).
  PlotRunHost* runHost = nullptr;
  // The panel grid's commands go to the window that holds the grid (none:
  // they are disabled).
  std::function<bool(int id)> runGridCommand;
  std::function<CommandUpdate(int id)> gridCommandUpdate;
  // What a double click at a client point did (the graphic-object layer,
  // the plot element under the point, the plot property sheet).
  std::function<bool(QPoint)> openGraphicObject = [](QPoint) { return false; };
  std::function<void(QPoint)> openPlotElement;
  std::function<void()> openProperties;
  int OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers modifiers);
  // The windows the accumulated-runs reset refreshes (null: none).
  ResultWindowsHost* resultWindows = nullptr;
  // Where command 17291 opens the numeric output (null: nowhere).
  NumericOutputHost* numericOutput = nullptr;
  // The wheel: with plotted points, no unpaused run and Ctrl held, the
  // curve under the pointer is selected and the plot zoomed in (delta > 0)
  // or out. True when it acted.
  bool OnMouseWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint point);
  // The left button: false (and the analysis windows told) when refused.
  bool OnLButtonDown(QPoint point);
  using CANView::OnLButtonDown;
  using CANView::OnSetCursor;
  // The right button (nothing during a run, paused or not): on a curve of
  // the page the ranges are saved ("Panning") and panning starts (with Alt
  // the right cursor goes to the nearest point first); in cursor mode an
  // alternate label gives its curve to the right cursor (to the left one
  // with the left button held); else a label hit asks for the curve menu.
  enum RightButton { kRightNothing, kRightPanning, kRightCursor, kRightMenu };
  RightButton OnRButtonDown(QPoint point, Qt::KeyboardModifiers modifiers, bool leftHeld);
  // A move while panning drags the ranges of the panned curve's plot.
  bool OnPanMove(QPoint point);
  // The right button's release ends panning (refused during an unpaused run).
  void OnRButtonUp();
  bool Panning() const { return panCurve_ >= 0; }
  // With Alt held, the right cursor to the data point nearest a click.
  std::function<void(QPoint)> placeRightCursor;
  // Under the cursor tool a press or a drag places a cursor
  // (PlaceCursorAtPoint); a hook set here takes its place.
  std::function<void(unsigned keyFlags, QPoint)> trackCursor;
  // The curve context menu at a client point: null when no label is hit or
  // a run is in progress. Each action's data is its command id.
  std::unique_ptr<QMenu> BuildContextMenu(QPoint point);
  // The prompt over a label (0: none, the cursor stays as it is).
  int OnSetCursor(QPoint point);

  // The plot cursors (0 left, 1 right): the curve a cursor acts on (its own
  // once cursors are on, else the active curve; -1 none), the branch it sits
  // in (-1 none), and its placement where the curve reaches a value on X
  // (axis 0) or Y (axis 1), searched in a branch from an offset; false when
  // the value is not reached there.
  int CursorCurve(int cursor) const;
  int CursorBranchOf(int curve, int cursor);
  bool SetCursorAtValue(int curve, double value, int cursor, int axis, int startOffset, int branch);
  // The other curves of the moved curve's plot (every curve, with aligned
  // cursors) take cursor k at its X, on their own Y there.
  void FollowCursor(int curve, int cursor, int branch);
  // Cursor k of a curve onto a found point, with what follows a move: the
  // other curves' cursors, the live values and fits of a new branch, the
  // text objects and the read-outs.
  void MoveCursorTo(int curve, int cursor, const CursorCrossing& placed, const CursorCurveData& data);
  // The mouse's placement of a cursor (left button: the left cursor, else
  // the right one): when the curve under the point for that cursor is not
  // the cursor's curve, that curve (-1 none) and nothing moves; else, on a
  // rectangular plot, the cursor where its curve reaches the X under the
  // mouse, searched from where it is (1 moved, 0 not reached); on polar
  // and Smith charts, onto the stored point nearest the mouse (1).
  int PlaceCursorAtPoint(unsigned keyFlags, QPoint point);
  // The curve at a point (else the one whose name label holds it) made the
  // active curve with both cursors following; -1 and nothing changed when
  // there is none.
  int PickCurveAt(QPoint point);
  // After a run: on every shown curve the left cursor at the run's branch's
  // first usable point and the right cursor at its last point.
  void PlaceCursorsAfterRun();
  // The branch of the run just made: the first of the present run in a
  // plot that keeps earlier runs, else the first.
  int RunBranch() const;
  // After a run: the curve fits computed and the text objects' formulas
  // evaluated again on the run's branch.
  void RefreshAfterRun();
  // Tags that show their branch take the branch of the run's point of
  // their curve nearest to their rectangle's bottom-right corner.
  void RebindPointTags();
  // The stored points of a curve as the cursor model reads them.
  CursorCurveData CursorData(int curve);
  // The cursor keys in the document's cursor mode (the CURSOR tool only).
  void StepCursor(int action, int cursor, int mode) override;
  // Linked cursors (ALIGN_CURSORSZ, apart from the aligned ones of
  // ALIGN_CURSORS) under the CURSOR tool.
  bool CursorsLinked() const override;
  // ADD_TAG_LEFT / ADD_TAG_RIGHT: a tag object labelling the cursor's
  // point; false when none could be made.
  bool AddCursorTag(int cursor);
  // ADD_HORZ_TAG / ADD_VERT_TAG: a horizontal (kind 9) or vertical (kind 7)
  // dimension object from the left cursor to the right one.
  bool AddCursorDimensionTag(int command);
  // A live text at the curve's left cursor showing the expression (a
  // performance function's call) with its value; false when none was made.
  bool AddPerformanceText(int curve, const std::string& expression);
  // The Go To commands: a modal sheet that moves the cursors by value.
  void RunGoTo(int id) override;

  // The live run (the timer's step): a threaded run's rings drained into
  // the sink and, when new segments wait, a repaint asked for. Returns the
  // number of segments drained.
  int PumpLiveRun();
  // The segments waiting in the sink drawn on the context (the view's
  // panel); the number drawn.
  int DrawLiveSegments(CDrawContext& ctx);
  // An object of a curve is placed in that curve's values: the device
  // mapping of the curve's plot in the window's panel.
  QRect ObjectDeviceRect(const PlotGraphicObject& object) override;
  void DeviceRectToObject(PlotGraphicObject& object, const QRect& rect, unsigned mask) override;
  double ObjectLevelFromDevice(const PlotGraphicObject& object, int device) override;
  // The Analysis Text sheet over a text object (isNew: the working object
  // of a text being made); 1 for OK, 2 for Cancel. The sheets' layer
  // registers it; without one texts are not edited.
  using TextSheetRunner = std::function<int(CPlotViewWnd& window, PlotGraphicObject* object, bool isNew)>;
  static void SetTextSheetRunner(TextSheetRunner run);
  static const TextSheetRunner& TextSheet();
  // The Text tool's click: the sheet on a new text at the point (attached
  // to the curve, -1 none); after OK with a text, the text is added there
  // as one undo step "Add Text", evaluated and drawn. The new object, or
  // null.
  PlotGraphicObject* AddTextAtPoint(QPoint point, int curve);
  // A click on a graphic object of the view (not on its handles).
  void* HitTest(QPoint point, int mode, HitResult* out, bool wantHandle) override;
  // A polygon's vertices through the view's mapping.
  PointI PolygonVertexToDevice(const PlotGraphicObject& polygon, int vertex) override {
    return view.VertexToDevice(polygon, vertex);
  }
  void SetPolygonVertex(PlotGraphicObject& polygon, int vertex, PointI p) override {
    view.SetVertexFromDevice(polygon, vertex, p);
  }

  // The whole view drawn again at the next paint (not only new segments).
  void RedrawWhole() {
    liveRepaint_ = false;
    update();
  }

  // How often the timer drains while the window exists.
  static constexpr int kLiveIntervalMs = 30;

 protected:
  // The value tooltip: the values under the mouse while it is active.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Esc ends a pan.
  void keyPressEvent(QKeyEvent* event) override;

  // ---- what the analysis view asks of the window
  bool MouseLocked() const override { return InputRefused(); }
  int CurveAtPoint(QPoint point) override { return curveAt(point); }
  void SelectCurveAtPoint(unsigned keyFlags, QPoint point) override;
  void TrackCursor(unsigned keyFlags, QPoint point) override;
  void ShowPrompt(int promptId) override;
  // While a right-button pan drags the ranges, the pan cursor.
  void UpdateCursor(int tool) override;
  // The window paints from its image of the stored points: a refresh asks
  // for a whole paint.
  std::unique_ptr<ViewDrawDC> RefreshContext() override;
  void PaintPlot(CDrawContext& ctx) override;
  // A performance tag is edited in the Change Object dialog.
  bool EditElement(PlotGraphicObject* object, bool creating) override;
  // A new or changed object: the window paints afresh.
  void DrawObjectInViews(PlotGraphicObject* /*object*/) override { RedrawWhole(); }
  // A text object in the Analysis Text sheet.
  bool EditTextObject(PlotGraphicObject* object) override;
  void StartTextObject(QPoint point, int curve) override { AddTextAtPoint(point, curve); }
  bool LabelDragMove(QPoint point) override;
  void EndLabelDrag() override;
  int ShownPage() const override { return view.page; }
  int PlotObjectType(const void* object) const override;
  QPoint PlotTextAnchor(const void* object) const override;
  void SetPlotTextAngle(void* object, int angle) override;

 private:
  // The whole view drawn afresh on the context, its page laid out first.
  void DrawWholeView(CDrawContext& ctx);
  // The curve an object is placed on (null: none, device units).
  const PlotWaveform* ObjectCurve(const PlotGraphicObject& object) const;
  bool InputRefused() const;
  bool HasPlottedPoints() const;
  int DrawSegments(CDrawContext& ctx, const std::vector<LiveSegmentValues>& segments);
  void EndPanning();
  // The window's commands, each registered once in Commands(): the run
  // controls and switches, the cursor and tag commands, the view's zoom,
  // scale, curve and option commands, the waveform buffer commands.
  void InstallCommands();
  void InstallRunCommands();
  void InstallCursorCommands();
  void InstallViewCommands();
  void InstallBufferCommands();
  // The view's commands only its own keys and curve menu give (zoom, pan,
  // auto scale, normalise, the font, the colours, ...): OnCommand runs them;
  // the main window's routing never sees them.
  CommandHandlers keyCommands_;

  PlotRunHost& RunHost();
  std::unique_ptr<PlotRunHost> ownRunHost_;
  ViewPlotSink liveSink_;
  CG2DDoc* sinkDocument_ = nullptr;  // the document this window is the sink of
  QTimer liveTimer_;
  PlotBackingStore image_;
  bool liveRepaint_ = false;  // the next paint only adds the new segments
  int panCurve_ = -1;         // the curve a right-button pan drags (-1: none)
  QPoint panFrom_;
  int draggedLabel_ = -1;  // the curve a label drag carries (-1: none)
  QWidget* dragImage_ = nullptr;
  bool tipsBeforeDrag_ = false;
};

// Most pixels of a picture of a plot window; a larger one is refused as
// one the memory cannot hold.
inline constexpr long long kMaxPlotImagePixels = 64LL << 20;
// The plot window painted into an image of the size, laid out for that
// size. False after "Can't Create Image" when no image could be made.
bool RenderPlotViewToBitmap(CPlotViewWnd& window, int width, int height, QImage* out);

// The open plot window whose view shows the curve's page (null: none).
CPlotViewWnd* WindowShowingCurve(CG2DDoc& doc, int curve);
// The open plot windows (user-interface thread only).
const std::vector<CPlotViewWnd*>& PlotViewWindows();
// Performance tags reach the open plot windows' views; their refresh
// after an undo or an edit runs through the analysis-view service.
void InstallLiveTagViews();
// The performance tag of the window's panel whose marker or text holds the
// point (null: none).
PlotGraphicObject* PerformanceTagAt(CPlotViewWnd& window, QPoint point);

// The margin texts' panels over the open plot windows: a text is measured
// in the font the window scales its labels with.
class PlotWindowMarginPanels : public MarginTextPanels {
 public:
  PlotWindowMarginPanels();
  ~PlotWindowMarginPanels() override;
  CAPView* ViewShowing(CG2DDoc& doc, int curve) override;
  CDrawContext* MeasureContext(CAPView& view) override;
  LogFont MarginFont(CAPView& view, CDrawContext& ctx, const FontDesc& font, int curve) override;

 private:
  std::unique_ptr<CDC> device_;
  std::unique_ptr<CDrawContext> ctx_;
};

// The end of an interactive stability run: the texts of a kind not shown
// removed, the margin texts placed on the open windows (keeping those that
// exist) and the document's windows repainted when any changed; 1 then.
// Every plot window registers it as the run's margin-text step.
int PlaceRunMarginTexts(CG2DDoc& doc);

// The program's one thumbnail window: a small floating plot dialog over the
// main plot (template 24100) with its own document and its view (kind 8).
class ThumbnailWindow : public CPlotDlg {
 public:
  // Command 24101: opens the window on the main plot when none is open,
  // else closes it. Returns the open window (null after closing).
  static ThumbnailWindow* Toggle(CAPDoc* mainDocument, const QRect& workArea, QWidget* parent = nullptr);
  static ThumbnailWindow* Open() { return open_; }
  // Closes the open window: its rectangle is remembered for the main plot
  // document, its document detached, the window destroyed.
  static void Close();
  // The rectangle remembered for a plot document (left == right: never placed).
  static PageRect RememberedRect(const CAPDoc* document);
  // RefreshThumbnail: the open window repaints (nothing when none is open).
  static void Refresh();
  // Before a main document frees its run data (the thumbnail lets go of it)
  // or goes (closing: the thumbnail closes too).
  static void MainDocumentFreeing(const CAPDoc* document, bool closing);

  CThumbDoc document;
  CAPDoc* mainDocument = nullptr;
  // OK, Cancel, Esc and the close box close it as command 24101 does.
  void CloseDialog() override;

 protected:
  // The remembered rectangle, else its own size at the work area's top
  // right.
  void PlaceDialog() override;
  // Enter does nothing.
  void OnOK() override {}
  // The document's data on opening: the view repaints (each paint copies
  // the main plot again).
  void GetDocData(int redraw, int arg) override;

 private:
  ThumbnailWindow(CAPDoc* main, const QRect& workArea, QWidget* parent);
  QRect workArea_;
  static inline ThumbnailWindow* open_ = nullptr;
};

}  // namespace orvx
