// Components, buses, pin names and attribute texts of a page.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/item_bounds.h"
#include "core/str/str.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/page_layers.h"
#include "desktop/schematic_render/render_tools.h"
#include "desktop/schematic_render/text_drawing.h"

namespace orvx {

using render::SolidBrush;
using render::ThinPen;

bool IsOnPaintedPage(const CCirDrawView& v, const PanePainter& p, const DrawingItem& it);

// Both corners of a text box, given relative to a pin, are rotated and then moved to the pin
// position. Rotation can reverse the order of the edges, so codes 2 and 4 swap top with bottom,
// and codes 2, 5, 6 and 7 swap left with right.
void GetPinTextRect(int rotation, RectI* out, int px, int py, int x1, int y1, int x2, int y2) {
  std::int32_t ax, ay, bx, by;
  RotateOffset(rotation, &ax, &ay, x1, y1);
  RotateOffset(rotation, &bx, &by, x2, y2);
  RectI r{px + ax, py + ay, px + bx, py + by};
  if (rotation == 2 || rotation == 4) std::swap(r.top, r.bottom);
  if (rotation == 2 || rotation == 5 || rotation == 6 || rotation == 7) std::swap(r.left, r.right);
  *out = r;
}

namespace {

// The item's rectangle, computed again when the item marked it dirty.
RectI BoundsOf(DrawingItem& it) {
  const Rect r = GetBoundingRect(&it);
  return {r.left, r.top, r.right, r.bottom};
}

bool IsAutoMacroShape(const ComponentDef* def) {
  return def && EqualNoCase(def->shapeName.c_str(), kAutoMacroShapeName);
}

// Rotation bits a pin text font takes for the part's rotation code.
std::uint8_t PinFontRotation(int rotation) {
  // Codes 1 and 7 share one vertical direction, codes 3 and 5 the other. Each remaining code, 2
  // included, returns 0, which leaves the text horizontal.
  if (rotation == 1 || rotation == 7) return kFontRotated270;
  if (rotation == 3 || rotation == 5) return kFontRotated90;
  return 0;
}

}  // namespace

std::uint8_t PinTextFontRotation(int rotation) { return PinFontRotation(rotation); }

// The order of the tests is the priority, from node highlight down to the pin font's own colour.
// When selection is shown as a filled box the first two tests fail, and a selected part goes on to
// the later ones. The result is false when the chosen colour is ColorNone, which DrawPinTexts
// takes as a reason to draw nothing.
bool CCirDrawView::PinTextColour(const PanePainter& p, CDrawContext& ctx, const DrawingItem& it,
                                 std::uint16_t flags, ColorValue* out) {
  const CircuitDisplaySettings& d = p.page->display;
  ColorValue warning;
  if ((flags & kItemNodeHighlight) && !options.selectionAsFilledBox)
    *out = nodeHighlightColour;
  else if ((flags & kItemSelected) && !options.selectionAsFilledBox)
    *out = ctx.MapColor(selectionColour, true);
  else if (flags & kItemSearchHit)
    *out = d.searchColor;
  else if (!IsLiveItem(it, p.page))
    *out = ctx.MapColor(d.disabledText, true);
  else if (flags & kItemDigitalPath)
    *out = ctx.MapColor(d.digitalPathColor, true);
  else if (WarningColourOf(it, &warning))
    *out = ctx.MapColor(warning, true);
  else
    *out = ctx.MapColor(d.pinConnectionFont.colour, true);
  return *out != ColorNone;
}

// The rectangle may arrive with its edges in either order, because GetPinTextRect rotates it, so
// it is put in order before it is used.
void CCirDrawView::DrawPinText(PanePainter& /*p*/, CDrawContext& ctx, const std::string& text, RectI r,
                               std::uint8_t fontStyle) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (paintMode == kPaintErase) {
    // Erasing draws a rectangle with whatever pen and brush the caller left selected, a little
    // larger than the text box. A box of 10, 20, 50, 32 is cleared as 6, 16, 55, 37.
    ctx.dc->Rectangle({r.left - 4, r.top - 4, r.right + 5, r.bottom + 5});
    return;
  }
  TextDrawRequest req;
  req.text = text.c_str();
  req.rect = r;
  req.format = kPinTextFormat | fontStyle;
  req.zoom = currentZoom;
  if (paintMode == kPaintXor)
    DrawTextXor(ctx, req, currentZoom);
  else
    DrawTextRequest(ctx, req);
}

// Draws the package pin name, the pin name or both, as the part's settings ask. The early returns
// all come before the font is selected; from SelectFont on the code must run through to the end,
// where the old font, pen and brush go back into the device context.
void CCirDrawView::DrawPinTexts(PanePainter& p, CDrawContext& ctx, ComponentItem& item, std::uint16_t flags) {
  const ComponentDef* def = item.definition;
  if (!def || !p.page) return;
  const bool names = (item.displayFlags & 0x8000) != 0;
  if (!names && !item.showPackagePins) return;
  FontDesc font = p.page->display.pinConnectionFont;
  font.style |= PinFontRotation(item.rotation);
  ColorValue colour;
  if (!PinTextColour(p, ctx, item, flags, &colour)) return;
  LogFont lf;
  font.ToLogFont(&lf);
  const LogFont oldFont = ctx.dc->SelectFont(lf);
  ctx.dc->SetTextColor(colour);
  PenSpec oldPen;
  BrushSpec oldBrush;
  // In erase mode pen and brush stay as they were, since DrawPinText clears with the ones already
  // selected; selecting the text colour here would leave solid blocks.
  if (paintMode != kPaintErase) {
    oldPen = ctx.dc->SelectPen(ThinPen(colour));
    oldBrush = ctx.dc->SelectBrush(SolidBrush(colour));
  }
  // The height has to be read after SelectFont, because it belongs to the font that is then
  // current.
  const int h = ctx.dc->GetTextMetrics().height;
  for (int i = 0; i < def->PinCount(); ++i) {
    std::string name = def->GetPinName(i);
    if (name.size() > 40) name.resize(40);
    if (def->IsSpecialPin(i) && model) continue;
    std::int32_t ox, oy;
    RotateOffset(item.rotation, &ox, &oy, ScaledToInt32(def->pins[i].x, 8), ScaledToInt32(def->pins[i].y, 8));
    // The sum is formed in 64 bits and then clamped, so a part placed near the end of the
    // coordinate range cannot wrap round to the other side.
    const int px = SaturateToInt32(static_cast<std::int64_t>(ox) + item.x);
    const int py = SaturateToInt32(static_cast<std::int64_t>(oy) + item.y);
    std::string package;
    if (item.showPackagePins && PackagePinName(item, i, &package)) {
      const int w = ctx.dc->TabbedTextWidth(package);
      RectI r;
      GetPinTextRect(item.rotation, &r, px, py, 0, -h, w + 3, 0);
      DrawPinText(p, ctx, package, r, font.style & kFontRotationBits);
    }
    if (names) {
      const int w = ctx.dc->TabbedTextWidth(name);
      RectI r;
      GetPinTextRect(item.rotation, &r, px, py, 0, -h, w + 3, 0);
      DrawPinText(p, ctx, name, r, font.style & kFontRotationBits);
    }
  }
  if (paintMode != kPaintErase) {
    ctx.dc->SelectPen(oldPen);
    ctx.dc->SelectBrush(oldBrush);
  }
  ctx.dc->SelectFont(oldFont);
}

// Labels the lines of a bus whose display flag 0x8000 is set. Unlike part pins, the positions from
// GetPinOffset are used as they come, with no bus origin added and no scaling.
void CCirDrawView::DrawBusPinNames(PanePainter& p, CDrawContext& ctx, BusItem& bus, std::uint16_t flags) {
  if (!(bus.displayFlags & 0x8000) || !p.page || !bus.lineNames) return;
  FontDesc font = p.page->display.pinConnectionFont;
  font.style |= PinFontRotation(bus.rotation);
  ColorValue colour;
  PinTextColour(p, ctx, bus, flags, &colour);
  LogFont lf;
  font.ToLogFont(&lf);
  const LogFont oldFont = ctx.dc->SelectFont(lf);
  ctx.dc->SetTextColor(colour);
  const int h = ctx.dc->GetTextMetrics().height;
  const int d = bus.endMark == 3 ? 0 : 6;
  for (int i = 0; i < bus.nodeCount; ++i) {
    const char* name = bus.lineNames[i] ? bus.lineNames[i] : "";
    const int w = ctx.dc->TabbedTextWidth(name);
    const GridPoint at = bus.GetPinOffset(i);
    RectI r;
    // The text ends near the pin instead of starting there. With d at 6, width 20 and height 12
    // the box before rotation runs from -15 to 6 across and -11 to 1 down; end mark 3 sets d to 0,
    // which gives -21 to 0 across.
    GetPinTextRect(bus.rotation, &r, at.x, at.y, d - w - 1, 1 - h, d, 1);
    DrawPinText(p, ctx, name, r, font.style & kFontRotationBits);
  }
  ctx.dc->SelectFont(oldFont);
}

// Draws the attributes that have one of the display bits 0x3000 set. Pass 1 draws just the
// highlight behind each text, other passes the text itself. Fonts go through the caller's cache,
// which the caller releases after its last item.
void CCirDrawView::DrawAttributeTexts(PanePainter& p, CDrawContext& ctx, DrawingItem& item, FontCache& cache,
                                      int pass) {
  if (!p.page) return;
  const std::uint16_t itemFlags = ignoreItemFlags ? 0 : item.style.flags;
  PenSpec oldPen;
  BrushSpec oldBrush;
  const bool selectionTools =
      options.selectionAsFilledBox && paintMode == kPaintNormal && !(itemFlags & kItemNodeHighlight);
  if (selectionTools) {
    oldPen = ctx.dc->SelectPen(selectionPen);
    oldBrush = ctx.dc->SelectBrush(selectionBrush);
  }
  const bool dirty = item.attributesDirty != 0;
  ColorValue lastColour = 0xFFFFFFFF;
  for (CNode* n = item.attributes.head; n; n = n->next) {
    auto* a = static_cast<AttributeNode*>(n);
    if (!(a->displayFlags & 0x3000)) continue;
    int allocated = 0;
    char* shown = GetDisplayText(a, a->displayFlags, &allocated, false);
    // The text is copied before str_free, because the returned pointer may refer to a buffer
    // allocated for this call. A null result becomes an empty string.
    const std::string text = shown ? shown : "";
    if (allocated) str_free(&shown);
    cache.Select(ctx, a->font);
    // Renewed ahead of the filter and visibility tests, so an attribute that one of them rejects
    // still has a current rectangle when the item's dirty mark is cleared after the loop.
    if (dirty) a->textRect = GetAttributeTextRect(&item, a);
    std::uint16_t flags = ignoreItemFlags ? 0 : static_cast<std::uint16_t>(a->state | itemFlags);
    // The first selected attribute becomes the anchor when none is set yet. This happens before
    // filtering and culling, so the anchor can be a text that this paint does not draw.
    if ((flags & kItemSelected) && !anchorObject) anchorObject = a;
    if ((flags & filterMask) != filterValue) continue;
    const RectI r{a->textRect.left, a->textRect.top, a->textRect.right, a->textRect.bottom};
    if (!IsRectVisible(r)) continue;
    if (paintMode != kPaintNormal || (flags & kItemSelected)) flags &= ~kItemSearchHit;
    if (pass == 1) {
      DrawSelectionHighlight(ctx, r,
                             (flags & (kItemSearchHit | kItemNodeHighlight)) ? flags | kItemSelected : flags);
      continue;
    }
    const ColorValue c = GetItemColor(p, ctx, item, flags, !options.selectionAsFilledBox, a->font.colour,
                                      a->font.colour, false, nullptr);
    if (c != lastColour) {
      ctx.dc->SetTextColor(c);
      lastColour = c;
    }
    DrawTextObject(ctx, r, 0, text.c_str(), paintMode, 0x900, 0, 1, currentZoom, nullptr, 0, c, ColorNone);
    if (paintMode == kPaintNormal && p.deviceKind == kDeviceRasterDisplay && !ignoreItemFlags &&
        anchorObject == a)
      DrawAnchorSquare(ctx, anchorColour, r.left, r.top);
  }
  item.attributesDirty = 0;
  if (selectionTools) {
    ctx.dc->SelectPen(oldPen);
    ctx.dc->SelectBrush(oldBrush);
  }
}

// Outline and pin leads use the pen and brush already selected. A part without a pin block draws
// nothing, not even the box.
void CCirDrawView::DrawAutoMacroBody(CDrawContext& ctx, ComponentItem& item) {
  const AutoMacroPinBlock* block = item.autoMacroPins;
  if (!block) return;
  const Rect box = GetAutoMacroRect(&item);
  ctx.dc->Rectangle({box.left, box.top, box.right + 1, box.bottom + 1});
  for (int i = 0; i < block->pinCount; ++i) {
    GridPoint a, b;
    if (!GetAutoMacroPinLead(block, i, &a, &b)) continue;
    std::int32_t ax, ay, bx, by;
    RotateOffset(item.rotation, &ax, &ay, a.x, a.y);
    RotateOffset(item.rotation, &bx, &by, b.x, b.y);
    ctx.dc->MoveTo(SaturateToInt32(static_cast<std::int64_t>(item.x) + ax),
                   SaturateToInt32(static_cast<std::int64_t>(item.y) + ay));
    ctx.dc->LineTo(SaturateToInt32(static_cast<std::int64_t>(item.x) + bx),
                   SaturateToInt32(static_cast<std::int64_t>(item.y) + by));
  }
}

// Handles appear when the part is selected or when showAutoMacroBoxes is on; the pin squares need
// a selected part. XOR painting does not count as selected here. The two SelectHandleTools calls
// form a pair around the drawing, so no return may come between them.
void CCirDrawView::DrawAutoMacroBox(CDrawContext& ctx, ComponentItem& item) {
  const bool selected = (item.style.flags & kItemSelected) && paintMode != kPaintXor;
  if (!selected && !showAutoMacroBoxes) return;
  const RectI box = BoundsOf(item);
  HandleTools tools;
  SelectHandleTools(ctx, tools, box, kHandleSquares, selectionColour, paperColour, true, paintMode);
  DrawHandleSquares(ctx, box, kHandlesAll, ColorNone, ColorNone, paintMode, false, 0);
  if (selected && item.autoMacroPins)
    for (int i = 0; i < item.autoMacroPins->pinCount; ++i) {
      std::int32_t ox, oy;
      const AutoMacroPin& pin = item.autoMacroPins->pins[i];
      RotateOffset(item.rotation, &ox, &oy, ScaledToInt32(pin.x1, 8), ScaledToInt32(pin.y1, 8));
      DrawMarkerSquare(ctx, item.x + ox, item.y + oy, ColorNone, ColorNone, paintMode, false, 0);
    }
  SelectHandleTools(ctx, tools, box, kHandleSquares, selectionColour, paperColour, false, paintMode);
}

// Pass 1 lays down highlights only, and any other pass draws the body, slider mark, pin texts and
// attributes, so pass 1 has to come first for the highlight to lie behind. Under textsOnly the
// body and pin texts are left out while attributes can still be drawn.
void CCirDrawView::DrawComponents(PanePainter& p, int pass) {
  if (!p.ctx || !p.ctx->dc || !p.page || !p.firstItem) return;
  CDrawContext& ctx = *p.ctx;
  CircuitDisplaySettings& d = p.page->display;
  // The settings are held by reference, so a colour changed here stays changed on the page. It has
  // to happen before DrawPinTexts reads the pin font colour and before the shape renderer receives
  // the scheme.
  ComplementIfBackground(d.background, &d.pinConnectionFont.colour);
  ComplementIfBackground(d.background, &d.componentColor);
  IShapeRenderer& shapes = this->shapes ? *this->shapes : DefaultShapeRenderer();
  const bool printing = ctx.preview || p.deviceKind == kDeviceRasterPrinter;
  ItemToolCache tools;
  FontCache fonts;
  for (DrawingItem* it = p.firstItem; it;
       it = it == p.lastItem ? nullptr : static_cast<DrawingItem*>(it->next)) {
    if (it->kind != kItemComponent || !IsOnPaintedPage(*this, p, *it)) continue;
    if (printing && options.printLiveOnly && !IsLiveItem(*it, p.page)) continue;
    std::uint16_t flags = ignoreItemFlags ? 0 : it->style.flags;
    // An item is painted when its flags, under filterMask, equal filterValue. With ignoreItemFlags
    // the flags are 0, so a nonzero filterValue then lets nothing through.
    if ((flags & filterMask) != filterValue) continue;
    if (!IsRectVisible(BoundsOf(*it))) continue;
    auto& part = static_cast<ComponentItem&>(*it);
    if (!part.definition) continue;
    if (paintMode != kPaintNormal || (flags & kItemSelected)) flags &= ~kItemSearchHit;
    BrushSpec searchBrush;
    BrushSpec oldBrush;
    bool searchSelected = false;
    // With filled boxes a search hit is shown by its box: pass 1 selects the search colour as
    // brush, and the other pass drops the flag so that it does not affect how the part itself is
    // drawn.
    if ((flags & kItemSearchHit) && options.selectionAsFilledBox) {
      if (pass == 1) {
        oldBrush = ctx.dc->SelectBrush(SolidBrush(d.searchColor));
        searchSelected = true;
      } else {
        flags &= ~kItemSearchHit;
      }
    }
    if (paintMode == kPaintNormal) SelectItemTools(p, ctx, *it, flags, tools, true);
    const ComponentShape* shape = GetShape(&part);
    const bool autoMacro = IsAutoMacroShape(part.definition) || IsAutoMacroItem(part);
    if (pass == 1) {
      if (shape || autoMacro)
        DrawSelectionHighlight(ctx, BoundsOf(*it), (flags & kItemSearchHit) ? flags | kItemSelected : flags);
      if (searchSelected) ctx.dc->SelectBrush(oldBrush);
      continue;
    }
    if (!textsOnly) {
      if (paintMode == kPaintNormal && options.selectionAsFilledBox && (flags & kItemSelected))
        SelectItemTools(p, ctx, *it, flags, tools, false);
      if (autoMacro) {
        // The part draws its own box and leads, then gets its handles.
        DrawAutoMacroBody(ctx, part);
        DrawAutoMacroBox(ctx, part);
      } else if (shape) {
        ShapeDrawRequest req;
        req.shape = shape;
        req.x = it->x;
        req.y = it->y;
        req.rotation = it->rotation;
        req.paintMode = paintMode;
        req.penDefaulted = tools.penDefaulted;
        req.brushDefaulted = tools.brushDefaulted;
        req.pen = paintMode == kPaintErase ? paperColour : tools.penColour;
        req.brush = paintMode == kPaintErase ? paperColour : tools.brushColour;
        req.item = &part;
        req.document = model ? model->circuit : nullptr;
        req.scheme = &d;
        shapes.DrawShape(ctx, req);
      } else {
        char text[100];
        // The precision caps the name at 50 characters, so the message needs at most 69 bytes with
        // its terminator and fits the buffer.
        std::snprintf(text, sizeof text, "Shape '%.50s' not Found", part.definition->shapeName.c_str());
        GridTextItem placeholder{};
        placeholder.InitStandAlone();
        placeholder.block.text = text;
        placeholder.font = d.attributeFont;
        placeholder.font.colour = d.componentColor;
        placeholder.style.borderColour = d.componentColor;
        placeholder.style.fillColour = ColorNone;
        placeholder.style.weight = 1;
        placeholder.flags |= kGridTextFlagMarker;
        placeholder.x = it->x;
        placeholder.y = it->y;
        placeholder.place.macroInstance = CurrentLevel();
        placeholder.place.section = p.sectionIndex;
        placeholder.place.page = p.pageIndex;
        DrawGridText(p, ctx, placeholder, flags);
        // The text points at the local array, so it is detached before FreeStorage, which must not
        // be given stack memory to release.
        placeholder.block.text = nullptr;
        placeholder.FreeStorage();
      }
    }
    if (paintMode != kPaintXor) DrawSliderMark(ctx, part);
    if (!textsOnly) DrawPinTexts(p, ctx, part, flags);
    if (options.showCompText) DrawAttributeTexts(p, ctx, *it, fonts, pass);
  }
  ReleaseItemTools(ctx, tools);
  fonts.Release(ctx);
}

// Follows the same two passes as the parts, but textsOnly skips buses altogether. The visibility
// test guards just the connector and its highlight: names and attributes can reach beyond the bus
// rectangle, so pass 0 goes on to them even when the connector is out of view.
void CCirDrawView::DrawBuses(PanePainter& p, int pass) {
  if (textsOnly || !p.ctx || !p.ctx->dc || !p.page || !p.firstItem) return;
  CDrawContext& ctx = *p.ctx;
  CircuitDisplaySettings& d = p.page->display;
  ComplementIfBackground(d.background, &d.busColor);
  IShapeRenderer& shapes = this->shapes ? *this->shapes : DefaultShapeRenderer();
  const bool printing = ctx.preview || p.deviceKind == kDeviceRasterPrinter;
  ItemToolCache tools;
  FontCache fonts;
  for (DrawingItem* it = p.firstItem; it;
       it = it == p.lastItem ? nullptr : static_cast<DrawingItem*>(it->next)) {
    if (it->kind != kItemBus || !IsOnPaintedPage(*this, p, *it)) continue;
    if (printing && options.printLiveOnly && !IsLiveItem(*it, p.page)) continue;
    std::uint16_t flags = ignoreItemFlags ? 0 : it->style.flags;
    if ((flags & filterMask) != filterValue) continue;
    auto& bus = static_cast<BusItem&>(*it);
    if (IsRectVisible(BoundsOf(*it))) {
      if (paintMode != kPaintNormal || (flags & kItemSelected)) flags &= ~kItemSearchHit;
      if (paintMode == kPaintNormal) SelectItemTools(p, ctx, *it, flags, tools, true);
      if (pass == 1) {
        if (flags & (kItemSelected | kItemNodeHighlight))
          DrawSelectionHighlight(ctx, BoundsOf(*it), flags | kItemSelected);
      } else {
        shapes.DrawBusConnector(ctx, bus, paintMode);
      }
    }
    if (pass == 0) DrawBusPinNames(p, ctx, bus, flags);
    if (pass == 0 && options.showCompText) DrawAttributeTexts(p, ctx, *it, fonts, pass);
  }
  ReleaseItemTools(ctx, tools);
  fonts.Release(ctx);
}

}  // namespace orvx
