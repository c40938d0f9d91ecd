/*
 * Checks the dialogs that edit a number format, stored as a digit count with an optional letter,
 * such as "5E". A test fills a record, builds the dialog on it, calls Initialize to load the
 * controls, and then works the controls by their numbers. The sample label must follow each change
 * at once, while the record itself changes only with OK. The last test covers the dialog that
 * edits two neighbouring records.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/numbers/engineering_numbers.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class SpinEditDialogTest : public QtAppTest {
 protected:
  // Formats the dialog's sample value with the program's own formatter, so the tests compare
  // against that and not against fixed text. Letter 0 asks for the engineering form.
  static std::string Sample(int digits, char letter) {
    char buffer[350];
    const double value = kSpinSampleValue;
    return FormatNumber(buffer, sizeof buffer, &value, digits, letter, kNumShortMega);
  }
  static std::string Text(CDialog2& d, int id) { return d.Item<QLabel>(id)->text().toStdString(); }
  static void Click(CDialog2& d, int id) { d.Item<QAbstractButton>(id)->click(); }
  static void Type(CDialog2& d, int id, const char* text) { d.Item<QLineEdit>(id)->setText(text); }
};

TEST_F(SpinEditDialogTest, ShowsTheFormatAndRefreshesTheSample) {
  FormatSpec record;
  SetFormatSpec(&record, "5E");
  CSpinEditDlg dialog(nullptr, &record);
  dialog.Initialize();
  EXPECT_EQ(dialog.TemplateId(), 454);
  EXPECT_TRUE(dialog.Item<QAbstractButton>(kSpinRadioE)->isChecked());
  EXPECT_EQ(dialog.Item<QLineEdit>(kSpinDigitEdit)->text(), "5");
  EXPECT_EQ(dialog.Item<QSpinBox>(kSpinButton)->maximum(), 16);
  EXPECT_EQ(Text(dialog, kSpinSampleFirst), Sample(5, 'E'));

  Click(dialog, kSpinRadioF);
  EXPECT_FALSE(dialog.Item<QAbstractButton>(kSpinRadioE)->isChecked());
  EXPECT_EQ(Text(dialog, kSpinSampleFirst), Sample(5, 'F'));
  // Reading the digits also rewrites the field: 40 becomes 16, the maximum of the spin box, and
  // the sample is made with 16.
  Type(dialog, kSpinDigitEdit, "40");  // held to 16 when read
  EXPECT_EQ(Text(dialog, kSpinSampleFirst), Sample(16, 'F'));
  EXPECT_EQ(dialog.Item<QLineEdit>(kSpinDigitEdit)->text(), "16");
  // The step starts from the corrected value, 16 to 15, not from the 40 that was typed.
  dialog.Item<QSpinBox>(kSpinButton)->stepDown();
  EXPECT_EQ(dialog.Item<QLineEdit>(kSpinDigitEdit)->text(), "15");

  EXPECT_STREQ(record.text, "5E");  // nothing is written before OK
  dialog.Item<QPushButton>(kIdOk)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Tells the caller that OK stored something different from what the record held.
  EXPECT_EQ(dialog.Changed, 1);
  EXPECT_STREQ(record.text, "15F");
}

TEST_F(SpinEditDialogTest, OkWithoutChangesAndCancel) {
  FormatSpec record;
  // A digit count without a letter means the engineering form.
  SetFormatSpec(&record, "4");
  {
    CSpinEditDlg dialog(nullptr, &record);
    dialog.Initialize();
    EXPECT_TRUE(dialog.Item<QAbstractButton>(kSpinRadioEngineering)->isChecked());
    dialog.Item<QPushButton>(kIdOk)->click();
    // OK alone does not count as a change; the caller can skip its update.
    EXPECT_EQ(dialog.Changed, 0);
    EXPECT_STREQ(record.text, "4");
  }
  CSpinEditDlg dialog(nullptr, &record);
  dialog.Initialize();
  // Makes a real change first, so that Cancel has something to throw away.
  Click(dialog, kSpinRadioG);
  dialog.Item<QPushButton>(kIdCancel)->click();
  EXPECT_EQ(dialog.result(), kIdCancel);
  EXPECT_EQ(dialog.Changed, 0);
  EXPECT_STREQ(record.text, "4");
}

TEST_F(SpinEditDialogTest, PairEditsTheFollowingRecordToo) {
  FormatSpec records[2];
  SetFormatSpec(&records[0], "3G");
  SetFormatSpec(&records[1], "6e");
  // The constructor gets only the first record and reaches the second behind it, so the two must
  // be neighbours in an array.
  CSpinEditDlg2 dialog(nullptr, records);
  dialog.Initialize();
  EXPECT_EQ(dialog.TemplateId(), 24161);
  EXPECT_TRUE(dialog.Item<QAbstractButton>(kSpinRadioG)->isChecked());
  // The lower-case letter in "6e" selects the E button too. Each control of the second group has
  // the number of its twin in the first plus kSpinSecondOffset.
  EXPECT_TRUE(dialog.Item<QAbstractButton>(kSpinSecondOffset + kSpinRadioE)->isChecked());
  EXPECT_EQ(Text(dialog, kSpinSampleSecond), Sample(6, 'E'));

  // The two groups of radios are independent.
  Click(dialog, kSpinSecondOffset + kSpinRadioEngineering);
  EXPECT_TRUE(dialog.Item<QAbstractButton>(kSpinRadioG)->isChecked());
  Type(dialog, kSpinSecondOffset + kSpinDigitEdit, "2");
  EXPECT_EQ(Text(dialog, kSpinSampleSecond), Sample(2, 0));
  EXPECT_EQ(Text(dialog, kSpinSampleFirst), Sample(3, 'G'));

  dialog.Item<QPushButton>(kIdOk)->click();
  // One flag covers both records: it is set although only the second was edited, and the first
  // keeps its text.
  EXPECT_EQ(dialog.Changed, 1);
  EXPECT_STREQ(records[0].text, "3G");
  EXPECT_STREQ(records[1].text, "2");
}

}  // namespace
}  // namespace orvx
