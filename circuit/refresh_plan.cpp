/*
 * Turns hint bits and view state into an ordered list of steps, touching no window itself. The
 * rules run top to bottom on one copy of the bits, and a rule that rewrites the bits steers the
 * tests below it, so the order of the lines is part of the behaviour.
 */
#include "circuit/refresh_plan.h"

namespace orvx {

RefreshPlan PlanRefresh(int h, const RefreshState& state) {
  RefreshPlan plan;
  auto step = [&plan](RefreshStep s) { plan.steps.push_back(s); };
  int mode = state.paintMode;
  // Later tests win: with the bits for modes 0 and 4 both set, mode ends as 4.
  if (h & kHintPaintMode0) mode = 0;
  if (h & kHintPaintMode2) mode = 2;
  if (h & kHintPaintMode4) mode = 4;
  if (h & kHintWireCleanUp) step(RefreshStep::RequestWireCleanUp);
  if (h & kHintUpdateNodes) {
    if (state.borderShown && mode == 0 && !state.secondPaintFlag && (h & kHintCacheRanges) &&
        state.titleRelayoutPending) {
      step(RefreshStep::ClearTitleRelayout);
      h = (h & ~(kHintOverlay1 | kHintOverlay2)) | kHintInContext;
    }
    mode = 0;
    if (state.nodesNeedUpdate) {
      step(RefreshStep::UpdateNodes);
      // Hints 0x2400 become 0x430 here: overlay 1 is dropped, the ranges are cached after the
      // nodes are updated, and SetRefreshFlag is not planned.
      h = (h & ~(kHintOverlay1 | kHintOverlay2)) | kHintInContext | kHintCacheRanges;
    }
  }
  if (h & kHintCacheRanges) step(RefreshStep::CacheObjectRanges);
  if (h & kHintClearRanges) step(RefreshStep::ClearObjectRanges);
  if (!(h & kHintInContext)) step(RefreshStep::SetRefreshFlag);
  const bool context = h & (kHintPaintPanes | kHintInContext | kHintUpdateNodes);
  if (context) step(RefreshStep::TakeContext);
  if ((h & kHintRefreshValues) || state.formulaRefreshPending) {
    step(RefreshStep::RefreshValues);
    // Ranges cached above predate the refreshed values, so they are cached a second time.
    if (h & kHintCacheRanges) step(RefreshStep::CacheObjectRanges);
  }
  if (h & kHintOverlay1) step(RefreshStep::RedrawOverlay1);
  if (h & kHintOverlay2) step(RefreshStep::RedrawOverlay2);
  if (h & kHintPaintPanes) step(RefreshStep::PaintPanes);
  if (h & kHintRecacheAfter) step(RefreshStep::RecacheAfterPaint);
  if (h & (kHintOverlay1 | kHintOverlay2)) step(RefreshStep::RedrawOverlay3);
  if (context) step(RefreshStep::ReleaseContext);
  step(RefreshStep::ClearRefreshFlag);
  plan.hints = h;
  plan.paintMode = mode;
  plan.paintModeAfter = (h & kHintPaintMode0After) ? 0 : mode;
  plan.fullPanePaint = (h & kHintFullPaint) && (h & (kHintPaintPanes | kHintInContext));
  plan.keepCursor = h & kHintKeepCursor;
  return plan;
}

}  // namespace orvx
