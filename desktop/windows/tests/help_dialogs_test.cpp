#include "desktop/windows/dialogs/help_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTextCursor>
#include <QTextEdit>

#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/tip_file.h"
#include "shell/main_window/update_test.h"

namespace orvx {
namespace {

class HelpDialogsTest : public QtAppTest {
 protected:
  // The tips shipped beside the program.
  void SetUp() override {
    CommandArgs args;
    ASSERT_EQ(SetProgramFolders(&args), 0);
  }
  void TearDown() override {
    TipOfTheDaySettings() = TipSettings{};
    FreeProgramFolders();
  }
  static std::string Shown(const CTipDlg& dialog) {
    return dialog.Item<QTextEdit>(kTipText)->toPlainText().toStdString();
  }
  static bool BoldAt(const CTipDlg& dialog, int position) {
    QTextCursor cursor(dialog.Item<QTextEdit>(kTipText)->document());
    cursor.setPosition(position);
    return cursor.charFormat().fontWeight() == QFont::Bold;
  }
};

// The shipped tips: Next and Previous wrap, the heading is bold, Escape
// keeps the box's setting and the tip number, Close takes both on.
TEST_F(HelpDialogsTest, TipDialogStepsThroughTheShippedTips) {
  TipOfTheDaySettings() = {true, 9};
  CTipDlg dialog(nullptr);
  dialog.showAtStartup = 1;
  dialog.Initialize();
  EXPECT_EQ(Shown(dialog).rfind("Model libraries\n", 0), 0u) << Shown(dialog);
  EXPECT_TRUE(BoldAt(dialog, 3));
  EXPECT_FALSE(BoldAt(dialog, static_cast<int>(std::string("Model libraries\n").size()) + 3));
  dialog.OnCommand(kTipNext);
  EXPECT_EQ(Shown(dialog).rfind("Run a transient analysis\n", 0), 0u) << Shown(dialog);
  EXPECT_EQ(TipOfTheDaySettings().index, 0);
  dialog.OnCommand(kTipPrevious);
  EXPECT_EQ(TipOfTheDaySettings().index, 9);
  dialog.Item<QCheckBox>(kTipShowAtStartup)->setChecked(false);
  dialog.reject();
  EXPECT_EQ(dialog.showAtStartup, 1);
  EXPECT_EQ(TipOfTheDaySettings().index, 9);

  CTipDlg again(nullptr);
  again.showAtStartup = 1;
  again.Initialize();
  again.Item<QCheckBox>(kTipShowAtStartup)->setChecked(false);
  again.OnCommand(kTipClose);
  EXPECT_EQ(again.showAtStartup, 0);
  EXPECT_EQ(TipOfTheDaySettings().index, 10);
}

// An update check that prepared an installation ends the welcome (8) and
// keeps the settings from being saved meanwhile.
TEST_F(HelpDialogsTest, WelcomeClosesForAPreparedUpdate) {
  CWelcomeDlg dialog(nullptr);
  dialog.Initialize();
  UpdateReadyFlag() = false;
  dialog.OnCommand(kWelcomeCheckForUpdates);
  EXPECT_FALSE(Settings().openingDocuments);
  UpdateReadyFlag() = true;
  dialog.OnCommand(kWelcomeCheckForUpdates);
  EXPECT_EQ(dialog.result(), kTipClose);
  EXPECT_TRUE(Settings().openingDocuments);
  UpdateReadyFlag() = false;
  Settings().openingDocuments = false;
}

}  // namespace
}  // namespace orvx
