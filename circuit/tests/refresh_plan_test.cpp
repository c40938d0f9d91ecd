#include "circuit/refresh_plan.h"

#include <gtest/gtest.h>

#include "circuit/cir_view.h"

namespace orvx {
namespace {

using S = RefreshStep;

TEST(RefreshPlan, CommonHints) {
  // 56: repaint the schematic panes with fresh ranges, nodes kept.
  RefreshState state;
  state.nodesNeedUpdate = true;
  EXPECT_EQ(PlanRefresh(kHintRepaintSchematic, state).steps,
            (std::vector<S>{S::CacheObjectRanges, S::TakeContext, S::PaintPanes, S::ReleaseContext,
                            S::ClearRefreshFlag}));
  // 197688 (0x30438) also updates nodes, asks for a wire clean-up and
  // refreshes the formulas.
  EXPECT_EQ(PlanRefresh(197688, state).steps,
            (std::vector<S>{S::RequestWireCleanUp, S::UpdateNodes, S::CacheObjectRanges, S::TakeContext,
                            S::RefreshValues, S::CacheObjectRanges, S::PaintPanes, S::ReleaseContext,
                            S::ClearRefreshFlag}));
  // 24 paints outside the drawing context rules: the refresh flag is set.
  const RefreshPlan plain = PlanRefresh(24, RefreshState{});
  EXPECT_EQ(plain.steps.front(), S::CacheObjectRanges);
  EXPECT_EQ(plain.steps[1], S::SetRefreshFlag);
}

TEST(RefreshPlan, NodeUpdateReplacesOverlayBits) {
  RefreshState state;
  state.nodesNeedUpdate = true;
  state.paintMode = 2;
  const RefreshPlan p = PlanRefresh(kHintUpdateNodes | kHintOverlay1 | kHintPaintMode0After, state);
  EXPECT_EQ(p.hints & (kHintOverlay1 | kHintOverlay2), 0);
  EXPECT_EQ(p.hints & (kHintInContext | kHintCacheRanges), kHintInContext | kHintCacheRanges);
  EXPECT_EQ(p.paintMode, 0);
  EXPECT_EQ(p.paintModeAfter, 0);

  // Without pending node work the overlay is redrawn and the mode kept.
  const RefreshPlan o = PlanRefresh(kHintOverlay2 | kHintPaintMode4, RefreshState{});
  EXPECT_EQ(o.steps, (std::vector<S>{S::SetRefreshFlag, S::RedrawOverlay2, S::RedrawOverlay3, S::ClearRefreshFlag}));
  EXPECT_EQ(o.paintModeAfter, 4);

  // A pending title re-layout is cleared only in paint mode 0 with ranges.
  state = RefreshState{};
  state.borderShown = state.titleRelayoutPending = true;
  const RefreshPlan t = PlanRefresh(kHintUpdateNodes | kHintCacheRanges | kHintOverlay1, state);
  EXPECT_EQ(t.steps.front(), S::ClearTitleRelayout);
  EXPECT_EQ(t.hints & kHintOverlay1, 0);
  state.paintMode = 2;
  EXPECT_NE(PlanRefresh(kHintUpdateNodes | kHintCacheRanges, state).steps.front(), S::ClearTitleRelayout);
}

}  // namespace
}  // namespace orvx
