// The plot window's pictures of itself: the whole view drawn afresh, into
// a bitmap of a given size or onto a printer's rectangle, the window's
// paint (the new live segments alone while a run draws, else the whole
// view from its image) and the rectangle a drag tracks.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

#include "core/commands/command_ids.h"
#include "core/report/report_message.h"
#include "core/utilities/time_texts.h"
#include "engine/context/critical_sections.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/paint_scope.h"
#include "desktop/gui/painter_dc.h"
#include "plots/plot2d/frame_rules.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/view_layout_host.h"

namespace orvx {

void CPlotViewWnd::DrawWholeView(CDrawContext& ctx) {
  // The page is laid out for the window's size and font as it is drawn:
  // the plots, their scales and labels take their places on it.
  view.lineHeight = ctx.GetLineHeight();
  view.widestChar = std::max(1, ctx.GetTextWidth("W"));
  const int w = paintingImage ? imageSize.width() : width(),
            h = paintingImage ? imageSize.height() : height();
  view.layoutView.page = {0, 0, w, h};
  ViewLayoutHost host(view, ctx);
  // The run labels' first line ends in the date and time stamp when the
  // preferences ask for one.
  host.stamp = FormatDateTimeStamp(false, 100);
  PageLayoutHost* kept = std::exchange(view.layoutHost, &host);
  view.OnDraw(ctx, {0, 0, w - 1, h - 1});
  view.layoutHost = kept;
}

bool RenderPlotViewToBitmap(CPlotViewWnd& window, int width, int height, QImage* out) {
  QImage image;
  if (width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPlotImagePixels)
    image = QImage(width, height, QImage::Format_RGB32);
  if (image.isNull()) {
    ReportMessage(nullptr, 0, "d%SZ", window.view.doc ? window.view.doc->view : nullptr,
                  "Can't Create Image");
    return false;
  }
  const ColorValue b = window.view.backgroundColour;
  image.fill(
      QColor(static_cast<int>(b & 0xFF), static_cast<int>(b >> 8 & 0xFF), static_cast<int>(b >> 16 & 0xFF)));
  window.paintingImage = true;
  window.imageSize = QSize(width, height);
  {
    QPainter painter(&image);
    CPainterDC dc(&painter);
    CDrawContext ctx(&dc);
    if (window.view.doc) window.view.doc->documentFont.ToLogFont(&window.view.font);
    window.PaintImage(ctx);
  }
  window.paintingImage = false;
  // The window's own layout comes back with its next paint.
  window.update();
  *out = std::move(image);
  return true;
}

void CPlotViewWnd::PrintInto(CDrawContext& ctx, const RectI& rect, int screenDpi, bool useColour) {
  if (!ctx.dc || !view.doc || rect.Empty()) return;
  CDC& dc = *ctx.dc;
  const int dpiX = std::max(dc.DeviceCaps(kCapLogPixelsX), 1),
            dpiY = std::max(dc.DeviceCaps(kCapLogPixelsY), 1);
  screenDpi = std::max(screenDpi, 1);
  // The page as a screen window of the rectangle's physical size shows it.
  const int w =
      std::max(1, static_cast<int>(static_cast<long long>(rect.right - rect.left) * screenDpi / dpiX));
  const int h =
      std::max(1, static_cast<int>(static_cast<long long>(rect.bottom - rect.top) * screenDpi / dpiY));
  DocRect page{0, 0, w, h};
  DocRect* keptPage = std::exchange(view.doc->fixedPageRect, &page);
  const int oldMode = dc.SetMapMode(kMapAnisotropic);
  dc.SetWindowExt(w, h);
  dc.SetViewportExt(rect.right - rect.left, rect.bottom - rect.top);
  dc.SetViewportOrigin(rect.left, rect.top);
  dc.SetWindowOrigin(0, 0);
  ctx.SetClipRect(0, 0, w, h);
  const ColorValue background = useColour ? view.backgroundColour : ColorValue{0xFFFFFF};
  ctx.FillColor({0, 0, w, h}, ctx.MapColor(background, false));
  view.printing = true;
  view.doc->documentFont.ToLogFont(&view.font);
  view.lineHeight = ctx.GetLineHeight();
  view.widestChar = std::max(1, ctx.GetTextWidth("W"));
  const PageLayoutView keptLayout = view.layoutView;
  view.layoutView.page = {0, 0, w, h};
  view.layoutView.screen = false;
  {
    ViewLayoutHost host(view, ctx);
    host.stamp = FormatDateTimeStamp(false, 100);
    PageLayoutHost* kept = std::exchange(view.layoutHost, &host);
    view.OnDraw(ctx, {0, 0, w - 1, h - 1});
    view.layoutHost = kept;
  }
  view.printing = false;
  view.layoutView = keptLayout;
  ctx.ResetClip();
  dc.SetMapMode(oldMode);
  dc.SetWindowExt(1, 1);
  dc.SetViewportExt(1, 1);
  dc.SetViewportOrigin(0, 0);
  view.doc->fixedPageRect = keptPage;
  // The screen lays the page out for the window again.
  update();
}

void CPlotViewWnd::paintEvent(QPaintEvent*) {
  const PaintScope painting;
  QPainter painter(this);
  CPainterDC device(&painter);
  view.TakeDocumentColours();
  if (view.doc) {
    auto* plot = dynamic_cast<CG2DDoc*>(view.doc);
    // The probe's state: only its collection run shows nothing but the background.
    const int probeState = plot && plot->probeMode ? plot->runMode : 0;
    const PlotViewPaint mode = PlotViewPaintMode(*view.doc, probeState, false, false);
    if (mode == kPaintNothing) return;
    if (mode == kPaintBackground) {
      // A probe run's window shows only its background.
      device.FillRect({0, 0, width(), height()}, view.backgroundColour);
      return;
    }
  }
  // A paint for new run segments adds them to the image; any other paint
  // (and a run's start) draws the whole view again from the stored points.
  bool redraw = false;
  const std::vector<LiveSegmentValues> segments = liveSink_.Take(&redraw);
  // Once the run has ended its ranges may have changed (auto ranges from the
  // extents), so the image is drawn whole again rather than extended.
  const bool incremental = std::exchange(liveRepaint_, false) && !redraw &&
                           RunFlags().runActive.load() != 0 && image_.Width() == width() &&
                           image_.Height() == height();
  if (!incremental) {
    if (view.doc) view.doc->documentFont.ToLogFont(&view.font);
    image_.Resize(width(), height(), view.backgroundColour);
    image_.Draw([&](CDrawContext& ctx) { DrawWholeView(ctx); });
  }
  // Segments not stored (before the output start) show until the next
  // full paint; the stored ones are drawn again by it.
  image_.Draw([&](CDrawContext& ctx) { DrawSegments(ctx, segments); });
  if (!image_.Present(device, 0, 0)) {
    CDrawContext ctx(&device);
    DrawWholeView(ctx);
  }
  DrawTrackedRect(painter);
}

void CPlotViewWnd::DrawTrackedRect(QPainter& painter) {
  // What a drag shows over the image: the band (the document's selection
  // rectangle) or the rectangle being drawn, resized or scaled, as the
  // drag tracker leaves it after each move.
  const CDoc* d = AnalysisDoc();
  if (!d || !(d->tracking & (kTrackRubberBand | kTrackScaleRect | kTrackNewShape | kTrackResize))) return;
  const bool band = (d->tracking & kTrackRubberBand) && d->selectionRect.left != -1;
  const int l = band ? d->selectionRect.left : trackerRect.left,
            t = band ? d->selectionRect.top : trackerRect.top;
  const int r = band ? d->selectionRect.right : trackerRect.right,
            b = band ? d->selectionRect.bottom : trackerRect.bottom;
  if (l == r && t == b) return;
  // The selection band in the plot's select-box colour; the other
  // rectangles inverted, so that they show on any background.
  const auto* plot = dynamic_cast<const CAPDoc*>(d);
  if (band && plot && plot->kind == kKindPlot2D) {
    painter.setPen(QPen(ToQColor(plot->windowColours.selectBoxColour & 0xFFFFFF), 1, Qt::DashLine));
  } else {
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  }
  painter.setBrush(Qt::NoBrush);
  const QRect box(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r), std::max(t, b)));
  // A new shape shows its outline as it will be drawn.
  int kind = 0;
  if (!band && (d->tracking & kTrackNewShape)) {
    ShapeToolStart start;
    kind = d->tool == kCmdMeasureV             ? kObjVerticalMeasure
           : d->tool == kCmdMeasureH           ? kObjHorizontalMeasure
           : d->tool == kCmdTag                ? kObjTag
           : ShapeToolStartOf(d->tool, &start) ? start.shapeKind
                                               : 0;
    if (DrawnPolygon()) kind = kObjPolygon;
  }
  auto brace = [&](const QRect& q, bool left) {
    const int m = q.top() + q.height() / 2;
    const int x1 = left ? q.left() : q.right(), x2 = left ? q.right() : q.left();
    QPainterPath path(QPointF(x2, q.top()));
    path.cubicTo(QPointF(x1, q.top()), QPointF(x2, m), QPointF(x1, m));
    path.cubicTo(QPointF(x2, m), QPointF(x1, q.bottom()), QPointF(x2, q.bottom()));
    painter.drawPath(path);
  };
  switch (kind) {
    case kObjLine:
    case kObjPolygon:
    case kObjTag:
      painter.drawLine(l, t, r, b);
      break;
    case kObjEllipse:
      painter.drawEllipse(box);
      break;
    case kObjDiamond: {
      const QPoint c = box.center();
      const QPoint points[4] = {{c.x(), box.top()}, {box.right(), c.y()}, {c.x(), box.bottom()}, {box.left(), c.y()}};
      painter.drawPolygon(points, 4);
      break;
    }
    case kObjVerticalMeasure:
      // The two levels and the dimension line between them.
      painter.drawLine(box.left(), t, box.right(), t);
      painter.drawLine(box.left(), b, box.right(), b);
      painter.drawLine(r, t, r, b);
      break;
    case kObjHorizontalMeasure:
      painter.drawLine(l, box.top(), l, box.bottom());
      painter.drawLine(r, box.top(), r, box.bottom());
      painter.drawLine(l, b, r, b);
      break;
    case kObjLeftBrace:
    case kObjRightBrace:
      brace(box, kind == kObjLeftBrace);
      break;
    case kObjBothBraces: {
      const int e = std::min(box.width() / 2, box.height() / 4);
      brace(QRect(box.left(), box.top(), e, box.height()), true);
      brace(QRect(box.right() - e, box.top(), e, box.height()), false);
      break;
    }
    default:
      painter.drawRect(box);
      break;
  }
}

}  // namespace orvx
