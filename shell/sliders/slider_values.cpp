/*
 * Turns a slider's texts into numbers and converts between those numbers, pixels along the channel
 * and step commands. Texts are read only through the caller's evaluator; a list, a range and a
 * parsed step size are then passed by the caller to the functions for clicks, thumb and steps.
 * Nothing is stored between calls, and the slider record is only read. The range has to be ordered
 * before it goes further, because the later functions divide by its width and clamp between its
 * ends.
 */
#include "shell/sliders/slider_values.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/str/str.h"

namespace orvx {

std::vector<double> SliderListValues(const std::string& list, const SliderEvaluator& evaluate) {
  std::vector<double> values;
  // The added comma ends the last item too, so the search for a comma succeeds on every pass and
  // no separate tail case is needed.
  const std::string text = list + ",";
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item(str_trim_blanks(std::string_view(text).substr(start, comma - start)));
    start = comma + 1;
    if (!item.empty()) values.push_back(evaluate(item));
  }
  return values;
}

namespace {

void OrderRange(SliderRange& r) {
  if (!(r.max >= r.min)) std::swap(r.min, r.max);
  // Equal ends such as 5 and 5 become 5 and 6, which gives the thumb calculation a width to divide
  // by.
  if (r.max == r.min) r.max = r.min + 1;
}

}  // namespace

SliderRange BarSliderRange(const SliderRecord& slider, const SliderEvaluator& evaluate) {
  SliderRange r;
  if (slider.method & kSliderList) {
    const std::vector<double> values = SliderListValues(slider.List, evaluate);
    r.min = values.empty() ? 0 : values.front();
    r.max = values.empty() ? 0 : values.back();
  } else {
    r.min = evaluate(slider.Min);
    r.max = evaluate(slider.Max);
  }
  r.current = slider.hasValue ? slider.current : 0;
  // The floor comes before the ordering: ends -1 and 0 both become 1e-6, and only then does
  // OrderRange separate them. A slider without a value also reads 1e-6 here instead of 0.
  if (slider.method & kSliderLog)
    for (double* v : {&r.min, &r.max, &r.current})
      if (!(*v > 0)) *v = 1e-6;
  OrderRange(r);
  return r;
}

// An origin of 2 gives -2 .. 6; an origin of -2 gives 2 and -6, which the ordering turns into -6
// .. 2; 0 gives 0 .. 1.
SliderRange ComponentSliderRange(double origin) {
  SliderRange r{origin, -origin, 3 * origin};
  OrderRange(r);
  return r;
}

SliderStepSize ParseSliderStepSize(const std::string& text, const SliderEvaluator& evaluate) {
  std::string t(str_trim_blanks(text));
  SliderStepSize step;
  if (!t.empty() && t.back() == '%') {
    step.percent = true;
    t.pop_back();
  }
  step.value = evaluate(t);
  return step;
}

// The sign follows x, with 0 counted as positive. For example, 5% of a width of 20 is a step of 1.
double SliderLinearStep(const SliderStepSize& step, double x) {
  const double s = x >= 0 ? 1 : -1;
  if (!step.percent) return step.value != 0 ? step.value * s : 0.1 * s;
  const double p = step.value != 0 ? step.value : 1;
  const double d = std::fabs(x) * p * 0.01 * s;
  return d != 0 ? d : 0.1 * s;
}

// The step becomes a fraction d of the whole range, and the ratio is max / min to the power d.
// With 1 .. 100 and 10%, d is 0.1 and the ratio about 1.585, so ten steps span the range.
double SliderLogStepRatio(double min, double max, const SliderStepSize& step) {
  double d = step.percent ? step.value * 0.01 : step.value / (max - min);
  if (d == 0 || !std::isfinite(d)) d = 0.01;
  const double ratio = std::pow(max / min, d);
  return ratio != 0 && std::isfinite(ratio) ? ratio : 0.1;
}

// The signs of length and span make larger values go up or to the right. A vertical channel from 0
// to 100 over 1 .. 100 gets scale -50 and offset 100, so 1 sits at 100, 10 at 50 and 100 at 0.
SliderLogMapping SliderLogScale(double min, double max, const SliderRect& channel, bool vertical) {
  const double length = vertical ? channel.bottom - channel.top : channel.left - channel.right;
  const double hi = max > 0 ? max : 1e-4;
  const double lo = min > 0 ? min : hi * 1e-5;
  const double edge = vertical ? channel.top : channel.right;
  const double ratio = std::fabs(lo / hi);
  const double span = ratio == 0 ? -50 : std::log10(ratio);
  SliderLogMapping m;
  // Equal ends span no decades: every value sits at the edge.
  m.scale = span != 0 ? length / span : 0;
  m.offset = edge - m.scale * (hi == 0 ? -50 : std::log10(std::fabs(hi)));
  return m;
}

double SliderValueAtPoint(const SliderRange& range, const SliderGeometry& g, const SliderStepSize& step,
                          double stepBase, const std::vector<double>& list, int x, int y) {
  const double p = g.vertical ? y : x;
  const double start = g.vertical ? g.rect.top : g.rect.left;
  const double length = g.vertical ? g.rect.Height() : g.rect.Width();
  // A channel without length reads its start.
  const double f = length > 0 ? (p - start) / length : 0;
  const double span = range.max - range.min;
  double value = range.min;
  if (g.method & kSliderLog) {
    double d = step.percent ? step.value * 0.01 : step.value / span;
    if (d == 0 || !std::isfinite(d)) d = 0.01;
    const double ratio = SliderLogStepRatio(range.min, range.max, step);
    // Logarithmic distance is counted from the minimum's end, which is the bottom of a vertical
    // channel; the reversed flag plays no part.
    const double along = g.vertical ? length - (p - start) : p - start;
    const long n = length > 0 ? static_cast<long>(along / (d * length) + 0.5) : 0;
    // Raises the ratio to the power |n| by repeated squaring: for n = 5 it multiplies the ratio by
    // its fourth power. A point before the minimum's end can make n negative, which inverts the
    // power.
    double power = 1, base = ratio;
    for (unsigned long k = static_cast<unsigned long>(n < 0 ? -n : n); k; k >>= 1) {
      if (k & 1) power *= base;
      base *= base;
    }
    value = range.min * (n < 0 ? 1 / power : power);
  } else if (g.method & kSliderList) {
    if (!list.empty()) {
      const double from = g.vertical ? 1 - f : f;
      const long count = static_cast<long>(list.size());
      // The channel is cut into equal shares, one per item: halfway along four items selects index
      // 2. The clamp is needed because the far end gives an index equal to the count.
      const long index = std::clamp(static_cast<long>(from * static_cast<double>(count)), 0L, count - 1);
      value = list[static_cast<std::size_t>(index)];
    }
  } else {
    value = g.reversed ? range.max - f * span : range.min + f * span;
    const double grid = SliderLinearStep(step, stepBase);
    // The grid counts from zero, not from the minimum: 7.3 on a grid of 2 gives 6. Rounding can
    // therefore land below the minimum, which the final clamp corrects.
    if (grid != 0) value = std::floor(value / grid) * grid;
  }
  return std::clamp(value, range.min, range.max);
}

int SliderThumbPosition(const SliderRange& range, int method, bool vertical, int r0, int r1,
                        const SliderLogMapping& mapping) {
  if (method & (kSliderLog | kSliderList)) {
    // Zero has no logarithm, so it is placed at the offset, where the value 1 sits.
    if (range.current == 0) return static_cast<int>(mapping.offset);
    return static_cast<int>(mapping.offset + mapping.scale * std::log10(std::max(range.current, 1e-50)));
  }
  const int pos =
      static_cast<int>(static_cast<double>(r1 - r0) / (range.max - range.min) * (range.current - range.min));
  // Vertical positions count back from r1, so larger values are higher: 3 in 0 .. 10 over 0 .. 100
  // is 70 vertically and 30 horizontally.
  return vertical ? r1 - pos : r0 + pos;
}

SliderStep SliderStepOfCommand(int command) {
  switch (command) {
    case 760:
    case 763:
    case 764:
    case 767:
    case 17644:
    case 17647:
      return SliderStep::kDown;
    case 761:
    case 762:
    case 765:
    case 766:
    case 17645:
    case 17646:
      return SliderStep::kUp;
    case 17642:
    case 17655:
    case 17657:
      return SliderStep::kToMin;
    case 17643:
    case 17656:
    case 17658:
      return SliderStep::kToMax;
    case 17648:
    case 17650:
    case 17673:
      return SliderStep::kLargeUp;
    case 17649:
    case 17651:
    case 17674:
      return SliderStep::kLargeDown;
    default:
      return SliderStep::kNone;
  }
}

double SliderSteppedValue(SliderStep step, const SliderRange& range, int method, const SliderStepSize& size,
                          const std::vector<double>& list) {
  const double a = range.current;
  if (step == SliderStep::kToMin) return range.min;
  if (step == SliderStep::kToMax) return range.max;
  if (method & kSliderList) {
    std::size_t c = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == a) {
        c = i;
        break;
      }
    const bool down = step == SliderStep::kDown || step == SliderStep::kLargeDown;
    // The test for c > 0 must come first, since c is unsigned and c - 1 would wrap at the first
    // item. Large steps also move by a single item in a list.
    if (down) return c > 0 && c - 1 < list.size() ? list[c - 1] : a;
    return c + 1 < list.size() ? list[c + 1] : a;
  }
  if (method & kSliderLog) {
    const double d = SliderLogStepRatio(range.min, range.max, size);
    switch (step) {
      case SliderStep::kDown:
        return a / d;
      case SliderStep::kUp:
        return a * d;
      case SliderStep::kLargeUp:
        return a * (10 * d);
      case SliderStep::kLargeDown:
        return a / (10 * d);
      default:
        return a;
    }
  }
  // The width of an ordered range is positive, so the step keeps its direction: 1% of 0 .. 50
  // moves by 0.5, and a large step by 5.
  const double d = SliderLinearStep(size, range.max - range.min);
  switch (step) {
    case SliderStep::kDown:
      return a - d;
    case SliderStep::kUp:
      return a + d;
    case SliderStep::kLargeUp:
      return a + 10 * d;
    case SliderStep::kLargeDown:
      return a - 10 * d;
    default:
      return a;
  }
}

}  // namespace orvx
