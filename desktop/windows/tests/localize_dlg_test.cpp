// The Localize options dialog offscreen: it shows the stored options, offers
// "Selected parts only" only with a selection, and OK hands back the boxes.
#include "desktop/windows/dialogs/localize_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class LocalizeDlgTest : public QtAppTest {};

TEST_F(LocalizeDlgTest, ShowsTheOptionsAndOkReadsThemBack) {
  LocalizeOptions options;
  options.LocalizeSubcircuits = false;
  // Each pass has its own state and dialog, so the edits of the pass without a selection cannot
  // leak into the one with it.
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection);
    LocalizeDialogState state;
    FillLocalizeDialog(options, selection, false, state);
    CLocalizeDlg dialog(state, nullptr);
    dialog.Initialize();
    auto button = [&](int id) { return dialog.Item<QAbstractButton>(id); };
    // The checks below dereference these buttons, so a missing one has to end the test here.
    for (int id : {16601, 16602, 16603, 16604, 16605, 16606}) ASSERT_NE(button(id), nullptr) << id;
    EXPECT_TRUE(button(16601)->isChecked());
    EXPECT_FALSE(button(16602)->isChecked());
    EXPECT_TRUE(button(16603)->isChecked());
    EXPECT_FALSE(button(16604)->isChecked());
    EXPECT_EQ(button(kLocalizeSelectedOnly)->isEnabled(), selection);
    button(16604)->click();
    button(16606)->setChecked(false);
    if (selection) button(kLocalizeSelectedOnly)->setChecked(true);
    dialog.accept();
    // Starts from a new object, so the values expected below come through state and not from the
    // options filled in above.
    LocalizeOptions read;
    bool selectedOnly = false;
    ReadLocalizeDialog(state, read, &selectedOnly);
    EXPECT_EQ(read.LocalizeMode, kLocalizeReplaceExisting);
    EXPECT_TRUE(read.LocalizeModels);
    EXPECT_FALSE(read.LocalizeSubcircuits);
    EXPECT_FALSE(read.LocalizeMacros);
    // Without a selection the box is disabled and left alone, giving false; with one it was ticked
    // before accept(), giving true.
    EXPECT_EQ(selectedOnly, selection);
  }
}

}  // namespace
}  // namespace orvx
