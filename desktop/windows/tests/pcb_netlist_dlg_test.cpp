// The PCB netlist dialog offscreen: the radios move the file name's
// extension, OK keeps the name and the rename option.
#include "desktop/windows/tools/pcb_netlist_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class PcbNetlistDlgTest : public QtAppTest {};

TEST_F(PcbNetlistDlgTest, RadiosSetTheExtensionAndOkKeepsTheChoices) {
  PcbNetlistDialogState state;
  state.fileName = "/data/demo.NET";
  CPcbNetlistDlg dialog(state, nullptr);
  dialog.Initialize();
  auto* edit = dialog.Item<QLineEdit>(kPcbFileNameEdit);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(dialog.Item<QRadioButton>(kPcbProtel1)->isChecked());
  const std::pair<int, const char*> cases[] = {
      {kPcbPads, "/data/demo.ASC"}, {kPcbEdif, "/data/demo.EDF"}, {kPcbOrcad, "/data/demo.NET"}};
  for (const auto& [radio, name] : cases) {
    dialog.Item<QRadioButton>(radio)->click();
    EXPECT_EQ(edit->text().toStdString(), name) << radio;
    EXPECT_TRUE(dialog.Item<QRadioButton>(radio)->isChecked());
    EXPECT_FALSE(dialog.Item<QRadioButton>(kPcbProtel1)->isChecked());
  }
  // A name typed by hand keeps its folder when the format changes.
  edit->setText("/other/board");
  dialog.Item<QRadioButton>(kPcbAccel)->click();
  EXPECT_EQ(edit->text().toStdString(), "/other/board.NET");
  dialog.Item<QCheckBox>(kPcbRenameCheck)->setChecked(true);
  dialog.accept();
  EXPECT_EQ(state.choice, kPcbAccel);
  EXPECT_EQ(state.fileName, "/other/board.NET");
  EXPECT_TRUE(state.renameComponents);
}

}  // namespace
}  // namespace orvx
