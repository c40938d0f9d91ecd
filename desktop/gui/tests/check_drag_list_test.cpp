/*
 * Checks how a checkable list is reordered by dragging, by calling the drag steps directly with
 * points inside the list instead of sending mouse events. The points come from the rows' laid-out
 * rectangles, so the list has to be filled, shown and laid out first. The outcome is read from the
 * row order, the insert index, the marker rectangle and a count of reorder notices.
 */
#include "desktop/gui/check_drag_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class CheckDragListTest : public QtAppTest {};

class CountingList : public CCheckDragListBox {
 public:
  int reordered = 0;
  void OnItemsReordered() override { ++reordered; }
};

void Fill(QListWidget& list) {
  for (const char* text : {"a", "b", "c", "d"}) {
    auto* item = new QListWidgetItem(text, &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Only "a" is checked, so the tests can tell whether the check state travels with a moved
    // item.
    item->setCheckState(text[0] == 'a' ? Qt::Checked : Qt::Unchecked);
  }
  list.resize(120, 200);
  list.show();
  // Lets the pending show and layout events run, since row rectangles are needed right after this.
  QApplication::processEvents();
}

std::string Order(const QListWidget& list) {
  std::string order;
  for (int i = 0; i < list.count(); ++i) order += list.item(i)->text().toStdString();
  return order;
}

QPoint On(const QListWidget& list, int row) { return list.visualItemRect(list.item(row)).center(); }

TEST_F(CheckDragListTest, DropsPutTheItemBeforeTheTarget) {
  CountingList list;
  Fill(list);
  list.setCurrentRow(0);
  EXPECT_EQ(list.BeginDrag(On(list, 0)), 1);
  list.Dropped(0, On(list, 1));  // just below itself: nothing moves
  EXPECT_EQ(Order(list), "abcd");
  EXPECT_EQ(list.reordered, 0);
  list.Dropped(0, On(list, 3));
  // Taking "a" out shifts "d" from row 3 to row 2, so "a" goes in at row 2, still before its
  // target.
  EXPECT_EQ(Order(list), "bcad");
  EXPECT_EQ(list.item(2)->checkState(), Qt::Checked);
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_EQ(list.reordered, 1);
  list.Dropped(3, On(list, 0));
  EXPECT_EQ(Order(list), "dbca");
  list.Dropped(1, QPoint(5, 190));  // below the last item: no target
  EXPECT_EQ(Order(list), "dbca");
  EXPECT_EQ(list.insertIndex, -1);
}

TEST_F(CheckDragListTest, MarkerFollowsTheItemUnderThePoint) {
  CCheckDragListBox list;
  Fill(list);
  list.BeginDrag(On(list, 2));
  EXPECT_EQ(list.insertIndex, 2);
  const QRect row = list.visualItemRect(list.item(2));
  const QRect marker = list.InsertMarkerRect();
  EXPECT_EQ(marker.height(), 4);
  EXPECT_EQ(marker.top(), row.top() - 2);
  EXPECT_EQ(marker.width(), row.width());
  EXPECT_EQ(list.Dragging(On(list, 1)), DragCursor::Move);
  EXPECT_EQ(list.insertIndex, 1);
  EXPECT_EQ(list.Dragging(QPoint(5, 190)), DragCursor::Stop);
  EXPECT_EQ(list.insertIndex, -1);
  EXPECT_TRUE(list.InsertMarkerRect().isEmpty());
  list.DrawInsert(0);
  // Row 0 starts at the top edge, so a marker 2 pixels above it would begin at -2.
  EXPECT_EQ(list.InsertMarkerRect().top(), 0);  // clipped to the list
  list.CancelDrag(QPoint());
  EXPECT_EQ(list.insertIndex, -1);
}

}  // namespace
}  // namespace orvx
