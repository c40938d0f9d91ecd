/*
 * Draws one shape object at a time: its colours are resolved into the painter, a brush and pen are
 * selected from them, its kind picks the drawing calls, and selection handles come last.
 * Components, editor ranges and the rubber band all reach the same routine through DrawShape,
 * while an auto-macro block is drawn straight from its pin data. A Root object draws another
 * shape's objects by calling that routine again with a combined orientation and a greater depth.
 * The painter is shared along the way, so each level puts back the colours, overrides and
 * placement it changed. Hot spots are noted during drawing if a recorder is set.
 */
#include "desktop/shape_paint/shape_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "circuit/auto_macro_pins.h"
#include "core/profile/fill_table.h"
#include "core/str/str.h"
#include "desktop/gui/draw_support.h"
#include "desktop/gui/line_ends.h"
#include "desktop/gui/view_host.h"
#include "schematic/interaction_mode.h"
#include "schematic/library/component_editor_session.h"
#include "desktop/shape_paint/instrument_painters.h"
#include "schematic/library/shape_geometry.h"

namespace orvx {
namespace {

// Polygons up to this many points are turned in a local array.
constexpr int kLocalPolygonPoints = 49;

// With unit scale the caller's mapping does the zooming, so the value passes unscaled; otherwise 5
// at zoom 1.5 gives 7.5 and rounds to 8.
int Scale(double v, double zoom, bool unitScale) {
  return unitScale ? static_cast<int>(v) : static_cast<int>(std::lround(v * zoom));
}

// The placement of one object: turn first, then offset, then zoom. The offset is in drawing units
// and is therefore zoomed with the point; adding it after the scaling would shift objects at any
// zoom but 1.
struct Geometry {
  unsigned orientation = 0;
  int dx = 0, dy = 0;
  double zoom[2] = {1, 1};
  bool unitScale = true;
  PointI Map(int x, int y) const {
    std::int32_t rx = 0, ry = 0;
    RotateOffset(static_cast<int>(orientation), &rx, &ry, x, y);
    return {Scale(static_cast<double>(rx) + dx, zoom[0], unitScale),
            Scale(static_cast<double>(ry) + dy, zoom[1], unitScale)};
  }
  // The object's rectangle with both corners turned (not normalised).
  RectI Turned(const Rect& r) const {
    // The corners keep their roles, so a line still runs from its first end to its second. Callers
    // that need an ordered rectangle pass the result through Normalise.
    const PointI a = Map(r.left, r.top), b = Map(r.right, r.bottom);
    return {a.x, a.y, b.x, b.y};
  }
  // Offset and scaled, not turned: the rectangle of the animated painters.
  RectI Unturned(const Rect& r) const {
    // The painter primitives turn their points themselves, so a rectangle meant for them must not
    // be turned already.
    return {Scale(static_cast<double>(r.left) + dx, zoom[0], unitScale),
            Scale(static_cast<double>(r.top) + dy, zoom[1], unitScale),
            Scale(static_cast<double>(r.right) + dx, zoom[0], unitScale),
            Scale(static_cast<double>(r.bottom) + dy, zoom[1], unitScale)};
  }
};

RectI Normalise(RectI r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// A polyline does not close itself, so the first corner is repeated at the end. There must be at
// least one corner.
void ClosedOutline(CDC& dc, const PointI* corners, int count) {
  std::vector<PointI> points(corners, corners + count);
  points.push_back(corners[0]);
  dc.Polyline(points.data(), static_cast<int>(points.size()));
}

bool IsPictureFill(std::uint32_t fill) {
  // The two special colours are ruled out before the flag is tested, so that neither is read as a
  // fill effect because of the bits it happens to have.
  return fill != static_cast<std::uint32_t>(kNoColour) && fill != static_cast<std::uint32_t>(kDefaultColour) &&
         (fill & FillEffectFlag) && GetFillPatternKind(fill) == kFillPicture;
}

void DrawPictureInto(ShapePainter& p, std::uint32_t fill, const RectI& rect, unsigned orientation,
                     int pictureRotation, const Geometry& g) {
  const double scale[2] = {g.unitScale ? 1.0 : g.zoom[0], g.unitScale ? 1.0 : g.zoom[1]};
  // The table joins the object's orientation with the picture's own rotation into one, so a
  // picture turns with the component that shows it.
  DrawPictureFill(*p.dc, fill, Normalise(rect), OrientationTable[orientation & 7][pictureRotation & 7], scale);
}

// The scheme counts only when a document is being drawn; a painter that carries a scheme still
// gets the global colour in an editor.
std::uint32_t SchemeComponentColour(const ShapePainter& p, bool useDocument) {
  return useDocument && p.colorScheme ? p.colorScheme->componentColor : kGlobalComponentColour;
}
std::uint32_t SchemeSelectionColour(const ShapePainter& p, bool useDocument) {
  return useDocument && p.colorScheme ? p.colorScheme->selectColor : kGlobalSelectionColour;
}
std::uint32_t SchemeCurrentColour(const ShapePainter& p) {
  return p.colorScheme ? p.colorScheme->currentFont.colour : kGlobalCurrentColour;
}

// The pens and brushes of one object, given back when it is done.
class ObjectTools {
 public:
  explicit ObjectTools(CDC& dc) : dc_(dc) {}
  ~ObjectTools() {
    // Only what was replaced is selected back; an object that kept the caller's pen or brush
    // leaves it untouched.
    if (pen_) dc_.SelectPen(keptPen_);
    if (brush_) dc_.SelectBrush(keptBrush_);
  }
  void Pen(const PenSpec& pen) {
    const PenSpec previous = dc_.SelectPen(pen);
    // Only the first call keeps the previous pen. An object may select a plain pen and then a
    // styled one, and the destructor must return to the caller's pen, not to the plain one between
    // them.
    if (!pen_) keptPen_ = previous;
    pen_ = true;
  }
  void Brush(const BrushSpec& brush) {
    const BrushSpec previous = dc_.SelectBrush(brush);
    if (!brush_) keptBrush_ = previous;
    brush_ = true;
  }

 private:
  CDC& dc_;
  bool pen_ = false, brush_ = false;
  PenSpec keptPen_;
  BrushSpec keptBrush_;
};

// A text object placed without a size takes the extent of its text at
// screen resolution, from its top-left corner (turned a quarter, the
// extent turns with it).
void MeasureEmptyText(CDC& dc, const ShapeObject& o) {
  FontDesc font = o.font;
  font.style &= static_cast<std::uint8_t>(~kFontRotationBits);
  LogFont logFont;
  font.ToLogFont(&logFont);
  const LogFont keptFont = dc.SelectFont(logFont);
  int width = 0, lines = 0;
  // The test includes the end of the text, so a trailing newline opens one more line: "ab\n"
  // counts two lines, "ab\ncd" also two. An empty text would count one.
  for (std::size_t start = 0; start <= o.text.size(); ++lines) {
    const std::size_t end = std::min(o.text.find('\n', start), o.text.size());
    std::string_view line(o.text.data() + start, end - start);
    // The carriage return of a CR LF pair is not part of the visible width.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    width = std::max(width, dc.TextExtentWidth(line));
    start = end + 1;
  }
  const int height = dc.GetTextMetrics().height * lines;
  dc.SelectFont(keptFont);
  const bool turned = (o.textAlign & 1) != 0;
  // The editor's objects are not const; the measured size is kept as the
  // object's rectangle, which hit tests and handles then use.
  Rect& rect = const_cast<ShapeObject&>(o).rect;
  // For a quarter turn the line length runs down the rectangle: a width of 60 and a height of 16
  // give a rectangle 16 wide and 60 high.
  rect.right = rect.left + (turned ? height : width);
  rect.bottom = rect.top + (turned ? width : height);
}

void DrawText(ShapePainter& p, const ShapeObject& o, const Geometry& g, unsigned flags, bool useObjectLine) {
  CDC& dc = *p.dc->dc;
  // True for drawings that scale by the painter's zoom and are not drawn from a document.
  const bool editorZoom = !g.unitScale && !(flags & kDrawUseDocument);
  if (editorZoom && (o.rect.right <= o.rect.left || o.rect.bottom <= o.rect.top)) MeasureEmptyText(dc, o);
  // Turned after the measuring above, which may have changed the object's rectangle.
  const RectI turned = g.Turned(o.rect);
  if (p.mode == kShapeModeOutline) {
    dc.Rectangle(Normalise(turned));
    return;
  }
  // At a zoom other than 1 without the document's scaling the text is
  // written in the shape's own units through a mapping that scales by
  // the zoom, so that its font grows with the drawing. There the text
  // stands in its own rectangle; only a Root's objects are turned and
  // moved to where the Root places them.
  const bool mapped = editorZoom && (g.zoom[0] != 1 || g.zoom[1] != 1) && g.zoom[0] > 0 && g.zoom[1] > 0;
  // Inside the mapping the coordinates must stay unzoomed, or the zoom would be applied twice.
  Geometry own = g;
  if (mapped) own.zoom[0] = own.zoom[1] = 1;
  // The component's orientation and the text's own alignment become a single orientation, from
  // which both the font's turn and the start corner follow.
  const int k = OrientationTable[g.orientation & 7][o.textAlign & 7];
  FontDesc font = o.font;
  font.style &= static_cast<std::uint8_t>(~kFontRotationBits);
  const bool upright = o.textUp != 0;
  RectI r = mapped && !(flags & kDrawRootObjects)
                ? Normalise(RectI{o.rect.left, o.rect.top, o.rect.right, o.rect.bottom})
                : Normalise(own.Turned(o.rect));
  if (k == 1 || k == 7) font.style |= kFontRotated270;
  if (k == 3 || k == 5) font.style |= kFontRotated90;
  if ((k == 2 || k == 6) && !upright) font.style |= kFontRotated180;
  // TextOut reads r.left and r.top as the start of the text. The swaps put the right edge there
  // for a 270 or 180 degree font and the bottom edge for a 90 degree one, so r is no longer an
  // ordered rectangle after this. Text marked to stay upright keeps its left edge at a half turn.
  if (k == 1 || k == 7 || ((k == 2 || k == 6) && !upright)) std::swap(r.left, r.right);
  if (k == 3 || k == 5) std::swap(r.top, r.bottom);
  // The mapping scales the font already.
  if ((flags & kDrawTitleText) && !g.unitScale && !mapped)
    font.height = static_cast<std::int16_t>(std::lround(font.height * g.zoom[1]));
  const MappingState keptMapping = dc.Mapping();
  // The window extent is the resolution divided by the zoom: at 96 units per inch and zoom 2 it is
  // 48 against a viewport of 96, so one drawing unit covers two device units. The mode has to be
  // anisotropic before the extents are set, since the fixed modes do not take them.
  if (mapped) {
    const int resX = std::max(1, dc.DeviceCaps(kCapLogPixelsX));
    const int resY = std::max(1, dc.DeviceCaps(kCapLogPixelsY));
    dc.SetMapMode(kMapAnisotropic);
    dc.SetWindowExt(std::max(1, static_cast<int>(std::lround(resX / g.zoom[0]))),
                    std::max(1, static_cast<int>(std::lround(resY / g.zoom[1]))));
    dc.SetViewportExt(resX, resY);
  }
  LogFont logFont;
  font.ToLogFont(&logFont);
  // Selected after the mapping is in place, so that the font height is taken in the mapped units.
  const LogFont keptFont = dc.SelectFont(logFont);
  const int bk = dc.SetBkMode(kBkTransparent);
  ColorValue keptColour = 0;
  // A default or absent line colour, or an object whose own line colour does not apply, leaves the
  // context's current text colour in use.
  const bool coloured = useObjectLine && o.bColor != kDefaultColour && o.bColor != kNoColour;
  if (coloured) keptColour = dc.SetTextColor(static_cast<ColorValue>(o.bColor));
  dc.TextOut(r.left, r.top, p.textFor ? p.textFor(p.titleContext, o.text) : o.text);
  if (coloured) dc.SetTextColor(keptColour);
  dc.SetBkMode(bk);
  dc.SelectFont(keptFont);
  if (mapped) {
    // The mode goes back before the extents, so that a scaling mode ends up with the extents it
    // had.
    dc.SetMapMode(keptMapping.mode);
    dc.SetWindowExt(keptMapping.windowExtX, keptMapping.windowExtY);
    dc.SetViewportExt(keptMapping.viewportExtX, keptMapping.viewportExtY);
  }
}

void DrawArcObject(ShapePainter& p, const ShapeObject& o, const Geometry& g) {
  const RectI r = Normalise(g.Turned(o.rect));
  PointI from = g.Map(o.arcStart.x, o.arcStart.y), to = g.Map(o.arcEnd.x, o.arcEnd.y);
  // A mirror reverses the sense of turning: the mirrored arc runs from
  // the (turned) end to the start.
  if (g.orientation & 4) std::swap(from, to);
  p.dc->dc->Arc(r, from.x, from.y, to.x, to.y);
}

void DrawRoot(ShapePainter& p, const ShapeObject& o, unsigned orientation, int dx, int dy, unsigned flags,
              int depth);

void DrawShapeAt(ShapePainter& p, const ShapeObject& o, unsigned orientation, int dx, int dy, unsigned flags,
                 int depth);

// Null means that nothing is recorded. The vector belongs to the caller and must live until the
// recorder is set to null or to another one.
std::vector<HotSpot>* g_hotSpots = nullptr;

}  // namespace

void SetHotSpotRecorder(std::vector<HotSpot>* recorder) { g_hotSpots = recorder; }
void RecordHotSpot(const RectI& rect, int tag) {
  if (g_hotSpots) g_hotSpots->push_back({rect, tag});
}

int HandleHalfSize(double zoomX, bool primary) {
  // Zoom 0.5 gives 1 and is raised to 2, zoom 1.5 gives 3, and zoom 4 gives 8 and is cut to 3. A
  // primary handle thus has a half size of 4 or 5.
  const int half = std::clamp(static_cast<int>(2 * zoomX), 2, 3);
  return primary ? half + 2 : half;
}

void DrawSelectionHandles(CDrawContext& ctx, const RectI& given, int kind, const PointI* arcPoints, bool primary,
                          double zoomX, std::uint32_t colour) {
  CDC& dc = *ctx.dc;
  const int h = HandleHalfSize(zoomX, primary);
  ScopedPen pen(dc, NullPen());
  ScopedBrush brush(dc, SolidBrushOf(primary ? 0x404040 : colour));
  const auto square = [&](int x, int y) { dc.Rectangle({x - h, y - h, x + h, y + h}); };
  const RectI& r = given;
  // A line has handles at its two ends alone. They sit at the corners as given, so the rectangle
  // must not be normalised for these kinds.
  if (kind == kKindLine || kind == kKindCurrent) {
    square(r.left, r.top);
    square(r.right, r.bottom);
    return;
  }
  const int mx = r.left + (r.right - r.left) / 2, my = r.top + (r.bottom - r.top) / 2;
  square(r.left, r.top);
  square(r.right, r.top);
  square(r.right, r.bottom);
  square(r.left, r.bottom);
  // Text stops at the four corners; the other kinds go on to the middles of the sides.
  if (kind == kKindText) return;
  if (kind == kKindArc && arcPoints)
    for (int i = 0; i < 2; ++i) {
      // The rings marking an arc's start and end are one unit larger than the squares, so they
      // stay visible where a square lies on the same point.
      const int radius = h + 1;
      ScopedBrush hollow(dc, HollowBrush());
      ScopedPen ring(dc, SolidPenOf(colour));
      dc.Ellipse({arcPoints[i].x - radius, arcPoints[i].y - radius, arcPoints[i].x + radius, arcPoints[i].y + radius});
    }
  square(mx, r.top);
  square(r.right, my);
  square(mx, r.bottom);
  square(r.left, my);
}

// Draws the lead from the pin to the block's edge, with a circle and a wedge as the style asks.
// The block and the pin are in the shape's own frame, and each computed point is mapped only at
// the end, so the marks turn and mirror with the component.
void DrawBlockPin(ShapePainter& p, const RectI& block, const BlockPin& pin, bool firstSide, bool vertical, int dx,
                  int dy, unsigned orientation, const double zoom[2], bool unitScale) {
  if (pin.style == kPinStyleNone) return;
  Geometry g{orientation, dx, dy, {zoom[0], zoom[1]}, unitScale};
  // The style is a pair of bits, 2 for the circle and 1 for the wedge, so both can appear on one
  // pin. The plain line style is excluded by its value, whatever bits it has.
  const bool bubble = (pin.style & 2) != 0 && pin.style != kPinStyleLine;
  const bool clock = (pin.style & 1) != 0 && pin.style != kPinStyleLine;
  // The edge the pin meets, in the shape's frame, and the outward sense.
  int ix, iy, out;
  if (vertical) {  // pins on the top and bottom edges
    ix = pin.x;
    // The edge is found by minimum and maximum because the block's rectangle may have its corners
    // exchanged.
    iy = firstSide ? std::min(block.top, block.bottom) : std::max(block.top, block.bottom);
    out = firstSide ? -1 : 1;
  } else {
    iy = pin.y;
    ix = firstSide ? std::min(block.left, block.right) : std::max(block.left, block.right);
    out = firstSide ? -1 : 1;
  }
  // The lead ends 8 units before the edge where a circle takes up the space. With a right edge at
  // 40 it stops at 48 and the circle spans 41 to 49; with a left edge at 0 it stops at -8 and the
  // circle spans -8 to 0.
  const int ex = vertical ? ix : ix + (bubble ? 8 * out : 0);
  const int ey = vertical ? iy + (bubble ? 8 * out : 0) : iy;
  const PointI a = g.Map(pin.x, pin.y), b = g.Map(ex, ey);
  CDC& dc = *p.dc->dc;
  dc.MoveTo(a.x, a.y);
  dc.LineTo(b.x, b.y);
  if (bubble) {
    // An 8 by 8 circle outside the edge, touching it (a unit further out
    // on the second side).
    const int near = out < 0 ? -8 : 1, far = out < 0 ? 0 : 9;
    const RectI circle = vertical ? RectI{ix - 4, iy + near, ix + 4, iy + far}
                                  : RectI{ix + near, iy - 4, ix + far, iy + 4};
    const PointI c1 = g.Map(circle.left, circle.top), c2 = g.Map(circle.right, circle.bottom);
    ScopedBrush hollow(dc, HollowBrush());
    dc.Ellipse(Normalise({c1.x, c1.y, c2.x, c2.y}));
  }
  if (clock) {
    // The wedge stands on the edge with a base of 8 units and its tip 8 units inside the block. It
    // is left open because the edge itself closes it.
    const int in = -out;
    PointI w[3];
    if (vertical) {
      w[0] = g.Map(ix - 4, iy);
      w[1] = g.Map(ix, iy + 8 * in);
      w[2] = g.Map(ix + 4, iy);
    } else {
      w[0] = g.Map(ix, iy - 4);
      w[1] = g.Map(ix + 8 * in, iy);
      w[2] = g.Map(ix, iy + 4);
    }
    dc.MoveTo(w[0].x, w[0].y);
    dc.LineTo(w[1].x, w[1].y);
    dc.LineTo(w[2].x, w[2].y);
  }
}

// Maps the points and draws them as a line or a filled polygon with the tools the caller selected.
// The fill value here only chooses between picture, outline and polygon.
void DrawPolyObject(ShapePainter& p, const ShapeObject& o, std::uint32_t fill, unsigned orientation, unsigned flags,
                    int dx, int dy) {
  const Geometry g{orientation, dx, dy, {p.zoomX, p.zoomY}, (flags & kDrawUnitScale) != 0};
  const int count = o.PointCount();
  if (count <= 0) return;
  const bool closed = o.kind == kKindPolyClosed;
  // A closed figure repeats its first point. That point counts towards the limit, so a closed
  // polygon of 49 points has a total of 50 and goes to the vector.
  const int total = count + (closed ? 1 : 0);
  PointI local[kLocalPolygonPoints + 1];
  std::vector<PointI> large;
  PointI* points = local;
  if (total > kLocalPolygonPoints) {
    try {
      large.resize(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
      return;  // nothing is drawn when the array cannot be had
    }
    points = large.data();
  }
  for (int i = 0; i < count; ++i) points[i] = g.Map(o.points[i].x, o.points[i].y);
  if (closed) points[count] = points[0];
  CDC& dc = *p.dc->dc;
  if (closed && IsPictureFill(fill) && p.mode != kShapeModeRubberBand) {
    int minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
    for (int i = 1; i < count; ++i) {
      minX = std::min(minX, points[i].x);
      maxX = std::max(maxX, points[i].x);
      minY = std::min(minY, points[i].y);
      maxY = std::max(maxY, points[i].y);
    }
    // The picture fills the polygon only, not its bounding box.
    dc.IntersectClipPolygon(points, count);
    DrawPictureInto(p, fill, {minX, minY, maxX, maxY}, orientation, o.pictureRotation, g);
    // The clip is lifted before the outline, which would otherwise lose the part of the pen's
    // width that lies outside the polygon.
    dc.SelectClipRect(nullptr);
    dc.Polyline(points, total);
    return;
  }
  // Polygon would fill the figure with whatever brush is selected, so open figures and those
  // without a fill are drawn as lines.
  if (!closed || fill == static_cast<std::uint32_t>(kNoColour))
    dc.Polyline(points, total);
  else
    dc.Polygon(points, total);
}

// Draws the outline in XOR mode, so a second call with the same arguments takes it off again. The
// clip area, raster mode and pen are set for this call and undone at its end.
void DrawRubberBand(CDrawContext& ctx, const Rect& target, int kind, const ShapePoint* arcPoints, double zoomX,
                    double zoomY, const RectI& area) {
  if (!ctx.dc) return;
  CDC& dc = *ctx.dc;
  dc.IntersectClipRect(area);
  const int rop = dc.SetROP2(kRop2XorPen);
  {
    // White XOR'ed over the drawing; an object whose line is the default
    // keeps the pen selected here.
    ScopedPen pen(dc, SolidPenOf(kWhite));
    if (kind == 0) {
      const auto x = [&](int v) { return static_cast<int>(std::lround(v * zoomX)); };
      const auto y = [&](int v) { return static_cast<int>(std::lround(v * zoomY)); };
      const PointI c[4] = {{x(target.left), y(target.top)},
                           {x(target.right), y(target.top)},
                           {x(target.right), y(target.bottom)},
                           {x(target.left), y(target.bottom)}};
      // Each line leaves out its last point and the next one starts there, so a corner is struck
      // once. Under XOR a point struck twice would disappear.
      for (int i = 0; i < 4; ++i) {
        dc.MoveTo(c[i].x, c[i].y);
        dc.LineTo(c[(i + 1) % 4].x, c[(i + 1) % 4].y);
      }
    } else {
      ShapeObject band(static_cast<std::int16_t>(kind));
      band.rect = target;
      band.bColor = kDefaultColour;
      // Without a fill the band shows its outline only and the drawing beneath stays visible.
      band.fColor = kNoColour;
      if (kind == kKindArc && arcPoints) {
        band.arcStart = arcPoints[0];
        band.arcEnd = arcPoints[1];
      }
      ShapePainter painter;
      InitShapePainter(&painter, &ctx, kShapeModeRubberBand);
      painter.zoomX = zoomX;
      painter.zoomY = zoomY;
      // Handles are drawn for a selected painter only, so the band has to count as selected.
      painter.selected = 1;
      DrawShape(painter, band, 0, 0, 0, kDrawObject | kDrawHandles);
    }
  }
  dc.SetROP2(rop);
  dc.SelectClipRect(nullptr);
}

// Draws the block's box and pin leads with the pen in use. The default brush is selected only if
// one is given and the fill is default or none; in all other cases the brush already in the
// context fills the box.
void DrawAutoMacroBlock(CDrawContext& ctx, const ComponentItem& item, unsigned mode, std::uint32_t fill,
                        const BrushSpec* defaultFill) {
  const AutoMacroPinBlock* block = item.autoMacroPins;
  if (!block || !ctx.dc) return;
  CDC& dc = *ctx.dc;
  const bool useDefault = (mode == kShapeModeNormal || mode == kShapeModeRubberBand) && defaultFill &&
                          (fill == static_cast<std::uint32_t>(kDefaultColour) ||
                           fill == static_cast<std::uint32_t>(kNoColour));
  BrushSpec kept;
  if (useDefault) kept = dc.SelectBrush(*defaultFill);
  const Rect box = GetAutoMacroRect(&item);
  // Rectangle leaves out its right and bottom edges, so a box from 0 to 40 is passed as 0 to 41 to
  // have its border on 40.
  dc.Rectangle({box.left, box.top, box.right + 1, box.bottom + 1});
  for (int i = 0; i < block->pinCount; ++i) {
    GridPoint a, b;
    // A pin for which no lead is found is skipped and the others are still drawn.
    if (!GetAutoMacroPinLead(block, i, &a, &b)) continue;
    std::int32_t ax, ay, bx, by;
    RotateOffset(item.rotation, &ax, &ay, a.x, a.y);
    RotateOffset(item.rotation, &bx, &by, b.x, b.y);
    // The lead is turned about the item's origin and then moved to the item's place. The sum is
    // taken in 64 bits and limited to the 32-bit range, so an item near the limit cannot wrap to
    // the opposite side.
    dc.MoveTo(SaturateToInt32(static_cast<std::int64_t>(item.x) + ax),
              SaturateToInt32(static_cast<std::int64_t>(item.y) + ay));
    dc.LineTo(SaturateToInt32(static_cast<std::int64_t>(item.x) + bx),
              SaturateToInt32(static_cast<std::int64_t>(item.y) + by));
  }
  if (useDefault) dc.SelectBrush(kept);
}

namespace {

// Roots nested deeper than this are taken for a cycle and not drawn.
constexpr int kMaxRootDepth = 12;

// Resolves and draws one object in four steps: which colours apply, brush and pen, the drawing
// itself, the handles. Fill and line colour are put back on each way out, since the next object
// starts from the caller's values. Orientation and offset stay as set here, and DrawRoot and
// DrawShape reset them after their objects.
void DrawShapeAt(ShapePainter& p, const ShapeObject& o, unsigned orientation, int dx, int dy, unsigned flags,
                 int depth) {
  CDC& dc = *p.dc->dc;
  p.orientation = orientation;
  p.offsetX = dx;
  p.offsetY = dy;
  const std::uint32_t keptFill = p.fillColor, keptLine = p.lineColor;
  const bool useDocument = (flags & kDrawUseDocument) && p.document;
  const bool blockSelect = ViewHost().BlockSelect();
  // Plain drawing takes the object's own colours. The rubber band, outlines and a selected object
  // of a document outside block selection leave the painter's colours in force, unless a kind
  // below decides otherwise.
  const bool plain = p.mode != kShapeModeRubberBand && p.mode != kShapeModeOutline &&
                     !(p.selected && !blockSelect && useDocument);
  const int kind = o.kind;
  // Inside a Root that sets a colour the objects do not use theirs: the override is a mere switch,
  // and the colour is the one the Root left in the painter. Current arrows keep both their
  // colours, meters their line colour.
  bool useObjectLine = plain && !(p.overrideLine && kind != kKindCurrent && kind != kKindAnimatedMeter);
  bool useObjectFill = plain && !(p.overrideFill && kind != kKindCurrent);
  const std::uint32_t none = static_cast<std::uint32_t>(kNoColour), deflt = static_cast<std::uint32_t>(kDefaultColour);
  if (p.mode == kShapeModeRubberBand) p.fillColor = p.lineColor = kWhite;
  std::uint32_t objectLine = static_cast<std::uint32_t>(o.bColor), objectFill = static_cast<std::uint32_t>(o.fColor);
  if (objectLine == none) p.lineColor = none;

  // A fillable object has a brush selected for it, an animated one also needs its unturned
  // rectangle, and a simple pen is the plain one used when neither weight nor pattern is set.
  bool fillable = false, animated = false, simplePen = true;
  std::uint32_t defaultFill = SchemeComponentColour(p, useDocument), defaultLine = defaultFill;
  bool nothing = false;
  switch (kind) {
    case kKindLine:
    case kKindArc:
    case kKindPolyOpen:
      // With no line these kinds have nothing to show, so the routine returns early and draws no
      // handles either.
      if (p.lineColor == none) nothing = true;
      break;
    case kKindRectangle:
    case kKindDiamond:
      fillable = true;
      if (objectFill == none) {
        // A rectangle or diamond without a fill is drawn as an outline and needs no brush. The
        // ellipse and block below stay fillable, because their device calls always fill and need
        // the hollow brush instead.
        fillable = false;
        useObjectFill = false;
        p.fillColor = none;
      }
      if (objectLine == none) {
        p.lineColor = none;
        useObjectLine = true;
      }
      break;
    case kKindEllipse:
    case kKindBlock:
      fillable = true;
      if (objectFill == none) {
        useObjectFill = true;
        p.fillColor = none;
      }
      if (objectLine == none) {
        p.lineColor = none;
        useObjectLine = true;
      }
      break;
    case kKindPolyClosed:
      fillable = true;
      if (objectFill == none) {
        useObjectFill = true;
        p.fillColor = none;
      }
      break;
    case kKindPicture:
      if (objectFill == none) {
        useObjectFill = false;
        p.fillColor = none;
      }
      break;
    case kKindText:
      simplePen = false;
      break;
    case kKindSevenSegment:
      animated = true;
      if (objectFill == none) {
        useObjectFill = true;
        p.fillColor = none;
      }
      defaultLine = kLitRed;
      break;
    case kKindAnimatedMeter:
    case kKindAnimatedTrafficLight:
      animated = fillable = true;
      if (objectFill == none) {
        useObjectFill = true;
        p.fillColor = none;
      }
      break;
    case kKindAnimatedAnalogBar:
    case kKindSwitch:
      animated = fillable = true;
      break;
    case kKindAnimatedAnalogLed:
    case kKindAnimatedAnalogLedCircle:
    case kKindAnimatedRelay:
    case kKindAnimatedSpstSwitch:
    case kKindAnimatedSpdtSwitch:
    case kKindAnimatedDpstSwitch:
      animated = true;
      break;
    case kKindAnimatedMotor:
      animated = true;
      useObjectFill = false;
      break;
    case kKindCurrent:
      // The arrow's default colours come from the current colour of the scheme, not from the
      // component colour used by the other kinds.
      fillable = true;
      if (objectLine == deflt) defaultLine = SchemeCurrentColour(p);
      if (objectFill == deflt) defaultFill = SchemeCurrentColour(p);
      if (plain) useObjectLine = useObjectFill = true;
      break;
    case kKindRoot:
      fillable = true;
      break;
    default:
      break;
  }
  if (nothing) {
    p.fillColor = keptFill;
    p.lineColor = keptLine;
    return;
  }
  const Geometry g{orientation, dx, dy, {p.zoomX, p.zoomY}, (flags & kDrawUnitScale) != 0};
  RectI drawRect{}, animRect{};
  // A Root is placed by its origin, so its rectangles stay zero.
  if (kind != kKindRoot) {
    drawRect = g.Turned(o.rect);
    if (animated) animRect = g.Unturned(o.rect);
  }
  // Lives until the routine ends, so the handles are drawn before the caller's pen and brush
  // return. They select their own tools and give these back first.
  ObjectTools tools(dc);
  int penWidth = 1;
  // With the handle flag alone no colour is resolved and no tool selected.
  if (flags & kDrawObject) {
    p.bodyColor = useDocument && p.colorScheme ? p.colorScheme->background : kGlobalBodyColour;
    // Under colour mapping the body shows the mapped background only if backgrounds are printed,
    // and white otherwise.
    if (useDocument && p.dc->colorMapping)
      p.bodyColor = ViewHost().PrintBackground() ? p.dc->MapColor(p.bodyColor, false) : kWhite;
    // Fill and line colours.
    bool brushStep = true;
    if (p.mode == kShapeModeRubberBand && (objectFill & FillEffectFlag) && objectFill != none &&
        objectFill != deflt) {
      // the current (white) fill goes straight to the brush
    } else if (p.mode == kShapeModeRubberBand || p.mode == kShapeModeOutline) {
      // Here a brush is selected only for kinds whose absent fill forced the switch on, which
      // gives them the hollow brush.
      brushStep = useObjectFill;
    } else if (p.selected) {
      // A selected object takes the global selection colour in an editor. In a document, block
      // selection leaves it its own colours, and otherwise the scheme's selection colour applies.
      // An absent colour stays absent in all of these.
      if (useObjectFill)
        p.fillColor = objectFill == none ? none
                      : !useDocument     ? kGlobalSelectionColour
                      : blockSelect      ? objectFill
                                         : SchemeSelectionColour(p, true);
      if (useObjectLine)
        p.lineColor = objectLine == none ? none
                      : !useDocument     ? kGlobalSelectionColour
                      : blockSelect      ? objectLine
                                         : SchemeSelectionColour(p, true);
    } else {
      if (useObjectLine) p.lineColor = objectLine;
      if (useObjectFill) p.fillColor = objectFill;
    }
    // In a document the default fill is left unresolved, and the brush step then passes it over,
    // so the object is filled with the brush the caller selected.
    if ((!useDocument || kind == kKindCurrent) && p.fillColor == deflt) p.fillColor = defaultFill;
    // Brush.
    if (brushStep && p.fillColor != deflt && fillable) {
      // A picture is drawn separately by the kinds below; the hollow brush keeps the outline call
      // from painting over it.
      if (p.fillColor == none || IsPictureFill(p.fillColor)) {
        tools.Brush(HollowBrush());
      } else if (p.fillColor & FillEffectFlag) {
        BrushSpec brush{BrushSpec::Solid, p.fillColor, -1};
        if (CreatePatternFillBrush(&brush, static_cast<int>(p.fillColor & ~FillEffectFlag))) {
          // The pattern is aligned to the object's top left corner in device units, modulo its 8
          // by 8 cell: a corner at (21, 10) gives the origin (5, 2). The pattern so keeps its
          // place within the object when that moves.
          int x = std::min(drawRect.left, drawRect.right), y = std::min(drawRect.top, drawRect.bottom);
          dc.LPtoDP(&x, &y);
          p.dc->PreparePatternBrush(p.fillColor, &brush, x % 8, y % 8);
          tools.Brush(brush);
        }
      } else if (!p.dc->colorMapping) {
        tools.Brush(SolidBrushOf(p.fillColor));
      }
    }
    // Pen.
    const bool styled = p.lineColor != none && ((o.weight != kDefaultLineWeight && p.widthOverride == 255) ||
                                                (o.pattern != kDefaultLinePattern && p.patternOverride == 255));
    const int weight = p.widthOverride != 255 ? static_cast<int>(p.widthOverride)
                       : o.weight != kDefaultLineWeight ? o.weight
                                                        : 0;
    // A weight of 3 at zoom 1.5 gives 4.5 and becomes 5; at zoom 0.1 it would round to 0 and is
    // held at 1.
    penWidth = weight > 0 ? std::max(1, Scale(weight, p.zoomX, g.unitScale)) : 1;
    if (useObjectLine && (p.widthOverride == 255 || p.patternOverride == 255)) {
      if ((!useDocument || kind == kKindCurrent) && p.lineColor == deflt) p.lineColor = defaultLine;
      if (p.lineColor == deflt) p.lineColor = defaultLine;
      if (simplePen && !styled) {
        if (p.lineColor == none)
          tools.Pen(NullPen());
        else if (!p.dc->colorMapping)
          tools.Pen(kind == kKindEllipse ? CreateStylePen(p.dc, 0, 1, p.lineColor, kSolidPenForContextStyle)
                                         : SolidPenOf(p.lineColor));
      }
    }
    // Resolves the default also for objects that did not take their own line colour, since the
    // styled pen and the line ends below need a real colour.
    if (p.lineColor == deflt) p.lineColor = defaultLine;
    if (styled) {
      const int pattern = p.patternOverride != 255 ? static_cast<int>(p.patternOverride)
                          : o.pattern == kDefaultLinePattern ? 0
                                                             : o.pattern;
      // Outlines are drawn solid whatever the pattern, and the rubber band stays white so that its
      // XOR works evenly.
      tools.Pen(CreateStylePen(p.dc, p.mode == kShapeModeOutline ? 0 : pattern, penWidth,
                               p.mode == kShapeModeRubberBand ? kWhite : p.lineColor, kSolidPenForContextStyle));
    }
  }
  p.penWidth = penWidth;
  const bool mode2 = p.mode == kShapeModeRubberBand;
  if (flags & kDrawObject) switch (kind) {
      case kKindLine: {
        RecordHotSpot({drawRect.left, drawRect.top, drawRect.right, drawRect.bottom}, 0);
        dc.MoveTo(drawRect.left, drawRect.top);
        dc.LineTo(drawRect.right, drawRect.bottom);
        // The lowest four bits hold the mark at the line's start and the highest four the one at
        // its end, for which the points are passed in reverse. The size grows with the pen: width
        // 1 gives 4, width 4 gives 6.
        if (o.lineEnds & 0xf00f) {
          ScopedBrush ends(dc, SolidBrushOf(p.lineColor));
          const int size = (penWidth + 8) / 2;
          const PointI a{drawRect.left, drawRect.top}, b{drawRect.right, drawRect.bottom};
          if (o.lineEnds & 0x000f) DrawLineEnd(*p.dc, a, b, o.lineEnds & 0x000f, size, 0);
          if (o.lineEnds & 0xf000) DrawLineEnd(*p.dc, b, a, o.lineEnds & 0xf000, size, 0);
        }
        break;
      }
      case kKindRectangle: {
        RecordHotSpot({drawRect.left, drawRect.top, drawRect.right, drawRect.bottom}, 1);
        // Drawn as a polygon because the turned corners may be exchanged, and because Rectangle
        // would leave out the right and bottom edges.
        const PointI c[4] = {{drawRect.left, drawRect.top},
                             {drawRect.right, drawRect.top},
                             {drawRect.right, drawRect.bottom},
                             {drawRect.left, drawRect.bottom}};
        // Both fills are tested: the object may have none itself, or the one inherited from a Root
        // may be none.
        if (objectFill != none && p.fillColor != none) {
          if (IsPictureFill(p.fillColor) && !mode2) {
            DrawPictureInto(p, p.fillColor, drawRect, orientation, o.pictureRotation, g);
            if (p.lineColor != none) ClosedOutline(dc, c, 4);
          } else {
            PointI closed[5] = {c[0], c[1], c[2], c[3], c[0]};
            dc.Polygon(closed, 5);
          }
        } else if (p.lineColor != none) {
          ClosedOutline(dc, c, 4);
        }
        break;
      }
      case kKindDiamond: {
        // The midpoint works for exchanged corners too: 40 and 10 give 25.
        const auto mid = [](int a, int b) { return a + (b - a) / 2; };
        const PointI c[4] = {{mid(drawRect.left, drawRect.right), drawRect.top},
                             {drawRect.right, mid(drawRect.top, drawRect.bottom)},
                             {mid(drawRect.left, drawRect.right), drawRect.bottom},
                             {drawRect.left, mid(drawRect.top, drawRect.bottom)}};
        if (IsPictureFill(p.fillColor) && !mode2) {
          dc.IntersectClipPolygon(c, 4);
          DrawPictureInto(p, p.fillColor, drawRect, orientation, o.pictureRotation, g);
          dc.SelectClipRect(nullptr);
          ClosedOutline(dc, c, 4);
        } else if (objectFill == none) {
          ClosedOutline(dc, c, 4);
        } else {
          PointI closed[5] = {c[0], c[1], c[2], c[3], c[0]};
          dc.Polygon(closed, 5);
        }
        break;
      }
      case kKindEllipse:
        if (IsPictureFill(p.fillColor) && !mode2) {
          // The picture is clipped to the ellipse and drawn first. The Ellipse call after it then
          // adds just the border, the brush being hollow for a picture fill.
          dc.SelectClipEllipse(Normalise(drawRect), nullptr);
          DrawPictureInto(p, p.fillColor, drawRect, orientation, o.pictureRotation, g);
          dc.SelectClipRect(nullptr);
        }
        dc.Ellipse(Normalise(drawRect));
        break;
      case kKindPicture: {
        // The object's own fill is used here, so a Root's fill override does not replace the
        // picture.
        if (IsPictureFill(objectFill) && !mode2)
          DrawPictureInto(p, objectFill, drawRect, orientation, o.pictureRotation, g);
        if (p.lineColor != none || mode2) {
          const PointI c[4] = {{drawRect.left, drawRect.top},
                               {drawRect.right, drawRect.top},
                               {drawRect.right, drawRect.bottom},
                               {drawRect.left, drawRect.bottom}};
          ClosedOutline(dc, c, 4);
        }
        break;
      }
      case kKindArc:
        DrawArcObject(p, o, g);
        break;
      case kKindPolyOpen:
      case kKindPolyClosed:
        // In the rubber band the default stands in for the fill, so a closed polygon goes through
        // Polygon with the brush selected above.
        DrawPolyObject(p, o, mode2 ? deflt : p.fillColor, orientation, flags, dx, dy);
        break;
      case kKindBlock: {
        if (IsPictureFill(p.fillColor) && !mode2)
          DrawPictureInto(p, p.fillColor, drawRect, orientation, o.pictureRotation, g);
        dc.Rectangle(Normalise(drawRect));
        RecordHotSpot({drawRect.left, drawRect.top, drawRect.right, drawRect.bottom}, 1);
        // The first half of the pins belongs to the top or left edge and the second to the bottom
        // or right. Pins are drawn in pairs of halves, so a count of 5 gives a half of 2 and draws
        // pins 0 to 3.
        const int count = o.PinCount(), half = count / 2;
        // Decided on the unturned rectangle: a block wider than high has its pins on top and
        // bottom. DrawBlockPin turns the result, so testing the turned rectangle would change the
        // edges with the orientation.
        const bool vertical = std::abs(o.rect.right - o.rect.left) > std::abs(o.rect.bottom - o.rect.top);
        const RectI block{o.rect.left, o.rect.top, o.rect.right, o.rect.bottom};
        const double zoom[2] = {p.zoomX, p.zoomY};
        for (int i = 0; i < 2 * half; ++i) {
          DrawBlockPin(p, block, o.pins[i], i < half, vertical, dx, dy, orientation, zoom, g.unitScale);
          const PointI pin = g.Map(o.pins[i].x, o.pins[i].y);
          RecordHotSpot({pin.x, pin.y, pin.x, pin.y}, 2);
        }
        break;
      }
      case kKindText:
        if (!o.text.empty()) DrawText(p, o, g, flags, useObjectLine);
        break;
      case kKindRoot:
        DrawRoot(p, o, orientation, dx, dy, flags, depth);
        break;
      default:
        // The current arrow and kKindLed are not animated, so their unturned rectangle arrives as
        // zeros and the drawing rectangle is the one that counts.
        if (animated || kind == kKindCurrent || kind == kKindLed)
          DrawInstrument(p, kind, animRect, drawRect, flags, defaultFill);
        break;
    }
  // Handles.
  if ((flags & kDrawHandles) && p.selected) {
    RectI handles = drawRect;
    if (kind == kKindBlock && !(flags & kDrawObject)) handles = g.Unturned(o.rect);
    if (kind == kKindRoot) {
      // A Root without a shape has its handles gathered around its origin; with one, they surround
      // the bounds of that shape.
      const PointI origin = g.Map(o.rootOrigin.x, o.rootOrigin.y);
      handles = {origin.x, origin.y, origin.x, origin.y};
      if (o.rootShape) {
        const Rect& b = o.rootShape->Bounds();
        handles = Normalise(g.Turned(b));
      }
      handles.right -= 1;
      handles.bottom -= 1;
    }
    // A line from (0, 40) to (60, 0) would be normalised to (0, 0) and (60, 40), which puts both
    // handles off the line.
    if (kind != kKindLine && kind != kKindCurrent) handles = Normalise(handles);
    PointI arcPoints[2] = {g.Map(o.arcStart.x, o.arcStart.y), g.Map(o.arcEnd.x, o.arcEnd.y)};
    DrawSelectionHandles(*p.dc, handles, kind, kind == kKindArc ? arcPoints : nullptr, (flags & kDrawPrimary) != 0,
                         p.zoomX, SchemeSelectionColour(p, useDocument));
  }
  p.fillColor = keptFill;
  p.lineColor = keptLine;
}

// Draws the objects of the referenced shape as part of this one. The Root's own settings become
// overrides for them, and all painter fields changed here are put back at the end.
void DrawRoot(ShapePainter& p, const ShapeObject& o, unsigned orientation, int dx, int dy, unsigned flags,
              int depth) {
  const bool useDocument = (flags & kDrawUseDocument) && p.document;
  // Without a document a Root is drawn only when the zoom is applied here, not with unit scale.
  // Depths 0 to 11 are drawn, which ends a shape that contains itself.
  if (!(useDocument || !(flags & kDrawUnitScale)) || !o.rootShape || depth >= kMaxRootDepth) return;
  const std::uint32_t keptLineOverride = p.overrideLine, keptFillOverride = p.overrideFill;
  const std::uint32_t keptWidth = p.widthOverride, keptPattern = p.patternOverride;
  // The value 1 only marks the override; the Root's colour is already in the painter, resolved
  // before this call. Weight and pattern are carried in the override itself, so a nested Root with
  // its own weight replaces the outer one.
  if (o.bColor != kDefaultColour) p.overrideLine = 1;
  if (o.fColor != kDefaultColour) p.overrideFill = 1;
  if (o.weight != kDefaultLineWeight) p.widthOverride = o.weight;
  if (o.pattern != kDefaultLinePattern) p.patternOverride = o.pattern;
  std::int32_t ox = 0, oy = 0;
  // The origin lies in the outer shape's frame and turns with the outer orientation, while the
  // objects inside take the joined one. Using the joined one here would move the whole inner
  // shape.
  RotateOffset(static_cast<int>(orientation), &ox, &oy, o.rootOrigin.x, o.rootOrigin.y);
  const unsigned inner = static_cast<unsigned>(OrientationTable[orientation & 7][o.rootRotation & 7]);
  // The inner objects get no handles, as the Root draws one set for all of them. The added flag
  // makes their texts follow the Root's placement in DrawText.
  const unsigned innerFlags = (flags & ~kDrawHandles) | kDrawRootObjects;
  if (useDocument) {
    for (const ShapeObject& child : o.rootShape->objects)
      DrawShapeAt(p, child, inner, ox + dx, oy + dy, innerFlags, depth + 1);
  } else {
    const unsigned rangeFlags = innerFlags | (p.selected ? kDrawAllSelected : 0);
    const ShapeDef& shape = *o.rootShape;
    for (const ShapeObject& child : shape.objects) {
      // The Root's selection decides for its objects; their own selection marks are not looked at.
      const bool selected = (rangeFlags & kDrawAllSelected) || (!(rangeFlags & kDrawIgnoreSelected) && o.Selected());
      if ((rangeFlags & kDrawSkipSelected) && selected) continue;
      const std::uint32_t kept = p.selected;
      p.selected = selected ? 1 : 0;
      DrawShapeAt(p, child, inner, ox + dx, oy + dy, rangeFlags & ~kDrawPrimary, depth + 1);
      p.selected = kept;
    }
  }
  p.overrideLine = keptLineOverride;
  p.overrideFill = keptFillOverride;
  p.widthOverride = keptWidth;
  p.patternOverride = keptPattern;
  // The inner objects left their own placement in the painter, and the Root's is needed again by
  // what follows.
  p.orientation = orientation;
  p.offsetX = dx;
  p.offsetY = dy;
}

}  // namespace

// The entry for a single object, at depth 0. Nothing is drawn without a device, and only the low
// three bits of the orientation count.
void DrawShape(ShapePainter& painter, const ShapeObject& object, unsigned orientation, int dx, int dy,
               unsigned flags) {
  if (!painter.dc || !painter.dc->dc) return;
  DrawShapeAt(painter, object, orientation & 7, dx, dy, flags, 0);
  painter.orientation = orientation & 7;
  painter.offsetX = dx;
  painter.offsetY = dy;
}

// Gives 1 if the item was drawn and 0 if its shape is missing, of another class or empty, so that
// the caller can tell the two apart. The painter keeps pointing to the item afterwards.
int DrawComponentShape(ShapePainter& painter, ComponentItem& item) {
  painter.item = &item;
  const ComponentShape* shape = GetShape(&item);
  // The name alone is not enough: an item without pin data goes on to the ordinary path.
  if (shape && str_equal_nocase(shape->name.c_str(), kAutoMacroShapeName) && item.autoMacroPins) {
    DrawAutoMacroBlock(*painter.dc, item, painter.mode, static_cast<std::uint32_t>(item.style.fillColour), nullptr);
    return 1;
  }
  const auto* def = dynamic_cast<const ShapeDef*>(shape);
  if (!def || def->objects.empty()) return 0;
  painter.selected = (item.style.flags & 0x1) && SchematicShowsSelection() ? 1 : 0;
  for (const ShapeObject& o : def->objects)
    DrawShape(painter, o, static_cast<unsigned>(item.rotation), item.x, item.y, kComponentShapeFlags);
  return 1;
}

// Draws an editor object unturned and at its own place, with the selection taken from the object
// itself.
void DrawShapeObject(ShapePainter& painter, const ShapeObject& object, unsigned flags) {
  painter.selected = object.Selected() && SchematicShowsSelection() ? 1 : 0;
  DrawShape(painter, object, 0, 0, 0, flags);
}

void DrawShapeObjectRange(ShapePainter& painter, unsigned flags, bool forceSelect, bool selectValue,
                          const ShapeDef& shape, int first, int last, unsigned orientation, int dx, int dy) {
  // A negative last means up to the final object, and a last beyond the end is cut back. An empty
  // shape gives -1, and the loop does not run.
  const int end = last < 0 ? shape.ObjectCount() - 1 : std::min(last, shape.ObjectCount() - 1);
  for (int i = std::max(first, 0); i <= end; ++i) {
    const ShapeObject& o = shape.objects[static_cast<std::size_t>(i)];
    bool selected = forceSelect ? selectValue : o.Selected();
    if (flags & kDrawIgnoreSelected) selected = false;
    // Skipping looks at the object's selection after the forced value and the ignore flag are
    // applied, so an ignored selection is never skipped.
    if ((flags & kDrawSkipSelected) && selected) continue;
    painter.selected = ((selected && SchematicShowsSelection()) || (flags & kDrawAllSelected)) ? 1 : 0;
    int* primary = painter.editorPrimary;
    // The first selected object reached takes the vacant place, even while selections are not
    // being shown. Skipped objects do not get this far.
    if (primary && *primary < 0 && selected) *primary = i;
    const bool isPrimary = primary && *primary == i && painter.titleBlockEditor;
    // The primary flag is cleared for all other objects, so a flag passed in by the caller cannot
    // enlarge their handles.
    DrawShape(painter, o, orientation, dx, dy, isPrimary ? flags | kDrawPrimary : flags & ~kDrawPrimary);
  }
}

}  // namespace orvx
