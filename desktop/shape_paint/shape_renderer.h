// The shape renderer: one shape object drawn into a painter context under
// an orientation (0-7) and an offset, its colours resolved against the
// painter's settings, its pens and brushes made and freed, its geometry
// turned by kind, a Root drawing the shape it references, the animated
// kinds handed to their instrument painters, and on request the selection
// handles. The schematic draws every component through DrawComponentShape.
#pragma once

#include <vector>

#include "desktop/shape_paint/shape_painter.h"
#include "schematic/library/shape_def.h"
#include "schematic/library/shape_object.h"

namespace orvx {

// While a recorder is set (the Component Editor's, while it draws a
// shape) every drawn Line (tag 0), Rectangle and Block (tag 1) and block
// pin (tag 2) is appended to it.
struct HotSpot {
  RectI rect;
  int tag = 0;
};
void SetHotSpotRecorder(std::vector<HotSpot>* recorder);
void RecordHotSpot(const RectI& rect, int tag);

// Draws one object; remembers orientation and offset as the painter's.
void DrawShape(ShapePainter& painter, const ShapeObject& object, unsigned orientation, int dx, int dy,
               unsigned flags);
// A component's shape (its chosen alias or the definition's) at its
// position and orientation with flags 0x920; an auto-macro component draws
// its pin block instead. 0 when the shape is missing or empty.
int DrawComponentShape(ShapePainter& painter, ComponentItem& item);
// One object at orientation 0 and no offset, selected as its own bit says.
void DrawShapeObject(ShapePainter& painter, const ShapeObject& object, unsigned flags);
// Objects first..last (-1: the last) of a shape in order. With the
// painter's editorPrimary the first selected object becomes the primary one
// when there is none; the primary selection's larger handles (0x8000) are
// drawn for it in the title-block editor only.
void DrawShapeObjectRange(ShapePainter& painter, unsigned flags, bool forceSelect, bool selectValue,
                          const ShapeDef& shape, int first, int last, unsigned orientation, int dx, int dy);

// Handles of a drawn object: filled squares of twice the half-size
// (2 x zoom clamped to 2..3, 2 more for the primary selection) with no
// outline; two at a Line's or Current's ends, four at a Text's corners,
// and the four corners and edge midpoints of other kinds, an Arc adding
// circles at its end points.
void DrawSelectionHandles(CDrawContext& dc, const RectI& rect, int kind, const PointI* arcPoints, bool primary,
                          double zoomX, std::uint32_t colour);
int HandleHalfSize(double zoomX, bool primary);

// One pin of a Block from its outer end to the block's edge (8 units
// further out for a bubble), then its bubble or clock mark.
void DrawBlockPin(ShapePainter& painter, const RectI& blockRect, const BlockPin& pin, bool firstSide,
                  bool vertical, int dx, int dy, unsigned orientation, const double zoom[2], bool unitScale);
// A polygon object's points turned, offset and scaled; closed ones repeat
// their first point; filled closed ones are polygons, others polylines.
void DrawPolyObject(ShapePainter& painter, const ShapeObject& object, std::uint32_t fill, unsigned orientation,
                    unsigned flags, int dx, int dy);

// The XOR feedback of the shape editor's resize tracker, clipped to the
// drawing area (device units): for an object, a temporary object of the
// tracked kind over the tracked rectangle (an Arc between its tracked end
// points) in the default line colour and no fill, drawn as the rubber band
// with its handles; for a selection rectangle (kind 0), its four sides.
// Coordinates are scaled by the zoom. Drawing it twice erases it.
void DrawRubberBand(CDrawContext& dc, const Rect& target, int kind, const ShapePoint* arcPoints, double zoomX,
                    double zoomY, const RectI& area);

// An auto-macro component's block: its rectangle (one unit larger to the
// right and below) and every pin lead, in the schematic's default fill
// in modes 0 and 2 when the part's fill is the default or none.
void DrawAutoMacroBlock(CDrawContext& dc, const ComponentItem& item, unsigned mode, std::uint32_t fill,
                        const BrushSpec* defaultFill);

}  // namespace orvx
