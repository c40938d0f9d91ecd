// The layers of a schematic page: graphic objects (lines, boxes, ellipses,
// arcs, braces, region-enable boxes, title blocks), components and buses
// through the shape renderer, wires and connection dots, the node highlight,
// the grid and grid texts. The painting view (cir_draw_view.h) calls them in
// its fixed order; the geometry rules are free functions so they can be
// checked on their own.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

class CCirDrawView;
class CCirThread;
struct PanePainter;

// Shape-drawing flags of title blocks and the pin-text format.
inline constexpr unsigned kShapeFlagsTitleBlock = 0x4820;
inline constexpr unsigned kPinTextFormat = 0x920;

// Rectangle of a text beside a pin at (px, py): both offsets turned by the
// rotation code, then edges exchanged so the text reads the right way.
void GetPinTextRect(int rotation, RectI* out, int px, int py, int x1, int y1, int x2, int y2);
// Rotation bits of the pin-name font for a rotation code.
std::uint8_t PinTextFontRotation(int rotation);

// What the renderer is told about one shape drawing.
struct ShapeDrawRequest {
  const ComponentShape* shape = nullptr;
  int x = 0, y = 0, rotation = 0;
  unsigned flags = 0;
  int paintMode = 0;
  bool penDefaulted = false, brushDefaulted = false;
  ColorValue pen = 0, brush = 0;
  double scaleX = 1.0, scaleY = 1.0;
  // Title blocks: the printed page whose macros the block expands, and the
  // block whose shown field values replace the field names in the texts.
  int pageNumber = 0, pageCount = 0;
  // A component's shape: the part, its document and its page's colours
  // (the instruments show the part's run values and live state).
  ComponentItem* item = nullptr;
  CCirThread* document = nullptr;
  const CircuitDisplaySettings* scheme = nullptr;
  const GraphicObjectItem* titleBlock = nullptr;
};

// The shape renderer of the shape library; the headless default draws the
// shape's frame, and a bus as a line along its connection points.
class IShapeRenderer {
 public:
  virtual ~IShapeRenderer() = default;
  // False when the shape could not be drawn.
  virtual bool DrawShape(CDrawContext& ctx, const ShapeDrawRequest& request);
  virtual void DrawBusConnector(CDrawContext& ctx, const BusItem& bus, int paintMode);
  // A title-block shape by name; null when there is none.
  virtual const ComponentShape* FindTitleBlock(const std::string& /*name*/) { return nullptr; }
};
IShapeRenderer& DefaultShapeRenderer();

// The font of the last attribute text, reused while texts share it.
struct FontCache {
  FontDesc desc{};
  bool valid = false;
  LogFont saved{};
  bool savedSet = false;
  void Select(CDrawContext& ctx, const FontDesc& font);
  void Release(CDrawContext& ctx);
};

namespace render {

// The drawing record of one graphic object.
struct GraphicPrimitive {
  double lineEndAspect = 0;
  ColorValue lineColour = ColorNone, fillColour = ColorNone;
  int weight = 1;
  int penStyle = 0;
  int selectionFlags = 0;
  int hatch = 10;
  int paintMode = 0;
  CCirDrawView* view = nullptr;
  int handleFlags = 2;
  RectI rect;
  unsigned shapeFlags = 0;
  int type = 0;
  int rotation = 0;
  CDrawContext* ctx = nullptr;
  GraphicObjectItem* item = nullptr;
  CircuitPage* page = nullptr;
  PanePainter* painter = nullptr;
  ColorValue disabledColour = 0x808080, selectionColour = 0;
  bool live = true;
  int pageNumber = 1, pageCount = 1;
  // Tools kind 1 saved for kind 2.
  PenSpec oldPen;
  BrushSpec oldBrush;
  bool toolsSelected = false;
  // The caller selected its own pen and brush (the shape editor): arcs
  // neither select tools nor draw handles.
  bool ownTools = false;

  void Draw(CDrawContext& context);
  void SelectTools(int kind, const RectI* rect);
  void DrawLine();
  void DrawRectangle();
  void DrawEllipse();
  void DrawDiamond();
  void DrawArc();
  void DrawBrace(const RectI& r, bool left);
  void DrawLeftBrace() { DrawBrace(rect, true); }
  void DrawRightBrace() { DrawBrace(rect, false); }
  void DrawBothBraces();
  void DrawRegionEnable();
  // A picture object: its image turned by the rotation code, or a white
  // framed box saying what is missing.
  void DrawPicturePrimitive();
  void DrawTitleBlocks();
  void DrawTitleBlock(const RectI& pageRect, int pageNumber, int pageCount);

 private:
  void Handles(unsigned mask);
};

// The centre of the quarter ellipse of an arc from (x0, y0) to (x1, y1).
PointI ArcCentre(const RectI& r);
// The width of each half of a double brace.
int BothBracesWidth(const RectI& r);
// The eight control points of a brace over the normalised rectangle: the
// upper curve, then the lower one; the tip is the first point.
void BracePoints(const RectI& r, bool left, PointI out[8]);
// Where a hatch brush starts: the remainders keep the coordinate's sign.
PointI HatchOrigin(int x, int y);
// Arrow-head size of a line on a circuit view.
inline int CircuitLineHeadSize(int weight) { return (weight + 8) / 2; }
// Printed pages that cover the extent.
long long TitlePageCount(int right, int bottom, int w, int h);
unsigned GetCornerHandleMask(int placement);
// The check box of a region-enable box.
void GetRegionCheckRect(const GraphicObjectItem& item, const PointI* point, RectI* out);
// The size of the system's check mark.
inline constexpr int kMenuCheckSize = 15;

// The junction circle of a connection point of that dot size at (x, y).
RectI JunctionRect(int x, int y, int size);
// The colour index (0, R, F, 1, X, Z) of a digital state.
int DigitalStateColourIndex(std::uint16_t state);
// The grid colour drawn over that background.
ColorValue GridColourOver(ColorValue grid, ColorValue background);
// The side of a bold grid dot.
double BoldDotSize(bool printer, double printScale, double zoom);

}  // namespace render
}  // namespace orvx
