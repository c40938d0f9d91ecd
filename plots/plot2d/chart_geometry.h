// Geometry of polar and Smith charts in a panel: the chart circle inside a
// curve's plot rectangle, the mapping of complex values onto it, the circles
// of constant resistance and arcs of constant reactance, and the grid's fixed
// tables and label values. Drawing them is the window layer's.
#pragma once

#include <array>
#include <string>

#include "engine/context/plot_waveform.h"

namespace orvx {

struct ChartPoint {
  int x = 0, y = 0;
};
struct ChartRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Diameters of the polar grid (degrees) and its number of rings.
inline constexpr std::array<int, 6> kPolarDiameters = {0, 30, 60, 90, 120, 150};
inline constexpr int kPolarRings = 10;
// Constant-resistance circles and (each for +x and -x) constant-reactance
// arcs of the Smith grid.
inline constexpr std::array<double, 7> kSmithResistances = {0, 0.2, 0.5, 1, 2, 5, 10};
inline constexpr std::array<double, 8> kSmithReactances = {0.2, 0.5, 1, 2, 3, 4, 5, 10};

// The value at the outer circle: the Y range high of a polar curve, 1 else.
double GetChartFullScale(const PlotWaveform& curve);

// Centre (middle of the plot rectangle) and radius (half its smaller side) of
// the chart in the panel, and the axis mappings x = cx + a R / full scale,
// y = cy - b R / full scale (no mapping when the full scale is 0).
void SetChartGeometry(PlotWaveform& curve, int panel);

// The bounding square of the chart circle (radius truncated).
ChartRect GetChartRect(const PlotWaveform& curve, int panel);

// Bounding rectangle of the circle of constant resistance Re(z).
ChartRect GetResistanceCircle(const PlotWaveform& curve, int panel, double resistance);

// The circle of constant reactance x and the arc's start and end points (the
// arc runs counter-clockwise: from the point at z = 0.003 + jx to the right
// end of the real axis for x > 0, the other way for x < 0).
struct ReactanceArc {
  ChartRect rect;
  ChartPoint start, end;
};
ReactanceArc GetReactanceArc(const PlotWaveform& curve, int panel, double reactance);

// End points of a polar diameter at `degrees`.
void PolarDiameter(const PlotWaveform& curve, int panel, int degrees, ChartPoint* a, ChartPoint* b);
// Radius of ring i (1 .. 10).
int PolarRingRadius(const PlotWaveform& curve, int panel, int ring);
// Whether ring i carries a value: every ring, or only the odd ones when the
// text "100" is wider than a tenth of the radius.
bool PolarRingLabelled(const PlotWaveform& curve, int panel, int ring, int width100);

// Whether (x, y) lies in the curve's plot area of the panel inflated by
// `inflate` pixels: the chart circle for polar and Smith curves, else the
// plot rectangle (right and bottom edges outside). An empty area never hits.
bool HitTestPlotArea(const PlotWaveform& curve, int panel, int x, int y, int inflate);

// "%g" of a grid value times the Smith reference value.
std::string SmithLabel(double value, double reference);

}  // namespace orvx
