// The Optimize dialog offscreen over a stand-in analysis: the divider
// 2 V * x / (1k + x), whose output equals 1 V at x = 1k. The tables' row
// limits and refill, goal kinds that never mix Equates with the others,
// a run from the Optimize button to the hand value, the compact layout
// while a run with Minimize Plot is under way, the settings dialog's
// defaults and its write-back on OK only, the constraints dialog, and the
// Optimize command's enable rule.
#include "desktop/windows/tools/optimize_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <cstdlib>
#include <functional>

#include "core/numbers/evaluate_text.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "tools/optimizer/methods/optimizer_methods.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/desktop_dialog_host.h"
#include "desktop/windows/tools/optimize_import_dlg.h"
#include "desktop/windows/analysis/performance_function_sheet.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {
namespace {

// One parameter x (row 0, present value 3k), the divider's output as
// every goal's value.
class DividerHost : public OptimizerHost {
 public:
  int AnalysisKind() override { return 0; }
  int RunAnalysis() override {
    ++runs;
    if (onRun) onRun();
    output = 2 * x / (1000 + x);
    return 0;
  }
  void SetReference(int, const std::string&, bool) override {}
  int BindReference(int) override { return 0; }
  bool ReferenceBound(int row) override { return row == 0; }
  double PresentValue(int row) override { return row == 0 ? 3000 : 0; }
  void SetReferenceValue(int row, const std::string& text) override {
    if (row == 0) x = EvaluateTextDefault(text.c_str(), nullptr);
  }
  int EvaluateText(const std::string& text, double& value, std::string& errorText) override {
    std::string error;
    value = EvaluateTextDefault(text.c_str(), &error);
    errorText = error;
    return error.empty() ? 0 : 1;
  }
  int CompileGoal(int, const std::string&) override { return 0; }
  int EvaluateGoal(int, int, std::complex<double>& value) override {
    value = output;
    return 0;
  }
  bool GoalLevelPoint(int, double&) override { return false; }
  int CompileConstraint(int, const std::string&) override { return 0; }
  int EvaluateConstraint(int, std::complex<double>& value) override {
    value = 0;
    return 0;
  }
  bool StopFlag() override { return stop; }
  void SetStopFlag(bool on) override { stop = on; }
  // Branches by temperature index; index 9 matches none.
  bool HasBranches() override { return branches; }
  int FindBranch(const PlotRowExtra& selection) override {
    return selection.temperature == 9 ? -1 : selection.temperature;
  }

  bool branches = false;
  double x = 3000, output = 0;
  int runs = 0;
  bool stop = false;
  std::function<void()> onRun;
};

class OptimizeDlgTest : public QtAppTest {
 protected:
  OptimizeDlgTest() {
    document.numberFormat = "5";
    document.problem.settings.SetDefaults(0, 1);
    document.problem.settings.methods.Clear();
    document.problem.settings.methods.Append(kMethodPowell);
  }
  // x between 100 and 10k, the output equal to 1.
  void SetDividerProblem() {
    ValueChange& p = document.problem.params[0];
    p.Target = "RL";
    p.LowText = "100";
    p.HighText = "10k";
    GoalRow& g = document.problem.goals[0];
    g.kind = kGoalEquates;
    g.function = "V(OUT)";
    g.to = "1";
  }
  static void Click(COptimizeDlg& dialog, int id) {
    auto* button = dialog.Item<QPushButton>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  static void ChooseKind(COptimizeDlg& dialog, int slot, int kind) {
    auto* list = dialog.Item<QComboBox>(kOptGoalKind + slot);
    list->setCurrentIndex(kind);
    emit list->activated(kind);
  }
  static QImage Picture(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
  }
  OptimizeDocument document;
  DividerHost host;
};

TEST_F(OptimizeDlgTest, ARunFromTheOptimizeButtonFindsTheHandValue) {
  SetDividerProblem();
  COptimizeDlg dialog(nullptr, document, host);
  dialog.Initialize();
  EXPECT_TRUE(dialog.GetDlgItem(kOptOptimize)->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(kOptApply)->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(kOptStop)->isEnabled());
  // The defaults came from the present value and the range factor.
  EXPECT_EQ(dialog.Item<QLineEdit>(kOptInitialEdit)->text().toStdString(), "3K");
  Click(dialog, kOptOptimize);
  EXPECT_GT(host.runs, 3);
  EXPECT_TRUE(dialog.Succeeded());
  EXPECT_TRUE(dialog.GetDlgItem(kOptApply)->isEnabled());
  const double best =
      EvaluateTextDefault(dialog.Item<QLineEdit>(kOptValueCell)->text().toStdString().c_str(), nullptr);
  EXPECT_NEAR(best, 1000, 1);
  EXPECT_NEAR(document.problem.goals[0].best, 1, 1e-3);
}

TEST_F(OptimizeDlgTest, TheTablesKeepBetweenFourAndFiftyParameterRows) {
  COptimizeDlg dialog(nullptr, document, host);
  dialog.Initialize();
  ASSERT_EQ(document.problem.ParamCount(), 4);
  for (int i = 0; i < 60; ++i) Click(dialog, kOptInsertParam + 3);
  EXPECT_EQ(document.problem.ParamCount(), kMaxParamRows);
  // The last visible row's insert scrolled the table down a row each time.
  EXPECT_EQ(dialog.ParamTop(), kMaxParamRows - kOptimizeVisibleRows);
  for (int i = 0; i < 60; ++i) Click(dialog, kOptDeleteParam);
  EXPECT_EQ(document.problem.ParamCount(), 4);
  EXPECT_EQ(dialog.ParamTop(), 0);
  // Goals: delete refills to four None goals, insert copies the goal
  // without its target.
  SetDividerProblem();
  dialog.OnCommand(kOptClearGoals);
  EXPECT_EQ(document.problem.GoalCount(), 4);
  EXPECT_FALSE(dialog.GetDlgItem(kOptOptimize)->isEnabled());  // every goal None
  ChooseKind(dialog, 0, kGoalEquates);
  dialog.Item<QLineEdit>(kOptGoalFunction)->setText("V(OUT)");
  emit dialog.Item<QLineEdit>(kOptGoalFunction)->textEdited("V(OUT)");
  Click(dialog, kOptInsertGoal);
  ASSERT_EQ(document.problem.GoalCount(), 5);
  EXPECT_EQ(document.problem.goals[1].function, "V(OUT)");
  EXPECT_EQ(document.problem.goals[1].kind, kGoalEquates);
  EXPECT_TRUE(document.problem.goals[1].to.empty());
  for (int i = 0; i < 6; ++i) Click(dialog, kOptDeleteGoal);
  EXPECT_EQ(document.problem.GoalCount(), 4);
}

TEST_F(OptimizeDlgTest, EquatesNeverMixesWithTheOtherKinds) {
  COptimizeDlg dialog(nullptr, document, host);
  dialog.Initialize();
  ChooseKind(dialog, 0, kGoalMinimizes);
  ChooseKind(dialog, 1, kGoalMinimizes);
  EXPECT_EQ(document.problem.goals[2].kind, kGoalNone);
  ChooseKind(dialog, 2, kGoalEquates);
  for (int g : {0, 1, 2}) EXPECT_EQ(document.problem.goals[g].kind, kGoalEquates) << g;
  EXPECT_EQ(document.problem.goals[3].kind, kGoalNone);
  EXPECT_TRUE(dialog.GetDlgItem(kOptGoalTo + 1)->isEnabled());
  ChooseKind(dialog, 1, kGoalMaximizes);
  for (int g : {0, 1, 2}) EXPECT_EQ(document.problem.goals[g].kind, kGoalMaximizes) << g;
  EXPECT_FALSE(dialog.GetDlgItem(kOptGoalTo + 1)->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(kOptGoalFunction + 3)->isEnabled());  // a None goal
}

TEST_F(OptimizeDlgTest, DownInTheLastRowWrapsToTheFirst) {
  for (int i = 0; i < 6; ++i) document.problem.InsertParamRow(4);
  COptimizeDlg dialog(nullptr, document, host);
  dialog.Initialize();
  dialog.ScrollTo(kOptParamScroll, 99);
  ASSERT_EQ(dialog.ParamTop(), 6);
  QLineEdit* last = dialog.Item<QLineEdit>(kOptHighEdit + 3);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(last, &down);
  EXPECT_EQ(dialog.ParamTop(), 0);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(dialog.Item<QLineEdit>(kOptHighEdit), &up);
  EXPECT_EQ(dialog.ParamTop(), 6);
}

TEST_F(OptimizeDlgTest, LooksAsBeforeAndCompactWhileRunningWithMinimizePlot) {
  GoldenStyleScope style;
  SetDividerProblem();
  COptimizeDlg dialog(nullptr, document, host);
  dialog.Initialize();
  Click(dialog, kOptOptimize);
  EXPECT_TRUE(MatchesGolden(Picture(dialog), "optimize_dialog.png"));

  dialog.Item<QCheckBox>(kOptMinimizePlot)->click();
  QImage compact;
  bool compactSeen = false, lowHidden = false;
  host.onRun = [&] {
    if (compactSeen) return;
    compactSeen = dialog.Compact();
    lowHidden = dialog.GetDlgItem(kOptLowEdit)->isHidden();
    compact = Picture(dialog);
  };
  const int fullWidth = dialog.width();
  Click(dialog, kOptOptimize);
  EXPECT_TRUE(compactSeen);
  EXPECT_TRUE(lowHidden);
  EXPECT_LT(compact.width(), fullWidth);
  EXPECT_TRUE(MatchesGolden(compact, "optimize_dialog_compact.png"));
  // Back to the full layout when the run ends.
  EXPECT_FALSE(dialog.Compact());
  EXPECT_EQ(dialog.width(), fullWidth);
  EXPECT_FALSE(dialog.GetDlgItem(kOptLowEdit)->isHidden());
  // Lower as well, and the edge with less room in the work area beside it
  // stays: the bottom with more room above, the top with more below.
  ScreenRect area;
  ASSERT_TRUE(GetWorkArea(&dialog, &area));
  for (const bool nearBottom : {true, false}) {
    dialog.move(area.left, nearBottom ? area.bottom - dialog.frameGeometry().height() : area.top);
    const QRect full = dialog.geometry();
    QRect during;
    compactSeen = false;
    host.onRun = [&] {
      if (compactSeen) return;
      compactSeen = dialog.Compact();
      during = dialog.geometry();
    };
    Click(dialog, kOptOptimize);
    ASSERT_TRUE(compactSeen);
    EXPECT_LT(during.height(), full.height());
    if (nearBottom)
      EXPECT_EQ(during.bottom(), full.bottom());
    else
      EXPECT_EQ(during.top(), full.top());
    EXPECT_EQ(dialog.geometry(), full);  // and back when the run ends
  }
}

TEST_F(OptimizeDlgTest, TheBlueCellsAreTheResultCells) {
  for (int id : {18921, 18924, 18933, 18940, 18943, 18944, 18970, 18973, 18938, 18974, 18849})
    EXPECT_TRUE(OptimizerBlueCell(id)) << id;
  for (int id : {18925, 18929, 18932, 18937, 18939, 18948, 18956, 18964, 18969, 18920, 18975})
    EXPECT_FALSE(OptimizerBlueCell(id)) << id;
}

// With stepping, each goal's label names the branch its selection
// matches; the tool tips of its button and label say the same, cut to 79
// characters. An expression edit shows the label when it loses the focus.
TEST_F(OptimizeDlgTest, BranchLabelsAndToolTipsNameTheGoalsBranch) {
  host.branches = true;
  SetDividerProblem();
  document.problem.goals[1].kind = kGoalEquates;  // no expression yet
  document.problem.goals[2].kind = kGoalEquates;
  document.problem.goals[2].function = "V(IN)";
  document.problem.goals[2].branch.temperature = 9;  // matches no branch
  document.problem.goals[0].branch.temperature = 1;
  OptimizeDialogHooks hooks;
  hooks.branchName = [](int branch) {
    return branch == 1 ? std::string(100, 'T') : "Temperature=" + std::to_string(27 + branch);
  };
  COptimizeDlg dialog(nullptr, document, host, hooks);
  dialog.Initialize();
  const auto label = [&](int slot) {
    return dialog.Item<QLabel>(kOptGoalBranchLabel + slot)->text().toStdString();
  };
  EXPECT_TRUE(dialog.HasBranches());
  EXPECT_FALSE(dialog.GetDlgItem(kOptGoalBranchLabel)->isHidden());
  EXPECT_EQ(label(0), std::string(100, 'T'));
  EXPECT_EQ(dialog.BranchToolTip(kOptGoalBranch), std::string(79, 'T'));
  EXPECT_EQ(dialog.BranchToolTip(kOptGoalBranchLabel), std::string(79, 'T'));
  EXPECT_EQ(label(1), "");  // no expression
  EXPECT_EQ(label(2), "");  // no branch matches
  EXPECT_EQ(dialog.BranchToolTip(kOptGoalBranchLabel + 2), "");
  EXPECT_EQ(label(3), "");  // None
  // An expression typed into goal 2, then the focus leaves it.
  dialog.show();
  QLineEdit* function = dialog.Item<QLineEdit>(kOptGoalFunction + 1);
  function->setFocus();
  function->setText("V(OUT)*2");
  emit function->textEdited(function->text());
  EXPECT_EQ(label(1), "");
  dialog.Item<QLineEdit>(kOptGoalTo + 1)->setFocus();
  emit function->editingFinished();
  EXPECT_EQ(label(1), "Temperature=27");
  EXPECT_EQ(dialog.BranchToolTip(kOptGoalBranch + 1), "Temperature=27");
  // Without stepping the labels and buttons go and have no tips.
  host.branches = false;
  COptimizeDlg plain(nullptr, document, host, hooks);
  plain.Initialize();
  EXPECT_TRUE(plain.GetDlgItem(kOptGoalBranchLabel)->isHidden());
  EXPECT_TRUE(plain.GetDlgItem(kOptGoalBranch)->isHidden());
  EXPECT_TRUE(plain.GetDlgItem(18851)->isHidden());
  EXPECT_EQ(plain.BranchToolTip(kOptGoalBranch), "");
  // Dynamic AC: its own template and title, and no branches to choose.
  host.branches = true;
  hooks.dynamicMode = hooks.dynamicAc = true;
  COptimizeDlg dynamic(nullptr, document, host, hooks);
  dynamic.Initialize();
  EXPECT_EQ(dynamic.TemplateId(), kOptimizeDynamicDialog);
  EXPECT_EQ(dynamic.windowTitle().toStdString(), "Dynamic AC Optimize");
  EXPECT_FALSE(dynamic.HasBranches());
  EXPECT_TRUE(dynamic.GetDlgItem(kOptGoalBranchLabel)->isHidden());
}

// With the main window's status bar on, the hint line runs along the
// dialog's bottom right under the buttons, and the mouse over a cell of any
// row shows its column's prompt.
TEST_F(OptimizeDlgTest, TheHintLineShowsTheColumnsPrompt) {
  struct StatusBarOn {
    bool saved = Settings().statusBarShown;
    StatusBarOn() { Settings().statusBarShown = true; }
    ~StatusBarOn() { Settings().statusBarShown = saved; }
  } statusBarOn;
  COptimizeDlg without(nullptr, document, host);
  without.Initialize();
  DesktopDialogHost dialogHost;
  SetDialogHost(&dialogHost);
  COptimizeDlg dialog(nullptr, document, host);
  dialog.Initialize();
  dialog.show();
  QApplication::processEvents();
  ASSERT_NE(dialog.HintBar(), nullptr);
  auto* bar = dynamic_cast<CStatusBar2*>(dialog.HintBar()->Window());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->geometry().bottom(), dialog.height() - 1);
  // The dialog grew by the line's height once, not twice.
  EXPECT_EQ(bar->geometry().top(), without.height());
  EXPECT_GT(bar->geometry().top(), dialog.GetDlgItem(kOptClose)->geometry().bottom());
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(dialog.GetDlgItem(kOptTrialCell + 2), &enter);
  EXPECT_EQ(bar->PaneText(0), "The value being tried.");
  // A disabled expression edit (a None goal) answers through the dialog.
  QWidget* disabled = dialog.GetDlgItem(kOptGoalFunction + 3);
  ASSERT_FALSE(disabled->isEnabled());
  QMouseEvent move(QEvent::MouseMove, QPointF(disabled->geometry().center()),
                   QPointF(dialog.mapToGlobal(disabled->geometry().center())), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&dialog, &move);
  EXPECT_EQ(bar->PaneText(0), "The expression the goal measures on the analysis results.");
  dialog.close();
  SetDialogHost(nullptr);
}

TEST_F(OptimizeDlgTest, EveryRowOfAColumnHintsAsItsFirstRow) {
  const struct {
    int id, hint;
  } cases[] = {{18845, 18845}, {18848, 18845}, {18903, 18901}, {18908, 18905}, {18912, 18909},
               {18916, 18913}, {18920, 18917}, {18924, 18921}, {18943, 18940}, {18980, 18977},
               {18984, 18981}, {18928, 18925}, {18932, 18929}, {18936, 18933}, {18947, 18944},
               {18951, 18948}, {18959, 18956}, {18963, 18960}, {18967, 18964}, {18973, 18970},
               {18990, 18987}, {18994, 18991}, {18974, 18974}, {18850, 18850}};
  for (const auto& c : cases) EXPECT_EQ(OptimizerColumnHintId(c.id), c.hint) << c.id;
}

TEST_F(OptimizeDlgTest, SettingsDefaultsAndWriteBackOnOkOnly) {
  OptimizerSettings settings(0);
  settings.SetDefaults(1, 1);
  {
    COptimizerSettingsDlg dialog(nullptr, settings, "Circuit", false, true);
    dialog.Initialize();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Optimizer Settings: Circuit");
    dialog.OnCommand(1348);  // Defaults without Levenberg-Marquardt
    ASSERT_EQ(dialog.Sequence()->count(), 3);
    EXPECT_EQ(dialog.Sequence()->item(2)->text().toStdString(), "Differential Evolution");
    dialog.reject();
  }
  EXPECT_EQ(settings.methods.Count(), 4);  // Cancel kept the original list
  {
    COptimizerSettingsDlg dialog(nullptr, settings, "", true, true);
    dialog.Initialize();
    dialog.Sequence()->setCurrentRow(3);
    dialog.OnCommand(19925);  // the last entry deleted: the new last selected
    EXPECT_EQ(dialog.Sequence()->currentRow(), 2);
    dialog.Sequence()->setCurrentRow(0);
    dialog.OnCommand(19926);  // Powell moved down
    EXPECT_EQ(dialog.Sequence()->item(1)->text().toStdString(), "Powell");
    dialog.findChild<QLineEdit*>("19909")->setText(".5");
    dialog.accept();
  }
  ASSERT_EQ(settings.methods.Count(), 3);
  EXPECT_EQ(settings.methods[0].method, kMethodHooke);
  EXPECT_EQ(settings.methods[1].method, kMethodPowell);
  EXPECT_EQ(settings.hookeRhoText, ".5");
  // Reopened, the entry selected at closing is selected again.
  COptimizerSettingsDlg again(nullptr, settings, "", true, true);
  again.Initialize();
  EXPECT_EQ(again.Sequence()->currentRow(), 1);
}

TEST_F(OptimizeDlgTest, TheConstraintsDialogStoresOnOk) {
  document.problem.constraints[1] = "RL>10";
  COptimizeConstraintsDlg dialog(nullptr, document.problem);
  dialog.Initialize();
  auto* second = dialog.Item<QLineEdit>(18953);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text().toStdString(), "RL>10");
  dialog.Item<QLineEdit>(18955)->setText("RL<5k");
  dialog.accept();
  EXPECT_EQ(document.problem.constraints[3], "RL<5k");
  EXPECT_EQ(document.problem.constraints[1], "RL>10");
}

// A measured curve in a CSV file: its header lists the curves, OK makes
// one Equates goal per point with the point's texts as written.
TEST_F(OptimizeDlgTest, TheImportMakesOneEquatesGoalPerPoint) {
  testing::ScratchFolder dir;
  const std::string file = dir.Write("measured.csv", "F,DB(V(OUT))\n100,-0.04\n1k,-3.01\n10k,-20.04\n");
  COptimizeImportDlg dialog(nullptr, document.problem, nullptr, nullptr);
  dialog.Initialize();
  dialog.Item<QLineEdit>(kImportFileEdit)->setText(QString::fromStdString(file));
  ASSERT_EQ(dialog.Curves()->count(), 2);
  EXPECT_EQ(dialog.Curves()->itemText(1).toStdString(), "DB(V(OUT))");
  dialog.Curves()->setCurrentIndex(1);
  dialog.accept();
  ASSERT_EQ(document.problem.GoalCount(), 4);
  const GoalRow& second = document.problem.goals[1];
  EXPECT_EQ(second.kind, kGoalEquates);
  EXPECT_EQ(second.function, "Y_Level(DB(V(OUT)),1,1,1k)");
  EXPECT_EQ(second.to, "-3.01");
  EXPECT_EQ(document.problem.goals[3].kind, kGoalNone);  // filled up to four rows
}

// f(x): the goal's expression takes the chooser's call.
TEST_F(OptimizeDlgTest, APerformanceFunctionGoesIntoTheExpression) {
  OptimizeDialogHooks hooks;
  hooks.performanceFunction = [] { return std::string("Peak_Y(V(OUT),1,1)"); };
  COptimizeDlg dialog(nullptr, document, host, hooks);
  dialog.Initialize();
  ChooseKind(dialog, 0, kGoalMaximizes);
  Click(dialog, kOptGoalPerformance);
  EXPECT_EQ(document.problem.goals[0].function, "Peak_Y(V(OUT),1,1)");
}

TEST(OptimizeCommand, EnableRule) {
  struct Case {
    int kind;
    bool shown, dynamicCircuit, busy, enabled;
  } cases[] = {
      {0, true, false, false, true},   {1, true, false, false, true},  {2, true, false, false, true},
      {3, true, false, false, false},  {4, true, false, false, false}, {5, true, false, false, true},
      {0, false, false, false, false}, {-1, false, true, false, true}, {0, true, false, true, false},
  };
  for (const Case& c : cases) {
    OptimizeCommandState s;
    s.analysisKind = c.kind;
    s.plotShown = c.shown;
    s.dynamicCircuit = c.dynamicCircuit;
    s.runBusy = c.busy;
    EXPECT_EQ(OptimizeCommandEnabled(s), c.enabled) << c.kind << c.shown << c.dynamicCircuit << c.busy;
  }
}

}  // namespace
}  // namespace orvx
