// The worst-case dialog offscreen: EVA and EVAO exclude each other,
// Estimate needs SENS and RSS, the output list keeps one empty last line,
// Calc and Close are ignored while a calculation runs, the input list
// shows "NA" for rows outside the table, and Close stores the table and
// writes the ".sens" line in operating-point mode.
#include "desktop/windows/tools/worst_case_dlg.h"

#include "desktop/windows/tools/worst_case_command.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QTableWidget>
#include "core/commands/command_ids.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/bars/prompt_text.h"
#include "shell/bars/status_panes.h"

namespace orvx {
namespace {

class WorstCaseDlgTest : public QtAppTest {
 protected:
  WorstCaseDlgTest() {
    settings.outputs = {"V(2)", "I(R1)"};
    for (const char* name : {"R1", "R2"}) {
      WorstCaseRow row;
      row.partName = row.displayName = name;
      row.nominalText = "1K";
      row.rawToleranceText = std::string("LOT") + kToleranceValueMark + "1%";
      inputs.rows.push_back(row);
    }
    inputs.table.AddInput("R1");
    inputs.table.AddColumn();
    inputs.table.columns[0].name = "Aging";
    inputs.table.columns[0].cells[0].Neg().text = "2%";
  }
  std::vector<std::string> Items(CWorstCaseAnalysisDlg& dialog) {
    std::vector<std::string> items;
    for (int i = 0; i < dialog.Outputs()->count(); ++i)
      items.push_back(dialog.Outputs()->item(i)->text().toStdString());
    return items;
  }
  WorstCaseSettings settings;
  WorstCaseInputs inputs;
};

TEST_F(WorstCaseDlgTest, MethodBoxesAndTheirDependentControls) {
  CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, true);
  dialog.Initialize();
  auto* eva = dialog.Item<QCheckBox>(kWcDoEvaBox);
  auto* evao = dialog.Item<QCheckBox>(kWcDoEvaoBox);
  ASSERT_TRUE(eva->isChecked());
  evao->click();
  EXPECT_TRUE(evao->isChecked());
  EXPECT_FALSE(eva->isChecked());
  eva->click();
  EXPECT_TRUE(eva->isChecked());
  EXPECT_FALSE(evao->isChecked());

  QWidget* estimate = dialog.GetDlgItem(kWcEstimateBox);
  EXPECT_TRUE(estimate->isEnabled());
  dialog.Item<QCheckBox>(kWcDoRssBox)->click();
  EXPECT_FALSE(estimate->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(kWcPrintRssBox)->isEnabled());
  dialog.Item<QCheckBox>(kWcDoRssBox)->click();
  dialog.Item<QCheckBox>(kWcDoSensBox)->click();
  EXPECT_FALSE(estimate->isEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(kWcUpdatePlotBox)->isEnabled());

  CWorstCaseAnalysisDlg op(nullptr, settings, inputs, false);
  op.Initialize();
  EXPECT_FALSE(op.GetDlgItem(kWcUpdatePlotBox)->isEnabled());
}

TEST_F(WorstCaseDlgTest, OutputListKeepsOneEmptyLastLine) {
  CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, true);
  dialog.Initialize();
  EXPECT_EQ(Items(dialog), (std::vector<std::string>{"V(2)", "I(R1)", ""}));
  dialog.SetClickedOutput(2);
  dialog.OnCommand(kWcDeleteOutput);  // the empty last line stays
  EXPECT_EQ(Items(dialog).size(), 3u);
  for (int item : {1, 0}) {
    dialog.SetClickedOutput(item);
    dialog.OnCommand(kWcDeleteOutput);
  }
  EXPECT_EQ(Items(dialog), std::vector<std::string>{""});
  dialog.Outputs()->item(0)->setText("  V(3) ");
  EXPECT_EQ(Items(dialog).size(), 2u) << "typing into the last line adds a new one";
  dialog.OutputsFromList();
  EXPECT_EQ(settings.outputs, std::vector<std::string>{"V(3)"});
}

TEST_F(WorstCaseDlgTest, ContextMenuFillsTheClickedOutput) {
  WorstCaseDialogHooks hooks;
  hooks.performanceFunction = [](const std::string& text) { return "Peak_Y(" + text + ",1,1)"; };
  hooks.listedExpressions = [] { return std::vector<std::string>{"V(OUT)", "I(RL)"}; };
  CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, true, hooks);
  dialog.Initialize();
  const auto menu = dialog.OutputMenu(0);
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(menu[0].text, "Delete V(2)");
  EXPECT_EQ(menu[1].id, kWcGetOutput);
  EXPECT_EQ(menu[3].id, kWcListedOutput + 1);
  EXPECT_EQ(dialog.OutputMenu(2).front().id, kWcGetOutput) << "the empty last line cannot be deleted";
  dialog.SetClickedOutput(0);
  dialog.OnCommand(kWcGetOutput);
  dialog.SetClickedOutput(2);
  dialog.OnCommand(kWcListedOutput + 1);
  EXPECT_EQ(Items(dialog), (std::vector<std::string>{"Peak_Y(V(2),1,1)", "I(R1)", "I(RL)", ""}));
}

TEST_F(WorstCaseDlgTest, CalcAndCloseWhileBusyAreIgnored) {
  int calculations = 0, stored = 0;
  std::string sens;
  WorstCaseDialogHooks hooks;
  CWorstCaseAnalysisDlg* self = nullptr;
  hooks.calculate = [&] {
    ++calculations;
    EXPECT_TRUE(self->Busy());
    EXPECT_FALSE(self->GetDlgItem(kWcCalcButton)->isEnabled());
    self->OnCommand(kWcCalcButton);
    self->OnCommand(kWcCloseButton);
  };
  hooks.storeTable = [&](const ToleranceTable&) { ++stored; };
  hooks.writeSensLine = [&](const std::string& line) { sens = line; };
  CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, false, hooks);
  self = &dialog;
  dialog.Initialize();
  dialog.Item<QCheckBox>(kWcDoMcaBox)->setChecked(false);
  dialog.OnCommand(kCmdRunPlot);
  EXPECT_EQ(calculations, 1);
  EXPECT_EQ(stored, 0);
  EXPECT_FALSE(settings.Flag(kWcDoMca)) << "the controls went into the settings first";
  EXPECT_TRUE(dialog.GetDlgItem(kWcCalcButton)->isEnabled());
  dialog.OnCommand(kWcCloseButton);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(sens, ".sens V(2) I(R1)");
  EXPECT_EQ(dialog.result(), kWcCloseButton);
}

TEST_F(WorstCaseDlgTest, HoverShowsTheControlsPromptUnlessBusy) {
  WorstCaseDialogHooks hooks;
  CWorstCaseAnalysisDlg* self = nullptr;
  std::string duringRun;
  hooks.calculate = [&] {
    self->ShowStatusText("Run EVA Low");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(self->GetDlgItem(kWcHelpButton), &enter);
    duringRun = self->StatusText();
  };
  CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, false, hooks);
  self = &dialog;
  dialog.Initialize();
  char prompt[300];
  PromptTextForId(prompt, sizeof prompt, kWcHelpButton);
  ASSERT_NE(std::string(prompt), "");
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(dialog.GetDlgItem(kWcHelpButton), &enter);
  EXPECT_EQ(dialog.StatusText(), FirstLine(prompt));
  dialog.OnCommand(kWcCalcButton);
  EXPECT_EQ(duringRun, "Run EVA Low") << "a run's status text stays while it runs";
}

TEST_F(WorstCaseDlgTest, InputListShowsTableCellsOrNA) {
  CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, true);
  dialog.Initialize();
  QTableWidget* list = dialog.InputList();
  ASSERT_EQ(list->rowCount(), 2);
  ASSERT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->item(0, 2)->text().toStdString(), "LOT=1%");
  EXPECT_EQ(list->item(0, 3)->text().toStdString(), "2%,0,0");
  EXPECT_EQ(list->item(1, 3)->text().toStdString(), "NA");
  EXPECT_EQ(list->horizontalHeaderItem(3)->text().toStdString(), "Aging");
}

TEST_F(WorstCaseDlgTest, CancelPutsTheSettingsBack) {
  const int result = RunWorstCaseDialog(settings, [this] {
    CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, true);
    dialog.Initialize();
    dialog.Item<QCheckBox>(kWcDoSensBox)->setChecked(false);
    dialog.TakeControlValues();
    EXPECT_FALSE(settings.Flag(kWcDoSens));
    dialog.reject();
    return dialog.result();
  });
  EXPECT_EQ(result, kIdCancel);
  EXPECT_TRUE(settings.Flag(kWcDoSens));
  EXPECT_FALSE(settings.Flag(kWcInUse)) << "the whole block as it was";
  RunWorstCaseDialog(settings, [] { return kWcCloseButton; });
  EXPECT_TRUE(settings.Flag(kWcInUse));
}

TEST(WorstCaseCommands, EnableRule) {
  WorstCaseCommandState analysis;
  analysis.dynamicRunShown = true;
  analysis.analysisKind = 1;
  analysis.documentExists = true;
  WorstCaseCommandState schematic;
  schematic.topHasContext = true;
  schematic.topIsSchematicWithItems = true;
  const struct {
    WorstCaseCommandState state;
    bool batch;
    bool ofAnalysis, open;
  } cases[] = {
      {analysis, false, true, true},
      {analysis, true, true, false},  // batch: only the analysis command
      {schematic, false, false, true},
      {schematic, true, false, false},
  };
  for (const auto& c : cases) {
    WorstCaseCommandState s = c.state;
    s.batchMode = c.batch;
    EXPECT_EQ(WorstCaseCommandEnabled(kCmdWorstCaseOfAnalysis, s), c.ofAnalysis);
    EXPECT_EQ(WorstCaseCommandEnabled(kCmdWorstCaseAnalysis, s), c.open);
  }
  WorstCaseCommandState busy = analysis;
  busy.plotRunFlags = true;
  EXPECT_FALSE(WorstCaseCommandEnabled(kCmdWorstCaseOfAnalysis, busy));
  WorstCaseCommandState empty = schematic;
  empty.topIsSchematicWithItems = false;
  EXPECT_FALSE(WorstCaseCommandEnabled(kCmdWorstCaseAnalysis, empty));
  empty.dynamicRunFlag = true;
  EXPECT_TRUE(WorstCaseCommandEnabled(kCmdWorstCaseAnalysis, empty));
}

TEST_F(WorstCaseDlgTest, TiledReportTakesTheLeftHalf) {
  QMdiArea client;
  client.resize(801, 500);
  QMdiSubWindow* other = client.addSubWindow(new QWidget);
  QMdiSubWindow* report = client.addSubWindow(new QWidget);
  client.show();
  other->showMaximized();
  report->showMinimized();
  TileReportBeside(&client, report, other);
  const QRect area = client.viewport()->rect();
  EXPECT_FALSE(report->isMinimized() || other->isMaximized());
  EXPECT_EQ(report->geometry(), QRect(0, 0, area.width() / 2, area.height()));
  EXPECT_EQ(other->geometry(), QRect(area.width() / 2, 0, area.width() - area.width() / 2, area.height()));
  // Without the other window the report still takes its half.
  TileReportBeside(&client, report, nullptr);
  EXPECT_EQ(report->geometry().width(), area.width() / 2);
}

TEST_F(WorstCaseDlgTest, ListsGrowWithTheFrame) {
  CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, true);
  dialog.show();
  QApplication::processEvents();
  const QRect list = dialog.InputList()->geometry();
  const QRect calc = dialog.GetDlgItem(kWcCalcButton)->geometry();
  const QRect sort = dialog.GetDlgItem(kWcSortList)->geometry();
  dialog.resize(dialog.width() + 100, dialog.height() + 60);
  QApplication::processEvents();
  EXPECT_EQ(dialog.InputList()->width(), list.width() + 100);
  EXPECT_EQ(dialog.InputList()->height(), list.height() + 60);
  EXPECT_EQ(dialog.GetDlgItem(kWcCalcButton)->y(), calc.y() + 60);
  EXPECT_EQ(dialog.GetDlgItem(kWcSortList)->x(), sort.x() + 100);
}

TEST_F(WorstCaseDlgTest, LooksAsBefore) {
  GoldenStyleScope style;
  CWorstCaseAnalysisDlg dialog(nullptr, settings, inputs, true);
  dialog.Initialize();
  dialog.ShowCaseText("Case 3 of 10");
  QImage image(dialog.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  dialog.render(&image);
  EXPECT_TRUE(MatchesGolden(image, "worst_case_dialog.png"));
}

}  // namespace
}  // namespace orvx
