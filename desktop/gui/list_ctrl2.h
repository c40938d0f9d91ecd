// The program's list control in report view: rows of columns under a
// header, optional grid lines, and a click anywhere on a row selects it.
#pragma once

#include <QLine>
#include <QTreeWidget>
#include <vector>

namespace orvx {

class CListCtrl2 : public QTreeWidget {
 public:
  explicit CListCtrl2(QWidget* parent = nullptr);
  int verticalGrid = 0;
  int horizontalGrid = 0;

  // The grid lines of a paint pass, in viewport coordinates.
  std::vector<QLine> GridLines() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// Header columns, 0 without any.
int HeaderGetItemCount(const QTreeWidget* list);
// The column whose span contains x, counting widths from 0; its left edge
// through *left. -1 when x is left of or past every column.
int ListCtrlColumnFromX(const QTreeWidget* list, int x, int* left);
int ListCtrlGetFocusedItem(const QTreeWidget* list);
// Row and column under a viewport point; true when both are valid.
bool ListCtrlSubItemHitTest(const QTreeWidget* list, QPoint point, int* item, int* subItem);
// Selected, focused and scrolled into view.
void ListCtrlSelectItem(QTreeWidget* list, int i);

}  // namespace orvx
