/*
 * Queues a run's live segments under one mutex for the window to draw later. A point that comes
 * without a start is joined to the last point of the same context and curve, which previous_
 * remembers until that context's case is flushed. Take empties the queue and resets redraw_ and
 * pending_ in one locked step, so a segment added afterwards raises the flag again.
 */
#include "desktop/plot_view/view_plot_sink.h"

#include <algorithm>

#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {

void ViewPlotSink::BeginRun(CG2DDoc& /*document*/) {
  std::lock_guard<std::mutex> lock(mutex_);
  segments_.clear();
  previous_.clear();
  redraw_ = true;
  pending_.store(true, std::memory_order_release);
}

// Falls back to branch 0 when there is no document, no owner, no thread for the index, or a
// negative current branch.
int ViewPlotSink::BranchOf(int context) const {
  CCTDoc* owner = document ? document->ownerDoc : nullptr;
  if (!owner || !owner->threads || context < 0 || context >= owner->threadCapacity) return 0;
  // The context set its branch before it stored the case's first point.
  const CThread* t = owner->threads[context];
  return t ? std::max(0, t->currentBranch) : 0;
}

// With kMaxPending (262144) segments already waiting, the new one is dropped along with them and
// redraw_ asks for the whole plot instead.
void ViewPlotSink::Add(const LiveSegmentValues& segment) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (segments_.size() >= kMaxPending) {
    segments_.clear();
    redraw_ = true;
  } else {
    segments_.push_back(segment);
  }
  pending_.store(true, std::memory_order_release);
}

void ViewPlotSink::NewSegment(int contextIndex, int curve, double x0, double y0, double x, double y,
                              int number, int last, int branch) {
  LiveSegmentValues s;
  s.context = contextIndex;
  s.curve = curve;
  s.branch = branch >= 0 ? branch : BranchOf(contextIndex);
  s.number = number;
  s.last = last;
  s.x0 = x0, s.y0 = y0, s.x1 = x, s.y1 = y;
  Add(s);
  // Add locks mutex_ itself and std::mutex is not recursive, so this lock must come after it;
  // NewPoint ends its locked block before Add for the same reason.
  std::lock_guard<std::mutex> lock(mutex_);
  previous_[{contextIndex, curve}] = {x, y};
}

void ViewPlotSink::NewPoint(int contextIndex, int curve, double x, double y, int number, int last) {
  std::pair<double, double> from{x, y};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A case's first point starts its curve: a segment onto itself.
    const auto [it, first] = previous_.try_emplace({contextIndex, curve}, x, y);
    // Point (1, 2) followed by (3, 5) gives the segment (1, 2) to (3, 5) and leaves (3, 5) as the
    // next start.
    if (!first) from = std::exchange(it->second, {x, y});
  }
  LiveSegmentValues s;
  s.context = contextIndex;
  s.curve = curve;
  s.branch = BranchOf(contextIndex);
  s.number = number;
  s.last = last;
  s.x0 = from.first, s.y0 = from.second, s.x1 = x, s.y1 = y;
  Add(s);
}

void ViewPlotSink::CaseFlushed(CThread* context) {
  if (!context) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The context's next case starts its curves afresh.
  for (auto it = previous_.begin(); it != previous_.end();)
    it = it->first.first == context->contextIndex ? previous_.erase(it) : std::next(it);
}

std::vector<LiveSegmentValues> ViewPlotSink::Take(bool* redraw) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (redraw) *redraw = redraw_;
  redraw_ = false;
  pending_.store(false, std::memory_order_release);
  return std::exchange(segments_, {});
}

}  // namespace orvx
