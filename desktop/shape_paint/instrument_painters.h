// The painters of the animated shape objects: meters, the analog bar,
// LEDs, the seven-segment display, switches, the relay, the motor, the
// traffic light and the current arrow, each drawn inside the object's
// rectangle through the painter's primitives. In live display (flag
// 0x800) they show the run's values or the part's live state; otherwise,
// and in the editors, a neutral picture. The bus connector is drawn here
// too.
#pragma once

#include <string>
#include <vector>

#include "desktop/shape_paint/shape_painter.h"

namespace orvx {

// The renderer's entry: the painter of the kind with the animated
// (unturned) and drawing rectangles.
void DrawInstrument(ShapePainter& p, int kind, const RectI& rect, const RectI& deviceRect, unsigned flags,
                    std::uint32_t defaultFill);

void DrawLedObject(ShapePainter& p, const RectI& rect, unsigned flags, int kind);
void DrawMotorObject(ShapePainter& p, const RectI& rect, unsigned flags);
void DrawRelayObject(ShapePainter& p, const RectI& rect, unsigned flags);
void DrawAnalogBarObject(ShapePainter& p, const RectI& rect, unsigned flags);
void DrawMeterObject(ShapePainter& p, const RectI& rect, unsigned flags);
void DrawTrafficLightObject(ShapePainter& p, const RectI& rect, unsigned flags);
void DrawDpstSwitchObject(ShapePainter& p, const RectI& rect);
void DrawSpdtSwitchObject(ShapePainter& p, const RectI& rect);
void DrawSpstSwitchObject(ShapePainter& p, const RectI& rect);
void DrawSwitchObject(ShapePainter& p, const RectI& rect);
void DrawCurrentArrowObject(ShapePainter& p, const RectI& deviceRect, unsigned flags);
void DrawDigitalLedObject(ShapePainter& p, const RectI& deviceRect, unsigned flags);
void DrawSevenSegmentObject(ShapePainter& p, const RectI& deviceRect, const RectI& rect, unsigned flags,
                            std::uint32_t defaultFill);

// A seven-segment bar of the thickness between two points (horizontal or
// vertical), and one character cell of a digital meter.
void PainterSegment(ShapePainter& p, int x1, int y1, int x2, int y2, int thickness);
void PainterDigit(ShapePainter& p, int left, int top, int right, int bottom, char character);

// The bus connector item: its stub, spine and wire entries.
void DrawBusConnector(ShapePainter& p, int wires, int spacing, int busPin, int slant);

// The current arrow's pin: for the multi-terminal types the marked pin
// nearest (in x plus y distance) to the arrow's (right, top) corner among
// the first four, the first on ties; for other types the first marked
// pin; -1 for none.
struct ArrowPin {
  int x = 0, y = 0;
  bool marked = false;
};
int ChooseCurrentArrowPin(const std::string& typeName, const std::vector<ArrowPin>& pins, PointI corner);

}  // namespace orvx
