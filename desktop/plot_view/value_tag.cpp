#include "desktop/plot_view/value_tag.h"

#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "engine/context/plot_waveform.h"
#include "plots/plot2d/axis_values.h"

namespace orvx {

namespace {

// Cursor number formats.
constexpr int kCursorFormat = 2;
constexpr int kWindowKindFFT = 13;

}  // namespace

PointI CValueTag::Anchor(const ValueTagInput& in) const {
  switch (kind_) {
    case kValueTagX:
      return {in.x + 8, in.plotArea.bottom - 1};
    case kValueTagY:
      return {in.plotArea.left + 1, in.y + 1};
    default:
      return {in.x + 8, in.y + 1};
  }
}

std::string CValueTag::Text(const ValueTagInput& in) const {
  if (!in.curve) return {};
  char buffer[kValueTagTextMax + 1] = {};
  std::string text;
  if (kind_ == kValueTagX || kind_ == kValueTagY) {
    const int axis = kind_ == kValueTagX ? 0 : 1;
    FormatAxisValue(*in.curve, buffer, sizeof buffer, kCursorFormat, axis, axis ? in.yValue : in.xValue, 0);
    text = buffer;
  } else {
    if (in.pointValues) {
      if (in.curve->plotKind == kPlotPolar) {
        text = FormatComplexValue(buffer, sizeof buffer, kCursorFormat, *in.curve, in.value, true, 0);
      } else if (in.curve->plotKind == kPlotSmith) {
        text = std::string("Gamma=") +
               FormatComplexValue(buffer, sizeof buffer, kCursorFormat, *in.curve, in.value, false, 0);
      } else {
        text = FormatAxisValue(*in.curve, buffer, sizeof buffer, kCursorFormat, 0, in.xValue, 0);
        text += ",";
        text += FormatAxisValue(*in.curve, buffer, sizeof buffer, kCursorFormat, 1, in.yValue, 0);
      }
    }
    if ((in.analysisKind == kAnalysisStability || in.analysisKind == kWindowKindFFT) && in.curveName)
      text += " " + in.name;
  }
  if (text.size() > kValueTagTextMax) text.resize(kValueTagTextMax);
  return text;
}

RectI CValueTag::PlaceRect(PointI anchor, int textWidth, int textHeight, const RectI& area) {
  RectI r{anchor.x - 3, 0, anchor.x + textWidth + 3, anchor.y - 1};
  r.top = r.bottom - (textHeight + 2);
  int dx = 0, dy = 0;
  if (r.right > area.right)
    dx = area.right - r.right;
  else if (r.left < area.left)
    dx = area.left - r.left;
  if (r.bottom > area.bottom)
    dy = area.bottom - r.bottom;
  else if (r.top < area.top)
    dy = area.top - r.top;
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void CValueTag::Draw(CDrawContext& ctx, const ValueTagInput& in, bool keepLabels) {
  if (!ctx.dc) return;
  // A label that holds pixels while the view keeps its labels is drawn
  // again as a printed one would be (its saved pixels stay).
  const bool screen = !ctx.DrawsForPrint() && (!saved_ || !keepLabels);
  if (screen && saved_) {
    ctx.dc->BitBlt(rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, *saved_);
    saved_.reset();
    return;
  }
  if (in.plotArea.Empty()) return;
  const std::string text = Text(in);
  const LogFont oldFont = ctx.dc->SelectFont(in.font);
  const int width = ctx.GetTextWidth(text);
  const int height = ctx.GetLineHeight();
  rect_ = PlaceRect(Anchor(in), width, height, in.plotArea);
  // Pixels that cannot be saved leave the label to the next full repaint.
  if (screen) saved_ = ctx.dc->SavePixels(rect_);
  ctx.FillFramedRect(rect_, in.fontColour, in.background);
  const ColorValue oldText = ctx.SetTextColor(in.fontColour);
  const ColorValue oldBack = ctx.SetBkColor(in.background);
  const RectI inner{rect_.left + 1, rect_.top + 1, rect_.right - 1, rect_.bottom - 1};
  ctx.DrawText(text, inner, kDtCenter | kDtNoPrefix);
  ctx.SetBkColor(oldBack);
  ctx.SetTextColor(oldText);
  ctx.dc->SelectFont(oldFont);
}

}  // namespace orvx
