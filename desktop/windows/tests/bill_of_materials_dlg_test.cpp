// The bill-of-materials dialog on screen: the typed column order, refused
// orders, dragging a number label, the sort column following the shown
// columns, Cancel's copy, the format dialog and the spreadsheet button.
// Regenerate the screenshot: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R BillOfMaterialsDlg
#include <gtest/gtest.h>

#include <filesystem>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/thread.h"
#include "plots/tests/recording_workbook.h"
#include "plots/workbook/excel_workbook.h"
// The engine's headers come before any Qt header ("slots" is a Qt macro).
// clang-format off
#include "desktop/windows/tools/bill_of_materials_dlg.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
// clang-format on

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace orvx {
namespace {

using testing::RecordingBook;

// Every test starts with three resistors in two value groups and a dialog built on settings_. The
// dialog works on settings_ itself, so the tests drive the controls and then read the result
// there. What would reach the outside (beeps, opened text files, workbooks) ends in recorders.
class BillOfMaterialsDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host_);
    ASSERT_EQ(context_.SetSectionCount(1), 0);
    ASSERT_GE(context_.AddPage(0, kPageSchematic, "Page 1", false), 0);
    resistor_.type = 2;
    for (const char* name : {"R1", "R2", "R3"}) {
      ComponentItem* part = context_.NewComponent();
      part->definition = &resistor_;
      SetAttribute(part, kAttrIdPart, name);
      // The digit picks the value: R2 gets 2k, R1 and R3 get 1k, which makes one group of two
      // parts and one of a single part.
      SetAttribute(part, kAttrIdResistance, name[1] == '2' ? "2k" : "1k");
      SetAttribute(part, AttrName("VENDOR"), "Acme");
    }
    settings_.viewReport = 0;  // nothing written while the controls are tried
    // Only the path is noted, so a test can count the reports without a text window appearing.
    hooks_.openTextWindow = [this](const std::string& path, bool) { opened_.push_back(path); };
    dialog_ =
        std::make_unique<CBillOfMaterialsDlg>(nullptr, context_, settings_, scratch_.Path("amp.cir"), hooks_);
    dialog_->Initialize();
    // This copy is what RestoreSettings goes back to, so it is taken before a test touches a
    // control.
    dialog_->SaveSettings();
  }
  // The dialog goes first because it was built on the context whose items are freed next. The
  // factory and the report host are global and would otherwise carry over into the next test.
  void TearDown() override {
    dialog_.reset();
    // A context without an owning document leaves its items to their owner:
    // here, the test.
    context_.FreeAllObjects();
    SetWorkbookBackendFactory(nullptr);
    Services::SetReportHost(nullptr);
  }
  // Goes through the edit box and the button, so the parsing, the beep and the rewritten text are
  // those a user gets.
  void ApplyOrder(const char* text) {
    dialog_->Item<QLineEdit>(kBomOrderEdit)->setText(text);
    dialog_->Item<QPushButton>(kBomApplyOrder)->click();
  }
  std::string OrderText() { return dialog_->Item<QLineEdit>(kBomOrderEdit)->text().toStdString(); }
  // The point is in the target's own coordinates. A release reports no button as still held, as Qt
  // does for the button that was just let go.
  void Mouse(QWidget* target, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  testing::ScratchFolder scratch_;
  doubles::RecordingReportHost host_;
  CThread context_;
  ComponentDef resistor_{};
  BomSettings settings_;
  BomBuildHooks hooks_;
  std::vector<std::string> opened_;
  std::unique_ptr<CBillOfMaterialsDlg> dialog_;
};

// The typed numbers are one-based slots of the present order: 3 is Qty. and 1 is Type, so these
// come first and Value, not named, moves to third place. Hiding a user column also clears its
// attribute name.
TEST_F(BillOfMaterialsDlgTest, TypedOrderPutsTheNamedSlotsFirstAndHidesTheRest) {
  settings_.userAttribute[1] = "VENDOR";
  dialog_->Item<QComboBox>(kBomFirstUserCombo + 1)->setEditText("VENDOR");
  // Makes the second user column a shown one first; otherwise its hiding below would prove
  // nothing.
  dialog_->UpdateFromControls();
  ASSERT_EQ(settings_.columns[kBomUser1 + 1].show, 1);
  ApplyOrder("3,1");
  EXPECT_EQ(settings_.order[0], kBomQty);
  EXPECT_EQ(settings_.order[1], kBomType);
  EXPECT_EQ(settings_.order[2], kBomValue);
  EXPECT_EQ(settings_.order[kBomParts], kBomParts);
  for (int c = 0; c < kBomParts; ++c)
    EXPECT_EQ(settings_.columns[c].show, c == kBomQty || c == kBomType) << c;
  EXPECT_EQ(settings_.userAttribute[1], "");
  EXPECT_EQ(dialog_->Item<QComboBox>(kBomFirstUserCombo + 1)->currentText().toStdString(), "<None>");
  // The text is rewritten in the new slot numbers: the two shown columns now stand in slots 1 and
  // 2, so "3,1" reads back as "1,2".
  EXPECT_EQ(OrderText(), "1,2");
  // The header buttons follow the slots.
  EXPECT_EQ(dialog_->Item<QPushButton>(kBomFirstHeader)->text().toStdString(), "Qty.");
  EXPECT_TRUE(host_.beeps.empty());
}

// The texts cover a repeat, a number past the last slot, one below the first and a valid number
// followed by a letter. The last shows that a text is taken whole or not at all: the good 2 moves
// nothing.
TEST_F(BillOfMaterialsDlgTest, ARepeatedOrOutOfRangeSlotBeepsAndKeepsTheOrder) {
  for (const char* text : {"1,1", "12", "0", "2,x"}) {
    // Cleared for each text, so the count below is one beep per refusal.
    host_.beeps.clear();
    ApplyOrder(text);
    EXPECT_EQ(host_.beeps.size(), 1u) << text;
    for (int p = 0; p < kBomColumnCount; ++p) EXPECT_EQ(settings_.order[p], p) << text;
    EXPECT_EQ(OrderText(), "1,2,3,4,5,6,7")
        << text;  // shown again from the order (unnamed user columns hide)
  }
}

TEST_F(BillOfMaterialsDlgTest, DraggingANumberLabelPastTheNextSwapsTheColumns) {
  auto* first = dialog_->Item<QLabel>(kBomFirstNumberLabel);
  auto* second = dialog_->Item<QLabel>(kBomFirstNumberLabel + 1);
  ASSERT_TRUE(first && second);
  // The show check box belongs to the Type column, not to the slot, so its x position tells where
  // the column went.
  const int typeX = dialog_->GetDlgItem(kBomFirstShowCheck)->x();
  Mouse(first, QEvent::MouseButtonPress, QPoint(4, 4));
  ASSERT_NE(dialog_->findChild<QPushButton*>("333"), nullptr) << "the marker shows while dragging";
  // Three pixels beyond the right edge of the second label. The point is converted to the first
  // label's coordinates because the label that was pressed also receives the move and the release.
  const QPoint past = first->mapFrom(dialog_.get(), QPoint(second->geometry().right() + 3, second->y() + 2));
  Mouse(first, QEvent::MouseMove, past);
  Mouse(first, QEvent::MouseButtonRelease, past);
  EXPECT_EQ(settings_.order[0], kBomValue);
  EXPECT_EQ(settings_.order[1], kBomType);
  // The Type column's controls moved one slot to the right.
  EXPECT_GT(dialog_->GetDlgItem(kBomFirstShowCheck)->x(), typeX);
  // Lets queued events run before the marker is looked for again.
  QApplication::processEvents();
  EXPECT_EQ(dialog_->findChild<QPushButton*>("333"), nullptr);
}

// Type is the sort column at the start. Once hidden it cannot be sorted by, so the sort passes to
// Value, and Type's radio button is disabled.
TEST_F(BillOfMaterialsDlgTest, HidingTheSortColumnMovesTheSortAndCancelRestores) {
  dialog_->Item<QAbstractButton>(kBomFirstShowCheck)->click();  // Type hidden
  EXPECT_EQ(settings_.sortColumn, kBomSortFirst + kBomValue);
  EXPECT_TRUE(dialog_->Item<QRadioButton>(kBomFirstSortRadio + kBomValue)->isChecked());
  EXPECT_FALSE(dialog_->GetDlgItem(kBomFirstSortRadio)->isEnabled());
  dialog_->Item<QAbstractButton>(15507)->click();  // ","
  EXPECT_EQ(settings_.delimiter, ',');
  dialog_->Item<QAbstractButton>(kBomViewReport)->click();  // on: the list is written
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(scratch_.Path("amp.bom")));
  // Goes back to the copy made in SetUp: blank delimiter, Type shown and sorted by. The report
  // choice is left out of this, so it stays 1 although the copy was taken with 0.
  dialog_->RestoreSettings();
  EXPECT_EQ(settings_.delimiter, ' ');
  EXPECT_EQ(settings_.columns[kBomType].show, 1);
  EXPECT_EQ(settings_.sortColumn, kBomSortFirst);
  EXPECT_EQ(settings_.viewReport, 1) << "the report choice stays";
}

TEST_F(BillOfMaterialsDlgTest, DefaultsHideCostAndPowerColumnsNoPartCarries) {
  // Hides all but Value and moves it to the front, so Defaults has both an order and hidden
  // columns to put right.
  ApplyOrder("2");
  dialog_->Item<QPushButton>(kBomDefaults)->click();
  for (int p = 0; p < kBomColumnCount; ++p) EXPECT_EQ(settings_.order[p], p);
  EXPECT_EQ(settings_.columns[kBomType].show, 1);
  EXPECT_EQ(settings_.columns[kBomQty].show, 1);
  for (int c : {kBomUnitPower, kBomTotalPower, kBomUnitCost, kBomTotalCost})
    EXPECT_EQ(settings_.columns[c].show, 0) << c;
  EXPECT_EQ(OrderText(), "1,2,3");
}

TEST_F(BillOfMaterialsDlgTest, FormatDialogEditsOneColumnAndCancelKeepsIt) {
  bool seen = false;
  // The click below does not return while the format dialog is open, so the timer is set first and
  // fires inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* format = dynamic_cast<CBOMFormatDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(format, nullptr);
    seen = format->windowTitle() == "Format: Qty.";
    EXPECT_FALSE(format->GetDlgItem(kBomText)->isEnabled());
    format->Item<QLineEdit>(kBomWidthEdit)->setText("4");
    format->Item<QPushButton>(kIdOk)->click();
  });
  dialog_->Item<QPushButton>(kBomFirstHeader + 2)->click();
  // Without this check the test could pass its title comparison by never reaching it.
  EXPECT_TRUE(seen);
  EXPECT_EQ(settings_.columns[kBomQty].width, 4);
  // The second round types 9 and rejects, so the 4 accepted in the first round must remain.
  QTimer::singleShot(0, [&] {
    auto* format = dynamic_cast<CBOMFormatDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(format, nullptr);
    format->Item<QLineEdit>(kBomWidthEdit)->setText("9");
    format->reject();
  });
  dialog_->Item<QPushButton>(kBomFirstHeader + 2)->click();
  EXPECT_EQ(settings_.columns[kBomQty].width, 4);
}

// The backend factory is replaced by one whose book writes each call as a line into the log, so
// the sheet is checked without a spreadsheet program.
TEST_F(BillOfMaterialsDlgTest, SpreadsheetButtonWritesSheetBomWithSumFormulas) {
  std::vector<std::string> log;
  SetWorkbookBackendFactory([&log] { return std::make_unique<RecordingBook>(&log); });
  dialog_->Item<QPushButton>(kBomSpreadsheet)->click();
  auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  EXPECT_TRUE(has("Name BOM"));
  EXPECT_TRUE(has("A1 text Bill of Materials"));
  // Rows of the two groups, then the totals under Qty. and the cost and power sums.
  bool sum = false;
  // One sum over column D is enough; the rows it spans are not compared.
  for (const std::string& line : log) sum = sum || line.find(" formula =SUM(D") != std::string::npos;
  EXPECT_TRUE(sum);
  // The settings hold no workbook once the button's work is done.
  EXPECT_EQ(settings_.workbook, nullptr);
  EXPECT_TRUE(opened_.empty()) << "no text file for a workbook";
}

TEST_F(BillOfMaterialsDlgTest, TheColumnSlotsAsTheUserSeesThem) {
  const GoldenStyleScope style;
  settings_.userAttribute[0] = "VENDOR";
  // A second dialog, built after the attribute name is set, so that Initialize already finds
  // VENDOR in the first user column.
  CBillOfMaterialsDlg dialog(nullptr, context_, settings_, scratch_.Path("amp.cir"), hooks_);
  dialog.Initialize();
  // A fixed name, so the picture does not depend on the scratch folder's path.
  dialog.Item<QLineEdit>(kBomOutputEdit)->setText("amp.bom");
  // Slot 8 is the first user column, after the seven built-in ones that "1,2,3,4,5,6,7" lists in
  // the refusal test.
  dialog.Item<QLineEdit>(kBomOrderEdit)->setText("3,1,8");
  dialog.Item<QPushButton>(kBomApplyOrder)->click();
  // Qty., Type and the VENDOR column first, each with its number, header and sort button.
  EXPECT_EQ(dialog.Item<QPushButton>(kBomFirstHeader + 2)->text().toStdString(), "VENDOR");
  // Stops the caret from blinking, which could otherwise differ between two grabs.
  QApplication::setCursorFlashTime(0);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "bill_of_materials.png"));
  dialog.close();
}

}  // namespace
}  // namespace orvx
