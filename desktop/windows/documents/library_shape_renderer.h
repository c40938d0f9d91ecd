// The circuit window's shape renderer: a part is drawn from its shape in the
// shape library (lines, rectangles, ellipses, arcs, polygons, texts and the
// shapes a shape places), turned and mirrored as the part is, in the pen
// the page gives; a shape the library does not hold is drawn as its frame.
// Bus connectors are drawn from their lines' layout.
#pragma once

#include "circuit/cir_thread.h"
#include "desktop/schematic_render/page_layers.h"

namespace orvx {

class LibraryShapeRenderer : public IShapeRenderer {
 public:
  bool DrawShape(CDrawContext& ctx, const ShapeDrawRequest& request) override;
  // Its stub, spine and wire entries, turned with the item.
  void DrawBusConnector(CDrawContext& ctx, const BusItem& bus, int paintMode) override;
  // A title-block shape of the title-block library.
  const ComponentShape* FindTitleBlock(const std::string& name) override;
};

// The one renderer the circuit windows share.
LibraryShapeRenderer& TheLibraryShapeRenderer();

}  // namespace orvx
