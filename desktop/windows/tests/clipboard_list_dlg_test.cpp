// The named clipboard list through its dialogs: an edit field's Copy to
// Clipboard List asks for a name (proposing the text's first words) and
// writes the list; another field and a rich-edit control paste it from the
// popup's entry items; Delete and Rename in the list dialog stand only
// with OK.
#include "desktop/windows/documents/clipboard_list_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>

#include "circuit/cir_thread.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/rich_edit2.h"
#include "desktop/gui/tests/qt_test_app.h"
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

// A Circuit entry's preview is the fragment painted; a Limits entry's is its
// listing, not editable even while editing the list.
TEST_F(ClipboardListDlgTest, PreviewsShowTheFragmentAndTheLimits) {
  std::unique_ptr<CCirDoc> doc(NewCircuitDocument());
  WireItem* wire = doc->circuit.NewWire();
  wire->x = 16, wire->y = 16, wire->endX = 160, wire->endY = 16;
  LoadClipboardList();
  AppendClipboardEntry(ClipboardEntry::Circuit("wire", doc->circuit.items, doc->circuit.gridTexts));
  LimitsSnapshot limits;
  limits.texts[0] = "1u";
  AppendClipboardEntry(ClipboardEntry::Limits("Limit", limits));
  bool painted = false, listed = false, readOnly = false;
  WithDialog([&] { EditClipboardList(nullptr); },
             [&](QWidget* d) {
               auto* rows = d->findChild<QTreeWidget*>();
               rows->setCurrentItem(rows->topLevelItem(0));
               const auto* frame = d->findChild<QLabel*>("20765");
               painted = frame && !frame->pixmap().isNull() && frame->isVisibleTo(d);
               rows->setCurrentItem(rows->topLevelItem(1));
               const auto* text = d->findChild<QPlainTextEdit*>("20763");
               listed = text && text->toPlainText().contains("1u");
               readOnly = text && text->isReadOnly();
               Press(d, "Cancel");
             });
  EXPECT_TRUE(painted);
  EXPECT_TRUE(listed);
  EXPECT_TRUE(readOnly);
}

// The list dialog opens where and as large as it was when it last closed,
// by OK or by Cancel; before that it takes its own size.
TEST_F(ClipboardListDlgTest, ListDialogKeepsItsPlaceAndSize) {
  CClipboardDlg::PositionStore() = {-1, -1, -1, -1};
  QSize first;
  WithDialog([&] { EditClipboardList(nullptr); },
             [&](QWidget* d) {
               first = d->size();
               d->move(140, 120);
               d->resize(first.width() + 90, first.height() + 50);
               Press(d, "Cancel");
             });
  QRect again;
  WithDialog([&] { PickClipboardEntry(nullptr, kMaskAllKinds); },
             [&](QWidget* d) {
               again = QRect(d->frameGeometry().topLeft(), d->size());
               Press(d, "OK");
             });
  EXPECT_EQ(again.topLeft(), QPoint(140, 120));
  EXPECT_EQ(again.size(), QSize(first.width() + 90, first.height() + 50));
  CClipboardDlg::PositionStore() = {-1, -1, -1, -1};
}

}  // namespace
}  // namespace orvx
