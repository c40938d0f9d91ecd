// The Optimize dialog as a user meets it: the example RC circuit's
// transient run, then Analysis > Optimize...; the load resistor RL is
// varied until the settled output is 1 V (by hand: 2 V * RL / (1k + RL) = 1 V
// gives RL = 1k), Apply writes the value into the schematic and the saved
// file keeps it with the problem; Edit > Undo Optimize puts 3k back. Stop during a run ends it without a
// result, and the circuit keeps its value.
// The context's header comes before any Qt header (Qt's keyword macros).
// clang-format off
#include "engine/context/thread.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/windows/tools/optimize_dlg.h"
#include "desktop/windows/tools/optimize_options_dlg.h"
#include "desktop/windows/analysis/performance_function_sheet.h"
#include "desktop/windows/documents/top_circuit_document.h"

namespace orvx::testing {
namespace {

class OptimizeDialogTest : public UserPathFixture {
 protected:
  static CThread* TopContext() {
    CCTDoc* document = TopCircuitRunDocument();
    return document ? GetDocThread(document) : nullptr;
  }
  // The example's transient run, then the Optimize command chosen with a
  // timer that works the modal dialogs through step(modal) until it
  // answers true.
  void RunOptimizeScenario(UserPath& user, const std::function<bool(QWidget*)>& step) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Optimize...").enabled; }))
        << [&] {
             std::string all;
             for (const std::string& item : user.MenuItems("Transient")) all += item + "|";
             return all;
           }();
    bool finished = false;
    int ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (finished) return;
      if (++ticks > 1500) {  // thirty seconds: give up, close what is up
        finished = true;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
      }
      if (QWidget* modal = QApplication::activeModalWidget()) finished = step(modal);
    });
    poll.start(20);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Optimize..."));
    ASSERT_TRUE(user.WaitUntil([&] { return finished && !QApplication::activeModalWidget(); }, 30000));
    poll.stop();
    ASSERT_LT(ticks, 1500);
  }

  static void Type(UserPath& user, COptimizeDlg* dialog, int id, const char* text) {
    auto* edit = dialog->Item<QLineEdit>(id);
    user.Click(edit, edit->rect().center());
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  static void Press(UserPath& user, QWidget* dialog, int id) {
    auto* button = qobject_cast<QPushButton*>(static_cast<CDialog2*>(dialog)->GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    user.Click(button, button->rect().center());
  }
  // RL between 100 and 10k; by default the output at 4.9 ms (ten time
  // constants after the step) equal to 1 V.
  static void FillProblem(UserPath& user, COptimizeDlg* dialog, const char* goal = "Y_Level(V(OUT),1,1,4.9m)",
                          const char* target = "1") {
    Type(user, dialog, kOptNameEdit, "RL");
    Type(user, dialog, kOptLowEdit, "100");
    Type(user, dialog, kOptHighEdit, "10k");
    auto* kind = dialog->Item<QComboBox>(kOptGoalKind);
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Up);  // None -> Equates
    Type(user, dialog, kOptGoalFunction, goal);
    Type(user, dialog, kOptGoalTo, target);
  }
  static double Number(const QString& text) {
    return EvaluateTextDefault(text.toStdString().c_str(), nullptr);
  }
  // The load resistor's value in a saved circuit file; empty when missing.
  static std::string SavedLoadValue(const std::string& saved) {
    const std::size_t rl = saved.find("V=RL\r\n");
    const std::size_t value = rl == std::string::npos ? rl : saved.find("RESISTANCE\r\nV=", rl);
    if (value == std::string::npos) return {};
    return saved.substr(value + 14, saved.find("\r\n", value + 14) - value - 14);
  }
};

TEST_F(OptimizeDialogTest, OptimizingTheLoadGivesTheHandValueAndApplySavesIt) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  QString best, current, trial;
  bool applyBefore = true, applyAfter = false, optimizeWithoutGoal = true;
  std::string undo, saved;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    int stage = 0;
    RunOptimizeScenario(user, [&](QWidget* modal) {
      auto* dialog = dynamic_cast<COptimizeDlg*>(modal);
      if (!dialog) return false;
      if (stage == 0) {
        stage = 1;
        optimizeWithoutGoal = dialog->GetDlgItem(kOptOptimize)->isEnabled();
        applyBefore = dialog->GetDlgItem(kOptApply)->isEnabled();
        FillProblem(user, dialog);
        Press(user, dialog, kOptOptimize);  // returns when the run ends
        best = dialog->Item<QLineEdit>(kOptValueCell)->text();
        trial = dialog->Item<QLineEdit>(kOptTrialCell)->text();
        current = dialog->Item<QLineEdit>(kOptGoalBest)->text();
        applyAfter = dialog->GetDlgItem(kOptApply)->isEnabled();
        if (applyAfter) Press(user, dialog, kOptApply);
        Press(user, dialog, kOptClose);
        return true;
      }
      return false;
    });
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    // Apply can be undone from the circuit's window.
    undo = user.MenuItems("Edit").front();
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
    saved = ReadWholeFile(file);
    // Undone, the circuit has its own value again.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Optimize"));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(ReadWholeFile(file).find("RESISTANCE\r\nV=3k"), std::string::npos);
  EXPECT_FALSE(optimizeWithoutGoal);  // every goal None: nothing to optimize
  EXPECT_EQ(undo.substr(0, undo.find('\t')), "&Undo Optimize");
  EXPECT_FALSE(applyBefore);
  ASSERT_TRUE(applyAfter);
  EXPECT_NEAR(Number(best), 1000, 5) << best.toStdString();
  EXPECT_NEAR(Number(current), 1, 0.005) << current.toStdString();
  const std::string text = SavedLoadValue(saved);
  ASSERT_FALSE(text.empty());
  EXPECT_NEAR(Number(QString::fromStdString(text)), 1000, 5) << text;
  EXPECT_NE(saved.find("[Optimize]"), std::string::npos);
  EXPECT_NE(saved.find("Y_Level(V(OUT),1,1,4.9m)"), std::string::npos);
}

TEST_F(OptimizeDialogTest, StopEndsTheRunWithoutAResultAndTheCircuitKeepsItsValue) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  bool stopped = false, applyAfter = true, closeIgnored = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    int stage = 0;
    RunOptimizeScenario(user, [&](QWidget* modal) {
      auto* dialog = dynamic_cast<COptimizeDlg*>(modal);
      if (!dialog) return false;
      if (stage == 0) {
        stage = 1;
        FillProblem(user, dialog);
        // A second timer works the dialog while the run is under way (a
        // timer is not called again while its own call runs): Close is
        // ignored, Stop ends the run.
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
          // Once the methods evaluate (the trial cell shows a value): a stop
          // during the first run with the present values is cleared with
          // the start of the methods.
          if (!dialog->Running() || stopped || dialog->Item<QLineEdit>(kOptTrialCell)->text().isEmpty())
            return;
          dialog->close();
          closeIgnored = dialog->isVisible();
          stopped = true;
          Press(user, dialog, kOptStop);
        });
        during.start(5);
        Press(user, dialog, kOptOptimize);
        during.stop();
        applyAfter = dialog->GetDlgItem(kOptApply)->isEnabled();
        Press(user, dialog, kOptClose);
        return true;
      }
      return false;
    });
    // Saved after the stopped run: the schematic holds its own value.
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(closeIgnored);
  EXPECT_FALSE(applyAfter);
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find("RESISTANCE\r\nV=3k"), std::string::npos);
}

TEST_F(OptimizeDialogTest, TheSettingsDialogEditsTheMethodListAndWritesBackOnOkOnly) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  int countAfterCancel = -1, countAfterOk = -1, countAtStart = -1;
  bool addAtTwenty = true, deleteAtOne = true;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    int stage = 0;
    RunOptimizeScenario(user, [&](QWidget* modal) {
      if (auto* dialog = dynamic_cast<COptimizeDlg*>(modal)) {
        if (stage == 0 || stage == 2) {
          countAtStart = stage == 0 ? dialog->Session().problem.settings.methods.Count() : countAtStart;
          if (stage == 2) countAfterCancel = dialog->Session().problem.settings.methods.Count();
          ++stage;
          QTimer::singleShot(0, dialog, [&user, dialog] { Press(user, dialog, kOptSettings); });
        } else if (stage == 4) {
          countAfterOk = dialog->Session().problem.settings.methods.Count();
          Press(user, dialog, kOptClose);
          return true;
        }
        return false;
      }
      auto* settings = dynamic_cast<COptimizerSettingsDlg*>(modal);
      if (!settings) return false;
      QListWidget* sequence = settings->Sequence();
      if (stage == 1) {
        // Up to 20 entries, then Add is disabled; Cancel keeps nothing.
        for (int i = 0; i < 25; ++i) Press(user, settings, 19922);
        addAtTwenty = settings->GetDlgItem(19922)->isEnabled() || sequence->count() != 20;
        stage = 2;
        Press(user, settings, kIdCancel);
      } else if (stage == 3) {
        // Down to one entry, then Delete is disabled; OK keeps it.
        for (int i = 0; i < 25; ++i) Press(user, settings, 19925);
        deleteAtOne = settings->GetDlgItem(19925)->isEnabled() || sequence->count() != 1;
        stage = 4;
        Press(user, settings, kIdOk);
      }
      return false;
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_GT(countAtStart, 1);
  EXPECT_FALSE(addAtTwenty);
  EXPECT_EQ(countAfterCancel, countAtStart);
  EXPECT_FALSE(deleteAtOne);
  EXPECT_EQ(countAfterOk, 1);
}

// A first run that fails opens no dialog: the error is the run's, and the
// stepping the command switched off for that run is on again.
TEST_F(OptimizeDialogTest, AFailingFirstRunOpensNothingAndGivesTheSteppingBack) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  bool dialogSeen = false, commandReturned = false;
  std::uint32_t flagsBefore = 0, flagsAfter = 0;
  std::string errorText;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = RunSchematicTransientFromLimits(user);
    ASSERT_NE(limits, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Optimize...").enabled; }));
    // The run range made one the analysis cannot evaluate.
    QLineEdit* range = ControlWithText<QLineEdit>(limits, "5m");
    ASSERT_NE(range, nullptr);
    user.Click(range, range->rect().center());
    range->selectAll();
    QTest::keyClicks(range, "5m*nosuch");
    // A stepped row, as the stepping dialog leaves it.
    CG2DDoc* plot = CurrentAnalysis().plotDocument;
    ASSERT_NE(plot, nullptr);
    if (!plot->stepping) plot->stepping = std::make_unique<PlotStepping>();
    if (plot->stepping->records.empty()) plot->stepping->records.resize(1);
    plot->stepping->records[0].flags = flagsBefore = 0x13;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (dynamic_cast<COptimizeDlg*>(modal)) {
        dialogSeen = true;
        modal->close();
      }
    });
    watch.start(20);
    user.AnswerDialog("OV11 Error", "OK");
    user.ChooseMenu("Transient", "Optimize...");
    commandReturned = true;
    user.Pump(200);
    watch.stop();
    flagsAfter = plot->stepping->records[0].flags;
    for (const std::string& m : user.MessagesSeen()) errorText += m + "|";
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(commandReturned);
  EXPECT_FALSE(dialogSeen);
  EXPECT_EQ(flagsAfter, flagsBefore);
  EXPECT_NE(errorText.find("NOSUCH"), std::string::npos) << errorText;
}

// Apply whose regeneration of the analysis fails closes the dialog and the
// analysis window (the analysis cannot be made from the changed circuit);
// the circuit window stays with the applied value.
TEST_F(OptimizeDialogTest, AFailedRegenerationAfterApplyClosesTheDialogAndThePlot) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  bool applied = false, plotBefore = false, plotAfter = true, circuitAfter = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    RunOptimizeScenario(user, [&](QWidget* modal) {
      auto* dialog = dynamic_cast<COptimizeDlg*>(modal);
      if (!dialog) return false;
      FillProblem(user, dialog);
      Press(user, dialog, kOptOptimize);
      applied = dialog->GetDlgItem(kOptApply)->isEnabled();
      plotBefore = CurrentAnalysis().plotDocument && CurrentAnalysis().plotDocument->view;
      // The generation of the changed circuit fails.
      RunLifecycleHooks& hooks = LifecycleHooks();
      const auto saved = hooks.checkOptimizerExpressions;
      hooks.checkOptimizerExpressions = [] { return kErrAlreadyReported; };
      Press(user, dialog, kOptApply);
      hooks.checkOptimizerExpressions = saved;
      return true;
    });
    user.Pump(200);
    CG2DDoc* plot = CurrentAnalysis().plotDocument;
    plotAfter = plot && plot->view;
    circuitAfter = user.FindWindow("rc_lowpass_schematic") != nullptr;
  });
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(applied);
  EXPECT_TRUE(plotBefore);
  EXPECT_FALSE(plotAfter);
  EXPECT_TRUE(circuitAfter);
}

// In dynamic DC the command works on the circuit's live document of the
// mode (template 269): the goal reads the operating point's V(OUT) on the
// circuit itself; with the source at its initial 1 V, RL / (1k + RL) = 0.5
// gives RL = 1k by hand. The mode's timer is stopped while the dialog is up
// and runs again after it.
std::vector<std::string>* g_timerCalls = nullptr;
TEST_F(OptimizeDialogTest, DynamicDcOptimizesTheLiveOperatingPointWithTheTimerStopped) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::vector<std::string> calls;
  g_timerCalls = &calls;
  int templateId = 0;
  int heldDuringDialog = -1;
  QString best;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = RunSchematicTransientFromLimits(user);
    ASSERT_NE(limits, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Optimize...").enabled; }));
    RunLifecycleHooks& hooks = LifecycleHooks();
    hooks.stopDynamicTimer = [] { g_timerCalls->push_back("stop"); };
    hooks.startDynamicTimer = [] { g_timerCalls->push_back("start"); };
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    // The circuit's live analysis started as dynamic DC starts it.
    CurrentAnalysisState& current = CurrentAnalysis();
    OperatingPointClient client;
    client.document = current.circuitDocument;
    ASSERT_EQ(client.RunOperatingPoint(1), 0);
    ASSERT_EQ(current.dynamicMode, kAnalysisDynamicDC);
    QTimer watch;
    bool done = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<COptimizeDlg*>(QApplication::activeModalWidget());
      if (!dialog || done) return;
      done = true;
      templateId = dialog->TemplateId();
      calls.push_back("dialog");
      // The top circuit stays held while the dialog is up.
      CThread* top = TopContext();
      heldDuringDialog = top ? top->generation.holdCount : -1;
      FillProblem(user, dialog, "V(OUT)", "0.5");
      Press(user, dialog, kOptOptimize);
      best = dialog->Item<QLineEdit>(kOptValueCell)->text();
      Press(user, dialog, kOptApply);
      Press(user, dialog, kOptClose);
    });
    watch.start(20);
    // Ctrl+F11 over the circuit window.
    user.Key(Qt::Key_F11, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return done && !QApplication::activeModalWidget(); }, 30000));
    watch.stop();
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;  // none expected
    // The hold is given back with the live analysis: no analysis stays
    // current in the mode.
    CThread* top = TopContext();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->generation.holdCount, 0);
    EXPECT_EQ(current.plotDocument, nullptr);
    client.Restore();
    hooks.stopDynamicTimer = nullptr;
    hooks.startDynamicTimer = nullptr;
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  // Applied to the circuit the mode shows.
  const std::string saved = ReadWholeFile(file);
  const std::string text = SavedLoadValue(saved);
  ASSERT_FALSE(text.empty());
  EXPECT_NEAR(Number(QString::fromStdString(text)), 1000, 5) << text;
  g_timerCalls = nullptr;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "dialog", "start"}));
  EXPECT_EQ(templateId, kOptimizeDynamicDialog);
  EXPECT_EQ(heldDuringDialog, 1);
  EXPECT_NEAR(Number(best), 1000, 5) << best.toStdString();
}

// The "..." button's picker: a typed beginning of a name is refused with
// message 7450 and the picker stays; a whole name from the list becomes the
// row's reference, with the row's Low, Initial and High from its value.
TEST_F(OptimizeDialogTest, ThePickerRefusesAPartialNameAndFillsTheRow) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  bool stayed = false;
  QStringList offered;
  QString name, low, initial, high;
  std::vector<std::string> messages;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    int stage = 0;
    RunOptimizeScenario(user, [&](QWidget* modal) {
      if (auto* dialog = dynamic_cast<COptimizeDlg*>(modal)) {
        if (stage == 0) {
          stage = 1;
          QTimer::singleShot(0, dialog, [&user, dialog] { Press(user, dialog, kOptPickerButton + 1); });
        } else if (stage == 3) {
          name = dialog->Item<QLineEdit>(kOptNameEdit + 1)->text();
          low = dialog->Item<QLineEdit>(kOptLowEdit + 1)->text();
          initial = dialog->Item<QLineEdit>(kOptInitialEdit + 1)->text();
          high = dialog->Item<QLineEdit>(kOptHighEdit + 1)->text();
          Press(user, dialog, kOptClose);
          return true;
        }
        return false;
      }
      auto* picker = dynamic_cast<COptimizeOptionsDlg*>(modal);
      if (!picker) return false;
      if (stage == 1) {
        stage = 2;
        QComboBox* names = picker->Names();
        for (int i = 0; i < names->count(); ++i) offered << names->itemText(i);
        names->lineEdit()->selectAll();
        QTest::keyClicks(names->lineEdit(), "R");
        user.AnswerDialog("OV11 Error", "OK");
        Press(user, picker, kIdOk);
        stayed = picker->isVisible();
        messages = user.MessagesSeen();
        names->setCurrentIndex(names->findText("RL"));
        stage = 3;
        Press(user, picker, kIdOk);
      }
      return false;
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(offered.contains("RL")) << offered.join(",").toStdString();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("\"R\" is not in the list"), std::string::npos) << messages[0];
  EXPECT_EQ(name, "RL");
  // The range factor of the default settings around the present 3k.
  EXPECT_NEAR(Number(initial), 3000, 1e-6);
  EXPECT_LT(Number(low), 3000);
  EXPECT_GT(Number(high), 3000);
}

// A goal's f(x) opens the performance-function picker with its function
// list on screen and the keyboard on it; the function picked there goes
// into the goal.
TEST_F(OptimizeDialogTest, TheGoalsFunctionPickerShowsItsFunctionList) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  bool listShown = false;
  QStringList offered;
  QString picked, goal;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    int stage = 0;
    RunOptimizeScenario(user, [&](QWidget* modal) {
      if (auto* dialog = dynamic_cast<COptimizeDlg*>(modal)) {
        if (stage == 0) {
          stage = 1;
          QTimer::singleShot(0, dialog, [&user, dialog] { Press(user, dialog, kOptGoalPerformance); });
        } else if (stage == 2) {
          goal = dialog->Item<QLineEdit>(kOptGoalFunction)->text();
          Press(user, dialog, kOptClose);
          return true;
        }
        return false;
      }
      if (stage != 1 || modal->windowTitle() != "Performance Functions" || !modal->isActiveWindow())
        return false;
      stage = 2;
      auto* functions = modal->findChild<QComboBox*>(QString::number(kPerfFunctionCombo));
      if (!functions) {
        ADD_FAILURE() << "the picker has no function list";
        modal->close();
        return false;
      }
      // What the user sees at the list's place is the list.
      const QPoint middle = functions->mapTo(modal, functions->rect().center());
      QWidget* shown = modal->childAt(middle);
      listShown = functions->isVisible() && (shown == functions || functions->isAncestorOf(shown));
      for (int i = 0; i < functions->count(); ++i) offered << functions->itemText(i);
      // The keyboard starts on the list: typing picks a function.
      if (QApplication::focusWidget() == functions) QTest::keyClicks(functions, "Rise");
      picked = functions->currentText();
      if (auto* ok = ControlWithText<QPushButton>(modal, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
      return false;
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(listShown);
  // A transient run offers the time-domain functions, not the margins.
  EXPECT_TRUE(offered.contains("Rise_Time")) << offered.join(",").toStdString();
  EXPECT_FALSE(offered.contains("Phase_Margin"));
  EXPECT_EQ(picked, "Rise_Time");
  EXPECT_TRUE(goal.startsWith("Rise_Time(V(OUT)")) << goal.toStdString();
}

}  // namespace
}  // namespace orvx::testing
