/*
 * Lets the user reorder list rows by dragging them, with a marker showing where the row would go.
 * A press on a row arms the drag, moving far enough starts it, and a release or Escape ends it.
 * While it runs, the base class gets no mouse moves, so the current row stays the one pressed and
 * serves as the source of the move. Points are in viewport coordinates throughout.
 */
#include "desktop/gui/check_drag_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "desktop/gui/list_helpers.h"

namespace orvx {
namespace {

constexpr int kMarkerHeight = 4;

}  // namespace

CCheckDragListBox::CCheckDragListBox(QWidget* parent) : QListWidget(parent) {
  // Items move by our own drag, not by the view's drag and drop.
  setDragDropMode(QAbstractItemView::NoDragDrop);
}

// Empty when no valid row is marked. The marker straddles the row's top edge: a row at 40 gives 38
// to 42, while one at 0 is clipped to the 2 pixels inside the viewport.
QRect CCheckDragListBox::InsertMarkerRect() const {
  const QListWidgetItem* it = insertIndex >= 0 && insertIndex < count() ? item(insertIndex) : nullptr;
  if (!it) return {};
  const QRect row = visualItemRect(it);
  return QRect(row.left(), row.top() - kMarkerHeight / 2, row.width(), kMarkerHeight) & viewport()->rect();
}

void CCheckDragListBox::DrawInsert(int item) {
  if (item == insertIndex) return;
  // The old marker goes and the new one comes with the next paint pass.
  viewport()->update(InsertMarkerRect());
  // The index changes between the two updates, since each one asks InsertMarkerRect for the marker
  // of the index held at that moment.
  insertIndex = item;
  viewport()->update(InsertMarkerRect());
}

// Returns the row under the point, or -1. With autoScroll, a point above or below the list scrolls
// one step and gives the row now at that edge.
int CCheckDragListBox::ItemFromPoint(QPoint point, bool autoScroll) {
  const QRect area = viewport()->rect();
  if (autoScroll && count() > 0 && (point.y() < area.top() || point.y() > area.bottom())) {
    QScrollBar* bar = verticalScrollBar();
    const bool up = point.y() < area.top();
    bar->setValue(bar->value() + (up ? -1 : 1) * bar->singleStep());
    const QPoint edge(area.center().x(), up ? area.top() : area.bottom());
    const QListWidgetItem* it = itemAt(edge);
    return it ? row(it) : -1;
  }
  if (!area.contains(point)) return -1;
  const QListWidgetItem* it = itemAt(point);
  return it ? row(it) : -1;
}

int CCheckDragListBox::BeginDrag(QPoint point) {
  insertIndex = -1;
  DrawInsert(ItemFromPoint(point, true));
  return 1;
}

void CCheckDragListBox::CancelDrag(QPoint) { DrawInsert(-1); }

DragCursor CCheckDragListBox::Dragging(QPoint point) {
  // Looked up without scrolling, so a point outside the list removes the marker and shows the stop
  // cursor even while the list scrolls.
  const int under = ItemFromPoint(point, false);
  DrawInsert(under);
  ItemFromPoint(point, true);  // scrolls when the point left the list
  return under < 0 ? DragCursor::Stop : DragCursor::Move;
}

void CCheckDragListBox::Dropped(int source, QPoint point) {
  // The marker goes before the move, while its index still refers to the old order.
  DrawInsert(-1);
  MoveItem(ItemFromPoint(point, false), source, true);
}

bool CCheckDragListBox::MoveItem(int target, int source, bool dropped) {
  if (!MoveListItem(this, target, source, dropped)) return false;
  // Called only after a move that succeeded.
  OnItemsReordered();
  return true;
}

void CCheckDragListBox::mousePressEvent(QMouseEvent* event) {
  // The base class goes first because it makes the pressed row current, and the release takes
  // currentRow() as the source.
  QListWidget::mousePressEvent(event);
  pressed_ = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
  pressPoint_ = event->position().toPoint();
  dragging_ = false;
}

void CCheckDragListBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Small movements below the system's drag distance remain ordinary clicks. The drag begins at
  // the press point, not where the mouse is by now.
  if (pressed_ && !dragging_ && (at - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
    dragging_ = BeginDrag(pressPoint_) != 0;
  if (!dragging_) {
    QListWidget::mouseMoveEvent(event);
    return;
  }
  viewport()->setCursor(Dragging(at) == DragCursor::Move ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void CCheckDragListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) {
    dragging_ = pressed_ = false;
    viewport()->unsetCursor();
    Dropped(currentRow(), event->position().toPoint());
    return;
  }
  pressed_ = false;
  QListWidget::mouseReleaseEvent(event);
}

void CCheckDragListBox::keyPressEvent(QKeyEvent* event) {
  if (dragging_ && event->key() == Qt::Key_Escape) {
    // Clearing pressed_ as well keeps further movement with the button still down from starting a
    // new drag.
    dragging_ = pressed_ = false;
    viewport()->unsetCursor();
    CancelDrag(viewport()->mapFromGlobal(QCursor::pos()));
    return;
  }
  QListWidget::keyPressEvent(event);
}

void CCheckDragListBox::paintEvent(QPaintEvent* event) {
  // The rows are painted first, so that the marker lies on top of them.
  QListWidget::paintEvent(event);
  const QRect marker = InsertMarkerRect();
  if (marker.isEmpty()) return;
  QPainter painter(viewport());
  painter.fillRect(marker, QBrush(palette().color(QPalette::Text), Qt::Dense4Pattern));
}

}  // namespace orvx
