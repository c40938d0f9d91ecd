#include <gtest/gtest.h>

#include "core/commands/command_ids.h"
#include "core/source_names/source_names.h"
#include "engine/context/run_messages.h"
#include "shell/bars/error_lines.h"
#include "shell/bars/sizing_bar_layout.h"
#include "shell/bars/status_panes.h"
#include "shell/bars/tab_bar_layout.h"
#include "core/profile/profile_names.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

TEST(StatusPanes, PaneOrderFollowsTheSettings) {
  EXPECT_EQ(MainStatusPanes({}), (std::vector<int>{59144, 59146}));
  EXPECT_EQ(MainStatusPanes({true, true, true, true}),
            (std::vector<int>{59144, 59147, 59148, 59146, 59145, 59143, 59149}));
  EXPECT_EQ(MainStatusPanes({false, false, true, true}), (std::vector<int>{59144, 59146, 59143, 59149}));
  EXPECT_EQ(HintBarPanes(3), (std::vector<int>{59146, 101, 103}));
  EXPECT_EQ(HintBarPanes(1), (std::vector<int>{59146}));
}

TEST(StatusPanes, ClockAndThreadsTexts) {
  EXPECT_EQ(ClockText(0, 5), " 12:05 AM ");
  EXPECT_EQ(ClockText(12, 0), " 12:00 PM ");
  EXPECT_EQ(ClockText(13, 5), " 1:05 PM ");
  EXPECT_EQ(ClockText(11, 59), " 11:59 AM ");
  EXPECT_EQ(ThreadsText(0), "");
  EXPECT_EQ(ThreadsText(3), "Threads=3");
}

TEST(StatusPanes, ProgressMovesOnlyForward) {
  StatusProgressState p;
  p.SetRange(0, 200);
  EXPECT_EQ(p.SetPos(50), 25);
  EXPECT_EQ(PercentText(25), "25%");
  EXPECT_EQ(p.SetPos(50), -1);  // same position
  EXPECT_EQ(p.SetPos(20), -1);  // falling
  EXPECT_EQ(p.SetPos(51), -1);  // still 25 %
  EXPECT_EQ(p.SetPos(100), 50);
  p.SetRange(0, 10);
  EXPECT_EQ(p.SetPos(1), 10);  // starts again after a new range
  p.SetRange(5, 5);
  EXPECT_EQ(p.SetPos(7), -1);  // no width: nothing, no division
  // Large positions do not overflow the product.
  p.SetRange(0, 2000000000);
  EXPECT_EQ(p.SetPos(1000000000), 50);
}

TEST(StatusPanes, ModePaneTexts) {
  ModePaneFacts f;
  EXPECT_EQ(ChooseModePane(f).text, "");  // no active document
  f.dynamicDisplay = true;
  f.dynamicDc = true;
  EXPECT_EQ(ChooseModePane(f).text, "DC Operating point");
  f.dynamicDc = false;
  EXPECT_EQ(ChooseModePane(f).text, LocalizedItemText(6));
  f = {};
  f.plotActive = f.runActive = true;
  f.activeKind = 5;
  EXPECT_EQ(ChooseModePane(f).stringId, kMsgModeRunning);
  f.probeMode = true;
  EXPECT_EQ(ChooseModePane(f).text, "Wait. Writing Probe Data File.");
  f.runActive = false;
  f.probeModeText = "Probe";
  EXPECT_EQ(ChooseModePane(f).text, "Probe");
  f = {};
  f.activeKind = 3;
  EXPECT_EQ(ChooseModePane(f).text, "Edit");
  f.activeKind = 1;
  f.toolCommand = kCmdGraphic;
  EXPECT_EQ(ChooseModePane(f).text, "Graphic");

  EXPECT_EQ(ShortTip("Select mode\nSelect (Ctrl+E)"), "Select ");
  EXPECT_EQ(ShortTip("Wire\n&Wire mode\tW"), "Wire mode");
  EXPECT_EQ(ShortTip("No line end"), "");
}

TEST(StatusPanes, HintBarHeight) {
  StatusBarMetrics m{16, 3, 2, 1, 2, 2, 10};
  // 13 + 4 + 2 + 4 - 1
  EXPECT_EQ(StatusBarHeight(m, 1), 22);
  // 6 x 13 + 9, plus 6 x 3 of leading
  EXPECT_EQ(StatusBarHeight(m, 6), 78 + 9 + 18);
  m.minimumHeight = 40;
  EXPECT_EQ(StatusBarHeight(m, 1), 40);
}

// ---- Sizing bars

TEST(SizingBarLayout, TwoBarsInARowGetTheirInnerEdges) {
  const BarRect window{0, 0, 200, 100};
  const BarNonClient single = CalcBarNonClient(window, kDockBarTop, 0, 1, true, true);
  EXPECT_EQ(single.edgeFlags, kBarEdgeBottom | kSizingBarFlag);
  const BarNonClient first = CalcBarNonClient(window, kDockBarTop, 0, 2, true, true);
  const BarNonClient second = CalcBarNonClient(window, kDockBarTop, 1, 2, true, true);
  EXPECT_EQ(first.edgeFlags, kBarEdgeRight | kBarEdgeBottom | kSizingBarFlag);
  EXPECT_EQ(second.edgeFlags, kBarEdgeLeft | kBarEdgeBottom | kSizingBarFlag);
  // 5 border, 5 per sizable edge, 12 of gripper on the left.
  EXPECT_EQ(first.client, (BarRect{17, 5, 190, 90}));
  EXPECT_EQ(first.closeX, 4);
  EXPECT_EQ(first.closeY, 5);
  // Docked left in a column: the gripper goes on top.
  const BarNonClient vert = CalcBarNonClient(window, kDockBarLeft, 0, 1, true, true);
  EXPECT_EQ(vert.edgeFlags, kBarEdgeRight | kSizingBarFlag);
  EXPECT_EQ(vert.client, (BarRect{5, 17, 190, 95}));
  EXPECT_EQ(vert.closeX, 178);
  EXPECT_EQ(vert.closeY, 4);
  const BarNonClient floating = CalcBarNonClient(window, kDockBarFloat, 0, 1, true, true);
  EXPECT_EQ(floating.edgeFlags, kSizingBarFlag);
  EXPECT_EQ(floating.client, (BarRect{3, 5, 197, 97}));
}

TEST(SizingBarLayout, EdgeRectanglesAndHitCodes) {
  const BarRect window{0, 0, 200, 100};
  const int flags = kBarEdgeLeft | kBarEdgeRight | kBarEdgeBottom | kSizingBarFlag;
  BarRect edge;
  ASSERT_TRUE(GetEdgeRect(window, kHitLeft, flags, true, true, &edge));
  EXPECT_EQ(edge, (BarRect{1, 6, 6, 94}));  // shortened at top and bottom in a horizontal row
  ASSERT_TRUE(GetEdgeRect(window, kHitBottom, flags, true, true, &edge));
  EXPECT_EQ(edge, (BarRect{1, 94, 199, 99}));
  EXPECT_FALSE(GetEdgeRect(window, kHitTop, flags, true, true, &edge));
  ASSERT_TRUE(GetEdgeRect(window, kHitRight, kBarEdgeRight, false, true, &edge));
  EXPECT_EQ(edge, (BarRect{194, 1, 199, 99}));

  const BarNonClient nc = CalcBarNonClient(window, kDockBarTop, 1, 3, true, true);
  const auto hit = [&](int x, int y) {
    return SizingBarHitTest(window, x, y, kDockBarTop, nc.edgeFlags, true, nc.closeX, nc.closeY);
  };
  EXPECT_EQ(hit(3, 50), kHitLeft);
  EXPECT_EQ(hit(196, 50), kHitRight);
  EXPECT_EQ(hit(100, 96), kHitBottom);
  EXPECT_EQ(hit(3, 2), kHitClient);  // the corner is cut off the side edges
  EXPECT_EQ(hit(nc.closeX + 5, nc.closeY + 5), kHitClose);
  EXPECT_EQ(hit(100, 50), kHitClient);
  // Floating bars have no edges of their own and no close button.
  EXPECT_EQ(SizingBarHitTest(window, nc.closeX + 5, nc.closeY + 5, kDockBarFloat, nc.edgeFlags, true, nc.closeX,
                             nc.closeY),
            kHitClient);
}

std::vector<RowBar> Row(std::initializer_list<int> lengths) {
  std::vector<RowBar> row;
  for (int length : lengths) row.push_back({true, true, length, 100, 33, 32, false, 0});
  return row;
}

TEST(SizingBarLayout, RowSharingHandsOutTheDifference) {
  // Row of 502: two sizing bars of 200 use 396, 106 left over.
  auto row = Row({200, 200});
  row[1].thickness = 150;
  int brk = 0;
  EXPECT_EQ(NegotiateRowSpace(row, 0, 502, &brk), 1);
  EXPECT_EQ(brk, -1);
  EXPECT_EQ(row[0].length, 253);
  EXPECT_EQ(row[1].length, 253);
  EXPECT_EQ(row[0].thickness, 150);
  // A bar being shown keeps its size for one pass.
  row = Row({200, 200});
  row[0].keepSize = true;
  NegotiateRowSpace(row, 0, 302, &brk);
  EXPECT_EQ(row[0].length, 200);
  EXPECT_EQ(row[1].length, 106);
  EXPECT_FALSE(row[0].keepSize);
  // Shrinking stops at the minimum lengths; the rest comes from the others.
  row = Row({40, 200, 200});
  NegotiateRowSpace(row, 0, 200, &brk);
  EXPECT_EQ(row[0].length, 33);
  EXPECT_EQ(row[0].length - 2 + row[1].length - 2 + row[2].length - 2, 200);
  // A single bar takes the whole difference.
  row = Row({200});
  NegotiateRowSpace(row, 0, 600, &brk);
  EXPECT_EQ(row[0].length, 602);
  // Minimum lengths wider than the row: broken before the bar that overflows.
  row = Row({200, 200, 200});
  EXPECT_EQ(NegotiateRowSpace(row, 0, 64, &brk), 1);
  EXPECT_EQ(brk, 2);
  EXPECT_EQ(NegotiateRowSpace(row, 2, 50, &brk), 0);
  EXPECT_EQ(brk, 2);
  EXPECT_EQ(NegotiateRowSpace(row, 2, 64, &brk), 1);  // this bar overflows: it gets its minimum
  EXPECT_EQ(row[2].length, 33);
  // Everything at its minimum: sharing ends instead of looping.
  row = Row({33, 33});
  EXPECT_EQ(NegotiateRowSpace(row, 0, 63, &brk), 1);
}

TEST(SizingBarLayout, AlignOverlapsByTwo) {
  auto row = Row({100, 150, 50});
  EXPECT_TRUE(AlignRowBars(row, true));
  EXPECT_EQ(row[0].position, -2);
  EXPECT_EQ(row[1].position, 96);
  EXPECT_EQ(row[2].position, 244);
  EXPECT_FALSE(AlignRowBars(row, true));
  row[1].visible = false;
  EXPECT_TRUE(AlignRowBars(row, true));
  EXPECT_EQ(row[2].position, 96);
}

TEST(SizingBarLayout, TrackingBoundsAndDrags) {
  auto row = Row({100, 100, 100});
  // Right edge of the middle bar: the first two give their slack below, the
  // third above.
  TrackBounds b = TrackingBounds(row, 1, kHitRight, true, 500, 0);
  EXPECT_EQ(b.low, 500 - 67 - 67);
  EXPECT_EQ(b.high, 500 + 67);
  // Dragging past the neighbour's minimum takes the rest from the next one.
  ApplyTrackDelta(row, 0, kHitRight, true, 100);
  EXPECT_EQ(row[0].length, 200);
  EXPECT_EQ(row[1].length, 33);
  EXPECT_EQ(row[2].length, 67);
  row = Row({100, 100, 100});
  ApplyTrackDelta(row, 1, kHitLeft, true, -30);
  EXPECT_EQ(row[0].length, 70);
  EXPECT_EQ(row[1].length, 130);
  // The bottom edge of a horizontal row sets every bar's thickness.
  row = Row({100, 100});
  b = TrackingBounds(row, 0, kHitBottom, true, 300, 250);
  EXPECT_EQ(b.low, 300 - (100 - 32));
  EXPECT_EQ(b.high, 300 + 248);
  ApplyTrackDelta(row, 0, kHitBottom, true, 20);
  EXPECT_EQ(row[0].thickness, 120);
  EXPECT_EQ(row[1].thickness, 120);
  b = TrackingBounds(row, 0, kHitTop, true, 300, 250);
  EXPECT_EQ(b.low, 300 - 248);
  EXPECT_EQ(b.high, 300 + 88);
}

TEST(SizingBarLayout, FloatingCornerSizing) {
  const BarRect frame{100, 100, 300, 250};
  const BarSize minimum{37, 32};
  EXPECT_EQ(FloatingCornerSize(frame, kHitTopLeft, 150, 120, minimum), (BarRect{150, 120, 300, 250}));
  // Past the opposite corner: the bottom-right stays, the size stops at the minimum.
  EXPECT_EQ(FloatingCornerSize(frame, kHitTopLeft, 400, 400, minimum), (BarRect{263, 218, 300, 250}));
  EXPECT_EQ(FloatingCornerSize(frame, kHitBottomRight, 50, 50, minimum), (BarRect{100, 100, 137, 132}));
  EXPECT_EQ(FloatingCornerSize(frame, kHitTopRight, 350, 90, minimum), (BarRect{100, 90, 350, 250}));
  EXPECT_EQ(ClampSize({20, 40}, {33, 32}), (BarSize{33, 40}));
}

// ---- Error window contents

TEST(ErrorLines, NormalisesLineEnds) {
  EXPECT_EQ(NormaliseErrorMessage("a\n\n\nb", false), "a\r\nb\r\n");
  EXPECT_EQ(NormaliseErrorMessage("a\r\n\r\nb  \t\n", true), "a\r\nb\r\n\r\n");
  EXPECT_EQ(NormaliseErrorMessage("x", false), "x\r\n");
  ErrorLines lines;
  auto change = lines.Add("a\n\n\nb", true, {});
  EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(change.appended.size(), 3u);
}

TEST(ErrorLines, KeepsFiveHundredLinesAlignedWithRecords) {
  ErrorLines lines;
  for (int i = 0; i < 500; ++i) {
    MessageLocation place;
    place.kind = 3;
    place.line = i;
    lines.Add("line " + std::to_string(i), false, place);
  }
  ASSERT_EQ(lines.Lines().size(), 500u);
  MessageLocation place;
  place.kind = 3;
  place.line = 1000;
  const auto change = lines.Add("x\ny\nz", false, place);
  EXPECT_EQ(change.removedFront, 3);
  ASSERT_EQ(lines.Lines().size(), 500u);
  ASSERT_EQ(lines.Records().size(), 500u);
  EXPECT_EQ(lines.Lines().front(), "line 3");
  EXPECT_EQ(lines.Records().front().line, 3);
  // A three-line message leads to its place from its first two lines only.
  EXPECT_EQ(lines.Records()[497].line, 1000);
  EXPECT_EQ(lines.Records()[498].line, 1000);
  EXPECT_EQ(lines.Records()[499].kind, 0);
  EXPECT_EQ(lines.Records()[499].flag, 1);
}

TEST(ErrorLines, OverlongMessageShowsItsLastLines) {
  ErrorLines lines;
  lines.Add("old", false, {});
  std::string text;
  for (int i = 0; i < 700; ++i) text += "m" + std::to_string(i) + "\n";
  const auto change = lines.Add(text, false, {});
  EXPECT_FALSE(change.dropped);
  ASSERT_EQ(lines.Lines().size(), 500u);
  EXPECT_EQ(lines.Lines()[0], "(201 earlier lines of this message were cut)");
  EXPECT_EQ(lines.Lines()[1], "m201");
  EXPECT_EQ(lines.Lines().back(), "m699");
}

TEST(ErrorLines, HoldsClearAndForget) {
  ErrorLines lines;
  MessageLocation a;
  a.kind = 3;
  a.sourceIndex = 4;
  lines.Add("a", false, a);
  lines.Add("b", false, {});
  lines.ForgetSource(4, true);
  EXPECT_EQ(lines.Records()[0].kind, 0);
  EXPECT_EQ(lines.Records()[0].sourceIndex, -1);
  EXPECT_EQ(lines.Lines().size(), 2u);
  lines.Add("c", false, a);
  EXPECT_TRUE(lines.ForgetSource(4, false));
  EXPECT_TRUE(lines.Empty());

  lines.Add("d", false, {});
  lines.HoldClearing();
  EXPECT_FALSE(lines.Clear());
  lines.ReleaseClearing();
  EXPECT_TRUE(lines.Clear());
  lines.HoldAdding();
  EXPECT_TRUE(lines.Add("e", false, {}).dropped);
  lines.ReleaseAdding();
  EXPECT_FALSE(lines.Add("e", false, {}).dropped);
}

TEST(ErrorLines, PlacesFromSourcePositions) {
  SourcePos text;
  text.placeKind = 2;
  text.section = 1;
  text.page = 2;
  text.object = PlaceItemWord(42);
  text.fileIndex = 7;
  MessageLocation place = LocationFromSource(text, [](int index) { return index == 7; });
  EXPECT_EQ(place.kind, 3);
  EXPECT_EQ(place.line, 42);
  EXPECT_EQ(place.section, 1);
  EXPECT_EQ(place.page, 2);
  EXPECT_EQ(place.documentKind, 1);
  EXPECT_EQ(place.sourceIndex, 7);
  SourcePos limits = SourcePos::ForLimits(2, 3, 5, -1);
  place = LocationFromSource(limits, {});
  EXPECT_EQ(place.kind, 4);
  EXPECT_EQ(place.line, 3);
  EXPECT_EQ(place.section, 5) << "the row's column";
  EXPECT_EQ(place.documentKind, 2) << "a curve row's cell";
  SourcePos other;
  other.placeKind = 5;
  EXPECT_EQ(LocationFromSource(other, {}).kind, 0);
}

TEST(ErrorLines, AMessageOfATextLineLeadsToTheLineItNames) {
  const int deck = AddSourceName("decks/amp.cir");
  const std::string text = "Error: bad value\nText:\tR1 1 2 -5\nFile:\tdecks/amp.cir\nLine:\t12\n";
  MessageLocation place = LocationFromMessageLines(text, [deck](int index) { return index != deck; });
  EXPECT_EQ(place.kind, 3);
  EXPECT_EQ(place.sourceIndex, deck);
  EXPECT_EQ(place.line, 11);
  EXPECT_EQ(place.documentKind, 2);
  // A file the program never read, or no line: no place.
  EXPECT_EQ(LocationFromMessageLines("Error: x\nFile:\t/nowhere.cir\nLine:\t3\n", {}).kind, 0);
  EXPECT_EQ(LocationFromMessageLines("Error: x\nFile:\tdecks/amp.cir\n", {}).kind, 0);
  // The same message as the window's one line still leads there.
  const std::string line = OneLineErrorMessage(text + "\n\n");
  EXPECT_EQ(line, "Error: bad value  Text: R1 1 2 -5  File: decks/amp.cir  Line: 12");
  place = LocationFromMessageLines(line, [deck](int index) { return index != deck; });
  EXPECT_EQ(place.kind, 3);
  EXPECT_EQ(place.sourceIndex, deck);
  EXPECT_EQ(place.line, 11);
  // "File:" inside the message's own text names no place.
  EXPECT_EQ(LocationFromMessageLines("Error: no File: decks/amp.cir  Line: 12", {}).kind, 0);
}

TEST(ErrorLines, DoubleClickRules) {
  ErrorLines lines;
  MessageLocation place;
  place.kind = 3;
  lines.Add("a", false, place);
  LineClickFacts facts;
  EXPECT_EQ(ErrorLineClick(lines, 0, facts), LineClick::Open);
  EXPECT_EQ(ErrorLineClick(lines, 3, facts), LineClick::Default);
  facts.runActive = true;
  EXPECT_EQ(ErrorLineClick(lines, 0, facts), LineClick::Nothing);
  facts.runActive = false;
  facts.dynamicShown = true;
  facts.inTopCircuit = [](const MessageLocation&) { return false; };
  EXPECT_EQ(ErrorLineClick(lines, 0, facts), LineClick::Nothing);
}

TEST(ErrorLines, SettingsSectionRoundTrip) {
  testing::SettingsRoot root;
  int sizes[3][2] = {{300, 120}, {150, 400}, {250, 250}};
  bool visible = false;
  SetErrorBarSectionHost({[] { return true; }, [&] { return visible; },
                          [&](int which, int cx, int cy) { sizes[which][0] = cx, sizes[which][1] = cy; },
                          [&](int which, int* cx, int* cy) { *cx = sizes[which][0], *cy = sizes[which][1]; }});
  RegisterErrorBarSettings();
  ASSERT_EQ(LoadSettings(nullptr), 0);  // a first start: no file yet
  ErrorWindowOptions().clearOnRun = false;
  ErrorWindowOptions().showHelp = true;
  ASSERT_EQ(SaveSettings(), 0);
  const std::string text = root.Read();
  EXPECT_NE(text.find("[ErrorBar]\r\nShow=No\r\nClearOnRun=No\r\nClearOnEdit=Yes\r\nShowHelp=Yes\r\n"
                      "sizeHorz=300,120\r\nsizeVert=150,400\r\nsizeFloat=250,250\r\n"),
            std::string::npos)
      << text;
  sizes[0][0] = sizes[0][1] = 0;
  ErrorWindowOptions() = {};
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_FALSE(ErrorWindowOptions().show);
  EXPECT_FALSE(ErrorWindowOptions().clearOnRun);
  EXPECT_TRUE(ErrorWindowOptions().showHelp);
  EXPECT_EQ(sizes[0][0], 300);
  EXPECT_EQ(sizes[0][1], 120);
  SetErrorBarSectionHost({});
  ErrorWindowOptions() = {};
}

// ---- Tabbed bar

TEST(TabBarLayout, PagesInsideTheStrip) {
  TabPageLayout top = LayoutTabPages(200, 300, TabSide::Top, 24, 210);
  EXPECT_EQ(top.width, 191);
  EXPECT_EQ(top.height, 300 - 24 - 11);
  EXPECT_EQ(top.x, 4);
  EXPECT_EQ(top.y, 30);
  EXPECT_EQ(top.borderAllowance, 19);
  TabPageLayout left = LayoutTabPages(200, 300, TabSide::Left, 24, 210);
  EXPECT_EQ(left.width, 200 - 24 - 11);
  EXPECT_EQ(left.height, 291);
  EXPECT_EQ(left.x, 30);
  EXPECT_EQ(left.y, 4);
  TabPageLayout bottom = LayoutTabPages(200, 300, TabSide::Bottom, 24, 210);
  EXPECT_EQ(bottom.y, 4);
}

TEST(TabBarLayout, FitWidthToggleReturnsToTheUsersWidth) {
  FitWidthState s{180, 0, 19};
  int width = ToggleFitWidth(s, 180, true, 300, 1000);
  EXPECT_EQ(width, 327);
  width = ToggleFitWidth(s, width, true, 300, 1000);
  EXPECT_EQ(width, 180);
  EXPECT_EQ(ToggleFitWidth(s, 180, false, 0, 1000), 50);
  s = {180, 0, 19};
  EXPECT_EQ(ToggleFitWidth(s, 180, true, 990, 1000), 180);  // would not fit the frame
}

TEST(TabBarLayout, KeyRouting) {
  struct Case {
    KeyFacts facts;
    bool direct;
  } cases[] = {
      {{'C', false, true, false, false, true}, true},    // Ctrl+C into an edit
      {{'Z', false, true, false, false, true}, true},
      {{'S', false, true, false, false, true}, false},   // Ctrl+S to the accelerators
      {{'C', false, true, false, true, true}, false},    // Ctrl+Shift+C
      {{'V', false, true, false, false, false}, false},  // Ctrl+V not in an edit
      {{0x0D, false, false, false, false, true}, true},  // Enter in an edit
      {{0x0D, false, false, false, false, false}, false},
      {{0x20, false, false, false, false, false}, false},
      {{0x70, false, false, false, false, true}, false},  // F1
      {{0x87, false, false, false, false, true}, false},  // F24
      {{0x12, false, false, false, false, true}, false},  // Alt
      {{'A', true, false, true, false, true}, false},     // system key
      {{'A', false, false, false, false, false}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(DispatchKeyDirectly(c.facts), c.direct) << c.facts.key;
}

}  // namespace
}  // namespace orvx
