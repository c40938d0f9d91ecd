#include "desktop/plot_view/view_layout_host.h"

#include <algorithm>

namespace orvx {

const PageTextMetrics& ViewLayoutHost::Metrics() {
  if (ctx_.dc) {
    ctx_.dc->SelectFont(view_.font);
    view_.lineHeight = ctx_.GetLineHeight();
    view_.widestChar = std::max(1, ctx_.GetTextWidth("W"));
  }
  return *this;
}

void ViewLayoutHost::SetFontSize(int size) {
  view_.font.lfHeight = size;
  Metrics();
}

int ViewLayoutHost::ScaleColumnWidth(const CAPDoc& doc, int page) {
  if (!ctx_.dc) return 0;
  ctx_.dc->SelectFont(view_.font);
  int widest = 0;
  for (int i = 0; i < doc.recordCount; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    if (c.hidden || c.pageIndex != page || !c.drawsOwnAxis || c.digital || c.plotKind != kPlotRectangular)
      continue;
    widest = std::max(
        widest, c.axisLinear[1] ? view_.DrawLinearScale(ctx_, i, 1, 0) : view_.DrawLogScale(ctx_, i, 1, 0));
  }
  return widest > 0 ? widest + 2 : 0;
}

}  // namespace orvx
