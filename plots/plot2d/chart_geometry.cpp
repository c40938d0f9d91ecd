/*
 * Works out the pixel geometry of polar and Smith charts: outline, resistance circles, reactance
 * arcs, diameters, rings and hit tests. SetChartGeometry fits a circle into the panel rectangle
 * and stores centre, radius, scale and offset in the curve; the circle, arc and ring functions
 * only read these. It must therefore run before them, and again when the panel rectangle or the
 * full scale changes.
 */
#include "plots/plot2d/chart_geometry.h"

#include <cmath>
#include <complex>
#include <cstdio>

#include "core/numbers/engineering_numbers.h"
#include "engine/analysis/documents/plot_mapping.h"

namespace orvx {

namespace {

bool ValidPanel(int panel) { return panel >= 0 && panel < kPlotPanels; }

// Nearest takes halves away from zero (2.5 to 3), Trunc cuts towards zero (-2.7 to -2); both clamp
// to the int range.
int Nearest(double v) { return ClampToInt(std::round(v)); }
int Trunc(double v) { return ClampToInt(std::trunc(v)); }

struct Circle {
  double cx = 0, cy = 0, r = 0;
};

// An invalid panel gives a circle of radius 0 at the origin, so callers need no check before
// indexing.
Circle ChartCircle(const PlotWaveform& curve, int panel) {
  if (!ValidPanel(panel)) return {};
  return {static_cast<double>(curve.chartCentre[panel][0]), static_cast<double>(curve.chartCentre[panel][1]),
          curve.chartRadius[panel]};
}

}  // namespace

// A Smith chart's rim is a reflection coefficient of magnitude 1, hence the fixed full scale.
double GetChartFullScale(const PlotWaveform& curve) {
  return curve.plotKind == kPlotPolar ? curve.rangeHigh[1] : 1.0;
}

void SetChartGeometry(PlotWaveform& curve, int panel) {
  if (!ValidPanel(panel)) return;
  const std::int32_t* r = curve.panelRects[panel];  // left, top, right, bottom
  // Widening before the subtraction avoids integer overflow with extreme coordinates.
  const double width = static_cast<double>(r[2]) - r[0], height = static_cast<double>(r[3]) - r[1];
  curve.chartCentre[panel][0] = Trunc((static_cast<double>(r[0]) + r[2]) / 2);
  curve.chartCentre[panel][1] = Trunc((static_cast<double>(r[1]) + r[3]) / 2);
  // Half the shorter side makes the circle fit: a 400 by 300 panel gives 150. fabs covers a
  // rectangle with swapped edges.
  curve.chartRadius[panel] = std::fabs(std::min(width, height)) / 2;
  const double fullScale = GetChartFullScale(curve);
  double scale = fullScale != 0 ? curve.chartRadius[panel] / fullScale : 0;
  if (!std::isfinite(scale)) scale = 0;
  curve.scale[panel][0] = scale;
  curve.offset[panel][0] = curve.chartCentre[panel][0];
  // Pixel rows grow downwards, so Y takes the opposite sign: radius 150 with full scale 2 gives 75
  // and -75.
  curve.scale[panel][1] = -scale;
  curve.offset[panel][1] = curve.chartCentre[panel][1];
}

ChartRect GetChartRect(const PlotWaveform& curve, int panel) {
  const Circle c = ChartCircle(curve, panel);
  // One truncated radius serves all four sides, which keeps the box square around the centre.
  const int g = Trunc(c.r), cx = Trunc(c.cx), cy = Trunc(c.cy);
  return {cx - g, cy - g, cx + g, cy + g};
}

ChartRect GetResistanceCircle(const PlotWaveform& curve, int panel, double resistance) {
  const Circle c = ChartCircle(curve, panel);
  double h = resistance + 1;
  if (h == 0) h = 1e-12;
  // All these circles touch the chart's right edge. With chart radius 100 and resistance 1, the
  // centre moves 50 right and the radius is 50; resistance 0 gives the rim itself.
  const double centre = c.cx + std::trunc(c.r * resistance / h), radius = c.r / h;
  return {Trunc(centre - radius), Trunc(c.cy - radius), Trunc(centre + radius), Trunc(c.cy + radius)};
}

ReactanceArc GetReactanceArc(const PlotWaveform& curve, int panel, double reactance) {
  const Circle c = ChartCircle(curve, panel);
  ReactanceArc arc;
  if (reactance == 0 || !ValidPanel(panel)) return arc;  // a reactance of 0 is the real axis
  // The arc's circle has radius k and touches the real axis at the right edge. With chart radius
  // 100 and reactance 2, k is 50, so it spans 50 to 150 right of the centre and reaches 100 above
  // the axis.
  const double k = c.r / std::fabs(reactance);
  const int cx = Trunc(c.cx), cy = Trunc(c.cy);
  arc.rect.left = cx + Nearest(c.r - k);
  arc.rect.right = cx + Nearest(c.r + k);
  arc.rect.top = cy;
  arc.rect.bottom = reactance > 0 ? cy - Nearest(2 * k) : cy + Nearest(2 * k);
  // The small resistance puts this end just inside the rim instead of on it.
  const std::complex<double> z(0.003, reactance);
  const std::complex<double> gamma = (z - 1.0) / (z + 1.0);
  const ChartPoint a{ValueToPixel(curve, panel, 0, gamma.real()),
                     ValueToPixel(curve, panel, 1, gamma.imag())};
  const ChartPoint b{cx + Nearest(c.r) - 2, cy};
  // An arc below the axis is the mirror image of one above and turns the other way, so swapping
  // the ends keeps one drawing direction.
  arc.start = reactance > 0 ? a : b;
  arc.end = reactance > 0 ? b : a;
  return arc;
}

void PolarDiameter(const PlotWaveform& curve, int panel, int degrees, ChartPoint* a, ChartPoint* b) {
  const Circle c = ChartCircle(curve, panel);
  const double t = degrees * 3.14159265358979323846 / 180;
  const int dx = Trunc(std::cos(t) * c.r), dy = Trunc(std::sin(t) * c.r);
  const int cx = Trunc(c.cx), cy = Trunc(c.cy);
  // The offset is added to the row, so 90 degrees puts a below the centre and b above it.
  if (a) *a = {cx + dx, cy + dy};
  if (b) *b = {cx - dx, cy - dy};
}

int PolarRingRadius(const PlotWaveform& curve, int panel, int ring) {
  return Trunc(ring * ChartCircle(curve, panel).r * 0.1);
}

bool PolarRingLabelled(const PlotWaveform& curve, int panel, int ring, int width100) {
  if (ring < 1 || ring > kPolarRings) return false;
  // Rings lie a tenth of the radius apart. At radius 150 a text 15 wide fits on every ring, while
  // one 20 wide leaves only the odd rings labelled.
  return width100 <= ChartCircle(curve, panel).r / 10 || ring % 2 == 1;
}

bool HitTestPlotArea(const PlotWaveform& curve, int panel, int x, int y, int inflate) {
  if (!ValidPanel(panel)) return false;
  ChartRect r;
  if (curve.plotKind == kPlotPolar || curve.plotKind == kPlotSmith) {
    r = GetChartRect(curve, panel);
  } else {
    const std::int32_t* p = curve.panelRects[panel];
    r = {p[0], p[1], p[2], p[3]};
  }
  const double left = static_cast<double>(r.left) - inflate, right = static_cast<double>(r.right) + inflate;
  const double top = static_cast<double>(r.top) - inflate, bottom = static_cast<double>(r.bottom) + inflate;
  // A negative inflate can shrink the area to nothing, and then no point hits.
  if (!(right > left) || !(bottom > top)) return false;
  // A rectangle excludes its right and bottom edges, whereas the circle below includes its rim.
  if (curve.plotKind != kPlotPolar && curve.plotKind != kPlotSmith)
    return x >= left && x < right && y >= top && y < bottom;
  const double cx = (left + right) / 2, cy = (top + bottom) / 2, radius = (right - left) / 2;
  const double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

std::string SmithLabel(double value, double reference) {
  char text[32];
  // %g keeps six significant digits and drops trailing zeros, so 0.2 at reference 50 reads "10".
  std::snprintf(text, sizeof text, "%g", value * reference);
  return text;
}

}  // namespace orvx
