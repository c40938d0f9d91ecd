/*
 * Checks the pure rules behind the main window's commands: which number starts which analysis,
 * when a command is enabled, and where windows go on the screen. The functions take a
 * FrameCommandState or plain rectangles and return their result, so no window is needed. The tests
 * build states by copying one and changing a field, which ties a changed answer to that field.
 */
#include "shell/main_window/frame_commands.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(FrameCommands, AnalysisStartsAndTheirEnabling) {
  int kind = -1;
  bool probe = false;
  ASSERT_TRUE(AnalysisStartCommand(kCmdProbeAC, &kind, &probe));
  EXPECT_EQ(kind, 1);
  EXPECT_TRUE(probe);
  ASSERT_TRUE(AnalysisStartCommand(kCmdStability, &kind, &probe));
  EXPECT_EQ(kind, 5);
  EXPECT_FALSE(probe);
  EXPECT_FALSE(AnalysisStartCommand(17628, &kind, &probe));  // dynamic AC is the plot's

  // The states differ in small steps: drawn adds three items to empty, and busy and batch each
  // change one flag of drawn. An empty circuit still allows a transient analysis but no probing.
  FrameCommandState empty;  // an empty circuit window
  empty.topContext = empty.topIsCircuit = true;
  FrameCommandState drawn = empty;
  drawn.topDrawingItems = 3;
  FrameCommandState text;
  text.topContext = text.topIsText = true;
  FrameCommandState busy = drawn;
  busy.noAnalysis = false;
  FrameCommandState batch = drawn;
  batch.autoRun = true;
  struct Case {
    const char* name;
    const FrameCommandState* s;
    bool transient, probeTransient, distortion;
  } cases[] = {
      {"empty circuit", &empty, true, false, false}, {"drawn circuit", &drawn, true, true, true},
      {"text deck", &text, true, true, false},       {"analysis running", &busy, false, false, false},
      {"AutoRun", &batch, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnalysisCommandEnabled(kCmdTransient, *c.s), c.transient) << c.name;
    EXPECT_EQ(AnalysisCommandEnabled(kCmdProbeTransient, *c.s), c.probeTransient) << c.name;
    EXPECT_EQ(AnalysisCommandEnabled(kCmdHarmonicDistortion, *c.s), c.distortion) << c.name;
  }
}

TEST(FrameCommands, WindowListsLayoutsAndSizes) {
  WindowListCommand c = FindWindowListCommand(14612);
  EXPECT_EQ(c.list, 0);
  EXPECT_EQ(c.show, 9);
  c = FindWindowListCommand(17381);
  EXPECT_EQ(c.list, 5);
  EXPECT_TRUE(c.listCommand);
  EXPECT_EQ(FindWindowListCommand(14651).list, -1);  // between FFTADD and its first show
  EXPECT_TRUE(FindWindowListCommand(14930).addCommand);

  FrameCommandState s;
  s.analysisShown = s.plotDocument = true;
  EXPECT_TRUE(WindowListCommandEnabled(FindWindowListCommand(14930), s, 0));
  // The last argument makes the difference: with 0 this show command is disabled and with 1 it is
  // enabled, while the add command above works with 0.
  EXPECT_FALSE(WindowListCommandEnabled(FindWindowListCommand(14942), s, 0));
  EXPECT_TRUE(WindowListCommandEnabled(FindWindowListCommand(14942), s, 1));
  s.paused = true;
  EXPECT_FALSE(WindowListCommandEnabled(FindWindowListCommand(14932), s, 1));

  // The odd width loses no pixel: the left column gets 801 / 2 = 400 and the plot the remaining
  // 401. The watch window takes the bottom quarter, 600 / 4 = 150, and so starts at 450.
  const WatchLayout l = WatchWindowLayout(801, 600);
  EXPECT_EQ(l.watch, (FrameRect{0, 450, 400, 150}));
  EXPECT_EQ(l.circuit, (FrameRect{0, 0, 400, 450}));
  EXPECT_EQ(l.plot, (FrameRect{400, 0, 401, 600}));
  FrameRect r;
  ASSERT_TRUE(FixedMainWindowSize(kCmdWindow1024, &r));
  EXPECT_EQ(r, (FrameRect{0, 0, 1024, 768}));
  ASSERT_TRUE(FixedMainWindowSize(kCmdWindow700, &r));
  EXPECT_EQ(r, (FrameRect{0, 0, 700, 540}));
  EXPECT_TRUE(LogsCommand(1, false));
  EXPECT_FALSE(LogsCommand(2, false));
  EXPECT_TRUE(LogsCommand(2, true));
  EXPECT_TRUE(IsComponentMenuCommand(25000, 25100));
  EXPECT_FALSE(IsComponentMenuCommand(24999, 25100));
}

TEST(FrameCommands, SpanningAllMonitorsLeavesOutTheTaskBar) {
  // Two 1920 x 1080 screens side by side, the primary on the left.
  const FrameRect both{0, 0, 3840, 1080};
  struct Case {
    FrameRect work, expected;
  } cases[] = {
      {{0, 0, 1920, 1040}, {0, 0, 3840, 1040}},    // task bar at the bottom
      {{0, 40, 1920, 1040}, {0, 40, 3840, 1040}},  // at the top
      {{60, 0, 1860, 1080}, {60, 0, 3780, 1080}},  // at the left
      {{0, 0, 1860, 1080}, {0, 0, 1860, 1080}},    // at the right: up to the work area's edge
  };
  // The span reaches the far edge of both screens only if the work area touches the primary's
  // right edge at 1920. With the bar at the left, 60 + 1860 = 1920, so the width is 3840 - 60 =
  // 3780; with the bar at the right, 1860 falls short and the window stays on the primary.
  for (const Case& c : cases) EXPECT_EQ(SpanAllMonitors(both, c.work, 1920), c.expected);
}

}  // namespace
}  // namespace orvx
