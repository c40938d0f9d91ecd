// The SPICE export dialog: what Make SUBCKT enables and names, the OK
// checks of the subcircuit name, and its look with Make SUBCKT on.
#include "desktop/windows/tools/spice_export_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/files/spice_dialect.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// The callbacks capture this and read the fields at the moment of the call, so a test can change
// placed or replace between two accept calls and the same open dialog gets the new answer.
class SpiceExportDlgTest : public QtAppTest {
 protected:
  SpiceExportDlgActions Actions() {
    SpiceExportDlgActions a;
    a.placedInOpenSchematic = [this](const std::string&) { return placed; };
    a.confirmReplace = [this](const std::string&) {
      ++asked;
      return replace;
    };
    a.error = [this](int message, const std::string& text) { errors.push_back(std::to_string(message) + " " + text); };
    // Puts a bare file name under /lib, so "rc.LIB" becomes "/lib/rc.LIB" and a library path can
    // be told from the /data path given to the constructor.
    a.completeInLibrary = [](const std::string& name) { return "/lib/" + name; };
    return a;
  }
  bool Enabled(SpiceExportDlg& d, int id) { return d.GetDlgItem(id)->isEnabled(); }
  std::string Output(SpiceExportDlg& d) { return d.Item<QLineEdit>(kSpiceExportOutput)->text().toStdString(); }

  bool placed = false, replace = false;
  int asked = 0;
  std::vector<std::string> errors;
};

TEST_F(SpiceExportDlgTest, MakeSubcktSwitchesTheControlsAndTheFileName) {
  SpiceExportOptions options;
  SetSpiceExportStartupDefaults(options);
  SpiceExportDlg dialog(options, "/data/rc.CKT", nullptr, Actions());
  dialog.Initialize();
  EXPECT_TRUE(dialog.Item<QAbstractButton>(kPSpice)->isChecked());
  EXPECT_TRUE(Enabled(dialog, kSpiceExportTransient));
  EXPECT_FALSE(Enabled(dialog, kSpiceExportSubcktName));
  EXPECT_EQ(Output(dialog), "/data/rc.CKT");

  dialog.Item<QAbstractButton>(kSpiceExportMakeSubckt)->click();
  for (int id : {kSpiceExportTransient, kSpiceExportTransient + 3, kSpiceExportOptions})
    EXPECT_FALSE(Enabled(dialog, id)) << id;
  for (int id : {kSpiceExportAddToNomLib, kSpiceExportSubcktName, kSpiceExportPins})
    EXPECT_TRUE(Enabled(dialog, id)) << id;
  EXPECT_EQ(Output(dialog), "/lib/rc.LIB");
  {
    GoldenStyleScope style;
    EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "spice_export_make_subckt.png"));
  }
  // The second click must bring back both the folder and the extension of the path given at the
  // start, although the field held the library path in between.
  dialog.Item<QAbstractButton>(kSpiceExportMakeSubckt)->click();
  EXPECT_EQ(Output(dialog), "/data/rc.CKT");
  EXPECT_TRUE(Enabled(dialog, kSpiceExportOptions));
}

TEST_F(SpiceExportDlgTest, OkChecksTheSubcktName) {
  SpiceExportOptions options;
  SetSpiceExportStartupDefaults(options);
  // Set before the dialog is built, so it opens with Make SUBCKT on and needs no click.
  options.MakeSubckt = 1;
  SpiceExportDlg dialog(options, "/data/rc.CKT", nullptr, Actions());
  dialog.Initialize();
  dialog.Item<QAbstractButton>(kSpice3)->setChecked(true);
  // The name field is still empty, so accept reports message 0 with its own text and returns
  // without closing.
  dialog.accept();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "0 Missing Subckt Name");
  EXPECT_EQ(dialog.result(), 0);  // still open

  // A definition of the name exists: placed in a schematic it is refused,
  // else replaced only on Yes.
  ComponentDef* existing = GetComponentLibrary(AddComponentLibrary("Subckt.cmp"))->AddDef();
  existing->name = "RCNET";
  dialog.Item<QLineEdit>(kSpiceExportSubcktName)->setText("RCNET");
  dialog.Item<QLineEdit>(kSpiceExportPins)->setText("IN OUT");
  // The placed check comes before the replace question: error 12507 is reported and asked stays 0.
  placed = true;
  dialog.accept();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "12507 RCNET");
  EXPECT_EQ(asked, 0);
  // Now the question is reached, and replace is still false, which answers No: asked goes from 0
  // to 1 and the dialog does not close.
  placed = false;
  dialog.accept();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(dialog.result(), 0);
  replace = true;
  dialog.accept();
  // The library list is shared by the whole program, so it is emptied before the test ends. From
  // here on existing is only compared as a pointer and must not be dereferenced.
  RemoveAllLibraries();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The dialog works on the caller's options by reference, so an accepted dialog leaves its
  // choices here.
  EXPECT_EQ(options.foundComponent, existing);
  EXPECT_EQ(options.SpiceType, kSpice3);
  EXPECT_EQ(options.subcktName, "RCNET");
  EXPECT_EQ(options.pinList, "IN OUT");
  EXPECT_EQ(dialog.CurrentPath(), "/lib/rc.LIB");
}

}  // namespace
}  // namespace orvx
