#include "tools/model/graph_axes.h"

#include <algorithm>
#include <cmath>

#include "core/numbers/engineering_numbers.h"
#include "tools/model/fit_engine.h"

namespace orvx {
namespace {

constexpr double kTiny = 1e-12;

double SafeLog10Of(double v) { return v > 0 ? std::log10(v) : -50.0; }

}  // namespace

double PlotCoordinate(double v, bool logarithmic) { return logarithmic ? std::log10(std::max(v, 1e-50)) : v; }

double RoundToOneDigit(bool down, double x) {
  if (!(x > 0)) return 1;
  const double l = std::log10(x);
  double k = std::floor(std::fabs(l) + 0.001);
  if (l < 0) k = -k - 1;
  const double d = std::pow(10.0, k);
  const double r = down ? std::floor(x / d + 0.001) * d : std::ceil(x / d - 0.001) * d;
  return r > 0 ? r : 1;
}

int NiceAxisLimits(bool logarithmic, double lo, double hi, int divisions, double* outLow, double* outHigh) {
  if (std::isnan(lo) || std::isnan(hi) || std::isinf(lo) || std::isinf(hi)) return 1;
  const int d = std::max(1, divisions);
  const double span = std::max(std::fabs(lo), std::fabs(hi));
  const bool sameSide = (lo >= 0) == (hi >= 0);
  if (lo == hi || (sameSide && span > 0 && std::fabs(hi - lo) / span < 1e-4)) {
    if (lo >= 0) {
      hi = 1.5 * lo + kTiny;
      lo = 0.5 * lo - kTiny;
    } else {
      hi = 0.5 * lo + kTiny;
      lo = 1.5 * lo - kTiny;
    }
  }
  double e = (hi - lo) / d;
  if (!(e > 0)) e = 0.001;
  double k;
  if (logarithmic) {
    k = std::trunc(e);
  } else {
    k = e > 0 ? std::trunc(std::log10(e)) : -30;
  }
  if (e < 1) k -= 1;
  const double u = logarithmic ? k : std::pow(10.0, k);
  static const double kCandidates[] = {1, 2, 5, 10, 20};
  int first = 3;
  for (int i = 0; i < 3; ++i)
    if (u != 0 && e / u < kCandidates[i] + kTiny) {
      first = i;
      break;
    }
  double s = 0, m = 0, l = 0;
  for (int i = first; i < 5; ++i) {
    s = u * kCandidates[i];
    if (s == 0) continue;
    m = std::floor(lo / s + kTiny);
    l = std::ceil(hi / s - kTiny);
    if (l - m <= d) break;
  }
  if (s == 0) {
    s = 1;
    m = std::floor(lo);
    l = std::ceil(hi);
  }
  double low = std::min(lo, m * s - std::floor((d + m - l) / 2) * s);
  double high = std::max(hi, d * s + low);
  if (logarithmic) {
    const double a0 = RoundToOneDigit(true, std::pow(10.0, low));
    const double b0 = RoundToOneDigit(false, std::pow(10.0, high));
    const double a = a0 > 0 ? std::log10(a0) : -30;
    const double b = b0 > 0 ? std::log10(b0) : -30;
    if (a != b) {
      low = a;
      high = b;
    }
  }
  if (low == 0 && high == 0) high = 1;
  if (low == high) high = 2 * low;
  *outLow = low;
  *outHigh = high;
  return 0;
}

int AxisSign(const MdlPart& part, const MdlGraph& graph, int axis) {
  const int base = part.polarity == 2 ? 2 : 0;
  return graph.signs[base + (axis ? 1 : 0)];
}

void GetGraphRanges(const MdlPart& part, const MdlGraph& graph, double* xMin, double* yMin, double* xMax,
                    double* yMax) {
  const bool logX = (graph.logFlags & 2) != 0, logY = (graph.logFlags & 1) != 0;
  const int sx = AxisSign(part, graph, 0), sy = AxisSign(part, graph, 1);
  if (graph.manualScale) {
    auto read = [&](int i) { return ParseNumber(graph.rangeTexts[i].c_str()); };
    *xMin = PlotCoordinate(read(0), logX) * sx;
    *xMax = PlotCoordinate(read(1), logX) * sx;
    *yMin = PlotCoordinate(read(2), logY) * sy;
    *yMax = PlotCoordinate(read(3), logY) * sy;
    return;
  }
  if (graph.pointCount < 2 || graph.style > 0) {
    double lo0 = graph.defaultRanges[0], hi0 = graph.defaultRanges[2];
    double lo1 = graph.defaultRanges[1], hi1 = graph.defaultRanges[3];
    const bool si = part.type == kMdlCore && part.coreUnits != 0;
    if (graph.xFromY) {
      if (si) {
        lo1 *= 1e-4;
        hi1 *= 1e-4;
      }
      *yMin = PlotCoordinate(lo1, logY);
      *yMax = PlotCoordinate(hi1, logY);
    } else {
      if (si) {
        lo0 *= kMdlAmperePerOersted;
        hi0 *= kMdlAmperePerOersted;
      }
      *xMin = PlotCoordinate(lo0, logX);
      *xMax = PlotCoordinate(hi0, logX);
    }
  }
  if (graph.style == 0) {
    for (int i = 0; i < graph.pointCount; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (k < graph.x.size() && !(logX && graph.x[k] == 0)) {
        const double v = PlotCoordinate(graph.x[k], logX);
        *xMin = std::min(*xMin, v);
        *xMax = std::max(*xMax, v);
      }
      if (k < graph.y.size() && !(logY && graph.y[k] == 0)) {
        const double v = PlotCoordinate(graph.y[k], logY);
        *yMin = std::min(*yMin, v);
        *yMax = std::max(*yMax, v);
      }
    }
  }
}

void SetAxisTransform(MdlGraph& graph, double low, double high, int axis, double extent, double highPixel) {
  const int a = axis ? 1 : 0;
  double* t = graph.axisTransform;
  t[4 + a] = low;
  t[6 + a] = high;
  const double f = a ? extent : -extent;
  const bool logarithmic = (graph.logFlags & (a ? 1 : 2)) != 0;
  double scale, origin;
  if (!logarithmic) {
    if (low == high) {
      scale = -f;
      high = 1;
    } else {
      scale = f / (low - high);
    }
    origin = highPixel - scale * high;
  } else {
    double h = std::pow(10.0, high);
    if (!(h > 0)) h = 1e-4;
    double l = std::pow(10.0, low);
    if (!(l > 0)) l = h * 1e-5;
    const double ratio = SafeLog10Of(l / h);
    scale = ratio != 0 ? f / ratio : -f;
    origin = highPixel - scale * SafeLog10Of(h);
  }
  t[0 + a] = origin;
  t[2 + a] = scale;
}

void SetRangeText(MdlGraph& graph, double value, int index) {
  if (index < 0 || index > 3) return;
  std::string text = FormatNumber(value, 2, ' ', 2);
  if (text.size() > 19) text.resize(19);
  graph.rangeTexts[index] = text;
}

bool GetGraphCellRect(const MdlRect& area, MdlRect* out, int count, int n) {
  static const int kRows[10] = {1, 1, 2, 2, 2, 2, 2, 2, 3, 3};
  static const int kColumns[10] = {1, 2, 2, 2, 3, 3, 4, 4, 3, 4};
  if (count < 1 || !out) return false;
  count = std::min(count, 10);
  const int rows = kRows[count - 1], columns = kColumns[count - 1];
  const int h = (area.bottom - area.top) / rows, w = (area.right - area.left) / columns;
  const int column = n / rows, row = n % rows;
  out->left = area.left + column * w;
  out->top = area.top + row * h;
  out->right = out->left + w;
  out->bottom = out->top + h;
  return true;
}

}  // namespace orvx
