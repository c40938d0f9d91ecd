#include "desktop/gui/ole_drag_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <cstring>
#include <memory>
#include <string>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class OleDragListTest : public QtAppTest {};

void Fill(COLEDragAndDropListBox& list, int n = 5) {
  for (int i = 0; i < n; ++i) list.addItem(QString(QChar('a' + i)));
  list.resize(120, 200);
  list.show();
  QApplication::processEvents();
}

std::string Order(const QListWidget& list) {
  std::string order;
  for (int i = 0; i < list.count(); ++i) order += list.item(i)->text().toStdString();
  return order;
}

QPoint On(const QListWidget& list, int row) { return list.visualItemRect(list.item(row)).center(); }

std::unique_ptr<QMimeData> Item(const char* text) {
  auto data = std::make_unique<QMimeData>();
  data->setData(COLEDragAndDropListBox::kFormatName,
                QByteArray(text, static_cast<int>(std::strlen(text)) + 1));
  return data;
}

// Arms a drag from row as the button press does (the drag loop itself is
// the system's).
void Press(COLEDragAndDropListBox& list, int row) {
  const QPoint at = On(list, row);
  QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &press);
}

TEST_F(OleDragListTest, ReorderingMovesBeforeTheTargetAndSelectsIt) {
  struct Case {
    int source, target;  // target -1: below the last item
    const char* order;
    int selected;
    bool taken;
  } cases[] = {
      {0, 2, "bacde", 1, true},   // before the old third, selected there
      {0, -1, "bcdea", 4, true},  // below the last: to the end
      {3, 1, "adbce", 1, true},   // upwards
      {2, 2, "abcde", 2, false},  // onto itself: nothing
  };
  for (const Case& c : cases) {
    COLEDragAndDropListBox list;
    Fill(list);
    Press(list, c.source);
    ASSERT_TRUE(list.IsDragging());
    const std::unique_ptr<QMimeData> data = Item(list.item(c.source)->text().toLatin1().constData());
    const QPoint at = c.target >= 0 ? On(list, c.target) : QPoint(10, 190);
    EXPECT_EQ(list.DragOver(data.get(), Qt::NoModifier, at, true), Qt::MoveAction);
    EXPECT_EQ(list.InsertionMarker(), c.target);
    EXPECT_EQ(list.Drop(data.get(), Qt::MoveAction, at), c.taken) << c.source << "->" << c.target;
    EXPECT_EQ(Order(list), c.order) << c.source << "->" << c.target;
    EXPECT_EQ(list.currentRow(), c.selected);
    EXPECT_EQ(list.InsertionMarker(), -1);
    EXPECT_TRUE(list.InsertionLine().isEmpty() || !list.IsDragging());
  }
}

TEST_F(OleDragListTest, EffectsFollowTheKeysAndWhereTheDragBegan) {
  COLEDragAndDropListBox list;
  Fill(list);
  const std::unique_ptr<QMimeData> data = Item("x");
  // A foreign item: Shift moves, otherwise copies.
  EXPECT_EQ(list.GetDropEffect(data.get(), Qt::NoModifier), Qt::CopyAction);
  EXPECT_EQ(list.GetDropEffect(data.get(), Qt::ShiftModifier), Qt::MoveAction);
  Press(list, 1);
  // An own item: Ctrl copies, otherwise moves.
  EXPECT_EQ(list.GetDropEffect(data.get(), Qt::NoModifier), Qt::MoveAction);
  EXPECT_EQ(list.GetDropEffect(data.get(), Qt::ControlModifier), Qt::CopyAction);
  // Ctrl while reordering: a copy lands before the target, the source stays.
  const std::unique_ptr<QMimeData> own = Item("b");
  EXPECT_TRUE(list.Drop(own.get(), Qt::CopyAction, On(list, 4)));
  EXPECT_EQ(Order(list), "abcdbe");
  EXPECT_EQ(list.currentRow(), 4);
  // A list that may not reorder refuses its own items.
  list.reorderAllowed = 0;
  Press(list, 0);
  EXPECT_EQ(list.DragOver(own.get(), Qt::NoModifier, On(list, 2), true), Qt::IgnoreAction);
  EXPECT_FALSE(list.Drop(own.get(), Qt::MoveAction, On(list, 2)));
  EXPECT_EQ(Order(list), "abcdbe");
}

TEST_F(OleDragListTest, ForeignDataIsRefusedAndABlockIsReadWithinItsSize) {
  COLEDragAndDropListBox list;
  Fill(list, 2);
  int notified = 0;
  list.notifyParent = [&] { ++notified; };
  QMimeData text;
  text.setText("from another program");
  EXPECT_EQ(list.DragOver(&text, Qt::NoModifier, On(list, 0), true), Qt::IgnoreAction);
  EXPECT_FALSE(list.Drop(&text, Qt::CopyAction, On(list, 0)));
  EXPECT_EQ(Order(list), "ab");
  EXPECT_EQ(notified, 0);
  // A block without its terminating zero stops at its end.
  QMimeData unterminated;
  unterminated.setData(COLEDragAndDropListBox::kFormatName, QByteArray("xyz", 3));
  EXPECT_TRUE(list.Drop(&unterminated, Qt::CopyAction, On(list, 1)));
  EXPECT_EQ(Order(list), "axyzb");
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(COLEDragAndDropListBox::BlockText(QByteArray("ab\0cd", 5)).toStdString(), "ab");
  EXPECT_EQ(list.GetDragData(0), QByteArray("a\0", 2));
}

TEST_F(OleDragListTest, AutoScrollSpeedsUpBelowTheList) {
  COLEDragAndDropListBox list;
  Fill(list, 40);
  list.resize(120, 100);
  QApplication::processEvents();
  const int h = list.viewport()->height(), line = list.ItemHeight();
  const std::unique_ptr<QMimeData> data = Item("x");
  list.DragOver(data.get(), Qt::NoModifier, On(list, 1), true);
  const int top = list.verticalScrollBar()->value();
  list.AutoScroll(h - 5);  // inside the bottom edge
  EXPECT_EQ(list.ScrollInterval(), 250);
  EXPECT_EQ(list.verticalScrollBar()->value(), top + 1);
  list.AutoScroll(h + 2 * line);  // two item heights below: three times as fast
  EXPECT_EQ(list.ScrollInterval(), 250 / 3);
  list.AutoScroll(h / 2);
  EXPECT_EQ(list.ScrollInterval(), 0);
  list.AutoScroll(-line);  // above the top
  EXPECT_EQ(list.ScrollInterval(), 125);
  list.DragLeave();
  EXPECT_EQ(list.ScrollInterval(), 0);
  EXPECT_EQ(list.InsertionMarker(), -1);
}

}  // namespace
}  // namespace orvx
