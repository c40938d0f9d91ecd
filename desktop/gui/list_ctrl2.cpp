/*
 * Shows a tree widget as a flat table with optional grid lines and makes a press anywhere on a row
 * select that row. The paint handler lets the base class paint first, then draws what GridLines
 * works out from the current header, scroll position and row height. The free functions answer
 * hit-test, focus and selection questions for a plain QTreeWidget; they accept a null list and use
 * -1 for no row or column.
 */
#include "desktop/gui/list_ctrl2.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace orvx {
namespace {

// Where the row hit test of a click looks, whatever column was clicked.
constexpr int kRowProbeX = 8;

}  // namespace

CListCtrl2::CListCtrl2(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Columns keep the widths they are given.
  header()->setStretchLastSection(false);
}

std::vector<QLine> CListCtrl2::GridLines() const {
  std::vector<QLine> lines;
  const QRect client = viewport()->rect();
  if (verticalGrid) {
    int x = -horizontalScrollBar()->value();
    // c is a visual position, mapped to its logical column so that moved columns still get their
    // lines. With widths 100 and 50 and no scrolling the lines stand at x = 99 and 149, the last
    // pixel of each column.
    for (int c = 0; c < columnCount() && x < client.right(); ++c) {
      x += header()->sectionSize(header()->logicalIndex(c));
      lines.emplace_back(x - 1, client.top(), x - 1, client.bottom());
    }
  }
  if (horizontalGrid && topLevelItemCount() > 0) {
    const int height = visualItemRect(topLevelItem(0)).height();
    if (height > 0)
      for (int y = client.top() + height - 1; y <= client.bottom(); y += height)
        lines.emplace_back(client.left(), y, client.right(), y);
  }
  return lines;
}

void CListCtrl2::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  // The base class has handled the press by now, so the selection made here has the last word: one
  // whole row, even with Ctrl or Shift held.
  QTreeWidgetItem* item = itemAt(QPoint(kRowProbeX, event->position().toPoint().y()));
  if (!item) return;
  setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollToItem(item);
}

void CListCtrl2::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  const std::vector<QLine> lines = GridLines();
  if (lines.empty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Mid));
  for (const QLine& line : lines) painter.drawLine(line);
}

int HeaderGetItemCount(const QTreeWidget* list) { return list && list->header() ? list->columnCount() : 0; }

int ListCtrlColumnFromX(const QTreeWidget* list, int x, int* left) {
  if (!list) return -1;
  int edge = 0;
  for (int c = 0; c < list->columnCount(); ++c) {
    const int width = list->columnWidth(c);
    // The span is half open: with widths 100 and 50, x = 100 gives column 1 and *left = 100.
    if (x >= edge && x < edge + width) {
      if (left) *left = edge;
      return c;
    }
    edge += width;
  }
  return -1;
}

int ListCtrlGetFocusedItem(const QTreeWidget* list) {
  if (!list || !list->currentItem()) return -1;
  return list->indexOfTopLevelItem(list->currentItem());
}

bool ListCtrlSubItemHitTest(const QTreeWidget* list, QPoint point, int* item, int* subItem) {
  if (!list) return false;
  QTreeWidgetItem* it = list->itemAt(point);
  const int row = it ? list->indexOfTopLevelItem(it) : -1;
  const int column = list->columnAt(point.x());
  // Both outputs are written even when the result is false, so one may be valid while the other is
  // -1.
  if (item) *item = row;
  if (subItem) *subItem = column;
  return row >= 0 && column >= 0;
}

void ListCtrlSelectItem(QTreeWidget* list, int i) {
  if (!list || i < 0 || i >= list->topLevelItemCount()) return;
  QTreeWidgetItem* item = list->topLevelItem(i);
  list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list->scrollToItem(item);
}

}  // namespace orvx
