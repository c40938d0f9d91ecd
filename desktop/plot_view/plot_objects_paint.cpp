// The graphic objects of a plot view: their points in device pixels, their
// bounds and hit tests, and the two drawing passes (behind the curves and on
// top of them) with the shapes, polygons and texts drawn here; dimensions,
// tags, pictures and curve fits go through their own painters.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/str/str.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "plots/plot2d/axis_values.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/gui/line_ends.h"
#include "desktop/plot_view/plot_annotations.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/text_tags.h"
#include "schematic/shape_hit.h"

namespace orvx {

namespace {

// Plot-area units: 10000 is the drawing rectangle's full width or height.
constexpr double kAreaUnits = 10000.0;
// A pinned vertex lies this far outside the drawing rectangle.
constexpr int kPinOutside = 100;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. A plain floor(v + 0.5)
// would turn -2.5 into -2.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

RectI Normalised(RectI r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

bool Selected(const PlotGraphicObject& o) { return (o.flags & kObjSelected) != 0; }

// The cubic through four points, sampled for a brace's half.
void AddBezier(std::vector<PointI>& out, const PointI p[4]) {
  constexpr int kSteps = 12;
  // Both ends are included, so 13 points come out. At t = 0 and t = 1 the weights leave just p[0]
  // and p[3], which lets two curves that share an end point join without a gap.
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps, u = 1 - t;
    const double x = u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x;
    const double y = u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y;
    out.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
  }
}

// One brace in a rectangle: two curves meeting at its middle.
void DrawBrace(CDC& dc, const RectI& r, bool left) {
  const int m = r.top + (r.bottom - r.top) / 2;
  const int x1 = left ? r.left : r.right, x2 = left ? r.right : r.left;
  // Both halves start at the tip, on the outer side at mid height, and end on the inner side at
  // the top or the bottom. The control points lie on opposite sides, which gives the S bend. A
  // left brace in 0..10 by 0..40 runs from (0, 20) to (10, 0) and from (0, 20) to (10, 40).
  const PointI upper[4] = {{x1, m}, {x2, m}, {x1, r.top}, {x2, r.top}};
  const PointI lower[4] = {{x1, m}, {x2, m}, {x1, r.bottom}, {x2, r.bottom}};
  for (const PointI* half : {upper, lower}) {
    std::vector<PointI> points;
    AddBezier(points, half);
    dc.Polyline(points.data(), static_cast<int>(points.size()));
  }
}

Rect ToRect(const RectI& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// A polygon is hit this close to an edge.
constexpr double kPolygonEdgeSlack = 4.0;

// The distance of a point from the segment a-b.
double SegmentDistance(PointI p, GridPoint a, GridPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  // The fraction of a-b at which the point projects onto the line. Clamped to 0..1, so beyond an
  // end the distance is taken to that end. A segment of no length uses t = 0 and gives the
  // distance to a, which the hit test of a one-point polygon relies on.
  double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

// An object placed in plot-area units has a negative index and fails here. VertexToDevice and
// DrawGraphicObject ask this before they index plotRecords.
bool CAPView::ObjectCurveValid(const PlotGraphicObject& object) const {
  return doc && doc->plotRecords && object.recordIndex >= 0 && object.recordIndex < doc->recordCount;
}

PointI CAPView::ObjectToDevice(int curve, double x, double y) const {
  // An index that names no curve is not an error: it selects the plot-area mapping below. On a
  // page running from 100 to 500, an x of 2500 becomes 100 + 2500 * 400 / 10000 = 200.
  if (doc && doc->plotRecords && curve >= 0 && curve < doc->recordCount) {
    const PlotWaveform& c = doc->plotRecords[curve];
    return {ValueToPixel(c, panel, 0, x), ValueToPixel(c, panel, 1, y)};
  }
  const PageRect& r = layoutView.page;
  return {r.left + RoundHalfAway(x * (r.right - r.left) / kAreaUnits),
          r.top + RoundHalfAway(y * (r.bottom - r.top) / kAreaUnits)};
}

void CAPView::DeviceToObject(int curve, PointI p, double* x, double* y) const {
  if (doc && doc->plotRecords && curve >= 0 && curve < doc->recordCount) {
    const PlotWaveform& c = doc->plotRecords[curve];
    *x = PixelToValue(c, panel, 0, p.x);
    *y = PixelToValue(c, panel, 1, p.y);
    return;
  }
  const PageRect& r = layoutView.page;
  // At least 1, so a page of no width or height does not cause a division by zero. Otherwise this
  // inverts ObjectToDevice: pixel 200 on a page from 100 to 500 gives 100 * 10000 / 400 = 2500.
  const int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
  *x = (p.x - r.left) * kAreaUnits / w;
  *y = (p.y - r.top) * kAreaUnits / h;
}

PointI CAPView::VertexToDevice(const PlotGraphicObject& polygon, int vertex) const {
  // Coordinates and pins are flat arrays, x at 2 * vertex and y right after it. A bad index or
  // missing points gives (0, 0), which the caller cannot tell from a real position.
  if (!polygon.points || vertex < 0 || vertex >= polygon.pointCount) return {};
  PointI p = ObjectToDevice(polygon.recordIndex, polygon.points[2 * vertex], polygon.points[2 * vertex + 1]);
  if (!polygon.pointEdges) return p;
  const int xPin = polygon.pointEdges[2 * vertex], yPin = polygon.pointEdges[2 * vertex + 1];
  // A pin of 0 leaves that coordinate to the mapping. The two directions are pinned separately, so
  // a vertex may be pinned in x and still follow its value in y.
  if (!xPin && !yPin) return p;
  // A pin lies beyond the axis end it names; which side that is follows the
  // direction the axis runs.
  bool xNormal = true, yNormal = true;
  RectI area{layoutView.page.left, layoutView.page.top, layoutView.page.right, layoutView.page.bottom};
  if (ObjectCurveValid(polygon)) {
    const PlotWaveform& c = doc->plotRecords[polygon.recordIndex];
    xNormal = c.span[0] >= 0;
    yNormal = c.span[1] >= 0;
  }
  if (xPin) p.x = (xPin == 1) == xNormal ? -kPinOutside : area.right + kPinOutside;
  // Device y grows downwards: on an axis with a span of 0 or more, a y pin of 1 goes 100 pixels
  // below the area. A negative span flips the comparison, and the other nonzero pins take that
  // side instead.
  if (yPin) p.y = (yPin == 1) == yNormal ? area.bottom + kPinOutside : -kPinOutside;
  return p;
}

void CAPView::SetVertexFromDevice(PlotGraphicObject& polygon, int vertex, PointI p) const {
  if (!polygon.points || vertex < 0 || vertex >= polygon.pointCount) return;
  // The position is written into the polygon's own array, as curve values or plot-area units
  // according to its index. The pins have to be cleared with it, or VertexToDevice would go on
  // overriding the coordinates just set.
  DeviceToObject(polygon.recordIndex, p, &polygon.points[2 * vertex], &polygon.points[2 * vertex + 1]);
  if (polygon.pointEdges) polygon.pointEdges[2 * vertex] = polygon.pointEdges[2 * vertex + 1] = 0;
}

// Two-point objects come back as first point and second point, so left may exceed right and top
// may exceed bottom. DrawGraphicObject needs that direction for line ends and arcs; whoever wants
// a proper box passes the result through Normalised. An index past the last curve gives an
// all-zero rectangle.
RectI CAPView::GraphicObjectRect(CDrawContext* ctx, PlotGraphicObject& object) {
  if (object.recordIndex >= (doc ? doc->recordCount : 0)) return {};
  const int kind = object.objectKind == kObjPointTag ? object.subKind : object.objectKind;
  if (kind == kObjPolygon) {
    if (object.pointCount <= 0) return {};
    RectI r{};
    for (int i = 0; i < object.pointCount; ++i) {
      const PointI p = VertexToDevice(object, i);
      // The first vertex seeds the box. Growing it from zeros would stretch it to the device
      // origin.
      if (i == 0) r = {p.x, p.y, p.x, p.y};
      r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
    }
    return r;
  }
  const PointI a = ObjectToDevice(object.recordIndex, object.x1, object.y1);
  if (kind == kObjText) {
    // Without a drawing context the text cannot be measured, and the rectangle shrinks to the
    // anchor point.
    PointI size{0, 0};
    if (ctx && ctx->dc) size = MeasureTextObject(*ctx, object, deviceScale);
    return {a.x, a.y, a.x + size.x, a.y + size.y};
  }
  // -2 stands for the first point's own curve. The two measures may end on another curve, so their
  // second point goes through that curve's mapping, which can have a different scale.
  const int second = (kind == kObjVerticalMeasure || kind == kObjHorizontalMeasure) ? object.recordIndex2 : -2;
  const PointI b = ObjectToDevice(second == -2 ? object.recordIndex : second, object.x2, object.y2);
  return {a.x, a.y, b.x, b.y};
}

bool CAPView::HitTestGraphicObject(CDrawContext* ctx, PlotGraphicObject& object, PointI p) {
  if ((object.flags & kObjHidden) || object.objectKind == 0) return false;
  const RectI r = GraphicObjectRect(ctx, object);
  const int kind = object.objectKind;
  // Clamped before the narrowing to a byte: a width of 256 would wrap to 0 and is tested as 255
  // instead.
  const auto width = static_cast<std::uint8_t>(std::clamp(object.width, 1, 255));
  const ColorValue fill = object.fillColour == kDefaultFill ? ColorNone : object.fillColour;
  if (kind == kObjVerticalMeasure || kind == kObjTag || kind == kObjHorizontalMeasure || kind == kObjPointTag) {
    // By the region their drawing covers.
    if (!ctx || !ctx->dc || !ObjectCurveValid(object)) return false;
    // The painter is run with a region to fill, so the boxes tested come from the same layout code
    // that draws the annotation. A change to its layout moves the hit area with it.
    AnnotationContext c;
    c.doc = doc;
    c.panel = panel;
    std::vector<RectI> region;
    DrawPlotAnnotation(*this, *ctx, c, object, AnnotationFormatOf(object), &region);
    for (const RectI& box : region)
      if (p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom) return true;
    return false;
  }
  switch (kind) {
    case kObjLine:
      return HitLine(p.x, p.y, r.left, r.top, r.right, r.bottom, width) != 0;
    case kObjEllipse:
      return HitEllipse(p.x, p.y, ToRect(Normalised(r)), width, fill) != 0;
    case kObjRectangle:
    case kObjRegionEnable:
      return HitRectangle(p.x, p.y, ToRect(Normalised(r)), width, fill) != 0;
    case kObjDiamond:
      return HitDiamond(p.x, p.y, ToRect(Normalised(r)), width, fill) != 0;
    case kObjPie:
      return HitPie(p.x, p.y, ToRect(Normalised(r)), width, fill) != 0;
    case kObjPolygon: {
      if (object.pointCount <= 0) return false;
      // The vertices go through VertexToDevice as they do in painting, so the edges leading to a
      // pinned vertex are hit where they are drawn.
      std::vector<GridPoint> points;
      for (int i = 0; i < object.pointCount; ++i) {
        const PointI v = VertexToDevice(object, i);
        points.push_back({v.x, v.y});
      }
      // Inside a filled outline (even-odd), or within 4 pixels of an edge.
      if (fill != ColorNone && points.size() >= 3) {
        // Counts the edges crossed by a ray running right from the point; an odd count means
        // inside. j trails i by one and starts at the last vertex, which brings in the closing
        // edge. An edge reaches the division only when its ends lie on different sides of p.y, so
        // the divisor is never zero.
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
          const GridPoint& u = points[i];
          const GridPoint& w = points[j];
          if ((u.y > p.y) != (w.y > p.y) &&
              p.x < static_cast<double>(w.x - u.x) * (p.y - u.y) / static_cast<double>(w.y - u.y) + u.x)
            inside = !inside;
        }
        if (inside) return true;
      }
      // Takes consecutive vertices only. The closing edge is not among them, just as an unfilled
      // polygon is painted as an open polyline.
      for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (SegmentDistance(p, points[i], points[i + 1]) <= kPolygonEdgeSlack) return true;
      // A single vertex has no edges for the loop above, so it is tested as a segment of no
      // length.
      return points.size() == 1 && SegmentDistance(p, points[0], points[0]) <= kPolygonEdgeSlack;
    }
    default: {
      // The rest by their area: a thin one within 4 pixels, a selected one
      // within 2.
      RectI box = Normalised(r);
      // Half the line width is added first. A box from 100 to 102 with width 1 gains nothing,
      // counts as thin and is tested from 96 to 106. One thin side is enough to widen both
      // directions, and the thin case comes before the selected one.
      const int half = width / 2;
      box = {box.left - half, box.top - half, box.right + half, box.bottom + half};
      if (box.right - box.left < 4 || box.bottom - box.top < 4)
        box = {box.left - 4, box.top - 4, box.right + 4, box.bottom + 4};
      else if (Selected(object))
        box = {box.left - 2, box.top - 2, box.right + 2, box.bottom + 2};
      return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
    }
  }
}

PlotGraphicObject* CAPView::GraphicObjectAt(CDrawContext* ctx, PointI p) {
  if (!doc) return nullptr;
  // Selected objects lie on top, then the front of the list.
  for (int pass = 0; pass < 2; ++pass)
    for (CNode* node = doc->graphicObjects.head; node; node = node->next) {
      auto* object = static_cast<PlotGraphicObject*>(node);
      // The first pass takes the selected objects, the second the others. A plot of -1 accepts an
      // object whichever compact plot its curve is on. The cheap checks come before the hit test,
      // which may have to lay out a whole annotation.
      if (Selected(*object) != (pass == 0) || !ObjectShownHere(*object, -1)) continue;
      if (HitTestGraphicObject(ctx, *object, p)) return object;
    }
  return nullptr;
}

bool CAPView::ObjectShownHere(const PlotGraphicObject& object, int plot) const {
  if (!doc || object.objectKind == 0 || (object.flags & kObjHidden)) return false;
  if (object.panel != panel) return false;
  // -1 means plot-area units. A lower index, or one past the last curve, hides the object and
  // keeps the lookup below inside the array.
  if (object.recordIndex >= doc->recordCount || object.recordIndex < -1) return false;
  if (object.recordIndex >= 0) {
    const PlotWaveform& c = doc->plotRecords[object.recordIndex];
    if (c.pageIndex != page) return false;
    if (plot != -1 && c.compactPlot != plot) return false;
    // A plot not laid out in this panel shows none of its objects.
    const std::int32_t* r = c.panelRects[panel < 0 || panel >= kPlotPanels ? 0 : panel];
    // The rectangle holds left, top, right and bottom. Equal edges still count as laid out; only
    // an edge past its opposite means there is no place for the plot.
    if (r[1] > r[3] || r[0] > r[2]) return false;
  } else if (plot > 0) {
    // Objects in plot-area units are drawn once, with the first plot.
    return false;
  } else if (doc->PageCount() > 0 && doc->FindPageByName(object.pageName) != page) {
    // On the page of its name; on none when no page has it.
    return false;
  }
  return true;
}

void CAPView::DrawGraphicObjects(CDrawContext& ctx, int plot, int pass) {
  if (doc) DrawGraphicObjects(ctx, doc->graphicObjects, plot, pass);
}

// The list need not be the view's own: DrawAreaObjects passes another document's. Curves, pages
// and branches are still looked up in the view's document. Pass 1 is the layer behind the curves,
// pass 0 the one on top.
void CAPView::DrawGraphicObjects(CDrawContext& ctx, CNodeList& objects, int plot, int pass) {
  if (!doc || !ctx.dc || thumbnail) return;
  AnnotationContext c;
  c.doc = doc;
  c.panel = panel;
  c.paper = backgroundColour;
  c.selection = selectionColour;
  // A tag that shows its branch names the run case it belongs to.
  if (const auto* plot = dynamic_cast<const CG2DDoc*>(doc)) {
    // A document with no branches counts as one, so the painter does not get a count of zero.
    c.branchCount = std::max(1, static_cast<int>(plot->branches.size()));
    c.branchTitle = [this](int branch) { return BranchTitle(branch).value_or(std::string()); };
  }
  // The unselected objects are walked first and the selected ones second, so within a pass the
  // selected ones cover the rest. Selecting an object that lies behind the curves moves it from
  // pass 1 to pass 0, so it is still drawn once.
  for (int selectedPass = 0; selectedPass < 2; ++selectedPass)
    for (CNode* node = objects.head; node; node = node->next) {
      auto* object = static_cast<PlotGraphicObject*>(node);
      if (Selected(*object) != (selectedPass == 1) || !ObjectShownHere(*object, plot)) continue;
      // Selected objects always lie on top; the rest in their own layer.
      const int layer = !Selected(*object) && object->behindCurves ? 1 : 0;
      if (layer != pass) continue;
      DrawGraphicObject(ctx, c, *object);
    }
}

void DrawAreaObjects(CDrawContext& ctx, CANDoc& document, const RectI& area, ColorValue paper) {
  if (!ctx.dc || !document.graphicObjects.head) return;
  // A document with no curves: every object maps through the rectangle.
  CAPDoc noCurves;
  // The view points at the empty document, which is declared before it and therefore outlives it.
  // With no curves to match, an object tied to a curve index is not shown.
  CAPView view(&noCurves);
  view.layoutView.page = {area.left, area.top, area.right, area.bottom};
  view.backgroundColour = paper;
  // A message longer than the area is broken into lines that fit it.
  for (CNode* node = document.graphicObjects.head; node; node = node->next) {
    auto& object = *static_cast<PlotGraphicObject*>(node);
    if (object.listKind != kListMessage || object.objectKind != kObjText || !object.text) continue;
    // The wrapped copy is dropped and made again on each call from object.text, which stays
    // untouched. Line breaks from a narrower area therefore do not pile up when the area grows.
    str_free(&object.strings[0]);
    LogFont font{};
    object.font.ToLogFont(&font);
    // Scaled as DrawTextObject scales it. Measured with another height, the lines would break at
    // the wrong places.
    font.lfHeight = static_cast<decltype(font.lfHeight)>(std::lround(font.lfHeight * view.deviceScale));
    const LogFont old = ctx.dc->SelectFont(font);
    const int x = view.ObjectToDevice(-1, object.x1, object.y1).x;
    // The room left of the right edge, less 4 pixels: from x = 100 in an area ending at 400 it is
    // 296. It is kept at 1 or more for an anchor at or past the edge.
    const std::string wrapped = WrapTextToWidth(ctx, object.text, std::max(1, area.right - x - 4));
    ctx.dc->SelectFont(old);
    if (wrapped != object.text) str_pcpy(&object.strings[0], wrapped.c_str());
  }
  // Both layers run back to back, the one behind first, since no curves are drawn between them
  // here.
  for (int pass : {1, 0}) view.DrawGraphicObjects(ctx, document.graphicObjects, -1, pass);
}

void CAPView::DrawGraphicObject(CDrawContext& ctx, const AnnotationContext& c, PlotGraphicObject& object) {
  // Tested before the kind, so a curve fit goes to its own painter whatever its objectKind is.
  if (object.curveFit) {
    DrawCurveFitObject(ctx, c, object);
    return;
  }
  const int kind = object.objectKind;
  if (kind == kObjPicture) {
    if (doc && doc->recordCount == 0) {
      // Over a window without curves (a histogram) a picture lies in
      // plot-area units, as its other objects do.
      const RectI r = GraphicObjectRect(&ctx, object);
      DrawPlotPicture(ctx, c, object, &r);
    } else {
      DrawPlotPicture(ctx, c, object);
    }
    return;
  }
  if (kind == kObjVerticalMeasure || kind == kObjTag || kind == kObjHorizontalMeasure || kind == kObjPointTag) {
    const AnnotationFormat format = AnnotationFormatOf(object);
    // The hit test refuses an annotation without a valid curve as well, so what is not drawn
    // cannot be picked.
    if (ObjectCurveValid(object)) DrawPlotAnnotation(*this, ctx, c, object, format);
    return;
  }
  CDC& dc = *ctx.dc;
  const bool selected = Selected(object);
  // The same flag decides on the ResetClip at the end. The early returns all lie above this point,
  // so none of them leaves a clip behind.
  const bool curveClip = ObjectCurveValid(object) && !selected && !ctx.IsMetafile();
  if (curveClip) {
    const std::int32_t* r = doc->plotRecords[object.recordIndex].panelRects[panel];
    ctx.SetClipRect(r[0], r[1], r[2] + 1, r[3] + 1);
  }
  // The selection colour comes first, then the object's own; an unset line falls back to the
  // colour for new shapes.
  const ColorValue line = selected ? selectionColour
                          : object.lineColour == kDefaultFill ? kNewShapeLineColour
                                                              : object.lineColour;
  const bool filled = object.fillColour != kDefaultFill && KindHasFillColor(kind);
  PenSpec pen = CreateStylePen(&ctx, object.style[1], std::max(1, object.width),
                               ctx.MapColor(line, true), kPenSquareMitred);
  // A filled shape whose line colour is unset has no outline, except for a polygon. Selecting it
  // brings the outline back in the selection colour, which would otherwise have nothing to show
  // on.
  if (object.lineColour == kDefaultFill && !selected && filled && kind != kObjPolygon) pen.dash = kPenNull;
  BrushSpec brush;
  if (filled) {
    brush = CreateColorBrush(ctx.MapColor(object.fillColour, false));
    // Patterns up to the diagonal cross are hatches, and the value itself serves as the hatch
    // index. A higher value, such as kNoHatch for an unhatched fill, has to lie above that limit
    // to keep the plain colour brush.
    if (object.fillPattern <= kHatchDiagonalCross) {
      brush.kind = BrushSpec::Hatch;
      brush.fillIndex = object.fillPattern;
    }
  } else {
    brush.kind = BrushSpec::Hollow;
  }
  // The old pen and brush are put back after the switch. A new case must therefore leave with
  // break; a return would leave this object's tools and clip in the context.
  const PenSpec oldPen = dc.SelectPen(pen);
  const BrushSpec oldBrush = dc.SelectBrush(brush);
  // r keeps the direction in which the object was drawn, which lines and arcs need; n is the same
  // box with its edges sorted, for shapes that look alike either way.
  const RectI r = GraphicObjectRect(&ctx, object);
  const RectI n = Normalised(r);
  switch (kind) {
    case kObjLine:
      dc.MoveTo(r.left, r.top);
      dc.LineTo(r.right, r.bottom);
      // The end markers its element editor chose: the end's at the second
      // point, the start's at the first, filled in the line's colour.
      if (object.flags2 & 0xF00F) {
        // The markers take the line's colour and width but a solid stroke, as a dashed pen would
        // break up their small outlines. The line's own pen and brush are restored below.
        PenSpec solid = pen;
        solid.dash = kPenSolid;
        solid.dashes.clear();
        const PenSpec keptPen = dc.SelectPen(solid);
        const BrushSpec keptBrush = dc.SelectBrush(CreateColorBrush(pen.colour));
        // The marker grows with the line: a width of 3 gives a size of 7.
        const int size = std::max(1, object.width) + 4;
        if (object.flags2 & 0x000F)
          DrawLineEnd(ctx, {r.left, r.top}, {r.right, r.bottom}, object.flags2 & 0x000F, size, 0);
        if (object.flags2 & 0xF000)
          DrawLineEnd(ctx, {r.right, r.bottom}, {r.left, r.top}, object.flags2 & 0xF000, size, 0);
        dc.SelectBrush(keptBrush);
        dc.SelectPen(keptPen);
      }
      break;
    case kObjEllipse:
      // One is added because the shape calls leave out the right and bottom edges: a box from 10
      // to 50 is passed as 10 to 51 so that pixel 50 is covered.
      dc.Ellipse({n.left, n.top, n.right + 1, n.bottom + 1});
      break;
    case kObjRegionEnable:
    // flags2 is read differently for each kind: bit 0x2 rounds the corners here, while on a line
    // it belongs to the marker at the second point.
    case kObjRectangle:
      // Rounded corners (the file's "Rounded") as a schematic draws them.
      if (object.flags2 & 0x2)
        dc.RoundRect({n.left, n.top, n.right + 1, n.bottom + 1}, 24, 24);
      else
        dc.Rectangle({n.left, n.top, n.right + 1, n.bottom + 1});
      break;
    case kObjDiamond: {
      const int mx = n.left + (n.right - n.left) / 2, my = n.top + (n.bottom - n.top) / 2;
      // The top corner is given twice, so the outline ends where it began.
      const PointI points[5] = {{mx, n.top}, {n.right, my}, {mx, n.bottom}, {n.left, my}, {mx, n.top}};
      dc.Polygon(points, 5);
      break;
    }
    case kObjArc:
    case kObjPie: {
      // A quarter of the ellipse about the corner the drag turned at.
      const bool same = (r.right >= r.left) == (r.bottom >= r.top);
      // Dragging from (10, 10) to (50, 40) puts the centre at (10, 40) with radii 40 and 30, so
      // the full ellipse fills (-30, 10) to (50, 70). Both drag points lie on it, a quarter turn
      // apart. When just one direction is reversed, the centre moves to the opposite corner, which
      // keeps the sweep a quarter.
      const PointI centre = same ? PointI{r.left, r.bottom} : PointI{r.right, r.top};
      const int rx = std::abs(r.right - r.left), ry = std::abs(r.bottom - r.top);
      const RectI box{centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry};
      if (kind == kObjPie)
        dc.Pie({box.left, box.top, box.right + 1, box.bottom + 1}, r.right, r.bottom, r.left, r.top);
      else
        dc.Arc(box, r.right, r.bottom, r.left, r.top);
      break;
    }
    case kObjLeftBrace:
    case kObjRightBrace:
      DrawBrace(dc, n, kind == kObjLeftBrace);
      break;
    case kObjBothBraces: {
      // Each brace is at most half the box wide, so the two cannot overlap, and at most a quarter
      // of its height, so they stay slim. A box of 100 by 80 gives min(50, 20) = 20.
      const int e = std::min((n.right - n.left) / 2, (n.bottom - n.top) / 4);
      DrawBrace(dc, {n.left, n.top, n.left + e, n.bottom}, true);
      DrawBrace(dc, {n.right - e, n.top, n.right, n.bottom}, false);
      break;
    }
    case kObjPolygon: {
      std::vector<PointI> points;
      for (int i = 0; i < object.pointCount; ++i) points.push_back(VertexToDevice(object, i));
      // A single vertex draws nothing, though the hit test still finds it.
      if (points.size() >= 2) {
        if (filled)
          dc.Polygon(points.data(), static_cast<int>(points.size()));
        else
          dc.Polyline(points.data(), static_cast<int>(points.size()));
      }
      break;
    }
    case kObjText:
      DrawTextObject(ctx, object, r);
      break;
    default:
      break;
  }
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);
  if (curveClip) ctx.ResetClip();
}

PointI CAPView::TextHandlePoint(CDrawContext* ctx, PlotGraphicObject& text) {
  const RectI r = GraphicObjectRect(ctx, text);
  // Brings the angle into 0..359 first, because % keeps the sign in C++: -90 becomes 270.
  const double a = (((text.angle % 360) + 360) % 360) * 3.14159265358979323846 / 180;
  // The handle sits 6 pixels past the text's width, along its direction. Device y grows downwards,
  // so the sine is subtracted: a text 40 wide at 90 degrees has its handle 46 pixels straight
  // above the anchor.
  const double reach = (r.right - r.left) + 6;
  return {r.left + static_cast<int>(std::lround(reach * std::cos(a))),
          r.top - static_cast<int>(std::lround(reach * std::sin(a)))};
}

void CAPView::DrawTextObject(CDrawContext& ctx, PlotGraphicObject& object, const RectI& r) {
  CDC& dc = *ctx.dc;
  const bool selected = Selected(object);
  // A turned text is drawn under a turn about its anchor: by (360 -
  // angle) degrees, so that positive angles turn it anticlockwise.
  const int angle = ((object.angle % 360) + 360) % 360;
  XForm saved;
  int oldGraphicsMode = 0;
  if (angle) {
    const double a = (360 - angle) * 3.14159265358979323846 / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double px = r.left, py = r.top;
    XForm turn;
    turn.m11 = c, turn.m12 = s, turn.m21 = -s, turn.m22 = c;
    // These offsets make the anchor map to itself: c * px - s * py + dx comes to px again. Without
    // them the text would swing about the device origin.
    turn.dx = px - c * px + s * py;
    turn.dy = py - c * py - s * px;
    oldGraphicsMode = dc.SetGraphicsMode(kGraphicsAdvanced);
    saved = dc.GetWorldTransform();
    // The turn first, then what the context had.
    XForm both;
    // Points are row vectors, so the turn stands on the left. Its offsets also pass through the
    // saved transform; added as they are, they would miss any scale the context already has.
    both.m11 = turn.m11 * saved.m11 + turn.m12 * saved.m21;
    both.m12 = turn.m11 * saved.m12 + turn.m12 * saved.m22;
    both.m21 = turn.m21 * saved.m11 + turn.m22 * saved.m21;
    both.m22 = turn.m21 * saved.m12 + turn.m22 * saved.m22;
    both.dx = turn.dx * saved.m11 + turn.dy * saved.m21 + saved.dx;
    both.dy = turn.dx * saved.m12 + turn.dy * saved.m22 + saved.dy;
    dc.SetWorldTransform(both);
  }
  // The background: filled with the fill colour and framed with the line.
  if (object.fillColour != kDefaultFill || object.lineColour != kDefaultFill) {
    BrushSpec brush;
    if (object.fillColour != kDefaultFill)
      brush = CreateColorBrush(ctx.MapColor(object.fillColour, false));
    else
      brush.kind = BrushSpec::Hollow;
    PenSpec pen = CreateStylePen(&ctx, 0, std::max(1, object.width),
                                 ctx.MapColor(object.lineColour == kDefaultFill ? 0 : object.lineColour, true),
                                 kPenSquareMitred);
    // An unset line colour leaves the fill without a frame; the colour 0 passed above is just a
    // placeholder for a pen that does not draw.
    if (object.lineColour == kDefaultFill) pen.dash = kPenNull;
    const PenSpec oldPen = dc.SelectPen(pen);
    const BrushSpec oldBrush = dc.SelectBrush(brush);
    dc.Rectangle({r.left - 2, r.top, r.right + 2, r.bottom});
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
  }
  LogFont font{};
  object.font.ToLogFont(&font);
  font.lfHeight = static_cast<decltype(font.lfHeight)>(std::lround(font.lfHeight * deviceScale));
  const LogFont oldFont = dc.SelectFont(font);
  ColorValue colour = selected ? selectionColour : object.font.colour;
  // A text the colour of what lies under it is nudged to stay readable.
  const ColorValue under = object.fillColour != kDefaultFill ? object.fillColour : backgroundColour;
  // Inverts the 24 colour bits: white on white becomes black. A selected text keeps the selection
  // colour.
  if (!selected && colour == under) colour = under ^ 0xFFFFFF;
  const ColorValue oldColour = ctx.SetTextColor(ctx.MapColor(colour, true));
  const int oldMode = dc.SetBkMode(kBkTransparent);
  // Taken after the font is selected, since the line height depends on it.
  const int h = ctx.GetLineHeight();
  std::string_view text = TextObjectShownText(object);
  // One turn for each line. A "\r\n" break loses its '\r' here, and a text without a break is
  // drawn in the first turn, where find gives npos and substr takes it whole.
  for (int line = 0;; ++line) {
    const std::size_t end = text.find('\n');
    std::string_view part = text.substr(0, end);
    if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    ctx.DrawText(part, {r.left, r.top + line * h, r.right + 1, r.top + (line + 1) * h},
                 kDtSingleLine | kDtNoPrefix | kDtNoClip);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  dc.SetBkMode(oldMode);
  ctx.SetTextColor(oldColour);
  dc.SelectFont(oldFont);
  if (angle) {
    // Undone in the reverse order of the set-up: first the transform, then the mode that allowed
    // it.
    dc.SetWorldTransform(saved);
    dc.SetGraphicsMode(oldGraphicsMode);
  }
  // On the screen a selected text shows its anchor and the handle that
  // turns it about the anchor.
  if (selected && !ctx.DrawsForPrint() && !ctx.IsMetafile()) {
    const int k = kTextHandleHalf;
    PenSpec anchorPen = CreateSolidPenForDC(&ctx, ctx.MapColor(anchorColour, true));
    const PenSpec oldPen = dc.SelectPen(anchorPen);
    BrushSpec solid = CreateColorBrush(ctx.MapColor(anchorColour, false));
    const BrushSpec oldBrush = dc.SelectBrush(solid);
    dc.Rectangle({r.left - 2, r.top - 2, r.left + 3, r.top + 3});
    PenSpec pen = CreateSolidPenForDC(&ctx, ctx.MapColor(selectionColour, true));
    dc.SelectPen(pen);
    BrushSpec hollow;
    hollow.kind = BrushSpec::Hollow;
    dc.SelectBrush(hollow);
    // Drawn after the transform is taken back, because TextHandlePoint already works the angle in;
    // under the turn the handle would be rotated twice.
    const PointI h = TextHandlePoint(&ctx, object);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(h.x, h.y);
    dc.Rectangle({h.x - k, h.y - k, h.x + k + 1, h.y + k + 1});
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
  }
}

void CAPView::DrawDataPointLabels(CDrawContext& ctx, int plot) {
  if (!doc || !ctx.dc || thumbnail || !doc->plotRecords) return;
  CDC& dc = *ctx.dc;
  for (int i = 0; i < doc->recordCount; ++i) {
    const PlotWaveform& c = doc->plotRecords[i];
    if (c.hidden || c.pageIndex != page || (plot != -1 && c.compactPlot != plot) || c.pointLabelTexts.empty())
      continue;
    const std::int32_t* r = c.panelRects[panel < 0 || panel >= kPlotPanels ? 0 : panel];
    if (r[1] > r[3] || r[0] > r[2]) continue;
    if (!ctx.IsMetafile()) ctx.SetClipRect(r[0], r[1], r[2] + 1, r[3] + 1);
    // A 2D plot's labels are in its data-point label font and colours
    // (the circle in the curve's colour); other plots' in the label font
    // and the curve's colour on white.
    const bool own = doc->kind == kKindPlot2D;
    const PlotWindowColours& colours = doc->windowColours;
    LogFont font = label.font;
    // Only the 2D plot's own label font is scaled here; the view's label font is selected as it
    // stands.
    if (own) {
      colours.dataLabelFont.ToLogFont(&font);
      font.lfHeight = static_cast<decltype(font.lfHeight)>(std::lround(font.lfHeight * deviceScale));
    }
    const LogFont oldFont = dc.SelectFont(font);
    const ColorValue ring = ctx.MapColor(c.style.lineColor, true);
    const ColorValue ink = own ? ctx.MapColor(colours.dataLabelFont.colour & 0xFFFFFF, true) : ring;
    const ColorValue boxFill = ctx.MapColor(own ? colours.dataLabelBackground & 0xFFFFFF : 0xFFFFFF, false);
    const ColorValue oldText = ctx.SetTextColor(ink);
    const int oldMode = dc.SetBkMode(kBkTransparent);
    PenSpec pen = CreateSolidPenForDC(&ctx, ring);
    const PenSpec oldPen = dc.SelectPen(pen);
    BrushSpec hollow;
    hollow.kind = BrushSpec::Hollow;
    const BrushSpec oldBrush = dc.SelectBrush(hollow);
    const int h = ctx.GetLineHeight();
    for (const auto& branch : c.pointLabelValues)
      for (std::size_t k = 0; k < branch.size() && k < c.pointLabelTexts.size(); ++k) {
        const int x = ValueToPixel(c, panel, 0, branch[k][0]), y = ValueToPixel(c, panel, 1, branch[k][1]);
        // The previous label left its box brush selected, which would fill this circle and cover
        // the curve under it.
        dc.SelectBrush(hollow);
        dc.Ellipse({x - 4, y - 4, x + 5, y + 5});
        std::string text = c.pointLabelTexts[k];
        if (c.pointLabelsShowY) {
          char value[350] = {};
          FormatAxisValue(c, value, sizeof value, 1, 1, branch[k][1], 1);
          text += std::string(",") + value;
        }
        // Two pixels for the margins. For a point at (190, 50) with w = 40, h = 12 and a plot
        // ending at x = 200, the box would reach 230, past 198, so it moves to (148, 36)-(188,
        // 48). Overrunning one edge flips it in both directions.
        const int w = ctx.GetTextWidth(text) + 2;
        RectI box{x, y + 5, x + w, y + 5 + h};
        // Left of and above the point when it would leave the plot.
        if (box.right > r[2] - 2 || box.bottom > r[3] - 2) box = {x - w - 2, y - h - 2, x - 2, y - 2};
        dc.SelectBrush(CreateColorBrush(boxFill));
        dc.Rectangle(box);
        ctx.DrawText(text, {box.left + 1, box.top, box.right, box.bottom}, kDtSingleLine | kDtNoPrefix | kDtNoClip);
      }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    dc.SetBkMode(oldMode);
    ctx.SetTextColor(oldText);
    dc.SelectFont(oldFont);
    // Paired with the SetClipRect above, under the same test. Each curve sets up and restores its
    // own state, so nothing carries over to the next.
    if (!ctx.IsMetafile()) ctx.ResetClip();
  }
}

// Takes just the unselected objects marked behindCurves. The selected ones are left to
// DrawObjectsOnTop, so a full picture needs both calls, with the curves drawn in between.
void CAPView::DrawObjectsBehindCurves(CDrawContext& ctx, int plot) { DrawGraphicObjects(ctx, plot, 1); }

void CAPView::DrawObjectsOnTop(CDrawContext& ctx, int plot) { DrawGraphicObjects(ctx, plot, 0); }

}  // namespace orvx
