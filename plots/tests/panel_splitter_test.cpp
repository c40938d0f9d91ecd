#include "plots/plot2d/panel_splitter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "circuit/file/analysis_settings.h"
#include "engine/context/documents.h"
#include "plots/plot2d/run_controls.h"

namespace orvx {
namespace {

// A window of 400 x 300 pixels whose panes are tokens; no tab strip.
class FakeSplitterHost : public SplitterHost {
 public:
  int width = 400, height = 300;
  std::uintptr_t next = 0x100;
  std::vector<CMDIView*> destroyed;
  CMDIView* active = nullptr;
  int failAfter = -1;  // made views before creating fails (-1: never)
  int ClientWidth() const override { return width; }
  int ClientHeight() const override { return height; }
  CMDIView* CreatePaneView(int, int, int, int, CMDIView*) override {
    if (failAfter == 0) return nullptr;
    if (failAfter > 0) --failAfter;
    return reinterpret_cast<CMDIView*>(next += 0x10);
  }
  void DestroyPaneView(CMDIView* view) override { destroyed.push_back(view); }
  CMDIView* ActiveView() const override { return active; }
  void ActivateView(CMDIView* view) override { active = view; }
};

class PanelSplitterTest : public ::testing::Test {
 protected:
  PanelSplitterTest() : grid(host, &doc, false) {
    EXPECT_TRUE(grid.Create(10, 10));
    grid.RecalcLayout();
    host.active = grid.Pane(0, 0);
  }
  CG2DDoc doc{kAnalysisTransient};
  FakeSplitterHost host;
  CSplitterWnd2 grid;
};

TEST(LayoutRowColTest, SharesTheLengthAsItsRulesSay) {
  struct Case {
    std::vector<SplitterRowCol> in;
    int length;
    std::vector<int> current;
  } cases[] = {
      // Ideals taken, the last takes the rest after the gaps.
      {{{10, 100, -1}, {10, 50, -1}, {10, 0, -1}}, 300, {100, 50, 136}},
      // No room for the second's gap: it takes the rest less 5, the last none.
      {{{10, 100, -1}, {10, 100, -1}, {10, 0, -1}}, 150, {100, 38, 0}},
      // An ideal below its minimum becomes 0.
      {{{10, 5, -1}, {10, 0, -1}}, 100, {0, 93}},
      // Too little left for the second's minimum: the first takes it.
      {{{10, 80, -1}, {50, 0, -1}}, 100, {95, 0}},
      // A negative length counts as none.
      {{{10, 80, -1}, {10, 0, -1}}, -20, {0, 0}},
      {{{1, 1, -1}}, 250, {250}},
  };
  for (Case& c : cases) {
    LayoutRowCol(c.in.data(), static_cast<int>(c.in.size()), c.length, 7);
    for (std::size_t i = 0; i < c.in.size(); ++i)
      EXPECT_EQ(c.in[i].current, c.current[i]) << c.length << " " << i;
  }
}

TEST_F(PanelSplitterTest, HitCodesAtTheBoxesBarsAndCrossings) {
  // B = (2, 2, 398, 298), R = B less a scroll-bar height (16) at the bottom.
  EXPECT_EQ(grid.HitTest(382, 282), kHitVerticalBox);
  EXPECT_EQ(grid.HitTest(397, 287), kHitVerticalBox);
  EXPECT_EQ(grid.HitTest(397, 288), kHitNothing);  // the box's hit band is 6 high
  EXPECT_EQ(grid.HitTest(381, 282), kHitNothing);
  EXPECT_EQ(grid.HitTest(2, 282), kHitHorizontalBox);
  EXPECT_EQ(grid.HitTest(8, 290), kHitNothing);
  EXPECT_EQ(grid.HitTest(200, 100), kHitNothing);

  ASSERT_TRUE(grid.SplitColumn(0, 150, false));
  ASSERT_TRUE(grid.SplitRow(0, 100, false));
  // Column 0 is 150 wide from x = 2: its bar spans x 152..158; row 0 is 100
  // high from y = 2: its bar spans y 102..108.
  EXPECT_EQ(grid.HitTest(152, 50), kHitColumnBar);
  EXPECT_EQ(grid.HitTest(158, 50), kHitColumnBar);
  EXPECT_EQ(grid.HitTest(159, 50), kHitNothing);
  EXPECT_EQ(grid.HitTest(151, 50), kHitNothing);
  EXPECT_EQ(grid.HitTest(50, 102), kHitRowBar);
  EXPECT_EQ(grid.HitTest(50, 108), kHitRowBar);
  EXPECT_EQ(grid.HitTest(50, 109), kHitNothing);
  EXPECT_EQ(grid.HitTest(155, 105), kHitCrossing);
  ASSERT_TRUE(grid.SplitColumn(1, 100, false));
  ASSERT_TRUE(grid.SplitRow(1, 50, false));
  // The second bars lie past the first bar's gap: column 1 spans x 159..258
  // and row 1 y 109..158.
  EXPECT_EQ(grid.HitTest(260, 200), kHitColumnBar + 1);
  EXPECT_EQ(grid.HitTest(200, 160), kHitRowBar + 1);
  EXPECT_EQ(grid.HitTest(260, 160), kHitCrossing + 15 + 1);
  EXPECT_EQ(grid.HitTest(200, 200), kHitNothing);
}

TEST_F(PanelSplitterTest, AtFourRowsTheVerticalBoxIsGone) {
  for (int i = 0; i < 3; ++i) grid.DoubleClick(390, 284);
  EXPECT_EQ(grid.Rows(), 4);
  EXPECT_FALSE(grid.VerticalBoxShown());
  EXPECT_TRUE(grid.HorizontalBoxShown());
  EXPECT_EQ(grid.HitTest(390, 284), kHitNothing);
  grid.DoubleClick(390, 284);
  EXPECT_EQ(grid.Rows(), 4);
  EXPECT_FALSE(grid.CommandEnabled(kCmdSplitRowAlt, grid.Pane(0, 0)));
  EXPECT_FALSE(grid.RunCommand(kCmdSplitRowAlt, grid.Pane(0, 0)));
  EXPECT_TRUE(grid.CommandEnabled(kCmdSplitColumnAlt, grid.Pane(0, 0)));
}

TEST_F(PanelSplitterTest, SavedTwoByThreeRestoresAsTwoByThree) {
  ASSERT_TRUE(grid.SplitRow(0, 120, false));
  ASSERT_TRUE(grid.SplitColumn(0, 100, false));
  ASSERT_TRUE(grid.SplitColumn(1, 90, false));
  PaneState saved;
  grid.SaveLayout(saved);
  const int h0 = grid.RowInfo(0).ideal, h1 = grid.RowInfo(1).ideal;
  const int w0 = grid.ColumnInfo(0).ideal, w1 = grid.ColumnInfo(1).ideal, w2 = grid.ColumnInfo(2).ideal;
  EXPECT_EQ(h0, 120);
  EXPECT_EQ(w0, 100);
  EXPECT_EQ(w1, 90);
  EXPECT_EQ(std::vector<std::uint32_t>(saved.splitterRow, saved.splitterRow + 4),
            (std::vector<std::uint32_t>{std::uint32_t(h0), std::uint32_t(h1), 0, 0}));
  EXPECT_EQ(std::vector<std::uint32_t>(saved.splitterCol, saved.splitterCol + 4),
            (std::vector<std::uint32_t>{std::uint32_t(w0), std::uint32_t(w1), std::uint32_t(w2), 0}));

  FakeSplitterHost other;
  CG2DDoc second{kAnalysisTransient};
  CSplitterWnd2 restored(other, &second, false);
  ASSERT_TRUE(restored.Create(1, 1));
  restored.RestoreLayout(saved);
  EXPECT_EQ(restored.Rows(), 2);
  EXPECT_EQ(restored.Columns(), 3);
  EXPECT_EQ(restored.RowInfo(0).current, h0);
  EXPECT_EQ(restored.ColumnInfo(0).current, w0);
  EXPECT_EQ(restored.ColumnInfo(1).current, w1);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NE(restored.Pane(r, c), nullptr);
  EXPECT_EQ(second.splitter, &restored.Grid());
}

TEST_F(PanelSplitterTest, DraggingTheBoxIntoTheSecondOfThreeRowsSplitsThatRow) {
  ASSERT_TRUE(grid.SplitRow(0, 80, false));
  ASSERT_TRUE(grid.SplitRow(1, 80, false));
  CMDIView* second = grid.Pane(1, 0);
  CMDIView* third = grid.Pane(2, 0);
  // Row 1 spans y 89..169: drop the box at y 130.
  ASSERT_TRUE(grid.StartTracking(grid.HitTest(390, 284)));
  grid.TrackMove(390, 131 + 2);  // the mouse point less the offset, plus the stop's one pixel
  grid.StopTracking(true);
  EXPECT_EQ(grid.Rows(), 4);
  EXPECT_NE(grid.Pane(1, 0), second);  // the new pane lies above the split one
  EXPECT_EQ(grid.Pane(2, 0), second);
  EXPECT_EQ(grid.Pane(3, 0), third);
  EXPECT_EQ(grid.RowInfo(1).current, 130 - 2 - 87);
}

TEST_F(PanelSplitterTest, DraggingARowBarPastTheMinimumJoinsTheRows) {
  grid.RowInfo(0).minimum = grid.RowInfo(1).minimum = 40;
  ASSERT_TRUE(grid.SplitRow(0, 100, false));
  CMDIView* lower = grid.Pane(1, 0);
  const int total = grid.RowInfo(0).current + grid.RowInfo(1).current;
  ASSERT_TRUE(grid.StartTracking(grid.HitTest(100, 104)));
  grid.TrackMove(100, 20);
  grid.StopTracking(true);
  EXPECT_EQ(grid.Rows(), 1);
  EXPECT_EQ(grid.Pane(0, 0), lower);
  EXPECT_EQ(grid.RowInfo(0).current, total + kSplitterGap);
  EXPECT_EQ(host.destroyed.size(), 1u);

  // Dragged within the limits, the bar only moves.
  ASSERT_TRUE(grid.SplitRow(0, 100, false));
  ASSERT_TRUE(grid.StartTracking(grid.HitTest(100, 104)));
  grid.TrackMove(100, 150);
  grid.StopTracking(true);
  EXPECT_EQ(grid.Rows(), 2);
  EXPECT_EQ(grid.RowInfo(0).current, 150 - 2 - 1 - 2);
}

TEST_F(PanelSplitterTest, DoubleClickOnAColumnBarDeletesTheColumnAwayFromTheActivePane) {
  ASSERT_TRUE(grid.SplitColumn(0, 150, false));
  CMDIView* left = grid.Pane(0, 0);
  CMDIView* right = grid.Pane(0, 1);
  const int freed = grid.ColumnInfo(1).ideal;
  host.active = left;
  grid.DoubleClick(154, 50);
  EXPECT_EQ(grid.Columns(), 1);
  EXPECT_EQ(grid.Pane(0, 0), left);
  EXPECT_EQ(host.destroyed, std::vector<CMDIView*>{right});
  EXPECT_EQ(grid.ColumnInfo(0).ideal, 150 + freed + kSplitterGap);

  // Away from the active pane: with the right one active the left goes.
  ASSERT_TRUE(grid.SplitColumn(0, 150, false));
  CMDIView* kept = grid.Pane(0, 1);
  host.active = kept;
  grid.DoubleClick(154, 50);
  EXPECT_EQ(grid.Pane(0, 0), kept);
  EXPECT_EQ(host.active, kept);
}

TEST_F(PanelSplitterTest, ArrowKeysInAColumnDragMoveSideways) {
  ASSERT_TRUE(grid.StartTracking(grid.HitTest(4, 290)));
  int x = 100, y = 100;
  grid.TrackArrowKey(1, 0, false, &x, &y);
  EXPECT_EQ(x, 116);
  grid.TrackArrowKey(0, 1, false, &x, &y);
  EXPECT_EQ(y, 100);
  grid.TrackArrowKey(-1, 0, true, &x, &y);
  EXPECT_EQ(x, 115);
  grid.StopTracking(false);
  EXPECT_EQ(grid.Columns(), 1);  // Esc: nothing split
}

TEST_F(PanelSplitterTest, CommandsSplitJoinEqualiseAndCollapse) {
  CMDIView* first = grid.Pane(0, 0);
  EXPECT_FALSE(grid.CommandEnabled(kCmdDeleteColumn, first));
  EXPECT_FALSE(grid.CommandEnabled(kCmdEqualisePanels, first));
  EXPECT_FALSE(grid.CommandEnabled(kCmdSplitColumnAlt, reinterpret_cast<CMDIView*>(0x7)));  // not a pane
  EXPECT_FALSE(doc.InGridMode());  // one panel: the plots show as in a plain window
  ASSERT_TRUE(grid.RunCommand(kCmdSplitColumnAlt, first));
  EXPECT_TRUE(doc.InGridMode());
  // Half the width less the gap: the new pane on the left.
  EXPECT_EQ(grid.ColumnInfo(0).current, (396 - 7) / 2);
  EXPECT_EQ(grid.Pane(0, 1), first);
  ASSERT_TRUE(grid.RunCommand(kCmdSplitRowAlt, first));
  EXPECT_EQ(grid.Rows(), 2);
  EXPECT_EQ(grid.Pane(1, 1), first);
  for (int i = 0; i < 3; ++i) grid.RunCommand(kCmdSplitColumn, first);
  EXPECT_EQ(grid.Columns(), 4);

  ASSERT_TRUE(grid.RunCommand(kCmdEqualisePanels, first));
  EXPECT_EQ(grid.RowInfo(0).ideal, (300 - 4 - 7) / 2);
  EXPECT_EQ(grid.ColumnInfo(0).ideal, (400 - 4 - 3 * 7) / 4);

  host.active = first;
  int row = -1, column = -1;
  grid.IsChildPane(first, &row, &column);
  ASSERT_TRUE(grid.RunCommand(kCmdDeleteColumn, first));
  EXPECT_EQ(grid.Columns(), 3);
  EXPECT_FALSE(grid.IsChildPane(first, nullptr, nullptr));
  EXPECT_NE(host.active, first);  // the next pane became active first
  ASSERT_TRUE(grid.RunCommand(kCmdCollapsePanels, grid.Pane(0, 0)));
  EXPECT_EQ(grid.Rows() * grid.Columns(), 1);
  EXPECT_FALSE(doc.InGridMode());
  EXPECT_EQ(host.destroyed.size(), 7u);
  int panes = 0;
  for (CMDIView* view : doc.splitter->views) panes += view != nullptr;
  EXPECT_EQ(panes, 1);
}

TEST_F(PanelSplitterTest, AFailedSplitLeavesTheGridAsItWas) {
  ASSERT_TRUE(grid.SplitColumn(0, 150, false));
  CMDIView* a = grid.Pane(0, 0);
  CMDIView* b = grid.Pane(0, 1);
  host.failAfter = 1;  // the second column's new view cannot be made
  EXPECT_FALSE(grid.SplitRow(0, 100, false));
  EXPECT_EQ(grid.Rows(), 1);
  EXPECT_EQ(grid.Pane(0, 0), a);
  EXPECT_EQ(grid.Pane(0, 1), b);
  EXPECT_EQ(grid.Pane(1, 0), nullptr);
  EXPECT_EQ(host.destroyed.size(), 1u);
}

}  // namespace
}  // namespace orvx
