// The value model of parameter sliders: the range a slider spans, its
// step size and the three step methods (linear, logarithmic, a list of
// values), the mapping between a position along the slider's channel and a
// value, the thumb's position and the step commands' arithmetic. Texts are
// evaluated through the caller's evaluator (the circuit's context), so the
// arithmetic runs without a circuit in tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/sliders/slider_record.h"

namespace orvx {

using SliderEvaluator = std::function<double(const std::string& text)>;

struct SliderRange {
  double current = 0, min = 0, max = 1;
};
struct SliderStepSize {
  double value = 0;
  bool percent = false;
};
// A rectangle in pixels, right and bottom exclusive.
struct SliderRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The values of a list text ("1, 2, 5"): comma-separated items evaluated,
// empty items skipped.
std::vector<double> SliderListValues(const std::string& list, const SliderEvaluator& evaluate);
// A bar's range: the list's first and last value for the List method, else
// Min and Max evaluated; the current value (0 until the slider has one);
// for Log each raised to 1e-6 when not above 0; the ends swapped when Max
// is below Min, Max = Min + 1 when they are equal.
SliderRange BarSliderRange(const SliderRecord& slider, const SliderEvaluator& evaluate);
// A schematic component's range about its origin value v: -v .. 3v.
SliderRange ComponentSliderRange(double origin);
// StepSize trimmed; a final "%" removed and reported; the rest evaluated.
SliderStepSize ParseSliderStepSize(const std::string& text, const SliderEvaluator& evaluate);
// The signed linear step for x (the range width for a bar): the step value
// (0.1 when 0), or with a percentage |x| * p% (p 0 counts as 1; 0.1 when
// the result is 0).
double SliderLinearStep(const SliderStepSize& step, double x);
// The ratio of one logarithmic step over min .. max.
double SliderLogStepRatio(double min, double max, const SliderStepSize& step);
// The logarithmic pixel mapping: a value v sits at offset + scale * log10(v),
// max at the channel's top (vertical) or right end.
struct SliderLogMapping {
  double offset = 0, scale = 0;
};
SliderLogMapping SliderLogScale(double min, double max, const SliderRect& channel, bool vertical);

// Where a value is read from along a slider.
struct SliderGeometry {
  SliderRect rect;        // the channel (a bar) or the hit rectangle (a component)
  bool vertical = false;  // measured along y
  bool reversed = false;  // max at the start
  int method = kSliderLinear;
};
// The value a click at (x, y) selects, limited to the range; linear values
// are rounded down to a multiple of the linear step of `stepBase`.
double SliderValueAtPoint(const SliderRange& range, const SliderGeometry& geometry,
                          const SliderStepSize& step, double stepBase, const std::vector<double>& list, int x,
                          int y);
// The thumb's control position for the current value over the control's
// range r0 .. r1.
int SliderThumbPosition(const SliderRange& range, int method, bool vertical, int r0, int r1,
                        const SliderLogMapping& mapping);

// The step commands of a bar and their keys.
enum class SliderStep { kDown, kUp, kToMin, kToMax, kLargeUp, kLargeDown, kNone };
SliderStep SliderStepOfCommand(int command);
// The value a step gives from the current value; for the List method the
// value stays when there is no neighbour.
double SliderSteppedValue(SliderStep step, const SliderRange& range, int method, const SliderStepSize& size,
                          const std::vector<double>& list);

}  // namespace orvx
