#include "desktop/windows/documents/library_shape_renderer.h"

#include "circuit/cir_thread.h"
#include "desktop/shape_paint/instrument_painters.h"
#include "desktop/shape_paint/shape_renderer.h"
#include "schematic/library/shape_def.h"
#include "schematic/library/shape_library.h"
#include "desktop/schematic_render/title_block_fields.h"

namespace orvx {

bool LibraryShapeRenderer::DrawShape(CDrawContext& ctx, const ShapeDrawRequest& request) {
  const auto* shape = dynamic_cast<const ShapeDef*>(request.shape);
  if (!shape || !ctx.dc) return IShapeRenderer::DrawShape(ctx, request);
  ShapePainter painter;
  InitShapePainter(&painter, &ctx, static_cast<unsigned>(request.paintMode));
  painter.item = request.item;
  // A drawing without a circuit (a component's preview) shows the part as
  // a page would: default colours and fills are the page's.
  static CCirThread previewPage;
  painter.document = request.document ? request.document : &previewPage;
  painter.colorScheme = request.scheme;
  painter.zoomX = request.scaleX;
  painter.zoomY = request.scaleY;
  painter.selected = request.item && (request.item->style.flags & 0x1) ? 1 : 0;
  if (request.titleBlock) {
    painter.titleContext = request.titleBlock;
    painter.textFor = [](const void* block, const std::string& text) {
      return SubstituteTitleBlockFields(*static_cast<const GraphicObjectItem*>(block), text);
    };
  }
  // Objects of the default fill take the part's fill: a part without a
  // fill of its own shows them as outlines.
  BrushSpec kept;
  const bool hollow = (request.brushDefaulted || !request.document) && request.paintMode == kPaintNormal;
  if (hollow) kept = ctx.dc->SelectBrush(HollowBrush());
  // The page's mapping places and zooms the part.
  for (const ShapeObject& o : shape->objects)
    orvx::DrawShape(painter, o, static_cast<unsigned>(request.rotation & 7), request.x, request.y,
                    kComponentShapeFlags);
  if (hollow) ctx.dc->SelectBrush(kept);
  return true;
}

void LibraryShapeRenderer::DrawBusConnector(CDrawContext& ctx, const BusItem& bus, int paintMode) {
  if (!ctx.dc || bus.nodeCount <= 0) return;
  ShapePainter painter;
  InitShapePainter(&painter, &ctx, static_cast<unsigned>(paintMode));
  painter.orientation = static_cast<unsigned>(bus.rotation & 7);
  painter.offsetX = bus.x;
  painter.offsetY = bus.y;
  orvx::DrawBusConnector(painter, bus.nodeCount, bus.spacing, bus.nodePlacement, bus.wireNodeAlignment);
}

const ComponentShape* LibraryShapeRenderer::FindTitleBlock(const std::string& name) {
  return name.empty() ? nullptr : FindShapeDef(TitleBlockLibraries(), name.c_str());
}

LibraryShapeRenderer& TheLibraryShapeRenderer() {
  static LibraryShapeRenderer renderer;
  return renderer;
}

}  // namespace orvx
