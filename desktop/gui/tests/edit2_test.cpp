/*
 * Drives an edit control through its command ids, its key events and its context menu, and checks
 * the text, selection and menu that result. The clipboard list behind the commands is a fake, so a
 * test sets what the control can paste by assigning to a vector, and reads what was copied from
 * another. The last test follows Esc from a field on a page up to the cancel handler of the sheet
 * that holds it.
 */
#include "desktop/gui/edit2.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <string>
#include <vector>

#include "core/services/test_doubles.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class FakeEntries : public ITextEntryList {
 public:
  std::vector<std::string> texts;
  std::vector<std::string> added;
  std::vector<std::string> EntryNames() override { return texts; }
  // An index outside the list gives an empty text instead of reading past the vector.
  std::string NthText(int n) override { return n >= 0 && n < static_cast<int>(texts.size()) ? texts[n] : ""; }
  std::string PickText(QWidget*) override { return "picked"; }
  void AddText(QWidget*, const std::string& text) override { added.push_back(text); }
};

class Edit2Test : public QtAppTest {
 protected:
  // The list is installed by address. TearDown runs before the fixture is destroyed, so the
  // pointer is cleared while entries_ still exists.
  void SetUp() override { SetTextEntryList(&entries_); }
  void TearDown() override { SetTextEntryList(nullptr); }
  FakeEntries entries_;
};

// Flattens the menu in display order, going one level into submenus. A submenu contributes its
// entries' ids but none for itself, and top-level separators are left out.
std::vector<int> CommandIds(const QMenu* menu) {
  std::vector<int> ids;
  for (const QAction* action : menu->actions()) {
    if (action->menu())
      for (const QAction* entry : action->menu()->actions()) ids.push_back(entry->data().toInt());
    else if (!action->isSeparator())
      ids.push_back(action->data().toInt());
  }
  return ids;
}

TEST_F(Edit2Test, ClipboardListCommandsReplaceTheSelection) {
  entries_.texts = {"1k", "2.2u"};
  CEdit2 edit;
  edit.setText("R=10");
  // The arguments are start and length, so this selects the "10" of "R=10".
  edit.setSelection(2, 2);
  EXPECT_TRUE(edit.OnCommand(kCmdCopyToList));
  EXPECT_EQ(entries_.added, std::vector<std::string>{"10"});
  // List commands count from kCmdFirstListEntry, so adding 1 takes texts[1], "2.2u", which
  // replaces the "10" that is still selected.
  EXPECT_TRUE(edit.OnCommand(kCmdFirstListEntry + 1));
  EXPECT_EQ(edit.text().toStdString(), "R=2.2u");
  edit.setSelection(0, 1);
  EXPECT_TRUE(edit.OnCommand(kCmdPasteFromList));
  EXPECT_EQ(edit.text().toStdString(), "picked=2.2u");
  EXPECT_TRUE(edit.OnCommand(kCmdSelectAll));
  EXPECT_EQ(edit.selectedText().toStdString(), "picked=2.2u");
  edit.setReadOnly(true);
  edit.OnCommand(kCmdFirstListEntry);
  edit.OnCommand(kCmdClear);
  EXPECT_EQ(edit.text().toStdString(), "picked=2.2u");
  EXPECT_FALSE(edit.OnCommand(4711));
}

TEST_F(Edit2Test, CaseCommandsChangeOnlyTheSelection) {
  CEdit2 edit;
  edit.setText("Vout(n1)");
  edit.setCursorPosition(3);
  EXPECT_TRUE(edit.OnCommand(kCmdUpperCase));
  EXPECT_EQ(edit.text().toStdString(), "Vout(n1)");  // no selection: nothing
  edit.setSelection(0, 4);
  EXPECT_TRUE(edit.OnCommand(kCmdUpperCase));
  EXPECT_EQ(edit.text().toStdString(), "VOUT(n1)");
  EXPECT_EQ(edit.selectedText().toStdString(), "VOUT");
  // In "VOUT(n1)" position 5 is the n, so "n1" is selected and the digit passes through unchanged.
  edit.setSelection(5, 2);
  QKeyEvent upper(QEvent::KeyPress, Qt::Key_U, Qt::ControlModifier);
  QApplication::sendEvent(&edit, &upper);
  EXPECT_EQ(edit.text().toStdString(), "VOUT(N1)");
  edit.selectAll();
  QKeyEvent lower(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
  QApplication::sendEvent(&edit, &lower);
  EXPECT_EQ(edit.text().toStdString(), "vout(n1)");
}

TEST_F(Edit2Test, MenuListsEntriesOrOffersTheListDialog) {
  CEdit2 edit;
  edit.setText("abc");
  entries_.texts = {"a", "b", "c"};
  // The caller owns the menu it gets, hence the unique_ptr and the resets below.
  std::unique_ptr<QMenu> menu(edit.BuildContextMenu());
  EXPECT_EQ(CommandIds(menu.get()), (std::vector<int>{kCmdUndo, kCmdCut, kCmdCopy, kCmdCopyToList, kCmdPaste,
                                                      12152, 12153, 12154, kCmdClear, kCmdSelectAll}));
  // 22 entries still fit (12152 to 12173); a 23rd gives the list dialog.
  entries_.texts.assign(22, "x");
  menu.reset(edit.BuildContextMenu());
  std::vector<int> ids = CommandIds(menu.get());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 12173), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 12174), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kCmdPasteFromList), 0);
  entries_.texts.assign(23, "x");
  menu.reset(edit.BuildContextMenu());
  ids = CommandIds(menu.get());
  // The five commands up to kCmdPaste hold indexes 0 to 4, and the dialog command takes the place
  // of the entries. Ten ids with three entries thus become eight.
  EXPECT_EQ(ids[5], kCmdPasteFromList);
  EXPECT_EQ(ids.size(), 8u);

  edit.setReadOnly(true);
  menu.reset(edit.BuildContextMenu());
  for (const QAction* action : menu->actions())
    if (action->data().toInt() == kCmdPasteFromList || action->data().toInt() == kCmdPaste) {
      EXPECT_FALSE(action->isEnabled());
    }
}

class CountingSheet : public CPropertySheet2 {
 public:
  using CPropertySheet2::CPropertySheet2;
  int cancels = 0;
  // The base handler is not called, so a cancel is only counted.
  void OnCancel() override { ++cancels; }
};

TEST_F(Edit2Test, EscOnAPageCancelsTheSheet) {
  doubles::RecordingReportHost host;
  doubles::RecordingHelp help;
  // The doubles are installed before the sheet is built, and removed only after the block has
  // destroyed it.
  Services::SetReportHost(&host);
  Services::SetHelp(&help);
  {
    CountingSheet sheet("Options", nullptr, nullptr, nullptr);
    auto* page = new CPropertyPage2(3110, "Page");
    auto* edit = new CPageEdit(page);
    sheet.AddPage(page);
    sheet.Initialize();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &esc);
    EXPECT_EQ(sheet.cancels, 1);
  }
  CPageEdit loose;  // on no page: Esc does nothing
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&loose, &esc);
  Services::SetReportHost(nullptr);
  Services::SetHelp(nullptr);
}

}  // namespace
}  // namespace orvx
