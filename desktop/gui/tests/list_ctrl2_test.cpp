/*
 * Checks row selection, hit testing, column lookup and grid lines of a list control built on a
 * tree widget. The fixture gives it three rows and columns 50, 60 and 70 pixels wide, so the
 * columns end at x = 50, 110 and 180, and the expected positions follow from these.
 */
#include "desktop/gui/list_ctrl2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class ListCtrl2Test : public QtAppTest {
 protected:
  void SetUp() override {
    list_.setColumnCount(3);
    for (int c = 0; c < 3; ++c) list_.setColumnWidth(c, 50 + 10 * c);
    for (const char* name : {"V1", "R2", "C3"}) list_.addTopLevelItem(new QTreeWidgetItem({name, "1", "2"}));
    list_.resize(300, 200);
    list_.show();
    // Lets the pending show and layout events run, since the tests read item rectangles and the
    // viewport height.
    QApplication::processEvents();
  }
  CListCtrl2 list_;
};

TEST_F(ListCtrl2Test, ClickAnywhereOnARowSelectsIt) {
  const QRect row = list_.visualItemRect(list_.topLevelItem(1));
  const QPoint third(130, row.center().y());  // in the third column
  // Item views take mouse input on their viewport, so the press is sent there and not to the list
  // itself.
  QMouseEvent press(QEvent::MouseButtonPress, third, list_.viewport()->mapToGlobal(third), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_.viewport(), &press);
  EXPECT_EQ(ListCtrlGetFocusedItem(&list_), 1);
  EXPECT_TRUE(list_.topLevelItem(1)->isSelected());
  int item = -1, sub = -1;
  EXPECT_TRUE(ListCtrlSubItemHitTest(&list_, third, &item, &sub));
  EXPECT_EQ(item, 1);
  EXPECT_EQ(sub, 2);
  // Three rows do not reach down to y = 190, so the test point hits no item although its x lies in
  // a column.
  EXPECT_FALSE(ListCtrlSubItemHitTest(&list_, QPoint(130, 190), &item, &sub));  // below the rows
  ListCtrlSelectItem(&list_, 2);
  EXPECT_EQ(ListCtrlGetFocusedItem(&list_), 2);
  EXPECT_EQ(list_.selectedItems().size(), 1);
}

TEST_F(ListCtrl2Test, ColumnsAndGridLines) {
  EXPECT_EQ(HeaderGetItemCount(&list_), 3);
  int left = -1;
  EXPECT_EQ(ListCtrlColumnFromX(&list_, 0, &left), 0);
  EXPECT_EQ(ListCtrlColumnFromX(&list_, 55, &left), 1);
  EXPECT_EQ(left, 50);
  EXPECT_EQ(ListCtrlColumnFromX(&list_, 179, &left), 2);
  EXPECT_EQ(left, 110);
  // The last column covers x 110 to 179, so 180 is the first position past it.
  EXPECT_EQ(ListCtrlColumnFromX(&list_, 180, &left), -1);

  EXPECT_TRUE(list_.GridLines().empty());
  list_.verticalGrid = 1;
  const std::vector<QLine> vertical = list_.GridLines();
  ASSERT_GE(vertical.size(), 3u);
  // The edges at 50, 110 and 180 give lines at 49, 109 and 179.
  EXPECT_EQ(vertical[0].x1(), 49);  // one left of each column edge
  EXPECT_EQ(vertical[1].x1(), 109);
  EXPECT_EQ(vertical[2].x1(), 179);
  list_.verticalGrid = 0;
  list_.horizontalGrid = 1;
  const int rowHeight = list_.visualItemRect(list_.topLevelItem(0)).height();
  const std::vector<QLine> horizontal = list_.GridLines();
  ASSERT_FALSE(horizontal.empty());
  EXPECT_EQ(horizontal[0].y1(), rowHeight - 1);
  // The row lines go on below the last item to the bottom of the viewport: a height of 180 with
  // 17-pixel rows would give 10 lines for three items.
  EXPECT_EQ(static_cast<int>(horizontal.size()), list_.viewport()->height() / rowHeight);
  list_.clear();
  EXPECT_TRUE(list_.GridLines().empty());  // no items, no row lines
}

}  // namespace
}  // namespace orvx
