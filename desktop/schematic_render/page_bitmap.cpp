/*
 * Renders the used area of the current page through the view's own painter into an off-screen
 * image, and greys tool-bar images. CurrentPane, CurrentPage and UsedArea settle what is to be
 * painted, and both the availability test and the renderer go through them, so they agree on which
 * pages qualify. Rendering borrows shared state, the painter's item ranges and the page's stored
 * extent; the extent is put back afterwards.
 */
#include "desktop/schematic_render/page_bitmap.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <utility>

#include "circuit/cir_thread.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "desktop/gui/painter_dc.h"
#include "schematic/items_extent.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/pane_painter.h"

namespace orvx {
namespace {

// Falls back to the first pane in use when the current index is out of range or names an unused
// pane, and to 0 when none is in use.
int CurrentPane(CCirWindowView& view) {
  const int pane = view.Model().currentPane;
  if (pane >= 0 && pane < kPaneCount && view.Model().paneInUse[pane]) return pane;
  for (int p = 0; p < kPaneCount; ++p)
    if (view.Model().paneInUse[p]) return p;
  return 0;
}

// Null without a document or sections. The renderer relies on this: once it has a page, it uses
// the document without another test.
CircuitPage* CurrentPage(CCirWindowView& view, int pane) {
  CCirDoc* doc = view.Document();
  if (!doc || doc->circuit.sectionCount <= 0) return nullptr;
  return doc->circuit.GetCurrentPageOfView(pane);
}

// The page's used area in drawing units: what its objects and texts cover.
bool UsedArea(CCirWindowView& view, int pane, Rect* area) {
  CCirDoc* doc = view.Document();
  if (!doc) return false;
  const int section = doc->circuit.GetCurrentSectionOfView(pane);
  const int page = doc->circuit.GetCurrentPageIndexOfView(pane);
  Rect grid{};
  *area = Rect{};
  return GetItemsExtent(*doc, &grid, area, kExtentCircuit, view.Model().level, section, page) &&
         area->right > area->left && area->bottom > area->top;
}

}  // namespace

bool CanRenderPageToBitmap(CCirWindowView& view) {
  const int pane = CurrentPane(view);
  const CircuitPage* page = CurrentPage(view, pane);
  Rect area;
  return page && !IsTextPageType(page->Type) && UsedArea(view, pane, &area);
}

int RenderPageToBitmap(CCirWindowView& view, QImage* out) {
  const int pane = CurrentPane(view);
  CircuitPage* page = CurrentPage(view, pane);
  Rect e;
  if (!page || IsTextPageType(page->Type) || !UsedArea(view, pane, &e)) return kErrAlreadyReported;
  const double zoom = UsableZoom(TakePaneZoom(*page, pane));
  // Zoom is drawing units per pixel: 1000 units at zoom 2 make 500 pixels. The edges are
  // subtracted as doubles so that far-apart coordinates cannot overflow an int.
  const long long width = static_cast<long long>((static_cast<double>(e.right) - e.left) / zoom);
  const long long height = static_cast<long long>((static_cast<double>(e.bottom) - e.top) / zoom);
  QImage image;
  // An area narrower than one pixel truncates to 0 and leaves the image null, as does one over the
  // limit; 8192 x 8192 is exactly the limit and still passes.
  if (width > 0 && height > 0 && width * height <= kMaxPageBitmapPixels)
    image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) {
    const std::string text = "Can't Create Bitmap";
    ReportMessage(nullptr, 0, "d%SZ", view.Document() ? view.Document()->view : nullptr, text.c_str());
    return kErrAlreadyReported;
  }
  image.fill(Qt::white);
  CCirDrawView& painter = view.Painter();
  CCirThread& c = view.Document()->circuit;
  // The painted range and the full range are both set to the whole lists; DrawGrid leaves the grid
  // out when the two differ.
  painter.paintFirstItem = painter.allFirstItem = static_cast<DrawingItem*>(c.items.head);
  painter.paintLastItem = painter.allLastItem = static_cast<DrawingItem*>(c.items.tail);
  painter.paintFirstText = painter.allFirstText = static_cast<GridTextItem*>(c.gridTexts.head);
  painter.paintLastText = painter.allLastText = static_cast<GridTextItem*>(c.gridTexts.tail);
  // The painter sizes a whole page by the page's stored extent: the area
  // measured here while it paints.
  const Rect stored = std::exchange(page->extentRect, e);
  {
    // The inner block ends the QPainter before the image is moved out.
    QPainter qp(&image);
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    PanePainter pp;
    pp.Init(&ctx, &painter, pane);
    pp.originX = e.left;
    pp.originY = e.top;
    pp.paneRect = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    pp.updateRect = pp.paneRect;
    pp.wholePage = 1;
    pp.UpdateVisibleRect();
    painter.PaintPane(pp);
  }
  // Put back once painting is over, so that the page keeps its own extent.
  page->extentRect = stored;
  view.update();
  *out = std::move(image);
  return 0;
}

void CopyPageAsBitmap(CCirWindowView& view) {
  QImage image;
  if (RenderPageToBitmap(view, &image) == 0) QApplication::clipboard()->setImage(image);
}

// Black comes out as 102 and white as 255, so the picture is lightened as well as greyed. Alpha is
// kept, and is ignored when comparing with the key.
void MakeDisabledBitmap(QImage* image, unsigned key) {
  if (!image || image->depth() != 32) return;
  for (int y = 0; y < image->height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
    for (int x = 0; x < image->width(); ++x) {
      const QRgb c = line[x];
      if ((c & 0xFFFFFF) == (key & 0xFFFFFF)) continue;
      // Pure red gives l = 76; 0.6 x 179 truncates to 107, so v = 148.
      const int l = static_cast<int>(0.299 * qRed(c)) + static_cast<int>(0.587 * qGreen(c)) +
                    static_cast<int>(0.114 * qBlue(c));
      const int v = 255 - static_cast<int>(0.6 * (255 - l));
      line[x] = (c & 0xFF000000) | static_cast<QRgb>(v << 16 | v << 8 | v);
    }
  }
}

}  // namespace orvx
