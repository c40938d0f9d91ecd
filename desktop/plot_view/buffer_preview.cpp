/*
 * Draws in three steps: a white fill of the whole area, then the curve and its labels inside a
 * two-pixel margin, then the release of the clip. ComputeBufferPreview does the scaling, so the
 * drawing only walks its pixel list and reads its highs for the labels.
 */
#include "desktop/plot_view/buffer_preview.h"

#include <cstdio>

#include "plots/plot2d/waveform_buffer_dialog.h"

namespace orvx {
namespace {

constexpr ColorValue kWhite = 0xFFFFFF;
constexpr ColorValue kLabelColour = 0x000000;

std::string ValueText(double v) {
  char text[32];
  // Four significant digits: 0.5 gives "0.5" and 12345.6 gives "1.235e+04", well within the 32
  // characters.
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

}  // namespace

void DrawBufferPreview(CDC& dc, int width, int height, const WaveformBuffer* buffer, bool complexRun) {
  dc.FillRect({0, 0, width, height}, kWhite);
  const RectI clip{2, 2, width - 2, height - 2};
  dc.SelectClipRect(&clip);
  if (buffer && buffer->PointCount() > 0) {
    const BufferPreview preview = ComputeBufferPreview(*buffer, width, height, complexRun);
    PenSpec pen;
    pen.colour = buffer->style.lineColor;
    // A stored width of 0 or less is drawn as 1.
    pen.width = buffer->style.lineWidth > 0 ? buffer->style.lineWidth : 1;
    const PenSpec old = dc.SelectPen(pen);
    const bool marks = buffer->style.curveKind == 1 || buffer->style.curveKind == 2;
    for (std::size_t i = 0; i < preview.pixels.size(); ++i) {
      const auto [x, y] = preview.pixels[i];
      if (i == 0)
        dc.MoveTo(x, y);
      else
        dc.LineTo(x, y);
      if (marks) {
        dc.Rectangle({x - 2, y - 2, x + 3, y + 3});
        // The next LineTo starts from the current position, so that is set to the point again
        // after the square.
        dc.MoveTo(x, y);
      }
    }
    dc.SelectPen(old);
    // The largest value of each axis (of X only for a digital buffer).
    dc.SetTextColor(kLabelColour);
    const std::string xText = ValueText(preview.xHigh);
    dc.TextOut(preview.left + preview.width - dc.TextExtentWidth(xText), preview.top + preview.height -
                                                                            dc.GetTextMetrics().height,
               xText);
    if (!buffer->digital) dc.TextOut(preview.left, preview.top, ValueText(preview.yHigh));
  }
  dc.SelectClipRect(nullptr);
}

}  // namespace orvx
