// Curve pens, segments in every curve style and as digital traces,
// data-point markers and tokens.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/analysis/documents/plot_mapping.h"
#include "engine/run/run_utilities.h"
#include "core/sys/global_locks.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

namespace {

// A branch whose displayFlags share a bit with this mask goes to DrawBusSegment; DrawSegment draws
// other branches as single-level traces.
inline constexpr std::uint32_t kBusTraceMask = 0x13800000;
// In this viewKind, stems and arrows of a curve with usesReferenceLevel start from its reference
// level instead of zero.
inline constexpr int kFftWindowKind = 13;

void Line(CDC& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

}  // namespace

// Later choices override earlier ones: the curve's line colour, then the branch palette, then the
// cursor highlight. The palette repeats after 64 entries, so branch 70 takes entry 6, and a
// negative branch keeps the line colour. The result is not yet mapped for the device, so callers
// pass it through MapColor.
ColorValue CAPView::BranchColour(int curve, int branch) const {
  const PlotWaveform& c = Curve(curve);
  ColorValue colour = c.style.lineColor;
  if (doc->colourByBranch && c.style.rainbow && branch >= 0) colour = PaletteColor(branch % 64);
  ColorValue cursor = 0;
  if (cursorMode && cursorBranchHighlight && CursorBranchColour(curve, branch, &cursor)) colour = cursor;
  return colour;
}

// Fills the curve's entry in the pen and brush cache that SelectCurvePen reads. The cache grows to
// recordCount first, so the index below is valid even when curves were added since the last call.
void CAPView::CreateCurveGdiObjects(int curve, CDrawContext& ctx) {
  if (!doc || curve < 0 || curve >= doc->recordCount) return;
  if (curveObjects_.size() < static_cast<std::size_t>(doc->recordCount))
    curveObjects_.resize(static_cast<std::size_t>(doc->recordCount));
  const PlotWaveform& c = Curve(curve);
  const ColorValue mapped = ctx.MapColor(c.style.lineColor, true);
  // Scaled and rounded, but never below one pixel: a width of 1 at a scale of 0.4 rounds to 0 and
  // is raised to 1.
  const int width = std::max(1, static_cast<int>(std::lround(c.style.lineWidth * deviceScale)));
  CurveGdiObjects& objects = curveObjects_[static_cast<std::size_t>(curve)];
  objects.pen = CreateStylePen(&ctx, c.style.linePattern, width, mapped, 0x2100);
  objects.brush = CreateColorBrush(mapped);
  objects.made = true;
}

// Selects the pen for a branch and returns the one that was selected before, which the caller must
// select again when done. The cached pen serves only when neither the branch, the cursor nor the
// device mapping changes the line colour. Otherwise a pen is made for this call and *created is
// set to true; created may be null.
PenSpec CAPView::SelectCurvePen(CDrawContext& ctx, int curve, int branch, bool* created) {
  const PlotWaveform& c = Curve(curve);
  const ColorValue colour = BranchColour(curve, branch);
  const ColorValue mapped = ctx.MapColor(colour, true);
  const bool own = colour != c.style.lineColor || mapped != colour;
  if (created) *created = own;
  if (own) {
    const int width = std::max(1, static_cast<int>(std::lround(c.style.lineWidth * deviceScale)));
    return ctx.dc->SelectPen(CreateStylePen(&ctx, c.style.linePattern, width, mapped, 0x2100));
  }
  // The curve's own pen, made again when the device or the style changed.
  const std::size_t k = static_cast<std::size_t>(curve);
  const int width = std::max(1, static_cast<int>(std::lround(c.style.lineWidth * deviceScale)));
  if (k >= curveObjects_.size() || !curveObjects_[k].made || curveObjects_[k].pen.colour != mapped ||
      curveObjects_[k].pen.width != width)
    CreateCurveGdiObjects(curve, ctx);
  return ctx.dc->SelectPen(curveObjects_[k].pen);
}

// Draws one marker around (x, y), leaving the device's pen and brush as they were. On screen the
// half size comes from the line width: width 3 gives e = 1 and hw = 3, so the box runs from x - 3
// to x + 5. On other devices it scales with resolution: at 600 dpi against a reference of 96, (1 +
// 3) * 600 / 96 gives 25.
void CAPView::DrawDataPoint(CDrawContext& ctx, int curve, int x, int y, int branch) {
  if (!ctx.dc) return;
  const PlotWaveform& c = Curve(curve);
  const int e = c.style.lineWidth / 2;
  int hw, hh, extra;
  if (OnScreen(ctx) || ctx.IsMetafile()) {
    hw = hh = e + 2;
    extra = 2;
  } else {
    const int dpiX = ctx.dc->DeviceCaps(kCapLogPixelsX), dpiY = ctx.dc->DeviceCaps(kCapLogPixelsY);
    hw = (e + 3) * dpiX / std::max(1, referenceDpi);
    hh = (e + 3) * dpiY / std::max(1, referenceDpi);
    extra = 0;
  }
  const RectI r = PlotRect(curve);
  // A centre slightly outside the plot still passes, because part of its marker can reach inside.
  if (x < r.left - (hw + 2) || x > r.right + (hw + 2) || y < r.top - (hh + 4) || y > r.bottom + (hh + 4))
    return;
  const int kind = c.style.dataPointStyle;
  // Kinds 1 and 3 are filled with the branch colour. The others are filled with the background
  // rather than left hollow, so the curve does not show through them.
  const bool filled = kind == 1 || kind == 3;
  CDC& dc = *ctx.dc;
  bool created = false;
  const PenSpec oldPen = SelectCurvePen(ctx, curve, branch, &created);
  const BrushSpec oldBrush =
      dc.SelectBrush(filled ? CreateColorBrush(ctx.MapColor(BranchColour(curve, branch), true))
                            : CreateColorBrush(backgroundColour));
  const RectI box{x - hw, y - hh, x + hw + extra, y + hh + extra};
  if (kind == 0 || kind == 1)
    dc.Ellipse(box);
  else
    dc.Rectangle(box);
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);
}

// Draws the symbol that tells curves of one plot apart and remembers its place in lastToken_ under
// record. Kinds 2, 4 and 5 ignore the spacing from the previous token, and 4 and 5 may also lie
// outside the plot. Kind 1 draws nothing and just resets the remembered places.
void CAPView::DrawCurveToken(CDrawContext& ctx, int record, int kind, int curve, int x, int y, int branch) {
  if (!ctx.dc || !doc) return;
  if (lastToken_.size() < static_cast<std::size_t>(doc->recordCount))
    lastToken_.resize(static_cast<std::size_t>(std::max(doc->recordCount, 0)), {0, 0});
  if (kind == 1) {
    for (int i = 0; i < doc->recordCount; ++i) {
      if (!CurveVisible(i)) continue;
      const RectI r = PlotRect(i);
      // Spacing is measured from here next, so the first spaced token must lie more than one
      // spacing from the plot's left edge.
      lastToken_[static_cast<std::size_t>(i)] = {r.left, r.top};
    }
    return;
  }
  if (curve < 0 || curve >= doc->recordCount || record < 0 || record >= doc->recordCount) return;
  const PlotWaveform& c = Curve(curve);
  if (c.digital) return;
  const RectI r = PlotRect(curve);
  if (kind != 4 && kind != 5 && (x < r.left || x >= r.right || y < r.top || y >= r.bottom)) return;
  if (c.plotPosition <= 0) return;  // the first curve of a plot carries none
  const int width = c.style.lineWidth;
  // The half size follows the plot's shorter side: in an 800 by 480 plot it is 3, and a line width
  // of 2 raises it to 5. Kind 5 takes the width off again, giving 3. It never falls below 2.
  int s = std::min(r.right - r.left, r.bottom - r.top) / 160;
  if (width > 1) s += width;
  s = std::max(s, 2);
  if (kind == 5 && width > 1) s = std::max(s - width, 2);
  auto& last = lastToken_[static_cast<std::size_t>(record)];
  if (kind != 2 && kind != 4 && kind != 5) {
    // In a plot 800 pixels wide the spacing is 40: a token 40 columns from the last is skipped,
    // one 41 away is drawn. Only the horizontal distance counts, in either direction.
    const int spacing = ((r.right - r.left) / 80) * 4;
    if (std::abs(x - last.first) <= spacing) return;
  }
  // Positions 1 to 7 take shapes 0 to 6, position 8 has no symbol, and position 9 starts again at
  // shape 0. Leaving here comes before any pen or brush is selected, so nothing has to be
  // restored.
  const int shape = (c.plotPosition - 1) % 8;
  if (shape == 7) return;
  CDC& dc = *ctx.dc;
  bool created = false;
  const PenSpec oldPen = SelectCurvePen(ctx, curve, branch, &created);
  BrushSpec brush = CreateColorBrush(ctx.MapColor(BranchColour(curve, branch), true));
  if (shape == 1) brush = CreateColorBrush(backgroundColour);
  const BrushSpec oldBrush = dc.SelectBrush(brush);
  switch (shape) {
    case 0:
    case 1:
      dc.Rectangle({x - s, y - s, x + s, y + s});
      break;
    case 2:
      Line(dc, x - s, y, x + s, y);
      Line(dc, x, y - s, x, y + s);
      break;
    case 3:
      Line(dc, x - s, y - s, x + s, y + s);
      Line(dc, x - s, y + s, x + s, y - s);
      break;
    case 4: {
      // Hollow, so that just the outline is drawn. The restore after the switch puts back the
      // brush from before both selections.
      dc.SelectBrush({BrushSpec::Hollow, 0, -1});
      const PointI points[] = {{x, y - s}, {x + s, y + s}, {x - s, y + s}};
      dc.Polygon(points, 3);
      break;
    }
    case 5: {
      dc.SelectBrush({BrushSpec::Hollow, 0, -1});
      const PointI points[] = {{x, y - s}, {x + s, y}, {x, y + s}, {x - s, y}};
      dc.Polygon(points, 4);
      break;
    }
    case 6:
      Line(dc, x - s, y, x + s, y);
      Line(dc, x, y - s, x, y + s);
      Line(dc, x - s, y - s, x + s, y + s);
      Line(dc, x - s, y + s, x + s, y - s);
      break;
    default:
      break;
  }
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);
  // Updated only after a token is drawn, so skipped ones do not shift the spacing of those that
  // follow.
  last = {x, y};
}

// Draws one step of a curve with the pen already selected, which BeginCurveSegment provides. For
// digital curves y1 and y2 are level codes or bus values, not pixel rows. The result is nonzero
// when a trace or stem was drawn, or is what ClippedLine returned; a marker alone does not count.
int CAPView::DrawSegment(CDrawContext& ctx, int x1, int y1, int x2, int y2, int curve, bool drawLine,
                         bool drawPoint, int branch) {
  if (!ctx.dc) return 0;
  CDC& dc = *ctx.dc;
  PlotWaveform& c = Curve(curve);
  // Curve kinds 1 and 2 mark their points even when the data point option is off.
  const bool marks =
      drawPoint && (doc->displayOptions.dataPoints || c.style.curveKind == 1 || c.style.curveKind == 2);
  const RectI plot = PlotRect(curve);
  int result = 0;
  if (c.digital) {
    const int L = c.rowBottom[panel], H = c.rowTop[panel];
    const int band = L - H;
    // Keeps far-off columns within a small range around the plot while leaving room for slanted
    // ends, which are narrower than the band. With a band of 20 and a right edge of 800, x stays
    // between -80 and 880.
    x1 = std::clamp(x1, -4 * band, plot.right + 4 * band);
    x2 = std::clamp(x2, -4 * band, plot.right + 4 * band);
    const std::uint32_t flags = branch >= 0 && static_cast<std::size_t>(branch) < c.branches.size()
                                    ? c.branches[static_cast<std::size_t>(branch)].displayFlags
                                    : 0;
    int markRow;
    if (flags & kBusTraceMask) {
      markRow = DrawBusSegment(ctx, curve, x1, x2, y1, y2, drawLine, branch);
      result = 1;
    } else {
      // The trace holds the starting level up to x2, where the next one takes over. Without a line
      // just the mark at x2 remains, so the end level decides.
      const int s = drawLine ? y1 : y2, next = y2;
      int e = L - H - 2;
      // Width of the slanted ends: a band of 20 gives 18, but a segment 10 pixels wide limits it
      // to 9. Zero or negative results become 0.
      if (x2 - x1 < L - H - 2) e = x2 - x1 - 1;
      e = std::max(e, 0);
      int code = s & 7;
      // The low three bits select the shape. Code 4 with the six bits above them all zero is drawn
      // as 5, which adds a middle line: 4 becomes 5, while 12 stays 4.
      if (code == 4 && ((s >> 3) & 0x3F) == 0) code = 5;
      const int nextCode = next & 7;
      const int top = H + 1, bottom = L - 1;
      markRow = L;
      switch (code) {
        case 0:
          if (drawLine) {
            // The vertical edge is drawn when the next level is the opposite one, 0 against 3. The
            // mark sits at x2, so it takes the row of that next level.
            if (nextCode == 3) Line(dc, x2, H, x2, L);
            Line(dc, x1, L, x2, L);
            result = 1;
          }
          markRow = nextCode == 3 ? H : L;
          break;
        case 3:
          if (drawLine) {
            if (nextCode == 0) Line(dc, x2, L, x2, H);
            Line(dc, x1, H, x2, H);
            result = 1;
          }
          markRow = nextCode == 0 ? L : H;
          break;
        case 1:
          if (drawLine) {
            // A band slanting upward from x1 to x2, with its mark on the upper row. Code 2 is the
            // mirror image, slanting downward and marked on the lower row.
            dc.MoveTo(x1 + e, top);
            dc.LineTo(x2, top);
            dc.LineTo(x2 - e, bottom);
            dc.LineTo(x1, bottom);
            dc.LineTo(x1 + e, top);
            result = 1;
          }
          markRow = H;
          break;
        case 2:
          if (drawLine) {
            dc.MoveTo(x1, top);
            dc.LineTo(x2 - e, top);
            dc.LineTo(x2, bottom);
            dc.LineTo(x1 + e, bottom);
            dc.LineTo(x1, top);
            result = 1;
          }
          markRow = L;
          break;
        case 4:
        case 5: {
          if (drawLine) {
            const BrushSpec old = dc.SelectBrush({BrushSpec::Hollow, 0, -1});
            dc.Rectangle({x1, top, x2 + 1, L});
            dc.SelectBrush(old);
            if (code == 5) {
              const int middle = top + (bottom - top) / 2;
              Line(dc, x1, middle, x2 + 1, middle);
            }
            result = 1;
          }
          markRow = nextCode == 3 ? H : L;
          break;
        }
        default:
          return 0;  // levels 6 and 7 draw nothing, not even a mark
      }
    }
    if (marks) DrawDataPoint(ctx, curve, x2, markRow, branch);
    return result;
  }
  const int kind = c.style.curveKind;
  if (kind == 1 || kind == 3) {
    const int f = std::max(2, std::min((plot.right - plot.left) / 160, (plot.bottom - plot.top) / 160));
    y2 = std::clamp(y2, -100, kAxisPixelMax);
    const bool reference = viewKind == kFftWindowKind && c.usesReferenceLevel;
    int base;
    // Stems start at the row of zero or of the reference level. An axis that is not linear uses
    // the plot's bottom edge instead.
    if (c.axisLinear[1])
      base = ScaleToAxis(c, panel, 1, reference ? c.referenceLevel : 0.0);
    else
      base = plot.bottom;
    if (reference && y2 == base) return 0;  // an arrow of no length is not drawn at all
    bool stem = false;
    if (x2 >= plot.left - f - 5 && x2 <= plot.right + f + 5) {
      // A value lying exactly on the base still gets a stem one pixel long, so the point stays
      // visible.
      Line(dc, x2, y2, x2, y2 == base ? base + 1 : base);
      stem = true;
      result = 1;
    }
    if (kind == 3 && stem && y2 != base) {
      const int size = std::max(4, static_cast<int>(std::lround(6 * deviceScale)));
      const bool normalAxis = c.rangeLow[1] <= c.rangeHigh[1];
      // Rows grow downward, so on a normal axis a larger y2 lies below the reference. The head
      // then sits at the base and points back to it: with base 200, y2 260 and size 6, the tip is
      // at row 200 and the head's wide end at 206.
      const bool beyondBase = reference && ((normalAxis && y2 > base) || (!normalAxis && y2 < base));
      // The head points from its shaft toward its tip.
      int tip = y2, direction = base > y2 ? 1 : -1;  // +1: shaft below the tip
      if (beyondBase) {
        tip = base;
        direction = -direction;
      }
      const int shaftEnd = tip + direction * 4;
      const ColorValue fill = ctx.MapColor(c.style.lineColor, true);
      const BrushSpec old = dc.SelectBrush(CreateColorBrush(fill));
      const PointI points[] = {
          {x2, tip}, {x2 - size / 2, tip + direction * size}, {x2 + size / 2, tip + direction * size}};
      Line(dc, x2, shaftEnd, x2, tip + direction * size);
      dc.Polygon(points, 3);
      dc.SelectBrush(old);
    }
  } else if (kind != 2 && drawLine) {
    result = ctx.ClippedLine(x1, y1, x2, y2, false, 0);
  }
  if (marks) DrawDataPoint(ctx, curve, x2, y2, branch);
  return result;
}

// Draws a bus value as a long hexagon with the value as text inside; y1 is the value itself, not a
// row. The middle row is returned even when nothing is drawn, because DrawSegment places the data
// point there.
int CAPView::DrawBusSegment(CDrawContext& ctx, int curve, int x1, int x2, int y1, int, bool drawLine,
                            int branch) {
  const PlotWaveform& c = Curve(curve);
  const int top = c.rowTop[panel] + 1, bottom = c.rowBottom[panel] - 1;
  const int g = bottom - top;
  const int middle = top + g / 2;
  // Width of the pointed ends, at most the row height. With g = 18 and a segment 10 wide it starts
  // as 9; two ends of 9 would cross, so it becomes 10 / 2 - 1 = 4. A segment of no width gives -1
  // and is not drawn.
  int h = x2 - x1 - 1 < g ? x2 - x1 - 1 : g;
  if (x2 - h < x1 + h) h = (x2 - x1) / 2 - 1;
  if (!drawLine || h < 0 || !ctx.dc) return middle;
  ctx.ClippedLine(x1, middle, x1 + h, top, false, 0);
  ctx.ClippedLine(x1 + h, top, x2 - h, top, false, 0);
  ctx.ClippedLine(x2 - h, top, x2, middle, false, 0);
  ctx.ClippedLine(x1, middle, x1 + h, bottom, false, 0);
  ctx.ClippedLine(x1 + h, bottom, x2 - h, bottom, false, 0);
  ctx.ClippedLine(x2 - h, bottom, x2, middle, false, 0);
  // The value, in the curve's radix for the branch's expression, only where
  // it fits between the two ends.
  const std::uint32_t flags = branch >= 0 && static_cast<std::size_t>(branch) < c.branches.size()
                                  ? c.branches[static_cast<std::size_t>(branch)].displayFlags
                                  : c.radix;
  char text[40];
  text[0] = 0;
  FormatBusValue(flags ? flags : c.radix, text, sizeof text, static_cast<std::uint32_t>(y1), c.busBitCount);
  CDC& dc = *ctx.dc;
  const LogFont oldFont = dc.SelectFont(label.font);
  const RectI plot = PlotRect(curve);
  RectI box{x1 + 1, top, x2 + 1, bottom};
  const RectI clipped{std::max(box.left, plot.left), std::max(box.top, plot.top),
                      std::min(box.right, plot.right), std::min(box.bottom, plot.bottom)};
  // The width is measured after the label font is selected, since it depends on that font. The box
  // is cut to the plot beforehand, which centres the value in the visible part of its segment.
  if (ctx.GetTextWidth(text) < x2 - x1 && !clipped.Empty()) {
    const ColorValue oldColour = ctx.SetTextColor(ctx.MapColor(c.style.textColor, true));
    const int oldMode = dc.SetBkMode(kBkTransparent);
    ctx.DrawText(text, clipped, kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix);
    dc.SetBkMode(oldMode);
    ctx.SetTextColor(oldColour);
  }
  dc.SelectFont(oldFont);
  return middle;
}

// Opens the bracket that EndCurveSegment closes: lock, clip, then pen. Both functions and
// DrawCurveSegment test the same condition, so counter and the data point option must not change
// in between, or the pen, clip and lock would get out of step.
void CAPView::BeginCurveSegment(CDrawContext& ctx, CurveSegment& segment) {
  if (segment.counter <= 0 && !doc->displayOptions.dataPoints) return;
  // The locked flag keeps a second call from taking the lock again and tells EndCurveSegment
  // whether there is one to release.
  if (segment.takeLock && !segment.locked) {
    sys::GetGlobalLock(sys::GlobalLock::PlotDraw).lock();
    segment.locked = true;
  }
  // The curve's clip of the panel: its plot one pixel larger, or the chart
  // circle.
  const PlotWaveform::PanelLayout& lay = Curve(segment.curve).layout[panel];
  RectI clip{lay.clip[0], lay.clip[1], lay.clip[2], lay.clip[3]};
  if (clip.Empty()) {
    clip = PlotRect(segment.curve);
    clip.right += 1, clip.bottom += 1;
  }
  ClipPlotArea(ctx, clip, lay.clipIsCircle != 0 && !clip.Empty());
  segment.oldPen = SelectCurvePen(ctx, segment.curve, segment.branch, &segment.createdPen);
}

void CAPView::DrawCurveSegment(CDrawContext& ctx, CurveSegment& segment, bool last) {
  if (segment.counter <= 0 && !doc->displayOptions.dataPoints) return;
  PlotWaveform& c = Curve(segment.curve);
  int x0 = segment.x0, y0 = segment.y0;
  const int x1 = segment.x1, y1 = segment.y1;
  // The last step of a digital trace is drawn at its final level, not at the one before it.
  if (c.digital && last) y0 = y1;
  // Recorded before the probe test, so a probing pass notes backward movement without drawing.
  if (!c.digital && x1 < x0) c.xWentBackwards = 1;
  if (probeMode) return;
  const int firstPlotted = c.firstCountedPoint;
  if (x0 == x1 && y0 == y1) {
    // A segment of no length would leave no trace, so it becomes a dot one pixel wide, for the
    // first points and for the last one.
    if (segment.counter <= 2 || last) ctx.ClippedLine(x1, y1, std::min(x1, kAxisPixelMax) + 1, y1, false, 0);
  } else if (c.style.curveKind > 0 || c.digital || segment.counter <= firstPlotted) {
    // The mark starts at firstPlotted and the line one point later: with firstPlotted 1, counter 1
    // gives just a mark and counter 2 a line and a mark.
    DrawSegment(ctx, x0, y0, x1, y1, segment.curve, segment.counter > firstPlotted,
                segment.counter >= firstPlotted, segment.branch);
  } else if (doc->displayOptions.dataPoints) {
    DrawSegment(ctx, x0, y0, x1, y1, segment.curve, true, true, segment.branch);
  } else if ((x0 >= 0 || x1 >= 0) && (y0 >= 0 || y1 >= 0)) {
    ctx.dc->MoveTo(x0, y0);
    ctx.dc->LineTo(x1, y1);
  }
  if (doc->displayOptions.tokens)
    DrawCurveToken(ctx, segment.curve, 3, segment.curve, x0, y0, segment.branch);
}

void CAPView::EndCurveSegment(CDrawContext& ctx, CurveSegment& segment) {
  if (segment.counter <= 0 && !doc->displayOptions.dataPoints) return;
  ctx.dc->SelectPen(segment.oldPen);
  ctx.ResetClip();
  // Released last, after the pen and clip are restored, so the next holder does not meet this
  // curve's settings.
  if (segment.locked) {
    segment.locked = false;
    sys::GetGlobalLock(sys::GlobalLock::PlotDraw).unlock();
  }
}

}  // namespace orvx
