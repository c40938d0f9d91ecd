/*
 * Paints one pane of a schematic, on screen, into a bitmap, on a printer or into a metafile, and
 * decides the colours and tools its items are drawn with. PaintPane picks the target, sets up the
 * mapping and the visible area, expands the title blocks and brackets the drawing with two
 * SetupPaintTools calls; PaintLayers between them draws background, grid, items, texts and page
 * outlines in that order. The view's members (paint mode, filter, colours, cull rectangle, brush
 * origin) carry the state of the running paint, so the drawing helpers are meaningful only inside
 * such a bracket.
 */
#include "desktop/schematic_render/cir_draw_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "circuit/drawing_item.h"
#include "core/profile/fill_table.h"
#include "core/services/services.h"
#include "desktop/gui/draw_support.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/render_tools.h"
#include "desktop/schematic_render/text_drawing.h"
#include "desktop/schematic_render/title_block_fields.h"

namespace orvx {
namespace {

// A pane paint in progress (program-wide; painting is UI-thread only). A
// message pump or modal box inside painting must not start a second one.
int g_paneNesting = 0;
// True between SetupPaintTools with flag 1 and the closing call with flag 0. It is kept apart from
// the nesting count because SetupPaintTools sets it, whoever calls that; PaintPane refuses to
// start while either is set.
bool g_paintingSchematic = false;

// Ties the count to a scope, so each early return of PaintPane lowers it again. Copying is deleted
// because a copy would lower the count a second time without having raised it.
struct NestingGuard {
  NestingGuard() { ++g_paneNesting; }
  ~NestingGuard() { --g_paneNesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

using render::HollowBrush;
using render::RoundHalfAway;
using render::SolidBrush;
using render::ThinPen;

// The largest side of an off-screen bitmap of a whole page, in pixels.
constexpr int kMaxBufferSide = 16384;
// The most printed-page outlines one paint draws.
constexpr long long kMaxPageTiles = 100000;

// The fill-table entry kind of a background (0: a plain colour).
int BackgroundFillKind(ColorValue background) {
  // The two special values are compared whole before the flag bit is tested, so neither is ever
  // taken for an index into the fill table.
  if (background == ColorNone || background == ColorDefault || !(background & FillEffectFlag)) return 0;
  const FillRecord* fill = GetFillPattern(static_cast<int>(background & ~FillEffectFlag));
  // A background that names no existing fill record counts as a plain colour.
  return fill ? fill->kind : 0;
}

}  // namespace

bool IsPaintingSchematic() { return g_paintingSchematic; }

// Pane rectangle in client coordinates; empty for a pane that the current split does not show.
// Panes run 0 top right, 1 top left, 2 bottom left, 3 bottom right. The split positions are
// offsets from the client's left and top edges, and 0 means no split in that direction.
RectI PaneRectOf(const PaneGeometry& g, int pane) {
  if (pane < 0 || pane >= kPaneCount || g.iconic) return {};
  const int width = g.client.right - g.client.left, height = g.client.bottom - g.client.top;
  int xs = g.splitX, ys = g.splitY;
  if (!g.canSplit) {
    if (pane != 0) return {};
    xs = ys = 0;
  }
  // A split too close to the far edge is pushed beyond it, which hides the panes on that side.
  // With a width of 800 and a scroll bar of 17, a split at 779 exceeds 778 and becomes 801, so the
  // right panes are empty.
  if (xs > width - g.scrollBarWidth - 5) xs = width + 1;
  if (ys > height - g.scrollBarWidth - 5) ys = height + 1;
  // Pane 0 is the one pane of an unsplit window: without a vertical split
  // the right panes (0, 3) span the width, without a horizontal one the top
  // panes (1, 0) span the height. A split beyond the far edge leaves the
  // left (top) panes alone.
  const bool left = pane == 1 || pane == 2, top = pane == 0 || pane == 1;
  if (xs >= width && !left) return {};
  if (ys >= height && !top) return {};
  if (xs == 0 && left) return {};
  if (ys == 0 && !top) return {};
  RectI r = g.client;
  // The splitter bar takes the space between the two sides: a split at 300 ends the left panes at
  // 299 and starts the right ones at 305.
  if (xs) {
    if (left)
      r.right = g.client.left + xs - 1;
    else
      r.left = g.client.left + xs + 5;
  }
  if (ys) {
    if (top)
      r.bottom = g.client.top + ys - 1;
    else
      r.top = g.client.top + ys + 5;
  }
  // Room for the scroll bars comes off the client edge, not off each pane, so only panes that
  // reach the edge shrink. One pixel less than the bar's size is taken: a bar of 17 in a width of
  // 800 leaves 784.
  r.right = std::min(r.right, g.client.right - (g.scrollBarWidth - 1));
  r.bottom = std::min(r.bottom, g.client.bottom - (g.scrollBarWidth - 1));
  // With several sections another strip, two pixels higher than a scroll bar, stays free at the
  // bottom: for a bar of 17 that is 16 + 19 = 35 pixels in all.
  if (g.sectionCount > 1)
    r.bottom = std::min(r.bottom, g.client.bottom - (g.scrollBarWidth - 1) - (g.scrollBarWidth + 2));
  if (r.Empty()) return {};
  return r;
}

// Text panes are never split, so each valid pane number gives the same rectangle: the client area
// without its scroll bars.
RectI TextPaneRectOf(const PaneGeometry& g, int pane) {
  if (pane < 0 || g.iconic) return {};
  RectI r = g.client;
  r.right -= g.scrollBarWidth - 1;
  r.bottom -= g.scrollBarWidth - 1;
  if (r.Empty()) return {};
  return r;
}

// A fill effect is returned as it stands, because its low bits are a table index that colour
// mapping would destroy; other values go through MapColor. Without a current page the background
// is white.
ColorValue CCirDrawView::BackgroundColor(const CDrawContext& ctx, int /*option*/) const {
  const ColorValue background = currentPage_ ? currentPage_->display.background : 0xFFFFFF;
  if (background & FillEffectFlag && background != ColorNone && background != ColorDefault) return background;
  return ctx.MapColor(background, false);
}

// Decides whether an item keeps its own colours; GetItemColor gives the others the page's disabled
// colour. A null page leaves only the item's own state to judge by.
bool CCirDrawView::IsLiveItem(const DrawingItem& item, const CircuitPage* page) const {
  if (item.style.disabled || (item.style.flags & kItemHidden)) return false;
  return !page || (page->Enable && page->Type == kPageSchematic);
}

// The kind is tested first because the cast to ComponentItem holds only for components.
// SelectItemTools uses the answer to leave the default fill of such items hollow.
bool CCirDrawView::IsAutoMacroItem(const DrawingItem& item) const {
  return item.kind == kItemComponent && static_cast<const ComponentItem&>(item).autoMacroPins != nullptr;
}

// Sets which items the next paints draw. The outline toggle is compared as a whole value, not as a
// bit: it flips outlineOnly and leaves the filter as it was.
void CCirDrawView::SetPaintFlags(int flags) {
  if (flags == kPaintFlagOutlineToggle) {
    outlineOnly = !outlineOnly;
    return;
  }
  ignoreItemFlags = (flags & kPaintFlagIgnoreItemFlags) != 0;
  boxSwitch = (flags & kPaintFlagNoBox) == 0;
  // Both low bits set means no filtering: a test of the form (flags & mask) == value then holds
  // for every item. Otherwise the mask looks at the selected bit alone, and the value picks the
  // selected or the unselected items.
  if ((flags & 3) == 3) {
    filterMask = 0;
    filterValue = 0;
  } else {
    filterMask = 1;
    filterValue = (flags & kPaintFlagSelected) ? 1 : 0;
  }
}

// Call with flag 1 before drawing and with flag 0 after it, on the same context and in the same
// paint mode: the closing call puts back the pen, brush and background mode kept by the opening
// one, and resets the raster operation only if the mode is still XOR.
void CCirDrawView::SetupPaintTools(CDrawContext& ctx, int flag, CircuitPage* page) {
  if (!ctx.dc) return;
  CDC& dc = *ctx.dc;
  if (!flag) {
    g_paintingSchematic = false;
    if (paintMode == kPaintXor) dc.SetROP2(kRop2CopyPen);
    dc.SelectPen(savedPen_);
    dc.SelectBrush(savedBrush_);
    dc.SetBkMode(savedBkMode_);
    return;
  }
  currentPage_ = page;
  if (page) {
    CircuitDisplaySettings& d = page->display;
    // Selection and anchor colours are adjusted in the view's copies. The select box and digital
    // path colours are passed from the page's settings themselves, and boxColour is read only
    // after that check so that it gets the adjusted value.
    selectionColour = options.selectionAsFilledBox ? d.blockSelectColor : d.selectColor;
    anchorColour = d.anchorColor;
    ComplementIfBackground(d.background, &selectionColour);
    ComplementIfBackground(d.background, &anchorColour);
    ComplementIfBackground(d.background, &d.selectBoxColor);
    ComplementIfBackground(d.background, &d.digitalPathColor);
    boxColour = d.selectBoxColor;
  }
  savedBkMode_ = dc.SetBkMode(kBkTransparent);
  // XOR drawing inverts what is on the target, so drawing the same thing twice restores it. Paper
  // is plain white here, whatever the page's background.
  if (paintMode == kPaintXor) {
    dc.SetROP2(kRop2XorPen);
    paperColour = 0xFFFFFF;
    paperBrush = SolidBrush(0xFFFFFF);
    paperPen = ThinPen(0xFFFFFF);
  } else {
    // The page's background serves as paper on the display, and on other devices only if
    // backgrounds are printed; otherwise paper is white.
    paperColour = ctx.deviceKind == kDeviceRasterDisplay || options.printBackground ? BackgroundColor(ctx, 0)
                                                                                    : 0xFFFFFF;
    paperPen = CreateStylePen(&ctx, 0, 1, paperColour, kPenSquareMitred);
    CreateFillBrush(&paperBrush, paperColour);
  }
  savedBrush_ = dc.SelectBrush(paperBrush);
  savedPen_ = dc.SelectPen(paperPen);
  selectionPen = ThinPen(selectionColour);
  selectionBrush = SolidBrush(selectionColour);
  g_paintingSchematic = true;
}

// Paints the pane described by p, or the whole page when p.wholePage is set. It returns at once
// while another paint runs or when there is no device context. On the way it may replace p.ctx,
// p.paneRect and the item range of the painter.
void CCirDrawView::PaintPane(PanePainter& p) {
  if (g_paneNesting || IsPaintingSchematic() || !p.ctx || !p.ctx->dc) return;
  CircuitPage* page = p.page;
  currentPage_ = page;
  const ColorValue background = page ? page->display.background : 0xFFFFFF;
  const int fillKind = BackgroundFillKind(background);
  if (fillKind == kFillPicture || fillKind == kFillPattern) {
    // An erase paint draws with the paper brush, which cannot bring back part of a picture or
    // pattern, so nothing is erased on such a page.
    if (paintMode == kPaintErase) return;
    // A picture or pattern background cannot be patched: everything again.
    p.firstItem = allFirstItem;
    p.lastItem = allLastItem;
    p.firstText = allFirstText;
    p.lastText = allLastText;
    // The filter is opened as well, since the background is about to cover items that a narrower
    // filter would then leave out.
    if (paintMode == kPaintNormal) {
      filterMask = filterValue = 0;
      ignoreItemFlags = false;
      boxSwitch = true;
    }
    directPaint = false;
  }
  NestingGuard nesting;
  COffscreenDC buffer;
  CDrawContext* const target = p.ctx;
  // Printing colours are set on the target before a buffer is opened from it. Inversion is asked
  // for only when backgrounds are printed and the background is exactly 0, black.
  if (target->preview || target->deviceKind == kDeviceRasterPrinter) {
    target->SetColorMode(options.printGreyScale, options.printBlackWhite, target->monochrome, background);
    target->inverted = options.printBackground && background == 0 ? 1 : 0;
    target->background = background;
  }
  const bool display = p.deviceKind == kDeviceRasterDisplay;
  // Only ordinary screen paints are buffered. XOR must work on the pixels already on the target,
  // which a separate bitmap does not hold.
  const bool buffered = display && !options.printRectSlot && !target->preview && paintMode != kPaintXor &&
                        !directPaint && !p.wholePage;
  const double zoom = UsableZoom(p.zoom);
  RectI pageArea;
  if (p.wholePage) {
    const Rect extent = page ? page->extentRect : Rect{0, 0, 0, 0};
    // Zoom is page units per pixel, so dividing gives pixels; the added 1 covers a fraction. An
    // extent of 3001 at zoom 2 gives 1501 pixels.
    pageArea = {0, 0, SaturateToInt(extent.right / zoom + 1), SaturateToInt(extent.bottom / zoom + 1)};
  }
  // A page too large for one bitmap is painted straight onto the target.
  const bool pageFits = pageArea.right <= kMaxBufferSide && pageArea.bottom <= kMaxBufferSide;
  // The update rectangle is in the target's pixels; the buffer moves the
  // pane to (0, 0), so the offset is taken from where the pane stands.
  const RectI paneOnTarget = p.paneRect;
  if (buffered || (p.wholePage && pageFits)) {
    CDrawContext* inner =
        &buffer.BeginForView(*target, *this, p.wholePage ? pageArea : p.paneRect, 0, p.originX, p.originY);
    p.ctx = inner;
    // When no bitmap could be set up, active stays false and the pane keeps its own position on
    // the context that came back.
    if (buffer.active) {
      p.buffer = &buffer;
      p.paneRect = {0, 0, p.paneRect.right - p.paneRect.left, p.paneRect.bottom - p.paneRect.top};
    }
  }
  // Whatever path ends the paint gives the painter its context back.
  struct Restore {
    PanePainter& p;
    CDrawContext* target;
    COffscreenDC& buffer;
    bool flush = false;
    ~Restore() {
      p.ctx = target;
      if (flush) buffer.Flush();
      p.buffer = nullptr;
    }
  } restore{p, target, buffer};

  p.zoom = zoom;
  currentZoom = zoom;
  RectI paint = p.updateRect;
  if (display && !p.wholePage && !IsUpdateVisible(p.updateRect)) return;
  if (options.quiet) return;
  CDrawContext& ctx = *p.ctx;
  // From here each way out has to call SetMapping with kMapClip alone, as the empty-clip return
  // and the end of the method do.
  const int offset = p.SetMapping(kMapSet | kMapClip);
  if (p.clipEmpty) {
    p.SetMapping(kMapClip);
    return;
  }
  restore.flush = true;
  // A nonzero offset means that the pane starts at (0, 0), so the update rectangle is moved with
  // it: left 350 in a pane standing at 305 becomes 45. Without it the whole device surface counts
  // as the area to paint.
  if (offset) {
    paint = {paint.left - paneOnTarget.left, paint.top - paneOnTarget.top, paint.right - paneOnTarget.left,
             paint.bottom - paneOnTarget.top};
    displayMapping = 1;
  } else {
    displayMapping = 0;
    paint = {0, 0, ctx.dc->DeviceCaps(kCapHorzRes), ctx.dc->DeviceCaps(kCapVertRes)};
  }
  // A metafile has no update rectangle of its own to go by: the page extent is filled with the
  // background and the paint area reaches 1200 units beyond it.
  if (p.deviceKind == kDeviceMetafile && page) {
    const Rect& e = page->extentRect;
    ctx.FillColor({e.left, e.top, e.right, e.bottom}, background);
    paint = {0, 0, SaturateToInt(e.right + 1200.0), SaturateToInt(e.bottom + 1200.0)};
  }
  if (!paint.Empty()) {
    const double z = p.zoom;
    // In double precision, so a stored origin near the int range cannot overflow.
    auto at = [z](int value, int origin) { return SaturateToInt(std::trunc(value * z) + origin); };
    // Pixels are turned into page units: at zoom 2 with origin 100, pixel 50 becomes 200. The cull
    // rectangle is 2 units larger on each side, so marks whose centre lies just outside, such as
    // pin dots, are still drawn.
    visibleRect = {at(paint.left, p.originX), at(paint.top, p.originY), at(paint.right, p.originX),
                   at(paint.bottom, p.originY)};
    cullRect = {SaturateToInt(visibleRect.left - 2.0), SaturateToInt(visibleRect.top - 2.0),
                SaturateToInt(visibleRect.right + 2.0), SaturateToInt(visibleRect.bottom + 2.0)};
    ctx.RealizePalette();
    // Title block fields must be filled in before the items are drawn, since the drawing shows the
    // expanded text.
    ExpandTitleBlocks(p);
    TitleBlocksOf(page).RemoveAll();
    SetupPaintTools(ctx, 1, page);
    brushOriginX = brushOriginY = 0;
    // The brush origin moves against the scroll position, which keeps patterns fixed to the page
    // while it scrolls. An enhanced metafile keeps origin 0.
    if (!target->dc->IsEnhancedMetafileDC()) {
      brushOriginX = -p.originX;
      brushOriginY = -p.originY;
    }
    if (page) ComplementIfBackground(background, &page->display.disabledText);
    if (outlineOnly)
      DrawComponents(p, 0);
    else if (!options.locked)
      PaintLayers(p);
    SetupPaintTools(ctx, 0, page);
  }
  p.SetMapping(kMapClip);
}

// Draws from back to front, so the order of the calls decides what covers what. PaintPane must
// have selected the tools and set the cull rectangle first.
void CCirDrawView::PaintLayers(PanePainter& p) {
  CDrawContext& ctx = *p.ctx;
  const ColorValue background = p.page ? p.page->display.background : 0xFFFFFF;
  const int fillKind = BackgroundFillKind(background);
  if (paintMode == kPaintNormal && !p.wholePage) {
    // A picture background is laid down tile by tile, one picture for each printed page. A pattern
    // is filled here only when there is no buffer, over the print page in a preview and over the
    // pane otherwise.
    if (fillKind == kFillPicture) {
      DrawPageTiles(ctx, p, false, true);
    } else if (!p.buffer && fillKind == kFillPattern) {
      RectI area = p.paneRect;
      if (ctx.preview) area = GetPrintPageRect(ctx, p);
      ctx.FillColor(area, background);
    }
  }
  DrawGrid(p);
  if (p.firstItem) {
    // With selections shown as filled boxes, pass 1 goes first so that pass 0 draws over it. An
    // erase paint stops after pass 1 and the graphic objects.
    if (options.selectionAsFilledBox && (paintMode == kPaintNormal || paintMode == kPaintErase)) {
      DrawWires(p, 1);
      DrawBuses(p, 1);
      DrawComponents(p, 1);
      DrawGraphicObjects(p);
      if (paintMode == kPaintNormal) {
        DrawWires(p, 0);
        DrawBuses(p, 0);
        DrawComponents(p, 0);
      }
    } else {
      DrawGraphicObjects(p);
      DrawWires(p, 0);
      DrawBuses(p, 0);
      DrawComponents(p, 0);
    }
  }
  DrawGridTexts(p);
  const BoxRegion& box = options.box;
  // A left edge of -1 means there is no box. The filter test treats the box like a selected item:
  // it is drawn when everything or only the selected items are painted, and left out when only
  // unselected ones are.
  if (!ignoreItemFlags && boxSwitch && box.rect.left != -1 && (filterMask & 1) == filterValue &&
      box.section == p.sectionIndex && box.page == p.pageIndex)
    DrawSelectionBox(ctx, box.rect);
  // Overlays are drawn in a normal paint, except while a drag is tracked; then they are handled in
  // the erase paint instead.
  if ((paintMode == kPaintNormal && !dragTracking) || (paintMode == kPaintErase && dragTracking)) {
    DrawNodeOverlays(p);
    DrawPinMarkers(p);
    DrawNodeTexts(p);
    DrawRunValueLabels(p);
  }
  DrawPageTiles(ctx, p, false, false);
}

// Size of a printed page in page units. In one-page mode it is the pane itself: 400 pixels at zoom
// 2 from origin 100 give 100 to 900. On the mapped display it comes from the options, elsewhere
// from the device.
RectI CCirDrawView::GetPrintPageRect(CDrawContext& ctx, const PanePainter& p) {
  if (p.onePage) {
    const int w = RoundHalfAway((p.paneRect.right - p.paneRect.left) * p.zoom);
    const int h = RoundHalfAway((p.paneRect.bottom - p.paneRect.top) * p.zoom);
    return {p.originX, p.originY, p.originX + w, p.originY + h};
  }
  if (displayMapping || !ctx.dc) return {0, 0, options.pageWidth, options.pageHeight};
  int w = 0, h = 0;
  GetPrintPageSize(ctx, options.printScale, &w, &h);
  return {0, 0, w, h};
}

// Converts the device's printable area to screen-resolution units: 4800 dots at 600 per inch, with
// a 96 dpi screen and scale 1, give 4800 * 96 / 600 = 768. Both sizes are 0 without a usable
// device, which DrawPageTiles takes as nothing to draw.
void GetPrintPageSize(const CDrawContext& ctx, double scale, int* width, int* height) {
  *width = *height = 0;
  if (!ctx.dc) return;
  const int screen = Services::Display().LogPixelsY();
  const int dpiX = ctx.dc->DeviceCaps(kCapLogPixelsX), dpiY = ctx.dc->DeviceCaps(kCapLogPixelsY);
  if (dpiX <= 0 || dpiY <= 0) return;
  *width = RoundHalfAway(static_cast<double>(ctx.dc->DeviceCaps(kCapHorzRes)) * screen * scale / dpiX);
  *height = RoundHalfAway(static_cast<double>(ctx.dc->DeviceCaps(kCapVertRes)) * screen * scale / dpiY);
}

// Lays the page grid over the extent, as pictures or as outlines. Outlines need a border mode;
// pictures do not. With force set it also runs outside a normal paint, and it draws with the pen
// the caller has selected.
void CCirDrawView::DrawPageTiles(CDrawContext& ctx, PanePainter& p, bool force, bool pictures) {
  if (!ctx.dc || !p.page) return;
  if (paintMode != kPaintNormal && !force) return;
  if (p.borderMode == kBorderNone && !pictures) return;
  const RectI pageRect = GetPrintPageRect(ctx, p);
  const int w = pageRect.right - pageRect.left, h = pageRect.bottom - pageRect.top;
  if (w <= 0 || h <= 0) return;
  CircuitDisplaySettings& d = p.page->display;
  if (!pictures) ComplementIfBackground(d.background, &d.titleBlockBorder);
  const ColorValue outline = ctx.MapColor(d.titleBlockBorder, true);
  const BrushSpec oldBrush = ctx.dc->SelectBrush(HollowBrush());
  PenSpec oldPen;
  if (!force) oldPen = ctx.dc->SelectPen(ThinPen(outline));
  auto tile = [&](const RectI& r) {
    if (pictures)
      ctx.FillRectWithPicture(r, d.background, ColorNone);
    else
      ctx.dc->Rectangle(r);
  };
  const Rect& extent = p.page->extentRect;
  auto toRect = [](long long l, long long t, long long r, long long b) {
    return RectI{SaturateToInt(static_cast<double>(l)), SaturateToInt(static_cast<double>(t)),
                 SaturateToInt(static_cast<double>(r)), SaturateToInt(static_cast<double>(b))};
  };
  // One frame around everything, rounded up to whole printed pages: an extent of 2500 with pages
  // 1000 wide takes 3 pages and gives a frame of 3000.
  if (p.borderMode == kBorderOne || p.onePage || p.page->PrinterScale < 0) {
    const long long right = extent.right > 0 ? (extent.right + static_cast<long long>(w) - 1) / w : 0;
    const long long bottom = extent.bottom > 0 ? (extent.bottom + static_cast<long long>(h) - 1) / h : 0;
    tile(toRect(0, 0, w * right, h * bottom));
  } else {
    // Starts one page before the page that holds the origin, but never below 0. Origin 2500 with
    // width 1000 gives 1000; an extent of 4200 then needs (4200 - 1000 + 999) / 1000 = 4 columns.
    const long long column = std::max(0LL, static_cast<long long>(w) * (p.originX / w - 1));
    const long long row = std::max(0LL, static_cast<long long>(h) * (p.originY / h) - h);
    // A page size absurdly small for its extent would mean millions of
    // outlines: none are drawn then.
    const long long columns = extent.right > column ? (extent.right - column + w - 1) / w : 0;
    const long long rows = extent.bottom > row ? (extent.bottom - row + h - 1) / h : 0;
    if (columns * rows <= kMaxPageTiles)
      for (long long y = row; y < extent.bottom; y += h)
        for (long long x = column; x < extent.right; x += w) tile(toRect(x, y, x + w, y + h));
  }
  ctx.dc->SelectBrush(oldBrush);
  if (!force) ctx.dc->SelectPen(oldPen);
}

// Picks an item's colour by the first rule that fits: node highlight, selection, search hit,
// disabled item or page, digital path, warning, and last its own or the default colour. Reordering
// the tests changes which state wins.
ColorValue CCirDrawView::GetItemColor(const PanePainter& p, CDrawContext& ctx, const DrawingItem& item,
                                      std::uint16_t flags, bool stateFlag, ColorValue colour,
                                      ColorValue defaultColour, bool useDefault, bool* defaultUsed) {
  if (defaultUsed) *defaultUsed = false;
  // With filled-box selection the box shows the state, so items drawn with defaults keep their
  // normal colours.
  const bool highlight = stateFlag && !(useDefault && options.selectionAsFilledBox);
  const CircuitPage* page = p.page;
  // An absent colour stays absent in this rule and in the disabled and digital path rules, so a
  // hollow shape does not become filled. The selection and search rules replace it.
  if ((flags & kItemNodeHighlight) && highlight) return colour == ColorNone ? ColorNone : nodeHighlightColour;
  if ((flags & kItemSelected) && highlight) return ctx.MapColor(selectionColour, true);
  if ((flags & kItemSearchHit) && page) return page->display.searchColor;
  if (!IsLiveItem(item, page))
    return colour == ColorNone || !page ? colour : ctx.MapColor(page->display.disabledText, true);
  if (flags & kItemDigitalPath)
    return colour == ColorNone || !page ? colour : ctx.MapColor(page->display.digitalPathColor, true);
  ColorValue warning;
  if (item.kind == kItemComponent && WarningColourOf(item, &warning)) {
    colour = warning;
  } else if (colour == ColorDefault) {
    colour = defaultColour;
    // Reported only when the default was really taken and colours are not mapped; the earlier
    // returns leave it false.
    if (!ctx.colorMapping && defaultUsed) *defaultUsed = true;
  }
  return ctx.MapColor(colour, true);
}

void CCirDrawView::SetMappedTextColor(CDrawContext& ctx, ColorValue colour) {
  if (colour == ColorNone || paintMode != kPaintNormal || !ctx.dc) return;
  ctx.dc->SetTextColor(ctx.MapColor(colour, true));
}

// Selects pen and brush for one item, changing the device only when a colour differs from the
// cached one. Use one cache for a run of items and end the run with ReleaseItemTools, or the
// device keeps the last item's tools.
void CCirDrawView::SelectItemTools(const PanePainter& p, CDrawContext& ctx, const DrawingItem& item,
                                   std::uint16_t flags, ItemToolCache& cache, bool stateFlag) {
  if (!ctx.dc || !p.page) return;
  const CircuitDisplaySettings& d = p.page->display;
  const ColorValue lineDefault = item.kind == kItemBus ? d.busColor : d.componentColor;
  const ColorValue fillDefault = IsAutoMacroItem(item) ? ColorNone : lineDefault;
  cache.requestedPen = item.style.borderColour;
  cache.requestedBrush = item.style.fillColour;
  const ColorValue pen = GetItemColor(p, ctx, item, flags, stateFlag, item.style.borderColour, lineDefault,
                                      true, &cache.penDefaulted);
  const ColorValue brush = GetItemColor(p, ctx, item, flags, stateFlag, item.style.fillColour, fillDefault,
                                        true, &cache.brushDefaulted);
  SetMappedTextColor(ctx, pen);
  if (pen != cache.penColour) {
    PenSpec chosen = ThinPen(pen);
    if (pen == ColorNone) chosen.dash = kPenNull;
    itemPen_ = chosen;
    const PenSpec old = ctx.dc->SelectPen(itemPen_);
    // Only the first change records the old pen; later ones would record the pen of a previous
    // item. The brush below follows the same rule.
    if (!cache.penSaved) {
      cache.savedPen = old;
      cache.penSaved = true;
    }
    cache.penColour = pen;
  }
  if (brush != cache.brushColour) {
    if (brush == ColorNone)
      itemBrush_ = HollowBrush();
    else
      CreateFillBrush(&itemBrush_, brush);
    // Pattern brushes take the paint's origin, so that the patterns of neighbouring items line up
    // with the page.
    if (itemBrush_.kind == BrushSpec::Pattern) {
      itemBrush_.originX = brushOriginX;
      itemBrush_.originY = brushOriginY;
    }
    const BrushSpec old = ctx.dc->SelectBrush(itemBrush_);
    if (!cache.brushSaved) {
      cache.savedBrush = old;
      cache.brushSaved = true;
    }
    cache.brushColour = brush;
  }
}

// Puts back only what was replaced, then clears the cache so that it can serve another run.
void CCirDrawView::ReleaseItemTools(CDrawContext& ctx, ItemToolCache& cache) {
  if (!ctx.dc) return;
  if (cache.penSaved) ctx.dc->SelectPen(cache.savedPen);
  if (cache.brushSaved) ctx.dc->SelectBrush(cache.savedBrush);
  cache = ItemToolCache{};
}

// Works out a text's three colours and returns bits naming those that the text's state imposes on
// rich text: both for hidden, highlighted and search-hit texts, one for selected ones, 0
// otherwise. Hidden is tested first, then node highlight, selection and search, and last the node
// warnings.
std::uint32_t CCirDrawView::GetTextColors(const PanePainter& p, CDrawContext& ctx, ColorValue* text,
                                          ColorValue* border, ColorValue* fill, std::uint16_t flags,
                                          ColorValue textColour, ColorValue borderColour,
                                          ColorValue fillColour, bool dynamic, int warningNode) {
  const CircuitDisplaySettings* d = p.page ? &p.page->display : nullptr;
  const bool dynamicRule = dynamic && options.dynamicACDisplay && d;
  // The dynamic AC colour replaces the fill of normal and mapped texts. A selected text takes it
  // only when it has no fill of its own, and a node warning comes before it.
  auto dynamicFill = [&](ColorValue f) { return dynamicRule ? d->dynamicACVoltageColor : f; };
  const ColorValue blockSelect = d ? d->blockSelectColor : selectionColour;
  const ColorValue search = d ? d->searchColor : selectionColour;
  *text = textColour;
  *border = borderColour;
  *fill = fillColour;
  // Mapped output, such as grey-scale printing, ignores selection, highlight and search states.
  if (ctx.colorMapping) {
    *text = ctx.MapColor(textColour, true);
    *fill = ctx.MapColor(dynamicFill(fillColour), false);
    if (borderColour != ColorNone) *border = ctx.MapColor(borderColour, true);
    return 0;
  }
  if (flags & kItemHidden) {
    if (flags & kItemSelected) {
      if (options.selectionAsFilledBox) {
        *fill = blockSelect;
      } else {
        *text = selectionColour;
        if (borderColour != ColorNone) *border = selectionColour;
      }
    }
    return kRichTextColour | kRichBackColour;
  }
  if (flags & kItemNodeHighlight) {
    *fill = nodeHighlightColour;
    return kRichTextColour | kRichBackColour;
  }
  if (flags & kItemSelected) {
    if (options.selectionAsFilledBox) {
      *fill = blockSelect;
      return kRichBackColour;
    }
    *text = selectionColour;
    if (borderColour != ColorNone) *border = selectionColour;
    if (fillColour == ColorNone) *fill = dynamicFill(fillColour);
    return kRichTextColour;
  }
  if (!(flags & kItemSearchHit)) {
    ColorValue wt, wf, wb;
    if (warningNode > 0 && NodeWarningColours(warningNode, &wt, &wf, &wb)) {
      *text = wt;
      *fill = wf;
      *border = wb;
      return 0;
    }
    *fill = dynamicFill(fillColour);
    return 0;
  }
  if (options.selectionAsFilledBox)
    *fill = search;
  else
    *text = search;
  return kRichTextColour | kRichBackColour;
}

// Draws the box with its handles; nothing for a box shrunk to a point. The two SelectHandleTools
// calls, with true and then false, form a pair around the drawing.
void CCirDrawView::DrawSelectionBox(CDrawContext& ctx, const RectI& box) {
  if ((box.left == box.right && box.top == box.bottom) || paintMode == kPaintXor) return;
  RectI r = box;
  // A box dragged to the left or upwards has its sides reversed and is put in order on a copy.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  HandleTools tools;
  SelectHandleTools(ctx, tools, r, kHandleOutline | kHandleSquares, boxColour, paperColour, true, paintMode);
  DrawHandleSquares(ctx, r, kHandlesAll, ColorNone, ColorNone, paintMode, false, 0);
  SelectHandleTools(ctx, tools, r, kHandleOutline | kHandleSquares, boxColour, paperColour, false, paintMode);
}

void CCirDrawView::DrawSelectionHighlight(CDrawContext& ctx, const RectI& rect, std::uint16_t flags) {
  if (!ctx.dc || !options.selectionAsFilledBox || paintMode == kPaintXor) return;
  // An erase paint goes on even for an item no longer selected, since its old highlight may still
  // be on the screen.
  if (!(flags & kItemSelected) && paintMode != kPaintErase) return;
  // Erasing reaches one unit further than drawing, so no rim is left. The extra 1 is there because
  // Rectangle leaves out its right and bottom edges: sides 10 and 20 are drawn as 9 to 22 and
  // erased as 8 to 23.
  const int grow = paintMode == kPaintErase ? 2 : 1;
  ctx.dc->Rectangle({rect.left - grow, rect.top - grow, rect.right + grow + 1, rect.bottom + grow + 1});
}

// Draws a dot 5 units wide around the pin with the selected tools, for x = 10 from 8 up to but not
// including 13. Erasing uses the full square, which covers a round dot as well.
void CCirDrawView::DrawPinDot(CDrawContext& ctx, int x, int y, bool square) {
  if (!ctx.dc) return;
  if (x < cullRect.left || x >= cullRect.right || y < cullRect.top || y >= cullRect.bottom) return;
  const RectI r{x - 2, y - 2, x + 3, y + 3};
  if (square || paintMode == kPaintErase)
    ctx.dc->Rectangle(r);
  else
    ctx.dc->Ellipse(r);
}

// Draws the anchor mark as a pie slice whose edges run from the centre through the middle of the
// top and of the right side, then restores the caller's tools.
void CCirDrawView::DrawAnchorArc(CDrawContext& ctx, int x, int y) {
  if (!ctx.dc) return;
  const RectI r = MarkerSquareRect(ctx, x, y);
  const PenSpec oldPen = ctx.dc->SelectPen(ThinPen(anchorColour));
  const BrushSpec oldBrush = ctx.dc->SelectBrush(SolidBrush(anchorColour));
  const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  ctx.dc->Pie(r, cx, r.top, r.right, cy);
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
}

// Fills in the fields of the title blocks with the names and numbers of this page and section.
// Nothing is done when the section index is out of range.
void CCirDrawView::ExpandTitleBlocks(PanePainter& p) {
  if (!p.page || !p.sections || p.sectionIndex < 0 || p.sectionIndex >= p.sectionCount) return;
  const CircuitSection& section = p.sections[p.sectionIndex];
  PageMacroPlace place;
  place.pageName = p.page->Name ? p.page->Name : "";
  place.sectionName = section.Name ? section.Name : "";
  place.section = p.sectionIndex;
  place.sectionCount = p.sectionCount;
  place.page = p.pageIndex;
  place.pageCount = 0;
  // Only schematic pages count: a section with three pages, one of them a text page, has a page
  // count of 2.
  for (int i = 0; i < section.pageCount; ++i) place.pageCount += section.pages[i].Type == kPageSchematic;
  // Walks the full item list when there is one, not just the range being painted. The last item is
  // included and ends the walk; start and end must come from the same range, which is why both
  // choices test allFirstItem.
  for (DrawingItem* it = allFirstItem ? allFirstItem : p.firstItem; it;
       it = it == (allFirstItem ? allLastItem : p.lastItem) ? nullptr : static_cast<DrawingItem*>(it->next)) {
    if (it->kind != kItemGraphicObject) continue;
    auto* block = static_cast<GraphicObjectItem*>(it);
    if (block->objectType == kObjectTitleBlock) ExpandTitleBlockFields(macroDocument, block, place, false);
  }
}

}  // namespace orvx
