// The stepping dialog's window: tab labels from the rows, the method radios
// bringing back each method's texts, defaults, and OK clearing stored
// results only after a change.
// The thread header comes before Qt's: its fields are named like a Qt macro.
#include "engine/context/thread.h"
#include "desktop/windows/analysis/stepping_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <vector>

#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/dynamic_step_wait.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "engine/run/run_utilities.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/prefs/preference_options.h"

namespace orvx {
namespace {

class SteppingDlgTest : public QtAppTest {
 protected:
  SteppingDlgTest() : records(kSteppingDialogRows) {
    records[0].name = "R1";
    records[0].param = "Value";
    records[0].fromText = "1k";
    records[0].toText = "2k";
    records[0].stepText = "100";
    records[0].methodTexts[1][2] = "1k";
    records[0].methodTexts[1][3] = "2k";
    records[0].methodTexts[1][4] = "100";
    records[1].name = "X";
    records[1].flags = kStepSymbolic | kStepLinear;
  }
  SteppingDialogTarget Target() {
    SteppingDialogTarget target;
    target.rows = records.data();
    target.count = kSteppingDialogRows;
    target.steppingOn = &on;
    target.shownTab = &tab;
    target.currentValue = [](const SteppingDialogRow&) { return 0.0; };
    target.clearResults = [this] { ++clears; };
    return target;
  }
  // The document's first row: R1's value stepped from 1k to 2k.
  static ParamRef& StepR1(CG2DDoc& doc, const char* step, int flags) {
    ParamRef& row = doc.stepRecords[0];
    row.name = "R1";
    row.parameter = "Value";
    row.fromText = "1k";
    row.toText = "2k";
    row.stepText = step;
    row.flags = flags;
    return row;
  }
  std::vector<CStepping> records;
  bool on = true;
  int tab = 0;
  int clears = 0;
};

TEST_F(SteppingDlgTest, LabelsMethodsAndSymbolicRows) {
  CSteppingDlg dialog(nullptr, Target());
  dialog.Initialize();
  QTabBar* tabs = dialog.Item<QTabBar>(kSteppingTabs);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), kSteppingDialogRows);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "1:R1");
  EXPECT_FALSE(dialog.Item<QRadioButton>(kSteppingSymbolicRadio)->isEnabled());

  dialog.Item<QRadioButton>(kSteppingListRadio)->click();
  EXPECT_FALSE(dialog.Item<QLineEdit>(kSteppingTo)->isEnabled());
  dialog.Item<QRadioButton>(kSteppingLinearRadio)->click();
  EXPECT_TRUE(dialog.Item<QLineEdit>(kSteppingTo)->isEnabled());
  EXPECT_EQ(dialog.Item<QLineEdit>(kSteppingFrom)->text().toStdString(), "1k");
  EXPECT_EQ(dialog.Item<QLineEdit>(kSteppingStep)->text().toStdString(), "100");

  // The dialog only grows wider, and the tabs widen with it.
  dialog.show();
  const QSize initial = dialog.size();
  const int tabsWidth = tabs->width();
  dialog.resize(initial.width() + 100, initial.height() + 50);
  EXPECT_EQ(dialog.height(), initial.height());
  EXPECT_EQ(tabs->width(), tabsWidth + 100);
  dialog.resize(initial.width() - 50, initial.height());
  EXPECT_EQ(dialog.width(), initial.width());

  // Without symbolic parameters the symbolic row shows as a component row.
  tabs->setCurrentIndex(1);
  EXPECT_TRUE(dialog.Item<QRadioButton>(kSteppingComponentRadio)->isChecked());
}

TEST_F(SteppingDlgTest, DefaultsAndOk) {
  {
    CSteppingDlg dialog(nullptr, Target());
    dialog.Initialize();
    dialog.accept();
    EXPECT_EQ(clears, 1);  // the symbolic row became a component row
  }
  clears = 0;
  {
    CSteppingDlg dialog(nullptr, Target());
    dialog.Initialize();
    dialog.accept();
    EXPECT_EQ(clears, 0);
  }
  CSteppingDlg dialog(nullptr, Target());
  dialog.Initialize();
  dialog.OnCommand(kSteppingDefaults);
  EXPECT_EQ(dialog.Item<QLineEdit>(kSteppingFrom)->text().toStdString(), "0");
  EXPECT_EQ(dialog.Item<QLineEdit>(kSteppingTo)->text().toStdString(), "1");
  EXPECT_EQ(dialog.Item<QLineEdit>(kSteppingStep)->text().toStdString(), "200m");
  dialog.Item<QRadioButton>(kSteppingYes)->click();
  dialog.accept();
  EXPECT_EQ(clears, 1);
  EXPECT_TRUE(records[0].flags & kStepOn);
  EXPECT_EQ(records[0].fromText, "0");
}

// The combos list what the circuit offers for the checked kind; a new
// name brings its own parameters and renews the tab label.
TEST_F(SteppingDlgTest, CombosOfferTheCircuitsNamesAndParameters) {
  SteppingDialogTarget target = Target();
  target.names = [](std::uint32_t kind) {
    return kind & kStepModel ? std::vector<std::string>{"RES RMOD"}
                                 : std::vector<std::string>{"C1", "R1"};
  };
  target.parameters = [](std::uint32_t, const std::string& name, const std::string& current, int* selected) {
    std::vector<std::string> out =
        name == "RES RMOD" ? std::vector<std::string>{"R", "TC1"} : std::vector<std::string>{"Value", "TC1"};
    *selected = current == "TC1" ? 1 : 0;
    return out;
  };
  target.fixedDefaults = [](const SteppingDialogRow& row, std::string& from, std::string& to,
                            std::string& step) {
    if (row.texts[kStepParam] != "R") return false;
    from = "1", to = "3", step = "1";
    return true;
  };
  CSteppingDlg dialog(nullptr, std::move(target));
  dialog.Initialize();
  QComboBox* name = dialog.Item<QComboBox>(kSteppingName);
  QComboBox* param = dialog.Item<QComboBox>(kSteppingParam);
  ASSERT_EQ(name->count(), 2);
  EXPECT_EQ(name->currentText().toStdString(), "R1");
  ASSERT_EQ(param->count(), 2);
  EXPECT_EQ(param->currentText().toStdString(), "Value");

  dialog.Item<QRadioButton>(kSteppingModelRadio)->click();
  ASSERT_EQ(name->count(), 1);
  name->setCurrentIndex(0);
  emit name->activated(0);
  EXPECT_EQ(param->itemText(0).toStdString(), "R");
  EXPECT_EQ(dialog.Item<QTabBar>(kSteppingTabs)->tabText(0).toStdString(), "1:RES RMOD.R");
  // A model parameter with fixed defaults takes them instead of its value's.
  dialog.OnCommand(kSteppingDefaults);
  EXPECT_EQ(dialog.Item<QLineEdit>(kSteppingTo)->text().toStdString(), "3");
  dialog.accept();
  EXPECT_EQ(records[0].fromText, "1");
  EXPECT_EQ(records[0].name, "RES RMOD");
  EXPECT_EQ(records[0].param, "R");
  EXPECT_TRUE(records[0].flags & kStepModel);
}

// With the "Smart Entry" option on, a new kind or name starts the row's
// values afresh from the quantity's present value (4.7k here); with it off
// they are kept as typed.
TEST_F(SteppingDlgTest, SmartEntryRefillsTheValuesOfARenamedRow) {
  const std::int32_t saved = Preferences().smartEntry;
  const std::vector<CStepping> original = records;
  for (int smart : {1, 0}) {
    SCOPED_TRACE(smart);
    records = original;
    Preferences().smartEntry = smart;
    SteppingDialogTarget target = Target();
    target.currentValue = [](const SteppingDialogRow& row) { return row.texts[kStepName] == "R2" ? 4700.0 : 0.0; };
    CSteppingDlg dialog(nullptr, std::move(target));
    dialog.Initialize();
    QComboBox* name = dialog.Item<QComboBox>(kSteppingName);
    name->setEditText("R2");
    emit name->lineEdit()->editingFinished();
    const std::string values[] = {dialog.Item<QLineEdit>(kSteppingFrom)->text().toStdString(),
                                  dialog.Item<QLineEdit>(kSteppingTo)->text().toStdString(),
                                  dialog.Item<QLineEdit>(kSteppingStep)->text().toStdString()};
    if (smart) {
      EXPECT_EQ(values[0], "2.35K");
      EXPECT_EQ(values[1], "9.4K");
      EXPECT_EQ(values[2], "1.41K");
    } else {
      EXPECT_EQ(values[0], "1k");
      EXPECT_EQ(values[1], "2k");
      EXPECT_EQ(values[2], "100");
    }
    dialog.accept();
    EXPECT_EQ(records[0].name, "R2");
  }
  Preferences().smartEntry = saved;
}

// Dynamic mode: Start waits for a stepped row; a run's cases wait for
// Next, a wait asked for during a wait returns at once, Stop ends the wait
// and puts the dialog back as it was.
TEST_F(SteppingDlgTest, DynamicStartNextAndStop) {
  SteppingDialogTarget target = Target();
  target.dynamic = true;
  CSteppingDlg* shown = nullptr;
  std::vector<bool> waits;
  bool nested = true;
  int stops = 0;
  target.runDynamic = [&] {
    QTimer::singleShot(0, [&] {
      nested = shown->CaseWait("nested");
      shown->StartRun();  // Next
    });
    waits.push_back(shown->CaseWait("Stepping R1=1k"));
    QTimer::singleShot(0, [&] { shown->OnCommand(kSteppingStop); });
    waits.push_back(shown->CaseWait("Stepping R1=1.1k"));
  };
  target.stopRun = [&] { ++stops; };
  CSteppingDlg dialog(nullptr, std::move(target));
  shown = &dialog;
  dialog.Initialize();
  const QString caption = dialog.windowTitle();
  QPushButton* start = dialog.Item<QPushButton>(kSteppingStart);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(dialog.Item<QPushButton>(kIdOk), nullptr);
  EXPECT_FALSE(start->isEnabled()) << "no row is stepped";
  EXPECT_TRUE(dialog.Item<QTabBar>(kSteppingTabs)->tabIcon(0).isNull());
  dialog.Item<QRadioButton>(kSteppingYes)->click();
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(dialog.Item<QTabBar>(kSteppingTabs)->tabIcon(0).isNull())
      << "a stepped row's tab carries the mark";
  EXPECT_TRUE(dialog.Item<QTabBar>(kSteppingTabs)->tabIcon(1).isNull());

  start->click();
  EXPECT_EQ(waits, (std::vector<bool>{true, false}));
  EXPECT_FALSE(nested);
  EXPECT_FALSE(dialog.Running());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(dialog.windowTitle(), caption);
  EXPECT_EQ(start->text().toStdString(), "Start");
  EXPECT_TRUE(dialog.Item<QTabBar>(kSteppingTabs)->isEnabled());
  EXPECT_FALSE(dialog.Item<QPushButton>(kSteppingStop)->isEnabled());
  EXPECT_TRUE(records[0].flags & kStepOn) << "Start wrote the rows";
  // Outside a run there is nothing to wait for.
  EXPECT_FALSE(dialog.CaseWait("idle"));
}

// What a user sees of a stepped row (regenerate after an intended change:
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R SteppingDlgTest
// and look at the image before committing it).
TEST_F(SteppingDlgTest, LooksAsBefore) {
  GoldenStyleScope style;
  records[0].flags = kStepComponent | kStepLinear | kStepOn;
  CSteppingDlg dialog(nullptr, Target());
  dialog.Initialize();
  dialog.resize(dialog.minimumSize());  // not where an earlier dialog was left
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "stepping_dialog.png"));
}

// The main frame's command over a plot document: its rows shown, one
// dialog at a time, Cancel keeping the rows, OK writing them back, and the
// texts a method last used still there at the next opening.
TEST_F(SteppingDlgTest, OpensOverThePlotDocument) {
  CG2DDoc doc;
  ParamRef& row = StepR1(doc, "100", kStepLinear | kStepComponent | kStepOn);
  // A stepped temperature as a statement gives it: no kind and no name.
  ParamRef& temperature = doc.stepRecords[1];
  temperature.fromText = "0,27,50";
  temperature.flags = kStepOn | kStepList;
  EXPECT_EQ(OpenSteppingDialog(nullptr, nullptr), 0);

  int nested = -1;
  int code = OpenSteppingDialog(nullptr, &doc, [&](CSteppingDlg& dialog) {
    dialog.Initialize();
    EXPECT_EQ(OpenSteppingDialogWindow(), &dialog);
    nested = OpenSteppingDialog(nullptr, &doc, [](CSteppingDlg&) {
      ADD_FAILURE() << "a second stepping dialog opened";
      return kIdOk;
    });
    EXPECT_EQ(dialog.Item<QTabBar>(kSteppingTabs)->tabText(0).toStdString(), "1:R1");
    dialog.Item<QLineEdit>(kSteppingFrom)->setText("5k");
    dialog.reject();
    return dialog.result();
  });
  EXPECT_EQ(nested, 0);
  EXPECT_NE(code, kIdOk);
  EXPECT_EQ(OpenSteppingDialogWindow(), nullptr);
  EXPECT_EQ(row.fromText, "1k");

  code = OpenSteppingDialog(nullptr, &doc, [](CSteppingDlg& dialog) {
    dialog.Initialize();
    dialog.Item<QRadioButton>(kSteppingListRadio)->click();
    QLineEdit* from = dialog.Item<QLineEdit>(kSteppingFrom);
    from->setText("1k,3k,9k");
    emit from->editingFinished();
    dialog.Item<QRadioButton>(kSteppingLinearRadio)->click();
    dialog.Item<QLineEdit>(kSteppingTo)->setText("4k");
    dialog.accept();
    return dialog.result();
  });
  EXPECT_EQ(code, kIdOk);
  EXPECT_EQ(row.toText, "4k");
  EXPECT_EQ(row.flags, std::uint32_t{kStepLinear | kStepComponent | kStepOn});
  EXPECT_EQ(temperature.flags, std::uint32_t{kStepOn | kStepList});
  EXPECT_TRUE(temperature.name.empty());

  std::string listed;
  OpenSteppingDialog(nullptr, &doc, [&](CSteppingDlg& dialog) {
    dialog.Initialize();
    dialog.Item<QRadioButton>(kSteppingListRadio)->click();
    listed = dialog.Item<QLineEdit>(kSteppingFrom)->text().toStdString();
    dialog.reject();
    return dialog.result();
  });
  EXPECT_EQ(listed, "1k,3k,9k");
}

// The main frame's dialog in dynamic mode: it is the panel the run loops
// wait on while it is open; Start stores the rows into the document before
// the live analysis runs; between the cases the caption shows the case,
// Next goes on and Stop ends the wait and posts the break key.
TEST_F(SteppingDlgTest, DynamicModeRunsTheLiveAnalysisThroughTheDialog) {
  CG2DDoc doc;
  StepR1(doc, "500", kStepLinear | kStepComponent);
  CurrentAnalysis().dynamicMode = 6;
  ResetRunKeyboard();
  CThread context;
  context.ac.frequency = 1000;
  std::vector<bool> waits;
  std::string caption;
  bool steppedAtRun = false;
  SetDynamicStepRun([&](CG2DDoc& plot) {
    steppedAtRun = (plot.stepRecords[0].flags & kStepOn) != 0;
    QTimer::singleShot(0, [&] {
      caption = OpenSteppingDialogWindow()->windowTitle().toStdString();
      OpenSteppingDialogWindow()->OnCommand(kSteppingStart);  // Next
    });
    waits.push_back(DynamicCaseWait(plot, context));
    QTimer::singleShot(0, [] { OpenSteppingDialogWindow()->OnCommand(kSteppingStop); });
    waits.push_back(DynamicCaseWait(plot, context));
    return 0;
  });
  const int code = OpenSteppingDialog(nullptr, &doc, [&](CSteppingDlg& dialog) {
    dialog.Initialize();
    EXPECT_EQ(CurrentDynamicStepPanel(), &dialog);
    dialog.Item<QRadioButton>(kSteppingYes)->click();
    dialog.Item<QPushButton>(kSteppingStart)->click();
    EXPECT_FALSE(dialog.Running());
    dialog.OnCommand(kSteppingClose);
    return kIdOk;
  });
  EXPECT_EQ(code, kIdOk);
  EXPECT_TRUE(steppedAtRun);
  EXPECT_EQ(waits, (std::vector<bool>{true, false}));
  EXPECT_EQ(caption, " Frequency=1000");
  EXPECT_EQ(RunKeyboard().lastKey.load(), kKeyEscape);
  EXPECT_EQ(CurrentDynamicStepPanel(), nullptr);
  EXPECT_TRUE(DynamicCaseWait(doc, context)) << "with the dialog gone nothing waits";
  SetDynamicStepRun(nullptr);
  CurrentAnalysis().dynamicMode = -1;
  ResetRunKeyboard();
}

}  // namespace
}  // namespace orvx
