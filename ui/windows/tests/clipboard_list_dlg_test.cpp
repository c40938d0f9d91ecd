// The named clipboard list through its dialogs: an edit field's Copy to
// Clipboard List asks for a name (proposing the text's first words) and
// writes the list; another field and a rich-edit control paste it from the
// popup's entry items; Delete and Rename in the list dialog stand only
// with OK.
#include "ui/windows/clipboard_list_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "core/tests/file_test_util.h"
#include "platform/gui/edit2.h"
#include "platform/gui/rich_edit2.h"
#include "platform/gui/tests/qt_test_app.h"
#include "schematic/clipboard_list.h"

namespace orvx {
namespace {

class ClipboardListDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    TheClipboardList() = ClipboardList();
    TheClipboardList().path = dir_.Path("clipboard.dat");
    SetTextEntryList(&list_);
  }
  void TearDown() override {
    SetTextEntryList(nullptr);
    TheClipboardList() = ClipboardList();
  }
  // Runs `act` and, once the modal dialog it opens is up, `answer` on it.
  static void WithDialog(const std::function<void()>& act, const std::function<void(QWidget*)>& answer) {
    QTimer::singleShot(0, [answer] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      answer(dialog);
    });
    act();
  }
  static void Press(QWidget* dialog, const char* text) {
    for (auto* b : dialog->findChildren<QPushButton*>())
      if (b->text().remove('&') == text) {
        b->click();
        return;
      }
    ADD_FAILURE() << "no button " << text;
  }
  testing::ScratchFolder dir_;
  CClipboardTextList list_;
};

TEST_F(ClipboardListDlgTest, FieldsCopyToAndPasteFromTheNamedList) {
  CEdit2 from, to;
  from.setText("  V(OUT) is\tthe output");
  from.selectAll();
  std::string proposed;
  WithDialog([&] { ASSERT_TRUE(from.OnCommand(kCmdCopyToList)); },
             [&](QWidget* d) {
               proposed = d->findChild<QLineEdit*>()->text().toStdString();
               Press(d, "OK");
             });
  EXPECT_EQ(proposed, "V(OUT) is\tthe");
  ASSERT_EQ(list_.EntryNames(), std::vector<std::string>{"V(OUT) is\tthe"});
  EXPECT_NE(testing::ReadBytes(TheClipboardList().path).find("Text=\"  V(OUT) is\tthe output\""),
            std::string::npos);
  ASSERT_TRUE(to.OnCommand(kCmdFirstListEntry));
  EXPECT_EQ(to.text(), "  V(OUT) is\tthe output");

  // Cancel adds nothing.
  WithDialog([&] { from.OnCommand(kCmdCopyToList); }, [&](QWidget* d) { Press(d, "Cancel"); });
  EXPECT_EQ(TheClipboardList().entries.size(), 1u);

  // A rich-edit control's copy is rich text; a plain field pastes its text.
  CRichEditCtrl2 rich;
  rich.setPlainText("Hot wire");
  rich.selectAll();
  WithDialog([&] { rich.OnCommand(kCmdCopyToList); }, [&](QWidget* d) { Press(d, "OK"); });
  ASSERT_EQ(TheClipboardList().entries.size(), 2u);
  EXPECT_EQ(TheClipboardList().entries[1].kind, kClipRtf);
  CEdit2 plain;
  ASSERT_TRUE(plain.OnCommand(kCmdFirstListEntry + 1));
  EXPECT_EQ(plain.text(), "Hot wire");
}

TEST_F(ClipboardListDlgTest, DeleteAndRenameStandOnlyWithOk) {
  LoadClipboardList();
  AppendClipboardEntry(ClipboardEntry::Text("one", "1"));
  AppendClipboardEntry(ClipboardEntry::Text("two", "2"));
  WithDialog([&] { EditClipboardList(nullptr); },
             [&](QWidget* d) {
               Press(d, "Delete");
               Press(d, "Cancel");
             });
  ASSERT_EQ(TheClipboardList().entries.size(), 2u);

  // Deleting the last row selects the one before; Rename renames it.
  WithDialog([&] { EditClipboardList(nullptr); },
             [&](QWidget* d) {
               auto* rows = d->findChild<QTreeWidget*>();
               rows->setCurrentItem(rows->topLevelItem(1));
               Press(d, "Delete");
               EXPECT_EQ(rows->topLevelItemCount(), 1);
               EXPECT_EQ(rows->currentItem(), rows->topLevelItem(0));
               QTimer::singleShot(0, [] {
                 QWidget* name = QApplication::activeModalWidget();
                 name->findChild<QLineEdit*>()->setText("first");
                 Press(name, "OK");
               });
               Press(d, "Rename...");
               Press(d, "OK");
             });
  ASSERT_EQ(TheClipboardList().entries.size(), 1u);
  EXPECT_EQ(TheClipboardList().entries[0].name, "first");
  EXPECT_NE(testing::ReadBytes(TheClipboardList().path).find("Name=\"first\""), std::string::npos);
}

}  // namespace
}  // namespace orvx
