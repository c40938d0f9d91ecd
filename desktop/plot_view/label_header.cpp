// The read-out titles above a plot's curve labels, drawn over the plot or
// written as text (the curve-text command).
#include <cstdio>
#include <string>

#include "core/resources/string_table.h"
#include "plots/numeric_output/waveform_values.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

namespace {

// A title of the string table; 13594 carries the unit of the curve's X
// column when it has one.
std::string ReadoutTitle(const PlotWaveform& c, int id) {
  std::string title(ProgramString(id));
  if (id == kReadoutTitleMagnitude) {
    // Column 0 is the X column; a unit text of "s" appends " (s)" to the title.
    const std::string unit = ColumnUnitText(c, 0);
    if (!unit.empty()) title += " (" + unit + ")";
  }
  return title;
}

}  // namespace

// Divides the panel's width into five columns for a rectangular plot and seven for the other
// kinds, so a width of 700 gives 140 or 100. The panel member is used as an index unchecked;
// DrawLabelHeader tests its range before it calls this.
int CAPView::ReadoutColumnWidth(const PlotWaveform& c) const {
  const RectI r = {c.panelRects[panel][0], c.panelRects[panel][1], c.panelRects[panel][2],
                   c.panelRects[panel][3]};
  return (r.right - r.left) / (c.plotKind == kPlotRectangular ? 5 : 7);
}

// Sends the same title tables either to the sink as tab-separated text or to the device; a sink
// wins when both are given.
void CAPView::DrawLabelHeader(CDrawContext* ctx, int curve, std::string* sink) {
  if (!doc || curve < 0 || curve >= doc->recordCount || thumbnail || viewKind == kKindThumbnail) return;
  const PlotWaveform& c = Curve(curve);
  if (c.hidden || panel < 0 || panel >= kPlotPanels) return;
  const bool chart = c.plotKind != kPlotRectangular;
  // Rows of (left edge in columns, title id).
  struct Title {
    int column, id;
  };
  static constexpr Title kRectangular[] = {{1, 13612}, {2, 13613}, {3, 13614}, {4, 13615}};
  // Columns 2 and 5 are the middles of the two groups of three titles, 1 to 3 and 4 to 6, in the
  // row below.
  static constexpr Title kChartTop[] = {{2, 13592}, {5, 13593}};
  static constexpr Title kSmith[] = {{1, 13594}, {2, 13595}, {3, 13597}, {4, 13594}, {5, 13595}, {6, 13597}};
  static constexpr Title kPolar[] = {{1, 13594}, {2, 13598}, {3, 13599}, {4, 13594}, {5, 13598}, {6, 13599}};
  auto row = [&](const auto& titles, int top, bool chartTop) {
    if (sink) {
      for (const Title& t : titles) {
        *sink += "\t" + ReadoutTitle(c, t.id);
        // The two extra tabs put the second top title in field 4 of the text, where the second
        // group of three begins.
        if (chartTop) *sink += "\t\t";
      }
      *sink += "\r\n";
      return;
    }
    if (!ctx || !ctx->dc) return;
    const int w = ReadoutColumnWidth(c);
    const int left = c.panelRects[panel][0];
    for (const Title& t : titles) {
      // With left 10 and a width of 100, column 2 runs from 211 to 310.
      const int x = left + t.column * w + 1;
      ctx->DrawText(ReadoutTitle(c, t.id), {x, top, x + w - 1, top + lineHeight}, kReadoutTitleFormat);
    }
  };
  LogFont oldFont{};
  ColorValue oldText = 0, oldBack = 0;
  int oldMode = 0;
  // The same flag guards saving and restoring, because the old values are filled in just when
  // there is a device to draw on.
  const bool drawing = !sink && ctx && ctx->dc;
  if (drawing) {
    oldFont = ctx->dc->SelectFont(font);
    oldText = ctx->SetTextColor(textColour);
    oldBack = ctx->SetBkColor(backgroundColour);
    oldMode = ctx->dc->SetBkMode(kBkOpaque);
  }
  const int t0 = c.layout[panel].labelY;
  if (!chart) {
    row(kRectangular, t0 - lineHeight, false);
  } else {
    row(kChartTop, t0 - 2 * lineHeight, true);
    if (c.plotKind == kPlotSmith)
      row(kSmith, t0 - lineHeight, false);
    else
      row(kPolar, t0 - lineHeight, false);
  }
  if (drawing) {
    ctx->dc->SetBkMode(oldMode);
    ctx->SetBkColor(oldBack);
    ctx->SetTextColor(oldText);
    ctx->dc->SelectFont(oldFont);
  }
}

}  // namespace orvx
