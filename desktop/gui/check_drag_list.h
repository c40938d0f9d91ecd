// Check list boxes: one that keeps a selection record, and one whose items
// the user drags into a new order. The insert marker is an overlay painted
// with the list, never drawn outside a paint pass.
#pragma once

#include <QListWidget>

#include "desktop/gui/list_controls.h"

namespace orvx {

class CCheckListBoxEx : public QListWidget {
 public:
  explicit CCheckListBoxEx(QWidget* parent = nullptr) : QListWidget(parent) { selection.list = this; }
  ListBoxSelection selection;
};

enum class DragCursor { Stop, Move };

class CCheckDragListBox : public QListWidget {
 public:
  explicit CCheckDragListBox(QWidget* parent = nullptr);
  int insertIndex = -1;  // the item the marker stands on; -1: none

  // Points are in the list's viewport coordinates.
  virtual void DrawInsert(int item);
  virtual int BeginDrag(QPoint point);
  virtual void CancelDrag(QPoint point);
  virtual DragCursor Dragging(QPoint point);
  virtual void Dropped(int source, QPoint point);
  // Called after a move; the base does nothing.
  virtual void OnItemsReordered() {}
  // Moves source before target (dropped) or to target, keeping text, data
  // and check state; false, changing nothing, for bad indexes or a drop on
  // the item just below the source.
  bool MoveItem(int target, int source, bool dropped);

  // The marker: 4 pixels high, centred on the top edge of the item, within
  // the viewport; empty without a marker.
  QRect InsertMarkerRect() const;
  // The item under the point; with autoScroll a point above or below the
  // list scrolls one row and gives the item at that edge.
  int ItemFromPoint(QPoint point, bool autoScroll);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint pressPoint_;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace orvx
