// The older-version save and password dialogs on screen: their controls are
// filled from the logic and read back into it on OK.
#include "desktop/windows/dialogs/old_file_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "circuit/cir_thread.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Pairs each logic object with its window, without showing the window: Initialize fills the
// controls from the logic, the test edits them, and accept copies them back to where the test
// reads them. The logic is declared before its window and so outlives it.
class OldFileDialogsTest : public QtAppTest {};

TEST_F(OldFileDialogsTest, SaveAsOldShowsTheSevenVersionsAndReadsTheChoice) {
  std::unique_ptr<CCirDoc> doc(NewCircuitDocument());
  doc->pathName = "/tmp/orvx_no_such_folder_for_dialog/amp.cir";
  // The remembered version lives outside the dialog and picks the entry selected at the start:
  // 0x70000 gives OV7.
  RememberOldSaveVersion(0x70000);
  CSaveAsOldDlg logic(doc.get());
  CSaveAsOldWindow window(nullptr, logic);
  window.Initialize();
  auto* combo = window.Item<QComboBox>(kCtlOldSaveVersion);
  auto* edit = window.Item<QLineEdit>(kCtlOldSavePath);
  ASSERT_TRUE(combo && edit);
  ASSERT_EQ(combo->count(), kOldSaveTargetCount);
  EXPECT_EQ(combo->itemText(0).toStdString(), "OV10");
  EXPECT_EQ(combo->itemData(6).toUInt(), 0x50003u);
  EXPECT_EQ(combo->currentText().toStdString(), "OV7");
  EXPECT_EQ(edit->text().toStdString(), doc->pathName);
  combo->setCurrentIndex(1);
  // Typed without an extension, so that OK has to add .cir to the path.
  edit->setText("/tmp/orvx_no_such_folder_for_dialog/nine");
  window.accept();
  EXPECT_EQ(logic.Version(), 0x90000u);
  EXPECT_EQ(logic.path, "/tmp/orvx_no_such_folder_for_dialog/nine.cir");
  // Sets the remembered version again, since it would otherwise carry over into later tests.
  RememberOldSaveVersion(0xa0001);
}

TEST_F(OldFileDialogsTest, PasswordFieldsAreLimitedAndConfirmationHiddenWhenDecrypting) {
  for (bool decrypt : {false, true}) {
    CFilePassword logic;
    logic.decrypt = decrypt;
    logic.caption = decrypt ? "Decript File a.cir" : "Encript File a.cir";
    CFilePasswordWindow window(nullptr, logic);
    window.Initialize();
    auto* first = window.Item<QLineEdit>(kPasswordFieldId);
    auto* second = window.Item<QLineEdit>(kPasswordConfirmId);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->maxLength(), kPasswordMaxLength);
    EXPECT_EQ(first->echoMode(), QLineEdit::Password);
    // The window is never shown, so isVisible would be false in both modes; isHidden tells whether
    // the field itself was hidden.
    EXPECT_EQ(second->isHidden(), decrypt);
    EXPECT_EQ(window.windowTitle().toStdString(), logic.caption);
    first->setText("abc");
    // The texts differ on purpose: accept copies both as they are, even from the hidden field, and
    // leaves comparing them to others.
    second->setText("abd");
    window.accept();
    EXPECT_EQ(logic.password, "abc");
    EXPECT_EQ(logic.confirmation, "abd");
  }
}

}  // namespace
}  // namespace orvx
