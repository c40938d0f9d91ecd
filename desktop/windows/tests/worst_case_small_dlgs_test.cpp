// The worst-case dialog's small windows: the format labels follow the
// spin-edit result and the default button, the column list edits its own
// copy until OK, and the cell dialog cleans its texts and refuses a
// tolerance biased both ways.
#include "desktop/windows/tools/worst_case_small_dlgs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class WorstCaseSmallDlgsTest : public QtAppTest {};

std::string LabelOf(const CWCFormatDlg& dialog, int row) {
  return dialog.Item<QLabel>(WorstCaseFormatRowAt(row).label)->text().toStdString();
}

TEST_F(WorstCaseSmallDlgsTest, FormatButtonsEditTheirRowAndDefaultRestoresAll) {
  GoldenStyleScope style;
  WorstCaseSettings settings;
  int edits = 0;
  CWCFormatDlg dialog(nullptr, settings, [&](QWidget*, FormatSpec& format) {
    ++edits;
    SetFormatSpec(&format, "5E");
    return true;
  });
  dialog.Initialize();
  const std::string nominal = LabelOf(dialog, kWcFormatNominal);
  const std::string output = LabelOf(dialog, kWcFormatOutput);
  EXPECT_EQ(nominal, settings.formats[kWcFormatNominal].GetLabel());
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "worst_case_formats.png"));
  dialog.Item<QPushButton>(WorstCaseFormatRowAt(kWcFormatNominal).button)->click();
  dialog.OnCommand(WorstCaseFormatRowAt(kWcFormatOutput).button);
  EXPECT_EQ(edits, 2);
  EXPECT_NE(LabelOf(dialog, kWcFormatNominal), nominal);
  EXPECT_EQ(LabelOf(dialog, kWcFormatOutput), LabelOf(dialog, kWcFormatNominal));
  EXPECT_EQ(settings.formats[kWcFormatOutput].GetLabel(), LabelOf(dialog, kWcFormatOutput));
  dialog.Item<QPushButton>(kWcDefaultFormatsButton)->click();
  EXPECT_EQ(LabelOf(dialog, kWcFormatNominal), nominal);
  EXPECT_EQ(LabelOf(dialog, kWcFormatOutput), output);
  EXPECT_EQ(settings.formats[kWcFormatNominal].GetLabel(),
            WorstCaseSettings().formats[kWcFormatNominal].GetLabel());
}

std::vector<std::string> Lines(const CWCToleranceDlg& dialog) {
  std::vector<std::string> out;
  auto* list = dialog.Item<QListWidget>(kWcToleranceColumnList);
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

TEST_F(WorstCaseSmallDlgsTest, ColumnListEditsACopyUntilOk) {
  ToleranceTable table;
  table.AddInput("R1");
  for (const char* name : {"Aging", "Temp"}) {
    table.AddColumn();
    table.columns.back().name = name;
  }
  {
    CWCToleranceDlg dialog(nullptr, table);
    dialog.Initialize();
    EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Aging", "Temp"}));
    EXPECT_EQ(dialog.Item<QLineEdit>(kWcToleranceColumnName)->text().toStdString(), "Aging");
    dialog.Item<QPushButton>(kWcToleranceAddColumn)->click();
    auto* name = dialog.Item<QLineEdit>(kWcToleranceColumnName);
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(dialog.Item<QListWidget>(kWcToleranceColumnList)->currentRow(), 2);
    name->setText("Drift");
    dialog.OnCommand(kWcToleranceColumnName);
    EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Aging", "Temp", "Drift"}));
    dialog.reject();
  }
  EXPECT_EQ(table.columns.size(), 2u);  // Cancel leaves the table

  CWCToleranceDlg dialog(nullptr, table);
  dialog.Initialize();
  dialog.DropColumn(0, -1);
  EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Temp", "Aging"}));
  auto* list = dialog.Item<QListWidget>(kWcToleranceColumnList);
  list->setCurrentRow(1);
  dialog.Item<QPushButton>(kWcToleranceRemoveColumn)->click();
  // The last line went: the one before it is selected and shown.
  EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Temp"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(dialog.Item<QLineEdit>(kWcToleranceColumnName)->text().toStdString(), "Temp");
  dialog.Item<QPushButton>(kWcToleranceRemoveColumn)->click();
  EXPECT_TRUE(Lines(dialog).empty());
  EXPECT_FALSE(dialog.Item<QLineEdit>(kWcToleranceColumnName)->isEnabled());
  EXPECT_FALSE(dialog.Item<QPushButton>(kWcToleranceRemoveColumn)->isEnabled());
  dialog.Item<QPushButton>(kWcToleranceAddColumn)->click();
  dialog.accept();
  ASSERT_EQ(table.columns.size(), 1u);
  EXPECT_EQ(table.columns[0].cells.size(), 1u);  // sized to the inputs
}

// A line dragged in the column list moves its column: the first of three
// dropped on the third lands before it; a line from another list is not a
// column and is refused.
TEST_F(WorstCaseSmallDlgsTest, DraggedColumnLineMovesItsColumn) {
  ToleranceTable table;
  table.AddInput("R1");
  for (const char* name : {"Aging", "Temp", "Lot"}) {
    table.AddColumn();
    table.columns.back().name = name;
  }
  CWCToleranceDlg dialog(nullptr, table);
  dialog.Initialize();
  dialog.show();
  auto* list = dynamic_cast<CWCColumnList*>(dialog.Item<QListWidget>(kWcToleranceColumnList));
  ASSERT_NE(list, nullptr);
  const QPoint first = list->visualItemRect(list->item(0)).center();
  QMouseEvent press(QEvent::MouseButtonPress, first, list->viewport()->mapToGlobal(first), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &press);
  ASSERT_TRUE(list->IsDragging());
  QMimeData line;
  line.setData(COLEDragAndDropListBox::kFormatName, list->GetDragData(0));
  EXPECT_TRUE(list->Drop(&line, Qt::MoveAction, list->visualItemRect(list->item(2)).center()));
  EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Temp", "Aging", "Lot"}));
  QMimeData foreign;
  foreign.setData(COLEDragAndDropListBox::kFormatName, QByteArray("Other", 6));
  EXPECT_FALSE(list->Drop(&foreign, Qt::CopyAction, list->visualItemRect(list->item(0)).center()));
  EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"Temp", "Aging", "Lot"}));
  dialog.accept();
  EXPECT_EQ(table.columns[0].name, "Temp");
}

TEST_F(WorstCaseSmallDlgsTest, CellDialogCleansTextsAndRefusesBothWays) {
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  host.timeout = 5;
  Services::SetReportHost(&host);
  ToleranceCell cell;
  cell.Pos().text = "2";
  CWCToleranceEditDlg dialog(nullptr, cell);
  dialog.Initialize();
  auto* neg = dialog.Item<QLineEdit>(kWcToleranceNegEdit);
  auto* pos = dialog.Item<QLineEdit>(kWcTolerancePosEdit);
  auto* rnd = dialog.Item<QLineEdit>(kWcToleranceRndEdit);
  EXPECT_EQ(pos->text().toStdString(), "2");
  neg->setText("-1 ");
  dialog.setResult(-1);
  dialog.accept();
  EXPECT_EQ(host.dialogs.size(), 1u);         // 16970
  EXPECT_EQ(dialog.result(), -1);             // still open
  EXPECT_EQ(neg->text().toStdString(), "1");  // shown cleaned
  EXPECT_TRUE(cell.Neg().text.empty());
  neg->setText("-5%");
  pos->setText("0");
  rnd->setText(" 1 ");
  dialog.accept();
  EXPECT_EQ(dialog.result(), kIdOk);
  EXPECT_EQ(cell.Neg().text, "5%");
  EXPECT_EQ(cell.Pos().text, "0");
  EXPECT_EQ(cell.Rnd().text, "1");
  EXPECT_EQ(host.dialogs.size(), 1u);
  Services::SetReportHost(nullptr);
}

}  // namespace
}  // namespace orvx
