// The analysis limits dialog offscreen: one modeless dialog per process
// (raised, not remade; asked for from a worker it appears in the user
// interface thread), cells written back on focus loss, Enter and the arrow
// keys, and what a user sees.
// Regenerate the screenshot: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R AnalysisLimitsDlg
#include "desktop/windows/analysis/analysis_limits_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QScrollBar>
#include <thread>

#include "core/commands/command_ids.h"
#include "core/profile/palette.h"
#include "engine/context/plot_states.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

struct PostRecorder : IDialogHost {
  std::vector<int> posted;
  void PostMainCommand(int command) override { posted.push_back(command); }
};

class AnalysisLimitsDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    previous_ = &DialogHost();
    SetDialogHost(&recorder);
    InstallLimitsDialogHost(nullptr);
  }
  void TearDown() override {
    RemoveLimitsDialogHost();
    QApplication::processEvents();
    SetDialogHost(previous_);
  }
  // A transient document with rows plotted against T on plot 1.
  static void AddRows(CAnalysisLimitsDoc& doc, int count) {
    ASSERT_EQ(doc.SetPlotRowCount(count), 0);
    for (int i = 0; i < count; ++i) {
      PlotRow& row = doc.rows[static_cast<std::size_t>(i)];
      row.xExp = "T";
      row.yExp = "v(" + std::to_string(i + 1) + ")";
      row.xRng = "TMAX,TSTART";
      row.yRng = "Auto";
      row.options = kRowLinearX | kRowLinearY;
      row.aliasId = i + 1;
      SetPlotRowGroup(&row, 1);
    }
  }
  static CLimitsGridCell* Cell(CAnalysisLimitsDlg& d, int slot, int column) {
    return d.Item<CLimitsGridCell>(GridCellId(slot, column));
  }
  // Focus moves only inside the active window.
  static CAnalysisLimitsDlg* Active() {
    CAnalysisLimitsDlg* dialog = OpenLimitsDialog();
    if (!dialog) return nullptr;
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    return dialog;
  }
  static void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  PostRecorder recorder;

 private:
  IDialogHost* previous_ = nullptr;
};

TEST_F(AnalysisLimitsDlgTest, OneModelessDialogRaisedAgainAndOpenedFromAWorker) {
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, 3);
  // From a worker thread nothing is made there: the request is posted.
  std::thread worker([&] { doc.OpenLimit(0); });
  worker.join();
  EXPECT_EQ(OpenLimitsDialog(), nullptr);
  QApplication::processEvents();
  CAnalysisLimitsDlg* dialog = OpenLimitsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dynamic_cast<CTransientLimitsDlg*>(dialog), nullptr);
  EXPECT_FALSE(dialog->isModal());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(doc.LimitsDialogOpen());
  EXPECT_TRUE(doc.OpenLimit());
  EXPECT_EQ(OpenLimitsDialog(), dialog);
  // The fields show the defaults the opening filled in.
  EXPECT_EQ(dialog->Item<QLineEdit>(kLimFirstField)->text().toStdString(), "1u");
  // Widths the document did not have are the defaults; all rows fit.
  EXPECT_GT(doc.columnWidths[kColumnYExp], doc.columnWidths[kColumnPlot]);
  EXPECT_EQ(dialog->VisibleRows(), 3);
  EXPECT_GE(dialog->Capacity(), 2);
  EXPECT_LE(dialog->Capacity(), 30);
  CloseAnalysisLimitsDlg();
  QApplication::processEvents();
  EXPECT_EQ(OpenLimitsDialog(), nullptr);
  EXPECT_FALSE(doc.LimitsDialogOpen());
}

TEST_F(AnalysisLimitsDlgTest, CellsWriteBackOnFocusLoss) {
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, 3);
  doc.OpenLimit(0);
  CAnalysisLimitsDlg* dialog = Active();
  ASSERT_NE(dialog, nullptr);
  CLimitsGridCell* plot = Cell(*dialog, 1, kColumnPlot);
  plot->setText("25");
  dialog->CommitGridCell(plot->Id());
  EXPECT_STREQ(doc.rows[1].plotNumber, "1");
  EXPECT_EQ(plot->text().toStdString(), "1");
  doc.runCounter = 2;
  plot->setText("7");
  dialog->CommitGridCell(plot->Id());
  EXPECT_STREQ(doc.rows[1].plotNumber, "7");
  EXPECT_EQ(doc.runCounter, 0);
  EXPECT_TRUE(dialog->Changed());
  // A limit field goes back when it loses the focus.
  auto* field = dialog->Item<QLineEdit>(kLimFirstField + 1);
  field->setFocus();
  field->setText(" 5n ");
  Cell(*dialog, 0, kColumnYExp)->setFocus();
  EXPECT_EQ(doc.limitStrings[1], "5n");
  // A check box writes its option.
  dialog->Item<QCheckBox>(kLimFixedTimeStep)->setChecked(true);
  EXPECT_EQ(doc.transientRun.fixedMaxStep, 1);
  // A row dragged by its button to the first slot moves there.
  dialog->BeginRowDrag(2, dialog->mapToGlobal(QPoint(0, dialog->SlotTop(2))).y());
  dialog->MoveRowDrag(dialog->mapToGlobal(QPoint(0, dialog->SlotTop(0))).y());
  dialog->EndRowDrag();
  EXPECT_EQ(doc.rows[0].yExp, "v(3)");
  EXPECT_EQ(doc.rows[1].yExp, "v(1)");
  EXPECT_EQ(Cell(*dialog, 0, kColumnYExp)->text().toStdString(), "v(3)");
  // Add puts a row after the focused one and focuses it; Delete removes it
  // and the same column of the row now in its place gets the focus.
  Cell(*dialog, 0, kColumnXRng)->setFocus();
  dialog->OnCommand(kLimInsertRow);
  ASSERT_EQ(doc.PrimaryRowCount(), 4);
  EXPECT_EQ(doc.rows[1].yExp, "v(3)");  // a copy of the row above
  EXPECT_EQ(QApplication::focusWidget(), Cell(*dialog, 1, kColumnXRng));
  EXPECT_TRUE(dialog->GetDlgItem(kLimDeleteRow)->isEnabled());
  dialog->OnCommand(kLimDeleteRow);
  EXPECT_EQ(doc.PrimaryRowCount(), 3);
  EXPECT_EQ(QApplication::focusWidget(), Cell(*dialog, 1, kColumnXRng));
  // Closing keeps what was being typed.
  Cell(*dialog, 0, kColumnPage)->setFocus();
  Cell(*dialog, 0, kColumnPage)->setText("Out");
  CloseAnalysisLimitsDlg();
  EXPECT_EQ(doc.rows[0].page, "Out");
}

TEST_F(AnalysisLimitsDlgTest, StateCombosFollowTheDocumentAcrossReopening) {
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, 2);
  doc.OpenLimit(0);
  CAnalysisLimitsDlg* dialog = OpenLimitsDialog();
  ASSERT_NE(dialog, nullptr);
  auto* retraceRuns = dialog->GetDlgItem(kLimFirstField + 4);
  auto* states = dialog->Item<QComboBox>(kLimStateVariables);
  EXPECT_FALSE(retraceRuns->isEnabled());
  states->setCurrentIndex(3);  // Retrace
  EXPECT_TRUE(retraceRuns->isEnabled());
  states->setCurrentIndex(0);
  EXPECT_FALSE(retraceRuns->isEnabled());
  auto* save = dialog->Item<QComboBox>(kLimStateSave);
  save->setCurrentIndex(save->findText("Save V and I"));
  EXPECT_EQ(doc.stateMode, 1);
  EXPECT_EQ(doc.stateRecordKind, 1);
  CloseAnalysisLimitsDlg();
  QApplication::processEvents();
  doc.OpenLimit(0);
  ASSERT_NE(OpenLimitsDialog(), nullptr);
  EXPECT_EQ(OpenLimitsDialog()->Item<QComboBox>(kLimStateSave)->currentText().toStdString(), "Save V and I");
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsDlgTest, EnterRunsOnRunAndMovesElsewhereArrowsWrap) {
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, 3);
  doc.OpenLimit(0);
  CAnalysisLimitsDlg* dialog = Active();
  ASSERT_NE(dialog, nullptr);
  dialog->GetDlgItem(kLimRun)->setFocus();
  Key(dialog->GetDlgItem(kLimRun), Qt::Key_Return);
  EXPECT_EQ(recorder.posted, (std::vector<int>{kCmdRunPlot}));
  auto* first = dialog->Item<QLineEdit>(kLimFirstField);
  first->setFocus();
  Key(first, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), dialog->GetDlgItem(kLimFirstField + 1));
  Key(QApplication::focusWidget(), Qt::Key_Up);
  Key(QApplication::focusWidget(), Qt::Key_Up);
  // Wrapped, past RetraceRuns (off while the state variables are not retraced).
  EXPECT_EQ(QApplication::focusWidget(), dialog->GetDlgItem(kLimFirstField + 3));
  // In the grid: Up from the first row wraps to the last, Down back.
  Cell(*dialog, 0, kColumnYExp)->setFocus();
  Key(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), Cell(*dialog, 2, kColumnYExp));
  Key(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), Cell(*dialog, 0, kColumnYExp));
  Key(QApplication::focusWidget(), Qt::Key_PageUp);
  EXPECT_EQ(QApplication::focusWidget(), Cell(*dialog, 0, kColumnYExp));  // stops at the top
  EXPECT_EQ(recorder.posted.size(), 1u);
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsDlgTest, ManyRowsScrollAndTheErrorCellsShow) {
  GoldenStyleScope style;
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, 40);
  doc.rows[1].errorMarks[kColumnYExp] = 1;
  doc.rows[0].yExp = "abs(v(1)) ;the input";
  doc.rows[2].enable = 2;
  doc.rows[2].options = kRowNumericOutput;
  doc.columnWidths = {90, 24, 120, 200, 110, 110};
  doc.visibleRowCount = 4;
  doc.OpenLimit(0);
  CAnalysisLimitsDlg* dialog = Active();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->VisibleRows(), 4);
  auto* scroll = dialog->Item<QScrollBar>(kLimScrollBar);
  EXPECT_EQ(scroll->maximum(), 36);
  EXPECT_TRUE(scroll->isVisibleTo(dialog));
  EXPECT_LE(scroll->geometry().right(), dialog->width()) << dialog->width();
  EXPECT_GE(dialog->width(), dialog->MinimumWidth());
  EXPECT_EQ(Cell(*dialog, 1, kColumnYExp)->palette().color(QPalette::Base), QColor(255, 170, 170));
  EXPECT_NE(Cell(*dialog, 1, kColumnXExp)->palette().color(QPalette::Base), QColor(255, 170, 170));
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog->grab().toImage(), "analysis_limits_transient.png"));
  // Page Down in the last visible row moves by the visible rows and stops
  // at the last row.
  Cell(*dialog, 3, kColumnXRng)->setFocus();
  Key(QApplication::focusWidget(), Qt::Key_PageDown);
  EXPECT_EQ(dialog->ScrollPosition(), 4);
  for (int i = 0; i < 12; ++i) Key(QApplication::focusWidget(), Qt::Key_PageDown);
  EXPECT_EQ(dialog->ScrollPosition(), 36);
  EXPECT_EQ(QApplication::focusWidget(), Cell(*dialog, 3, kColumnXRng));
  // Header widths stay at least 12 and the neighbour gives what is taken.
  auto* header = dialog->findChild<QHeaderView*>(QString::number(kLimHeader));
  ASSERT_NE(header, nullptr);
  header->resizeSection(0, 8);
  EXPECT_EQ(doc.columnWidths[0], 90);
  EXPECT_EQ(header->sectionSize(0), 90);
  const int pair = doc.columnWidths[2] + doc.columnWidths[3];
  header->resizeSection(2, doc.columnWidths[2] + 30);
  EXPECT_EQ(doc.columnWidths[2] + doc.columnWidths[3], pair);
  EXPECT_EQ(Cell(*dialog, 0, kColumnXExp)->width(), doc.columnWidths[2]);
  // An icon click toggles the row's numeric output.
  const int y = dialog->SlotTop(0) + dialog->RowHeight() / 2;
  dialog->ClickIconStrip(QPoint(2 + 4 * 26 + 5, y));
  EXPECT_TRUE(doc.rows[36].options & kRowNumericOutput);
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsDlgTest, ACChartTypesBlankTheAxisIconsAndCells) {
  GoldenStyleScope style;
  CAnalysisLimitsDoc doc(kAnalysisAC);
  AddRows(doc, 3);
  for (int i = 0; i < 3; ++i) {
    doc.rows[static_cast<std::size_t>(i)].xExp = "F";
    doc.rows[static_cast<std::size_t>(i)].xRng = "FMAX,FMIN";
    SetPlotRowGroup(&doc.rows[static_cast<std::size_t>(i)], i + 1);
    doc.rows[static_cast<std::size_t>(i)].chartType = i;
  }
  doc.columnWidths = {90, 24, 120, 200, 110, 110};
  doc.visibleRowCount = 3;
  doc.OpenLimit(0);
  CAnalysisLimitsDlg* dialog = OpenLimitsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dynamic_cast<CACLimitsDlg*>(dialog), nullptr);
  EXPECT_TRUE(Cell(*dialog, 0, kColumnXExp)->isEnabled());
  EXPECT_FALSE(Cell(*dialog, 1, kColumnXExp)->isEnabled());  // polar
  EXPECT_FALSE(Cell(*dialog, 1, kColumnXRng)->isEnabled());
  EXPECT_TRUE(Cell(*dialog, 1, kColumnYRng)->isEnabled());
  EXPECT_FALSE(Cell(*dialog, 2, kColumnYRng)->isEnabled());  // Smith chart
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog->grab().toImage(), "analysis_limits_ac.png"));
  // The item above the scroll bar fits the columns to their texts: none
  // narrower than its header, the Y expression filling the least width.
  doc.rows[0].yExp = "longer_expression(v(1))";
  dialog->FillLimitsDialog(false);
  auto* header = dialog->findChild<QHeaderView*>(QString::number(kLimHeader));
  ASSERT_NE(header, nullptr);
  emit header->sectionClicked(6);
  const QFontMetrics metrics(Cell(*dialog, 0, kColumnYExp)->font());
  EXPECT_GE(doc.columnWidths[kColumnYExp], metrics.horizontalAdvance(QString::fromStdString(doc.rows[0].yExp)));
  EXPECT_GE(doc.columnWidths[kColumnXExp], metrics.horizontalAdvance("X ExpressionX"));
  EXPECT_GE(dialog->width(), dialog->MinimumWidth());
  // The chart-type icon cycles the row's chart: Smith back to rectangular.
  dialog->ClickIconStrip(QPoint(2 + 5 * 26 + 5, dialog->SlotTop(2) + dialog->RowHeight() / 2));
  EXPECT_EQ(doc.rows[2].chartType, 0);
  EXPECT_TRUE(Cell(*dialog, 2, kColumnYRng)->isEnabled());
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsDlgTest, ProbeModeOpensOnlyWhenAskedAndHasNoGrid) {
  struct ProbeDoc : CAnalysisLimitsDoc {
    using CAnalysisLimitsDoc::CAnalysisLimitsDoc;
    int updates = 0;
    void UpdateProbeData() override { ++updates; }
  } doc(kAnalysisTransient);
  AddRows(doc, 2);
  doc.GetLimitFields();
  doc.SetDefaultLimits(false, false, false);
  doc.probeMode = 1;
  doc.OpenLimit(0);  // nothing left to fill: no dialog
  EXPECT_EQ(OpenLimitsDialog(), nullptr);
  doc.OpenLimit(1);
  CAnalysisLimitsDlg* dialog = OpenLimitsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetDlgItem(kLimHeader), nullptr);
  EXPECT_EQ(dialog->GetDlgItem(kLimScrollBar), nullptr);
  EXPECT_EQ(dialog->GetDlgItem(kLimStateSave), nullptr);
  EXPECT_EQ(dialog->GetDlgItem(kLimStore), nullptr);
  EXPECT_NE(dialog->GetDlgItem(kLimFirstField), nullptr);
  CloseAnalysisLimitsDlg();  // nothing edited: the probe data stay
  EXPECT_EQ(doc.updates, 0);
  QApplication::processEvents();
  doc.OpenLimit(1);
  dialog = Active();
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->Item<QLineEdit>(kLimFirstField);
  field->setFocus();
  field->setText("3u");
  CloseAnalysisLimitsDlg();  // the edit is kept and the probe data follow it
  EXPECT_EQ(doc.limitStrings[0], "3u");
  EXPECT_EQ(doc.updates, 1);
}

TEST_F(AnalysisLimitsDlgTest, ColourMenuHasEightSwatchesAColumnAndColoursTheRow) {
  QMenu menu;
  BuildColorMenu(menu, kCmdFirstColour);
  auto buttons = menu.findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), kColourCount);
  auto* layout = buttons[0]->parentWidget()->findChild<QGridLayout*>();
  ASSERT_NE(layout, nullptr);
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  layout->getItemPosition(layout->indexOf(buttons[8]), &row, &column, &rowSpan, &columnSpan);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 1);
  int chosen = 0;
  QObject::connect(&menu, &QMenu::triggered, [&chosen](QAction* a) { chosen = a->data().toInt(); });
  buttons[13]->click();
  EXPECT_EQ(chosen, kCmdFirstColour + 13);

  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, 2);
  doc.OpenLimit(0);
  CAnalysisLimitsDlg* dialog = OpenLimitsDialog();
  ASSERT_NE(dialog, nullptr);
  // The colour cell of row 1 opens the popup; swatch 13 is clicked in it.
  QTimer::singleShot(0, [] {
    if (QWidget* popup = QApplication::activePopupWidget())
      if (auto* swatch = popup->findChild<QToolButton*>(QString::number(kCmdFirstColour + 13))) swatch->click();
  });
  QTimer::singleShot(500, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();  // never hang
  });
  dialog->ClickIconStrip(QPoint(2 + 3 * 26 + 5, dialog->SlotTop(1) + dialog->RowHeight() / 2));
  EXPECT_EQ(doc.rows[1].style.lineColor, PaletteColor(13));
  EXPECT_EQ(doc.rows[1].style.textColor, PaletteColor(13));
  // Resizing keeps whole rows, at most the rows there are.
  EXPECT_EQ(dialog->maximumHeight(), dialog->NonGridHeight() + 2 * (dialog->RowHeight() + 2));
  CloseAnalysisLimitsDlg();
}

}  // namespace
}  // namespace orvx
