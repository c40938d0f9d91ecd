#include "desktop/windows/frame/sizing_bar.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "core/profile/palette.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {

namespace {

class SizingBarBody : public QWidget {
 public:
  explicit SizingBarBody(CSizingControlBar* bar) : QWidget(bar), bar_(bar) { setMouseTracking(true); }
  // The frame's dock layout asks the bar's contents for the stored size.
  QSize sizeHint() const override { return bar_->sizeHint(); }
  QSize minimumSizeHint() const override { return {bar_->minHorz.cx, bar_->minHorz.cy}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.translate(-pos());  // the drawing is in the bar's own coordinates
    CPainterDC dc(&painter);
    bar_->PaintNonClient(dc);
  }
  void resizeEvent(QResizeEvent*) override {
    // The stored size follows what the frame gave the bar where it is now.
    if (!bar_->Tracking() && bar_->isVisible()) {
      const BarSize now{bar_->width(), bar_->height()};
      if (bar_->IsFloating()) {
        if (bar_->floatPlaced) bar_->sizeFloat = ClampSize(now, bar_->minFloat);
      } else if (bar_->IsHorzDocked())
        bar_->sizeHorz = ClampSize(now, bar_->minHorz);
      else
        bar_->sizeVert = ClampSize(now, bar_->minVert);
    }
    bar_->LayoutClient();
  }
  void mousePressEvent(QMouseEvent* e) override { bar_->BodyPress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { bar_->BodyMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { bar_->BodyRelease(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { bar_->BodyDoubleClick(e); }
  void leaveEvent(QEvent*) override {
    if (bar_->hot) {
      bar_->hot = false;
      update();
    }
  }

 private:
  CSizingControlBar* bar_;
};

BarRect RectOf(const QWidget* widget) { return {0, 0, widget->width(), widget->height()}; }

}  // namespace

// ---- CGripperControlBar

CGripperControlBar::CGripperControlBar(QMainWindow* frame) : QDockWidget(frame), frame_(frame) {
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
              QDockWidget::DockWidgetClosable);
  // Docked, the gripper replaces the title; floating, the frame's caption
  // shows the title.
  setTitleBarWidget(new QWidget(this));
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
    QWidget* old = titleBarWidget();
    setTitleBarWidget(floating ? nullptr : new QWidget(this));
    if (old) old->deleteLater();
  });
}

bool CGripperControlBar::Create(const std::string& title, QMainWindow* parent, int id,
                                Qt::DockWidgetArea area) {
  if (!parent) return false;
  if (parent != frame_) {
    setParent(parent);
    frame_ = parent;
  }
  setObjectName(QString::number(id));
  setWindowTitle(QString::fromStdString(title));
  parent->addDockWidget(area, this);
  return true;
}

int CGripperControlBar::DockBarId() const {
  if (isFloating() || !frame_) return kDockBarFloat;
  switch (frame_->dockWidgetArea(const_cast<CGripperControlBar*>(this))) {
    case Qt::TopDockWidgetArea:
      return kDockBarTop;
    case Qt::LeftDockWidgetArea:
      return kDockBarLeft;
    case Qt::RightDockWidgetArea:
      return kDockBarRight;
    case Qt::BottomDockWidgetArea:
      return kDockBarBottom;
    default:
      return kDockBarFloat;
  }
}

void CGripperControlBar::SetClient(QWidget* client) {
  client_ = client;
  if (client && body_) {
    client->setParent(body_);
    client->show();
  }
  if (auto* sizing = dynamic_cast<CSizingControlBar*>(this)) sizing->LayoutClient();
}

// ---- CSizingControlBar

CSizingControlBar::CSizingControlBar(QMainWindow* frame) : CGripperControlBar(frame) {
  body_ = new SizingBarBody(this);
  setWidget(body_);
  edgeFlags = kSizingBarFlag;
  connect(this, &QDockWidget::dockLocationChanged, this,
          [this] { QTimer::singleShot(0, this, [this] { ShareRow(); }); });
  // Floating, the frame is sized by its own borders: never below the
  // minimum floating size, and it opens at the stored floating size.
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
    floatPlaced = false;
    if (floating) {
      setMinimumSize(minFloat.cx, minFloat.cy);
      // After the frame has placed the floating window itself.
      QTimer::singleShot(0, this, [this] {
        if (!isFloating()) return;
        resize(sizeFloat.cx, sizeFloat.cy);
        floatPlaced = true;
      });
    } else {
      setMinimumSize(0, 0);
    }
  });
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible && !IsFloating()) keepSize = true;
    QTimer::singleShot(0, this, [this] { ShareRow(); });
  });
}

void CSizingControlBar::ClampToMinimum() {
  sizeHorz = ClampSize(sizeHorz, minHorz);
  sizeVert = ClampSize(sizeVert, minVert);
  sizeFloat = ClampSize(sizeFloat, minFloat);
}

BarSize& CSizingControlBar::DockedSize() {
  return IsHorzDocked() ? sizeHorz : IsVertDocked() ? sizeVert : sizeFloat;
}

BarSize CSizingControlBar::DockedMinimum() const {
  return IsHorzDocked() ? minHorz : IsVertDocked() ? minVert : minFloat;
}

QSize CSizingControlBar::sizeHint() const {
  BarSize size = IsHorzDocked()   ? ClampSize(sizeHorz, minHorz)
                 : IsVertDocked() ? ClampSize(sizeVert, minVert)
                                  : ClampSize(sizeFloat, minFloat);
  return {size.cx, size.cy};
}

std::vector<CSizingControlBar*> CSizingControlBar::GetRowSizingBars(int* self) const {
  std::vector<CSizingControlBar*> row;
  if (self) *self = -1;
  if (!frame_ || IsFloating()) return row;
  const Qt::DockWidgetArea area = frame_->dockWidgetArea(const_cast<CSizingControlBar*>(this));
  const bool horz = IsHorzDocked();
  // The bars have no meta-object of their own: other docked windows are
  // told apart by their type.
  for (QDockWidget* dock : frame_->findChildren<QDockWidget*>()) {
    auto* bar = dynamic_cast<CSizingControlBar*>(dock);
    if (!bar) continue;
    if (bar->isHidden() || bar->isFloating() || frame_->dockWidgetArea(bar) != area) continue;
    // One row: the bars side by side across the frame.
    const int across = horz ? bar->geometry().top() : bar->geometry().left();
    const int mine = horz ? geometry().top() : geometry().left();
    if (std::abs(across - mine) > 2) continue;
    row.push_back(bar);
  }
  std::sort(row.begin(), row.end(), [horz](CSizingControlBar* a, CSizingControlBar* b) {
    return horz ? a->geometry().left() < b->geometry().left() : a->geometry().top() < b->geometry().top();
  });
  if (self)
    for (std::size_t i = 0; i < row.size(); ++i)
      if (row[i] == this) *self = static_cast<int>(i);
  return row;
}

BarNonClient CSizingControlBar::NonClient() const {
  int self = -1;
  const auto row = GetRowSizingBars(&self);
  return CalcBarNonClient(RectOf(this), DockBarId(), self, static_cast<int>(row.size()), true, HasGripper());
}

bool CSizingControlBar::GetEdgeRect(int hit, BarRect* edge) const {
  const BarNonClient nc = NonClient();
  return orvx::GetEdgeRect(RectOf(this), hit, nc.edgeFlags, IsHorzDocked(), true, edge);
}

int CSizingControlBar::HitTest(int x, int y) const {
  const BarNonClient nc = NonClient();
  return SizingBarHitTest(RectOf(this), x, y, DockBarId(), nc.edgeFlags, HasGripper(), nc.closeX, nc.closeY);
}

void CSizingControlBar::LayoutClient() {
  const BarNonClient nc = NonClient();
  edgeFlags = nc.edgeFlags;
  closeX = nc.closeX;
  closeY = nc.closeY;
  if (client_) {
    const QPoint origin = body_->mapFrom(this, QPoint(0, 0));
    // A floating bar's own caption lies above the body: the client stays
    // inside the body rather than under the caption.
    const QRect placed(nc.client.left + origin.x(), nc.client.top + origin.y(),
                       std::max(nc.client.Width(), 0), std::max(nc.client.Height(), 0));
    client_->setGeometry(placed.intersected(body_->rect()));
  }
  body_->update();
}

void CSizingControlBar::PaintNonClient(CDC& dc) const {
  const BarRect window = RectOf(this);
  const BarNonClient nc = NonClient();
  const ColorValue face = ProgramColor(kColorSlotButtonFace);
  const ColorValue light = ProgramColor(kColorSlotButtonHighlight);
  const ColorValue shadow = ProgramColor(kColorSlotButtonShadow);
  dc.FillRect({0, 0, window.right, window.bottom}, face);
  const bool horz = IsHorzDocked();
  for (int hit : {kHitLeft, kHitTop, kHitRight, kHitBottom}) {
    BarRect edge;
    if (orvx::GetEdgeRect(window, hit, nc.edgeFlags, horz, true, &edge))
      dc.Draw3dRect({edge.left, edge.top, edge.right, edge.bottom}, light, shadow);
  }
  if (!HasGripper()) return;
  const BarRect& c = nc.client;
  if (horz) {
    const int top = nc.closeY + 14, bottom = c.bottom - 1;
    dc.Draw3dRect({c.left - 11, top, c.left - 8, bottom}, light, shadow);
    dc.Draw3dRect({c.left - 8, top, c.left - 5, bottom}, light, shadow);
  } else {
    const int left = c.left + 1, right = nc.closeX - 3;
    dc.Draw3dRect({left, c.top - 11, right, c.top - 8}, light, shadow);
    dc.Draw3dRect({left, c.top - 8, right, c.top - 5}, light, shadow);
  }
  const RectI button{nc.closeX, nc.closeY, nc.closeX + kCloseButtonSize, nc.closeY + kCloseButtonSize};
  if (pushed)
    dc.Draw3dRect(button, shadow, light);
  else if (hot)
    dc.Draw3dRect(button, light, shadow);
  // The close glyph: a cross 2 pixels in from the button's corner.
  PenSpec pen;
  pen.colour = ProgramColor(kColorSlotButtonText);
  dc.SelectPen(pen);
  const int x0 = button.left + 3, y0 = button.top + 3, x1 = button.right - 3, y1 = button.bottom - 3;
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
  dc.MoveTo(x1 - 1, y0);
  dc.LineTo(x0 - 1, y1);
}

std::vector<RowBar> CSizingControlBar::RowOf(const std::vector<CSizingControlBar*>& bars) const {
  std::vector<RowBar> row;
  const bool horz = IsHorzDocked();
  for (CSizingControlBar* bar : bars) {
    RowBar r;
    r.length = horz ? bar->width() : bar->height();
    r.thickness = horz ? bar->height() : bar->width();
    const BarSize minimum = horz ? bar->minHorz : bar->minVert;
    r.minLength = horz ? minimum.cx : minimum.cy;
    r.minThickness = horz ? minimum.cy : minimum.cx;
    r.keepSize = bar->keepSize;
    r.position = horz ? bar->x() : bar->y();
    row.push_back(r);
  }
  return row;
}

void CSizingControlBar::ApplyRow(const std::vector<CSizingControlBar*>& bars,
                                 const std::vector<RowBar>& row) {
  if (!frame_ || bars.empty()) return;
  const bool horz = IsHorzDocked();
  QList<QDockWidget*> docks;
  QList<int> lengths, thicknesses;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    docks.push_back(bars[i]);
    lengths.push_back(row[i].length);
    thicknesses.push_back(row[i].thickness);
    BarSize& size = horz ? bars[i]->sizeHorz : bars[i]->sizeVert;
    size = horz ? BarSize{row[i].length, row[i].thickness} : BarSize{row[i].thickness, row[i].length};
    bars[i]->keepSize = row[i].keepSize;
  }
  frame_->resizeDocks(docks, lengths, horz ? Qt::Horizontal : Qt::Vertical);
  frame_->resizeDocks(docks, thicknesses, horz ? Qt::Vertical : Qt::Horizontal);
}

void CSizingControlBar::ShareRow() {
  if (isHidden() || IsFloating() || tracking_) return;
  int self = -1;
  const auto bars = GetRowSizingBars(&self);
  if (self != 0 || bars.size() < 2) {
    for (CSizingControlBar* bar : bars) bar->LayoutClient();
    return;
  }
  std::vector<RowBar> row = RowOf(bars);
  const bool horz = IsHorzDocked();
  const int rowLength = horz ? frame_->width() + 2 : frame_->height() - 2;
  int breakBefore = -1;
  if (NegotiateRowSpace(row, 0, rowLength, &breakBefore)) ApplyRow(bars, row);
  for (CSizingControlBar* bar : bars) bar->LayoutClient();
}

void CSizingControlBar::ResizeFromEdge(int hit, int extent) {
  int self = -1;
  const auto bars = GetRowSizingBars(&self);
  if (self < 0) return;
  std::vector<RowBar> row = RowOf(bars);
  const bool horz = IsHorzDocked();
  const RowBar& mine = row[static_cast<std::size_t>(self)];
  const bool thickness = EdgeChangesThickness(hit, horz);
  const int current = thickness ? mine.thickness : mine.length;
  const bool trailing = hit == kHitRight || hit == kHitBottom;
  const int delta = trailing ? extent - current : current - extent;
  ApplyTrackDelta(row, self, hit, horz, delta);
  ApplyRow(bars, row);
}

void CSizingControlBar::StartTracking(int hit, QPoint screen) {
  trackBars_ = GetRowSizingBars(&trackSelf_);
  if (trackSelf_ < 0) return;
  tracking_ = true;
  trackHit_ = hit;
  const bool horz = IsHorzDocked();
  const bool alongX = hit == kHitLeft || hit == kHitRight;
  trackStart_ = trackPos_ = alongX ? screen.x() : screen.y();
  trackRow_ = RowOf(trackBars_);
  int remaining = 0;
  if (QWidget* centre = frame_->centralWidget()) remaining = horz ? centre->height() : centre->width();
  bounds_ = TrackingBounds(trackRow_, trackSelf_, hit, horz, trackPos_, remaining);
  if (!trackLine_) trackLine_ = new QRubberBand(QRubberBand::Line, frame_);
  BarRect edge;
  if (GetEdgeRect(hit, &edge)) {
    const QPoint topLeft = frame_->mapFromGlobal(mapToGlobal(QPoint(edge.left, edge.top)));
    trackLine_->setGeometry(topLeft.x(), topLeft.y(), edge.Width(), edge.Height());
    trackLine_->show();
  }
  body_->grabMouse();
}

void CSizingControlBar::StopTracking() {
  if (!tracking_) return;
  tracking_ = false;
  body_->releaseMouse();
  if (trackLine_) trackLine_->hide();
  std::vector<RowBar> row = trackRow_;
  ApplyTrackDelta(row, trackSelf_, trackHit_, IsHorzDocked(), trackPos_ - trackStart_);
  ApplyRow(trackBars_, row);
  trackBars_.clear();
}

void CSizingControlBar::BodyPress(QMouseEvent* event) {
  const QPoint local = body_->mapTo(this, event->position().toPoint());
  if (event->button() == Qt::RightButton && tracking_) {
    StopTracking();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const int hit = HitTest(local.x(), local.y());
  if (!tracking_ && !IsFloating() && hit >= kHitLeft && hit <= kHitBottomRight) {
    StartTracking(hit, event->globalPosition().toPoint());
    return;
  }
  if (hit == kHitClose) {
    pushed = true;
    body_->update();
    return;
  }
  // The gripper starts a drag to another side or out to float.
  if (HasGripper()) {
    const BarNonClient nc = NonClient();
    const bool onGripper = IsHorzDocked() ? local.x() < nc.client.left : local.y() < nc.client.top;
    if (onGripper) {
      dragging_ = true;
      dragStart_ = event->globalPosition().toPoint();
    }
  }
}

void CSizingControlBar::BodyMove(QMouseEvent* event) {
  const QPoint local = body_->mapTo(this, event->position().toPoint());
  if (tracking_) {
    const QPoint screen = event->globalPosition().toPoint();
    const bool alongX = trackHit_ == kHitLeft || trackHit_ == kHitRight;
    const int pos = std::clamp(alongX ? screen.x() : screen.y(), bounds_.low, bounds_.high);
    if (pos != trackPos_) {
      const int step = pos - trackPos_;
      trackPos_ = pos;
      if (trackLine_) trackLine_->move(trackLine_->pos() + (alongX ? QPoint(step, 0) : QPoint(0, step)));
    }
    return;
  }
  if (dragging_ && (event->globalPosition().toPoint() - dragStart_).manhattanLength() > 4) {
    dragging_ = false;
    setFloating(true);
    move(event->globalPosition().toPoint() - QPoint(6, 6));
    return;
  }
  const bool onClose = HitTest(local.x(), local.y()) == kHitClose;
  const bool down = event->buttons() & Qt::LeftButton;
  const bool newPushed = onClose && down && pushed;
  const bool newHot = onClose && !down;
  if (newPushed != pushed || newHot != hot) {
    pushed = newPushed;
    hot = newHot;
    body_->update();
  }
}

void CSizingControlBar::BodyRelease(QMouseEvent* event) {
  dragging_ = false;
  if (tracking_) {
    StopTracking();
    return;
  }
  const QPoint local = body_->mapTo(this, event->position().toPoint());
  const bool wasPushed = pushed;
  pushed = false;
  body_->update();
  // Only a press and a release both on the close button hide the bar.
  if (wasPushed && HitTest(local.x(), local.y()) == kHitClose) hide();
}

void CSizingControlBar::BodyDoubleClick(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setFloating(!isFloating());
}

}  // namespace orvx
