// The painter context of one shape drawing and the drawing primitives the
// instruments draw through: the caller says which document and component
// are drawn, in which mode and colours; the renderer resolves each
// object's colours into it; every primitive turns and mirrors its points
// with the component's orientation and adds its offset.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/live_states.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

class CCirThread;

// Painter modes: normal colour drawing, the rubber band (drawn in white;
// instruments do not fill) and outlines (solid lines, empty displays).
inline constexpr unsigned kShapeModeNormal = 0;
inline constexpr unsigned kShapeModeRubberBand = 2;
inline constexpr unsigned kShapeModeOutline = 4;

// Draw flags.
inline constexpr unsigned kDrawSkipSelected = 0x8;
inline constexpr unsigned kDrawObject = 0x20;
inline constexpr unsigned kDrawHandles = 0x80;
inline constexpr unsigned kDrawUnitScale = 0x100;
inline constexpr unsigned kDrawRootObjects = 0x400;
inline constexpr unsigned kDrawUseDocument = 0x800;  // also: live display
inline constexpr unsigned kDrawIgnoreSelected = 0x1000;
inline constexpr unsigned kDrawAllSelected = 0x2000;
inline constexpr unsigned kDrawTitleText = 0x4000;
inline constexpr unsigned kDrawPrimary = 0x8000;
inline constexpr unsigned kComponentShapeFlags = kDrawUseDocument | kDrawUnitScale | kDrawObject;  // 0x920

// Colours of a page without a scheme.
inline constexpr std::uint32_t kGlobalComponentColour = 0x000080;  // as new circuit pages
inline constexpr std::uint32_t kGlobalSelectionColour = 0x0000FF;
inline constexpr std::uint32_t kGlobalCurrentColour = 0x008000;
inline constexpr std::uint32_t kGlobalBodyColour = 0xFFFFFF;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kLitRed = 0x0000FF;

struct ShapePainter {
  unsigned mode = 0;
  CDrawContext* dc = nullptr;
  CCirThread* document = nullptr;                       // null in the editors
  const CircuitDisplaySettings* colorScheme = nullptr;  // may be null
  ComponentItem* item = nullptr;                        // null in the editors
  // A title block's texts show its fields' values: textFor(titleContext,
  // text) gives the text drawn in place of a text object's own.
  const void* titleContext = nullptr;
  std::string (*textFor)(const void* titleContext, const std::string& text) = nullptr;
  std::uint32_t fillColor = 0, lineColor = 0, bodyColor = 0;
  std::uint32_t overrideLine = 0, overrideFill = 0;
  std::uint32_t widthOverride = 255, patternOverride = 255;
  std::uint32_t selected = 0;
  unsigned orientation = 0;
  int offsetX = 0, offsetY = 0;
  // The view's zoom (device units per drawing unit) for drawings that do
  // not leave the scaling to the caller's mapping.
  double zoomX = 1.0, zoomY = 1.0;
  // The run shown (the headless one: no run).
  const ILiveRun* run = nullptr;
  // Set by the renderer for the primitives: the pen width of the object.
  int penWidth = 1;
  // The shape editor's, for DrawShapeObjectRange: the index of its primary
  // object (-1 none), which the first selected object drawn becomes while
  // there is none; in the title-block editor that object's handles are the
  // larger ones.
  int* editorPrimary = nullptr;
  bool titleBlockEditor = false;

  const ILiveRun& Run() const;
  // The grid step in device units: 8, or 8 x zoom without unit scale.
  int Unit(unsigned flags) const;
  // A point of the shape's own frame in device units.
  PointI Map(int x, int y) const;
  RectI MapRect(int left, int top, int right, int bottom) const;
  bool Mirrors() const { return (orientation & 4) != 0; }
};

// Mode and context set, every other field cleared, both overrides 255.
void InitShapePainter(ShapePainter* painter, CDrawContext* dc, unsigned mode);

// The global run view the painters read; null restores the headless one.
void SetLiveRun(const ILiveRun* run);
const ILiveRun& TheLiveRun();

// Primitives; coordinates in the shape's unturned frame less the offset.
void PainterLine(ShapePainter& p, int x1, int y1, int x2, int y2);
void PainterRectangle(ShapePainter& p, int left, int top, int right, int bottom);
void PainterEllipse(ShapePainter& p, int left, int top, int right, int bottom);
// The left or right half of the ellipse, on the same side when mirrored.
void PainterHalfEllipse(ShapePainter& p, int left, int top, int right, int bottom, bool rightHalf);
// A circle of 4 device units around the point, hollow in mode 0.
void PainterDot(ShapePainter& p, int x, int y);
// The text with its top-left at the anchor's (the shape's frame); the
// anchor returns the drawn rectangle in device units.
void PainterText(ShapePainter& p, const std::string& text, RectI* anchor, const FontDesc& font, bool bold,
                 int colourSelector, bool unitScale);
// Lowers the height by 10 from h0 until a character is at most h0 / 10
// device units high (not below 0).
void FitFontHeight(ShapePainter& p, FontDesc* font, int height);

// Selects into the device and gives the previous back when it ends.
class ScopedBrush {
 public:
  ScopedBrush(CDC& dc, const BrushSpec& brush) : dc_(dc), kept_(dc.SelectBrush(brush)) {}
  ~ScopedBrush() { dc_.SelectBrush(kept_); }
  ScopedBrush(const ScopedBrush&) = delete;
  ScopedBrush& operator=(const ScopedBrush&) = delete;

 private:
  CDC& dc_;
  BrushSpec kept_;
};
class ScopedPen {
 public:
  ScopedPen(CDC& dc, const PenSpec& pen) : dc_(dc), kept_(dc.SelectPen(pen)) {}
  ~ScopedPen() { dc_.SelectPen(kept_); }
  ScopedPen(const ScopedPen&) = delete;
  ScopedPen& operator=(const ScopedPen&) = delete;

 private:
  CDC& dc_;
  PenSpec kept_;
};
inline BrushSpec SolidBrushOf(std::uint32_t colour) { return BrushSpec{BrushSpec::Solid, colour, -1}; }
inline BrushSpec HollowBrush() { return BrushSpec{BrushSpec::Hollow}; }
PenSpec NullPen();
// The plain colour pen: solid, in device units.
PenSpec SolidPenOf(std::uint32_t colour, int width = 1);

}  // namespace orvx
