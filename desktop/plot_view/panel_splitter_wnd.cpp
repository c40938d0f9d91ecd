/*
 * Connects Qt events to a splitter grid object and carries out, on real widgets, what the grid
 * asks for. Input goes in through the mouse and key handlers to grid_, which answers through the
 * SplitterHost overrides that create, place, renumber and destroy panes. The state shared by these
 * paths is grid_, the tabBars_ map from pane to bar, active_ for the last focused pane, and
 * trackPoint_ for a running drag. Create must succeed before there are panes to work with, and
 * painting reads its geometry from the grid afresh.
 */
#include "desktop/plot_view/panel_splitter_wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "desktop/plot_view/plot_view_window.h"

namespace orvx {

namespace {

// PageRect's right and bottom lie just past the area, so left 10 and right 110 give a width of
// 100, while the resulting QRect's own right() is 109.
QRect ToQRect(const PageRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A one-pixel frame: one colour along the top and left, one along the
// bottom and right.
void Frame(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  painter.setPen(topLeft);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn second, so the two corners that both colours reach, bottom left and top right, take this
  // one.
  painter.setPen(bottomRight);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

// Two frames, the second one pixel inside the first.
void DoubleFrame(QPainter& painter, const QRect& outer, const QColor& a, const QColor& b, const QColor& c,
                 const QColor& d) {
  Frame(painter, outer, a, b);
  Frame(painter, outer.adjusted(1, 1, -1, -1), c, d);
}

// A split box: an outer frame of button face and window frame, an inner
// one of highlight and shadow, filled with button face.
void DrawBox(QPainter& painter, const QPalette& palette, const QRect& box) {
  if (box.width() <= 0 || box.height() <= 0) return;
  painter.fillRect(box, palette.button());
  DoubleFrame(painter, box.adjusted(0, 0, -1, -1), palette.color(QPalette::Button),
              palette.color(QPalette::Shadow), palette.color(QPalette::Light), palette.color(QPalette::Dark));
}

}  // namespace

// grid_ is told whether panes have tab bars by testing the member tabBarFactory_, since the
// parameter has been moved from by then. This relies on tabBarFactory_ being declared before grid_
// in the class, as members are initialised in declaration order.
CPlotSplitterWnd::CPlotSplitterWnd(CAPDoc* document, PaneFactory factory, QWidget* parent,
                                   TabBarFactory tabBars)
    : QWidget(parent),
      document_(document),
      factory_(std::move(factory)),
      tabBarFactory_(std::move(tabBars)),
      grid_(*this, document, static_cast<bool>(tabBarFactory_)) {
  // Without tracking, Qt sends move events only while a button is down, and the cursor and prompt
  // would not follow a mere hover.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

// PaneWindows returns a copy, so the loop can change the grid while walking it. Left to the
// QWidget base destructor, the child panes would outlive grid_ and tabBars_, which are destroyed
// before it runs.
CPlotSplitterWnd::~CPlotSplitterWnd() {
  // The bars and panes go first, while the grid still lists them.
  for (CPlotViewWnd* pane : PaneWindows()) {
    if (QWidget* bar = PaneTabBar(pane)) delete bar;
    grid_.SetPane(pane, -1, -1);
    delete pane;
  }
}

// The map holds QPointers, so a bar deleted elsewhere reads as null instead of dangling. A null
// pane is never a key and also gives null, which eventFilter relies on when its cast fails.
QWidget* CPlotSplitterWnd::PaneTabBar(const CMDIView* pane) const {
  const auto it = tabBars_.find(pane);
  return it == tabBars_.end() ? nullptr : it->second.data();
}

// Page 0 is accepted even when the document has no pages. With panes on pages 0, 1 and 2, moving
// the first to page 1 repaints the first two and leaves the third alone.
void CPlotSplitterWnd::ShowPlotPage(CPlotViewWnd* pane, int page) {
  if (!pane || page < 0 || !document_ || page >= std::max(1, document_->PageCount())) return;
  const int old = pane->view.page;
  pane->view.page = page;
  for (CPlotViewWnd* other : PaneWindows()) {
    if (other != pane && other->view.page != old && other->view.page != page) continue;
    other->RedrawWhole();
    if (QWidget* bar = PaneTabBar(other)) bar->update();
  }
}

// Having no factory counts as success, so callers treat false purely as a failure to make a bar.
// Row 1, column 2 gets the id kSplitterTabBarId + 18.
bool CPlotSplitterWnd::AddTabBar(CPlotViewWnd* pane, int row, int column) {
  if (!tabBarFactory_) return true;
  QWidget* bar = tabBarFactory_(this, pane, kSplitterTabBarId + row * 16 + column);
  if (!bar) return false;
  bar->setParent(this);
  bar->setObjectName(QString::number(kSplitterTabBarId + row * 16 + column));
  bar->show();
  tabBars_[pane] = bar;
  return true;
}

// A pane passed in gets here the parent, event filter and tab bar that CreatePaneView gives to the
// panes it makes. The bar is added before the layout, because MovePane can place only a bar
// already in tabBars_.
bool CPlotSplitterWnd::Create(CPlotViewWnd* first) {
  if (first) {
    first->setParent(this);
    first->installEventFilter(this);
    first->show();
  }
  if (!grid_.Create(1, 1, first)) return false;
  if (first && !AddTabBar(first, 0, 0)) return false;
  grid_.RecalcLayout();
  return true;
}

int CPlotSplitterWnd::ScrollBarHeight() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
int CPlotSplitterWnd::ScrollBarWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// Row by row, left to right. Cells that are empty or hold another kind of view are skipped, so a
// position in the result need not match a cell.
std::vector<CPlotViewWnd*> CPlotSplitterWnd::PaneWindows() const {
  std::vector<CPlotViewWnd*> panes;
  for (int r = 0; r < grid_.Rows(); ++r)
    for (int c = 0; c < grid_.Columns(); ++c)
      if (auto* pane = dynamic_cast<CPlotViewWnd*>(grid_.Pane(r, c))) panes.push_back(pane);
  return panes;
}

CPlotViewWnd* CPlotSplitterWnd::ActivePaneWindow() const {
  if (auto* pane = dynamic_cast<CPlotViewWnd*>(ActiveView())) return pane;
  return dynamic_cast<CPlotViewWnd*>(grid_.Pane(0, 0));
}

CPlotViewWnd* CPlotSplitterWnd::PaneFromScreenPoint(QPoint global) const {
  for (CPlotViewWnd* pane : PaneWindows())
    if (QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size()).contains(global)) return pane;
  return nullptr;
}

// A `from` view that is not a plot pane reaches the factory as null. Null is returned when there
// is no factory, or when the pane or its bar cannot be made.
CMDIView* CPlotSplitterWnd::CreatePaneView(int row, int column, int width, int height, CMDIView* from) {
  CPlotViewWnd* pane = factory_ ? factory_(this, dynamic_cast<CPlotViewWnd*>(from)) : nullptr;
  if (!pane) return nullptr;
  pane->setParent(this);
  pane->resize(std::max(width, 1), std::max(height, 1));
  pane->installEventFilter(this);
  // A pane whose tab bar cannot be made is not made either.
  if (!AddTabBar(pane, row, column)) {
    delete pane;
    return nullptr;
  }
  pane->show();
  return pane;
}

void CPlotSplitterWnd::DestroyPaneView(CMDIView* view) {
  if (active_ == view) active_ = nullptr;
  // The bar may be the one whose menu removed the pane: it goes once its
  // handler has returned.
  if (QWidget* bar = PaneTabBar(view)) {
    bar->hide();
    bar->deleteLater();
  }
  // The map is keyed by address, so a leftover entry could be taken for that of a later pane
  // allocated at the same place.
  tabBars_.erase(view);
  delete view;
}

void CPlotSplitterWnd::MovePane(CMDIView* view, const PageRect& rect, int strip) {
  const QRect wanted = ToQRect(rect);
  if (view->geometry() != wanted) view->setGeometry(wanted);
  QWidget* bar = PaneTabBar(view);
  int row = 0, column = 0;
  // A view that is not yet in the grid has no row or column, so its bar cannot be placed.
  if (!bar || !grid_.IsChildPane(view, &row, &column)) return;
  // The bar fills the strip below its pane; in the last row it leaves room
  // for the split boxes that share the bottom strip.
  QRect place(rect.left, rect.bottom, rect.right - rect.left, strip);
  // With one column both boxes may take room. For example, a pane 200 wide in the last column,
  // with a 16-pixel scroll bar extent and only the vertical box shown, leaves the bar 184 wide.
  if (row == grid_.Rows() - 1) {
    if (column == 0 && grid_.HorizontalBoxShown()) place.adjust(kSplitterBar, 0, 0, 0);
    if (column == grid_.Columns() - 1 && grid_.VerticalBoxShown()) place.adjust(0, 0, -ScrollBarWidth(), 0);
  }
  // The strip can be zero high, or the boxes can use up the whole width of a narrow pane.
  if (place.width() <= 0 || place.height() <= 0) {
    bar->hide();
    return;
  }
  if (bar->geometry() != place) bar->setGeometry(place);
  bar->show();
}

// Two numberings are kept in step here: the panel index counts 4 to a row and the object names 16
// to a row. Row 1, column 2 is panel 6 but name offset 18. Panel indices stay distinct only while
// a row has at most 4 panes.
void CPlotSplitterWnd::PaneMoved(CMDIView* view, int row, int column) {
  auto* pane = dynamic_cast<CPlotViewWnd*>(view);
  if (!pane) return;
  pane->view.panel = row * 4 + column;
  pane->panelIndex = row * 4 + column;
  pane->setObjectName(QString::number(kSplitterPaneId + row * 16 + column));
  pane->update();
  if (QWidget* bar = PaneTabBar(pane)) {
    bar->setObjectName(QString::number(kSplitterTabBarId + row * 16 + column));
    bar->update();
  }
}

// Real focus wins over the remembered pane. During a drag the splitter itself holds the focus, and
// active_ then still names the pane the user was in.
CMDIView* CPlotSplitterWnd::ActiveView() const {
  QWidget* focus = QApplication::focusWidget();
  for (CPlotViewWnd* pane : PaneWindows())
    if (pane == focus) return pane;
  for (CPlotViewWnd* pane : PaneWindows())
    if (pane == active_) return pane;
  return nullptr;
}

// A hidden splitter records the view without moving the focus. A view outside the grid leaves the
// grid's activePane as it was.
void CPlotSplitterWnd::ActivateView(CMDIView* view) {
  active_ = view;
  int r = 0, c = 0;
  if (grid_.IsChildPane(view, &r, &c)) grid_.Grid().activePane = r * 4 + c;
  if (view && isVisible()) view->setFocus();
}

bool CPlotSplitterWnd::eventFilter(QObject* watched, QEvent* event) {
  // A pane's bar reads the pages as they are when it paints: what the pane
  // paints afresh (a run adding its pages, say) the bar shows too.
  if (event->type() == QEvent::Paint)
    if (QWidget* bar = PaneTabBar(dynamic_cast<CMDIView*>(watched))) bar->update();
  if (event->type() == QEvent::FocusIn)
    if (auto* pane = dynamic_cast<CMDIView*>(watched)) {
      int r = 0, c = 0;
      if (grid_.IsChildPane(pane, &r, &c)) {
        active_ = pane;
        grid_.Grid().activePane = r * 4 + c;
      }
    }
  return QWidget::eventFilter(watched, event);
}

bool CPlotSplitterWnd::event(QEvent* event) {
  // While dragging, Enter, Esc and the arrows are the drag's, not shortcuts.
  if (event->type() == QEvent::ShortcutOverride && grid_.Tracking()) {
    // Accepting the override makes Qt deliver the key as an ordinary key press, which
    // keyPressEvent then handles.
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
        event->accept();
        return true;
      default:
        break;
    }
  }
  // A drag ends unaccepted when the window loses the mouse.
  if ((event->type() == QEvent::WindowDeactivate || event->type() == QEvent::UngrabMouse) &&
      grid_.Tracking()) {
    grid_.StopTracking(false);
    update();
  }
  return QWidget::event(event);
}

void CPlotSplitterWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const PageRect r = grid_.Inside();
  const int v = ScrollBarWidth(), h = ScrollBarHeight();
  painter.fillRect(rect(), pal.button());
  if (grid_.VerticalBoxShown()) {
    DrawBox(painter, pal, ToQRect(grid_.VerticalBox()));
    painter.fillRect(QRect(r.right - v, r.bottom + kSplitterBar, v, h - kSplitterBar), pal.button());
  }
  if (grid_.HorizontalBoxShown()) DrawBox(painter, pal, ToQRect(grid_.HorizontalBox()));
  // Around every pane a double frame: shadow and highlight outside, window
  // frame and button face inside.
  for (int row = 0; row < grid_.Rows(); ++row)
    for (int c = 0; c < grid_.Columns(); ++c) {
      const PageRect p = grid_.PaneRect(row, c);
      // The frame starts two pixels left of and above the pane, and its height includes the strip,
      // so a pane and its tab bar share one frame.
      const QRect outer =
          QRect(p.left - 2, p.top - 2, p.right - p.left + 4, p.bottom - p.top + 4 + grid_.Strip())
              .adjusted(0, 0, -1, -1);
      DoubleFrame(painter, outer, pal.color(QPalette::Dark), pal.color(QPalette::Light),
                  pal.color(QPalette::Shadow), pal.color(QPalette::Button));
    }
  // The trackers of a drag, inverted over whatever lies below.
  if (grid_.Tracking()) {
    // XOR with white inverts a pixel, such as 0x20 to 0xDF, so this must come after everything
    // else is painted.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QBrush halftone(Qt::white, Qt::Dense4Pattern);
    painter.fillRect(ToQRect(grid_.Tracker()), halftone);
    if (grid_.SecondTracker()) painter.fillRect(ToQRect(grid_.Tracker2()), halftone);
  }
}

void CPlotSplitterWnd::resizeEvent(QResizeEvent*) {
  if (width() > 0 && height() > 0) grid_.RecalcLayout();
}

// Hit codes lie in ascending bands: row bars, column bars, then crossings. A code of kHitRowBar +
// 1 therefore still means a row bar, moved up and down.
void CPlotSplitterWnd::SetSplitCursor(int hit) {
  if (hit == kHitVerticalBox || (hit >= kHitRowBar && hit < kHitColumnBar))
    setCursor(Qt::SizeVerCursor);
  else if (hit == kHitHorizontalBox || (hit >= kHitColumnBar && hit < kHitCrossing))
    setCursor(Qt::SizeHorCursor);
  else if (hit >= kHitCrossing)
    setCursor(Qt::SizeAllCursor);
  else
    setCursor(Qt::ArrowCursor);
}

void CPlotSplitterWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || grid_.Tracking()) return;
  const QPoint at = event->position().toPoint();
  if (!grid_.StartTracking(grid_.HitTest(at.x(), at.y()))) return;
  // Taking the focus brings Enter, Esc and the arrow keys to this window for the length of the
  // drag.
  setFocus();
  trackPoint_ = at;
  // An immediate move puts the tracker at the click point before the first repaint.
  grid_.TrackMove(at.x(), at.y());
  SetSplitCursor(grid_.TrackedHit());
  update();
}

void CPlotSplitterWnd::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (grid_.Tracking()) {
    trackPoint_ = at;
    if (grid_.TrackMove(at.x(), at.y())) update();
    // Leaving here keeps the cursor set at the press, even when the drag passes over other parts
    // of the grid.
    return;
  }
  // runBusy is called without a test for emptiness, so it must hold a function whenever setPrompt
  // does.
  if (setPrompt && !runBusy()) setPrompt(kSplitterPrompt);
  SetSplitCursor(grid_.HitTest(at.x(), at.y()));
}

void CPlotSplitterWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !grid_.Tracking()) return;
  grid_.StopTracking(true);
  update();
}

void CPlotSplitterWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // Qt sends a press and a release before the double click, so the first click has already gone
  // through the drag handlers.
  grid_.DoubleClick(at.x(), at.y());
  update();
}

void CPlotSplitterWnd::keyPressEvent(QKeyEvent* event) {
  if (!grid_.Tracking()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  int dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      grid_.StopTracking(true);
      update();
      return;
    case Qt::Key_Escape:
      grid_.StopTracking(false);
      update();
      return;
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // The arrow keys move from the last drag point, not from the pointer's current position.
  int x = trackPoint_.x(), y = trackPoint_.y();
  grid_.TrackArrowKey(dx, dy, ctrl, &x, &y);
  trackPoint_ = QPoint(x, y);
  // The pointer follows the keys, so the next mouse movement continues from the new point instead
  // of pulling the tracker back.
  QCursor::setPos(mapToGlobal(trackPoint_));
  if (grid_.TrackMove(x, y)) update();
}

}  // namespace orvx
