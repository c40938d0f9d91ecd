// Where a probe click lands on the schematic: the component pin at the
// nearest grid point, and the pin pair of a part nearest to the click
// (drawing units throughout; a grid step is 8 units).
#pragma once

#include "circuit/component_def.h"

namespace orvx {

class CCirThread;
struct ComponentItem;

// Squared distance of the point from the segment pin1-pin2 (1e30 when the
// foot of the perpendicular or the point lies outside it); side 1 when the
// point is strictly nearer pin 1, else 2.
double PointSegmentDistance(GridPoint pin1, GridPoint pin2, GridPoint point, int* side);

// The pin pair of the part nearest to the point: a pin hit exactly gives
// (pin, -1); no pair, or a point more than 4 units outside the box of the
// pins, gives first -1.
void NearestPinPair(const ComponentItem& part, GridPoint point, int* first, int* second);

// The pin at the grid point nearest the point (a remainder of 4 or more
// rounds up) among the visible parts of the level, section and page; its
// node and digital flag, -1 none.
struct ProbePlace {
  int level = 1, section = 0, page = 0;
};
int PinNodeAtPoint(const CCirThread& circuit, const ProbePlace& place, GridPoint point, bool* digital);

// Whether a part's pin is digital.
bool ProbePinDigital(const ComponentItem& part, int pin);

}  // namespace orvx
