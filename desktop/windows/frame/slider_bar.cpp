/*
 * Draws and drives one docking slider. Mouse, wheel and key events on the client area and on the
 * control inside it meet in the bar's ApplyClick and OnCommand, which work out a value and hand it
 * to SetBarSliderValue; when that returns 1, the bar is redrawn and SliderAfterChange passes the
 * edit on. Value, method and placement live in the SliderRecord the bar refers to, and the range
 * and step are read from it afresh whenever they are needed. Geometry is derived the same way,
 * from the client's size, the font and the text widths. LayoutControl has to set the control's
 * range before UpdateThumb can place the thumb.
 */
#include "desktop/windows/frame/slider_bar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "core/numbers/engineering_numbers.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/text_measure.h"
#include "desktop/gui/view_host.h"
#include "plots/distortion/distortion_limits.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/shortcuts.h"
#include "shell/sliders/slider_change.h"
#include "desktop/windows/frame/slider_commands.h"
#include "desktop/windows/frame/slider_dlg.h"

namespace orvx {

namespace {

// The system frame width the sizes count (SM_CXFRAME).
constexpr int kFrameWidth = 4;
// The channel runs inside the control, half a thumb from its ends.
constexpr int kThumbHalf = 5;

// Measuring (LineHeight, TextWidths) and painting both take the font from here, so the layout fits
// the text that is drawn. When the record's font cannot be made, both fall back to the application
// font together.
QFont BarFont(const SliderRecord& record) {
  CFont2 font;
  if (!font.CreateFrom(record.font)) return QApplication::font();
  return ToQFont(font.Font(), 96);
}

QRect ToQ(const SliderRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The bar's client: painted by the bar, its tool tips the value at the
// cursor, a double click the dialog, the right button the default menu.
class SliderClient : public QWidget {
 public:
  explicit SliderClient(CSliderFloats* bar) : QWidget(bar), bar_(bar) {
    // With this attribute Qt does not erase the background first, so PaintBar has to fill the
    // whole client rectangle before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    bar_->PaintBar(painter);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The control's place and its pixel range depend on this widget's size, so they have to be set
    // again before the repaint.
    bar_->LayoutControl();
    update();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || ViewHost().RunInProgress()) return;
    // The slider takes the focus even for a click beside the control: ApplyClick refuses such a
    // point, but its result is not used here.
    ClearOtherFocus();
    bar_->ApplyClick(event->position().toPoint());
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // Reached by double clicks beside the control. On the control itself Qt's default handler
    // turns the second press into one more mousePressEvent, so there a double click is two clicks.
    if (event->button() == Qt::LeftButton && !ViewHost().RunInProgress()) bar_->OpenDialog();
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (ViewHost().RunInProgress()) return;
    QMenu menu(this);
    // The command id also serves as the resource id of the label and as the action's object name.
    for (int id : {kCmdSliderSetToDefault, kCmdSliderMakeDefault}) {
      char text[128];
      LoadResString(text, sizeof text, id);
      QAction* action = menu.addAction(QString::fromLatin1(text));
      action->setObjectName(QString::number(id));
      connect(action, &QAction::triggered, this, [this, id] { bar_->OnCommand(id); });
    }
    menu.exec(event->globalPos());
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      double value = 0;
      // The tip depends on the point, so it is worked out for each event. Where ValueAt fails, a
      // tip still showing from an earlier point is taken away.
      if (bar_->ValueAt(help->pos(), &value))
        QToolTip::showText(help->globalPos(), QString::fromStdString(SliderValueText(bar_->Record(), value)),
                           this);
      else
        QToolTip::hideText();
      return true;
    }
    if (event->type() == QEvent::Enter) SetSliderPrompt(bar_->Record());
    return QWidget::event(event);
  }
  // Clears the focus flag on the document's sliders before setting this one's, so that after a
  // click one slider of the document holds it. The keyboard focus goes to the control and not to
  // this client, because the step keys are handled there.
  void ClearOtherFocus() {
    if (bar_->Record().document) ClearSliderFocus(*bar_->Record().document);
    bar_->Record().focus = 1;
    // The bar's window (the main window, or a floating bar's frame) takes
    // the keys first.
    if (!bar_->window()->isActiveWindow()) bar_->window()->activateWindow();
    bar_->Control()->setFocus(Qt::MouseFocusReason);
  }

 private:
  CSliderFloats* bar_;
};

}  // namespace

// ---- CSliderCtrl2

CSliderCtrl2::CSliderCtrl2(CSliderFloats* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
  setObjectName(QString::number(kSliderControlId));
  setFocusPolicy(Qt::StrongFocus);
}

// The position is in client area pixels, on the same axis and in the same coordinates as the
// range; it is stored without clamping.
void CSliderCtrl2::SetPos(int pos) {
  pos_ = pos;
  update();
}

void CSliderCtrl2::SetNoThumb(bool hidden) {
  noThumb_ = hidden;
  update();
}

// The range and position are kept in client area pixels, while the painter works in the control's
// own, so the control's origin is taken off along the axis. For a horizontal control at x 40 with
// position 100, the thumb is centred at 60 and filled from 55, 10 pixels wide.
void CSliderCtrl2::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPoint origin = pos();  // control positions are bar pixels
  const QPalette& pal = palette();
  painter.setPen(pal.color(QPalette::Dark));
  if (vertical_) {
    const int x = width() / 2;
    painter.drawLine(x, r0_ - origin.y(), x, r1_ - origin.y());
  } else {
    const int y = height() / 2;
    painter.drawLine(r0_ - origin.x(), y, r1_ - origin.x(), y);
  }
  // Leaving here also skips the focus frame, so a slider without a value shows just its channel
  // line.
  if (noThumb_) return;
  const QRect thumb = vertical_ ? QRect(2, pos_ - origin.y() - kThumbHalf, width() - 4, 2 * kThumbHalf)
                                : QRect(pos_ - origin.x() - kThumbHalf, 2, 2 * kThumbHalf, height() - 4);
  painter.fillRect(thumb, pal.color(QPalette::Button));
  painter.setPen(pal.color(QPalette::Shadow));
  // drawRect with a one pixel pen reaches one pixel beyond the rectangle's width and height, hence
  // the shrinking by one.
  painter.drawRect(thumb.adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    painter.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void CSliderCtrl2::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || ViewHost().RunInProgress()) return;
  // ApplyClick tests the point against ControlRect, which is in client coordinates, so the
  // control's local point has to be mapped first.
  const QPoint at = mapTo(bar_->ClientArea(), event->position().toPoint());
  bar_->ApplyClick(at);
  if (bar_->Record().document) ClearSliderFocus(*bar_->Record().document);
  bar_->Record().focus = 1;
  // Remembered so that a move event reporting the same point does not apply the value a second
  // time.
  last_ = at;
  if (!window()->isActiveWindow()) window()->activateWindow();
  setFocus(Qt::MouseFocusReason);
}

void CSliderCtrl2::mouseMoveEvent(QMouseEvent* event) {
  // A move event has no single button of its own, so the buttons held down are tested. The run
  // check is repeated because a run may begin while the button is held.
  if (!(event->buttons() & Qt::LeftButton) || ViewHost().RunInProgress()) return;
  const QPoint at = mapTo(bar_->ClientArea(), event->position().toPoint());
  if (at == last_) return;
  bar_->ApplyClick(at);  // a drag is a series of clicks
  last_ = at;
}

void CSliderCtrl2::mouseReleaseEvent(QMouseEvent* event) {
  last_ = {-1, -1};
  QWidget::mouseReleaseEvent(event);
}

// One wheel event is one step, however far the wheel turned: a positive angle gives the command of
// the Up key, otherwise that of the Down key. Accepting the event keeps it from going on to the
// parent widgets.
void CSliderCtrl2::wheelEvent(QWheelEvent* event) {
  bar_->OnCommand(event->angleDelta().y() > 0 ? 762 : 763);
  event->accept();
}

namespace {

// Returns 0 for a key that is no step key. Both event() and keyPressEvent ask here, so the keys
// claimed ahead of the shortcuts are exactly those acted on; a key added here works in both.
// Modifiers are not looked at, so Ctrl+Right steps like Right.
int StepCommandOfKey(int key) {
  int command = 0;
  switch (key) {
    case Qt::Key_End:
      command = 17656;
      break;
    case Qt::Key_Home:
      command = 17655;
      break;
    case Qt::Key_PageDown:
      command = 17651;
      break;
    case Qt::Key_PageUp:
      command = 17650;
      break;
    case Qt::Key_Right:
      command = 761;
      break;
    case Qt::Key_Left:
      command = 760;
      break;
    case Qt::Key_Down:
      command = 763;
      break;
    case Qt::Key_Up:
      command = 762;
      break;
    default:
      break;
  }
  return command;
}

}  // namespace

bool CSliderCtrl2::event(QEvent* event) {
  // Accepting ShortcutOverride tells Qt to deliver the key as an ordinary key press instead of
  // running a matching shortcut. Without it a window shortcut on an arrow or Home would win over
  // the slider.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (StepCommandOfKey(key->key())) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void CSliderCtrl2::keyPressEvent(QKeyEvent* event) {
  const int command = StepCommandOfKey(event->key());
  // The event counts as handled even if OnCommand changed nothing, so a step key does not wander
  // to the parent while the slider cannot act.
  if (command) {
    bar_->OnCommand(command);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- CSliderFloats

CSliderFloats::CSliderFloats(QMainWindow* frame, SliderRecord& record)
    : CGripperControlBar(frame), record_(record) {
  client_ = new SliderClient(this);
  setWidget(client_);
  // The control is a child of the client, so its geometry and the points given to ApplyClick and
  // ValueAt share one coordinate system.
  control_ = new CSliderCtrl2(this, client_);
  setMinimumSize(kSliderMinimumLength, kSliderMinimumLength);
  // The thickness depends on the side, so it is set again each time the bar is docked elsewhere.
  connect(this, &QDockWidget::dockLocationChanged, this, [this] { ApplyDockedSize(); });
}

// Sets only the size across the dock side; the length along it is left to the dock layout. At the
// top or bottom, a text line of 30 pixels with a thinner control gives 30 + 30 + 2 * 4 = 68. A
// floating bar keeps its own size.
void CSliderFloats::ApplyDockedSize() {
  if (isFloating() || !frame_) return;
  const int L = LineHeight();
  if (IsHorzDocked())
    frame_->resizeDocks({this}, {L + std::max(L, kSliderControlThickness) + 2 * kFrameWidth}, Qt::Vertical);
  else
    frame_->resizeDocks({this}, {SliderVerticalWidth(kFrameWidth, TextWidths())}, Qt::Horizontal);
}

CSliderFloats::~CSliderFloats() = default;

bool CSliderFloats::CreateBar() {
  // A dock side other than top, right or bottom falls back to the left.
  const Qt::DockWidgetArea area = record_.placement.dockBar == kDockBarTop      ? Qt::TopDockWidgetArea
                                  : record_.placement.dockBar == kDockBarRight  ? Qt::RightDockWidgetArea
                                  : record_.placement.dockBar == kDockBarBottom ? Qt::BottomDockWidgetArea
                                                                                : Qt::LeftDockWidgetArea;
  if (!Create(record_.Link, frame_, kSliderBarId, area)) return false;
  setAllowedAreas(Qt::AllDockWidgetAreas);
  // Comes after Create, since floating, moving and resizing need the bar to be in the frame.
  // Callers still show and bind the bar themselves.
  RestorePlacement();
  record_.show = 1;
  return true;
}

// Does not look at a run in progress: a value stays on display during one. CanAct is the narrower
// test and holds only when this one does.
bool CSliderFloats::Live() const {
  return ViewHost().DynamicAnalysisMode() || CurrentAnalysis().currentKind >= 0 ||
         RunFlags().editReRun.load() != 0;
}

bool CSliderFloats::CanAct() const {
  if (ViewHost().RunInProgress()) return false;
  const int kind = CurrentAnalysis().currentKind;
  CG2DDoc* plot = kind >= 0 ? CurrentAnalysis().plotDocument : nullptr;
  if (plot && plot->optimizerRun) return false;
  // With neither dynamic mode nor a current analysis, just the edit re-run flag is left to allow a
  // change.
  if (!ViewHost().DynamicAnalysisMode() && kind < 0) return RunFlags().editReRun.load() != 0;
  // A distortion analysis's input source keeps its value.
  if (plot && (kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion)) {
    const std::string source(str_trim_blanks(plot->LimitFieldText(DistFields(kind).source)));
    // Only the part name before the bracket is compared, without regard to case: a link V1(DC) is
    // compared as V1. A link without a bracket is compared whole, as find then gives npos. An
    // empty source field blocks nothing.
    const std::string part(str_trim_blanks(std::string_view(record_.Link).substr(0, record_.Link.find('('))));
    if (!source.empty() && str_equal_nocase(part, source)) return false;
  }
  return true;
}

// Taken from the client's shape and not from the dock side, so reshaping a floating bar can turn
// it. LayoutControl passes the result on to the control.
bool CSliderFloats::Vertical() const { return SliderBarVertical(client_->width(), client_->height()); }

int CSliderFloats::LineHeight() const { return QFontMetrics(BarFont(record_)).height(); }

// The widths are measured anew on each call because the value's text changes as the slider moves,
// and the range texts can change as well.
SliderTextWidths CSliderFloats::TextWidths() const {
  const QFontMetrics m(BarFont(record_));
  auto width = [&m](const std::string& t) { return m.horizontalAdvance(QString::fromStdString(t)); };
  SliderTextWidths w;
  w.min = width(MinText());
  w.max = width(MaxText());
  w.value = width(SliderValueText(record_, record_.current));
  w.name = width(SliderDisplayName(record_.Link));
  return w;
}

SliderRect CSliderFloats::ControlRect() const {
  return SliderControlRect({0, 0, client_->width(), client_->height()}, LineHeight(), TextWidths());
}

// Shortens the control by half a thumb at both ends, so that the thumb stays inside it at the
// extremes. A horizontal control from 10 to 110 gets a channel from 15 to 105, and a thumb at 15
// covers 10 to 20.
SliderRect CSliderFloats::ChannelRect() const {
  const SliderRect c = ControlRect();
  if (Vertical()) return {c.left, c.top + kThumbHalf, c.right, c.bottom - kThumbHalf};
  return {c.left + kThumbHalf, c.top, c.right - kThumbHalf, c.bottom};
}

void CSliderFloats::LayoutControl() {
  const SliderRect c = ControlRect();
  control_->setGeometry(ToQ(c));
  control_->SetVertical(Vertical());
  const SliderRect channel = ChannelRect();
  if (Vertical())
    control_->SetRange(channel.top, channel.bottom);
  else
    control_->SetRange(channel.left, channel.right);
  // Has to follow SetRange: the thumb's position is computed between the control's RangeMin and
  // RangeMax, and with the old range it would land at a pixel of the former layout.
  UpdateThumb();
}

namespace {

// The single way from the record to its range, step and list of values. A record without a
// document is read with no display context.
SliderState StateOf(const SliderRecord& record) {
  return BarSliderState(record, record.document ? SliderDisplayContext(*record.document) : nullptr);
}

std::string RangeText(const SliderRecord& record, double value) { return SliderValueText(record, value); }

}  // namespace

std::string CSliderFloats::MinText() const { return RangeText(record_, StateOf(record_).range.min); }

std::string CSliderFloats::MaxText() const { return RangeText(record_, StateOf(record_).range.max); }

// PaintBar splits this text at the line break, so an upright bar gets the value on a second line.
// With name R1 and value text 2K the result is R1, break, 2K when vertical and R1=2K when
// horizontal. Without a bound value, or when not live, only the name is given.
std::string CSliderFloats::NameLine() const {
  const std::string name = SliderDisplayName(record_.Link);
  if (!Live() || !record_.hasValue) return name;
  const std::string value = SliderValueText(record_, record_.current);
  return Vertical() ? name + "\n" + value : name + "=" + value;
}

// Reads the range from the record and the pixel ends from the control, and hides the thumb while
// the record has no value. Call it after the value, the range or the layout has changed.
void CSliderFloats::UpdateThumb() {
  const SliderState state = StateOf(record_);
  const bool vertical = Vertical();
  const SliderLogMapping mapping = SliderLogScale(state.range.min, state.range.max, ChannelRect(), vertical);
  control_->SetPos(SliderThumbPosition(state.range, record_.method, vertical, control_->RangeMin(),
                                       control_->RangeMax(), mapping));
  control_->SetNoThumb(!record_.hasValue);
}

void CSliderFloats::PaintBar(QPainter& painter) {
  painter.fillRect(client_->rect(), client_->palette().color(QPalette::Button));
  painter.setFont(BarFont(record_));
  const int L = LineHeight();
  const QRect r = client_->rect();
  const SliderRect control = ControlRect();
  std::string maxText = MaxText(), minText = MinText();
  const SliderState state = StateOf(record_);
  // A range whose ends are equal is labelled as if it were one wide: 5 to 5 shows 5 and 6. Only
  // the text changes here, not the range.
  if (state.range.max == state.range.min) maxText = RangeText(record_, state.range.min + 1);
  painter.setPen(Qt::black);
  if (Vertical()) {
    // The first two lines belong to the name and the value, so the upper end starts on the third:
    // with a line of 16 pixels, at y 34. The lower end sits on the last line of the client.
    painter.drawText(QRect(2, 2 * L + 2, r.width() - 2, L), Qt::AlignLeft | Qt::TextSingleLine,
                     QString::fromStdString(maxText));
    painter.drawText(QRect(2, r.height() - 2 - L, r.width() - 2, L), Qt::AlignLeft | Qt::TextSingleLine,
                     QString::fromStdString(minText));
  } else {
    painter.drawText(QRect(0, control.top, r.width() - 2, L), Qt::AlignRight | Qt::TextSingleLine,
                     QString::fromStdString(maxText));
    painter.drawText(QRect(2, control.top, r.width(), L), Qt::AlignLeft | Qt::TextSingleLine,
                     QString::fromStdString(minText));
  }
  // The name line in blue (0xFF0000 as a colour reference).
  painter.setPen(QColor(0, 0, 255));
  const std::string line = NameLine();
  const std::size_t br = line.find('\n');
  painter.drawText(QRect(2, 2, r.width() - 2, L), Qt::AlignLeft | Qt::TextSingleLine,
                   QString::fromStdString(line.substr(0, br)));
  if (br != std::string::npos)
    painter.drawText(QRect(2, L + 2, r.width() - 2, L), Qt::AlignLeft | Qt::TextSingleLine,
                     QString::fromStdString(line.substr(br + 1)));
  // Painting also places the thumb again, so a repaint of the client picks up a record that was
  // changed elsewhere.
  UpdateThumb();
}

// Uses the same geometry and rounding inputs as ApplyClick, so the tip names the value a click at
// that point would pass on; the two have to be changed together. Nothing is written to value when
// it returns false.
bool CSliderFloats::ValueAt(QPoint point, double* value) const {
  const SliderRect c = ControlRect();
  if (!record_.hasValue || point.x() < c.left || point.x() > c.right || point.y() < c.top ||
      point.y() > c.bottom)
    return false;
  const SliderState state = StateOf(record_);
  SliderGeometry g;
  g.rect = ChannelRect();
  // Upright channels are reversed, because pixels count downwards while the maximum is at the top.
  g.vertical = g.reversed = Vertical();
  g.method = record_.method;
  *value = SliderValueAtPoint(state.range, g, state.step, state.range.max - state.range.min, state.list,
                              point.x(), point.y());
  return true;
}

// The result says whether the point was on the control while the bar could act, not whether the
// value changed: a click that yields no change still returns true.
bool CSliderFloats::ApplyClick(QPoint point) {
  if (!CanAct()) return false;
  const SliderRect c = ControlRect();
  if (point.x() < c.left || point.x() > c.right || point.y() < c.top || point.y() > c.bottom) return false;
  // Override cursors are stacked, so this one must be matched by the restore below; there must be
  // no return between the two.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const SliderState state = StateOf(record_);
  SliderGeometry g;
  g.rect = ChannelRect();
  g.vertical = g.reversed = Vertical();
  g.method = record_.method;
  const double value = SliderValueAtPoint(state.range, g, state.step, state.range.max - state.range.min,
                                          state.list, point.x(), point.y());
  const bool changed = record_.document && SetBarSliderValue(record_, value, isVisible(), Live()) == 1;
  QApplication::restoreOverrideCursor();
  if (changed) {
    UpdateThumb();
    client_->update();
    // Done after the redraw and outside the wait cursor, as it takes the edit to the circuit and
    // may queue a new run.
    SliderAfterChange(*record_.document);
  }
  return true;
}

// The result tells whether the id was recognised, not whether anything changed. A known command
// therefore returns true even while the slider cannot act, and an unknown id returns false. Make
// Default stores a setting without moving the slider, so it does not ask CanAct.
bool CSliderFloats::OnCommand(int id) {
  if (id == kCmdSliderMakeDefault) {
    MakeSliderDefault(record_);
    return true;
  }
  double value = 0;
  if (id == kCmdSliderSetToDefault) {
    if (!CanAct()) return true;
    value = SliderDefaultValue(record_);
  } else {
    const SliderStep step = SliderStepOfCommand(id);
    if (step == SliderStep::kNone) return false;
    if (!CanAct()) return true;
    SliderState state = StateOf(record_);
    value = SliderSteppedValue(step, state.range, record_.method, state.step, state.list);
  }
  if (record_.document && SetBarSliderValue(record_, value, isVisible(), Live()) == 1) {
    UpdateThumb();
    client_->update();
    SliderAfterChange(*record_.document);
  }
  return true;
}

void CSliderFloats::Bind() {
  if (!record_.document) return;
  // Cleared before the attempt, so that a failed binding, or one skipped for a hidden bar, leaves
  // no pointer to an old item and hides the thumb. Since hidden bars are not bound, a bar has to
  // be shown before Bind is called.
  record_.hasValue = 0;
  record_.boundItem = nullptr;
  if (isVisible()) {
    SliderCircuit circuit(*record_.document);
    if (CThread* context = circuit.Context()) BindSlider(record_, *context);
  }
  UpdateThumb();
  client_->update();
}

void CSliderFloats::OpenDialog() {
  if (!record_.document || !Live()) return;
  if (!RunSliderDialog(this, record_)) return;
  // From here on the dialog was accepted. Its link may be a new one, hence the new title, and the
  // value is written before Bind clears hasValue. Layout comes last, as the new texts may have
  // other widths.
  MarkSlidersChanged(record_.document);
  setWindowTitle(QString::fromStdString(record_.Link));
  if (record_.hasValue && SetBarSliderValue(record_, record_.current, true, true) == 1)
    SliderAfterChange(*record_.document);
  Bind();
  LayoutControl();
  client_->update();
}

// Writes the window's place into the record. The result compares just the left and top edges with
// the stored ones, before they are overwritten: a bar that was only resized is stored too, but
// returns false.
bool CSliderFloats::CapturePlacement() {
  BarPlacement& p = record_.placement;
  const QRect g = isFloating() ? frameGeometry() : geometry();
  const bool moved = g.left() != p.rect[0] || g.top() != p.rect[1];
  p.floating = isFloating() ? 1 : 0;
  if (!isFloating()) {
    p.dockBar = DockBarId();
    p.localOffset = 1;
  } else {
    p.localOffset = 0;
  }
  p.rect[0] = g.left();
  p.rect[1] = g.top();
  // QRect's right and bottom name the last pixel inside, while the record keeps the edge after it.
  // A bar at 100 and 200 wide has right() 299 and stores 300, so that the right edge less the left
  // gives the width.
  p.rect[2] = g.right() + 1;
  p.rect[3] = g.bottom() + 1;
  if (isFloating()) {
    // Kept apart from the rectangle, which docking overwrites, so that the bar can float again at
    // its last floating size.
    record_.floatWidth = g.width();
    record_.floatHeight = g.height();
  }
  return moved;
}

// ShowSliders calls this while the bar is hidden, and moveEvent ignores hidden bars, so the moves
// made here do not overwrite the placement being restored.
void CSliderFloats::RestorePlacement() {
  const BarPlacement& p = record_.placement;
  int width = std::max(record_.floatWidth, kSliderMinimumLength);
  int height = std::max(record_.floatHeight, kSliderMinimumLength);
  if (p.floating) {
    setFloating(true);
    NormalizeSliderFloatSize(&width, &height, LineHeight(), kFrameWidth, TextWidths());
    // A rectangle kept in screen coordinates; a fresh slider floats by the frame.
    QPoint at(p.rect[0], p.rect[1]);
    // A stored corner of 0, 0 counts as never placed. With the frame at 200, 100 the bar then
    // floats at 260, 180.
    if (at == QPoint(0, 0) && frame_) at = frame_->geometry().topLeft() + QPoint(60, 80);
    setGeometry(at.x(), at.y(), width, height);
  } else {
    setFloating(false);
    ApplyDockedSize();
  }
}

// Takes the placements as arguments because each docking step may move visible bars, whose
// moveEvent then overwrites the placement in their own records.
void CSliderFloats::DockInPlacementOrder(const std::vector<std::pair<CSliderFloats*, BarPlacement>>& bars) {
  for (const int side : {kDockBarTop, kDockBarLeft, kDockBarRight, kDockBarBottom}) {
    std::vector<std::pair<CSliderFloats*, BarPlacement>> line;
    for (const auto& entry : bars)
      if (entry.first && entry.first->frame_ && !entry.second.floating && entry.second.dockBar == side)
        line.push_back(entry);
    // A lone bar on a side has no order to restore, so that side is left alone.
    if (line.size() < 2) continue;
    const bool across = side == kDockBarTop || side == kDockBarBottom;
    // Bars along the top or bottom are ordered by their left edge, those at a side by their top
    // edge. The stable sort leaves bars with equal edges in the order given.
    std::stable_sort(line.begin(), line.end(), [across](const auto& a, const auto& b) {
      return across ? a.second.rect[0] < b.second.rect[0] : a.second.rect[1] < b.second.rect[1];
    });
    const Qt::DockWidgetArea area = side == kDockBarTop     ? Qt::TopDockWidgetArea
                                    : side == kDockBarRight  ? Qt::RightDockWidgetArea
                                    : side == kDockBarBottom ? Qt::BottomDockWidgetArea
                                                             : Qt::LeftDockWidgetArea;
    QList<QDockWidget*> docks;
    QList<int> lengths;
    // Adding a docked bar again moves it to the end of its side: in order,
    // each comes after the ones before it.
    for (const auto& [bar, placement] : line) {
      bar->frame_->addDockWidget(area, bar, across ? Qt::Horizontal : Qt::Vertical);
      docks.push_back(bar);
      const int length = across ? placement.rect[2] - placement.rect[0] : placement.rect[3] - placement.rect[1];
      lengths.push_back(std::max(length, kSliderMinimumLength));
    }
    // First the lengths along the side, for all its bars at once, since they share that space;
    // then the thickness across it, bar by bar.
    line.front().first->frame_->resizeDocks(docks, lengths, across ? Qt::Horizontal : Qt::Vertical);
    for (const auto& entry : line) entry.first->ApplyDockedSize();
  }
}

void CSliderFloats::resizeEvent(QResizeEvent* event) {
  CGripperControlBar::resizeEvent(event);
  LayoutControl();
}

void CSliderFloats::moveEvent(QMoveEvent* event) {
  CGripperControlBar::moveEvent(event);
  // Only moves of a visible bar are taken, so the layout's moves of a hidden one do not replace
  // its stored place.
  if (isVisible()) CapturePlacement();
}

void CSliderFloats::closeEvent(QCloseEvent* event) {
  // The close button hides the bar; the document keeps the slider.
  CapturePlacement();
  // The show flag is not touched here. HideSliders later takes it from the bar's visibility when
  // it is not told to keep the flags.
  MarkSlidersChanged(record_.document);
  CGripperControlBar::closeEvent(event);
}

}  // namespace orvx
