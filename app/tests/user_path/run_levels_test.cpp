// Hierarchy levels while a run is on, as a user reaches them: the load of
// the RC low-pass made into a macro, a transient started, and during the
// run Info (Ctrl+I, then a click on the macro part) shows the macro's own
// level from the run's context. It stays there while the analysis is on;
// Alt+Up goes back to the circuit, with the window's own table again. In
// probe mode a click on the macro part opens its level the same way.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/user_path/user_library_folder.h"
#include "app/tests/user_path/during_run.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "engine/context/run_flags.h"
#include "plots/limits/limits_doc.h"
#include "plots/probe/probe_mode.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

class RunLevelsPath : public UserPathFixture {
 protected:
  // The low-pass with OUT off the load (so a band takes C1 and RL alone)
  // and a transient long enough to act on while it goes.
  std::string Fixture(bool longRun = true) {
    std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
    auto replace = [&](const std::string& from, const std::string& to) {
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    replace("Text=\"OUT\"\r\nPx=192,80\r\n", "Text=\"OUT\"\r\nPx=128,80\r\n");
    if (longRun) {
      replace("TRange=5m\r\n", "TRange=1\r\n");
      replace("TStep=0\r\n", "TStep=10u\r\n");
    }
    dir_.Write("rc.cir", text);
    return dir_.Path("rc.cir");
  }
  static ComponentItem* MacroPart(CCirWindowView* view) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && static_cast<ComponentItem*>(item)->definition &&
          static_cast<ComponentItem*>(item)->definition->type == 22)
        return static_cast<ComponentItem*>(item);
    }
    return nullptr;
  }
  static QPoint At(CCirWindowView* view, int x, int y) {
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    return QPoint(area.left + x - page->scrollX[pane], area.top + y - page->scrollY[pane]);
  }
  // The RC's load made into a macro (Ctrl+M on the band over C1 and RL),
  // and the circuit's window current again; the macro part.
  ComponentItem* MakeLoadMacro(UserPath& user, const std::string& file, CCirWindowView** view) {
    QPoint at;
    if (!FindPartOnScreen(user, "rc", "C1", view, &at) || !ChooseSelectTool(user, *view)) return nullptr;
    Drag(user, *view, At(*view, 160, 64), At(*view, 272, 200));
    user.AnswerDialogWithText("Make Macro", dir_.Path("load.MAC"), "OK");
    (*view)->setFocus();
    user.Key(Qt::Key_M, Qt::ControlModifier);
    if (!user.WaitUntil([&] { return user.DialogsAnswered() && MacroPart(*view) != nullptr; })) return nullptr;
    if (!user.WaitUntil([&] { return user.FindMenuItem("Windows", "1 " + file).enabled; }) ||
        !user.ChooseMenu("Windows", "1 " + file))
      return nullptr;
    (*view)->setFocus();
    return MacroPart(*view);
  }
  static bool ProbeReady() {
    CAnalysisLimitsDoc* doc = ProbeDocument();
    return doc && doc->runMode == kProbeReady && !RunFlags().runActive.load();
  }
  // Make Macro writes Macro.cmp into the user's library folder, the test's own.
  UserLibraryFolder libraries_{dir_.Path("my_library")};
};

TEST_F(RunLevelsPath, InfoOnAMacroDuringARunShowsItsLevelAndAltUpGoesBack) {
  const std::string file = Fixture();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    libraries_.Use();
    CCirWindowView* view = nullptr;
    ComponentItem* macro = MakeLoadMacro(user, file, &view);
    ASSERT_NE(macro, nullptr);
    const Rect box = ComputeBoundingRect(macro);
    // Info is the circuit window's tool now.
    user.Key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return view->Document()->tool == kCmdPanelComponentInfo; }, 3000));

    // While the run goes on: the click on the macro part, then Alt+Up.
    int shownDuringRun = 0;
    bool lent = false;
    std::string title;
    QTimer poll;
    int step = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!RunGoingAndMaximised(view, step)) return;
      if (step == 1) {
        step = 2;
        // Where the part is now: the run's windows may have moved the panes.
        const QPoint onMacro = At(view, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
        ClickNow(view, onMacro);
        shownDuringRun = view->Model().level;
        lent = view->Model().LevelSource() != nullptr;
        title = view->windowTitle().toStdString();
      }
    });
    poll.start(20);
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return step == 2 && !RunFlags().runActive.load(); }, 60000));
    poll.stop();
    EXPECT_GE(shownDuringRun, 2);
    EXPECT_TRUE(lent);
    EXPECT_NE(title.find("[X1]"), std::string::npos) << title;
    // The run over, the analysis still on: Alt+Up goes back to the circuit,
    // whose own table the window takes again.
    EXPECT_EQ(view->Model().level, shownDuringRun);
    view->setFocus();
    user.Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(view->Model().level, 1);
    EXPECT_EQ(view->Model().LevelSource(), nullptr);
    EXPECT_EQ(view->windowTitle().toStdString().find("[X1]"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// A macro inside a macro: the load made into a macro, and that macro part
// made into one again. During the run Info on the outer part shows its
// level, and Info there on the inner part goes one level further down.
TEST_F(RunLevelsPath, InfoDuringARunGoesDownANestedMacro) {
  const std::string file = Fixture();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    libraries_.Use();
    CCirWindowView* view = nullptr;
    ComponentItem* inner = MakeLoadMacro(user, file, &view);
    ASSERT_NE(inner, nullptr);
    const Rect innerBox = ComputeBoundingRect(inner);
    // The outer part may take the freed inner part's address: it is told
    // by the macro it stands for.
    const ComponentDef* innerMacro = inner->definition;
    ASSERT_TRUE(ChooseSelectTool(user, view));
    Drag(user, view, At(view, innerBox.left - 8, innerBox.top - 8), At(view, innerBox.right + 8, innerBox.bottom + 8));
    user.AnswerDialogWithText("Make Macro", dir_.Path("outer.MAC"), "OK");
    view->setFocus();
    user.Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && MacroPart(view) && MacroPart(view)->definition != innerMacro; }));
    const Rect outerBox = ComputeBoundingRect(MacroPart(view));
    // Back to the circuit's window, wherever the Windows menu lists it now.
    std::string item;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (const char* n : {"1 ", "2 ", "3 "})
        if (user.FindMenuItem("Windows", n + file).enabled) item = n + file;
      return !item.empty();
    }));
    ASSERT_TRUE(user.ChooseMenu("Windows", item));
    view->setFocus();
    user.Key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return view->Document()->tool == kCmdPanelComponentInfo; }, 3000));

    std::vector<int> levels;
    std::string title;
    QTimer poll;
    int step = 0;
    auto click = [&](QPoint at) {
      ClickNow(view, at);
      levels.push_back(view->Model().level);
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!RunGoingAndMaximised(view, step)) return;
      if (step == 1) {
        step = 2;
        click(At(view, (outerBox.left + outerBox.right) / 2, (outerBox.top + outerBox.bottom) / 2));
        // The macro part the shown level draws.
        const CCirThread* shown = view->Model().LevelSource();
        const DrawingItem* part = nullptr;
        for (CNode* n = shown ? shown->items.head : nullptr; n && !part; n = n->next) {
          auto* item = static_cast<DrawingItem*>(n);
          if (item->place.macroInstance == view->Model().level && item->kind == kItemComponent &&
              static_cast<ComponentItem*>(item)->definition &&
              static_cast<ComponentItem*>(item)->definition->type == 22)
            part = item;
        }
        if (!part) return;
        const Rect box = ComputeBoundingRect(part);
        click(At(view, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
        title = view->windowTitle().toStdString();
      }
    });
    poll.start(20);
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return step == 2 && !RunFlags().runActive.load(); }, 60000));
    poll.stop();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_GE(levels[0], 2);
    EXPECT_GT(levels[1], levels[0]);
    EXPECT_NE(title.find("[X"), std::string::npos) << title;
    // Alt+Up climbs back one level at a time.
    view->setFocus();
    user.Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(view->Model().level, levels[0]);
    user.Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(view->Model().level, 1);
    EXPECT_EQ(view->Model().LevelSource(), nullptr);
  });
  EXPECT_EQ(status, 0);
}

// In probe mode a click on a macro part opens the macro: the window shows
// its level (no variable list comes up, no curve is added), and the probe
// tool stays on for the parts inside. Alt+Up goes back.
TEST_F(RunLevelsPath, AProbeClickOnAMacroOpensItsLevel) {
  const std::string file = Fixture(false);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    libraries_.Use();
    CCirWindowView* view = nullptr;
    ComponentItem* macro = MakeLoadMacro(user, file, &view);
    ASSERT_NE(macro, nullptr);
    const Rect box = ComputeBoundingRect(macro);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Probe Transient...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Probe Transient..."));
    ASSERT_TRUE(user.WaitUntil(ProbeReady, 20000));
    ASSERT_EQ(view->Document()->tool, kCmdProbe);
    Maximise(view);
    ASSERT_TRUE(user.WaitUntil([&] { return view->height() >= 100; }));
    // No variable list is answered: one coming up would fail the test.
    user.Click(view, At(view, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
    ASSERT_TRUE(user.WaitUntil([&] { return view->Model().level >= 2; }, 3000));
    EXPECT_NE(view->windowTitle().toStdString().find("[X1]"), std::string::npos);
    EXPECT_EQ(ProbeDocument()->recordCount, 0);
    EXPECT_EQ(view->Document()->tool, kCmdProbe);
    // The capacitor's upper pin inside is the node the macro takes OUT on:
    // the curve is the RC's response (0.75 V, then towards 1.5 V with
    // 0.75 ms from 0.1 ms), and the level stays shown.
    user.Click(view, At(view, 80, 112));
    ASSERT_TRUE(user.WaitUntil([&] { return ProbeReady() && ProbeDocument()->recordCount == 1; }));
    EXPECT_EQ(ProbeDocument()->plotRecords[0].expressionText[1], "V(OUT)");
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.minY, 0.75, 1e-3);
    EXPECT_NEAR(ProbeDocument()->plotRecords[0].extents.maxY, 1.5 - 0.75 * std::exp(-4.9 / 0.75), 2e-3);
    EXPECT_GE(view->Model().level, 2);
    // Y: Current and a click on the load resistor inside: its current, by
    // its name in the macro (3k carries V(OUT) / 3k).
    ASSERT_TRUE(user.ChooseMenu("Quantities", "Y: Current"));
    user.Click(view, At(view, 144, 136));
    ASSERT_TRUE(user.WaitUntil([&] { return ProbeReady() && ProbeDocument()->recordCount == 2; }));
    const PlotWaveform& load = ProbeDocument()->plotRecords[1];
    EXPECT_EQ(load.expressionText[1], "I(X1.RL)");
    EXPECT_NEAR(load.extents.minY, 0.75 / 3000, 1e-6);
    EXPECT_NEAR(load.extents.maxY, (1.5 - 0.75 * std::exp(-4.9 / 0.75)) / 3000, 1e-6);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
    EXPECT_GE(view->Model().level, 2);
    view->setFocus();
    user.Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(view->Model().level, 1);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
