#include "circuit/edit_cursors.h"

#include <gtest/gtest.h>

#include "circuit/pane_geometry.h"
#include "core/clock/tick_seconds.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"

namespace orvx {
namespace {

TEST(EditCursors, ToolsAndProbeLettersGiveTheirCursors) {
  struct Case {
    int tool, cursor;
  } cases[] = {{kCmdText, 1901},
               {17604, 1901},
               {kCmdComponent, 1902},
               {kCmdSelect, 1903},
               {17450, 1904},
               {kCmdWire, 1905},
               {17602, 1906},
               {kCmdPanelComponentInfo, 1907},
               {kCmdMeasureV, 1908},
               {kCmdPTag, 1908},
               {kCmdWireDiagonal, 1910},
               {kCmdBus, 1911},
               {kCmdFlag, 1912},
               {kCmdDiam, 1913},
               {kCmdEllipse, 1914},
               {kCmdArc, 1915},
               {kCmdLine, 1916},
               {kCmdTitleBlockTool, 1917},
               {kCmdPie, 1918},
               {kCmdLink, 1931},
               {kCmdRegionEnable, 1933},
               {kCmdHelp, 30977},
               {kCmdCursor, kCursorArrow}};
  for (const Case& c : cases) EXPECT_EQ(ToolCursor(c.tool), c.cursor) << c.tool;
  EXPECT_EQ(ProbeLetterCursor('V'), 1919);
  EXPECT_EQ(ProbeLetterCursor('Z'), 352);
  EXPECT_EQ(ProbeLetterCursor('.'), 1930);
  EXPECT_EQ(ProbeLetterCursor('G'), 1932);
  EXPECT_EQ(ProbeLetterCursor('K'), kCursorKeep);
}

TEST(EditCursors, TheChoiceFollowsItsOrder) {
  CursorFacts f;
  f.tool = kCmdWire;
  EXPECT_EQ(ChooseCursor(f), 1905);
  f.shiftOrControl = true;  // the select cursor whatever the tool
  EXPECT_EQ(ChooseCursor(f), 1903);
  f.dragState = true;
  EXPECT_EQ(ChooseCursor(f), kCursorDrag);
  f.panning = true;  // a right-button pan shows the pan cursor
  EXPECT_EQ(ChooseCursor(f), kCursorPan);
  f = {};
  f.tool = kCmdComponent;
  f.componentCursorOff = true;
  EXPECT_EQ(ChooseCursor(f), kCursorNone);
  f.splitterHit = kHitSplitCrossing;
  EXPECT_EQ(ChooseCursor(f), kCursorSizeAll);
  f.noSplitterZones = true;
  EXPECT_EQ(ChooseCursor(f), kCursorNone);
  f = {};
  f.tool = kCmdSelect;
  f.printEdge = 2;
  EXPECT_EQ(ChooseCursor(f), kCursorSizeNS);
  f.inPane = false;
  EXPECT_EQ(ChooseCursor(f), kCursorArrow);
  f.probeRunBusy = true;
  EXPECT_EQ(ChooseCursor(f), kCursorWait);
  f.appBusy = true;
  EXPECT_EQ(ChooseCursor(f), kCursorKeep);
  // While the application waits, only the wait cursor is applied.
  CursorFacts busy;
  busy.appBusy = true;
  busy.viewKind = 4;
  busy.viewBusy = true;
  EXPECT_EQ(UpdateCursor(busy), kCursorWait);
  busy.viewBusy = false;
  EXPECT_EQ(UpdateCursor(busy), kCursorKeep);
}

TEST(EditCursors, TheCrossHairSitsOnTheNearestGridLine) {
  EXPECT_EQ(CrossHairPixel(11, 0, 1.0), 8);
  EXPECT_EQ(CrossHairPixel(12, 0, 1.0), 16);  // halves away from zero
  EXPECT_EQ(CrossHairPixel(13, 0, 1.0), 16);
  // Scrolled by 20 units at two units per pixel: pixel 5 is unit 30, grid 4
  // (unit 32), back at pixel 6.
  EXPECT_EQ(CrossHairPixel(5, 20, 2.0), 6);
  EXPECT_EQ(CrossHairPixel(-5, 0, 1.0), -8);
  EXPECT_EQ(CrossHairPixel(-3, 0, 1.0), 0);
}

TEST(EditCursors, TickSecondsAreADoubleInSeconds) {
  const double t = GetTickSeconds();
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 4294967.296 + 1);  // the 32-bit millisecond counter wraps
}

}  // namespace
}  // namespace orvx
