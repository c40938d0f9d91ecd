// Parameter sliders as a user reaches them: with R1 selected and the
// example's transient shown, Transient > Add Slider opens the slider
// dialog on R1 with its range filled in; OK brings up its bar, and the Up
// key on the bar writes a new value into R1 as one undo step. The shown
// analysis runs again at once, and what it writes equals the batch run of
// the circuit with that value. The Transient menu lists the slider, its
// item hides and shows the bar, and the saved file keeps the slider.
#include <gtest/gtest.h>

// The run contexts' header before Qt's, whose keywords it would meet.
#include "engine/context/thread.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>

#include <string>
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/popup_menu.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/watch_breakpoints.h"
#include "engine/context/run_flags.h"
#include "schematic/ctwindow/text_document.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/sliders/schematic_sliders.h"
#include "shell/sliders/slider_record.h"
#include "desktop/windows/tools/optimize_options_dlg.h"
#include "desktop/windows/frame/slider_bar.h"
#include "desktop/windows/frame/slider_dlg.h"

namespace orvx::testing {
namespace {

class SlidersPath : public UserPathFixture {
 protected:
  static CSliderFloats* ShownBar() {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* bar = dynamic_cast<CSliderFloats*>(w); bar && bar->isVisible()) return bar;
    return nullptr;
  }
  static DrawingItem* Part(CCirDoc* schematic, const char* name) {
    for (CNode* n = schematic->circuit.items.head; n; n = n->next)
      if (std::string(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdPart)) == name)
        return static_cast<DrawingItem*>(n);
    return nullptr;
  }
  // Brings the circuit's window to the front from the Windows menu.
  static bool ShowCircuitWindow(UserPath& user, const std::string& file) {
    std::string entry;
    for (const std::string& item : user.MenuItems("Windows"))
      if (item.size() > file.size() && item.substr(item.size() - file.size()) == file) entry = item;
    std::erase(entry, '&');
    return !entry.empty() && user.ChooseMenu("Windows", entry);
  }
  // The value stored at the node a grid-text label names.
  static double NodeValue(CCirWindowView* view, const char* label) {
    CCirThread& c = view->Document()->circuit;
    for (CNode* n = c.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (!text->block.text || std::string(text->block.text) != label || text->labelNode <= 0) continue;
      const CircuitSection& s = c.sections[text->place.section];
      if (text->labelNode > s.nodeCount || text->labelNode >= s.nodeCapacity) break;
      return s.nodeTable[text->labelNode].value[0];
    }
    return NAN;
  }
  // Options > Preferences, Sliders page: "Show Slider" checked, OK.
  static void TurnOnShowSlider(UserPath& user) {
    bool shown = false;
    WhenShown preferences("Preferences", [&](QWidget* sheet) {
      ASSERT_TRUE(ChooseSheetPage(user, sheet, "Sliders"));
      auto* show = sheet->findChild<QCheckBox*>("1876");
      ASSERT_NE(show, nullptr);
      if (!show->isChecked())
        QTest::mouseClick(show, Qt::LeftButton, Qt::NoModifier, QPoint(6, show->height() / 2));
      auto* ok = sheet->findChild<QAbstractButton*>("1");
      ASSERT_NE(ok, nullptr);
      QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(6, ok->height() / 2));
      shown = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Preferences..."));
    ASSERT_TRUE(user.WaitUntil([&] { return shown && !DialogTitled("Preferences"); }));
  }
  // The last value of the shown plot's curve with the Y expression.
  static double LastValueOf(const std::string& y) {
    CG2DDoc* doc = CurrentAnalysis().plotDocument;
    if (!doc || !doc->HasPointData()) return NAN;
    for (int i = 0; i < doc->recordCount; ++i) {
      const PlotWaveform& c = doc->plotRecords[i];
      if (!str_equal_nocase(c.expressionText[1], y) || c.lastPoint.empty()) continue;
      const double* v = doc->GetPointValue(nullptr, c.yColumn, c.lastPoint[0]);
      return v ? *v : NAN;
    }
    return NAN;
  }
  static bool RunDone(int before) {
    const CG2DDoc* plot = CurrentAnalysis().plotDocument;
    return plot && plot->finishedRuns > before && !RunFlags().runActive.load();
  }
};

TEST_F(SlidersPath, ASliderChangesR1AndTheShownRunFollows) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const std::string tno = dir_.Path("rc_lowpass_schematic.TNO");
  std::string firstRun;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    QToolButton* select = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (select = WindowBarButton(view, kCmdSelect)) && select->isEnabled(); }));
    user.Click(select, select->rect().center());
    user.Click(view, r1);
    ASSERT_TRUE(user.WaitUntil([&] { return view->Document()->circuit.CountSelected(1, nullptr) == 1; }));

    // Before an analysis there is nothing to add a slider to.
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(0); }, 60000));
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(tno).empty(); }));
    firstRun = ReadWholeFile(tno);
    EXPECT_FALSE(user.FindMenuItem("Transient", "Slider Windows...").enabled);  // none yet

    user.AnswerDialog("Slider", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Slider"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    CSliderFloats* bar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (bar = ShownBar()) != nullptr; }));
    SliderRecord& slider = bar->Record();
    EXPECT_EQ(slider.Link, "R1");
    EXPECT_EQ(slider.Min, "500");  // the range about the value 1k
    EXPECT_EQ(slider.Max, "2000");
    EXPECT_EQ(slider.Default, "1000");
    ASSERT_TRUE(user.WaitUntil([&] { return slider.hasValue != 0; }));
    EXPECT_DOUBLE_EQ(slider.current, 1000);
    EXPECT_EQ(bar->NameLine(), bar->Vertical() ? "R1\n1K" : "R1=1K");
    EXPECT_EQ(bar->MinText(), "500");
    EXPECT_EQ(bar->MaxText(), "2K");

    // Up: one step of 10 % of the range.
    const int runs = CurrentAnalysis().plotDocument->finishedRuns;
    // A click on the bar outside its channel gives its slider the keys.
    user.Click(bar->ClientArea(), QPoint(2, 2));
    ASSERT_TRUE(user.WaitUntil([&] { return QApplication::focusWidget() == bar->Control(); }, 3000));
    user.Key(Qt::Key_Up);
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(runs); }, 60000));
    ASSERT_TRUE(user.WaitUntil([&] { return ReadWholeFile(tno) != firstRun; }));
    EXPECT_DOUBLE_EQ(slider.current, 1150);
    CCirDoc* schematic = view->Document();
    DrawingItem* part = nullptr;
    for (CNode* n = schematic->circuit.items.head; n; n = n->next)
      if (std::string(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdPart)) == "R1")
        part = static_cast<DrawingItem*>(n);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(GetAttributeText(part, kAttrIdResistance), "1.15K");

    // The bar's own menu: Make Default keeps the value as the default.
    const std::vector<std::string> entries = ChooseFromPopupMenu(
        [&] {
          const QPoint at(2, 2);
          QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->ClientArea()->mapToGlobal(at));
          QApplication::sendEvent(bar->ClientArea(), &event);
        },
        "Make Default");
    EXPECT_EQ(entries, (std::vector<std::string>{"Set to Default", "Make Default"}));
    EXPECT_EQ(slider.Default, "1.15K");

    // Slider Windows lists it; Hide takes the bar away.
    int rows = 0;
    bool listed = false;
    WhenShown list("Sliders", [&](QWidget* dialog) {
      auto* tree = dialog->findChild<QTreeWidget*>();
      ASSERT_NE(tree, nullptr);
      rows = tree->topLevelItemCount();
      ASSERT_EQ(rows, 1);
      EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "R1");
      user.Click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center());
      for (const char* text : {"Hide", "Close"})
        if (QPushButton* button = ControlWithText<QPushButton>(dialog, text))
          user.Click(button, button->rect().center());
      listed = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Transient", "Slider Windows..."));
    ASSERT_TRUE(user.WaitUntil([&] { return listed && !DialogTitled("Sliders"); }));
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(user.ChooseMenu("Transient", "R1"));
    ASSERT_TRUE(user.WaitUntil([&] { return bar->isVisible(); }));

    // The menu lists the slider: its item hides the bar and shows it again.
    EXPECT_TRUE(user.FindMenuItem("Transient", "R1").found);
    ASSERT_TRUE(user.ChooseMenu("Transient", "R1"));
    ASSERT_TRUE(user.WaitUntil([&] { return !bar->isVisible(); }));
    ASSERT_TRUE(user.ChooseMenu("Transient", "R1"));
    ASSERT_TRUE(user.WaitUntil([&] { return bar->isVisible(); }));

    // The circuit's window: the change is its undo step; the file keeps
    // the slider.
    ASSERT_TRUE(ShowCircuitWindow(user, file));
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Slider change for R1 to 1.15K").found);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    ASSERT_TRUE(user.WaitUntil([&] { return ReadWholeFile(file).find("[Slider]") != std::string::npos; }));
  });
  EXPECT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find("Link=R1\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Analysis=Transient\r\nLink=R1"), std::string::npos);
  // The run after the change is the batch run of the circuit at the new value.
  std::string changed = source;
  const std::size_t at = changed.find("V=1k");
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, 4, "V=1.15K");
  const std::string shown = ReadWholeFile(tno);
  EXPECT_TRUE(shown != firstRun);
  EXPECT_TRUE(shown == BatchOutput("rc_lowpass_schematic.cir", changed, "/T", ".TNO"));
}

// A SPICE text deck's slider: with its transient shown, Transient > Add
// Slider with R1 chosen in the dialog (Smart Entry fills 500 .. 2k about
// its 1k), then Up on the bar (a step of 10 % of the range, 150) and a
// drag from the middle of the channel (1250, rounded down to the steps:
// 1.2K) to its maximum end (2k, rounded down: 1.95K). Each change writes
// R1's line of the deck as one undo step, and the run that follows plots
// the divider at the new R1: V(OUT) = 3k / (R1 + 3k) of the 1 V source.
// Undo takes the last step back; the saved deck keeps that line and no
// slider (a text file has no place for one).
TEST_F(SlidersPath, ATextDecksSliderWritesItsLineAndTheRunFollows) {
  const std::string file = dir_.Write(
      "divider.cir", "RC divider\r\nV1 IN 0 DC 1\r\nR1 IN OUT 1k\r\nR2 OUT 0 3k\r\nC1 OUT 0 1n\r\n"
                     ".TRAN 1u 50u\r\n.END\r\n");
  std::string textAfterUp, textAfterDrag, textAfterUndo;
  double outAtStart = NAN, outAfterUp = NAN, outAfterPress = NAN, outAfterDrag = NAN;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("divider") != nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    QWidget* limits = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(0); }, 60000));
    outAtStart = LastValueOf("V(OUT)");
    bool chosen = false;
    std::string min, max;
    WhenShown dialog("Slider", [&](QWidget* window) {
      auto* picker = dynamic_cast<COptimizeOptionsDlg*>(window);
      ASSERT_NE(picker, nullptr);
      QComboBox* names = picker->Names();
      ASSERT_GE(names->findText("R1"), 0);
      // R1 chosen from the list the name box drops down.
      names->showPopup();
      QAbstractItemView* list = names->view();
      ASSERT_TRUE(user.WaitUntil([&] { return list->isVisible(); }, 3000));
      const QModelIndex r1 = list->model()->index(names->findText("R1"), 0);
      user.Click(list->viewport(), list->visualRect(r1).center());
      ASSERT_TRUE(user.WaitUntil([&] { return !list->isVisible() && names->currentText() == "R1"; }, 3000));
      min = picker->Item<QLineEdit>(kSliderMinEdit)->text().toStdString();
      max = picker->Item<QLineEdit>(kSliderMaxEdit)->text().toStdString();
      auto* ok = picker->findChild<QAbstractButton*>("1");
      ASSERT_NE(ok, nullptr);
      user.Click(ok, ok->rect().center());
      chosen = true;
    });
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add Slider").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Slider"));
    ASSERT_TRUE(user.WaitUntil([&] { return chosen && !DialogTitled("Slider"); }));
    EXPECT_EQ(min, "500");
    EXPECT_EQ(max, "2000");
    CSliderFloats* bar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (bar = ShownBar()) != nullptr; }));
    SliderRecord& slider = bar->Record();
    EXPECT_EQ(slider.Link, "R1");
    ASSERT_TRUE(user.WaitUntil([&] { return slider.hasValue != 0; }));
    EXPECT_DOUBLE_EQ(slider.current, 1000);
    CTxtDoc* deck = dynamic_cast<CTxtDoc*>(slider.document);
    ASSERT_NE(deck, nullptr);
    auto text = [deck] { return GetDocThread(deck)->GetPage(0, 0)->textWindow->GetText(); };

    // Up on the bar: 1k + 150.
    int runs = CurrentAnalysis().plotDocument->finishedRuns;
    user.Click(bar->ClientArea(), QPoint(2, 2));
    ASSERT_TRUE(user.WaitUntil([&] { return QApplication::focusWidget() == bar->Control(); }, 3000));
    user.Key(Qt::Key_Up);
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(runs); }, 60000));
    textAfterUp = text();
    outAfterUp = LastValueOf("V(OUT)");
    EXPECT_DOUBLE_EQ(slider.current, 1150);

    // A drag from the middle of the channel to its maximum end.
    const SliderRect channel = bar->ChannelRect();
    const QPoint middle((channel.left + channel.right) / 2, (channel.top + channel.bottom) / 2);
    const QPoint end = bar->Vertical() ? QPoint(middle.x(), channel.top) : QPoint(channel.right, middle.y());
    QWidget* control = bar->Control();
    auto inControl = [&](QPoint p) { return control->mapFrom(bar->ClientArea(), p); };
    runs = CurrentAnalysis().plotDocument->finishedRuns;
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, inControl(middle));
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(runs); }, 60000));
    EXPECT_DOUBLE_EQ(slider.current, 1200);
    outAfterPress = LastValueOf("V(OUT)");
    runs = CurrentAnalysis().plotDocument->finishedRuns;
    QMouseEvent move(QEvent::MouseMove, QPointF(inControl(end)), QPointF(control->mapToGlobal(inControl(end))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &move);
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(runs); }, 60000));
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, inControl(end));
    EXPECT_DOUBLE_EQ(slider.current, 1950);
    textAfterDrag = text();
    outAfterDrag = LastValueOf("V(OUT)");

    // The text window's Edit > Undo takes the last change back.
    ASSERT_TRUE(ShowCircuitWindow(user, file));
    const UndoRecord* step = deck->CurrentUndoRecord();
    ASSERT_NE(step, nullptr);
    EXPECT_STREQ(step->label, "Slider change for R1 to 1.95K");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo"));
    textAfterUndo = text();
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    ASSERT_TRUE(user.WaitUntil([&] { return !deck->modified; }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(outAtStart, 0.75, 1e-6);
  EXPECT_NE(textAfterUp.find("R1 IN OUT 1.15K\r\n"), std::string::npos) << textAfterUp;
  EXPECT_NEAR(outAfterUp, 3.0 / 4.15, 1e-6);
  EXPECT_NEAR(outAfterPress, 3.0 / 4.2, 1e-6);
  EXPECT_NE(textAfterDrag.find("R1 IN OUT 1.95K\r\n"), std::string::npos) << textAfterDrag;
  EXPECT_NEAR(outAfterDrag, 3.0 / 4.95, 1e-6);
  EXPECT_NE(textAfterUndo.find("R1 IN OUT 1.2K\r\n"), std::string::npos) << textAfterUndo;
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find("R1 IN OUT 1.2K\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("[Slider]"), std::string::npos);
}

// With "Show Slider" on (Options > Preferences, Sliders page), Up in the
// circuit window nudges the selected R1 by 10 % of its value, and a click
// three quarters along R1's own slider sets it about that origin (-v ..
// 3v); each time the shown run follows, as the batch runs the circuit.
TEST_F(SlidersPath, PartSlidersNudgeAndClickR1) {
  const std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const std::string tno = dir_.Path("rc_lowpass_schematic.TNO");
  std::string nudged, clicked;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    TurnOnShowSlider(user);
    EXPECT_EQ(SliderDefaults().showSlider, 1);

    QToolButton* select = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (select = WindowBarButton(view, kCmdSelect)) && select->isEnabled(); }));
    user.Click(select, select->rect().center());
    user.Click(view, r1);
    CCirDoc* schematic = view->Document();
    ASSERT_TRUE(user.WaitUntil([&] { return schematic->circuit.CountSelected(1, nullptr) == 1; }));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(0); }, 60000));
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(tno).empty(); }));
    const std::string first = ReadWholeFile(tno);

    ASSERT_TRUE(ShowCircuitWindow(user, file));
    int runs = CurrentAnalysis().plotDocument->finishedRuns;
    view->setFocus();
    user.Key(Qt::Key_Up);
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(runs); }, 60000));
    ASSERT_TRUE(user.WaitUntil([&] { return ReadWholeFile(tno) != first; }));
    nudged = ReadWholeFile(tno);
    DrawingItem* part = Part(schematic, "R1");
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(GetAttributeText(part, kAttrIdResistance), "1.1K");
    EXPECT_STREQ(GetAttributeText(part, kSliderAttrOrigin), "1000");

    // Three quarters along the track (0,16)-(48,16) of the flat part.
    ASSERT_TRUE(ShowCircuitWindow(user, file));
    part = Part(schematic, "R1");
    ASSERT_EQ(part->rotation, 0);
    const GridPoint at = view->Input().DrawingToPane(0, {part->x + 36, part->y + 16});
    runs = CurrentAnalysis().plotDocument->finishedRuns;
    user.Click(view, QPoint(at.x, at.y));
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(runs); }, 60000));
    ASSERT_TRUE(user.WaitUntil([&] { return ReadWholeFile(tno) != nudged; }));
    clicked = ReadWholeFile(tno);
    EXPECT_STREQ(GetAttributeText(Part(schematic, "R1"), kAttrIdResistance), "2K");
  });
  EXPECT_EQ(status, 0);
  ResetSliderDefaults();  // the program's defaults for the tests after this one
  auto withR1 = [&](const char* value) {
    std::string text = source;
    const std::size_t at = text.find("V=1k");
    text.replace(at, 4, std::string("V=") + value);
    return BatchOutput("rc_lowpass_schematic.cir", text, "/T", ".TNO");
  };
  EXPECT_TRUE(nudged == withR1("1.1K"));
  EXPECT_TRUE(clicked == withR1("2K"));
}

// Two sliders the file keeps docked at the right, R2 above R1: after the
// run their bars come back in that order, though R1 is listed first.
TEST_F(SlidersPath, DockedBarsComeBackWhereTheFileKeepsThem) {
  std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  auto section = [](const char* link, const char* rect) {
    return std::string("[Slider]\r\nAnalysis=Transient\r\nLink=") + link +
           "\r\nMin=500\r\nMax=5k\r\nDefault=1k\r\nShow=True\r\nMRUDockID=59421\r\n"
           "Floating=False\r\nLocalOffset=True\r\nRect=" + rect + "\r\n";
  };
  if (!source.empty() && source.back() != '\n') source += "\r\n";
  source += section("R1", "0,300,60,500") + section("R2", "0,40,60,260");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(0); }, 60000));
    CSliderFloats *first = nullptr, *second = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      first = second = nullptr;
      for (QWidget* w : QApplication::allWidgets())
        if (auto* bar = dynamic_cast<CSliderFloats*>(w); bar && bar->isVisible())
          (bar->Record().Link == "R1" ? first : second) = bar;
      return first && second;
    }));
    user.Pump(100);
    EXPECT_FALSE(first->isFloating());
    EXPECT_FALSE(second->isFloating());
    EXPECT_EQ(first->DockBarId(), kDockBarRight);
    EXPECT_EQ(second->DockBarId(), kDockBarRight);
    EXPECT_LT(second->geometry().bottom(), first->geometry().top());
  });
  EXPECT_EQ(status, 0);
}

// In Dynamic DC (Analysis > Dynamic DC...) the part sliders move R1 and
// the operating point shown on the schematic follows at once: 1 V over R1
// and R2 = 3k gives OUT = 3k / (R1 + 3k).
TEST_F(SlidersPath, DynamicDCFollowsPartSliders) {
  const std::string file = dir_.Write("rc_lowpass_schematic.cir",
                                      ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir"));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic DC...").enabled; }));
    user.AnswerDialog("Dynamic DC", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 0.75) < 1e-6; }))
        << NodeValue(view, "OUT");

    QToolButton* select = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (select = WindowBarButton(view, kCmdSelect)) && select->isEnabled(); }));
    user.Click(select, select->rect().center());
    user.Click(view, r1);
    CCirDoc* schematic = view->Document();
    ASSERT_TRUE(user.WaitUntil([&] { return schematic->circuit.CountSelected(1, nullptr) == 1; }));
    view->setFocus();
    user.Key(Qt::Key_Up);
    ASSERT_TRUE(user.WaitUntil([&] {
      return std::string(GetAttributeText(Part(schematic, "R1"), kAttrIdResistance)) == "1.1K";
    }));
    EXPECT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 3.0 / 4.1) < 1e-6; }))
        << NodeValue(view, "OUT");
    user.Key(Qt::Key_Down);
    user.Key(Qt::Key_Down);
    ASSERT_TRUE(user.WaitUntil([&] {
      return std::string(GetAttributeText(Part(schematic, "R1"), kAttrIdResistance)) == "900";
    }));
    EXPECT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 3.0 / 3.9) < 1e-6; }))
        << NodeValue(view, "OUT");

    // With "Show Slider" on, a click three quarters along R1's track sets
    // 2k about its origin of 1k.
    TurnOnShowSlider(user);
    ASSERT_EQ(SliderDefaults().showSlider, 1);
    DrawingItem* part = Part(schematic, "R1");
    ASSERT_EQ(part->rotation, 0);
    const GridPoint at = view->Input().DrawingToPane(0, {part->x + 36, part->y + 16});
    user.Click(view, QPoint(at.x, at.y));
    ASSERT_TRUE(user.WaitUntil([&] {
      return std::string(GetAttributeText(Part(schematic, "R1"), kAttrIdResistance)) == "2K";
    }));
    EXPECT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 0.6) < 1e-6; }))
        << NodeValue(view, "OUT");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    EXPECT_TRUE(user.DialogsAnswered());
  });
  ResetSliderDefaults();
  EXPECT_EQ(status, 0);
}

// A slider added in a transient (Transient > Add Slider proposes C1) and
// kept after File > Exit Analysis: Analysis > Dynamic DC... then builds the
// schematic's value labels with the slider's part in the circuit, and
// shows OUT = 3k / (1k + 3k) of the 1 V source without damaging the heap.
TEST_F(SlidersPath, DynamicDCAfterATransientsSlider) {
  const std::string file = dir_.Write("rc_lowpass_schematic.cir",
                                      ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir"));
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint r1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &r1));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return RunDone(0); }, 60000));
    user.AnswerDialog("Slider", "OK");
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add Slider").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Slider"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    CSliderFloats* bar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (bar = ShownBar()) != nullptr; }));
    EXPECT_EQ(bar->Record().Link, "C1");
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Exit Analysis").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Dynamic DC...").enabled; }));
    user.AnswerDialog("Dynamic DC", "OK");
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(user.WaitUntil([&] { return std::fabs(NodeValue(view, "OUT") - 0.75) < 1e-6; }))
        << NodeValue(view, "OUT");
    // The start closed the numeric output it opened: the circuit's context
    // no longer writes to that stream.
    const CThread* zero = GetDocThread(SchematicRunDocumentOf(*view->Document()));
    ASSERT_NE(zero, nullptr);
    const CG2DDoc* plot = CurrentAnalysis().plotDocument;
    EXPECT_TRUE(!zero->outputFile || (plot && zero->outputFile == plot->numericOut.documentStream));
    user.Pump(200);
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Dynamic DC..."));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
