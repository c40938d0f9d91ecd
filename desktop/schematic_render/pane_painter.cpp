/*
 * Turns a pane's page, scroll origin and zoom into the map mode, extents, origins and clip of a
 * device context. Init gathers this state from the view and ends by setting the view's cull
 * rectangle, while SetPage later swaps the section and page alone. SetMapping with the set flag
 * goes before drawing and a call without it afterwards, because the replaced map mode waits in one
 * shared slot. Zoom works as a divisor: 2 draws at half size, 0.5 at double. The placement list at
 * the end is a separate growable array.
 */
#include "desktop/schematic_render/pane_painter.h"

#include <algorithm>
#include <cmath>

#include "circuit/cir_thread.h"
#include "desktop/schematic_render/cir_draw_view.h"

namespace orvx {
namespace {

// The mapping mode a set mapping replaced; painting is UI-thread only and
// never nests, so one slot serves every pane.
int g_savedMapMode = kMapText;

// The cast in SaturateToInt drops the fraction, so the added half moves ties outwards: 2.5 becomes
// 3 and -2.5 becomes -3.
int RoundHalfAway(double v) { return SaturateToInt(v >= 0 ? v + 0.5 : v - 0.5); }

}  // namespace

int SaturateToInt(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for values an
  // int cannot hold.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

double UsableZoom(double zoom) {
  if (zoom == 0 || !std::isfinite(zoom)) return 1.0;
  return std::clamp(std::fabs(zoom), 1e-6, 1e6);
}

void ZoomExtents(double zoom, int* windowExtent, int* viewportExtent) {
  // Just one side grows, so neither extent falls below 24: zoom 2 gives window 48 over viewport
  // 24, zoom 0.5 gives 24 over 48. At either zoom limit the larger side is 24000000, well inside
  // int.
  zoom = UsableZoom(zoom);
  *windowExtent = zoom > 1 ? RoundHalfAway(kBaseExtent * zoom) : kBaseExtent;
  *viewportExtent = zoom < 1 ? RoundHalfAway(kBaseExtent / zoom) : kBaseExtent;
}

double TakePaneZoom(CircuitPage& page, int pane) {
  if (pane < 0 || pane >= kPaneCount) return 1.0;
  if (page.Scale[pane] == 0) page.Scale[pane] = 1.0;
  return page.Scale[pane];
}

void PanePainter::Init(CDrawContext* drawContext, CCirDrawView* paintView, int pane) {
  *this = PanePainter{};
  ctx = drawContext;
  paneIndex = pane;
  deviceKind = drawContext ? drawContext->deviceKind : kDeviceRasterDisplay;
  view = paintView;
  // The early returns here and below leave page null, zoom at 1 and the view's cull rectangle as
  // it was.
  if (!view) return;
  borderMode = view->options.borderMode;
  title = view->options.title;
  if (!view->model || !view->model->circuit) return;
  CCirThread* circuit = view->model->circuit;
  sectionIndex = circuit->GetCurrentSectionOfView(pane);
  pageIndex = circuit->GetCurrentPageIndexOfView(pane);
  sections = circuit->GetSection(0);
  sectionCount = circuit->GetSectionCount();
  CircuitSection* section = circuit->GetSection(sectionIndex);
  page = section && section->ValidPage(pageIndex) ? &section->pages[pageIndex] : nullptr;
  firstItem = view->paintFirstItem;
  lastItem = view->paintLastItem;
  firstText = view->paintFirstText;
  lastText = view->paintLastText;
  // A metafile keeps origin 0, because SetMapping frames it by the page's extent rectangle and not
  // by the scroll position.
  if (page && deviceKind != kDeviceMetafile && pane >= 0 && pane < kPaneCount) {
    originX = page->scrollX[pane];
    originY = page->scrollY[pane];
  }
  paneRect = view->GetPaneRect(pane);
  if (deviceKind == kDeviceMetafile) {
    zoom = 1.0;
  } else if (deviceKind == kDeviceRasterPrinter) {
    zoom = view->options.printScale;
  } else if (page) {
    zoom = TakePaneZoom(*page, pane);
  }
  zoom = UsableZoom(zoom);
  // Must come last: it reads the origin, pane rectangle and zoom set above.
  UpdateVisibleRect();
}

// Origin, zoom and cull rectangle keep their earlier values. An invalid section or page number
// leaves page null.
void PanePainter::SetPage(CCirThread* circuit, int section, int pageNumber) {
  sectionIndex = section;
  pageIndex = pageNumber;
  page = nullptr;
  if (!circuit) return;
  sections = circuit->GetSection(0);
  sectionCount = circuit->GetSectionCount();
  CircuitSection* s = circuit->GetSection(section);
  if (s && s->ValidPage(pageNumber)) page = &s->pages[pageNumber];
}

void PanePainter::UpdateVisibleRect() {
  if (!view) return;
  const int w = paneRect.right - paneRect.left, h = paneRect.bottom - paneRect.top;
  const double z = UsableZoom(zoom);
  // A pane 800 wide at zoom 2 with origin 100 spans 1600 units, so it culls from 98 to 1702.
  // Working in double and saturating last keeps a far scroll position from overflowing.
  view->cullRect = {SaturateToInt(originX - 2.0), SaturateToInt(originY - 2.0),
                    SaturateToInt(static_cast<double>(static_cast<long long>(w * z)) + originX + 2.0),
                    SaturateToInt(static_cast<double>(static_cast<long long>(h * z)) + originY + 2.0)};
}

int PanePainter::SetClip(int flags) {
  if (!ctx || !ctx->dc) return 1;
  CDC& dc = *ctx->dc;
  if (!(flags & kMapSet)) {
    dc.SelectClipRect(nullptr);
    return 0;
  }
  RectI clip;
  if (deviceKind == kDeviceRasterDisplay) {
    clip = paneRect;
  } else if (clipToBox && view && view->options.box.rect.left != -1) {
    // The clip is in device pixels, so the box goes through the same extents that SetMapping will
    // select. With zoom 2, origin 100 and a box ending at 500, the clip ends at (500 - 100) * 24 /
    // 48 = 200.
    int windowExt = kBaseExtent, viewportExt = kBaseExtent;
    if (printScaling) {
      windowExt = printWindowExt;
      viewportExt = printViewportExt;
    } else {
      ZoomExtents(zoom, &windowExt, &viewportExt);
    }
    const double scale = windowExt ? static_cast<double>(viewportExt) / windowExt : 1.0;
    const RectI& box = view->options.box.rect;
    clip = {0, 0, RoundHalfAway((box.right - originX) * scale),
            RoundHalfAway((box.bottom - originY) * scale)};
  } else {
    clip = {0, 0, dc.DeviceCaps(kCapHorzRes), dc.DeviceCaps(kCapVertRes)};
  }
  if (clip.Empty()) return 1;
  dc.SelectClipRect(&clip);
  return 0;
}

int PanePainter::SetMapping(int flags) {
  const bool metafile = deviceKind == kDeviceMetafile;
  const int offset = deviceKind == kDeviceRasterDisplay || metafile || (view && view->options.printRectSlot);
  if (!ctx || !ctx->dc) return offset;
  CDC& dc = *ctx->dc;
  if (!metafile && (flags & kMapClip)) {
    // An empty clip returns before the map mode is replaced, leaving the saved mode alone. On a
    // reset SetClip gives 0 here, so the mapping below is still undone.
    clipEmpty = SetClip(flags);
    if (clipEmpty) return offset;
  }
  if (flags & kMapSet) {
    if (metafile) {
      const Rect extent = page ? page->extentRect : Rect{0, 0, 0, 0};
      dc.SetWindowExt(extent.right - extent.left, extent.bottom - extent.top);
      dc.SetWindowOrigin(extent.left, extent.top);
      return offset;
    }
    // Keeps the mode for the resetting call; a second set before that reset would overwrite it
    // with the anisotropic mode.
    g_savedMapMode = dc.SetMapMode(kMapAnisotropic);
    int windowExt, viewportExt;
    if (printScaling) {
      windowExt = printWindowExt;
      viewportExt = printViewportExt;
    } else {
      ZoomExtents(zoom, &windowExt, &viewportExt);
    }
    dc.SetWindowExt(windowExt, windowExt);
    dc.SetViewportExt(viewportExt, viewportExt);
    // When painting into a buffer the viewport origin is left alone, here and in the reset, so the
    // pane's place in the window does not shift the drawing.
    if (offset && !buffer) dc.SetViewportOrigin(paneRect.left, paneRect.top);
    dc.SetWindowOrigin(originX, originY);
    return offset;
  }
  if (!metafile) dc.SetMapMode(g_savedMapMode);
  dc.SetWindowExt(1, 1);
  if (!metafile) dc.SetViewportExt(1, 1);
  if (offset && !buffer) dc.SetViewportOrigin(0, 0);
  dc.SetWindowOrigin(0, 0);
  return offset;
}

bool TitleBlockPlacementList::SetSize(int size, int growBy) {
  if (size < 0) return false;
  if (growBy >= 0) growBy_ = growBy;
  if (size > Capacity()) {
    int step = growBy_;
    // With no grow step, adding a ninth entry to a full list of 8 gives step 4 and capacity 12.
    if (step == 0) step = std::clamp(size_ / 8, 4, 1024);
    entries_.resize(std::max(size, Capacity() + step));
  }
  // Slots kept after RemoveAll or a shrink still hold old rectangles and item pointers, so they
  // are cleared when they come back into use.
  for (int i = size_; i < size; ++i) entries_[i] = TitleBlockPlacement{};
  size_ = size;
  return true;
}

void TitleBlockPlacementList::Add(const TitleBlockPlacement& entry) {
  SetSize(size_ + 1);
  entries_[size_ - 1] = entry;
}

std::vector<std::int32_t> TitleBlockPlacementList::Serialize() const {
  std::vector<std::int32_t> out{size_};
  for (int i = 0; i < size_; ++i) {
    const RectI& r = entries_[i].rect;
    out.insert(out.end(), {r.left, r.top, r.right, r.bottom});
  }
  return out;
}

}  // namespace orvx
