// The window-free rules of the animated instruments: the meter's dial
// layout, its autoscale and digital text, the seven-segment patterns of a
// character, the traffic light's lamp layout and the bus connector's
// geometry. The painters (desktop/shape_paint) draw with them; the
// attribute placement of a meter uses the dial layout too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "circuit/drawing_item.h"

namespace orvx {

// The meter's outer box (the rectangle less a unit a on the left) and its
// dial: width-limited (a half disc across the box) or height-limited
// (centred, twice as wide as high).
void MeterDialRect(Rect* outer, Rect* dial, const Rect& rect, int unit);

// The range of an autoscaled meter: 0 to the next power of ten above the
// value's magnitude (-10^(n+1) to a negative zero for a negative value),
// and the value's engineering suffix ("" from 1 to below 1000). With an
// item, its LOW, HIGH and SCALE attributes (those it has) take the range
// ("%g") and the suffix ("None" for none) and it is marked changed.
void AutoscaleMeterRange(double value, double* low, double* high, std::string* scale,
                         ComponentItem* item = nullptr);

// The digital meter's number and unit texts for a value: FormatNumber's
// engineering form with two decimals and a sign character, trailing blanks
// removed; a final letter moves to the unit, which ends in "A" or "V".
struct MeterDigits {
  std::string number;
  std::string unit;
};
MeterDigits MeterDigitText(double value, bool amps);
// The analog meter's unit text: the scale text ("1" and a suffix) with
// the leading "1" dropped when a letter follows, then "A" or "V".
std::string MeterUnitText(const std::string& scaleText, bool amps);

// Bits 0-6 of the segments a-g a character lights (digits, "E"/"e", "-"
// lights g); 0 for any other character.
unsigned DigitSegments(char c);

// The three lamps of a traffic light over the housing from x0 to right.
struct TrafficLamps {
  int x0 = 0;
  int diameter = 0;
  int centreX = 0;
  int top[3] = {0, 0, 0};
};
TrafficLamps TrafficLightLayout(const Rect& rect);
// Windows colour values of the lamps, and of a lamp below its threshold.
inline constexpr std::uint32_t kLampColours[3] = {0x0000FF, 0x00FFFF, 0x00FF00};
inline constexpr std::uint32_t kLampOffColour = 0xC0C0C0;

// The lines of a bus connector of n wires, spacing s grid steps, bus-pin
// position (1 top, 2 middle, 3 bottom) and entry slant (1 upward, 3
// downward, other straight), in drawing units before the orientation.
struct BusLine {
  int x1, y1, x2, y2;
  bool operator==(const BusLine&) const = default;
};
std::vector<BusLine> BusConnectorLines(int wires, int spacing, int busPin, int slant);

}  // namespace orvx
