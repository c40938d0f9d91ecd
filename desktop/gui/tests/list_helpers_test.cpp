/*
 * Runs a table of row moves on a four-row list and checks the returned flag, the resulting order
 * and the item data together. Each case builds its own list, so one move can't influence the next.
 * Refused moves must leave the order as it was.
 */
#include "desktop/gui/list_helpers.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <string>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class ListHelpersTest : public QtAppTest {};

std::string Order(const QListWidget& list) {
  std::string order;
  for (int i = 0; i < list.count(); ++i) order += list.item(i)->text().toStdString();
  return order;
}

TEST_F(ListHelpersTest, MoveItemKeepsDataAndIgnoresBadIndexes) {
  // With dropped set, target is the row to land above: source 0 to target 3 gives bcad, because d
  // shifts up once a is taken out. Without it, target is the final row, so the same pair gives
  // bcda.
  const struct {
    int target, source;
    bool dropped;
    bool moved;
    const char* order;
  } kCases[] = {
      {0, 3, true, true, "dabc"},   {3, 0, true, true, "bcad"},    {3, 0, false, true, "bcda"},
      {2, 1, true, false, "abcd"},  // dropped just below itself
      {1, 1, false, false, "abcd"}, {-1, 2, false, false, "abcd"}, {2, -5, false, false, "abcd"},
      {4, 0, false, false, "abcd"}, {0, 9, true, false, "abcd"},
  };
  for (const auto& c : kCases) {
    QListWidget list;
    for (const char* text : {"a", "b", "c", "d"}) {
      auto* item = new QListWidgetItem(text, &list);
      item->setData(Qt::UserRole, QString(text).toUpper());
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(text[0] == 'a' ? Qt::Checked : Qt::Unchecked);
    }
    EXPECT_EQ(MoveListItem(&list, c.target, c.source, c.dropped), c.moved) << c.target << "," << c.source;
    EXPECT_EQ(Order(list), c.order) << c.target << "," << c.source;
    // Item a alone is checked, so its state and data must be found wherever the move put it.
    const int at = static_cast<int>(std::string(c.order).find('a'));
    EXPECT_EQ(list.item(at)->data(Qt::UserRole).toString().toStdString(), "A");
    EXPECT_EQ(list.item(at)->checkState(), Qt::Checked);
    if (c.moved) {
      EXPECT_TRUE(list.currentItem()->isSelected());
    }
  }
}

}  // namespace
}  // namespace orvx
