// The limits dialog's per-type controls and expression menus offscreen: the
// combos of each analysis type filled from the circuit and written back
// into the document with their enable rules, the intermodulation presets,
// the expression menu and node-name menu acting on the focused cell, field
// or header column, the zoomed editor, the hint line and a grid that cannot
// be made.
// Regenerate the screenshots: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R AnalysisLimitsType
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QKeyEvent>
#include <QTimer>

#include "desktop/gui/dialog_host.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/limits/limits_doc.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/analysis/limits_node_list_dlg.h"
#include "desktop/windows/analysis/limits_zoom_edit_dlg.h"

namespace orvx {
namespace {

struct FakeHintBar : CHintBar {
  explicit FakeHintBar(QWidget* dialog) : window(new QWidget(dialog)) {}
  QWidget* Window() override { return window; }
  int Height() override { return 10; }
  void LayOut() override { ++layouts; }
  void ShowPrompt(int) override {}
  QWidget* window;
  int layouts = 0;
};

struct Host : IDialogHost {
  bool statusBar = false;
  bool StatusBarShown() override { return statusBar; }
  std::unique_ptr<CHintBar> CreateHintBar(QWidget* dialog) override {
    return std::make_unique<FakeHintBar>(dialog);
  }
};

// A small circuit: a resistor pair, two sources, a bipolar model, two loop
// probes and five analog nodes.
LimitsCircuitFacts Circuit() {
  LimitsCircuitFacts f;
  f.sections = {{"", true}};
  f.parts = {{"R2", kKindResistor, 0, false, true, false}, {"R1", kKindResistor, 0, false, true, false},
             {"V1", 30, 0, false, true, true},             {"I1", 154, 0, false, true, true},
             {"P1", kKindLoopProbe, 0, false, false, false}, {"P2", kKindLoopProbe, 0, false, false, false}};
  f.models = {{"NPN", "QMOD", true}};
  for (int i = 1; i <= 5; ++i) f.nodeNames.push_back({"N" + std::to_string(i), 0, 0, true});
  return f;
}

class AnalysisLimitsTypeTest : public QtAppTest {
 protected:
  void SetUp() override {
    previous_ = &DialogHost();
    SetDialogHost(&host);
    InstallLimitsDialogHost(nullptr);
    SetLimitsCircuitFactsSource([this](const CAnalysisLimitsDoc&) { return facts; });
  }
  void TearDown() override {
    RemoveLimitsDialogHost();
    SetLimitsCircuitFactsSource(nullptr);
    QApplication::processEvents();
    SetDialogHost(previous_);
  }
  static void AddRows(CAnalysisLimitsDoc& doc, const std::vector<std::string>& xs) {
    ASSERT_EQ(doc.SetPlotRowCount(static_cast<int>(xs.size())), 0);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      PlotRow& row = doc.rows[i];
      row.xExp = xs[i];
      row.yExp = "v(" + std::to_string(i + 1) + ")";
      row.xRng = "Auto";
      row.yRng = "Auto";
      row.aliasId = static_cast<int>(i) + 1;
      SetPlotRowGroup(&row, 1);
    }
  }
  static CAnalysisLimitsDlg* Open(CAnalysisLimitsDoc& doc) {
    doc.columnWidths = {90, 24, 120, 200, 110, 110};
    doc.OpenLimit(0);
    CAnalysisLimitsDlg* dialog = OpenLimitsDialog();
    if (!dialog) return nullptr;
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    return dialog;
  }
  static QStringList Items(QComboBox* combo) {
    QStringList items;
    if (!combo) return {"no combo"};
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  static CLimitsGridCell* Cell(CAnalysisLimitsDlg& d, int slot, int column) {
    return d.Item<CLimitsGridCell>(GridCellId(slot, column));
  }
  // The id of a function item of the menu.
  static int FunctionId(const ExprMenuNode& menu, const std::string& name) {
    for (int id = kExprFunctionFirstId; id <= kExprFunctionLastId; ++id)
      if (const ExprMenuNode* item = menu.Find(id); item && item->text == name) return id;
    return 0;
  }
  Host host;
  LimitsCircuitFacts facts = Circuit();

 private:
  IDialogHost* previous_ = nullptr;
};

TEST_F(AnalysisLimitsTypeTest, DCSweepCombosAndTheirRules) {
  GoldenStyleScope style;
  CAnalysisLimitsDoc doc(kAnalysisDC);
  AddRows(doc, {"DCINPUT1"});
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dynamic_cast<CDCLimitsDlg*>(dialog), nullptr);
  auto* first = dialog->Item<QComboBox>(FieldControl(3));
  auto* second = dialog->Item<QComboBox>(FieldControl(1));
  auto* parameter = dialog->Item<QComboBox>(kCtlSweep1Param);
  auto* secondMethod = dialog->Item<QComboBox>(kCtlSecondStepMethod);
  ASSERT_TRUE(first && second && parameter && secondMethod);
  EXPECT_EQ(Items(first), (QStringList{"TEMP", "R2", "R1", "V1", "I1", "NPN QMOD"}));
  EXPECT_EQ(Items(secondMethod), (QStringList{"None", "Linear", "Log", "List"}));
  EXPECT_EQ(secondMethod->currentText(), "None");
  EXPECT_FALSE(second->isEnabled());
  EXPECT_FALSE(dialog->GetDlgItem(kCtlSweep2Param)->isEnabled());
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog->grab().toImage(), "analysis_limits_dc.png"));

  // The temperature swept: the Temp field is off; a source turns it on.
  first->setCurrentIndex(first->findText("TEMP"));
  EXPECT_EQ(doc.limitStrings[3], "TEMP");
  EXPECT_FALSE(dialog->GetDlgItem(FieldControl(5))->isEnabled());
  first->setCurrentIndex(first->findText("V1"));
  EXPECT_EQ(doc.limitStrings[3], "V1");
  EXPECT_TRUE(dialog->GetDlgItem(FieldControl(5))->isEnabled());
  EXPECT_FALSE(parameter->isEnabled());
  // A model takes its parameter in parentheses.
  first->setCurrentIndex(first->findText("NPN QMOD"));
  ASSERT_TRUE(parameter->isEnabled());
  ASSERT_GT(parameter->count(), 1);
  parameter->setCurrentIndex(1);
  EXPECT_EQ(doc.limitStrings[3], "NPN QMOD(" + parameter->itemText(1).toStdString() + ")");
  EXPECT_EQ(first->currentText(), "NPN QMOD");
  // The second sweep on enables its variable; MaxChng follows the first
  // method (Auto only).
  secondMethod->setCurrentIndex(1);
  EXPECT_EQ(doc.sweepMethod[1], 1);
  EXPECT_TRUE(second->isEnabled());
  EXPECT_TRUE(dialog->GetDlgItem(FieldControl(6))->isEnabled());
  dialog->Item<QComboBox>(kCtlStepMethod)->setCurrentIndex(2);
  EXPECT_EQ(doc.sweepMethod[0], 2);
  EXPECT_FALSE(dialog->GetDlgItem(FieldControl(6))->isEnabled());
  EXPECT_TRUE(dialog->Changed());
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, ACNoiseInputStateVariablesAndOutputNodeMenu) {
  CAnalysisLimitsDoc doc(kAnalysisAC);
  AddRows(doc, {"F"});
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dynamic_cast<CACLimitsDlg*>(dialog), nullptr);
  auto* noise = dialog->Item<QComboBox>(FieldControl(4));
  EXPECT_EQ(Items(noise), (QStringList{"None", "V1", "I1"}));
  noise->setCurrentIndex(2);
  EXPECT_EQ(doc.limitStrings[4], "I1");
  auto* states = dialog->Item<QComboBox>(kLimStateVariables);
  EXPECT_EQ(Items(states), (QStringList{"Zero", "Read", "Leave"}));
  // Zero forces the operating point; Read frees it and marks the state.
  auto* operatingPoint = dialog->Item<QCheckBox>(kLimOperPoint);
  EXPECT_TRUE(operatingPoint->isChecked());
  EXPECT_FALSE(operatingPoint->isEnabled());
  doc.stateChanged = 0;
  states->setCurrentIndex(1);
  EXPECT_EQ(doc.stateVariableMode, 1);
  EXPECT_EQ(doc.stateChanged, 1);
  EXPECT_TRUE(operatingPoint->isEnabled());
  // MaxChng only with the Auto step method.
  auto* method = dialog->Item<QComboBox>(kCtlStepMethod);
  EXPECT_EQ(Items(method), (QStringList{"Auto", "Linear", "Log", "List"}));
  method->setCurrentIndex(0);
  EXPECT_TRUE(dialog->GetDlgItem(FieldControl(3))->isEnabled());
  method->setCurrentIndex(2);
  EXPECT_EQ(doc.chosenMethod, 2);
  EXPECT_FALSE(dialog->GetDlgItem(FieldControl(3))->isEnabled());
  // The output field's node menu (five names, so built) writes the name
  // over the selection.
  ASSERT_TRUE(dialog->NodeNameMenu().has_value());
  const ExprMenuNode& nodes = *dialog->NodeNameMenu();
  ASSERT_FALSE(nodes.children.empty());
  auto* output = dialog->Item<QLineEdit>(FieldControl(5));
  output->setFocus();
  output->selectAll();
  ASSERT_TRUE(dialog->OnExpressionCommand(nodes.children[0].id));
  EXPECT_EQ(output->text().toStdString(), nodes.children[0].text);
  EXPECT_EQ(doc.limitStrings[5], nodes.children[0].text);
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, ManyOutputNodesOpenTheNodeList) {
  for (int i = 6; i <= 30; ++i) facts.nodeNames.push_back({"N" + std::to_string(i), 0, 0, true});
  CAnalysisLimitsDoc doc(kAnalysisAC);
  AddRows(doc, {"F"});
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->NodeNameMenu().has_value());
  std::string offered;
  QTimer::singleShot(0, [&offered] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* list = dynamic_cast<CNodeListDlg*>(w); list && list->isVisible()) {
        auto* box = list->Item<QListWidget>(kNodeListBox);
        box->setCurrentRow(box->count() - 1);
        offered = box->currentItem()->text().toStdString();
        list->accept();
      }
  });
  auto* output = dialog->Item<QLineEdit>(FieldControl(5));
  output->setFocus();
  output->selectAll();  // the chosen name replaces the selection
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), output->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(output, &click);
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(doc.limitStrings[5], offered);
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, StabilityTakesTheFirstProbe) {
  GoldenStyleScope style;
  CAnalysisLimitsDoc doc(kAnalysisStability);
  AddRows(doc, {"F"});
  doc.GetLimitFields();
  doc.SetDefaultLimits(false, false, false);
  doc.limitStrings[3] = "PX";  // names no probe of the circuit
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dynamic_cast<CStabilityLimitsDlg*>(dialog), nullptr);
  auto* probe = dialog->Item<QComboBox>(FieldControl(3));
  EXPECT_EQ(Items(probe), (QStringList{"P1", "P2"}));
  EXPECT_EQ(probe->currentText(), "P1");
  EXPECT_EQ(doc.limitStrings[3], "P1");
  auto* method = dialog->Item<QComboBox>(FieldControl(4));
  EXPECT_EQ(Items(method), (QStringList{"Tian", "Middlebrook"}));
  EXPECT_EQ(Items(dialog->Item<QComboBox>(kCtlStepMethod)), (QStringList{"Linear", "Log", "List"}));
  method->setCurrentIndex(1);
  EXPECT_EQ(doc.limitStrings[4], "Middlebrook");
  method->setCurrentIndex(0);
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog->grab().toImage(), "analysis_limits_stability.png"));
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, IntermodulationPresetAndDistortionLists) {
  GoldenStyleScope style;
  CAnalysisLimitsDoc doc(kAnalysisImDistortion);
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Items(dialog->Item<QComboBox>(FieldControl(6))), (QStringList{"None", "R1", "R2"}));
  EXPECT_EQ(Items(dialog->Item<QComboBox>(FieldControl(7))), (QStringList{"R1", "R2"}));
  auto* mode = dialog->Item<QComboBox>(kCtlImListMode);
  EXPECT_EQ(Items(mode), (QStringList{"Linear", "List", "Log"}));
  mode->setCurrentIndex(0);
  doc.runCounter = 2;
  dialog->Item<QPushButton>(kPresetIm250)->click();
  for (int field : {0, 1, 4, 5}) EXPECT_EQ(doc.limitStrings[field], dialog->Item<QLineEdit>(FieldControl(field))->text().toStdString());
  EXPECT_EQ(doc.limitStrings[0], "250");
  EXPECT_EQ(doc.limitStrings[1], "8KHz");
  EXPECT_EQ(doc.limitStrings[4], "4");
  EXPECT_EQ(doc.limitStrings[5], "100m,1m,2");
  EXPECT_EQ(doc.ampMethod, 2);
  EXPECT_EQ(mode->currentText(), "Log");
  EXPECT_EQ(doc.runCounter, 0);
  auto* level = dialog->Item<QLineEdit>(FieldControl(5));
  EXPECT_EQ(QApplication::focusWidget(), level);
  EXPECT_EQ(level->selectedText(), "100m,1m,2");
  EXPECT_TRUE(dialog->Changed());
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog->grab().toImage(), "analysis_limits_intermodulation.png"));
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, HarmonicListModesAndSourceCombos) {
  GoldenStyleScope style;
  CAnalysisLimitsDoc doc(kAnalysisHmDistortion);
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Items(dialog->Item<QComboBox>(FieldControl(1))), (QStringList{"V1", "I1"}));
  auto* sourceRes = dialog->Item<QComboBox>(FieldControl(3));
  EXPECT_EQ(Items(sourceRes), (QStringList{"R1", "R2"}));
  auto* second = dialog->Item<QComboBox>(kCtlStepMethod);
  ASSERT_NE(second, nullptr);
  doc.distortionSetupValid = 1;
  second->setCurrentIndex(second->currentIndex() == 1 ? 2 : 1);
  EXPECT_EQ(doc.freqMethod, second->currentIndex());
  EXPECT_EQ(doc.distortionSetupValid, 0);
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(dialog->grab().toImage(), "analysis_limits_harmonic.png"));
  // F0 reaches the document while it is typed.
  auto* f0 = dialog->Item<QLineEdit>(FieldControl(0));
  f0->setFocus();
  f0->selectAll();
  doc.distortionSetupValid = 1;
  for (const char* key : {"2", "K"}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(f0, &press);
  }
  EXPECT_EQ(doc.limitStrings[0], "2K");
  EXPECT_EQ(doc.distortionSetupValid, 0);
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, TransientFixedStepLockAndStateFile) {
  facts.forbidsFixedTimeStep = true;
  facts.stateFileInUse = true;
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, {"T"});
  doc.transientRun.fixedMaxStep = 1;
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dynamic_cast<CTransientLimitsDlg*>(dialog), nullptr);
  auto* fixed = dialog->Item<QCheckBox>(kCtlFixedTimeStep);
  EXPECT_FALSE(fixed->isEnabled());
  EXPECT_FALSE(fixed->isChecked());
  EXPECT_EQ(doc.transientRun.fixedMaxStep, 0);
  EXPECT_EQ(Items(dialog->Item<QComboBox>(kLimStateVariables)), (QStringList{"Zero", "Read"}));
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, ExpressionMenuWrapsInsertsAndFillsAColumn) {
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, {"T", "TIME*2", "v(9)"});
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dialog, nullptr);
  const ExprMenuNode& menu = dialog->ExpressionMenu();
  const int sum = FunctionId(menu, "SUM"), abs = FunctionId(menu, "ABS"), limit = FunctionId(menu, "LIMIT");
  ASSERT_TRUE(sum && abs && limit);
  // Into the focused cell: wrapped with the row's own X, "?" for an empty
  // cell, two more "?" for a function of three arguments.
  CLimitsGridCell* y0 = Cell(*dialog, 0, kColumnYExp);
  y0->setFocus();
  ASSERT_TRUE(dialog->OnExpressionCommand(sum));
  EXPECT_EQ(y0->text(), "SUM(v(1),T)");
  Cell(*dialog, 1, kColumnYExp)->setFocus();  // the first cell commits
  EXPECT_EQ(doc.rows[0].yExp, "SUM(v(1),T)");
  Cell(*dialog, 1, kColumnYExp)->setText("");
  ASSERT_TRUE(dialog->OnExpressionCommand(abs));
  EXPECT_EQ(Cell(*dialog, 1, kColumnYExp)->text(), "ABS(?)");
  Cell(*dialog, 2, kColumnYExp)->setFocus();
  Cell(*dialog, 2, kColumnYExp)->setText("x");
  ASSERT_TRUE(dialog->OnExpressionCommand(limit));
  EXPECT_EQ(Cell(*dialog, 2, kColumnYExp)->text(), "LIMIT(x,?,?)");
  // A plain name goes in at the caret.
  CLimitsGridCell* x2 = Cell(*dialog, 2, kColumnXExp);
  x2->setFocus();
  x2->setText("v(9)");
  x2->setCursorPosition(0);
  ASSERT_TRUE(dialog->OnExpressionCommand(kExprMenuFirstId));
  EXPECT_EQ(x2->text().toStdString(), menu.Find(kExprMenuFirstId)->text.substr(0, menu.Find(kExprMenuFirstId)->text.find('\t')) + "v(9)");
  x2->setText("v(9)");
  Cell(*dialog, 0, kColumnXRng)->setFocus();
  EXPECT_FALSE(dialog->OnExpressionCommand(99999));  // not a menu item

  // The Y header opens the menu (closed here unchosen); its column then
  // takes the choice, every row wrapped with its own X.
  auto* header = dialog->findChild<QHeaderView*>(QString::number(kLimHeader));
  ASSERT_NE(header, nullptr);
  bool popupShown = false;
  QTimer::singleShot(0, [&popupShown] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popupShown = qobject_cast<QMenu*>(popup) != nullptr;
      popup->close();
    }
  });
  emit header->sectionClicked(kColumnYExp);
  EXPECT_TRUE(popupShown);
  ASSERT_TRUE(dialog->OnExpressionCommand(sum));
  EXPECT_EQ(doc.rows[0].yExp, "SUM(SUM(v(1),T),T)");
  EXPECT_EQ(doc.rows[1].yExp, "SUM(ABS(?),TIME*2)");
  EXPECT_EQ(doc.rows[2].yExp, "SUM(LIMIT(x,?,?),v(9))");
  EXPECT_EQ(Cell(*dialog, 1, kColumnYExp)->text().toStdString(), doc.rows[1].yExp);

  // A right click in a Y cell opens the menu; expand is offered only for
  // an expression with "[".
  for (const bool bracket : {false, true}) {
    doc.rows[2].yExp = bracket ? "v([1,2])" : "v(3)";
    dialog->FillLimitsDialog(true);
    int expandEnabled = -1;
    QTimer::singleShot(0, [&expandEnabled] {
      if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* action : popup->actions())
          if (action->data().toInt() == kCmdExpandCell) expandEnabled = action->isEnabled();
        popup->close();
      }
    });
    CLimitsGridCell* y2 = Cell(*dialog, 2, kColumnYExp);
    // The cell tells the dialog of the right press itself.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), y2->viewport()->mapToGlobal(QPointF(2, 2)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(y2->viewport(), &press);
    EXPECT_EQ(expandEnabled, bracket ? 1 : 0);
  }

  // Column choice "TMAX,TSTART" only for rows plotted against T or TIME.
  const ColumnChoiceMenu choice = BuildColumnChoiceMenu(doc, kColumnXRng, true);
  const auto at = std::find(choice.values.begin(), choice.values.end(), "TMAX,TSTART");
  ASSERT_NE(at, choice.values.end());
  dialog->ChooseColumnValue(0, kColumnXRng, static_cast<int>(at - choice.values.begin()));
  EXPECT_EQ(doc.rows[0].xRng, "TMAX,TSTART");
  EXPECT_EQ(doc.rows[1].xRng, "TMAX,TSTART");
  EXPECT_EQ(doc.rows[2].xRng, "Auto");
  EXPECT_EQ(Cell(*dialog, 1, kColumnXRng)->text(), "TMAX,TSTART");
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, ZoomEditorFromTheMenuEditsTheCellOrTheColumn) {
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, {"T", "T"});
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dialog, nullptr);
  const auto answer = [](const QString& text) {
    QTimer::singleShot(0, [text] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* zoom = dynamic_cast<CLimitsZoomEditDlg*>(w); zoom && zoom->isVisible()) {
          zoom->Editor()->setPlainText(text);
          zoom->accept();
        }
    });
  };
  // A cell: the text goes into the cell, line ends as blanks.
  CLimitsGridCell* y1 = Cell(*dialog, 1, kColumnYExp);
  y1->setFocus();
  answer("v(1)\n+v(2)");
  ASSERT_TRUE(dialog->OnExpressionCommand(kCmdZoomCell));
  EXPECT_EQ(y1->text().toStdString(), "v(1) +v(2)");
  QApplication::setActiveWindow(dialog);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), y1);
  Cell(*dialog, 0, kColumnYExp)->setFocus();
  EXPECT_EQ(doc.rows[1].yExp, "v(1) +v(2)");
  // A selected header column (its choice menu closed unchosen): every row.
  auto* header = dialog->findChild<QHeaderView*>(QString::number(kLimHeader));
  ASSERT_NE(header, nullptr);
  QTimer::singleShot(0, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  emit header->sectionClicked(kColumnYRng);
  answer("0,5");
  dialog->OnCommand(kLimZoom);
  EXPECT_EQ(doc.rows[0].yRng, "0,5");
  EXPECT_EQ(doc.rows[1].yRng, "0,5");
  EXPECT_EQ(Cell(*dialog, 1, kColumnYRng)->text(), "0,5");
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, HintBarFollowsTheStatusBarCommand) {
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, {"T"});
  CAnalysisLimitsDlg* dialog = Open(doc);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->HintBar(), nullptr);
  host.statusBar = true;
  dialog->OnCommand(18432);
  ASSERT_NE(dialog->HintBar(), nullptr);
  EXPECT_TRUE(dialog->HintBar()->Window()->isVisibleTo(dialog));
  host.statusBar = false;
  dialog->OnCommand(18432);
  EXPECT_FALSE(dialog->HintBar()->Window()->isVisibleTo(dialog));
  CloseAnalysisLimitsDlg();
}

TEST_F(AnalysisLimitsTypeTest, AGridThatCannotBeMadeFailsTheInitialisation) {
  struct NoCells : CTransientLimitsDlg {
    using CTransientLimitsDlg::CTransientLimitsDlg;
    CLimitsGridCell* NewGridCell(int id) override {
      if (GridCellSlot(id) == 1) throw std::bad_alloc();
      return CTransientLimitsDlg::NewGridCell(id);
    }
  };
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  AddRows(doc, {"T", "T"});
  doc.GetLimitFields();
  NoCells dialog(doc, nullptr);
  dialog.Initialize();
  EXPECT_TRUE(dialog.InitFailed());
  EXPECT_EQ(OpenLimitsDialog(), nullptr);
  dialog.CloseModeless(false);
  QApplication::processEvents();
}

}  // namespace
}  // namespace orvx
