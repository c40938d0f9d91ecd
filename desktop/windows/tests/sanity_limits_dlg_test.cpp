/*
 * Drives the sanity limits dialog without user input, calling its handlers directly and comparing
 * its controls with the limit table returned by SanityLimitsOf. The fixture builds the model
 * tables before each test and frees the limits afterwards, because the dialog edits that shared
 * table in place. Each test initializes a dialog and picks a model type before touching the rows,
 * which are addressed as a first control id plus a row number.
 */
#include "desktop/windows/tools/sanity_limits_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include "catalog/model_types.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class SanityLimitsDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    InitModelTypeTable();
    PrepareModelTables();
    for (int t = 0; t < kModelTypeCount; ++t)
      if (ModelTypeRow(t).DigitalKind == 0)
        SanityLimitsOf(t).assign(static_cast<std::size_t>(ListedParamCount(t)), SanityLimit{});
  }
  void TearDown() override { FreeSanityLimits(); }
  // Searches the rows on screen, so a parameter scrolled out of view also gives -1; check the
  // result before adding it to a control id.
  static int RowOf(CSanityLimitsDlg& d, const char* name) {
    for (int r = 0; r < kLimitsRows; ++r)
      if (d.Item<QLabel>(kLimitsNameFirst + r)->text() == name) return r;
    return -1;
  }
};

TEST_F(SanityLimitsDlgTest, EditsSetLimitsAndCancelPutsThemBack) {
  CSanityLimitsDlg dialog(nullptr);
  dialog.Initialize();
  dialog.ShowType(1);  // the diode
  const int row = RowOf(dialog, "BV");
  ASSERT_GE(row, 0);
  auto* lower = dialog.Item<QLineEdit>(kLimitsLowerFirst + row);
  EXPECT_EQ(lower->text().toStdString(), "None");
  lower->setText("-1");
  // Setting the text alone does not stand for a finished edit; this call stores it.
  dialog.LimitEdited(kLimitsLowerFirst + row);
  const std::size_t bv = static_cast<std::size_t>(ModelParamIndex(1, "BV"));
  EXPECT_EQ(SanityLimitsOf(1)[bv].noLower, 0);
  EXPECT_EQ(SanityLimitsOf(1)[bv].lowerLimit, -1);
  EXPECT_EQ(lower->text().toStdString(), "-1");
  auto* upper = dialog.Item<QLineEdit>(kLimitsUpperFirst + row);
  upper->setText(" none ");
  dialog.LimitEdited(kLimitsUpperFirst + row);
  EXPECT_EQ(SanityLimitsOf(1)[bv].noUpper, 1);
  // The edits above already reached the table, so cancelling has to restore the earlier values.
  dialog.OnCancel();
  EXPECT_EQ(SanityLimitsOf(1)[bv].noLower, 1);
}

TEST_F(SanityLimitsDlgTest, FewParametersLeaveRowsDisabledAndTheScrollStill) {
  CSanityLimitsDlg dialog(nullptr);
  dialog.Initialize();
  dialog.ShowType(5);  // the pulse source: 7 parameters
  ASSERT_EQ(dialog.Shown().size(), 7u);
  // Seven parameters fill rows 0 to 6, making row 7 the first empty one.
  EXPECT_FALSE(dialog.GetDlgItem(kLimitsLowerFirst + 7)->isEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(kLimitsNameFirst + 6)->isEnabled());
  EXPECT_EQ(dialog.Item<QScrollBar>(kLimitsScrollBar)->maximum(), 0);
  dialog.ShowType(1);
  const int n = static_cast<int>(dialog.Shown().size());
  // Far past the end, so the scroll stops with parameter n - 1 in row 7: with n = 20, the top row
  // is 12.
  dialog.ScrollTo(1000);
  EXPECT_EQ(dialog.Item<QLabel>(kLimitsNameFirst + 7)->isEnabled(), true);
  char name[64];
  GetModelParamName(name, sizeof name, 1, dialog.Shown()[static_cast<std::size_t>(n - 1)]);
  EXPECT_EQ(dialog.Item<QLabel>(kLimitsNameFirst + 7)->text().toStdString(), name);
  EXPECT_FALSE(dialog.GetDlgItem(kLimitsShowAll)->isVisible());
}

TEST_F(SanityLimitsDlgTest, FindScrollsTheParameterIntoViewShowingHiddenOnes) {
  SetFindParameterDialog([](QWidget*, int type) { return ListedParamCount(type) - 1; });
  ShowAllModelParameters() = false;
  CSanityLimitsDlg dialog(nullptr);
  dialog.Initialize();
  dialog.ShowType(1);
  dialog.OnCommand(kLimitsFindParameter);
  // Counted after the command, since finding a hidden parameter can lengthen the list.
  const int n = static_cast<int>(dialog.Shown().size());
  EXPECT_EQ(dialog.TopRow(), std::max(0, n - kLimitsRows));
  EXPECT_EQ(dialog.Item<QScrollBar>(kLimitsScrollBar)->value(), dialog.TopRow());
  dialog.OnCommand(kLimitsFindParameter);  // already in view: no scrolling
  EXPECT_EQ(dialog.TopRow(), std::max(0, n - kLimitsRows));
  SetFindParameterDialog(nullptr);
}

}  // namespace
}  // namespace orvx
