/*
 * Checks the free functions that measure a dialog's controls, convert between pixels and dialog
 * units, and move flags and numbers in and out of controls. Both tests work on an initialised but
 * not shown dialog.
 */
#include "desktop/gui/dialog_helpers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "desktop/gui/dialog2.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class DialogHelpersTest : public QtAppTest {};

TEST_F(DialogHelpersTest, RectanglesButtonsAndUnits) {
  CDialog2 dialog(3111, nullptr);
  dialog.Initialize();
  const QRect field = dialog.GetDlgItem(116)->geometry();
  const RectI rect = GetDlgItemClientRect(&dialog, 116);
  EXPECT_EQ(rect.left, field.left());
  // The bottom of a RectI lies one past the last row, while QRect::bottom() would be one less than
  // top plus height.
  EXPECT_EQ(rect.bottom, field.top() + field.height());
  EXPECT_TRUE(GetItemClientRect(&dialog, 4242).Empty());
  EXPECT_EQ(GetWindowRectInParent(dialog.GetDlgItem(116)).top, field.top());

  EXPECT_EQ(GetCheckedButtonInRange(&dialog, 3115, 3117), 0);
  dialog.Item<QAbstractButton>(3116)->setChecked(true);
  EXPECT_EQ(GetCheckedButtonInRange(&dialog, 3115, 3117), 3116);
  EXPECT_EQ(GetCheckedButtonInRange(&dialog, 3115, 3115), 0);

  const int base = dialog.UnitsToPixelsX(4);
  // Half of a base of 1 would be 0 pixels, and the last case below could not give 2 units.
  ASSERT_GT(base, 1);
  const struct {
    int pixels, units;
  } kCases[] = {{0, 0}, {base, 4}, {10 * base, 40}, {-base, -4}, {base / 2, 2}};
  // Results are rounded, not cut off: with a base of 7, 3 pixels are 3 * 4 / 7 = 1.7 units, which
  // must come out as 2.
  for (const auto& c : kCases) EXPECT_EQ(PixelsToDialogUnitsX(&dialog, c.pixels), c.units) << c.pixels;
  EXPECT_EQ(DialogUnitsToPixelsY(&dialog, 8), dialog.UnitsToPixelsY(8));
  int frame[2] = {-1, -1};
  NonClientSize(&dialog, frame);
  EXPECT_GE(frame[0], 0);
  EXPECT_GE(frame[1], 0);
}

TEST_F(DialogHelpersTest, FlagsAndNumbersInControls) {
  CDialog2 dialog(3111, nullptr);
  dialog.Initialize();
  // Any value but 0 counts as set, and reading the box back stores a plain 1.
  std::uint8_t flag = 7;
  ExchangeFlag(false, &dialog, 3115, &flag);
  EXPECT_TRUE(dialog.Item<QAbstractButton>(3115)->isChecked());
  ExchangeFlag(true, &dialog, 3115, &flag);
  EXPECT_EQ(flag, 1);
  dialog.Item<QAbstractButton>(3115)->setChecked(false);
  ExchangeFlag(true, &dialog, 3115, &flag);
  EXPECT_EQ(flag, 0);

  auto* field = dialog.Item<QLineEdit>(116);
  SetDlgItemReal(&dialog, 116, 1.0 / 3);
  EXPECT_EQ(field->text().toStdString(), "0.33333333");
  SetDlgItemReal(&dialog, 116, 2.5e-10);
  EXPECT_EQ(ControlText(field), "2.5e-10");
  SetDlgItemRealFormat(&dialog, 116, "%.3f V", 1.23456);
  EXPECT_EQ(ControlText(field), "1.235 V");
  // The format asks for a string and a second value where one number is given.
  SetDlgItemRealFormat(&dialog, 116, "%s of %d", 4.0);  // kinds that do not fit stay readable
  EXPECT_FALSE(ControlText(field).empty());
}

}  // namespace
}  // namespace orvx
