// What a plot window's view keeps of a run's live points until the
// user-interface thread draws them: the segments handed to the document's
// sink, from whichever thread hands them (the run thread for points drawn
// at once, the UI thread when it drains the rings). Nothing here touches a
// widget; the window takes the segments in its own thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/context/plot_sink.h"

namespace orvx {

// One live segment in plot values, from (x0, y0) to (x1, y1).
struct LiveSegmentValues {
  int context = 0;
  int curve = -1;
  int branch = 0;
  int number = 0;  // the context's point counter at the segment's end
  int last = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class ViewPlotSink : public PlotSink {
 public:
  // Segments kept for a window that does not draw them (hidden, or its
  // thread busy); beyond that they are dropped and the window draws the
  // whole plot again from the stored points.
  static constexpr std::size_t kMaxPending = std::size_t{1} << 18;

  void BeginRun(CG2DDoc& document) override;
  void NewSegment(int contextIndex, int curve, double x0, double y0, double x, double y, int number, int last,
                  int branch) override;
  void NewPoint(int contextIndex, int curve, double x, double y, int number, int last) override;
  void CaseFlushed(CThread* context) override;

  // The segments since the last call, oldest first; *redraw tells that the
  // whole plot is due (a run began, or segments were dropped).
  std::vector<LiveSegmentValues> Take(bool* redraw);
  bool HasPending() const { return pending_.load(std::memory_order_acquire); }

  // The document whose contexts' run branches colour the segments.
  CG2DDoc* document = nullptr;

 private:
  void Add(const LiveSegmentValues& segment);
  int BranchOf(int context) const;

  mutable std::mutex mutex_;
  std::vector<LiveSegmentValues> segments_;
  // The live point drawn last per (context, curve): the start of the next
  // point drawn at once.
  std::map<std::pair<int, int>, std::pair<double, double>> previous_;
  bool redraw_ = false;
  std::atomic<bool> pending_{false};
};

}  // namespace orvx
