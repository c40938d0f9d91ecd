// The dynamic modes as a user reaches them: Analysis > Dynamic DC... puts
// the mode's menu into the menu bar and the operating point on the
// schematic (node values, the information text), an edit recomputes it,
// the same command again ends the mode; Dynamic AC shows its values at the
// dialog's frequency, and its limits dialog steps through lists.
#include <gtest/gtest.h>

// The run contexts' header before Qt's, whose keywords it would meet.
#include "engine/context/thread.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include <string>
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/dynamic_display.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "desktop/gui/dialog2.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/analysis/dynamic_modes.h"
#include "desktop/windows/frame/error_bar.h"
#include "engine/context/run_flags.h"
#include "desktop/schematic_render/in_place_text_edit.h"
#include "desktop/windows/frame/main_menu.h"

namespace orvx::testing {
namespace {

class DynamicModesPath : public UserPathFixture {
 protected:
  static bool MenuBarHas(const QString& title) {
    QMenuBar* bar = MainMenuBar();
    if (!bar) return false;
    for (QAction* action : bar->actions())
      if (action->text().remove('&') == title) return true;
    return false;
  }
  // The value stored at the node a grid-text label names.
  static double NodeValue(CCirWindowView* view, const char* label, int part = 0) {
    CCirThread& c = view->Document()->circuit;
    for (CNode* n = c.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (!text->block.text || std::string(text->block.text) != label || text->labelNode <= 0) continue;
      const CircuitSection& s = c.sections[text->place.section];
      if (text->labelNode > s.nodeCount || text->labelNode >= s.nodeCapacity) break;
      return s.nodeTable[text->labelNode].value[part];
    }
    return NAN;
  }
  static bool ChooseSelectTool(UserPath& user, CCirWindowView* view) {
    QToolButton* select = nullptr;
    if (!user.WaitUntil([&] {
          select = WindowBarButton(view, kCmdSelect);
          return select && select->isEnabled();
        }))
      return false;
    user.Click(select, select->rect().center());
    return user.WaitUntil([&] { return view->Document()->tool == kCmdSelect; }, 3000);
  }
  static bool HasPart(CCirWindowView* view, const char* name) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == name) return true;
    }
    return false;
  }
  // Where a grid text's middle is in the view.
  static QPoint OnScreen(CCirWindowView* view, const GridTextItem* text) {
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    return {area.left + (text->textRect.left + text->textRect.right) / 2 - page->scrollX[pane],
            area.top + (text->textRect.top + text->textRect.bottom) / 2 - page->scrollY[pane]};
  }
  static void Drag(UserPath& user, QWidget* widget, QPoint from, QPoint to) {
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
      QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    user.Pump();
  }
  static GridTextItem* InfoText(CCirWindowView* view) { return FindDynamicInfoText(view->Document()->circuit); }
  // A mode stepping R1 from 3k to 5k through its stepping dialog: OUT
  // before, while the dialog waits after the first case, and at the end.
  struct SteppedCase {
    const char* mode;       // the menu item and the mode's popup
    const char* frequency;  // typed into the limits dialog, or null
    double before, first, second;
    const char* caption;    // what the caption holds between the cases
  };
  void StepR1ThroughTheSteppingDialog(const SteppedCase& c);
  // The example schematic with its source made 1 V DC and 1 V AC; its path,
  // empty when the example has no such source.
  std::string WriteACSourceExample() {
    const std::string file = Example("rc_lowpass_schematic.cir");
    std::string text = ReadWholeFile(file);
    const std::string pulse = "V=PULSE(1 2 0.1m 1u 1u 10m 20m)";
    const std::size_t at = text.find(pulse);
    if (at == std::string::npos) return {};
    text.replace(at, pulse.size(), "V=DC 1 AC 1");
    dir_.Write("rc_lowpass_schematic.cir", text);
    return file;
  }
  // The last value of the shown plot's first curve; NaN without one.
  static double LastOut() {
    CG2DDoc* doc = CurrentAnalysis().plotDocument;
    if (!doc || doc->recordCount < 1 || !doc->HasPointData()) return NAN;
    const PlotWaveform& c = doc->plotRecords[0];
    if (c.lastPoint.empty()) return NAN;
    return *doc->GetPointValue(nullptr, c.yColumn, c.lastPoint[0]);
  }
  // R1's resistance typed over where it stands.
  static bool TypeR1(UserPath& user, CCirWindowView*& view, const char* value) {
    // The circuit window brought up whole, as a click on its maximise
    // button does.
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
        frame->showMaximized();
        break;
      }
    user.Pump(50);
    QPoint centre;
    if (!FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &centre)) return false;
    CCirDoc* doc = view->Document();
    QPoint at;
    for (CNode* n = doc->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != "R1") continue;
      for (CNode* a = item->attributes.head; a; a = a->next) {
        auto* node = static_cast<AttributeNode*>(a);
        if (node->identity != kAttrIdResistance) continue;
        const Rect r = GetAttributeTextRect(item, node);
        const int pane = view->Model().currentPane;
        const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
        const Rect area = view->PaneArea(pane);
        at = QPoint(area.left + (r.left + r.right) / 2 - page->scrollX[pane],
                    area.top + (r.top + r.bottom) / 2 - page->scrollY[pane]);
      }
    }
    user.DoubleClick(view, at);
    CInPlaceTextEdit* box = view->InPlaceEditor();
    if (!user.WaitUntil([&] { return box->isVisible(); })) return false;
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, value);
    QTest::keyClick(box, Qt::Key_Return);
    return user.WaitUntil([&] { return !box->isVisible(); });
  }
};

TEST_F(DynamicModesPath, DynamicDCShowsTheOperatingPointAndFollowsEdits) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic DC...").enabled; }));
    // The limits dialog of the mode opens at once: closed with OK here.
    user.AnswerDialog("Dynamic DC", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return MenuBarHas("Dynamic DC"); }));
    EXPECT_EQ(CurrentAnalysis().currentKind, -1);
    // The pulse source starts at 1 V: 1 V over 1k and 3k.
    ASSERT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 0.75) < 1e-6; }))
        << NodeValue(view, "OUT");
    EXPECT_NEAR(NodeValue(view, "IN"), 1.0, 1e-6);
    GridTextItem* info = InfoText(view);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->block.text).rfind("Dynamic DC\r\nTemperature=27\r\n", 0), 0u) << info->block.text;
    EXPECT_EQ(info->x, 16);
    ASSERT_TRUE(user.FindMenuItem("Analysis", "Dynamic DC...").enabled);

    // R1 deleted: nothing drives OUT any more.
    ASSERT_TRUE(ChooseSelectTool(user, view));
    user.Click(view, r1);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Delete"));
    ASSERT_FALSE(HasPart(view, "R1"));
    ASSERT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT")) < 1e-9; }))
        << NodeValue(view, "OUT");

    // The information text deleted by the user stays deleted.
    info = InfoText(view);
    ASSERT_NE(info, nullptr);
    user.Click(view, OnScreen(view, info));
    ASSERT_TRUE(info->style.flags & kStyleSelected);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Delete"));
    user.Pump(100);
    EXPECT_EQ(InfoText(view), nullptr);

    // The same command again: the mode, its menu and its text go.
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    EXPECT_FALSE(MenuBarHas("Dynamic DC"));
    EXPECT_EQ(InfoText(view), nullptr);
    EXPECT_FALSE(DynamicModes().On());
    EXPECT_EQ(CurrentAnalysis().dynamicMode, -1);
    EXPECT_TRUE(user.DialogsAnswered());
  });
  EXPECT_EQ(status, 0);
}

// Dynamic AC over the low-pass with an AC source of 1 V: its limits dialog
// steps through 1 kHz and 10 kHz at 27 and 50 degrees, the schematic shows
// OUT's magnitude and phase at each step (worked by hand: 0.15569 at
// -78.019 degrees for 1 kHz, 0.015912 at -88.784 for 10 kHz), Previous walks
// back, a quantity choice follows the rules, and Cancel puts back the texts
// the dialog opened with.
TEST_F(DynamicModesPath, DynamicACStepsThroughFrequencyAndTemperatureLists) {
  const std::string file = WriteACSourceExample();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic AC...").enabled; }));
    struct Step {
      double magnitude, phase;
      std::string info;
    };
    std::vector<Step> steps;
    bool previousEnabled = false, startNamedNext = false, imagChosen = false, editsLocked = false;
    std::string frequencyAfterCancel, temperatureAfterCancel;
    int barButtons = 0;
    auto record = [&] {
      GridTextItem* info = InfoText(view);
      steps.push_back({NodeValue(view, "OUT", 0), NodeValue(view, "OUT", 1), info ? info->block.text : ""});
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Dynamic AC Limits");
      if (!dialog) return;
      poll.stop();
      auto* frequency = dialog->findChild<QLineEdit*>("1456");
      auto* temperature = dialog->findChild<QLineEdit*>("1455");
      auto* start = dialog->findChild<QPushButton*>("1438");
      auto* previous = dialog->findChild<QPushButton*>("1559");
      auto* cancel = ControlWithText<QPushButton>(dialog, "Cancel");
      auto* bar = dialog->findChild<QToolBar*>("1588");
      if (!frequency || !temperature || !start || !previous || !cancel || !bar) return;
      barButtons = static_cast<int>(bar->actions().size());
      frequency->selectAll();
      QTest::keyClicks(frequency, "1000,10000");
      temperature->selectAll();
      QTest::keyClicks(temperature, "27,50");
      for (int i = 0; i < 5; ++i) {
        user.Click(start, start->rect().center());
        record();
        if (i == 0) {
          startNamedNext = start->text() == "Next";
          previousEnabled = previous->isEnabled();
          editsLocked = !frequency->isEnabled() && !temperature->isEnabled();
        }
      }
      user.Click(previous, previous->rect().center());
      record();
      // Real with Degrees chosen: the second quantity becomes Imag.
      auto* real = dialog->findChild<QRadioButton*>("1449");
      auto* imag = dialog->findChild<QRadioButton*>("1453");
      if (real && imag) {
        user.Click(real, QPoint(6, real->height() / 2));  // on its circle
        imagChosen = imag->isChecked();
      }
      user.Click(cancel, cancel->rect().center());
    });
    poll.start(20);
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic AC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return !poll.isActive() && user.FindWindow("Dynamic AC Limits") == nullptr; }));
    EXPECT_EQ(barButtons, 7);
    EXPECT_TRUE(startNamedNext);
    EXPECT_TRUE(previousEnabled);
    EXPECT_TRUE(editsLocked);
    EXPECT_TRUE(imagChosen);
    ASSERT_EQ(steps.size(), 6u);
    const double magnitude[] = {0.155688, 0.0159119, 0.155688, 0.0159119, 0.155688, 0.0159119};
    const double phase[] = {-78.0192, -88.7843, -78.0192, -88.7843, -78.0192, -88.7843};
    const char* infos[] = {"Frequency=1000\r\nTemperature=27", "Frequency=10000\r\nTemperature=27",
                           "Frequency=1000\r\nTemperature=50", "Frequency=10000\r\nTemperature=50",
                           "Frequency=1000\r\nTemperature=27", "Frequency=10000\r\nTemperature=50"};
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // The node keeps the complex value; the display converts it.
      const double re = steps[i].magnitude, im = steps[i].phase;
      EXPECT_NEAR(std::hypot(re, im), magnitude[i], 1e-5) << i;
      EXPECT_NEAR(std::atan2(im, re) * kDegreesPerRadian, phase[i], 1e-3) << i;
      EXPECT_NE(steps[i].info.find(infos[i]), std::string::npos) << i << ": " << steps[i].info;
    }
    // Cancel: the texts and quantities the dialog opened with.
    CSchematicRunDoc* run = ExistingSchematicRunDocument(*view->Document());
    auto* plot = run ? dynamic_cast<CAnalysisLimitsDoc*>(run->analysisDocs[kDynamicAC]) : nullptr;
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->dynamicFrequency, "1E6");
    EXPECT_EQ(plot->dynamicTemperature, "27");
    EXPECT_EQ(plot->displayQuantities[0], kQuantityMag);
    EXPECT_EQ(plot->displayQuantities[1], kQuantityDegrees);
    // Leaving dynamic AC: the schematic ends with DC values, no text.
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic AC..."));
    EXPECT_FALSE(DynamicModes().On());
    EXPECT_NEAR(NodeValue(view, "OUT"), 0.75, 1e-6);
    EXPECT_NEAR(NodeValue(view, "OUT", 1), 0, 1e-12);
    EXPECT_EQ(InfoText(view), nullptr);
  });
  EXPECT_EQ(status, 0);
}

// The amplifier in dynamic AC, recomputed again after its dialog: the
// information text stays the last of the circuit's texts (the recompute
// gives the borrowed lists back before it adds one) and is drawn.
TEST_F(DynamicModesPath, TheInformationTextStaysInTheCircuitsTextList) {
  const std::string file = Example("bjt_amplifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "bjt_amplifier_schematic", "R1", &view, &at));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic AC...").enabled; }));
    user.AnswerDialog("Dynamic AC", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic AC..."));
    GridTextItem* info = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (info = InfoText(view)) && info->textRect.right > info->textRect.left; }));
    // The parts' labels were taken from the solution; in dynamic AC they
    // show the mode's quantities, magnitude and phase.
    EXPECT_FALSE(view->RunValueLabels().empty());
    EXPECT_EQ(FormatDynamicACValue({3, 4}), "5,53.1301");
    const CNodeList& texts = view->Document()->circuit.gridTexts;
    EXPECT_EQ(texts.tail, info);
    int count = 0;
    for (CNode* n = texts.head; n; n = n->next) ++count;
    EXPECT_EQ(count, texts.count);
    EXPECT_TRUE(user.DialogsAnswered());
  });
  EXPECT_EQ(status, 0);
}

// The mode's own menu: Limits... opens the dynamic DC dialog (eight display
// buttons), whose information-text box takes the text off the schematic;
// Stepping... opens the stepping dialog on the mode's template; Options >
// Dynamic Auto Run toggles and shows its check.
TEST_F(DynamicModesPath, TheModeMenuReachesItsDialogs) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic DC...").enabled; }));
    user.AnswerDialog("Dynamic DC", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    GridTextItem* info = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (info = InfoText(view)) && info->textRect.right > info->textRect.left; }));
    // The text dragged away comes back there the next time.
    ASSERT_TRUE(ChooseSelectTool(user, view));
    const QPoint from = OnScreen(view, info);
    Drag(user, view, from, from + QPoint(80, 160));
    ASSERT_TRUE(user.WaitUntil([&] { return InfoText(view) && InfoText(view)->y > 120; }));
    const int x = InfoText(view)->x, y = InfoText(view)->y;
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    ASSERT_EQ(InfoText(view), nullptr);
    user.AnswerDialog("Dynamic DC", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return InfoText(view) != nullptr; }));
    EXPECT_EQ(InfoText(view)->x, x);
    EXPECT_EQ(InfoText(view)->y, y);
    int barButtons = 0;
    bool textGone = false;
    std::string hint;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Dynamic DC Limits");
      if (!dialog) return;
      poll.stop();
      auto* bar = dialog->findChild<QToolBar*>("1588");
      auto* info = dialog->findChild<QCheckBox*>("1587");
      auto* ok = ControlWithText<QPushButton>(dialog, "OK");
      if (!bar || !info || !ok) return;
      barButtons = static_cast<int>(bar->actions().size());
      // The pointer over the first button (Grid Text) prompts in the hint line.
      if (auto* first = qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().front()))) {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(first->mapToGlobal(QPoint(4, 4))));
        QApplication::sendEvent(first, &enter);
      }
      if (QWidget* hints = dialog->findChild<QWidget*>("59393"))
        for (QLabel* pane : hints->findChildren<QLabel*>()) hint += pane->text().toStdString();
      user.Click(info, QPoint(6, info->height() / 2));
      textGone = InfoText(view) == nullptr;
      user.Click(ok, ok->rect().center());
    });
    poll.start(20);
    ASSERT_TRUE(user.ChooseMenu("Dynamic DC", "Limits..."));
    ASSERT_TRUE(user.WaitUntil([&] { return !poll.isActive() && !user.FindWindow("Dynamic DC Limits"); }));
    EXPECT_EQ(barButtons, 8);
    EXPECT_EQ(hint, "Shows or hides the grid texts");
    EXPECT_TRUE(textGone);
    // It stays off through the next recompute.
    user.Pump(100);
    EXPECT_EQ(InfoText(view), nullptr);

    int templateId = 0;
    QTimer stepping;
    QObject::connect(&stepping, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<CDialog2*>(user.FindWindow("Stepping"));
      if (!dialog) return;
      stepping.stop();
      templateId = dialog->TemplateId();
      dialog->reject();
    });
    stepping.start(20);
    ASSERT_TRUE(user.ChooseMenu("Dynamic DC", "Stepping..."));
    ASSERT_TRUE(user.WaitUntil([&] { return !stepping.isActive() && !user.FindWindow("Stepping"); }));
    EXPECT_EQ(templateId, 271);

    const bool autoRun = Preferences().dynamicAutoRun != 0;
    ASSERT_TRUE(user.ChooseMenu("Options", "Dynamic Auto Run"));
    EXPECT_EQ(Preferences().dynamicAutoRun != 0, !autoRun);
    EXPECT_TRUE(user.DialogsAnswered());
  });
  EXPECT_EQ(status, 0);
}


// An edit of the schematic while its transient plot is shown: under Dynamic
// Auto Run the analysis runs again; without it the circuit is only made
// again and the plot keeps its points, and an edit that breaks the circuit
// empties the plot and tells how to undo it. The pulse source is 2 V from
// 0.1 ms on: V(OUT) at 5 ms is 2 V over R1 and RL with tau = (R1||RL) 1 uF,
// 1.5 - 0.75 exp(-4.9/0.75) = 1.49891 with R1 1k, 1 - 0.5 exp(-4.9/1.5) =
// 0.98094 with R1 3k.
TEST_F(DynamicModesPath, AnEditWithAnAnalysisShownRunsItAgainOrOnlyRegenerates) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int autoRun = Preferences().dynamicAutoRun;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    Preferences().dynamicAutoRun = 1;
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    QPointer<QWidget> limits = RunSchematicTransientFromLimits(user);
    ASSERT_NE(limits, nullptr);
    auto plot = [] { return CurrentAnalysis().plotDocument; };
    auto lastOut = [] { return LastOut(); };
    auto typeR1 = [&](const char* value) { return TypeR1(user, view, value); };
    ASSERT_TRUE(user.WaitUntil([&] { return plot() && plot()->finishedRuns >= 1 && !RunFlags().runActive.load(); },
                               30000));
    EXPECT_NEAR(lastOut(), 1.49891, 2e-3);
    int runs = plot()->finishedRuns;
    ASSERT_TRUE(typeR1("3k"));
    ASSERT_TRUE(user.WaitUntil([&] { return plot()->finishedRuns > runs && !RunFlags().runActive.load(); }, 30000));
    EXPECT_NEAR(lastOut(), 0.98094, 2e-3);
    EXPECT_EQ(CurrentAnalysis().currentKind, 0);

    // Without Dynamic Auto Run the plot keeps the run it shows. The limits
    // dialog still open shows its document's fields again after the edit:
    // a time range its document took meanwhile is the one on screen.
    ASSERT_TRUE(user.ChooseMenu("Options", "Dynamic Auto Run"));
    ASSERT_EQ(Preferences().dynamicAutoRun, 0);
    runs = plot()->finishedRuns;
    auto* dialog = dynamic_cast<CAnalysisLimitsDlg*>(limits.data());
    ASSERT_NE(dialog, nullptr) << "the limits dialog stays open";
    auto* timeRange = dialog->findChild<QLineEdit*>(QString::number(kLimFirstField));
    ASSERT_NE(timeRange, nullptr);
    const std::string range = dialog->Document().limitStrings[0];
    dialog->Document().limitStrings[0] = "7.5m";
    ASSERT_NE(timeRange->text().toStdString(), "7.5m");
    ASSERT_TRUE(typeR1("1k"));
    user.Pump(300);
    EXPECT_EQ(timeRange->text().toStdString(), "7.5m");
    dialog->Document().limitStrings[0] = range;
    EXPECT_EQ(plot()->finishedRuns, runs);
    EXPECT_NEAR(lastOut(), 0.98094, 2e-3);
    // A value the circuit cannot take: the errors, then the way back.
    user.AnswerDialog("OV11 Error", "OK");
    ASSERT_TRUE(typeR1("1k+("));
    CErrorBar* errors = ErrorWindow();
    ASSERT_NE(errors, nullptr);
    const std::string hint = "------------>>>>>   Click on the Circuit and Hit Ctrl+Z to undo the last change.";
    ASSERT_TRUE(user.WaitUntil([&] {
      for (const std::string& line : errors->Lines().Lines())
        if (line.find(hint) != std::string::npos) return true;
      return false;
    }, 10000));
    const std::vector<std::string>& lines = errors->Lines().Lines();
    EXPECT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.back().rfind("------------>>>>>", 0), 0u) << lines.back();
    EXPECT_FALSE(plot()->HasPointData());
    EXPECT_EQ(plot()->finishedRuns, runs);
  });
  Preferences().dynamicAutoRun = autoRun;
  EXPECT_EQ(status, 0);
}

// Undo and Redo of an edit while the transient plot is shown give the run
// the circuit the step restores: Transient > Run then plots R1 1k's curve
// again (1.49891 V at 5 ms, as above), and 3k's after Redo (0.98094 V);
// under Dynamic Auto Run the step alone runs it again.
TEST_F(DynamicModesPath, UndoAndRedoWithAnAnalysisShownRunTheRestoredCircuit) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int autoRun = Preferences().dynamicAutoRun;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    Preferences().dynamicAutoRun = 0;
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    auto plot = [] { return CurrentAnalysis().plotDocument; };
    auto finished = [&](int runs) {
      return user.WaitUntil([&] { return plot() && plot()->finishedRuns > runs && !RunFlags().runActive.load(); },
                            30000);
    };
    ASSERT_TRUE(finished(0));
    EXPECT_NEAR(LastOut(), 1.49891, 2e-3);
    ASSERT_TRUE(TypeR1(user, view, "3k"));
    // A step of the schematic's undo list, then Transient > Run.
    auto stepThenRun = [&](const char* item) {
      const int runs = plot()->finishedRuns;
      if (!user.WaitUntil([&] { return user.FindMenuItem("Edit", item).enabled; })) return false;
      if (!user.ChooseMenu("Edit", item)) return false;
      return user.ChooseMenu("Transient", "Run") && finished(runs);
    };
    int runs = plot()->finishedRuns;
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    ASSERT_TRUE(finished(runs));
    EXPECT_NEAR(LastOut(), 0.98094, 2e-3);
    ASSERT_TRUE(stepThenRun("Undo Text change"));
    EXPECT_NEAR(LastOut(), 1.49891, 2e-3);
    ASSERT_TRUE(stepThenRun("Redo Text change"));
    EXPECT_NEAR(LastOut(), 0.98094, 2e-3);
    EXPECT_TRUE(ErrorWindow() == nullptr || ErrorWindow()->Lines().Lines().empty());

    ASSERT_TRUE(user.ChooseMenu("Options", "Dynamic Auto Run"));
    ASSERT_EQ(Preferences().dynamicAutoRun, 1);
    runs = plot()->finishedRuns;
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Text change"));
    ASSERT_TRUE(finished(runs));
    EXPECT_NEAR(LastOut(), 1.49891, 2e-3);
    runs = plot()->finishedRuns;
    ASSERT_TRUE(user.ChooseMenu("Edit", "Redo Text change"));
    ASSERT_TRUE(finished(runs));
    EXPECT_NEAR(LastOut(), 0.98094, 2e-3);
  });
  Preferences().dynamicAutoRun = autoRun;
  EXPECT_EQ(status, 0);
}

// The stepping dialog of a mode stepping R1 from 3k to 5k: while it waits
// after the first case the schematic shows that case's OUT, not the value
// of R1 1k the mode started with, and its caption and the information text
// name the case; Next ends on the second. By hand: in
// Dynamic DC 1 V over R1 and 3k (0.75, 0.5, 0.375); in Dynamic AC at 1 kHz
// with the 1 uF across the 3k (0.155688, 0.052756, 0.031717).
void DynamicModesPath::StepR1ThroughTheSteppingDialog(const SteppedCase& c) {
  const std::string file = WriteACSourceExample();
  ASSERT_FALSE(file.empty());
  const std::string limitsTitle = std::string(c.mode) + " Limits";
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    const std::string item = std::string(c.mode) + "...";
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", item.c_str()).enabled; }));
    auto magnitude = [&] { return std::hypot(NodeValue(view, "OUT", 0), NodeValue(view, "OUT", 1)); };
    QTimer limits;
    QObject::connect(&limits, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow(limitsTitle);
      auto* frequency = dialog ? dialog->findChild<QLineEdit*>("1456") : nullptr;
      auto* ok = dialog ? ControlWithText<QPushButton>(dialog, "OK") : nullptr;
      if (!ok || (c.frequency && !frequency)) return;
      limits.stop();
      if (c.frequency) {
        frequency->selectAll();
        QTest::keyClicks(frequency, c.frequency);
      }
      user.Click(ok, ok->rect().center());
    });
    limits.start(20);
    ASSERT_TRUE(user.ChooseMenu("Analysis", item.c_str()));
    ASSERT_TRUE(user.WaitUntil([&] { return !limits.isActive() && !user.FindWindow(limitsTitle); }));
    ASSERT_TRUE(user.WaitUntil([&] { return std::fabs(magnitude() - c.before) < 1e-5; }));

    std::vector<double> shown;
    std::string waitCaption, waitInfo;
    QPointer<QWidget> steppingDialog;
    QTimer waiting;
    QObject::connect(&waiting, &QTimer::timeout, [&] {
      // Between the cases the caption names the case.
      QWidget* dialog = steppingDialog;
      if (!dialog || dialog->windowTitle() == "Stepping") return;
      waiting.stop();
      waitCaption = dialog->windowTitle().toStdString();
      if (const GridTextItem* info = InfoText(view); info && info->block.text) waitInfo = info->block.text;
      shown.push_back(magnitude());
      if (auto* next = dialog->findChild<QPushButton*>("18122")) user.Click(next, next->rect().center());
    });
    QTimer stepping;
    QObject::connect(&stepping, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Stepping");
      if (!dialog) return;
      stepping.stop();
      steppingDialog = dialog;
      auto* component = dialog->findChild<QRadioButton*>("18109");
      auto* linear = dialog->findChild<QRadioButton*>("18106");
      auto* name = dialog->findChild<QComboBox*>("18101");
      auto* from = dialog->findChild<QLineEdit*>("18103");
      auto* to = dialog->findChild<QLineEdit*>("18104");
      auto* step = dialog->findChild<QLineEdit*>("18105");
      auto* yes = dialog->findChild<QRadioButton*>("18113");
      auto* on = dialog->findChild<QRadioButton*>("18116");
      auto* start = dialog->findChild<QPushButton*>("18122");
      auto* close = dialog->findChild<QPushButton*>("23");
      if (!component || !linear || !name || !from || !to || !step || !yes || !on || !start || !close) return;
      user.Click(component, QPoint(6, component->height() / 2));
      user.Click(linear, QPoint(6, linear->height() / 2));
      name->lineEdit()->selectAll();
      QTest::keyClicks(name->lineEdit(), "R1");
      QTest::keyClick(name->lineEdit(), Qt::Key_Tab);
      auto* parameter = dialog->findChild<QComboBox*>("18102");
      if (!parameter) return;
      parameter->lineEdit()->selectAll();
      QTest::keyClicks(parameter->lineEdit(), "Value");
      QTest::keyClick(parameter->lineEdit(), Qt::Key_Tab);
      for (auto [edit, value] : {std::pair{from, "3k"}, std::pair{to, "5k"}, std::pair{step, "2k"}}) {
        edit->selectAll();
        QTest::keyClicks(edit, value);
      }
      user.Click(yes, QPoint(6, yes->height() / 2));
      user.Click(on, QPoint(6, on->height() / 2));
      waiting.start(20);
      // The run goes through both cases before the click returns.
      user.Click(start, start->rect().center());
      shown.push_back(magnitude());
      user.Click(close, close->rect().center());
    });
    stepping.start(20);
    ASSERT_TRUE(user.ChooseMenu(c.mode, "Stepping..."));
    ASSERT_TRUE(user.WaitUntil([&] { return !stepping.isActive() && !user.FindWindow("Stepping"); }, 10000));
    EXPECT_NE(waitCaption.find(c.caption), std::string::npos) << waitCaption;
    // The schematic's information text names the case shown: the first
    // while the dialog waits, the last once the run is over.
    EXPECT_NE(waitInfo.find("R1=3K"), std::string::npos) << waitInfo;
    const GridTextItem* info = InfoText(view);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(std::string(info->block.text ? info->block.text : "").find("R1=5K"), std::string::npos)
        << (info->block.text ? info->block.text : "");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shown[0], c.first, 1e-5);
    EXPECT_NEAR(shown[1], c.second, 1e-5);
    ASSERT_TRUE(user.ChooseMenu("Analysis", item.c_str()));
  });
  EXPECT_EQ(status, 0);
}

TEST_F(DynamicModesPath, TheSteppingDialogShowsEachDynamicDCCaseOnTheSchematic) {
  StepR1ThroughTheSteppingDialog({"Dynamic DC", nullptr, 0.75, 0.5, 0.375, "R1=3K"});
}

TEST_F(DynamicModesPath, TheSteppingDialogShowsEachDynamicACCaseOnTheSchematic) {
  StepR1ThroughTheSteppingDialog(
      {"Dynamic AC", "1000", 0.155688, 0.0527555, 0.0317169, "R1=3K Frequency=1000"});
}

// The limits dialog's "Show Information Text" switch is kept with the
// circuit: switched off and saved, the circuit opened again recomputes its
// operating point (0.75 V at OUT: 1 V over 1k and 3k) without the text, and
// the dialog shows the switch off.
TEST_F(DynamicModesPath, TheInformationTextSwitchIsSavedWithTheCircuit) {
  const std::string file = dir_.Write("rc.cir", ReadWholeFile(Example("rc_lowpass_schematic.cir")));
  // Chooses Dynamic DC; its dialog's switch is read (and clicked when asked)
  // before OK.
  auto startDC = [&](UserPath& user, bool click, int* shown) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Dynamic DC Limits");
      auto* info = dialog ? dialog->findChild<QCheckBox*>("1587") : nullptr;
      auto* ok = dialog ? ControlWithText<QPushButton>(dialog, "OK") : nullptr;
      if (!info || !ok) return;
      poll.stop();
      *shown = info->isChecked() ? 1 : 0;
      if (click) user.Click(info, QPoint(6, info->height() / 2));
      user.Click(ok, ok->rect().center());
    });
    poll.start(20);
    return user.ChooseMenu("Analysis", "Dynamic DC...") &&
           user.WaitUntil([&] { return !poll.isActive() && !user.FindWindow("Dynamic DC Limits"); });
  };
  int shownFirst = -1, shownAgain = -1;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "R1", &view, &r1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic DC...").enabled; }));
    ASSERT_TRUE(startDC(user, true, &shownFirst));
    ASSERT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 0.75) < 1e-6; }));
    EXPECT_EQ(InfoText(view), nullptr);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shownFirst, 1);
  const std::string saved = ReadWholeFile(file);
  const std::size_t section = saved.find("[Limits]\r\nAnalysis=DynamicDC\r\n");
  ASSERT_NE(section, std::string::npos);
  const std::size_t place = saved.find("PlaceText=", section);
  ASSERT_NE(place, std::string::npos);
  EXPECT_EQ(saved.compare(place, 15, "PlaceText=False"), 0) << saved.substr(place, 20);

  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "R1", &view, &r1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic DC...").enabled; }));
    ASSERT_TRUE(startDC(user, false, &shownAgain));
    ASSERT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 0.75) < 1e-6; }));
    user.Pump(100);
    EXPECT_EQ(InfoText(view), nullptr);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shownAgain, 0);
}

}  // namespace
}  // namespace orvx::testing
