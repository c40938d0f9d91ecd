// The circuit window's live parts and drags as a user reaches them: a
// double click flips an animated switch (and the switches of its group
// follow), a Ctrl-drag moves a copy of the selection that Edit > Undo Drag
// Copy takes back, a Shift-drag keeps to one axis, Options > Rubber Banding keeps
// a dragged part's wires, and the analysis menu's Animate... sets how a run
// shows itself; the file saved afterwards holds what the screen showed.
#include <gtest/gtest.h>

// The run contexts' header before Qt's, whose keywords it would meet.
#include "engine/context/thread.h"
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <cstring>
#include <string>

#include <vector>
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/live_states.h"
#include "core/commands/command_ids.h"
#include "digital/digital_network.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/watch_breakpoints.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "schematic/animated_parts.h"
#include "schematic/drag_selection.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "schematic/run_value_labels.h"

namespace orvx::testing {
namespace {

class SchematicLivePath : public UserPathFixture {
 protected:
  // The example with an SPDT switch (STATE "up") and two SPST switches of
  // group A, the first inverted. The parts are the standard library's, so
  // opening the file imports nothing into the program's library.
  std::string SwitchExample() {
    const std::string file = Example("rc_lowpass_schematic.cir");
    std::string text = ReadWholeFile(file);
    auto part = [](const char* name, int x, int y, const char* label, const char* state, const char* group) {
      std::string s = std::string("[Comp]\r\nName=") + name + "\r\nPx=" + std::to_string(x) + "," +
                      std::to_string(y) + "\r\n\r\n[Attr]\r\nON=4,-26,PART\r\nV=" + label +
                      "\r\nStyle=8192\r\n\r\n[Attr]\r\nON=4,14,STATE\r\nV=" + state + "\r\n\r\n";
      if (group) s += std::string("[Attr]\r\nON=4,26,GROUP\r\nV=") + group + "\r\n\r\n";
      return s;
    };
    const std::string parts = part("ANIMATED SPDT SWITCH", 400, 80, "S1", "up", nullptr) +
                              part("ANIMATED SPST SWITCH", 400, 200, "S2", "Closed", "NOT A") +
                              part("ANIMATED SPST SWITCH", 400, 300, "S3", "Open", "a");
    const std::size_t at = text.find("[Wire]");
    EXPECT_NE(at, std::string::npos);
    text.insert(at, parts);
    dir_.Write("rc_lowpass_schematic.cir", text);
    return file;
  }
  // Clicks the window bar's select button once it is enabled.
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
  static DrawingItem* Part(CCirWindowView* view, const char* name) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == name) return item;
    }
    return nullptr;
  }
  static std::string State(CCirWindowView* view, const char* name) {
    DrawingItem* part = Part(view, name);
    return part ? GetAttributeText(part, kAttrIdState) : "(none)";
  }
  static int Parts(CCirWindowView* view) {
    int count = 0;
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next)
      count += static_cast<DrawingItem*>(n)->kind == kItemComponent;
    return count;
  }
  // Runs the transient analysis again (from its menu) so that it waits for
  // RESUME once T reaches the threshold; at the first held point the part
  // is double-clicked in its circuit window (the plot window is in front),
  // and the run then goes on to its end without more waits. The part's
  // STATE right after the click; empty when the run never held.
  static std::string DoubleClickDuringRun(UserPath& user, CCirWindowView* view, const char* part, QPoint at,
                                          const char* threshold) {
    CG2DDoc* plot = CurrentAnalysis().plotDocument;
    if (!plot) return {};
    plot->animationMode = 1;
    plot->animationThresholdText = threshold;
    // The run goes on on this thread inside the menu command; the click
    // comes from the wait's own event pump.
    std::string flipped;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!RunFlags().runPaused.load()) return;
      poll.stop();
      for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                      QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
      }
      flipped = State(view, part);
      plot->animationMode = 0;
    });
    poll.start(20);
    if (!user.ChooseMenu("Transient", "Run") || !user.WaitUntil([&] { return !flipped.empty(); }, 60000) ||
        !user.WaitUntil([&] { return !RunFlags().runActive.load(); }, 60000))
      return {};
    return flipped;
  }
  // A left-button drag: the press and the first move with pressKeys held,
  // the later moves and the release with moveKeys (Shift is pressed once a
  // drag runs: at the press it would take the part out of the selection).
  static void Drag(UserPath& user, QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers pressKeys,
                   Qt::KeyboardModifiers moveKeys) {
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                    Qt::KeyboardModifiers keys) {
      QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, keys);
      QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, pressKeys);
    send(QEvent::MouseMove, from + QPoint(1, 0), Qt::NoButton, Qt::LeftButton, pressKeys);
    for (int step = 1; step <= 4; ++step)
      send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton, moveKeys);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, moveKeys);
    user.Pump();
  }
};

TEST_F(SchematicLivePath, DoubleClicksFlipSwitchesAndTheirGroup) {
  const std::string file = SwitchExample();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint s1, s3;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "S1", &view, &s1));
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "S3", &view, &s3));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    user.DoubleClick(view, s1);
    EXPECT_EQ(State(view, "S1"), "Down");
    // Closing S3 (group "a") opens S2 (group "NOT A").
    user.DoubleClick(view, s3);
    EXPECT_EQ(State(view, "S3"), "Closed");
    EXPECT_EQ(State(view, "S2"), "Open");
    EXPECT_EQ(State(view, "S1"), "Down");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("V=Down\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("V=up\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(SchematicLivePath, CtrlDragCopiesAndShiftDragKeepsToOneAxis) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    const int x = Part(view, "R1")->x, y = Part(view, "R1")->y;
    const int before = Parts(view);
    user.Click(view, at);
    Drag(user, view, at, at + QPoint(40, 48), Qt::ControlModifier, Qt::ControlModifier);
    EXPECT_EQ(Parts(view), before + 1);
    EXPECT_EQ(Part(view, "R1")->x, x);  // the source stays
    ASSERT_NE(Part(view, "R2"), nullptr);
    EXPECT_EQ(Part(view, "R2")->x, x + 40);
    EXPECT_EQ(Part(view, "R2")->y, y + 48);
    ASSERT_TRUE(user.FindMenuItem("Edit", "Undo Drag Copy").enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Drag Copy"));
    EXPECT_EQ(Parts(view), before);

    // Shift: (30, 5) from the first move point moves R1 across only.
    user.Click(view, at);
    Drag(user, view, at, at + QPoint(32, 6), Qt::NoModifier, Qt::ShiftModifier);
    EXPECT_EQ(Part(view, "R1")->y, y);
    EXPECT_GT(Part(view, "R1")->x, x);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Px=" + std::to_string(Part(view, "R1")->x) + "," + std::to_string(y) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(saved.find("\nV=R2\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// Options > Rubber Banding on: R1 dragged down keeps its wires (the wire at its
// pin follows, a stub keeps the joint at the node it led to); the saved
// file has them as the screen showed them.
TEST_F(SchematicLivePath, RubberBandingKeepsTheWiresOfADraggedPart) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    ASSERT_TRUE(user.FindMenuItem("Options", "Rubber Banding").enabled);
    ASSERT_TRUE(user.ChooseMenu("Options", "Rubber Banding"));
    const int wires = view->Document()->circuit.items.count;
    user.Click(view, at);
    // R1 (80,80)-(128,80) goes 16 down: the wire from its right pin to the
    // node at 192 follows, its far end sliding down the wire to C1.
    Drag(user, view, at, at + QPoint(0, 16), Qt::NoModifier, Qt::NoModifier);
    EXPECT_EQ(Part(view, "R1")->y, 96);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("Pxs=128,96,192,96\r\n"), std::string::npos);
    // At the node (two more wires) a stub keeps the joint, down to the
    // moved wire.
    EXPECT_NE(saved.find("Pxs=192,80,192,96\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("Pxs=128,80,192,80\r\n"), std::string::npos);
    EXPECT_GT(view->Document()->circuit.items.count, wires);
    // Undo takes the stubs back with the move.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Move"));
    EXPECT_EQ(view->Document()->circuit.items.count, wires);
    ASSERT_TRUE(user.ChooseMenu("Options", "Rubber Banding"));  // off again
  });
  EXPECT_EQ(status, 0);
}

// Transient > Animate... (the analysis's own menu) sets how a run shows
// itself: a fixed delay typed as -2 seconds is stored as 2000 ms; a run
// with a delay of 0 goes through, showing every point.
TEST_F(SchematicLivePath, AnimateOptionsSetTheDelayAndARunGoesThroughIt) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] {
      return CurrentAnalysis().plotDocument && !RunFlags().runActive.load() &&
             user.FindMenuItem("Transient", "Animate...").enabled;
    }));
    CG2DDoc* plot = CurrentAnalysis().plotDocument;
    user.AnswerDialogStep("Animate Options", "", "Wait a fixed delay of");
    user.AnswerDialogInField("Animate Options", "17365", "-2", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Animate..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(plot->animationMode, 2);
    EXPECT_EQ(plot->animationDelay, 2000);

    // A delay of 0: a run shows every point, waiting only for the next
    // tick.
    user.AnswerDialogInField("Animate Options", "17365", "0", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Animate..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(plot->animationDelay, 0);
    EXPECT_EQ(plot->animationMode, 2);
    const std::uint32_t before = plot->animationLastDisplay;
    ASSERT_TRUE(user.FindMenuItem("Transient", "Animate...").enabled);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    ASSERT_TRUE(user.WaitUntil([&] { return !RunFlags().runActive.load(); }, 60000));
    EXPECT_NE(plot->animationLastDisplay, before);
    EXPECT_EQ(RunFlags().runPaused.load(), 0);
  });
  EXPECT_EQ(status, 0);
}

// A switch flipped while a run waits at a point reaches the run's devices:
// S4 across RL (wired beside it) is open when the run starts and closed by a double click
// during it, so V(OUT) ends near 0 instead of near its open-switch value.
TEST_F(SchematicLivePath, ASwitchFlippedDuringARunChangesItsOutput) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(file);
  const std::size_t at = text.find("[Wire]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at,
              "[Comp]\r\nName=ANIMATED SPST SWITCH\r\nPx=320,128\r\n\r\n[Attr]\r\nON=4,-26,PART\r\n"
              "V=S4\r\nStyle=8192\r\n\r\n[Attr]\r\nON=4,14,STATE\r\nV=Open\r\n\r\n"
              "[Wire]\r\nPxs=256,128,320,128\r\n\r\n[Wire]\r\nPxs=368,128,368,176\r\n\r\n"
              "[Wire]\r\nPxs=368,176,256,176\r\n\r\n");
  dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint s4;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "S4", &view, &s4));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          return CurrentAnalysis().plotDocument && CurrentAnalysis().plotDocument->finishedRuns > 0 &&
                 !RunFlags().runActive.load();
        },
        60000));

    double open = 0, im = 0;
    ASSERT_TRUE(EvaluateRunValue(CurrentAnalysis().circuitDocument, 0, "V(OUT)", &open, &im));
    ASSERT_GT(open, 0.5);

    // The next run waits for RESUME at every point (the Animate dialog's
    // own test sets the mode through the dialog).
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "S4", &view, &s4));
    EXPECT_EQ(DoubleClickDuringRun(user, view, "S4", s4, "0"), "Closed");
    double closed = 0;
    ASSERT_TRUE(EvaluateRunValue(CurrentAnalysis().circuitDocument, 0, "V(OUT)", &closed, &im));
    EXPECT_LT(std::abs(closed), open / 100);
  });
  EXPECT_EQ(status, 0);
}

// A digital switch flipped while a run waits at a point drives its output
// from then on: U9 (STATE 0) lights LED1; after the double click during
// the run its node ends high in the run's own digital states.
TEST_F(SchematicLivePath, ADigitalSwitchFlippedDuringARunDrivesItsNode) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(file);
  const std::size_t at = text.find("[Wire]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at,
              "[Comp]\r\nName=DIGITAL SWITCH\r\nPx=480,400\r\n\r\n[Attr]\r\nON=4,-26,PART\r\n"
              "V=U9\r\nStyle=8192\r\n\r\n[Attr]\r\nON=4,14,STATE\r\nV=0\r\n\r\n"
              "[Comp]\r\nName=DIGITAL LED\r\nPx=560,400\r\n\r\n[Attr]\r\nON=4,-26,PART\r\n"
              "V=LED1\r\nStyle=8192\r\n\r\n"
              "[Wire]\r\nPxs=480,400,560,400\r\n\r\n");
  // The digital parts' I/O model on the Text page.
  const std::string area = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
  const std::size_t page = text.find(area);
  ASSERT_NE(page, std::string::npos);
  text.insert(page + area.size(), "Text=\".MODEL IO_STD UIO()\"\r\n");
  dir_.Write("rc_lowpass_schematic.cir", text);
  // The level the run's first context left on the switch's output node.
  auto level = [](DrawingItem* part) {
    const CCTDoc* run = CurrentAnalysis().circuitDocument;
    const CThread* context = run && run->threads && run->threadsInUse > 0 ? run->threads[0] : nullptr;
    const DigitalNetwork* n = context ? context->digitalNetwork.get() : nullptr;
    for (int gate = 1; n && gate <= n->GateCount; ++gate)
      if (n->GatePart[static_cast<std::size_t>(gate)] == part) return n->Level(n->OutputNode(gate, 1));
    return -1;
  };
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint u9;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "U9", &view, &u9));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] {
          return CurrentAnalysis().plotDocument && CurrentAnalysis().plotDocument->finishedRuns > 0 &&
                 !RunFlags().runActive.load();
        },
        60000));
    EXPECT_EQ(level(Part(view, "U9")), kLevel0);

    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "U9", &view, &u9));
    // The run waits once T has passed 1m: the click comes well into it.
    EXPECT_EQ(DoubleClickDuringRun(user, view, "U9", u9, "1m"), "1");
    EXPECT_EQ(level(Part(view, "U9")), kLevel1);
  });
  EXPECT_EQ(status, 0);
}

// The meter's labels are its buttons: a double click on "Analog" sets how
// it shows its value, one on "Autoscale" turns autoscaling off.
TEST_F(SchematicLivePath, DoubleClicksOnTheMetersLabelsSetItsDisplay) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(file);
  const std::size_t at = text.find("[Wire]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at,
              "[Comp]\r\nName=ANIMATED METER\r\nPx=400,80\r\n\r\n[Attr]\r\nON=4,-26,PART\r\nV=M1\r\n"
              "Style=8192\r\n\r\n[Attr]\r\nON=4,14,ANALOG OR DIGITAL\r\nV=Digital\r\nStyle=8192\r\n\r\n");
  dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint m1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "M1", &view, &m1));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    auto* meter = static_cast<ComponentItem*>(Part(view, "M1"));
    MeterState* state = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      view->repaint();
      state = LiveStateOf<MeterState>(meter);
      return state && !state->analogRect.Empty() && !state->autoscaleRect.Empty();
    }));
    auto centre = [](const LiveRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    user.DoubleClick(view, centre(state->analogRect));
    EXPECT_EQ(std::string(GetAttributeText(meter, kAttrIdAnalogDigital)), "Analog");
    // The library's meter comes with AUTOSCALE "On".
    EXPECT_EQ(std::string(GetAttributeText(meter, kAttrIdAutoscaleSwitch)), "On");
    view->repaint();
    user.DoubleClick(view, centre(state->autoscaleRect));
    EXPECT_EQ(std::string(GetAttributeText(meter, kAttrIdAutoscaleSwitch)), "Off");
    EXPECT_EQ(LiveStateOf<MeterState>(meter)->autoscale, 0);
  });
  EXPECT_EQ(status, 0);
}

// After a transient run Options > Current labels the parts' currents with
// the run's own values: RL's current is the run's V(OUT) over its 3k. Its
// label dragged elsewhere keeps its place after the next run.
TEST_F(SchematicLivePath, CurrentLabelsShowTheRunsValues) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "RL", &view, &at));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] {
      return CurrentAnalysis().plotDocument && CurrentAnalysis().plotDocument->finishedRuns > 0 &&
             !RunFlags().runActive.load();
    }));
    EXPECT_TRUE(view->RunValueLabels().empty());
    // The circuit window in front (from the Windows menu), its labels on.
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.ChooseMenu("Options", "Current"));
    ASSERT_TRUE(user.WaitUntil([&] {
      view->repaint();
      return !view->RunValueLabels().empty();
    }));
    const RunValueLabel* current = nullptr;
    for (const RunValueLabel& label : view->RunValueLabels())
      if (label.name == "I" && std::string(GetAttributeText(label.part, kAttrIdPart)) == "RL") current = &label;
    ASSERT_NE(current, nullptr);
    double out = 0, im = 0;
    ASSERT_TRUE(EvaluateRunValue(CurrentAnalysis().circuitDocument, 0, "V(OUT)", &out, &im));
    EXPECT_NE(out, 0);
    EXPECT_NEAR(std::abs(current->valueA.last.real()), std::abs(out) / 3000, std::abs(out) / 3000 * 1e-6);
    RunValueDisplay display;
    display.current = true;
    EXPECT_EQ(RunValueLabelText(*current, display).substr(0, 2), "I=");

    // The label dragged with the mouse: its top-left follows to where the
    // button comes up, and it keeps that place after the next run.
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    std::int32_t* record = current->part->offsetRecords[current->slot].values;
    const GridPoint anchor = current->anchor;
    const QPoint grab(area.left + anchor.x + record[3] + 3 - page->scrollX[pane],
                      area.top + anchor.y + record[4] + 3 - page->scrollY[pane]);
    const QPoint drop = grab + QPoint(40, 30);
    int labelPane = -1;
    ASSERT_GE(view->HitTestRunValueLabel({grab.x(), grab.y()}, &labelPane), 0);
    ASSERT_TRUE(ChooseSelectTool(user, view));
    view->Document()->modified = false;
    Drag(user, view, grab, drop, Qt::NoModifier, Qt::NoModifier);
    const std::int32_t dx = drop.x() - area.left + page->scrollX[pane] - anchor.x;
    const std::int32_t dy = drop.y() - area.top + page->scrollY[pane] - anchor.y;
    EXPECT_EQ(record[3], dx);
    EXPECT_EQ(record[4], dy);
    EXPECT_TRUE(view->Document()->modified);
    const int runs = CurrentAnalysis().plotDocument->finishedRuns;
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    ASSERT_TRUE(user.WaitUntil([&] {
      return CurrentAnalysis().plotDocument->finishedRuns > runs && !RunFlags().runActive.load();
    }, 60000));
    view->repaint();
    bool kept = false;
    for (const RunValueLabel& label : view->RunValueLabels())
      if (label.name == "I" && std::string(GetAttributeText(label.part, kAttrIdPart)) == "RL")
        kept = label.part->offsetRecords[label.slot].values[3] == dx &&
               label.part->offsetRecords[label.slot].values[4] == dy;
    EXPECT_TRUE(kept);
    ASSERT_TRUE(user.ChooseMenu("Options", "Current"));  // off again
  });
  EXPECT_EQ(status, 0);
}

// A transformer's windings are labelled with the run's values: T1 drives
// RT (100 ohms) from its secondary, so the secondary winding's current is
// RT's current of the same run.
TEST_F(SchematicLivePath, TransformerWindingsShowTheirCurrents) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(file);
  const std::size_t at = text.find("[Wire]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at,
              "[Comp]\r\nName=Transformer\r\nPx=400,80\r\n\r\n[Attr]\r\nON=4,-26,PART\r\nV=T1\r\n"
              "Style=8192\r\n\r\n[Attr]\r\nON=4,14,VALUE\r\nV=1m,1m,.99\r\n\r\n"
              "[Comp]\r\nName=Resistor\r\nPx=352,80\r\n\r\n[Attr]\r\nON=4,-26,PART\r\nV=RT\r\n"
              "Style=8192\r\n\r\n[Attr]\r\nON=4,-14,RESISTANCE\r\nV=100\r\nStyle=8192\r\n\r\n"
              "[Comp]\r\nName=Ground\r\nPx=448,96\r\n\r\n[Comp]\r\nName=Ground\r\nPx=400,96\r\n\r\n"
              "[Comp]\r\nName=Ground\r\nPx=352,80\r\n\r\n"
              "[Wire]\r\nPxs=256,80,256,40\r\n\r\n[Wire]\r\nPxs=256,40,448,40\r\n\r\n"
              "[Wire]\r\nPxs=448,40,448,80\r\n\r\n");
  // A sine drive, so that the windings carry current at the run's end.
  const std::size_t pulse = text.find("PULSE(1 2 0.1m 1u 1u 10m 20m)");
  ASSERT_NE(pulse, std::string::npos);
  text.replace(pulse, std::strlen("PULSE(1 2 0.1m 1u 1u 10m 20m)"), "SIN(0 1 1.1k)");
  dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint t1;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "T1", &view, &t1));
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] {
      return CurrentAnalysis().plotDocument && CurrentAnalysis().plotDocument->finishedRuns > 0 &&
             !RunFlags().runActive.load();
    }));
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.ChooseMenu("Options", "Current"));
    ASSERT_TRUE(user.WaitUntil([&] {
      view->repaint();
      return !view->RunValueLabels().empty();
    }));
    std::vector<const RunValueLabel*> windings;
    const RunValueLabel* load = nullptr;
    for (const RunValueLabel& label : view->RunValueLabels()) {
      const std::string part = GetAttributeText(label.part, kAttrIdPart);
      if (part == "T1" && label.name == "I") windings.push_back(&label);
      if (part == "RT" && label.name == "I") load = &label;
    }
    ASSERT_EQ(windings.size(), 2u);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(windings[1]->flags, kLabelCurrent);
    const double secondary = std::abs(windings[1]->valueA.last.real());
    const double rt = std::abs(load->valueA.last.real());
    EXPECT_GT(rt, 1e-6);
    EXPECT_NEAR(secondary, rt, rt * 1e-6);
    RunValueDisplay display;
    display.current = true;
    EXPECT_EQ(RunValueLabelText(*windings[1], display).substr(0, 2), "I=");
    ASSERT_TRUE(user.ChooseMenu("Options", "Current"));  // off again
  });
  EXPECT_EQ(status, 0);
}

// Resting the mouse on a wire marks the other wires of its node (and only
// those), numbering the drawing first; moving off onto empty paper takes
// the marks away again.
TEST_F(SchematicLivePath, TheHoveredWiresNodeIsMarked) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint unused;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &unused));
    CCirThread& c = view->Document()->circuit;
    std::vector<WireItem*> wires;
    for (CNode* n = c.items.head; n; n = n->next)
      if (static_cast<DrawingItem*>(n)->kind == kItemWire) wires.push_back(static_cast<WireItem*>(n));
    ASSERT_EQ(wires.size(), 5u);
    const int pane = view->Model().currentPane;
    const CircuitPage* page = c.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    auto onScreen = [&](int x, int y) {
      return QPoint(area.left + x - page->scrollX[pane], area.top + y - page->scrollY[pane]);
    };
    auto hover = [&](QPoint at) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(view, &move);
      user.Pump(50);
    };
    auto marked = [&] {
      std::vector<bool> on;
      for (WireItem* w : wires) on.push_back((w->style.flags & kItemNodeHighlight) != 0);
      return on;
    };
    // The wire down from the junction at 192,80 (the file's fourth): the
    // junction's node runs back to R1 and on to the output, not through R1
    // to the source; the hovered wire is marked as the hovered object.
    hover(onScreen(192, 104));
    EXPECT_EQ(marked(), (std::vector<bool>{false, true, true, false, true}));
    hover(onScreen(500, 400));
    EXPECT_EQ(marked(), (std::vector<bool>(5, false)));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
