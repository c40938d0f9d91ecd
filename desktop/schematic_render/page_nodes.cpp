// Node-number and node-voltage labels of a page.
#include <algorithm>
#include <string>

#include "circuit/node_names.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/page_layers.h"
#include "desktop/schematic_render/render_tools.h"
#include "desktop/schematic_render/text_drawing.h"

namespace orvx {

using render::SolidBrush;
using render::ThinPen;

namespace {

// Selects the font just long enough to measure it and puts the old one back, so a caller's own
// font selection survives.
int LineHeightIn(CDrawContext& ctx, const LogFont& font) {
  const LogFont old = ctx.dc->SelectFont(font);
  const int h = ctx.GetLineHeight();
  ctx.dc->SelectFont(old);
  return h;
}

int WidthIn(CDrawContext& ctx, const LogFont& font, const std::string& text) {
  const LogFont old = ctx.dc->SelectFont(font);
  const int w = ctx.GetTextWidth(text);
  ctx.dc->SelectFont(old);
  return w;
}

}  // namespace

// Works out the texts and boxes of one node's label without drawing it. A text that is not to be
// shown comes back empty and its rectangle stays zero, so callers test the texts rather than the
// rectangles.
void CCirDrawView::GetNodeLabelRects(CDrawContext& ctx, const PanePainter& p, const SchematicNode& node,
                                     int /*number*/, const LogFont& numberFont, const LogFont& voltageFont,
                                     RectI* numberRect, RectI* voltageRect, std::string* numberText,
                                     std::string* voltageText) {
  *numberRect = *voltageRect = {};
  numberText->clear();
  voltageText->clear();
  const bool sectionShown = true;
  // A node labelled by a grid text leaves its value out here while grid texts are shown, because
  // DrawGridTextNodeLabels puts the value below the text. With grid texts hidden the value returns
  // to this label.
  const bool showValue = options.showVoltages && options.runValues && sectionShown &&
                         (!(node.flags & kNodeLabelled) || !options.showGridText);
  node.FormatName(numberText, voltageText, options.showNodes, showValue, nodeValues);
  if (!options.showNodes) numberText->clear();
  if (!showValue) voltageText->clear();
  if (numberText->size() > 99) numberText->resize(99);
  if (voltageText->size() > 703) voltageText->resize(703);
  if (numberText->empty() && voltageText->empty()) return;
  const bool both = !numberText->empty() && !voltageText->empty();
  const int numberHeight = LineHeightIn(ctx, numberFont), voltageHeight = LineHeightIn(ctx, voltageFont);
  int f = options.showVoltages ? voltageHeight : numberHeight;
  if (both) f = std::max(f, voltageHeight);
  // The sums are made in double and then clamped, so a large offset cannot overflow int. With a
  // height f of 12 and a reference line at 100, a label above starts at 88 and any other at 94,
  // centred on the line.
  const int x = SaturateToInt(static_cast<double>(node.referenceX) + node.offsetX);
  const int y =
      SaturateToInt(static_cast<double>(node.referenceY) + node.offsetY - (node.labelAbove ? f : f / 2));
  int right = x;
  if (!numberText->empty()) {
    *numberRect = {x, y, x + WidthIn(ctx, numberFont, *numberText), y + f};
    right = numberRect->right;
  }
  if (!voltageText->empty()) {
    // The colon that joins value to number is part of the measured text, so the value's box has
    // room for it.
    const std::string shown = (both ? ":" : "") + voltageText->substr(0, 49);
    *voltageRect = {right, y, right + WidthIn(ctx, voltageFont, shown), y + f};
    right = voltageRect->right;
  }
  const int total = right - x;
  // Centres the label on x and makes its final width odd. From x = 100, a total of 20 shifts by 12
  // and grows by 5, giving 88 to 113; a total of 21 shifts by 13 and grows by 6, giving 87 to 114.
  const int shift = (total + 5) / 2;
  for (RectI* r : {numberRect, voltageRect}) {
    if (r == numberRect ? numberText->empty() : voltageText->empty()) continue;
    r->left -= shift;
    r->right -= shift;
    r->bottom += 1;
  }
  // The extra width goes to the rightmost box in use, so number and value stay joined without a
  // gap.
  RectI* last = voltageText->empty() ? numberRect : voltageRect;
  last->right += total % 2 ? 6 : 5;
  (void)p;
}

// Draws with the pen and brush already selected, so callers set the colours first. The bottom is
// pulled up by one, which takes back the extra unit GetNodeLabelRects adds.
void CCirDrawView::DrawLabelBox(CDrawContext& ctx, const SchematicNode& node, const RectI& rect) {
  const RectI r{rect.left - 1, rect.top, rect.right, rect.bottom - 1};
  if (node.roundBox)
    ctx.dc->RoundRect(r, 8, 8);
  else
    ctx.dc->Rectangle(r);
}

void CCirDrawView::DrawNodeTexts(PanePainter& p) {
  if (!p.view || paintMode == kPaintErase || !p.ctx || !p.ctx->dc || !p.page) return;
  DrawNodeLabels(*p.ctx, p);
  DrawGridTextNodeLabels(*p.ctx, p);
}

void CCirDrawView::DrawNodeLabels(CDrawContext& ctx, PanePainter& p) {
  // Cleared before the early returns, so that switching the labels off leaves no rectangles of an
  // earlier painting behind.
  labelRects.clear();
  if (!(options.showNodes || (options.showVoltages && options.runValues))) return;
  if (!p.sections || p.sectionIndex < 0 || p.sectionIndex >= p.sectionCount) return;
  CircuitSection& s = p.sections[p.sectionIndex];
  if (!s.nodeTable) return;
  CircuitDisplaySettings& d = p.page->display;
  // These calls get the address of the page's own font colours, so a changed colour stays in the
  // page settings. They must run before the fonts and mapped colours are taken from those
  // settings.
  ComplementIfBackground(d.background, &d.nodeNumberFont.colour);
  ComplementIfBackground(d.background, &d.nodeVoltageFont.colour);
  LogFont numberFont, voltageFont;
  d.nodeNumberFont.ToLogFont(&numberFont);
  d.nodeVoltageFont.ToLogFont(&voltageFont);
  // The font is switched between number and value when both are shown and their fonts differ.
  // Otherwise the one selected next serves the whole loop.
  const bool separate =
      options.showNodes && options.showVoltages && !d.nodeNumberFont.Equals(d.nodeVoltageFont);
  const LogFont oldFont = ctx.dc->SelectFont(options.showNodes ? numberFont : voltageFont);
  const ColorValue numberColour = ctx.MapColor(d.nodeNumberFont.colour, true);
  const BrushSpec boxBrush =
      options.dynamicACDisplay ? SolidBrush(ctx.MapColor(d.dynamicACVoltageColor, false)) : paperBrush;
  const PenSpec boxPen = ThinPen(numberColour);
  const PenSpec oldPen = ctx.dc->SelectPen(boxPen);
  const BrushSpec oldBrush = ctx.dc->SelectBrush(boxBrush);
  lastFontHeight = std::max(LineHeightIn(ctx, numberFont), LineHeightIn(ctx, voltageFont));
  // Entries 1 to nodeCount are the section's nodes.
  const int count = std::min(s.nodeCount + 1, s.nodeCapacity);
  // The upper bound also respects the table's size: with nodeCount 10 and nodeCapacity 8 the loop
  // ends after entry 7.
  for (int n = 1; n < count; ++n) {
    SchematicNode& node = s.nodeTable[n];
    if (node.kind == kNodeNotMade || node.page != p.pageIndex) continue;
    RectI nr, vr;
    std::string nt, vt;
    GetNodeLabelRects(ctx, p, node, n, numberFont, voltageFont, &nr, &vr, &nt, &vt);
    if (nt.empty() && vt.empty()) continue;
    ColorValue textColour = numberColour;
    ColorValue wt, wf, wb;
    // The order sets the priority: node highlight beats a search hit, and both beat warning
    // colours. A search hit without a number text falls through to the later tests.
    if ((node.flags & kItemSearchHit) && !(node.flags & kItemNodeHighlight) && !nt.empty()) {
      ctx.dc->SelectBrush(SolidBrush(d.searchColor));
    } else if (node.flags & kItemNodeHighlight) {
      ctx.dc->SelectBrush(SolidBrush(nodeHighlightColour));
    } else if (NodeWarningColours(n, &wt, &wf, &wb)) {
      // ColorNone from the warning rule keeps the normal brush or pen, so a warning may change the
      // fill, the border or both.
      if (wf != ColorNone) ctx.dc->SelectBrush(SolidBrush(ctx.MapColor(wf, false)));
      if (wb != ColorNone) ctx.dc->SelectPen(ThinPen(ctx.MapColor(wb, true)));
      textColour = ctx.MapColor(wt, true);
    }
    RectI label = !nt.empty() ? nr : vr;
    if (!nt.empty() && !vt.empty()) label.right = vr.right;
    DrawLabelBox(ctx, node, label);
    // The normal tools return right after the box, so one node's highlight cannot leak into the
    // next label.
    ctx.dc->SelectPen(boxPen);
    ctx.dc->SelectBrush(boxBrush);
    ctx.dc->SetTextColor(textColour);
    TextDrawRequest req;
    req.format = kPinTextFormat;
    req.zoom = currentZoom;
    if (!nt.empty()) {
      if (separate) ctx.dc->SelectFont(numberFont);
      req.text = nt.c_str();
      req.rect = {nr.left + 2, nr.top, nr.right, nr.bottom};
      DrawTextRequest(ctx, req);
    }
    if (!vt.empty()) {
      if (separate) ctx.dc->SelectFont(voltageFont);
      const std::string shown = (nt.empty() ? "" : ":") + vt;
      req.text = shown.c_str();
      // The left margin of 2 belongs to the first text of the box; a value after a number starts
      // flush, directly at its colon.
      req.rect = {nt.empty() ? vr.left + 2 : vr.left, vr.top, vr.right, vr.bottom};
      DrawTextRequest(ctx, req);
    }
    // The area is kept both on the node and in labelRects. It reaches one unit past the label on
    // the right.
    const RectI drawn{label.left - 1, label.top, label.right + 1, label.bottom - 1};
    node.labelRect = {drawn.left, drawn.top, drawn.right, drawn.bottom};
    labelRects.push_back(drawn);
  }
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
  ctx.dc->SelectFont(oldFont);
}

void CCirDrawView::DrawGridTextNodeLabels(CDrawContext& ctx, PanePainter& p) {
  if (!options.showVoltages || !options.runValues || !p.firstText) return;
  if (!p.sections || p.sectionIndex < 0 || p.sectionIndex >= p.sectionCount) return;
  CircuitSection& s = p.sections[p.sectionIndex];
  if (!s.nodeTable) return;
  CircuitDisplaySettings& d = p.page->display;
  ComplementIfBackground(d.background, &d.nodeNumberFont.colour);
  LogFont voltageFont;
  d.nodeVoltageFont.ToLogFont(&voltageFont);
  const int level = CurrentLevel();
  // The walk includes lastText and then stops, even if the list goes on; a null link ends it as
  // well.
  for (GridTextItem* t = p.firstText; t;
       t = t == p.lastText ? nullptr : static_cast<GridTextItem*>(t->next)) {
    if ((t->style.flags & kItemHidden) || !t->block.text || !*t->block.text) continue;
    if (!p.page->Enable || p.page->Type != kPageSchematic) continue;
    if (t->place.section != p.sectionIndex || t->place.page != p.pageIndex || t->place.macroInstance != level)
      continue;
    const std::uint16_t flags = ignoreItemFlags ? 0 : t->style.flags;
    if ((flags & filterMask) != filterValue) continue;
    // Node numbers come from a file: only entries of the table count.
    if (!(t->flags & kGridTextNodeLabel) || t->labelNode <= 0 ||
        t->labelNode > s.nodeCount || t->labelNode >= s.nodeCapacity)
      continue;
    std::string number, value;
    // The node's number is not asked for here, since the grid text above already names the node.
    s.nodeTable[t->labelNode].FormatName(&number, &value, false, true, nodeValues);
    if (value.empty()) continue;
    ColorValue text, border, fill;
    GetTextColors(p, ctx, &text, &border, &fill, flags, d.nodeVoltageFont.colour, d.nodeNumberFont.colour,
                  ColorNone, true, t->labelNode);
    const LogFont old = ctx.dc->SelectFont(voltageFont);
    const int w = ctx.GetTextWidth(value), h = ctx.GetLineHeight();
    const RectI below{t->textRect.left, t->textRect.bottom, t->textRect.right, t->textRect.bottom};
    // Keeps the width odd so that the box has a middle column: text widths of 20 and 21 both give
    // 25. Around a middle of 120 the box then runs from 108 to 133.
    const int width = w + 4 + (w % 2 == 0 ? 1 : 0);
    const int mid = below.left + (below.right - below.left) / 2;
    const RectI box{mid - width / 2, below.top, mid - width / 2 + width, below.top + h};
    const PenSpec op = ctx.dc->SelectPen(ThinPen(border));
    const BrushSpec ob = ctx.dc->SelectBrush(fill == ColorNone ? paperBrush : SolidBrush(fill));
    DrawLabelBox(ctx, s.nodeTable[t->labelNode], box);
    ctx.dc->SetTextColor(text);
    TextDrawRequest req;
    req.text = value.c_str();
    req.rect = {box.left + 2, box.top, box.right, box.bottom};
    req.format = kPinTextFormat;
    req.zoom = currentZoom;
    DrawTextRequest(ctx, req);
    // Pen, brush and font are put back for each text, because the next one may bring other colours
    // and the font is selected again on each turn.
    ctx.dc->SelectPen(op);
    ctx.dc->SelectBrush(ob);
    ctx.dc->SelectFont(old);
  }
}

}  // namespace orvx
