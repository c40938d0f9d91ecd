// The help picture of the performance-function page: a fixed sample curve
// (a ringing pulse, or a Bode gain and phase pair for the margins) with the
// selected function's parameters marked on it in colour, and the one-line
// description shown beside it. The same pulse previews a curve style.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "desktop/gui/draw_context.h"

namespace orvx {

inline constexpr int kPerfPictureControl = 16472;
inline constexpr int kPerfDescriptionControl = 16473;

inline constexpr int kTransientSamplePoints = 53;
inline constexpr int kBodeSamplePoints = 51;
// The sample pulse: X in seconds, Y in volts.
extern const double kTransientSampleX[kTransientSamplePoints];
extern const double kTransientSampleY[kTransientSamplePoints];
// The Bode sample: gain in dB and phase in degrees at 10^(5 + 0.06 i) Hz.
extern const double kBodeSampleGain[kBodeSamplePoints];
extern const double kBodeSamplePhase[kBodeSamplePoints];

// The one-line description of a table function; "" for any other code.
const char* PerformanceFunctionDescription(int code);

// Draws the picture of function code into rect with the device's current
// pen, brush and font; returns the description the page shows beside it.
std::string DrawPerformancePicture(CDC& dc, const RectI& rect, int code);

// How a curve style draws the sample: 0 a polyline, 1 a drop line from each
// point to the bottom with a marker, 2 markers alone, 3 nothing; shapes 2
// and 3 are squares, others circles.
struct SampleCurveStyle {
  int mode = 0;
  int markerShape = 0;
  int markerSize = 4;
};
// Draws the sample pulse into rect in the style; the device positions of
// sample points 20, 36 and 16 go to a, b and c.
void DrawSampleWaveform(CDC& dc, PointI* a, PointI* b, PointI* c, const RectI& rect,
                        const SampleCurveStyle& style);

// The owner-drawn picture control: asks for the function code each time it
// paints and hands the description to `describe`.
class CPerformancePicture : public QWidget {
 public:
  explicit CPerformancePicture(QWidget* parent);
  std::function<int()> selectedFunction;
  std::function<void(const std::string&)> describe;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvx
