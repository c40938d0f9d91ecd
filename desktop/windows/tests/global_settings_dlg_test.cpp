/*
 * Drives the global settings dialog through its controls and command handlers and checks what
 * reaches the settings shared by the whole process. One test loads the Power set, edits fields on
 * top of it and confirms with OK; the other stores in mid-dialog and then cancels while an
 * analysis is open. Because settings and current analysis outlive a test, the fixture puts them
 * back around each one.
 */
#include "desktop/windows/dialogs/global_settings_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class GlobalSettingsDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    ResetGlobalOptionTexts(1);
    GlobalSettings().defaultSet = kDefaultSetStandard;
  }
  void TearDown() override {
    // The locking test sets this to 0; left so, later dialogs would open with fields disabled.
    CurrentAnalysis().currentKind = -1;
    ResetGlobalOptionTexts(1);
    GlobalSettings().defaultSet = kDefaultSetStandard;
  }
  static std::string& Text(int control) { return GlobalSettings().texts[GlobalOptionRowOfControl(control)]; }
};

TEST_F(GlobalSettingsDlgTest, PowerSetLoadsItsTextsAndFieldsThatDifferShowBold) {
  CGlobalSettingsDlg dialog(nullptr, nullptr);
  dialog.Initialize();
  auto* abstol = dialog.Item<QLineEdit>(5600);
  ASSERT_NE(abstol, nullptr);
  EXPECT_EQ(abstol->text().toStdString(), "1pA");
  EXPECT_FALSE(dialog.IsBold(5600));
  EXPECT_TRUE(dialog.Item<QRadioButton>(kMethodTrapButton)->isChecked());
  EXPECT_FALSE(dialog.GetDlgItem(kAddOptionsButton)->isEnabled());  // no circuit or text window

  dialog.OnCommand(kDefaultSetPower);
  EXPECT_EQ(abstol->text().toStdString(), "1uA");
  EXPECT_TRUE(dialog.Item<QRadioButton>(kMethodGearButton)->isChecked());
  EXPECT_TRUE(dialog.IsBold(kDefaultSetPower));
  abstol->setText("1pA");
  EXPECT_TRUE(dialog.IsBold(5600));  // differs from the Power set
  dialog.Item<QRadioButton>(kMethodEulerButton)->click();
  // Both the button chosen and the one the Power set asks for turn bold; Trap is neither, so it
  // stays plain.
  EXPECT_TRUE(dialog.IsBold(kMethodEulerButton));
  EXPECT_TRUE(dialog.IsBold(kMethodGearButton));
  EXPECT_FALSE(dialog.IsBold(kMethodTrapButton));
  dialog.Item<QCheckBox>(5658)->click();  // FLOATING_NODES_CHECK on
  dialog.Item<QLineEdit>(5623)->setText(" 3.9 ");
  dialog.OnOK();
  // OK stores the untouched fields of the loaded set as well as the edited ones, and trims the
  // blanks around 3.9.
  EXPECT_EQ(Text(5600), "1pA");
  EXPECT_EQ(Text(5658), "1");
  EXPECT_EQ(Text(5623), "3.9");
  EXPECT_EQ(Text(5629), "10m");  // RELTOL of the Power set
  EXPECT_EQ(GlobalSettings().integrationMethod, 0);
  EXPECT_EQ(GlobalSettings().defaultSet, kDefaultSetPower);
}

TEST_F(GlobalSettingsDlgTest, CancelRestoresAndAnOpenAnalysisLocksTheRunFixedFields) {
  CurrentAnalysis().currentKind = 0;
  CGlobalSettingsDlg dialog(nullptr, nullptr);
  dialog.Initialize();
  EXPECT_FALSE(dialog.GetDlgItem(5622)->isEnabled());  // GMIN
  EXPECT_TRUE(dialog.GetDlgItem(5629)->isEnabled());   // RELTOL
  EXPECT_FALSE(dialog.GetDlgItem(kDefaultSetStandard)->isEnabled());
  dialog.Item<QLineEdit>(5629)->setText("5m");
  dialog.OnCommand(kAddOptionsButton);  // stores, as OK does; no document to write into
  EXPECT_EQ(Text(5629), "5m");
  // Cancel goes back to the texts the dialog opened with, undoing even the 5m already stored.
  dialog.OnCancel();
  EXPECT_EQ(Text(5629), "1m");
}

}  // namespace
}  // namespace orvx
