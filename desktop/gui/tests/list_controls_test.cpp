/*
 * Checks sorted, multi-selection and owner-drawn lists and combos together with the free functions
 * that work on them. The sorted controls collect items in a mirror after BeginFill and move them
 * to the widget at Flush, so those tests look at both sides. Item data serves as the key by which
 * the helpers select and report, and the list and combo helpers answer -1 when nothing matches.
 * The later tests cover tab changes, number combos, and the layout and painting of colour rows.
 */
#include "desktop/gui/list_controls.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>
#include <string>

#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class ListControlsTest : public QtAppTest {};

// Joins the texts so that one comparison covers both the content and the order of a list.
std::string Shown(const QListWidget& list) {
  std::string shown;
  for (int i = 0; i < list.count(); ++i) {
    if (i) shown += ", ";
    shown += list.item(i)->text().toStdString();
  }
  return shown;
}

TEST_F(ListControlsTest, MirroredListAddsInNaturalOrderOnFlush) {
  CListBoxSort list;
  list.BeginFill(3);
  {
    // The guard flushes the list when it goes out of scope, so the block has to end before the
    // widget is read.
    DeferredFillGuard guard;
    guard.list = &list;
    // Added in reverse on purpose. Natural order compares digits as numbers and ignores case, so
    // R2 comes before R10, where plain text order would put R10 first.
    for (auto [text, data] : {std::pair{"R10", 10}, {"R2", 2}, {"r1", 1}}) list.AddStringData(text, data);
    EXPECT_EQ(list.count(), 0);                    // nothing shows before the flush
    EXPECT_EQ(list.FindStringExact(-1, "r2"), 1);  // in the mirror, any case
    // The search starts after the given index: from 1 it looks at 2, then 0, then 1 itself. A
    // start of -1 therefore means from the top.
    EXPECT_EQ(list.FindStringExact(1, "R2"), 1);   // wraps round to the start
    EXPECT_EQ(list.FindStringExact(-1, "R"), -1);  // whole texts only
  }
  EXPECT_EQ(Shown(list), "r1, R2, R10");
  EXPECT_EQ(ListBoxGetSelData(&list), -1);
  EXPECT_EQ(ListBoxSetCurSelByData(&list, 10), 2);
  EXPECT_EQ(ListBoxGetSelData(&list), 10);

  // Still mirrored: a later item waits for the next flush, which shows each
  // item once.
  EXPECT_EQ(list.AddString("C1"), 3);
  EXPECT_EQ(Shown(list), "r1, R2, R10");
  WidthMeasure measure;
  EXPECT_EQ(list.Flush(&measure), 3);
  EXPECT_EQ(Shown(list), "C1, r1, R2, R10");
  // The flush also measures the texts: the widest, "R10", plus 3 pixels.
  EXPECT_EQ(measure.maximum, list.fontMetrics().horizontalAdvance("R10") + 3);
  // Returns how many items are left, and the mirror loses the item too. With three left, index 3
  // is just past the end and is refused.
  EXPECT_EQ(list.DeleteString(0), 3);
  EXPECT_EQ(list.items.front().text, "r1");
  EXPECT_EQ(list.DeleteString(3), -1);
  EXPECT_EQ(list.DeleteString(-1), -1);
  list.ResetContent();
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(list.count(), 0);
}

TEST_F(ListControlsTest, MirroredComboAndItemData) {
  CComboBoxSort combo;
  EXPECT_EQ(combo.AddStringData("plain", 7), 0);  // not mirrored: straight in
  combo.BeginFill(2);
  combo.AddStringData("Q10", 10);
  combo.AddStringData("q9", 9);
  // Zero shows two things: the new items are waiting, and the earlier "plain" is no longer in the
  // widget once a fill is under way.
  EXPECT_EQ(combo.count(), 0);
  // Flush returns the last index, 1 for two items, not their number.
  EXPECT_EQ(combo.Flush(), 1);
  EXPECT_EQ(combo.itemText(0).toStdString(), "q9");
  EXPECT_EQ(combo.FindStringExact(0, "q10"), 1);
  EXPECT_EQ(ComboSelectByData(&combo, 10), 1);
  EXPECT_EQ(ComboGetSelData(&combo), 10);
  EXPECT_EQ(ComboSelectByData(&combo, 3), -1);
  EXPECT_EQ(combo.currentIndex(), 1);  // left as it was
  // On a miss this variant clears the selection, whereas ComboSelectByData just above keeps the
  // old one.
  EXPECT_EQ(ComboSelectByDataOrNone(&combo, 3), -1);
  EXPECT_EQ(ComboGetSelData(&combo), -1);
  EXPECT_EQ(ComboSelectString(&combo, "Q9"), 0);

  CListBox2 list;
  ListBoxAddStringData(&list, "a", 5);
  ListBoxSetCurSelByData(&list, 5);
  EXPECT_EQ(ListBoxSetCurSelByDataOrNone(&list, 6), -1);
  EXPECT_TRUE(list.selectedItems().isEmpty());
}

TEST_F(ListControlsTest, SelectionsOfSingleAndMultiSelectionLists) {
  CListBoxSortEx multi;
  // The selection helper is already tied to its list on construction.
  EXPECT_EQ(multi.selection.list, &multi);
  multi.setSelectionMode(QAbstractItemView::MultiSelection);
  for (int i = 0; i < 4; ++i) ListBoxAddStringData(&multi, "n" + std::to_string(i), 100 + i);
  EXPECT_FALSE(multi.selection.Load(false));  // nothing selected
  EXPECT_TRUE(multi.selection.indices.empty());
  EXPECT_EQ(ListBoxSelectByData(&multi, 103), 3);
  EXPECT_EQ(ListBoxSelectByData(&multi, 101), 1);  // added to the selection
  // Load(false) gives row indexes and Load(true) the items' data. Both come in row order, although
  // row 3 was selected before row 1.
  ASSERT_TRUE(multi.selection.Load(false));
  EXPECT_EQ(multi.selection.indices, (std::vector<std::int64_t>{1, 3}));
  ASSERT_TRUE(multi.selection.Load(true));
  EXPECT_EQ(multi.selection.indices, (std::vector<std::int64_t>{101, 103}));
  EXPECT_EQ(ListBoxSelectString(&multi, -1, "N0"), 0);
  EXPECT_EQ(multi.selectedItems().size(), 3);
  EXPECT_EQ(ListBoxSelectByData(&multi, 7), -1);  // not found clears
  EXPECT_TRUE(multi.selectedItems().isEmpty());
  // NoUpdate moves the current row without selecting it, so the text read next can only come from
  // the caret item.
  multi.setCurrentRow(2, QItemSelectionModel::NoUpdate);
  std::string text;
  EXPECT_EQ(ListBoxGetCurText(&multi, &text), 2);  // the caret item
  EXPECT_EQ(text, "n2");
  multi.selection.Clear();
  EXPECT_EQ(multi.selection.count, 0);
  // Clear drops the pointer to the list as well as the count.
  EXPECT_EQ(multi.selection.list, nullptr);

  QListWidget single;
  // Each item's data is the character code of its text, which the check against 'b' below relies
  // on.
  for (const char* t : {"a", "b", "a"}) ListBoxAddStringData(&single, t, t[0]);
  // The text still holds "n2" from the other list, so the empty string shows that a miss clears
  // the output.
  EXPECT_EQ(ListBoxGetCurText(&single, &text), -1);
  EXPECT_EQ(text, "");
  // From 0 the search begins at row 1 and finds the second "a" at 2; from 2 it wraps round to row
  // 0.
  EXPECT_EQ(ListBoxSelectString(&single, 0, "A"), 2);  // after start first
  EXPECT_EQ(ListBoxSelectString(&single, 2, "A"), 0);  // then round from the top
  EXPECT_EQ(ListBoxSelectExactString(&single, "b"), 1);
  EXPECT_EQ(single.selectedItems().size(), 1);
  EXPECT_EQ(ListBoxGetSelDataInt(&single), 'b');
  EXPECT_EQ(ListBoxReplaceString(&single, 1, "c"), 1);
  EXPECT_EQ(single.item(1)->text().toStdString(), "c");
  EXPECT_FALSE(single.item(1)->data(Qt::UserRole).isValid());  // the data goes
  EXPECT_EQ(ListBoxReplaceString(&single, 3, "d"), -1);
  // The target comes first and the source second: in "a, c, a" row 2 moves to row 0, which gives
  // "a, a, c", and the current row is then 0.
  ListBoxMoveItem(&single, 0, 2);
  EXPECT_EQ(Shown(single), "a, a, c");
  EXPECT_EQ(single.currentRow(), 0);
  // A target of -1 must not cost the list an item.
  ListBoxMoveItem(&single, -1, 2);
  EXPECT_EQ(single.count(), 3);
}

TEST_F(ListControlsTest, ItemListTargetUsesTheFirstControlSet) {
  // With no control set the answers are 0, not the -1 that the list helpers give.
  ItemListTarget none;
  EXPECT_EQ(none.AddString("x"), 0);
  EXPECT_EQ(none.GetSelData(), 0);

  CListBoxSort sorted;
  QListWidget plain;
  ItemListTarget target;
  // Both controls are set, and the sorted one wins: the items, the search and the reset go there,
  // while the plain list stays empty.
  target.list = &plain;
  target.sortList = &sorted;
  sorted.BeginFill(2);
  target.AddStringData("b2", 2);
  target.AddStringData("B10", 10);
  // Found before the flush, so the target searches the mirror too.
  EXPECT_EQ(target.FindStringExact(-1, "b10"), 1);
  sorted.Flush();
  EXPECT_EQ(Shown(sorted), "b2, B10");
  EXPECT_EQ(plain.count(), 0);
  target.ResetContent();
  EXPECT_TRUE(sorted.items.empty());

  ItemListTarget toList;
  toList.list = &plain;
  toList.AddStringData("p", 5);
  ListBoxSetCurSelByData(&plain, 5);
  EXPECT_EQ(toList.GetSelData(), 5);
  EXPECT_EQ(toList.FindStringExact(-1, "P"), 0);
}

TEST_F(ListControlsTest, DroppedWidthOnlyGrows) {
  QComboBox combo;
  combo.addItem("short");
  ComboFitDroppedWidth(&combo);
  const int fitted = combo.view()->minimumWidth();
  EXPECT_GT(fitted, combo.fontMetrics().horizontalAdvance("short"));
  // Wider than the items need, so a second fit must leave it alone; only the 200 wide letters
  // added later push it further.
  combo.view()->setMinimumWidth(fitted + 500);
  ComboFitDroppedWidth(&combo);
  EXPECT_EQ(combo.view()->minimumWidth(), fitted + 500);
  combo.addItem(QString(200, 'W'));
  ComboFitDroppedWidth(&combo);
  EXPECT_GT(combo.view()->minimumWidth(), fitted + 500);
}

TEST_F(ListControlsTest, OwnerDrawnListsScrollToTheWidestItem) {
  CListBox2 list;
  ListBoxAddStringData(&list, "short", 0);
  ListBoxAddStringData(&list, "a much longer item text", 1);
  const int widest = list.fontMetrics().horizontalAdvance("a much longer item text");
  EXPECT_EQ(ListBoxFitHorizontalExtent(&list), widest + 3);
  EXPECT_EQ(list.horizontalExtent, widest + 3);
  // The check-list variant adds one font height to the same sum: a widest text of 130 pixels and a
  // font height of 14 give 133 for the plain list and 147 here. Both store their result in
  // horizontalExtent.
  EXPECT_EQ(CheckListBoxFitHorizontalExtent(&list), widest + 3 + list.fontMetrics().height());
  EXPECT_EQ(list.horizontalExtent, widest + 3 + list.fontMetrics().height());
}

// A parent that writes down each tab notification in order and answers the first one with a preset
// reply: 0 lets the change go ahead, -1 refuses it.
class VetoingParent : public QWidget, public ITabNotifications {
 public:
  int reply = 0;
  std::string heard;
  int OnTabSelChanging(int id) override {
    heard += "changing " + std::to_string(id) + ";";
    return reply;
  }
  void OnTabSelChange(int id) override { heard += "changed " + std::to_string(id) + ";"; }
};

TEST_F(ListControlsTest, TabPageChangesAskTheParent) {
  VetoingParent parent;
  QTabBar tabs(&parent);
  for (const char* name : {"General", "Colours", "Fonts"}) tabs.addTab(name);
  // The parent is asked before the tab changes and told afterwards. A refusal must stop both the
  // change and the second notification.
  TabCtrlSelectPage(&tabs, &parent, 77, 2);
  EXPECT_EQ(tabs.currentIndex(), 2);
  EXPECT_EQ(parent.heard, "changing 77;changed 77;");
  parent.reply = -1;
  parent.heard.clear();
  TabCtrlSelectPage(&tabs, &parent, 77, 0);
  EXPECT_EQ(tabs.currentIndex(), 2);  // refused
  EXPECT_EQ(parent.heard, "changing 77;");
  TabCtrlSelectPage(&tabs, nullptr, 77, 1);  // nobody to ask
  EXPECT_EQ(tabs.currentIndex(), 1);
}

TEST_F(ListControlsTest, NumberCombosCountDefaultAsZero) {
  // The number passed in is the entry's own number, not its index. With "Default" in front, "3"
  // stands at index 3 and reads as 3; without it, "4" stands at index 3 and reads as 4. A 0
  // selects the first entry, which is "1" and reads as 1 if there is no "Default", and -1 selects
  // nothing.
  const struct {
    int hasDefault, select;
    const char* shown;
    int number;
  } kCases[] = {
      {1, 0, "Default", 0}, {0, 1, "1", 1},       {1, 3, "3", 3},
      {0, 4, "4", 4},       {1, 9, "Default", 0},  // out of range: the first entry
      {0, 0, "1", 1},       {0, -1, "", -1},
  };
  for (const auto& c : kCases) {
    CNumberCombo combo;
    combo.hasDefault = c.hasDefault;
    ComboFillNumbers(&combo, 4, c.select);
    EXPECT_EQ(combo.itemText(0).toStdString(), c.hasDefault ? "Default" : "1");
    // Holds because hasDefault is 0 or 1 in the table, so it doubles as the number of extra
    // entries.
    EXPECT_EQ(combo.count(), 4 + c.hasDefault);
    EXPECT_EQ(combo.currentText().toStdString(), c.shown) << c.hasDefault << " " << c.select;
    EXPECT_EQ(ComboGetSelIndex1(&combo), c.number) << c.hasDefault << " " << c.select;
  }
  CNumberCombo combo;
  combo.hasDefault = 1;
  ComboFillNumbers(&combo, 3, -1);
  ComboSelectNumber(&combo, 2);
  EXPECT_EQ(combo.currentText().toStdString(), "2");
  // Beyond the three numbers, so the first entry is taken, as in a fill.
  ComboSelectNumber(&combo, 7);
  EXPECT_EQ(combo.currentText().toStdString(), "Default");
  ComboSelectNumber(&combo, -1);
  EXPECT_EQ(ComboGetSelIndex1(&combo), -1);
}

// Uses no fixture because the look is computed from plain numbers, without a widget or painter.
TEST(ColorPageItem, TextColoursAndSwatches) {
  const ColorPageSystemColours screen{0x000000, 0xFFFFFF, 0xFFFFFF, 0x800000};
  const RectI item{4, 10, 204, 30};
  // In the last row the window colour equals the grey normally used for disabled text, so the text
  // switches to the lighter 0xC0C0C0 and stays readable.
  const struct {
    bool enabled, selected;
    ColorValue window;
    ColorValue text, background;
  } kCases[] = {
      {true, false, 0xFFFFFF, 0x000000, 0xFFFFFF},
      {true, true, 0xFFFFFF, 0xFFFFFF, 0x800000},
      {false, true, 0xFFFFFF, 0x808080, 0xFFFFFF},  // disabled shows no selection
      {false, false, 0x808080, 0xC0C0C0, 0x808080},
  };
  for (const auto& c : kCases) {
    ColorPageSystemColours system = screen;
    system.window = c.window;
    const ColorPageItemLook look = ColorPageItem(item, c.enabled, c.selected, false, 14, system);
    EXPECT_EQ(look.colours.text, c.text) << c.enabled << c.selected;
    EXPECT_EQ(look.colours.background, c.background) << c.enabled << c.selected;
  }
  // The item spans x 4 to 204 and y 10 to 30. The swatch takes 16 pixels, 4 to 20, the text starts
  // 6 further on at 26, and a 14-pixel font is centred at 10 + (20 - 14) / 2 = 13.
  const ColorPageItemLook one = ColorPageItem(item, true, false, false, 14, screen);
  EXPECT_EQ(one.swatch1.left, 4);
  EXPECT_EQ(one.swatch1.right, 20);
  EXPECT_EQ(one.swatch1.bottom, 30);
  EXPECT_TRUE(one.swatch2.Empty());
  EXPECT_EQ(one.textX, 26);
  EXPECT_EQ(one.textY, 13);
  EXPECT_EQ(one.backgroundLeft, 20);
  // Two swatches share the same 16 pixels, 4 to 12 and 12 to 20, so the text does not shift.
  // Centring a 40-pixel font would give 10 + (20 - 40) / 2 = 0, which is raised to the item's top.
  const ColorPageItemLook two = ColorPageItem(item, true, false, true, 40, screen);
  EXPECT_EQ(two.swatch1.right, 12);
  EXPECT_EQ(two.swatch2.left, 12);
  EXPECT_EQ(two.swatch2.right, 20);
  EXPECT_EQ(two.textY, 10);  // a tall font starts at the top, never above it
}

TEST_F(ListControlsTest, ColorPagePaintsItsSwatches) {
  CListBoxColorPage list;
  ListBoxAddStringData(&list, "Grid", 0);
  ListBoxAddStringData(&list, "Curve", 1);
  // The low byte is red: 0x0000FF is expected as red below and 0xFF0000 as blue.
  list.colors = [](int element) { return element == 0 ? ColorValue{0x0000FF} : ColorValue{0x00FF00}; };
  // ColorNone means no second swatch, so the first item keeps one of full width.
  list.colors2 = [](int element) { return element == 1 ? ColorValue{0xFF0000} : ColorNone; };
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  list.DrawItem(painter, QRect(0, 0, 120, 20), 0, false, false);
  list.DrawItem(painter, QRect(0, 20, 120, 20), 1, false, false);
  painter.end();
  // The rows start at x = 0, so x = 12 lies in the right half of the swatch area: still red in the
  // first row, the second colour in the other. At x = 17 the swatch has ended and the background
  // shows.
  EXPECT_EQ(image.pixelColor(12, 10), QColor(Qt::red));  // one 16-pixel swatch
  EXPECT_EQ(image.pixelColor(4, 30), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(12, 30), QColor(Qt::blue));  // the second at left + 8
  EXPECT_EQ(image.pixelColor(17, 10), list.palette().color(QPalette::Base));
  EXPECT_GT(list.textHeight, 0);
}

TEST_F(ListControlsTest, DisabledListsShowTheButtonFace) {
  CListBox2 list;
  ListBoxAddStringData(&list, "item", 0);
  list.setEnabled(false);
  EXPECT_EQ(list.viewport()->backgroundRole(), QPalette::Button);
  // Asks for the colours of a selected item, yet a disabled list answers with the button face and
  // the disabled text colour.
  const ItemColours colours = list.BaseColours(true);  // no selection shows
  EXPECT_EQ(colours.background, ToColorValue(list.palette().color(QPalette::Button)));
  EXPECT_EQ(colours.text, ToColorValue(list.palette().color(QPalette::Disabled, QPalette::Text)));
  list.setEnabled(true);
  // Enabling the list again has to undo the change of role.
  EXPECT_EQ(list.viewport()->backgroundRole(), QPalette::Base);
}

}  // namespace
}  // namespace orvx
