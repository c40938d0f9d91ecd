// The documents come before any Qt header.
// clang-format off
#include "core/commands/command_ids.h"
#include "plots/montecarlo/mc_histogram.h"
#include "tools/optimizer/worst_case_plot_analysis.h"
#include "desktop/windows/analysis/analysis_print_layout_dlg.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
// clang-format on

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "catalog/analysis_kinds.h"
#include "circuit/file/result_windows.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/text_measure.h"
#include "desktop/gui/ui_thread.h"
#include "desktop/gui/view_gestures.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_object_records.h"
#include "plots/numeric_output/monte_carlo_statistics.h"
#include "plots/plot2d/plot_commands.h"
#include "plots/plot2d/plot_window_record.h"
#include "plots/plot2d/result_windows.h"
#include "desktop/plot_view/mc_plot_sheet.h"
#include "desktop/plot_view/plot_element_dlg.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/plot_view_window.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/schematic_run.h"
#include "shell/services/autorun/usage_file.h"
#include "desktop/windows/analysis/analysis_text_sheet.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/picture_dlg.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/dialogs/windows_dlg.h"

namespace orvx {

namespace {

bool RunActive() { return RunFlags().runActive.load() != 0; }
bool RunPaused() { return RunFlags().runPaused.load() != 0; }
// A paused run counts as going on here. Editing of objects asks RunActive and so stays possible
// during a pause, while the property sheet and the making of a new histogram ask this one and wait
// until the run has ended.
bool RunGoingOn() { return RunActive() || RunPaused(); }

// Null for a missing document, for one whose window is closed and for a view of another class, so
// callers test the result once instead of testing the document as well.
CMCView* ViewOf(CMCDoc* doc) { return doc ? dynamic_cast<CMCView*>(doc->view) : nullptr; }

// Whether the worst-case calculation that reads the windows shows them
// while it runs (empty: no calculation reads them).
std::function<bool()>& WorstCaseLive() {
  static std::function<bool()> live;
  return live;
}

// A worst-case calculation runs without showing its histograms: the
// windows keep their bars and run lists back until it ends.
bool HistogramsHeldBack() {
  const std::function<bool()>& running = SteppingLists().worstCaseRun;
  return running && running() && WorstCaseLive() && !WorstCaseLive()();
}

CG2DDoc* PlotOf(CMCDoc& doc) { return dynamic_cast<CG2DDoc*>(doc.parentPlot); }

// The expression's value on every run branch of the analysis's last run.
McValuesSource BranchSource(CMCDoc& doc) {
  return [&doc](const std::string& expression, int firstBranch, MonteCarloValues& into) {
    CG2DDoc* plot = PlotOf(doc);
    if (!plot) return 0;
    PlotWorstCaseAnalysis analysis(*plot);
    return analysis.BranchValues(expression, into.values, into.runs, &into.x1, &into.x2, &into.error,
                                 firstBranch);
  };
}

// The document's font once one was chosen, else the window's.
LogFont HistogramFont(const CMCDoc& doc, const QWidget* widget) {
  LogFont font;
  if (doc.settings.font.height != 0) {
    doc.settings.font.ToLogFont(&font);
    font.lfHeight = std::abs(font.lfHeight);
  }
  if (font.lfHeight == 0) font.lfHeight = QFontMetrics(widget->font()).height();
  font.lfWeight = 400;
  return font;
}

// The painted histogram; its tips name the bar under the mouse.
class HistogramCanvas : public QWidget {
 public:
  explicit HistogramCanvas(CMCView* view) : QWidget(view), view_(view) {
    setObjectName("histogram");
    // With tracking on, moves arrive without a pressed button. The status bar text and the
    // polygon's loose edge depend on that.
    setMouseTracking(true);
    // Qt does not clear the background before a paint with this attribute, so PaintInto has to
    // cover the whole canvas, also while the bars are held back.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    {
      // The device context draws through the same painter. The inner block ends it before the
      // composition mode and pen are changed for the overlays below.
      CPainterDC dc(&painter);
      view_->PaintInto(dc, {0, 0, width(), height()});
    }
    if (shapeKind_) {
      // The shape being dragged out: its box, inverted to show anywhere.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRect(from_, to_).normalized());
    }
    if (const PlotGraphicObject* polygon = view_->DrawnPolygon(); polygon && polygon->pointCount > 0) {
      // The next edge follows the mouse from the last vertex.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
      const int n = polygon->pointCount - 1;
      painter.drawLine(view_->VertexOnCanvas(*polygon, n), to_);
    }
  }
  // A shape tool drags out a new object over the histogram (no run going
  // on); the select tool leaves the mouse to the tips.
  void mousePressEvent(QMouseEvent* e) override {
    CMCDoc* doc = view_->HistogramDocument();
    ShapeToolStart start;
    if (doc && e->button() == Qt::LeftButton && !RunActive() && doc->tool == kCmdPolyClosedTool) {
      view_->AddPolygonPoint(e->position().toPoint());
      to_ = e->position().toPoint();
      update();
      return;
    }
    if (doc && e->button() == Qt::LeftButton && !RunActive() && ShapeToolStartOf(doc->tool, &start) &&
        start.shapeKind > 0) {
      shapeKind_ = start.shapeKind;
      from_ = to_ = e->position().toPoint();
      return;
    }
    // The select tool: a selected object's corner resizes it; otherwise
    // the object under the mouse is picked (or none) and a drag moves it.
    if (doc && e->button() == Qt::LeftButton && !RunActive() && doc->tool == kCmdSelect) {
      const QPoint p = e->position().toPoint();
      PlotGraphicObject* resized = nullptr;
      // Handles go first because a corner of a selected object may lie over another object.
      // Picking first would change the selection instead of resizing.
      if (const unsigned handle = view_->HandleAt(p, &resized)) {
        view_->BeginObjectDrag(p, resized, handle);
        return;
      }
      view_->SelectObjectAt(p);
      if (view_->HasSelectedObject()) view_->BeginObjectDrag(p, nullptr, 0);
    }
    QWidget::mousePressEvent(e);
  }
  // An object drag takes the release position as its last step before it ends. For a shape,
  // shapeKind_ is cleared before AddShape, so a repaint during the insertion no longer draws the
  // dragged box. A click without movement leaves from_ equal to to_ and adds nothing.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (view_->ObjectDragging()) {
      view_->DragObjectsTo(e->position().toPoint());
      view_->EndObjectDrag();
      return;
    }
    if (!shapeKind_) return QWidget::mouseReleaseEvent(e);
    to_ = e->position().toPoint();
    const int kind = shapeKind_;
    shapeKind_ = 0;
    if (to_ != from_) view_->AddShape(kind, QRect(from_, to_));
    update();
  }
  // A double click on an object is the object's; elsewhere it opens the
  // properties, unless a run goes on.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // The press that came before the double click may have begun a move. It is ended first, so
    // that the dialog opened below does not leave a drag running.
    view_->EndObjectDrag();
    if (view_->DrawnPolygon()) {
      // The double click ends the polygon it added its last vertex to.
      view_->FinishPolygon();
      return;
    }
    if (!view_->OpenObjectAt(e->position().toPoint())) view_->OnProperties();
  }
  // The bar under the mouse is named in the status bar too.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (shapeKind_ || view_->DrawnPolygon()) {
      to_ = e->position().toPoint();
      update();
      return;
    }
    if (view_->ObjectDragging() && (e->buttons() & Qt::LeftButton)) {
      view_->DragObjectsTo(e->position().toPoint());
      return;
    }
    CMCDoc* doc = view_->HistogramDocument();
    const QPoint p = e->position().toPoint();
    // The hit test uses the layout of the last window paint, so it matches what is on screen. The
    // status bar names the bar even when the tracker is off; that switch governs just the floating
    // tip in event().
    const std::string tip =
        doc ? HistogramTipAt(doc->state, view_->LastPaint(), p.x(), p.y()) : std::string();
    if (!tip.empty()) Services::Status().SetPrompt(tip);
    QWidget::mouseMoveEvent(e);
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(e);
      CMCDoc* doc = view_->HistogramDocument();
      const std::string tip =
          doc && doc->state.trackerMouse
              ? HistogramTipAt(doc->state, view_->LastPaint(), help->pos().x(), help->pos().y())
              : std::string();
      if (tip.empty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
      // Reporting the event as handled also when the tip is empty keeps the base class from
      // showing a tip of its own.
      return true;
    }
    return QWidget::event(e);
  }

 private:
  CMCView* view_;
  int shapeKind_ = 0;  // the kind being dragged out, 0 none
  QPoint from_, to_;
};

}  // namespace

// ---------------------------------------------------------------- view

CMCView::CMCView(CMCDoc* document, QWidget* parent) : CMDIView(document, parent), doc_(document) {
  kind = kKindMonteCarlo;
  canvas_ = new HistogramCanvas(this);
  runList_ = new QListWidget(this);
  runList_->setObjectName(QString::number(kMcRunList));
  controls_[kMcRunList] = runList_;
  // This signal also fires when the program changes the row or clears the list. Code that fills
  // the list therefore sets filling_ first, and RunSelected returns while it is set.
  connect(runList_, &QListWidget::currentRowChanged, this, [this](int) { RunSelected(); });
  const auto label = [this](int id, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(QString::number(id));
    controls_[id] = l;
    return l;
  };
  for (int i = 0; i < 4; ++i) {
    label(kMcStatLabelFirst + i, kMcStatisticLabels[i]);
    label(kMcStatValueFirst + i, "");
  }
  label(kMcTotalField, "");
  label(kMcRunsField, "");
  for (int axis = 0; axis < 2; ++axis) {
    const int* edits = axis == 0 ? kMcXEdits : kMcYEdits;
    for (int i = 0; i < 3; ++i) {
      auto* l = new QLabel(QString::fromUtf8(kMcAxisRowLabels[i]), this);
      l->setObjectName(QString::number(kMcAxisLabels[i]));
      auto* e = new QLineEdit(this);
      e->setObjectName(QString::number(edits[i]));
      controls_[edits[i]] = e;
      // Both axes use the same three label ids as object names, so those ids cannot be keys in the
      // map. The label is filed under its edit's id plus 100000 instead, and Layout finds it by
      // the same sum.
      controls_[edits[i] + 100000] = l;
      e->installEventFilter(this);
      const int id = edits[i];
      connect(e, &QLineEdit::editingFinished, this, [this, id] { EditFinished(id); });
    }
    auto* box = new QCheckBox(axis == 0 ? "Auto X" : "Auto Y", this);
    const int id = axis == 0 ? kMcAutoX : kMcAutoY;
    box->setObjectName(QString::number(id));
    controls_[id] = box;
    // The clicked signal comes from the user and not from setChecked, so ShowPaintResults can set
    // the box without the axis mode being written back.
    connect(box, &QCheckBox::clicked, this, [this, axis] { AutoClicked(axis); });
  }
  label(kMcBarCountLabel, kMcBarCountLabelText);
  auto* bars = new QLineEdit(this);
  bars->setObjectName(QString::number(kMcBarCountEdit));
  controls_[kMcBarCountEdit] = bars;
  connect(bars, &QLineEdit::editingFinished, this, [this] { EditFinished(kMcBarCountEdit); });
  setFocusProxy(canvas_);
}

CMCView::~CMCView() {
  // The back pointer is cleared only if it still names this view. A document that has meanwhile
  // been given another window keeps its pointer to that one.
  if (doc_ && doc_->view == this) doc_->view = nullptr;
}

QWidget* CMCView::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

bool CMCView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down)
      for (int axis = 0; axis < 2; ++axis) {
        const int* edits = axis == 0 ? kMcXEdits : kMcYEdits;
        for (int i = 0; i < 3; ++i)
          if (watched == Control(edits[i])) {
            // Step, low, high with wrap-around, staying with the axis the
            // user is editing; the edit reached has its whole text chosen.
            const int next = (i + (key == Qt::Key_Up ? 2 : 1)) % 3;
            auto* edit = static_cast<QLineEdit*>(Control(edits[next]));
            // The three edits of an axis are disabled together in automatic mode. The key is still
            // swallowed then, so it has no other effect.
            if (!edit->isEnabled()) return true;
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return true;
          }
      }
  }
  return CMDIView::eventFilter(watched, event);
}

void CMCView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  Layout();
}

// The measures follow the font. With a font height of 16, L is 18 and B is 24. A window 800 wide
// leaves the canvas 800 - 54 - 120 = 626, and the run list starts at 662, one L to the right of
// the canvas. The list disappears below a window width of 294.
void CMCView::Layout() {
  const int h = fontMetrics().height();
  const int L = h + 2, B = h + h / 2;
  const int W = width(), H = height();
  // The run list goes when the histogram would get too narrow for it.
  const int viewHeight = std::max(0, H - 7 * L);
  int viewWidth = W - 3 * L - 120;
  if (viewWidth < 120) {
    runList_->hide();
    viewWidth = W - 2 * L;
  } else {
    runList_->show();
    runList_->setGeometry(W - L - 120, L, 120, viewHeight);
  }
  canvas_->setGeometry(L, L, std::max(0, viewWidth), viewHeight);
  // The fields are placed upwards from the bottom edge, the highest of them 6 L above it. Taking
  // at least 6 L as the bottom keeps that field from a negative position in a very low window; the
  // lower rows then run out of sight.
  const int bottom = std::max(H, 6 * L);
  for (int i = 0; i < 4; ++i) {
    const int y = bottom - 4 * L + i * L;
    Control(kMcStatLabelFirst + i)->setGeometry(L, y, 100, L);
    Control(kMcStatValueFirst + i)->setGeometry(L + 105, y, 100, L);
  }
  Control(kMcTotalField)->setGeometry(L, bottom - 6 * L, 180, L);
  Control(kMcRunsField)->setGeometry(L, bottom - 5 * L, 180, L);
  int x = L + 215;
  for (int axis = 0; axis < 2; ++axis) {
    const int* edits = axis == 0 ? kMcXEdits : kMcYEdits;
    const int u = 80;
    for (int i = 0; i < 3; ++i) {
      // The rows stand 3.5, 2.5 and 1.5 row heights above the bottom. With B at 24 a row is 26,
      // which gives offsets of 91, 65 and 39. The automatic box shares the first row and the bar
      // count the second.
      const int y = bottom - static_cast<int>((3.5 - i) * (B + 2));
      Control(edits[i] + 100000)->setGeometry(x, y, u, B);
      Control(edits[i])->setGeometry(x + u + 2, y - 2, 120, B);
    }
    const int boxX = x + u + 2 + 120 + L;
    Control(axis == 0 ? kMcAutoX : kMcAutoY)
        ->setGeometry(boxX, bottom - static_cast<int>(3.5 * (B + 2)) - 2, 90, B);
    if (axis == 0) {
      const int y = bottom - static_cast<int>(2.5 * (B + 2));
      Control(kMcBarCountLabel)->setGeometry(boxX, y, 40, B);
      Control(kMcBarCountEdit)->setGeometry(boxX + 42, y - 2, 2 * B + 10, B);
    }
    x = boxX + 90 + L;
  }
}

void CMCView::PaintInto(CDC& dc, const RectI& rect) {
  CDrawContext ctx(&dc);
  PaintInto(ctx, rect);
}

// Draws the bars first and the objects over them. Only an ordinary window paint writes paint_,
// which the tips and the fields read. Paper and held-back paints put their layout into a local, so
// a print preview cannot shift the hit test of the window behind it.
void CMCView::PaintInto(CDrawContext& ctx, const RectI& rect) {
  if (!doc_) return;
  // Paper's layout (a print, its preview) is not what the window shows:
  // the window keeps the bars and fields of its own last paint.
  McHistogramPaint printed;
  const bool paper = ctx.DrawsForPrint();
  if (HistogramsHeldBack()) {
    // The background and the objects only, the collected values untouched.
    McHistogramState none = doc_->state;
    none.values.clear();
    PaintMonteCarloHistogram(ctx, rect, none, doc_->WindowTitle(), HistogramFont(*doc_, canvas_), printed,
                             doc_->settings.font.colour);
    DrawAreaObjects(ctx, *doc_, rect, doc_->state.backgroundColor);
    return;
  }
  PaintMonteCarloHistogram(ctx, rect, doc_->state, doc_->WindowTitle(), HistogramFont(*doc_, canvas_),
                           paper ? printed : paint_, doc_->settings.font.colour);
  // The window's objects lie over the histogram: its message among them.
  DrawAreaObjects(ctx, *doc_, rect, doc_->state.backgroundColor);
  // The axis texts and statistics are known only after the histogram has been laid out, so the
  // fields are filled from the paint that has just ended.
  if (!paper) ShowPaintResults();
}

// Copies the last paint's texts and the document's axis state into the widgets. filling_ is needed
// because disabling an edit that has the focus can make it emit editingFinished, which would
// otherwise store a half-typed text in the state.
void CMCView::ShowPaintResults() {
  if (!doc_) return;
  filling_ = true;
  for (int i = 0; i < 4; ++i)
    static_cast<QLabel*>(Control(kMcStatValueFirst + i))
        ->setText(QString::fromStdString(paint_.statistics[i]));
  static_cast<QLabel*>(Control(kMcTotalField))->setText(QString::fromStdString(paint_.totalText));
  static_cast<QLabel*>(Control(kMcRunsField))->setText(QString::fromStdString(paint_.runsText));
  const McHistogramState& s = doc_->state;
  for (int axis = 0; axis < 2; ++axis) {
    const int* edits = axis == 0 ? kMcXEdits : kMcYEdits;
    const std::string* texts[3] = {&s.axis[axis].step, &s.axis[axis].low, &s.axis[axis].high};
    const bool automatic = axis == 0 ? s.autoX : s.autoY;
    for (int i = 0; i < 3; ++i) {
      auto* e = static_cast<QLineEdit*>(Control(edits[i]));
      // A field with the focus keeps what the user is typing. Paints can come in the middle of an
      // entry and would replace it with the stored text.
      if (!e->hasFocus()) e->setText(QString::fromStdString(*texts[i]));
      e->setEnabled(!automatic);
    }
    static_cast<QCheckBox*>(Control(axis == 0 ? kMcAutoX : kMcAutoY))->setChecked(automatic);
  }
  auto* bars = static_cast<QLineEdit*>(Control(kMcBarCountEdit));
  if (!bars->hasFocus()) bars->setText(QString::fromStdString(s.barCountText));
  // The bar count can be edited only while X is automatic; with a manual X axis the three range
  // edits are enabled in its place.
  bars->setEnabled(s.autoX);
  filling_ = false;
  if (frame) {
    const QString title = QString::fromStdString(doc_->WindowTitle());
    // The title is compared first, since this runs after each window paint and an unchanged title
    // needs no further work in the frame.
    if (frame->windowTitle() != title) frame->setWindowTitle(title);
  }
}

// Stores the trimmed text as typed, without checking it as a number, and asks for a repaint. The
// repaint lays out the histogram from the new texts and writes the results back through
// ShowPaintResults.
void CMCView::EditFinished(int id) {
  if (!doc_ || filling_) return;
  McHistogramState& s = doc_->state;
  const std::string text = static_cast<QLineEdit*>(Control(id))->text().trimmed().toStdString();
  if (id == kMcBarCountEdit) {
    s.barCountText = text;
  } else {
    for (int axis = 0; axis < 2; ++axis) {
      const int* edits = axis == 0 ? kMcXEdits : kMcYEdits;
      std::string* texts[3] = {&s.axis[axis].step, &s.axis[axis].low, &s.axis[axis].high};
      for (int i = 0; i < 3; ++i)
        if (edits[i] == id) *texts[i] = text;
    }
  }
  canvas_->update();
}

void CMCView::AutoClicked(int axis) {
  if (!doc_ || filling_) return;
  const bool on = static_cast<QCheckBox*>(Control(axis == 0 ? kMcAutoX : kMcAutoY))->isChecked();
  (axis == 0 ? doc_->state.autoX : doc_->state.autoY) = on ? 1 : 0;
  canvas_->update();
}

// Writes one row per collected value, in the order of the values. RunSelected relies on this when
// it uses the row number as an index into the cursor positions. The branch number travels
// separately as item data, because it need not equal the row.
void CMCView::FillRunList() {
  if (!doc_ || HistogramsHeldBack()) return;
  filling_ = true;
  runList_->clear();
  const McHistogramState& s = doc_->state;
  const CG2DDoc* plot = PlotOf(*doc_);
  for (int i = 0; i < s.ValueCount(); ++i) {
    auto* item = new QListWidgetItem(
        QString::fromStdString(s.FormatAxisValue(0, s.values[static_cast<std::size_t>(i)])));
    const int branch = s.runBranch[static_cast<std::size_t>(i)];
    item->setData(Qt::UserRole, branch);
    // A run the report condition listed shows in red.
    if (plot && branch >= 0 && static_cast<std::size_t>(branch) < plot->monteCarloReported.size() &&
        plot->monteCarloReported[static_cast<std::size_t>(branch)])
      item->setForeground(QColor(255, 0, 0));
    runList_->addItem(item);
  }
  filling_ = false;
}

// Setting the row under filling_ keeps RunSelected from running in this window. Without that, two
// histograms of one analysis would go on selecting the run in each other.
void CMCView::SelectRun(int branch) {
  filling_ = true;
  for (int i = 0; i < runList_->count(); ++i)
    if (runList_->item(i)->data(Qt::UserRole).toInt() == branch) runList_->setCurrentRow(i);
  filling_ = false;
}

// Moves both plot cursors to the X positions the value was taken from and then passes the branch
// to the analysis's other histograms. A plot without a window or curves skips the cursors, but the
// other histograms still follow.
void CMCView::RunSelected() {
  if (filling_ || !doc_) return;
  QListWidgetItem* item = runList_->currentItem();
  if (!item) return;
  const int branch = item->data(Qt::UserRole).toInt();
  // The plot's cursors go where the run's value was taken, on the plot's
  // selected curve in that run.
  const std::size_t s = static_cast<std::size_t>(runList_->row(item));
  CG2DDoc* plot = PlotOf(*doc_);
  if (plot && plot->recordCount > 0 && s < doc_->state.cursorX1.size())
    if (auto* host = dynamic_cast<CPlotHostView*>(plot->view); host && host->Window()) {
      // A selected curve outside the recorded curves falls back to curve 0. With three curves, a
      // selection of -1 or 3 becomes 0 and a selection of 2 stays.
      const int curve =
          plot->selectedCurve >= 0 && plot->selectedCurve < plot->recordCount ? plot->selectedCurve : 0;
      host->Window()->SetCursorAtValue(curve, doc_->state.cursorX1[s], 0, 0, 0, branch);
      host->Window()->SetCursorAtValue(curve, doc_->state.cursorX2[s], 1, 0, 0, branch);
    }
  // Every histogram of the analysis shows the same run.
  for (CMCDoc* other : MonteCarloWindowsOf(doc_->ownerDoc, doc_->analysisKind))
    if (other != doc_)
      if (CMCView* view = ViewOf(other)) view->SelectRun(branch);
}

// The order matters: the source must exist before UpdateResults collects through it, and the run
// list is built from the values just collected. The bars follow with the next paint, which fills
// the fields once more from its new layout.
void CMCView::Refresh() {
  if (!doc_) return;
  if (!doc_->source) doc_->source = BranchSource(*doc_);
  doc_->UpdateResults();
  FillRunList();
  canvas_->update();
  ShowPaintResults();
}

// The sheet works on the document's settings through a temporary sheet document. After OK the
// collected results are dropped and gathered again, since the old values may belong to another
// expression. Returns 1 for OK, and 0 for cancel, a missing document or a run that is going on or
// paused.
int CMCView::EditProperties(int mode) {
  if (!doc_ || RunGoingOn()) return 0;
  MonteCarloHistogram values(doc_->settings.expression);
  McHistogramDocument sheetDoc(&doc_->settings, &values, PlotOf(*doc_));
  sheetDoc.fileName = doc_->ownerDoc ? doc_->ownerDoc->pathName : std::string();
  CMCGetSheet sheet(this, &sheetDoc, mode);
  const bool accepted = sheet.DoModal() == 1;
  // What the sheet changed is collected from the first run.
  if (accepted) {
    doc_->ResetResults();
    Refresh();
  }
  return accepted ? 1 : 0;
}

void CMCView::OnProperties() { EditProperties(1); }

namespace {

// Objects over the histogram lie in plot-area units of the canvas.
struct AreaMap {
  // A plot view without curves, used just for its coordinate conversion, with the canvas as its
  // page. Callers build a new one for each operation, so it follows the current canvas size.
  // noCurves is declared before map because map is constructed with its address.
  explicit AreaMap(const QWidget* canvas) : map(&noCurves) {
    map.layoutView.page = {0, 0, canvas->width(), canvas->height()};
  }
  QPoint ToDevice(double x, double y) const {
    // The record index -1 stands for no curve, so the coordinates are read in plot-area units.
    // NewObject gives its objects the same -1.
    const PointI p = map.ObjectToDevice(-1, x, y);
    return {p.x, p.y};
  }
  void ToObject(const QPoint& p, double* x, double* y) const { map.DeviceToObject(-1, {p.x(), p.y()}, x, y); }
  CAPDoc noCurves;
  CAPView map;
};

}  // namespace

// Searches from the head of the list and returns the first hit, which is the topmost object.
// Message objects are passed over, so they cannot be picked, moved or opened with the mouse.
// Without a screen context the test still runs, with a null one.
PlotGraphicObject* CMCView::ObjectAt(const QPoint& point) const {
  if (!doc_) return nullptr;
  AreaMap area(canvas_);
  std::unique_ptr<CDC> dc = CreateScreenDC();
  std::optional<CDrawContext> ctx;
  if (dc) ctx.emplace(dc.get());
  for (CNode* node = doc_->graphicObjects.head; node; node = node->next) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    if (object->listKind != kListMessage &&
        area.map.HitTestGraphicObject(ctx ? &*ctx : nullptr, *object, {point.x(), point.y()}))
      return object;
  }
  return nullptr;
}

// Leaves exactly the hit object selected; a click on empty space has no hit and so clears the
// selection. Only objects whose state differs are toggled, and the canvas is repainted only if one
// was.
void CMCView::SelectObjectAt(const QPoint& point) {
  if (!doc_) return;
  // The first object of the list lies on top: it wins.
  PlotGraphicObject* hit = ObjectAt(point);
  bool changed = false;
  for (CNode* node = doc_->graphicObjects.head; node; node = node->next) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    const bool on = object == hit;
    const bool was = (object->flags & kObjSelected) != 0;
    if (on != was) {
      object->flags ^= kObjSelected;
      changed = true;
    }
  }
  if (changed) canvas_->update();
}

// Finds a corner of a selected object within 4 pixels of the mouse in both directions. Polygons,
// texts and messages have no handles here. The result is the corner's bit code, or 0 when there is
// none, in which case found is left unchanged.
unsigned CMCView::HandleAt(const QPoint& point, PlotGraphicObject** found) const {
  if (!doc_) return 0;
  AreaMap area(canvas_);
  constexpr int kReach = 4;
  for (CNode* node = doc_->graphicObjects.head; node; node = node->next) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    if (!(object->flags & kObjSelected) || object->listKind == kListMessage || object->objectKind == kObjPolygon ||
        object->objectKind == kObjText)
      continue;
    // Bit 0x100 chooses x1 over x2, and bit 0x400 chooses y1 over y2. So 0x500 is the corner (x1,
    // y1), 0x600 is (x2, y1), 0x900 is (x1, y2) and 0xA00 is (x2, y2). DragObjectsTo decodes the
    // same bits.
    for (unsigned corner : {0x500u, 0x600u, 0x900u, 0xA00u}) {
      const QPoint c = area.ToDevice((corner & 0x100) ? object->x1 : object->x2,
                                     (corner & 0x400) ? object->y1 : object->y2);
      if (std::abs(c.x() - point.x()) <= kReach && std::abs(c.y() - point.y()) <= kReach) {
        if (found) *found = object;
        return corner;
      }
    }
  }
  return 0;
}

// A zero handle or a null object means that the selection is to be moved and not resized.
// Resetting the whole record first also clears undoSaved, so the new drag gets an undo step of its
// own.
void CMCView::BeginObjectDrag(const QPoint& point, PlotGraphicObject* object, unsigned handle) {
  drag_ = {};
  drag_.active = doc_ && !RunActive();
  drag_.object = object;
  drag_.handle = handle;
  drag_.last = point;
}

// A resize puts the dragged corner at the mouse position. A move shifts the selected objects by
// the distance from the last position. A drag in which the mouse does not move returns before an
// undo step is saved.
void CMCView::DragObjectsTo(const QPoint& point) {
  if (!drag_.active || !doc_ || point == drag_.last) return;
  // The whole drag is one step, saved when something first moves.
  if (!drag_.undoSaved) {
    if (drag_.handle && drag_.object)
      doc_->SaveObjectUndo(drag_.object, "Resize Object");
    else
      doc_->SaveUndo("Move");
    drag_.undoSaved = true;
  }
  AreaMap area(canvas_);
  // The mouse is kept on the canvas: nothing is dragged out of sight.
  const QPoint to(std::clamp(point.x(), 0, std::max(0, canvas_->width() - 1)),
                  std::clamp(point.y(), 0, std::max(0, canvas_->height() - 1)));
  double x = 0, y = 0, x0 = 0, y0 = 0;
  area.ToObject(to, &x, &y);
  if (drag_.handle && drag_.object) {
    PlotGraphicObject& o = *drag_.object;
    (drag_.handle & 0x100 ? o.x1 : o.x2) = x;
    (drag_.handle & 0x400 ? o.y1 : o.y2) = y;
  } else {
    area.ToObject(drag_.last, &x0, &y0);
    const double dx = x - x0, dy = y - y0;
    // A polygon keeps its vertices apart from its box, as x and y in turn, so both have to be
    // shifted by the same amount. Messages stay where they are even when selected.
    for (CNode* node = doc_->graphicObjects.head; node; node = node->next) {
      auto* o = static_cast<PlotGraphicObject*>(node);
      if (!(o->flags & kObjSelected) || o->listKind == kListMessage) continue;
      o->x1 += dx, o->x2 += dx, o->y1 += dy, o->y2 += dy;
      for (int i = 0; o->objectKind == kObjPolygon && o->points && i < o->pointCount; ++i)
        o->points[2 * i] += dx, o->points[2 * i + 1] += dy;
    }
  }
  // The clamped point is remembered, not the raw one. On a canvas 400 wide, a mouse at 450 counts
  // as 399, so moving further out gives a distance of 0 and the objects do not drift from the
  // pointer's edge position.
  drag_.last = to;
  doc_->NotifyChanged();
  canvas_->update();
}

bool CMCView::OpenObjectAt(const QPoint& point) {
  PlotGraphicObject* object = ObjectAt(point);
  if (!object) return false;
  SelectObjectAt(point);
  // True is returned although nothing is opened: the double click did hit an object, and false
  // would make the canvas open the histogram's properties instead.
  if (!doc_ || RunActive()) return true;
  const auto repaint = [this] { canvas_->update(); };
  if (object->objectKind == kObjPicture) {
    // The dialog reads and writes the picture's box in canvas pixels through these two functions.
    // Both build their map when called, so a canvas resized in the meantime is taken into account.
    const PlotPictureAccess access{[this, object] {
                                     const AreaMap area(canvas_);
                                     return QRect(area.ToDevice(object->x1, object->y1),
                                                  area.ToDevice(object->x2, object->y2))
                                         .normalized();
                                   },
                                   [this, object](const QRect& rect) {
                                     const AreaMap area(canvas_);
                                     area.ToObject(rect.topLeft(), &object->x1, &object->y1);
                                     area.ToObject(rect.bottomRight(), &object->x2, &object->y2);
                                   }};
    EditPlotPicture(*doc_, *object, access, this, repaint);
  } else if (object->objectKind == kObjText && object->subKind != 5) {
    if (RunAnalysisTextSheet(*doc_, object, this, repaint) == kIdOk) doc_->NotifyChanged();
  } else if (PlotElementTemplate(object->objectKind)) {
    if (EditPlotElement(*doc_, object, this, repaint)) doc_->NotifyChanged();
  }
  canvas_->update();
  return true;
}

QPoint CMCView::VertexOnCanvas(const PlotGraphicObject& polygon, int vertex) const {
  // An index outside the polygon gives the point (0, 0) and not an error, so a caller that needs a
  // real vertex has to check pointCount itself.
  if (!polygon.points || vertex < 0 || vertex >= polygon.pointCount) return {};
  return AreaMap(canvas_).ToDevice(polygon.points[2 * vertex], polygon.points[2 * vertex + 1]);
}

// The polygon being drawn is not stored as a pointer. It is the head of the object list while
// polygonDrawing_ is set, which works because NewObject inserts at the head. Code that puts
// another object in front during drawing would break this.
PlotGraphicObject* CMCView::DrawnPolygon() const {
  if (!doc_ || !polygonDrawing_) return nullptr;
  auto* head = static_cast<PlotGraphicObject*>(doc_->graphicObjects.head);
  return head && head->objectKind == kObjPolygon ? head : nullptr;
}

// Saves the undo step before the list changes, then switches the insert mode for one insertion and
// restores it, also when the allocation fails. A failure is reported here, so callers just return
// on null. Position and size are left to the caller.
PlotGraphicObject* CMCView::NewObject(int kind) {
  doc_->SaveUndo((std::string("Add ") + PlotObjectKindName(kind)).c_str());
  // The new object goes first in the list, as on the plots.
  const std::int32_t mode = doc_->graphicObjects.insertMode;
  doc_->graphicObjects.insertMode = 1;
  PlotGraphicObject* object = doc_->NewGraphicObject();
  doc_->graphicObjects.insertMode = mode;
  if (!object) {
    ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(this), kErrOutOfMemory);
    return nullptr;
  }
  object->objectKind = kind;
  object->flags2 = DefaultObjectFlags(kind);
  StyleForKind(*object, kind, PlotObjectStyle{});
  object->width = 1;
  object->recordIndex = object->recordIndex2 = -1;
  object->curveId = object->curveId2 = -1;
  return object;
}

void CMCView::AddPolygonPoint(const QPoint& point) {
  if (!doc_ || RunActive()) return;
  PlotGraphicObject* polygon = DrawnPolygon();
  if (polygon && polygon->pointCount > 0) {
    // A click on the last vertex again ends the outline.
    const QPoint last = VertexOnCanvas(*polygon, polygon->pointCount - 1);
    // The test is made in pixels, not in object units, so the reach of 3 is the same at any canvas
    // size. It also keeps a second click on one spot from adding a duplicate vertex.
    if (std::abs(last.x() - point.x()) <= 3 && std::abs(last.y() - point.y()) <= 3) {
      FinishPolygon();
      return;
    }
  }
  if (!polygon) {
    polygonDrawing_ = false;
    polygon = NewObject(kObjPolygon);
    if (!polygon) return;
    polygonDrawing_ = true;
  }
  const int n = polygon->pointCount;
  // Room for the new vertex must exist before it is written: vertex n takes the array places 2n
  // and 2n + 1. When there is no memory, the outline is finished with the vertices it already has.
  if (EnsurePolygonCapacity(*polygon, n + 1) != 0) {
    ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(this), kErrOutOfMemory);
    FinishPolygon();
    return;
  }
  const AreaMap area(canvas_);
  const QPoint on(std::clamp(point.x(), 0, std::max(0, canvas_->width() - 1)),
                  std::clamp(point.y(), 0, std::max(0, canvas_->height() - 1)));
  area.ToObject(on, &polygon->points[2 * n], &polygon->points[2 * n + 1]);
  doc_->NotifyChanged();
  canvas_->update();
}

void CMCView::FinishPolygon() {
  PlotGraphicObject* polygon = DrawnPolygon();
  // The flag is cleared before the tool changes below, so nothing called from there still sees a
  // polygon being drawn.
  polygonDrawing_ = false;
  if (polygon) {
    const int n = polygon->pointCount;
    if (n <= 1) {
      // One vertex or none is no outline: it goes (its step stays to undo).
      doc_->graphicObjects.RemoveAndFree(polygon);
    } else {
      const double* p = polygon->points;
      // Closed: the first vertex again at its end, unless it is there.
      if ((p[0] != p[2 * n - 2] || p[1] != p[2 * n - 1]) && EnsurePolygonCapacity(*polygon, n + 1) == 0) {
        polygon->points[2 * n] = polygon->points[0];
        polygon->points[2 * n + 1] = polygon->points[1];
      }
    }
    doc_->NotifyChanged();
  }
  // The base method is called directly, because the override in this class would itself try to
  // finish the polygon.
  if (doc_ && doc_->tool == kCmdPolyClosedTool) CMDIView::SetToolMode(kCmdSelect);
  canvas_->update();
}

void CMCView::SetToolMode(int tool) {
  // Another tool ends the polygon being drawn.
  if (DrawnPolygon() && tool != kCmdPolyClosedTool) FinishPolygon();
  CMDIView::SetToolMode(tool);
}

bool CMCView::HasSelectedObject() const {
  for (CNode* node = doc_ ? doc_->graphicObjects.head : nullptr; node; node = node->next)
    if (static_cast<const PlotGraphicObject*>(node)->flags & kObjSelected) return true;
  return false;
}

void CMCView::Clear() {
  if (!doc_ || RunActive() || !HasSelectedObject()) return;
  doc_->SaveUndo("Clear");
  for (CNode* node = doc_->graphicObjects.head; node;) {
    // The successor is read before the node is freed, since a freed node's link can no longer be
    // followed.
    CNode* next = node->next;
    if (static_cast<PlotGraphicObject*>(node)->flags & kObjSelected) doc_->graphicObjects.RemoveAndFree(node);
    node = next;
  }
  doc_->NotifyChanged();
  canvas_->update();
}

void CMCView::Cut(int /*refresh*/) {
  if (!doc_ || RunActive() || !HasSelectedObject()) return;
  doc_->SaveUndo("Cut");
  int result = 0;
  // The same transfer as in Copy, with kOpRemove added to take the selected objects out of the
  // document. That is why Cut needs an undo step and is barred during a run, while Copy is not.
  doc_->ApplyToObjects(0, 0, 0, kOpToClipboard | kOpFromDocument | kOpClearDestination | kOpRemove, kSelectedObjectsMask, &result);
  doc_->NotifyChanged();
  canvas_->update();
}

void CMCView::Copy() {
  if (!doc_ || !HasSelectedObject()) return;
  int result = 0;
  doc_->ApplyToObjects(0, 0, 0, kOpToClipboard | kOpFromDocument | kOpClearDestination, kSelectedObjectsMask, &result);
}

// The old selection is cleared first, so that afterwards the pasted objects alone are selected and
// can be dragged at once.
void CMCView::Paste() {
  if (!doc_ || RunActive() || !PlotObjectClipboard().head) return;
  for (CNode* node = doc_->graphicObjects.head; node; node = node->next)
    static_cast<PlotGraphicObject*>(node)->flags &= ~kObjSelected;
  doc_->SaveUndo("Paste");
  // Ten pixels down and right, so that a copy does not hide its original.
  AreaMap area(canvas_);
  double x = 0, y = 0;
  area.ToObject({10, 10}, &x, &y);
  // The last node is remembered before the paste; what follows it afterwards is new. If the list
  // was empty there is no such node, and the walk starts at the head instead.
  const CNode* before = doc_->graphicObjects.tail;
  int result = 0;
  doc_->ApplyToObjects(0, static_cast<int>(x), static_cast<int>(y), kOpToDocument | kOpFromClipboard | kOpAll, 0, &result);
  for (CNode* node = before ? before->next : doc_->graphicObjects.head; node; node = node->next) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    object->flags |= kObjSelected;
    // The copied objects may come from a plot, where they could be tied to a curve. The index is
    // set to -1 because the histogram has no curves to refer to.
    object->recordIndex = object->recordIndex2 = -1;
  }
  doc_->NotifyChanged();
  canvas_->update();
}

void CMCView::AddShape(int kind, const QRect& box) {
  if (!doc_ || RunActive()) return;
  PlotGraphicObject* object = NewObject(kind);
  if (!object) return;
  // In plot-area units over the histogram, as its objects are drawn.
  const AreaMap area(canvas_);
  // The box is not normalized: its top left is where the drag began and its bottom right where it
  // ended. A drag up and to the left therefore gives x1 greater than x2, and a line keeps its
  // direction.
  area.ToObject(box.topLeft(), &object->x1, &object->y1);
  area.ToObject(box.bottomRight(), &object->x2, &object->y2);
  doc_->NotifyChanged();
  SetToolMode(kCmdSelect);
  canvas_->update();
}

// Returning true means that the command's state is settled here. The conditions mirror those in
// the matching actions, which check again themselves, because a run may start between the menu
// update and the command.
bool CMCView::UpdateCommand(CmdUIState& cmd) {
  if (UpdateAnalysisWindowPrintCommand(cmd)) return true;
  if (UpdateAnalysisGraphicDefaults(cmd)) return true;
  if (cmd.id == kCmdMonteCarloStatistics) {
    cmd.enabled = doc_ && !RunActive() && doc_->state.ValueCount() > 0;
    return true;
  }
  if (cmd.id == kCmdPlotFont) {
    cmd.enabled = paint_.drawn || HasSelectedObject();
    return true;
  }
  ShapeToolStart start;
  if (ShapeToolStartOf(cmd.id, &start)) {
    // The histogram holds no run points, but its objects lie over it: every
    // shape, polygon and picture included, is there whenever no run goes
    // on.
    CMDIView::UpdateCommand(cmd);
    cmd.enabled = doc_ && !RunActive();
    return true;
  }
  if (cmd.id == kCmdClear || cmd.id == kCmdCut) {
    cmd.enabled = !RunActive() && HasSelectedObject();
    return true;
  }
  if (cmd.id == kCmdCopy) {
    cmd.enabled = HasSelectedObject();
    return true;
  }
  if (cmd.id == kCmdPaste) {
    cmd.enabled = doc_ && !RunActive() && PlotObjectClipboard().head != nullptr;
    return true;
  }
  if (cmd.id == kCmdTrackerMouse) {
    cmd.enabled = doc_ != nullptr;
    cmd.checked = doc_ && doc_->state.trackerMouse;
    return true;
  }
  return CMDIView::UpdateCommand(cmd);
}

bool CMCView::OnCommand(int id) {
  if (RunAnalysisWindowPrintCommand(*this, id)) return true;
  if (RunAnalysisGraphicDefaults(*this, id)) return true;
  if (id == kCmdMonteCarloStatistics) {
    CG2DDoc* plot = doc_ ? PlotOf(*doc_) : nullptr;
    if (plot && !RunActive()) {
      MonteCarloValues values;
      values.functionName = doc_->Expression();
      values.values = doc_->state.values;
      // Branches are counted from 0 in the state and runs from 1 in the statistics, so branch 0 is
      // listed as run 1.
      for (int b : doc_->state.runBranch) values.runs.push_back(b + 1);
      values.format = doc_->state.xFormat;
      MonteCarloStatistics(*plot, values);
    }
    return true;
  }
  if (id == kCmdPlotFont) {
    const auto editFont = [this](FontDesc& font) { return DialogHost().EditFont(this, &font); };
    // The selected objects' font first; without a selection the window's.
    if (doc_ && HasSelectedObject()) {
      if (doc_->ChangeObjectFont(editFont)) canvas_->update();
    } else if (doc_ && paint_.drawn && editFont(doc_->settings.font)) {
      canvas_->update();
    }
    return true;
  }
  if (id == kCmdTrackerMouse) {
    if (doc_) doc_->state.trackerMouse = !doc_->state.trackerMouse;
    QToolTip::hideText();
    return true;
  }
  return CMDIView::OnCommand(id);
}

// ---------------------------------------------------------------- frame

CMCFrame::CMCFrame() {
  kind = kKindMonteCarlo;
  setAttribute(Qt::WA_DeleteOnClose, true);
}

namespace {

// Whether the circuit still lists this histogram. closeEvent uses it to tell a window that is
// merely closed, whose document is kept, from one that was removed beforehand and goes for good.
bool Registered(CMCDoc* doc) {
  if (!doc || !doc->ownerDoc) return false;
  const std::vector<CMCDoc*> list = MonteCarloWindowsOf(doc->ownerDoc, doc->analysisKind);
  return std::find(list.begin(), list.end(), doc) != list.end();
}

// A closed histogram's window made again where it was.
CMCView* ReopenHistogram(CMCDoc& doc) {
  auto* view = dynamic_cast<CMCView*>(CreateFrameAndView(&doc, nullptr));
  if (!view) return nullptr;
  doc.keptByCircuit = false;
  if (doc.framePlacement.length == kWindowPlacementLength &&
      doc.framePlacement.left != doc.framePlacement.right)
    PlaceDocumentFrame(*view, &doc.framePlacement);
  else
    view->ShowAndLayoutFrame(1, 0);
  view->Refresh();
  return view;
}

void ShowHistogram(CMCDoc* doc) {
  if (!doc) return;
  if (CMCView* view = ViewOf(doc))
    view->ShowAndLayoutFrame(1, 0);
  else
    ReopenHistogram(*doc);
}

// The histogram leaves its circuit for good: its window, if it has one,
// takes the document with it.
void DeleteHistogram(CMCDoc* doc) {
  if (!doc) return;
  // Removal from the circuit comes first. The frame's closeEvent then finds the document
  // unregistered and leaves the closing to the base class instead of keeping the document. With no
  // window there is no frame to do that, and the document is closed and deleted here.
  if (doc->ownerDoc) doc->ownerDoc->RemoveResultDocument(doc);
  if (CMCView* view = ViewOf(doc); view && view->frame) {
    view->frame->close();
    return;
  }
  doc->OnCloseDocument();
  delete doc;
}

// The analysis's histograms in the Windows dialog: Close keeps a
// histogram with its circuit, Delete drops it, Show brings its window up
// (made again when it was closed).
class HistogramListSource : public IWindowListSource {
 public:
  HistogramListSource(CCTDoc* circuit, int analysisType) : circuit_(circuit), type_(analysisType) {}
  std::vector<WindowRow> Rows() override {
    std::vector<WindowRow> rows;
    for (CMCDoc* doc : MonteCarloWindowsOf(circuit_, type_))
      rows.push_back(DocumentWindowRow(doc, doc->WindowTitle(), false, "", false));
    return rows;
  }
  void Activate(const WindowRow& row) override { Show(row); }
  void Save(WindowRow&) override {}
  void Close(const WindowRow& row) override {
    if (CMCView* view = ViewOf(Histogram(row)); view && view->frame) view->frame->close();
  }
  void Delete(const WindowRow& row) override { DeleteHistogram(Histogram(row)); }
  void Show(const WindowRow& row) override { ShowHistogram(Histogram(row)); }

 private:
  // Only a document still listed: a row may outlive its document.
  CMCDoc* Histogram(const WindowRow& row) const {
    for (CMCDoc* doc : MonteCarloWindowsOf(circuit_, type_))
      if (doc == row.document) return doc;
    return nullptr;
  }
  CCTDoc* circuit_;
  int type_;
};

}  // namespace

// A listed histogram outlives its window. The event is ignored because the window service takes
// the frame down itself. The placement is read while view and document are still joined, and
// ReleaseDocument comes before the close, so that the view does not take the document with it.
void CMCFrame::closeEvent(QCloseEvent* event) {
  auto* histogram = dynamic_cast<CMCView*>(view);
  CMCDoc* doc = histogram ? histogram->HistogramDocument() : nullptr;
  if (!Registered(doc) || !MayClose()) {
    CMDIFrame::closeEvent(event);
    return;
  }
  event->ignore();
  // The window's undo steps and temporary objects go with it.
  doc->ResetForNewRun();
  histogram->GetFramePlacement(&doc->framePlacement);
  doc->keptByCircuit = true;
  histogram->ReleaseDocument();
  Services::Windows().CloseFrameKeepDocument(histogram);
}

// ---------------------------------------------------------------- commands

bool NewMonteCarloHistogramEnabled(CG2DDoc* analysis) {
  return analysis && !RunGoingOn() && analysis->analysisKind >= kAnalysisTransient &&
         analysis->analysisKind <= kAnalysisDC && analysis->monteCarloActive && !analysis->branches.empty();
}

CMCDoc* NewMonteCarloHistogram(CG2DDoc& analysis) {
  if (!NewMonteCarloHistogramEnabled(&analysis)) return nullptr;
  auto* doc = dynamic_cast<CMCDoc*>(CreateAnalysisChildDocument(&analysis, kKindMonteCarlo, nullptr));
  CMCView* view = ViewOf(doc);
  if (!doc || !view) return nullptr;
  CountCommandUse(kCmdMonteCarloAdd);
  // The expression starts as the plot's selected curve, its values
  // written as the curve's limits row writes its Y values.
  if (analysis.selectedCurve >= 0 && analysis.selectedCurve < analysis.recordCount) {
    const PlotWaveform& curve = analysis.plotRecords[analysis.selectedCurve];
    doc->settings.expression = curve.expressionText[1];
    if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&analysis);
        limits && curve.rowIndex >= 0 && curve.rowIndex < limits->PlotRowCount()) {
      // A curve's format is taken over only if its text is not empty; otherwise the default format
      // of the new document stays.
      const FormatSpec& values = limits->rows[static_cast<std::size_t>(curve.rowIndex)].formats.second[1];
      if (values.text[0]) doc->settings.formats[1] = values;
    }
  }
  doc->source = BranchSource(*doc);
  // The values are collected once the sheet names what to collect.
  view->ShowAndLayoutFrame(1, 0);
  // The window is made before the sheet, so a cancel has to undo it. The document is removed from
  // the circuit first; closing the frame while it was still listed would keep the histogram.
  if (!view->EditProperties(kMcSheetModeFirstPage)) {
    if (doc->ownerDoc) doc->ownerDoc->RemoveResultDocument(doc);
    if (CMDIFrame* frame = view->frame) frame->close();
    return nullptr;
  }
  return doc;
}

// Returns a list of its own, so callers can close or delete histograms while they walk it,
// although that changes the circuit's list. A null circuit or a kind outside 0 to 5 gives an empty
// list.
std::vector<CMCDoc*> MonteCarloWindowsOf(CCTDoc* circuit, int analysisType) {
  std::vector<CMCDoc*> out;
  if (!circuit || analysisType < 0 || analysisType >= 6) return out;
  for (CANDoc* d : circuit->resultDocs[analysisType][kResultsMonteCarlo])
    if (auto* histogram = dynamic_cast<CMCDoc*>(d)) out.push_back(histogram);
  return out;
}

void ShowMonteCarloWindow(CCTDoc* circuit, int analysisType, int n) {
  const std::vector<CMCDoc*> list = MonteCarloWindowsOf(circuit, analysisType);
  if (n < 0 || static_cast<std::size_t>(n) >= list.size()) return;
  ShowHistogram(list[static_cast<std::size_t>(n)]);
}

void OpenMonteCarloWindowList(CCTDoc* circuit, int analysisType, QWidget* owner) {
  HistogramListSource source(circuit, analysisType);
  CWindowsDlg dialog(WindowListMode::kAnalysisWindows, source, owner);
  dialog.DoModal();
}

void CloseMonteCarloWindowWithAnalysis(CMCDoc& doc) {
  // The close goes through CMCFrame::closeEvent, so a histogram still listed with the circuit
  // stays there with keptByCircuit set, ready for ReopenMonteCarloWindow.
  if (CMCView* view = ViewOf(&doc); view && view->frame) view->frame->close();
}

void ReopenMonteCarloWindow(CMCDoc& doc) {
  if (!ViewOf(&doc) && doc.keptByCircuit) ReopenHistogram(doc);
}

void ResetMonteCarloWindows(CG2DDoc& analysis) {
  for (CMCDoc* doc : MonteCarloWindowsOf(analysis.ownerDoc, analysis.analysisKind)) doc->ResetResults();
}

void RefreshMonteCarloWindows(CG2DDoc& analysis) {
  for (CMCDoc* doc : MonteCarloWindowsOf(analysis.ownerDoc, analysis.analysisKind))
    if (CMCView* view = ViewOf(doc)) view->Refresh();
}

void StoreMonteCarloWindows(CCirDoc& schematic) {
  ResultWindows& saved = ResultWindowsOf(schematic);
  // As long as no saved window has been opened, the stored records are still the ones to keep, and
  // they are left as they are.
  if (!saved.monteCarloWindowsOpened) return;
  CSchematicRunDoc* run = SchematicRunDocumentOf(schematic);
  for (int kind = kAnalysisTransient; kind <= kAnalysisDC; ++kind) {
    saved.monteCarlo[kind].clear();
    for (CMCDoc* doc : MonteCarloWindowsOf(run, kind)) {
      auto w = std::make_unique<MonteCarloWindow>();
      w->analysisKind = kind;
      w->expression.windowKind = kDocKindMonteCarlo;
      ResetPlotExpression(w->expression, kind);
      w->expression.pmExpression = doc->Expression();
      StoreHistogramSettings(doc->state, *w);
      GivePrintLayout(*doc, w->window.printPreview);
      GiveGraphicObjectsToFile(*doc, w->objects);
      saved.monteCarlo[kind].push_back(std::move(w));
    }
  }
}

// Fills a document from its saved record. The settings are loaded into the state first, because
// the value format is then taken from there. The code returned concerns the graphic objects; the
// rest of the document is set up even when it is not zero.
int MonteCarloDocumentFromRecord(CMCDoc& doc, const MonteCarloWindow& w) {
  doc.settings.expression = w.expression.pmExpression;
  LoadHistogramSettings(w, doc.state);
  TakePrintLayout(w.window.printPreview, doc);
  const int code = TakeGraphicObjectsFromFile(w.objects, doc);
  doc.settings.formats[1] = doc.state.xFormat;
  doc.source = BranchSource(doc);
  return code;
}

void OpenSavedMonteCarloWindows(CG2DDoc& plot) {
  auto* run = dynamic_cast<CSchematicRunDoc*>(plot.ownerDoc);
  if (!run || plot.analysisKind < kAnalysisTransient || plot.analysisKind > kAnalysisDC) return;
  ResultWindows& saved = ResultWindowsOf(run->Schematic());
  if (saved.monteCarloOpened[plot.analysisKind]) return;
  // The mark is set before the windows are made, so a second call for this kind of analysis opens
  // nothing twice, even if one comes while the loop runs.
  saved.monteCarloOpened[plot.analysisKind] = true;
  saved.monteCarloWindowsOpened = true;
  for (const std::unique_ptr<MonteCarloWindow>& w : saved.monteCarlo[plot.analysisKind]) {
    auto* doc = dynamic_cast<CMCDoc*>(CreateAnalysisChildDocument(&plot, kKindMonteCarlo, nullptr));
    CMCView* view = ViewOf(doc);
    if (!doc || !view) continue;
    // A failure in the graphic objects is reported, but the histogram is still shown with its
    // expression and settings.
    if (MonteCarloDocumentFromRecord(*doc, *w))
      ReportMessage(nullptr, 0, "dE", static_cast<CMDIView*>(view), kErrOutOfMemory);
    view->ShowAndLayoutFrame(0, 0);
    view->Refresh();
  }
}

void InstallMonteCarloWindows() {
  SetDocumentTemplate(kKindMonteCarlo, []() -> CDoc* { return new (std::nothrow) CMCDoc(); });
}

// ---------------------------------------------------------------- worst case

namespace {

// One histogram window as the worst-case calculation reads it. The
// calculation's case steps may come from a run's worker: only the window
// thread collects and paints (the calculation collects once more after
// the run, on the window thread).
class WindowHistogram : public WorstCaseHistogram {
 public:
  explicit WindowHistogram(CMCDoc* doc) : doc_(doc) {}
  CMCDoc* Document() const { return doc_; }
  void Empty() override {
    doc_->ResetResults();
    if (CMCView* view = ViewOf(doc_); view && OnUiThread()) view->FillRunList();
  }
  int Update() override {
    // On a worker thread nothing is collected and 0 is returned, which does not mean that the
    // values are up to date. The later call on the window thread brings them in.
    if (!OnUiThread()) return 0;
    if (!doc_->source) doc_->source = BranchSource(*doc_);
    const int code = doc_->UpdateResults();
    if (CMCView* view = ViewOf(doc_)) view->FillRunList();
    return code;
  }
  std::vector<double> Values() override { return doc_->state.values; }
  void Repaint() override {
    CMCView* view = ViewOf(doc_);
    if (!view || !OnUiThread()) return;
    // repaint() draws at once, where update() would wait for the event loop, which may not be
    // reached while the calculation is busy on this thread.
    view->Canvas()->repaint();
    view->ShowPaintResults();
  }

 private:
  CMCDoc* doc_;
};

class WindowHistograms : public WorstCaseHistograms {
 public:
  WindowHistograms(CG2DDoc& analysis, std::function<bool()> live) : analysis_(analysis) {
    // The callback is kept program-wide, not in this object, because the views ask for it without
    // knowing the calculation. A second object alive at the same time would replace it, and the
    // destructor of either clears it.
    WorstCaseLive() = std::move(live);
  }
  ~WindowHistograms() override { WorstCaseLive() = nullptr; }

  // Expressions are compared without regard to case, so an output v(out) finds a histogram of
  // V(OUT). Without a match a window is made if create is set; otherwise, or when it cannot be
  // made, the result is null.
  WorstCaseHistogram* Find(const std::string& output, bool create) override {
    for (CMCDoc* doc : MonteCarloWindowsOf(analysis_.ownerDoc, analysis_.analysisKind))
      if (str_equal_nocase(doc->Expression(), output)) return Wrap(doc);
    return create ? Wrap(Make(output)) : nullptr;
  }

 private:
  // A window for the output, shown without its sheet: the output names
  // what it collects.
  CMCDoc* Make(const std::string& output) {
    auto* doc = dynamic_cast<CMCDoc*>(CreateAnalysisChildDocument(&analysis_, kKindMonteCarlo, nullptr));
    CMCView* view = ViewOf(doc);
    if (!doc || !view) return nullptr;
    doc->settings.expression = output;
    doc->source = BranchSource(*doc);
    view->ShowAndLayoutFrame(1, 0);
    return doc;
  }
  // One wrapper per document, reused on later calls. The vector holds owning pointers, so the
  // addresses handed out stay valid when it grows, until this object is destroyed.
  WorstCaseHistogram* Wrap(CMCDoc* doc) {
    if (!doc) return nullptr;
    for (const auto& w : windows_)
      if (w->Document() == doc) return w.get();
    windows_.push_back(std::make_unique<WindowHistogram>(doc));
    return windows_.back().get();
  }
  CG2DDoc& analysis_;
  std::vector<std::unique_ptr<WindowHistogram>> windows_;
};

}  // namespace

// Brings back what was held during a worst-case run. FillRunList still does nothing while
// HistogramsHeldBack is true, so this takes effect only once the run has ended or its live
// callback is gone.
void ShowMonteCarloWindowsAgain(CG2DDoc& analysis) {
  for (CMCDoc* doc : MonteCarloWindowsOf(analysis.ownerDoc, analysis.analysisKind))
    if (CMCView* view = ViewOf(doc)) {
      view->FillRunList();
      view->Canvas()->update();
    }
}

std::unique_ptr<WorstCaseHistograms> MonteCarloWindowHistograms(CG2DDoc& analysis,
                                                                std::function<bool()> live) {
  return std::make_unique<WindowHistograms>(analysis, std::move(live));
}

}  // namespace orvx
