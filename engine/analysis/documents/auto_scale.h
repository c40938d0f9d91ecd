// Automatic scaling of plot axes: readable ranges and tick steps for a span
// of data (the members of CG2DDoc that use it are in auto_scale.cpp).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

class CG2DDoc;
struct PlotWaveform;

// Plot view commands that scale the cursor's plot group.

// A readable range over a and b for about `divisions` divisions: outA gets
// the end that corresponds to a, outB the one for b, outStep the tick step.
// 0, or -1 when no step of the table fits (or the ends are not finite).
int NiceAxisRange(double a, double b, int divisions, double* outA, double* outB, double* outStep);

// Program-wide switches of the scaling: while frozen the analysis limits
// give no ranges; with the override the X axes are scaled from the data
// while a run plots; while plotting is blocked nothing asks for scaling;
// while a component's attribute dialog is open a DC sweep's X axis takes the
// sweep's range whatever its expression.
struct AutoScaleSwitches {
  int freezeLimits = 0;
  int scaleXWhileLive = 0;
  int plottingBlocked = 0;
  int attributeDialogOpen = 0;
};
AutoScaleSwitches& ScaleSwitches();

// The bins a spectrum curve shows and how: per case its (frequency, value)
// bins in order (the first one the DC bin), the bin width of the run's
// fundamental, the harmonics shown, one- or two-sided display, whether the
// DC bin is shown, a two-tone plot with its top frequency, and the preset
// low of a spectrum document's curve.
struct FourierCurveBins {
  std::vector<std::vector<std::pair<double, double>>> cases;
  double binWidth = 0;
  int harmonics = 0;
  bool oneSided = true;
  bool dcShown = false;
  bool intermodulation = false;
  double topFrequency = 0;
  bool presetLow = false;
  double presetLowValue = 0;
};

// The ranges a spectrum curve's bins give: X from its first shown bin (0 on
// a one-sided display) to its last, Y over the values of those bins (only
// positive ones on a logarithmic axis); no bin gives Y 0.01 to 10 and X only
// its high end 10. xLowSet is false when the X low is left as it was.
struct FourierRange {
  double xLow = 0, xHigh = 10, yLow = 0.01, yHigh = 10;
  bool xLowSet = true;
};
FourierRange FourierCurveRange(const FourierCurveBins& bins, bool logarithmicY, bool linearY);

// Services of other layers: the spectrum of a curve (false: it shows none;
// the Fourier processing fills it), and the limits of the single variable an
// axis expression compiles to (false: none known).
struct AutoScaleHooks {
  std::function<bool(CG2DDoc&, const PlotWaveform&, FourierCurveBins*)> fourierBins;
  std::function<bool(CG2DDoc&, const PlotWaveform&, int axis, double* low, double* high)> variableLimits;
};
AutoScaleHooks& ScaleHooks();

}  // namespace orvx
