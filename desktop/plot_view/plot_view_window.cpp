/*
 * Runs the window of a 2D plot: it paints the plot through its view, draws a run's new segments
 * while the run goes on, and turns mouse, wheel and key events into selecting, panning, zooming,
 * dragging and editing. Qt events go first through small methods that return whether or how the
 * input was taken, and the event handlers then pass the rest on to CANView or to callbacks. Open
 * windows stand in one shared list, so code that has only a document or a view can find its
 * windows there. The run side is tied in by a sink that the document points to: a timer drains the
 * curve rings and asks for repaints, and the drawing lock guards setting and clearing that
 * pointer. Results such as a picked curve, a saved undo step or the tool are written to the
 * document, which several windows may show.
 */
#include "desktop/plot_view/plot_view_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "circuit/cir_thread.h"
#include "circuit/edit_cursors.h"
#include "core/commands/command_ids.h"
#include "core/report/report_message.h"
#include "core/resources/command_strings.h"
#include "core/services/clipboard_text.h"
#include "core/utilities/time_texts.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/critical_sections.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_threads.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/paint_scope.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/text_measure.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/window_management.h"
#include "plots/plot2d/data_point_labels.h"
#include "plots/plot2d/envelope.h"
#include "plots/plot2d/frame_rules.h"
#include "plots/plot2d/live_plotting.h"
#include "plots/plot2d/plot_coordinates.h"
#include "plots/plot2d/waveform_buffer_dialog.h"
#include "desktop/plot_view/change_object_dlg.h"
#include "desktop/plot_view/curve_fit_dlg.h"
#include "desktop/plot_view/goto_sheets.h"
#include "desktop/plot_view/live_segments.h"
#include "desktop/plot_view/plot_element_dlg.h"
#include "desktop/plot_view/plot_object_defaults.h"
#include "desktop/plot_view/stability_markers.h"
#include "desktop/plot_view/text_tags.h"
#include "desktop/plot_view/view_layout_host.h"
#include "desktop/plot_view/waveform_labels.h"

namespace orvx {

namespace {

// Takes each byte as one Latin-1 character, so any byte value converts; the explicit size keeps
// the text whole even with a zero byte inside.
QString ToQString(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// Collects the text of the curve labels by running the view's own label routines with a string to
// write to and a context that has no device. For a plot with curves 2 and 5 the order is: header,
// label of 2, label of 5, a closing call for curve 2, then a line break. Without a document or
// records the result is empty.
std::string CurveLabelsText(CAPView& view, const std::function<std::string(int plot)>& header) {
  CAPDoc* doc = view.doc;
  std::string text;
  if (!doc || !doc->plotRecords) return text;
  CDrawContext ctx(nullptr);
  const bool thumbnail = view.thumbnail || view.viewKind == kKindThumbnail;
  const int pages = thumbnail ? 1 : doc->PlotPageCount();
  // Without the panel grid flag pageIndex is ignored, and a pass of the page loop takes in every
  // curve that is not hidden.
  const bool paged = (doc->flags & kDocPanelGrid) != 0;
  for (int page = 0; page < pages; ++page) {
    // The highest plot number in use sets the loop's end, so gaps are possible: visible curves in
    // plots 1 and 3 give 3, and the pass for plot 2 finds no first curve and adds nothing.
    int plots = 0;
    for (int i = 0; i < doc->recordCount; ++i) {
      const PlotWaveform& c = doc->plotRecords[i];
      if (!c.hidden && (!paged || c.pageIndex == page)) plots = std::max(plots, c.compactPlot);
    }
    if (thumbnail) plots = std::min(plots, 1);
    for (int plot = 1; plot <= plots; ++plot) {
      int first = -1;
      for (int i = 0; i < doc->recordCount; ++i) {
        const PlotWaveform& c = doc->plotRecords[i];
        if (c.hidden || c.compactPlot != plot || (paged && c.pageIndex != page)) continue;
        // The first curve found stands for the whole plot: the header is written once, before its
        // label, either by the caller's function or by the view.
        if (first < 0) {
          first = i;
          if (header)
            text += header(plot);
          else
            view.DrawLabelHeader(nullptr, i, &text);
        }
        view.DrawCurveLabel(ctx, i, 1, 1, &text);
      }
      if (first < 0) continue;
      // The same routine with 0 in place of 1, once for each plot that has curves, after all their
      // labels.
      view.DrawCurveLabel(ctx, first, 0, 1, &text);
      text += "\r\n";
    }
  }
  return text;
}

namespace {

// The open plot windows (user-interface thread only): a document's
// FreeViewGdiObjects reaches the value labels of each of its views.
std::vector<CPlotViewWnd*>& OpenPlotWindows() {
  // Holds plain pointers and owns nothing: a window adds itself in its constructor and takes
  // itself out in its destructor. Being local to the function, the list exists by the time the
  // first window asks for it.
  static std::vector<CPlotViewWnd*> windows;
  return windows;
}

}  // namespace

// This is the live list and not a copy, so a caller must not open or close plot windows while
// walking it.
const std::vector<CPlotViewWnd*>& PlotViewWindows() { return OpenPlotWindows(); }

namespace {

// Goes through all windows without stopping at the first match, since one document can be shown in
// several.
void ReleaseViewLabels(CAPDoc& document) {
  for (CPlotViewWnd* window : OpenPlotWindows())
    if (window->view.doc == &document) window->view.FreeValueTags();
}

}  // namespace

// Gives the first window, in order of opening, whose view is on the curve's page. An index out of
// range, a hidden curve and one without a plot number (0 or less) give null, and thumbnails are
// passed over.
CPlotViewWnd* WindowShowingCurve(CG2DDoc& doc, int curve) {
  if (curve < 0 || curve >= doc.recordCount) return nullptr;
  const PlotWaveform& c = doc.plotRecords[curve];
  if (c.hidden || c.compactPlot <= 0) return nullptr;
  for (CPlotViewWnd* window : OpenPlotWindows())
    if (window->view.doc == &doc && window->viewKind != kKindThumbnail && c.pageIndex == window->view.page)
      return window;
  return nullptr;
}

PlotWindowMarginPanels::PlotWindowMarginPanels() = default;
PlotWindowMarginPanels::~PlotWindowMarginPanels() = default;

CAPView* PlotWindowMarginPanels::ViewShowing(CG2DDoc& doc, int curve) {
  CPlotViewWnd* window = WindowShowingCurve(doc, curve);
  return window ? &window->view : nullptr;
}

// Made on first use and then shared by all views, which is why the view is not looked at. The
// context draws on device_, so the two must be kept together. Without a screen device the result
// is null and the next call tries again.
CDrawContext* PlotWindowMarginPanels::MeasureContext(CAPView& /*view*/) {
  if (!ctx_) {
    device_ = CreateScreenDC();
    if (device_) ctx_ = std::make_unique<CDrawContext>(device_.get());
  }
  return ctx_.get();
}

// The window is recognised by the address of the view inside it, so that the texts are measured
// with that window's scaled font. A view in no open window falls back to the base class.
LogFont PlotWindowMarginPanels::MarginFont(CAPView& view, CDrawContext& ctx, const FontDesc& font,
                                           int curve) {
  for (CPlotViewWnd* window : OpenPlotWindows())
    if (&window->view == &view) return window->CreateScaledFont(ctx, font, 0, curve);
  return MarginTextPanels::MarginFont(view, ctx, font, curve);
}

int PlaceRunMarginTexts(CG2DDoc& doc) {
  // Texts of a kind switched off go with the run; the rest are placed for
  // the run's branch, keeping where the user put the ones that exist.
  const bool removed = RemoveHiddenMarginTexts(doc);
  // Lives for this one call, so the screen device it may open is shared by all texts placed here
  // and let go at the end.
  PlotWindowMarginPanels panels;
  const int placed = StabilityMarginsText(doc, true, &panels);
  if (removed || placed)
    for (CPlotViewWnd* window : OpenPlotWindows())
      if (window->view.doc == &doc) window->update();
  return removed || placed ? 1 : 0;
}

namespace {

// The shown curve whose Y label holds the point (in cursor mode, alternate:
// whose cursor letter box does), as the page's layout placed them; -1 none.
int CurveLabelAt(const CAPView& view, QPoint point, bool alternate) {
  const CAPDoc* doc = view.doc;
  if (!doc || view.panel < 0 || view.panel >= kPlotPanels) return -1;
  for (int i = 0; i < doc->recordCount; ++i) {
    const PlotWaveform& c = doc->plotRecords[i];
    if (c.hidden || c.compactPlot <= 0 || c.pageIndex != view.page) continue;
    const PlotWaveform::PanelLayout& lay = c.layout[view.panel];
    // A QRect built from two corners includes both, while the stored right and bottom lie one past
    // the box. Stored corners (10, 20) and (18, 30) thus cover x 10 to 17 and y 20 to 29. A box of
    // all zeros becomes an invalid rectangle, and the test below rejects it, as it does a label of
    // zero width.
    const QRect box = alternate ? QRect(QPoint(lay.cursorBox[0], lay.cursorBox[1]),
                                        QPoint(lay.cursorBox[2] - 1, lay.cursorBox[3] - 1))
                                : QRect(lay.labelX, lay.labelY, lay.labelWidth[1], view.lineHeight);
    if (box.isValid() && box.contains(point)) return i;
  }
  return -1;
}

}  // namespace

// Sets up everything that ties the window to its document, the run and the mouse. The two hooks
// installed first use no window of their own (a plain function and a lambda without captures), so
// they stay valid after this window closes. The callbacks that capture this are held by the
// window's own members.
CPlotViewWnd::CPlotViewWnd(CAPDoc* document, QWidget* parent) : CANView(document, parent), view(document) {
  kind = kKindPlot2D;
  setMouseTracking(true);
  SetViewLabelRelease(&ReleaseViewLabels);
  // A finished stability run places its margin texts on the plot windows.
  if (!LifecycleHooks().stabilityMarginTexts)
    LifecycleHooks().stabilityMarginTexts = [](CG2DDoc& d) { PlaceRunMarginTexts(d); };
  OpenPlotWindows().push_back(this);
  InstallLiveTagViews();
  // The window draws its 2D plot's run as it goes, unless something else
  // already takes the document's points.
  auto* plot = dynamic_cast<CG2DDoc*>(document);
  // One window at most feeds on a document's run: a second window of the same document finds
  // plotSink taken, leaves sinkDocument_ unset, and its timer ticks then do nothing. The sink gets
  // its document before it is published, and publishing happens under the drawing lock because the
  // run may be on another thread.
  if (plot && plot->kind == kKindPlot2D && !plot->plotSink) {
    sinkDocument_ = plot;
    liveSink_.document = plot;
    CriticalSectionGuard hold(kCsPlotDrawing);
    plot->plotSink = &liveSink_;
  }
  // The window is given as context object, so Qt drops the connection when the window goes.
  QObject::connect(&liveTimer_, &QTimer::timeout, this, [this] { PumpLiveRun(); });
  liveTimer_.start(kLiveIntervalMs);
  // The curve under a point: a digital row or an analog curve's stored
  // segments passing near.
  view.curveHitTest = [this](int record, PointI point) { return StoredCurvePassesNear(view, record, point); };
  // The -1 asks for no particular cursor; TrackCursor makes the same search with cursor 0 or 1.
  curveAt = [this](QPoint point) { return view.FindCurveAtPoint({point.x(), point.y()}, -1); };
  labelAt = [this](QPoint point, bool alternate) { return CurveLabelAt(view, point, alternate); };
  // A double click on a performance tag edits it.
  openGraphicObject = [this](QPoint point) {
    // Performance tags are tried first, without a device context; only if none is hit are the
    // other objects searched. The result tells whether an object was found, not whether its edit
    // was accepted, and OnLButtonDblClk relies on that to choose its action.
    PlotGraphicObject* tag = PerformanceTagAt(*this, point);
    if (!tag) {
      std::unique_ptr<CDC> dc = CreateScreenDC();
      // Declared after the device so that it is destroyed before it. Without a screen device it
      // stays empty and the search gets a null context.
      std::optional<CDrawContext> ctx;
      if (dc) ctx.emplace(dc.get());
      tag = view.GraphicObjectAt(ctx ? &*ctx : nullptr, {point.x(), point.y()});
    }
    if (tag) EditPlotObject(tag);
    return tag != nullptr;
  };
  // The value tips show in inactive windows too.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  const QScreen* screen = QGuiApplication::primaryScreen();
  view.CreateToolTip(screen ? screen->availableGeometry().width() : 0);
  InstallCommands();
}

// Answers tool tip requests itself and leaves all other events to the base class. With no text the
// old tip is hidden and the event ignored, which lets Qt offer it to the parent. The text is
// escaped so that a less-than sign in it is not read as markup, and it is filled in after the
// width so that a percent sign followed by a digit in it is not taken for a placeholder.
bool CPlotViewWnd::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return CANView::event(event);
  const QPoint at = static_cast<QHelpEvent*>(event)->pos();
  const std::string text = view.toolTip.active ? view.GetToolTipText({at.x(), at.y()}) : std::string();
  if (text.empty()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // Wrapped at a quarter of the work area.
  const QString html = QStringLiteral("<p style='white-space:pre-wrap; max-width:%1px'>%2</p>")
                           .arg(view.toolTip.maxWidth)
                           .arg(QString::fromStdString(text).toHtmlEscaped());
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), html, this, QRect(),
                     CAPView::ToolTipState::kAutoPopMs);
  return true;
}

// A window that is not hosted leaves this to the base class; a hosted one stores the tool in the
// document.
void CPlotViewWnd::SetToolMode(int tool) {
  if (!hosted) {
    CANView::SetToolMode(tool);
    return;
  }
  CAPDoc* doc = view.doc;
  if (!doc) return;
  // True only when the cursor tool is entered or left. Going from one other tool to another makes
  // both comparisons false, and the curve buffers are kept; otherwise they are freed and the plot
  // is drawn again.
  const bool cursorChanged = (tool == kCmdCursor) != (doc->tool == kCmdCursor);
  doc->tool = tool;
  if (cursorChanged) {
    for (PlotWaveform& c : doc->Records()) FreePlotCurveBuffers(&c);
    update();
  }
  UpdateCursor(tool);
}

// The window leaves the shared list first, so that walks over open windows no longer meet it.
CPlotViewWnd::~CPlotViewWnd() {
  delete dragImage_;
  std::erase(OpenPlotWindows(), this);
  liveTimer_.stop();
  if (sinkDocument_) {
    // The sink is a member and dies with the window, so the document must stop pointing to it
    // before that, under the same lock that was held when it was set. The comparison keeps a sink
    // that someone else has put in its place since.
    CriticalSectionGuard hold(kCsPlotDrawing);
    if (sinkDocument_->plotSink == &liveSink_) sinkDocument_->plotSink = nullptr;
  }
}

// Runs on every timer tick. It drains the rings of a threaded run, asks for a repaint if segments
// are waiting, and returns the sum of what the drains reported. It does nothing once the
// document's points go to another sink.
int CPlotViewWnd::PumpLiveRun() {
  CG2DDoc* plot = sinkDocument_;
  if (!plot || plot->plotSink != &liveSink_) return 0;
  int drained = 0;
  // Only a threaded run leaves its rings to this thread; otherwise the run
  // thread reads them itself.
  if (plot->threadedRun.load() && plot->plotRecords && !plot->noDraw) {
    // Records may hold different numbers of contexts, so the largest sets the passes: with 1, 4
    // and 2 the loop drains rings 0 to 3.
    std::size_t contexts = 0;
    for (int i = 0; i < plot->recordTotal; ++i)
      contexts = std::max(contexts, plot->plotRecords[i].contexts.size());
    for (std::size_t k = 0; k < contexts; ++k)
      drained += DrainCurveRing(*plot, static_cast<int>(k), -1, RingDrawThreshold(), 0);
  }
  // Tested outside the block above, because segments can be waiting even when the rings were not
  // drained here. update() only queues a paint; the flag records that the live run asked for it.
  if (liveSink_.HasPending()) {
    liveRepaint_ = true;
    update();
  }
  return drained;
}

// Segments arrive as plot values and become pixels only now, with the panel's mapping of this
// moment, so a change of scale since they were stored is taken into account. Returns how many were
// drawn; with no valid panel that is 0.
int CPlotViewWnd::DrawSegments(CDrawContext& ctx, const std::vector<LiveSegmentValues>& segments) {
  int drawn = 0;
  const int p = view.panel;
  if (p < 0 || p >= kPlotPanels) return 0;
  for (const LiveSegmentValues& s : segments) {
    // Tested before the record is looked up by the same index.
    if (!ViewDrawsLiveCurve(view, s.curve)) continue;
    const PlotWaveform& c = view.doc->plotRecords[s.curve];
    DrawLiveSegment(ctx, view, s.number, s.curve, s.branch, s.last != 0, ValueToPixel(c, p, 0, s.x0),
                    PlotMapValue(c, nullptr, p, 1, s.y0), ValueToPixel(c, p, 0, s.x1),
                    PlotMapValue(c, nullptr, p, 1, s.y1));
    ++drawn;
  }
  return drawn;
}

// The count can be lower than the number of segments taken, since those of curves this view does
// not draw are passed over.
int CPlotViewWnd::DrawLiveSegments(CDrawContext& ctx) {
  bool redraw = false;
  return DrawSegments(ctx, liveSink_.Take(&redraw));
}

// Also true without a document, so code that goes on after a false result can use view.doc.
bool CPlotViewWnd::InputRefused() const {
  return !view.doc || PlotInputRefused(*view.doc, runInProgress(), runPaused());
}

bool CPlotViewWnd::HasPlottedPoints() const { return view.doc && view.doc->HasPointData(); }

namespace {

// One target for all plot windows, held here so that whoever sets it needs no window. Until it is
// set its drop function is empty, and label drags do not start.
CPlotViewWnd::LabelDropTarget& LabelDrop() {
  static CPlotViewWnd::LabelDropTarget target;
  return target;
}

}  // namespace

void CPlotViewWnd::SetLabelDropTarget(LabelDropTarget target) { LabelDrop() = std::move(target); }

// Handles both the start and every later move of a label drag, told apart by the document's
// tracking value. Returns true while a label is being carried. Tracking that is on with no dragged
// label belongs to another kind of drag, and the answer is false.
bool CPlotViewWnd::LabelDragMove(QPoint point) {
  CANDoc* document = AnalysisDoc();
  // A cast of a null pointer gives null, so the test of plot below also covers a missing document.
  auto* plot = dynamic_cast<CAPDoc*>(document);
  const LabelDropTarget& target = LabelDrop();
  if (!plot || !target.drop) return false;
  if (document->tracking == 0) {
    // A drag starts on a curve's label while the bar shows its grid.
    if (!target.shown || !target.shown(*plot)) return false;
    const int curve = labelAt(point, false);
    if (curve < 0) return false;
    draggedLabel_ = curve;
    document->tracking = kTrackLabelDrag;
    // No tool tip comes up over the plot while the label is carried.
    tipsBeforeDrag_ = view.toolTip.active;
    view.toolTip.active = false;
    QToolTip::hideText();
    // The label's text, drawn in the view's font, goes with the pointer.
    const QString text = QString::fromLatin1(plot->plotRecords[curve].label[1].c_str());
    const QFontMetrics metrics(font());
    // Leaves two pixels at each side and one above and below: a text 40 wide in a font 14 high
    // gives a picture of 44 by 16.
    QPixmap picture(std::max(1, metrics.horizontalAdvance(text) + 4), metrics.height() + 2);
    picture.fill(palette().color(QPalette::Base));
    {
      // The inner block ends the painter before the picture is handed on; a pixmap must not be
      // used elsewhere while it is being painted on.
      QPainter painter(&picture);
      painter.setFont(font());
      painter.setPen(palette().color(QPalette::Text));
      painter.drawText(picture.rect(), Qt::AlignCenter, text);
    }
    delete dragImage_;
    // Has no parent, so that it can float outside the window; therefore it must be deleted by
    // hand, here before a new one, in EndLabelDrag and in the destructor. It lets mouse events
    // through and takes no focus, so the drag below it goes on undisturbed.
    auto* image = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setAttribute(Qt::WA_ShowWithoutActivating);
    image->setObjectName("LabelDragImage");
    image->setPixmap(picture);
    image->setWindowOpacity(0.7);
    image->resize(picture.size());
    dragImage_ = image;
  } else if (draggedLabel_ < 0) {
    return false;
  }
  if (dragImage_) {
    // Moved before it is shown, so that it first appears at the pointer.
    dragImage_->move(mapToGlobal(point));
    dragImage_->show();
  }
  // The arrow over the bar says the label can be dropped there.
  const bool over = target.over && target.over(*plot, mapToGlobal(point));
  setCursor(over ? Qt::ArrowCursor : Qt::ForbiddenCursor);
  return true;
}

// Clears the drag's state before it calls the target, so the drag is already over when the drop
// runs. Harmless without a drag: the index is then -1 and nothing is dropped.
void CPlotViewWnd::EndLabelDrag() {
  const int curve = draggedLabel_;
  draggedLabel_ = -1;
  delete dragImage_;
  dragImage_ = nullptr;
  // The saved value means something only if a drag had begun.
  if (curve >= 0) view.toolTip.active = tipsBeforeDrag_;
  unsetCursor();
  auto* plot = dynamic_cast<CAPDoc*>(AnalysisDoc());
  const LabelDropTarget& target = LabelDrop();
  if (!plot || curve < 0 || !target.drop) return;
  // Dropped where the button came up.
  const QPoint at(plot->lastMousePoint[0], plot->lastMousePoint[1]);
  target.drop(*plot, curve, mapToGlobal(at));
}

// Zooms only with Ctrl held; a false result lets wheelEvent pass the event on. The curve under the
// pointer is picked first, so that the zoom finds it as the active one; over empty ground the
// active curve stays and the zoom still takes place.
bool CPlotViewWnd::OnMouseWheel(int delta, Qt::KeyboardModifiers modifiers, QPoint point) {
  if (!HasPlottedPoints() || InputRefused() || !(modifiers & Qt::ControlModifier)) return false;
  PickCurveAt(point);
  ZoomPlot(*view.doc, view.page, delta > 0);
  update();
  return true;
}

// False keeps mousePressEvent from handing the press to the analysis view.
bool CPlotViewWnd::OnLButtonDown(QPoint /*point*/) {
  if (InputRefused()) {
    if (resetAnalysisMarks) resetAnalysisMarks();
    return false;
  }
  return true;
}

// The order of the tests decides: a curve under the point starts a pan, then in cursor mode a
// cursor letter box moves a cursor, and only then does a label ask for the menu. A run in progress
// blocks all three.
CPlotViewWnd::RightButton CPlotViewWnd::OnRButtonDown(QPoint point, Qt::KeyboardModifiers modifiers,
                                                      bool leftHeld) {
  CAPDoc* doc = view.doc;
  if (!doc || runInProgress()) return kRightNothing;
  const int curve = curveAt(point);
  if (curve >= 0 && curve < doc->recordCount) {
    // Saved once at the press; the moves save nothing, so one undo step covers the whole pan.
    doc->SaveScaleUndo("Panning");
    if ((modifiers & Qt::AltModifier) && placeRightCursor) placeRightCursor(point);
    panCurve_ = curve;
    panFrom_ = point;
    // Only a visible widget can grab the mouse. The grab keeps the moves coming when the pointer
    // leaves the window.
    if (isVisible()) grabMouse();
    UpdateCursor(0);
    return kRightPanning;
  }
  if (view.cursorMode) {
    const int hit = labelAt(point, true);
    if (hit >= 0 && hit < doc->recordCount) {
      // With the left button also down the curve goes to cursor 0, otherwise to cursor 1.
      view.SelectCurve(nullptr, hit, leftHeld ? 0 : 1, false, true);
      update();
      return kRightCursor;
    }
  }
  return labelAt(point, false) >= 0 ? kRightMenu : kRightNothing;
}

// Each call pans by the step since the last one, because panFrom_ moves along: a press at x 100
// followed by moves to 110 and 125 pans from 100 to 110, then from 110 to 125. The thumbnail and
// the window are redrawn only if something changed.
bool CPlotViewWnd::OnPanMove(QPoint point) {
  if (!Panning() || !view.doc || point == panFrom_) return false;
  const int changed =
      DragPan(*view.doc, view.panel, panCurve_, {panFrom_.x(), panFrom_.y()}, {point.x(), point.y()});
  panFrom_ = point;
  if (changed) {
    ThumbnailWindow::Refresh();
    update();
  }
  return changed != 0;
}

void CPlotViewWnd::OnRButtonUp() {
  if (InputRefused() || !Panning()) return;
  EndPanning();
}

void CPlotViewWnd::EndPanning() {
  // Cleared before UpdateCursor is called, which would otherwise show the panning shape again.
  panCurve_ = -1;
  if (QWidget::mouseGrabber() == this) releaseMouse();
  UpdateCursor(
      CursorShapeTool(KeyFlagsOf(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers())));
}

// While panning the tool does not matter. A wait cursor set for the whole application is left in
// place, and the shape is set only if it differs.
void CPlotViewWnd::UpdateCursor(int tool) {
  if (!Panning()) {
    CANView::UpdateCursor(tool);
    return;
  }
  const QCursor* shown = QGuiApplication::overrideCursor();
  const auto pan = static_cast<Qt::CursorShape>(StandardCursorShape(kCursorPan));
  if (!(shown && shown->shape() == Qt::WaitCursor) && cursor().shape() != pan) setCursor(pan);
}

void CPlotViewWnd::keyPressEvent(QKeyEvent* event) {
  // Stops the pan where it is: the distance already panned stays.
  if (event->key() == Qt::Key_Escape && Panning()) {
    EndPanning();
    event->accept();
    return;
  }
  CANView::keyPressEvent(event);
}

void CPlotViewWnd::SelectCurveAtPoint(unsigned keyFlags, QPoint point) {
  CAPDoc* doc = view.doc;
  if (!doc) return;
  // In cursor mode a label's curve goes to the left cursor (right with Shift).
  if (view.cursorMode) {
    const int label = labelAt(point, true);
    if (label >= 0 && label < doc->recordCount)
      view.SelectCurve(nullptr, label, (keyFlags & kMkShift) ? 1 : 0, false, true);
  }
  // Runs even if a cursor was just moved above, so the click can also change the active curve.
  PickCurveAt(point);
}

// Looks in the plot area first and at the labels only if nothing is found there. Returns the curve
// found, even if the active curve did not change, or -1.
int CPlotViewWnd::PickCurveAt(QPoint point) {
  CAPDoc* doc = view.doc;
  if (!doc) return -1;
  int curve = curveAt(point);
  const bool byLabel = curve < 0;
  if (byLabel) curve = labelAt(point, false);
  if (curve < 0 || curve >= doc->recordCount) return -1;
  // The cursors follow the new active curve; a curve of the active curve's
  // plot found in the plot area changes nothing, one found by its label
  // always becomes the active curve.
  const int before = doc->selectedCurve;
  view.SelectCurve(nullptr, curve, -1, true, byLabel);
  if (doc->selectedCurve != before) {
    // A negative branch becomes 0, so the texts are always worked out for some branch.
    RefreshTextObjects(*doc, std::max(0, CursorBranchOf(curve, 0)));
    update();
  }
  return curve;
}

void CPlotViewWnd::TrackCursor(unsigned keyFlags, QPoint point) {
  if (trackCursor) {
    trackCursor(keyFlags, point);
    return;
  }
  // A press or drag near another curve of the plot takes the cursor there
  // first, then moves it along that curve.
  CAPDoc* doc = view.doc;
  if (!doc || !HasPlottedPoints()) return;
  const int cursor = (keyFlags & kMkLButton) ? 0 : 1;
  const int found = view.FindCurveAtPoint({point.x(), point.y()}, cursor);
  // Skipped when the cursor is already on that curve, so a drag along one curve does not select it
  // again at every move.
  if (found >= 0 && found != CursorCurve(cursor)) view.SelectCurve(nullptr, found, cursor, false, true);
  PlaceCursorAtPoint(keyFlags, point);
}

void CPlotViewWnd::ShowPrompt(int promptId) {
  if (promptId && setPrompt) setPrompt(promptId);
}

// Gives no context to draw with at once: the change appears with the queued paint, and callers get
// null.
std::unique_ptr<ViewDrawDC> CPlotViewWnd::RefreshContext() {
  update();
  return nullptr;
}

// A result other than null also promises that view.panel is in range, and the coordinate methods
// below use it as an index on that ground. An object with recordIndex -1 belongs to no curve and
// gives null.
const PlotWaveform* CPlotViewWnd::ObjectCurve(const PlotGraphicObject& object) const {
  const CAPDoc* doc = view.doc;
  if (!doc || !doc->plotRecords || object.recordIndex < 0 || object.recordIndex >= doc->recordCount)
    return nullptr;
  if (view.panel < 0 || view.panel >= kPlotPanels) return nullptr;
  return &doc->plotRecords[object.recordIndex];
}

int CPlotViewWnd::PlotObjectType(const void* object) const {
  return object ? static_cast<const PlotGraphicObject*>(object)->objectKind : 0;
}

QPoint CPlotViewWnd::PlotTextAnchor(const void* object) const {
  if (!object) return {};
  const auto* text = static_cast<const PlotGraphicObject*>(object);
  const PointI a = view.ObjectToDevice(text->recordIndex, text->x1, text->y1);
  return {a.x, a.y};
}

void CPlotViewWnd::SetPlotTextAngle(void* object, int angle) {
  if (!object) return;
  auto* text = static_cast<PlotGraphicObject*>(object);
  // An unchanged angle causes no redraw.
  if (text->objectKind != kObjText || text->angle == angle) return;
  text->angle = angle;
  RedrawWhole();
}

// With wantHandle only the turning handle counts, and a miss gives null. Otherwise objects come
// first and the handle is the fallback, so that a click on a handle lying outside its text still
// finds the text.
void* CPlotViewWnd::HitTest(QPoint point, int /*mode*/, HitResult* out, bool wantHandle) {
  if (!view.doc) return nullptr;
  std::unique_ptr<CDC> dc = CreateScreenDC();
  std::optional<CDrawContext> ctx;
  if (dc) ctx.emplace(dc.get());
  // The turning handle of a selected text of this page: a drag there
  // turns the text, a click keeps it selected.
  const auto handleAt = [&]() -> PlotGraphicObject* {
    for (CNode* node = view.doc->graphicObjects.head; node; node = node->next) {
      auto* text = static_cast<PlotGraphicObject*>(node);
      if (text->objectKind != kObjText || !(text->flags & kObjSelected) || !view.ObjectShownHere(*text, -1))
        continue;
      const PointI h = view.TextHandlePoint(ctx ? &*ctx : nullptr, *text);
      // The handle's square is widened by one pixel on each side to make it easier to hit.
      if (std::abs(h.x - point.x()) <= CAPView::kTextHandleHalf + 1 &&
          std::abs(h.y - point.y()) <= CAPView::kTextHandleHalf + 1)
        return text;
    }
    return nullptr;
  };
  if (wantHandle) {
    PlotGraphicObject* text = handleAt();
    if (text && out) {
      out->objectKind = 3;
      out->shapeKind = kObjText;
      // Points into the object itself, so a change made through it changes the object, and it is
      // valid only as long as the object exists.
      out->flags = &text->flags;
      out->recordIndex = text->recordIndex;
      out->handle = kRotationHandleBits;  // the tracker moves both coordinates
      const RectI r = view.GraphicObjectRect(ctx ? &*ctx : nullptr, *text);
      out->rect = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized();
    }
    return text;
  }
  PlotGraphicObject* object = view.GraphicObjectAt(ctx ? &*ctx : nullptr, {point.x(), point.y()});
  if (!object) object = handleAt();
  if (!object) return nullptr;
  if (out) {
    out->objectKind = 3;
    out->shapeKind = object->objectKind;
    out->flags = &object->flags;
    out->recordIndex = object->recordIndex;
    out->filled = object->fillColour != kDefaultFill;
    const RectI r = view.GraphicObjectRect(ctx ? &*ctx : nullptr, *object);
    out->rect = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized();
  }
  return object;
}

// Chooses by what the object is tied to: a curve (its own axes), nothing (-1, plot-area units), or
// else the base class. The corners are sorted, since larger values can mean smaller pixels. Both
// corners belong to the rectangle: pixels 10 and 30 give left 10 and right 30, the very edges
// DeviceRectToObject reads back.
QRect CPlotViewWnd::ObjectDeviceRect(const PlotGraphicObject& object) {
  const PlotWaveform* c = ObjectCurve(object);
  if (!c && object.recordIndex == -1) {
    // In plot-area units.
    const PointI a = view.ObjectToDevice(-1, object.x1, object.y1), b = view.ObjectToDevice(-1, object.x2, object.y2);
    return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
  }
  if (!c) return CANView::ObjectDeviceRect(object);
  const int x1 = ValueToPixel(*c, view.panel, 0, object.x1), x2 = ValueToPixel(*c, view.panel, 0, object.x2);
  const int y1 = ValueToPixel(*c, view.panel, 1, object.y1), y2 = ValueToPixel(*c, view.panel, 1, object.y2);
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

// The mask names the edges to write: 0x100 left, 0x200 right, 0x400 top, 0x800 bottom. Edges not
// named keep their exact values and do not pick up rounding from pixels. A mask of 0x300 changes
// x1 and x2 only; 0xF00 writes all four.
void CPlotViewWnd::DeviceRectToObject(PlotGraphicObject& object, const QRect& rect, unsigned mask) {
  const PlotWaveform* c = ObjectCurve(object);
  if (!c && object.recordIndex == -1) {
    double x = 0, y = 0;
    view.DeviceToObject(-1, {rect.left(), rect.top()}, &x, &y);
    if (mask & 0x100) object.x1 = x;
    if (mask & 0x400) object.y1 = y;
    view.DeviceToObject(-1, {rect.right(), rect.bottom()}, &x, &y);
    if (mask & 0x200) object.x2 = x;
    if (mask & 0x800) object.y2 = y;
    return;
  }
  if (!c) return CANView::DeviceRectToObject(object, rect, mask);
  if (mask & 0x100) object.x1 = PixelToValue(*c, view.panel, 0, rect.left());
  if (mask & 0x200) object.x2 = PixelToValue(*c, view.panel, 0, rect.right());
  if (mask & 0x400) object.y1 = PixelToValue(*c, view.panel, 1, rect.top());
  if (mask & 0x800) object.y2 = PixelToValue(*c, view.panel, 1, rect.bottom());
}

double CPlotViewWnd::ObjectLevelFromDevice(const PlotGraphicObject& object, int device) {
  const PlotWaveform* c = ObjectCurve(object);
  if (!c) return CANView::ObjectLevelFromDevice(object, device);
  // A vertical measurement's level runs along X, a horizontal one's along Y.
  const int kind = object.objectKind == kObjPointTag ? object.subKind : object.objectKind;
  return PixelToValue(*c, view.panel, kind == kObjVerticalMeasure ? 0 : 1, device);
}

namespace {
// One runner serves all windows. It is empty until set, and calling an empty function throws, so
// the users below test it first.
CPlotViewWnd::TextSheetRunner& TextSheetSlot() {
  static CPlotViewWnd::TextSheetRunner run;
  return run;
}
}  // namespace

void CPlotViewWnd::SetTextSheetRunner(TextSheetRunner run) { TextSheetSlot() = std::move(run); }
const CPlotViewWnd::TextSheetRunner& CPlotViewWnd::TextSheet() { return TextSheetSlot(); }

bool CPlotViewWnd::EditTextObject(PlotGraphicObject* object) {
  if (!object || !TextSheet()) return false;
  const bool accepted = TextSheet()(*this, object, false) == kIdOk;
  // Also after a cancel, since the sheet was given the object itself and not a copy.
  update();
  return accepted;
}

// Makes a text in two stages: the sheet fills a temporary object, and only an accepted, non-empty
// text leads to an undo step and a real object. A cancel therefore leaves the document as it was.
// A curve index past the end becomes -1, which places the text in plot-area units.
PlotGraphicObject* CPlotViewWnd::AddTextAtPoint(QPoint point, int curve) {
  CAPDoc* doc = view.doc;
  if (!doc || !TextSheet()) return nullptr;
  if (curve >= doc->recordCount) curve = -1;
  // The sheet edits a working object; the real one is made after OK.
  PlotGraphicObject working{};
  // Frees the temporary object on every way out, including a failed initialisation and the early
  // returns.
  struct Free {
    PlotGraphicObject& o;
    ~Free() { FreePlotGraphicObject(&o); }
  } free{working};
  if (InitPlotGraphicObject(&working) != 0) return nullptr;
  working.objectKind = kObjText;
  StyleNewPlotObject(*doc, working, kObjText);
  if (doc->ownerDoc) working.font = doc->ownerDoc->objectFont;
  working.recordIndex = working.recordIndex2 = curve;
  working.panel = view.panel;
  view.DeviceToObject(curve, {point.x(), point.y()}, &working.x1, &working.y1);
  working.x2 = working.x1, working.y2 = working.y1;
  if (TextSheet()(*this, &working, true) != kIdOk || !working.text || !*working.text) return nullptr;
  doc->SelectAllObjects(0, plotGroup, 4, false);
  doc->SaveUndo((std::string("Add ") + PlotObjectKindName(kObjText)).c_str());
  const std::int32_t mode = doc->graphicObjects.insertMode;
  // Put back straight after the one insertion, before the result is tested, so a failure restores
  // it too.
  doc->graphicObjects.insertMode = 1;
  PlotGraphicObject* object = doc->NewGraphicObject();
  doc->graphicObjects.insertMode = mode;
  if (!object) {
    ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(this), kErrOutOfMemory);
    return nullptr;
  }
  object->objectKind = kObjText;
  object->font = working.font;
  // The swap hands the strings over without copying. The temporary object receives the new
  // object's former pointers, and the guard frees those.
  std::swap(object->text, working.text);
  std::swap(object->richText, working.richText);
  object->angle = working.angle;
  object->justifyH = working.justifyH;
  object->justifyV = working.justifyV;
  CopyObjectStyle(*object, working);
  object->flags = working.flags & ~kObjSelected;
  // Takes over this one bit from the temporary object and keeps the new object's other bits.
  object->flags2 = (object->flags2 & ~kObjEvaluateFormulas) | (working.flags2 & kObjEvaluateFormulas);
  std::memcpy(object->bracket, working.bracket, sizeof object->bracket);
  object->recordIndex = object->recordIndex2 = working.recordIndex;
  object->x1 = object->x2 = working.x1;
  object->y1 = object->y2 = working.y1;
  object->plotGroup = plotGroup;
  object->panel = view.panel;
  // Page and curve ids are set once recordIndex is in place.
  doc->SetObjectPage(*object, view.page);
  doc->SetObjectCurveIds(*object);
  if (doc->ownerDoc) doc->ownerDoc->NotifyChanged();
  // A text without a curve (-1) uses the branch of curve 0, and a negative branch becomes 0.
  EvaluateTextObject(*doc, *object, std::max(0, CursorBranchOf(std::max(0, object->recordIndex), 0)));
  update();
  return object;
}

// Point tags have an editor of their own; other kinds are edited only if a template exists for
// them. The plot's details are passed on only for a plot document.
bool CPlotViewWnd::EditElement(PlotGraphicObject* object, bool creating) {
  if (!object) return false;
  if (object->objectKind == kObjPointTag) return EditPerformanceTag(this, object, creating);
  CANDoc* doc = AnalysisDoc();
  if (!doc || !PlotElementTemplate(object->objectKind)) return false;
  // A tag's editor offers the curves of its plot and the run's cases.
  PlotElementPlot plot;
  for (int i = 0; i < doc->recordCount; ++i) {
    const PlotWaveform& record = doc->plotRecords[i];
    if (record.plotGroup != object->plotGroup) continue;
    // The two lists run in step: a position in the names leads to the record index in curves. With
    // records 0, 2 and 5 in the group, the third name belongs to record 5.
    plot.curves.push_back(i);
    plot.curveNames.push_back(record.expressionText[1]);
  }
  if (const auto* run = dynamic_cast<const CG2DDoc*>(doc))
    plot.branchCount = std::max(1, static_cast<int>(run->branches.size()));
  plot.branchTitle = [this](int branch) { return view.BranchTitle(branch).value_or(std::string()); };
  plot.viewBranch = CursorBranchOf(std::max(0, object->recordIndex), 0);
  // Moves an object to another curve without moving it on the screen. Place and level are read as
  // pixels with the old curve, and only then is recordIndex changed and the pixels turned back
  // into values. If the same height means 5 on the old axis and 50 on the new one, y goes from 5
  // to 50. An object that had no curve keeps its level.
  plot.moveToCurve = [this, doc](PlotGraphicObject& o, int curve) {
    const QRect place = ObjectDeviceRect(o);
    const PlotWaveform* old = ObjectCurve(o);
    const int levelAxis = o.objectKind == kObjVerticalMeasure ? 0 : 1;
    const int levelPixel = old ? ValueToPixel(*old, view.panel, levelAxis, o.level) : 0;
    o.recordIndex = o.recordIndex2 = curve;
    doc->SetObjectCurveIds(o);
    DeviceRectToObject(o, place, 0xF00);
    if (old) o.level = ObjectLevelFromDevice(o, levelPixel);
  };
  const bool isPlot = dynamic_cast<CAPDoc*>(doc) != nullptr;
  return EditPlotElement(*doc, object, this, [this] { update(); }, isPlot ? &plot : nullptr);
}

// The last two bounds are included: a window 800 wide is drawn from 0 to 799.
void CPlotViewWnd::PaintPlot(CDrawContext& ctx) { view.OnDraw(ctx, {0, 0, width() - 1, height() - 1}); }

// Makes the curve whose label was hit the document's selected one, then builds its menu. Each
// action carries its command number as data, which mousePressEvent reads. Null means no menu: a
// run in progress, or no label at the point.
std::unique_ptr<QMenu> CPlotViewWnd::BuildContextMenu(QPoint point) {
  if (!view.doc || runInProgress()) return nullptr;
  const int curve = labelAt(point, false);
  if (curve < 0 || curve >= view.doc->recordCount) return nullptr;
  view.doc->selectedCurve = curve;
  CurveMenuInput in;
  in.viewKind = viewKind;
  in.analysisKind = view.doc->analysisKind;
  in.curve = curve;
  in.xIsTime = view.doc->plotRecords[curve].axisMark[0] == 'T';
  // The commands of the main menu go by their menu texts.
  in.mainMenuText = [this](int id) {
    const std::string_view menuText = CommandMenuString(id);
    if (!menuText.empty()) return std::string(menuText);
    const std::string prompt = stringText(id);
    // If there is no menu text, the part after the last line break of the command's string is
    // used: "Shows the grid\nGrid" gives "Grid". A string without a break is used whole.
    const std::size_t tip = prompt.rfind('\n');
    return tip == std::string::npos ? prompt : prompt.substr(tip + 1);
  };
  // Called after the defaults are set, so it can replace them.
  if (fillMenuInput) fillMenuInput(in);
  auto menu = std::make_unique<QMenu>(this);
  for (const PlotMenuItem& item : BuildCurveContextMenu(in)) {
    const std::string text = item.textId ? stringText(item.textId) : item.text;
    switch (item.kind) {
      case PlotMenuItem::kSeparator:
        menu->addSeparator();
        break;
      case PlotMenuItem::kLineColours:
      case PlotMenuItem::kTextColours: {
        QMenu* colours = menu->addMenu(ToQString(text));
        colours->menuAction()->setData(item.id);
        // Colours use consecutive command numbers from the item's own: with item number 500, entry
        // 3 sends 503.
        for (int i = 0; i < kCurvePaletteColours; ++i)
          colours->addAction(QString::number(i))->setData(item.id + i);
        break;
      }
      case PlotMenuItem::kCommand: {
        QAction* action = menu->addAction(ToQString(text));
        action->setData(item.id);
        // A command of the window that cannot act now is greyed.
        CommandState state;
        // If Query returns false the item stays enabled; choosing it can still reach otherCommand.
        if (Commands().Query(item.id, &state)) action->setEnabled(state.enabled);
        break;
      }
    }
  }
  return menu;
}

// Shows the prompt for the label under the pointer and returns it, or 0. In cursor mode the letter
// box goes before the label. A run that is not paused leaves prompt and pointer alone.
int CPlotViewWnd::OnSetCursor(QPoint point) {
  if (runInProgress() && !runPaused()) return 0;
  int prompt = 0;
  if (view.cursorMode && labelAt(point, true) >= 0)
    prompt = CurveLabelPrompt(viewKind, true);
  else if (labelAt(point, false) >= 0)
    prompt = CurveLabelPrompt(viewKind, false);
  if (prompt && setPrompt) setPrompt(prompt);
  // Over a curve's label a click picks the curve, whatever the tool: the
  // arrow shows it.
  const bool labelKind = viewKind == kKindPlot2D || viewKind == kKindPerformance || viewKind == kKindFFT;
  if (labelKind && labelAt(point, false) >= 0) UpdateCursor(0);
  return prompt;
}

void CPlotViewWnd::resizeEvent(QResizeEvent* event) {
  // Pixels kept for the old size are stale (a thumbnail's copies are made
  // again at every paint).
  view.FreeValueTags();
  if (view.doc) {
    view.FreeCachedPens();
    if (viewKind != kKindThumbnail)
      for (PlotWaveform& c : view.doc->Records()) FreePlotCurveBuffers(&c);
  }
  QWidget::resizeEvent(event);
}

int CPlotViewWnd::OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers modifiers) {
  if (!view.doc) return kDblClickIgnored;
  // The object is opened here, before the action is chosen, and the choice then takes into account
  // whether there was one. Thumbnails and dialog views skip the attempt.
  const bool object =
      viewKind != kKindThumbnail && viewKind != kKindDialogPlotView && openGraphicObject(point);
  const PlotDoubleClick action =
      DoubleClickAction(*view.doc, viewKind, object, runInProgress(), runPaused(),
                        (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) != 0);
  if (action == kDblClickPlotElement && openPlotElement) openPlotElement(point);
  if (action == kDblClickProperties && openProperties) openProperties();
  return action;
}

// Handled entirely here: QWidget's default would treat the double click as another press.
void CPlotViewWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  OnLButtonDblClk(event->position().toPoint(), event->modifiers());
}

void CPlotViewWnd::wheelEvent(QWheelEvent* event) {
  if (OnMouseWheel(event->angleDelta().y(), event->modifiers(), event->position().toPoint()))
    event->accept();
  else
    QWidget::wheelEvent(event);
}

// A left press goes on to the analysis view only if it is not refused. For a right press, the
// menu's choice is offered to this window's commands first and to otherCommand if they do not take
// it. The chosen action belongs to the menu, so it is used before the menu is destroyed; a
// dismissed menu gives null.
void CPlotViewWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (OnLButtonDown(point)) CANView::OnLButtonDown(KeyFlagsOf(event->buttons(), event->modifiers()), point);
  } else if (event->button() == Qt::RightButton) {
    const bool leftHeld = (event->buttons() & Qt::LeftButton) != 0;
    if (OnRButtonDown(point, event->modifiers(), leftHeld) == kRightMenu)
      if (auto menu = BuildContextMenu(point))
        if (QAction* chosen = menu->exec(event->globalPosition().toPoint()))
          if (!OnCommand(chosen->data().toInt()) && otherCommand) otherCommand(chosen->data().toInt());
  }
}

void CPlotViewWnd::mouseMoveEvent(QMouseEvent* event) {
  if (InputRefused()) return;
  const QPoint point = event->position().toPoint();
  // The button is tested as well as the pan, so a move without the right button is handled as an
  // ordinary one.
  if (Panning() && (event->buttons() & Qt::RightButton)) {
    OnPanMove(point);
    return;
  }
  // The analysis view's prompt and move first; a label's prompt over it.
  const unsigned flags = KeyFlagsOf(event->buttons(), event->modifiers());
  OnSetCursor(flags);
  OnMouseMove(flags, point);
  OnSetCursor(point);
}

// In a release event buttons() no longer contains the button that came up, so the flags for a left
// release do not show the left button as held.
void CPlotViewWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    OnLButtonUp(KeyFlagsOf(event->buttons(), event->modifiers()), event->position().toPoint());
  else if (event->button() == Qt::RightButton)
    OnRButtonUp();
}

}  // namespace orvx
