// The NEW command's dialog: the choice table, the remembered choice and
// picture clicks.
#include "desktop/gui/new_document_dialog.h"

#include <gtest/gtest.h>

#include <QRadioButton>

#include "desktop/gui/dialog_helpers.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class NewDocumentDialogTest : public QtAppTest {};

TEST_F(NewDocumentDialogTest, ChoicesMapToTypesAndExtensions) {
  const struct {
    int radio, picture, type;
    const char* extension;
  } table[] = {{11401, 129, 1, "cir"}, {11402, 137, 1, "mac"}, {11403, 130, 2, "txt"},
               {11404, 134, 2, "ckt"}, {11405, 136, 2, "lib"}, {11406, 131, 3, "lbr"},
               {11407, 132, 4, "mdl"}, {11408, 138, 2, "bat"}};
  for (const auto& row : table) {
    const NewDocumentChoice* c = NewDocumentChoiceOfRadio(row.radio);
    // Stops the test here, because the next lines read through the pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->picture, row.picture);
    EXPECT_EQ(c->type, row.type);
    EXPECT_STREQ(c->extension, row.extension);
    // Compares addresses, so both lookups must return the same entry; an equal copy from a second
    // table would fail.
    EXPECT_EQ(NewDocumentChoiceOfPicture(row.picture), c);
  }
  // 11409 is one past the last radio button in the table, and an id without a row yields null.
  EXPECT_EQ(NewDocumentChoiceOfRadio(11409), nullptr);
}

TEST_F(NewDocumentDialogTest, APictureClickChoosesAndTheChoiceIsKept) {
  ASSERT_EQ(NewDocChoice(), 11401);  // the circuit at start-up
  {
    CNewDocDialog dialog;
    dialog.Initialize();
    EXPECT_EQ(GetCheckedButtonInRange(&dialog, 11401, 11408), 11401);
    QWidget* picture = dialog.GetDlgItem(131);
    ASSERT_NE(picture, nullptr);
    // geometry() is relative to the parent widget, so its centre serves as the point handed to
    // ClickAt. Picture 131 shares a table row with radio 11406, which is where the check mark must
    // move.
    dialog.ClickAt(picture->geometry().center());
    EXPECT_EQ(GetCheckedButtonInRange(&dialog, 11401, 11408), 11406);
    EXPECT_EQ(dialog.documentType, -1);  // still open, nothing chosen yet
    dialog.ClickAt(QPoint(1, 1));        // outside every picture
    EXPECT_EQ(GetCheckedButtonInRange(&dialog, 11401, 11408), 11406);
    dialog.accept();
    EXPECT_EQ(dialog.documentType, 3);
    EXPECT_EQ(dialog.extension, "lbr");
  }
  EXPECT_EQ(NewDocChoice(), 11406);
  CNewDocDialog again;
  again.Initialize();
  EXPECT_EQ(GetCheckedButtonInRange(&again, 11401, 11408), 11406);
  again.reject();
  // The choice is held outside the dialogs and outlives them. Without this reset a repeated run in
  // the same process would fail at its first assertion.
  NewDocChoice() = 11401;
}

}  // namespace
}  // namespace orvx
