/*
 * Turns the runs of a 2D plot into a surface over X and Z, and supplies the geometry, colours,
 * title and cursor readout for showing it. CG3DDoc::UpdateResults picks a curve, a performance
 * expression or a distortion table from the source plot, gathers its values and resamples them
 * onto a Graph3DGrid of patches + 1 points each way. The grid is allocated first, filled row by
 * row and finished last, when its rows may be flipped and its ranges are set. The axis flags must
 * be set before the grid is prepared, since they decide between linear and logarithmic
 * interpolation. Titles and the cursor table rely on dataReady, which is set once the grid is
 * complete.
 */
#include "plots/graph3d/graph3d_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "catalog/analysis_kinds.h"
#include "circuit/file/stepping_flags.h"
#include "core/lists/doc_list.h"
#include "core/math/guarded_math.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "core/text/char_class.h"
#include "engine/context/documents.h"
#include "engine/context/option_table.h"
#include "engine/context/run_branches.h"
#include "engine/context/thread.h"
#include "expr/compiler/cexpr.h"
#include "plots/distortion/distortion_measure_names.h"
#include "plots/distortion/distortion_measures.h"
#include "plots/performance/analysis_curve_texts.h"
#include "plots/performance/performance_doc.h"

namespace orvx {

namespace {
constexpr int kErrorWordString = 27;
}  // namespace

Graph3DSettings::Graph3DSettings() {
  font.SetDefault();
  // Set after SetDefault, so the plot's own font colour is the one that stays.
  font.colour = fontColor;
  SetFormatSpec(&formulaFormat, "3");
  for (int a = 0; a < 3; ++a) {
    SetFormatSpec(&scaleFormat[a], "2");
    SetFormatSpec(&valueFormat[a], "3");
  }
}

// Brings the angles into 0 to 360 with both ends allowed: -30 becomes 330, 725 becomes 5 and 360
// stays. A value that is not finite is set to 0 first, because adding or subtracting 360 would not
// change an infinity and the loops would not end.
void Graph3DSettings::NormalizeAngles() {
  for (double* r : {&xRot, &yRot, &zRot}) {
    if (!std::isfinite(*r)) *r = 0;
    while (*r < 0) *r += 360;
    while (*r > 360) *r -= 360;
  }
}

// Reads a whole number of patches and returns 0 for text it rejects. Blanks after the number are
// accepted, so "40 " gives 40, while "40x", "4.5" and an empty text give 0. A number too long for
// strtol comes back as its limit and fails the range check.
int ParsePatches(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const long n = std::strtol(begin, &end, 10);
  if (end == begin) return 0;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != 0 || n < 1 || n > kGraph3DMaxPatches) return 0;
  return static_cast<int>(n);
}

// Addresses the grid as a list of points, row by row, with X, value and Z as columns 0, 1 and 2.
// With 41 columns, point 85 is row 2, column 3. A bad index yields a pointer to a static zero, so
// the result is not null. Other pointers lead into the grid's vectors and last until those are
// reallocated.
const double* Graph3DGrid::PointValue(int column, int point) const {
  static const double zero = 0;
  if (columns <= 0 || point < 0 || point >= columns * rows) return &zero;
  const int r = point / columns, c = point % columns;
  if (column == 0) return &xs[static_cast<std::size_t>(c)];
  if (column == 1) return &values[static_cast<std::size_t>(point)];
  if (column == 2) return &zs[static_cast<std::size_t>(r)];
  return &zero;
}

// The coordinate used along an axis: the value itself, or log10 of its magnitude. Zero maps to -50
// instead of minus infinity, and the sign is lost, so -100 and 100 both give 2.
double AxisSpace(double v, bool linear) {
  if (linear) return v;
  return v == 0 ? -50.0 : std::log10(std::fabs(v));
}

namespace {

// Positions from low to high, the last one exact.
void LayOut(std::vector<double>& at, int n, double low, double high, bool linear) {
  at.assign(static_cast<std::size_t>(n), low);
  if (n < 2) return;
  // A bound at or below zero has no logarithm, so the positions are then spaced linearly even on a
  // logarithmic axis.
  if (linear || low <= 0 || high <= 0) {
    for (int i = 0; i < n; ++i) at[static_cast<std::size_t>(i)] = low + i * (high - low) / (n - 1);
  } else {
    // A constant ratio between neighbours: four positions from 1 to 1000 use q = 10 and give 1,
    // 10, 100, 1000.
    const double q = std::pow(high / low, 1.0 / (n - 1));
    for (int i = 1; i < n; ++i) at[static_cast<std::size_t>(i)] = at[static_cast<std::size_t>(i - 1)] * q;
  }
  // Repeated multiplication gathers rounding. A last position slightly above high would lie
  // outside the run in RunRow and lose its column.
  at.back() = high;
}

// The run's value at every X position: invalid outside its X extent.
void RunRow(const Graph3DRun& run, const std::vector<double>& xs, bool logX, bool logY, std::vector<double>& out,
            std::vector<std::uint8_t>& ok) {
  // X and Y may differ in length, so the shorter one sets the number of points. Positions without
  // data keep -1 and stay invalid.
  const std::size_t n = std::min(run.x.size(), run.y.size());
  out.assign(xs.size(), -1.0);
  ok.assign(xs.size(), 0);
  if (n == 0) return;
  // The extent is taken from the two end points, which relies on the X values being in order.
  const double lo = std::min(run.x.front(), run.x[n - 1]), hi = std::max(run.x.front(), run.x[n - 1]);
  std::size_t k = 0;
  for (std::size_t c = 0; c < xs.size(); ++c) {
    const double x = xs[c];
    if (x < lo || x > hi) continue;
    if (n == 1) {
      out[c] = run.y[0];
      ok[c] = 1;
      continue;
    }
    // Searches go on from the last segment found (the X values ascending).
    if (k > 0) --k;
    while (k + 2 < n && run.x[k + 1] < x) ++k;
    const double x0 = run.x[k], x1 = run.x[k + 1], y0 = run.y[k], y1 = run.y[k + 1];
    double v;
    // Two points at the same X form a vertical step; the later value is taken and a division by
    // zero avoided.
    if (x1 == x0) {
      v = y1;
    } else {
      // On logarithmic axes both the position and the value are interpolated by decades. Between
      // (1, 1) and (100, 100), x = 10 gives t = 0.5 and a value of 10. A zero value at either end
      // has no logarithm, so such a segment is interpolated linearly in Y.
      const double t = logX && x0 > 0 && x1 > 0 ? (std::log10(x) - std::log10(x0)) / (std::log10(x1) - std::log10(x0))
                                                : (x - x0) / (x1 - x0);
      if (logY && y0 != 0 && y1 != 0)
        v = std::pow(10.0, AxisSpace(y0, false) + (AxisSpace(y1, false) - AxisSpace(y0, false)) * t);
      else
        v = y0 + (y1 - y0) * t;
    }
    out[c] = v;
    ok[c] = 1;
  }
}

}  // namespace

namespace {

// The grid's positions laid out over the ranges and its values cleared;
// false (the grid emptied) when it cannot be allocated.
bool AllocGrid(int patchesX, int patchesZ, const double xRange[2], const double zRange[2], const Graph3DAxes& axes,
               Graph3DGrid& grid) {
  // A number of patches needs one more point than patches: 40 patches give 41 columns.
  const int C = std::clamp(patchesX, 1, kGraph3DMaxPatches) + 1;
  const int R = std::clamp(patchesZ, 1, kGraph3DMaxPatches) + 1;
  try {
    grid.columns = C;
    grid.rows = R;
    LayOut(grid.xs, C, xRange[0], xRange[1], axes.linear[0] != 0);
    LayOut(grid.zs, R, zRange[0], zRange[1], axes.linear[2] != 0);
    grid.values.assign(static_cast<std::size_t>(C) * R, 0.0);
    grid.valid.assign(static_cast<std::size_t>(C) * R, 0);
  } catch (const std::bad_alloc&) {
    grid = Graph3DGrid{};
    return false;
  }
  return true;
}

// FlipZ reverses the rows (positions, values and valid flags together);
// then the ranges: the value range over every point, widened to v..v + 1
// when flat.
void FinishGrid(const double xRange[2], const double zRange[2], bool flipZ, Graph3DGrid& grid) {
  const int C = grid.columns, R = grid.rows;
  if (flipZ)
    for (int r = 0; r < R / 2; ++r) {
      // Row r changes places with its mirror row; with an odd number of rows the middle one stays
      // where it is.
      const int s = R - 1 - r;
      std::swap(grid.zs[static_cast<std::size_t>(r)], grid.zs[static_cast<std::size_t>(s)]);
      std::swap_ranges(grid.values.begin() + static_cast<std::ptrdiff_t>(r) * C,
                       grid.values.begin() + static_cast<std::ptrdiff_t>(r + 1) * C,
                       grid.values.begin() + static_cast<std::ptrdiff_t>(s) * C);
      std::swap_ranges(grid.valid.begin() + static_cast<std::ptrdiff_t>(r) * C,
                       grid.valid.begin() + static_cast<std::ptrdiff_t>(r + 1) * C,
                       grid.valid.begin() + static_cast<std::ptrdiff_t>(s) * C);
    }
  double vmin = 1e200, vmax = -1e200;
  for (double v : grid.values) {
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  }
  // A flat surface would have a range of zero, and scaling by that range would divide by zero.
  if (vmin == vmax) vmax = vmin + 1;
  if (vmax != 0 && vmin / vmax > 0.999999) vmax *= 1.000001;
  grid.range[0][0] = xRange[0];
  grid.range[0][1] = xRange[1];
  grid.range[1][0] = vmin;
  grid.range[1][1] = vmax;
  // The Z range follows the rows: its first entry belongs to row 0, which after a flip is the
  // upper end.
  grid.range[2][0] = flipZ ? zRange[1] : zRange[0];
  grid.range[2][1] = flipZ ? zRange[0] : zRange[1];
  grid.colourRange[0] = vmin;
  grid.colourRange[1] = vmax;
}

}  // namespace

// Fills the grid row by row. Each row finds the two runs whose Z values enclose its own, resamples
// both onto the X positions and blends them. Returns 0, or 15002 when the grid cannot be
// allocated.
int PrepareGraph3DGrid(const std::vector<Graph3DRun>& runs, int patchesX, int patchesZ, const double xRange[2],
                       const double zRange[2], const Graph3DAxes& axes, bool flipZ, Graph3DGrid& grid,
                       const std::function<void(int)>& progress) {
  if (!AllocGrid(patchesX, patchesZ, xRange, zRange, axes, grid)) return 15002;
  const int C = grid.columns, R = grid.rows;
  // The runs in order of Z; ties keep their listed order.
  std::vector<int> order(runs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The runs themselves stay in place; the index list is sorted, and the code below reaches a run
  // through it.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return runs[a].z < runs[b].z; });
  const bool logX = !axes.linear[0], logY = !axes.linear[1], logZ = !axes.linear[2];
  // The interval whose lower run answers for z: the last one takes what no
  // earlier interval took.
  auto interval = [&](double z) -> int {
    if (order.empty()) return -1;
    // The intervals are half open, so a Z equal to a run's own picks that run as the lower one.
    // Runs that share a Z form an empty interval: for 1, 1, 2 a row at 1 takes the second run. No
    // runs at all gives -1.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
      if (runs[order[i]].z <= z && z < runs[order[i + 1]].z) return static_cast<int>(i);
    return static_cast<int>(order.size()) - 1;
  };
  std::vector<double> lower, upper;
  std::vector<std::uint8_t> lowerOk, upperOk;
  // A start value that interval cannot return, so the first row with data always loads its runs.
  int last = -2;
  for (int r = 0; r < R; ++r) {
    if (progress) progress(static_cast<int>((r + 1) * 100.0 / R));
    const double z = grid.zs[static_cast<std::size_t>(r)];
    const int i = interval(z);
    double* row = &grid.values[static_cast<std::size_t>(r) * C];
    std::uint8_t* ok = &grid.valid[static_cast<std::size_t>(r) * C];
    if (i < 0) continue;
    const bool hasUpper = static_cast<std::size_t>(i) + 1 < order.size();
    // Neighbouring rows often fall into the same interval, and their resampled runs are kept until
    // it changes.
    if (i != last) {
      RunRow(runs[order[i]], grid.xs, logX, logY, lower, lowerOk);
      if (hasUpper) RunRow(runs[order[i + 1]], grid.xs, logX, logY, upper, upperOk);
      last = i;
    }
    const double z0 = runs[order[i]].z;
    const double z1 = hasUpper ? runs[order[i + 1]].z : z0;
    // t is the weight of the lower run. With runs at Z 0 and 10, a row at 2.5 gets t = 0.75, so
    // values 4 and 8 blend to 4 * 0.75 + 8 * 0.25 = 5.
    double t = 1;
    if (hasUpper && z0 != z1)
      t = logZ ? 1 - (AxisSpace(z, false) - AxisSpace(z0, false)) / (AxisSpace(z1, false) - AxisSpace(z0, false))
               : 1 - (z - z0) / (z1 - z0);
    for (int c = 0; c < C; ++c) {
      // Without an upper run there is nothing to blend, and the last run's values and valid flags
      // are copied.
      if (!hasUpper) {
        row[c] = lower[static_cast<std::size_t>(c)];
        ok[c] = lowerOk[static_cast<std::size_t>(c)];
        continue;
      }
      // A point between two runs needs data from both; where one of them does not reach this X,
      // the point stays invalid at 0.
      ok[c] = lowerOk[static_cast<std::size_t>(c)] && upperOk[static_cast<std::size_t>(c)];
      if (!ok[c]) continue;
      const double lo = lower[static_cast<std::size_t>(c)], up = upper[static_cast<std::size_t>(c)];
      if (logY) {
        const double e = AxisSpace(up, false) + (AxisSpace(lo, false) - AxisSpace(up, false)) * t;
        // The blend is done on exponents, and the limits keep the power within the range of a
        // double.
        row[c] = std::pow(10.0, std::clamp(e, -300.0, 300.0));
      } else {
        row[c] = lo * t + up * (1 - t);
      }
    }
  }
  // The flip comes last because the rows were filled by their unflipped Z positions.
  FinishGrid(xRange, zRange, flipZ, grid);
  return 0;
}

// ---- distortion surfaces

int DistortionSweepCode(int flags) { return kAxisCodeStepRow + 50 + (1 - (flags & 1)); }

namespace {
// A name with its unit in parentheses, unless it carries it already.
std::string WithUnit(const std::string& name, std::uint32_t flags) {
  // The unit is compared with the end of the name, so a name that already carries it does not get
  // it twice.
  const std::string unit = FormatDistMeasureUnits(flags);
  const std::string suffix = "(" + unit + ")";
  if (unit.empty() ||
      (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0))
    return name;
  return name + " " + suffix;
}
}  // namespace

std::string DistortionQuantityName(int analysis, std::uint32_t flags, int n) {
  return WithUnit(FormatDistMeasureName(analysis, flags, n, 0), flags);
}

bool DistortionQuantityValid(std::uint32_t flags) { return IsDistMeasureCodeValid(flags); }

namespace {
double Log10OrFloor(double v) { return v == 0 ? -50.0 : std::log10(std::fabs(v)); }
}  // namespace

// Finds the segment of xs that holds x, searching from hint, and interpolates ys in it. The return
// value is the index where the search ended and can serve as the next hint. Bit 1 of logFlags
// makes the abscissa logarithmic, bit 2 the value. *valid can be cleared here but is not set to
// true, so the caller has to start it at true.
int InterpolateAt(double x, bool step, const double* xs, const double* ys, int last, int hint, int logFlags,
                  double* out, bool* valid, const std::uint8_t* validIn) {
  if (last < 0) {
    *out = 0;
    return 0;
  }
  auto use = [&](int i) {
    if (valid && validIn && !validIn[i]) *valid = false;
  };
  hint = std::clamp(hint, 0, last);
  // This also covers a single point, where last is 0 and there is no segment to search.
  if (hint == last) {
    // Past the last segment: the last point answers.
    *out = ys[last];
    use(last);
    return last;
  }
  // Equal within one part in a million and of the same sign: 999.9995 is near 1000, while values
  // on different sides of zero are not near.
  auto near = [](double a, double b) {
    if ((a < 0) != (b < 0)) return false;
    const double m = std::max(std::fabs(a), std::fabs(b));
    return m == 0 || std::fabs(a - b) < 1e-6 * m;
  };
  for (int i = hint; i < last; ++i) {
    const double a = xs[i], b = xs[i + 1];
    // Both directions are tested, so falling data is found as well as rising data.
    bool holds = (a <= x && x <= b) || (b <= x && x <= a);
    // A position a rounding off the ends of the data still belongs to
    // them.
    if (!holds && i == 0) holds = near(x, a);
    if (!holds && i == last - 1) holds = near(x, b);
    if (!holds) continue;
    // Stepped mode does not interpolate: the left point's value holds until x reaches the right
    // point exactly.
    if (step) {
      const int k = x == b ? i + 1 : i;
      *out = ys[k];
      use(k);
      return i;
    }
    use(i);
    use(i + 1);
    double at = x, x1 = a, x2 = b, y1 = ys[i], y2 = ys[i + 1];
    if (logFlags & 1) {
      at = Log10OrFloor(at);
      x1 = Log10OrFloor(x1);
      x2 = Log10OrFloor(x2);
    }
    if (logFlags & 2) {
      y1 = Log10OrFloor(y1);
      y2 = Log10OrFloor(y2);
    }
    // Points sharing an abscissa give the mean of their values, which also avoids a division by
    // zero.
    double v = x1 == x2 ? (y1 + y2) / 2 : y1 + (y2 - y1) * (at - x1) / (x2 - x1);
    // v is a base 10 exponent; multiplied by ln 10 it can go through limited_exp, which gives 10
    // to the power v.
    if (logFlags & 2) v = limited_exp(v * M_LN10);
    *out = v;
    return i;
  }
  // Outside the data: the end nearer to x (a run's scattered X values
  // need not reach the whole X range).
  const int end = std::fabs(x - xs[0]) < std::fabs(x - xs[last]) && hint == 0 ? 0 : last;
  *out = ys[end];
  use(end);
  return end;
}

// Builds a table with one line per value of the distortion sweep and one cell per run, holding the
// X quantity, the Y quantity and Z. The runs are listed once to find the table size and again to
// fill it, because probe keeps the list for one sweep value at a time. A failure returns false.
bool LoadDistortionData(CG2DDoc& source, const PerformanceSelection& selection, int zCode,
                        DistortionTable& table) {
  table = DistortionTable{};
  const int row = DistortionSweepCode(selection.distortionXFlags) - kAxisCodeStepRow;
  const CaseDimensions dims = DocumentCaseDimensions(source);
  // A sweep row that is not bound still counts as one sweep value, so the table has at least one
  // line.
  const int D = dims.stepBound[row] ? std::max(1, dims.stepValues[row]) : 1;
  PerformanceSelection probe = selection;
  int N = 0;
  for (int i = 0; i < D; ++i) {
    probe.steps[row] = i;
    const int count = probe.ListBranches(source, dims, zCode, 0);
    if (count <= 0) return false;
    // The sweep values may have different numbers of matching runs; the smallest is used so that
    // the table has no gaps. Counts of 5, 4 and 5 give 4 runs.
    N = i == 0 ? count : std::min(N, count);
  }
  try {
    table.cells.assign(static_cast<std::size_t>(D) * static_cast<std::size_t>(N), DistortionTriple{});
  } catch (const std::bad_alloc&) {
    table = DistortionTable{};
    return false;
  }
  table.sweeps = D;
  table.runs = N;
  const auto xFlags = static_cast<std::uint32_t>(selection.distortionXFlags);
  const auto yFlags = static_cast<std::uint32_t>(selection.distortionYFlags);
  // The input level shown as RMS is the stepped peak over the root of 2.
  const bool rmsInput = zCode == kAxisCodeDistortionVin && (xFlags & 0x400) != 0;
  for (int i = 0; i < D; ++i) {
    probe.steps[row] = i;
    // The list is needed again here for its branch numbers, and a list shorter than the table
    // would be read past its end.
    if (probe.ListBranches(source, dims, zCode, 0) < N) {
      table = DistortionTable{};
      return false;
    }
    for (int n = 0; n < N; ++n) {
      const int b = probe.lists[0][static_cast<std::size_t>(n)];
      DistortionTriple& t = table.At(i, n);
      EvalDistMeasureAt(source, &t.first, b, xFlags, selection.harmonic);
      EvalDistMeasureAt(source, &t.second, b, yFlags, selection.harmonic);
      t.z = BranchValueOfKind(source, b, zCode);
      // Matches the "VIN_RMS" title that MakeDistortionTitles gives under the same two conditions.
      if (rmsInput) t.z /= std::sqrt(2.0);
    }
  }
  return true;
}

// Resamples data whose X and Z both vary from cell to cell, in two passes: first along the sweep
// for the runs, then across the runs for the columns. All grid points are marked valid, since
// InterpolateAt answers outside the data with an end point. The work vectors can throw bad_alloc,
// which PrepareDistortionGrid catches.
void ResampleScattered(const DistortionTable& table, bool step, const Graph3DAxes& axes, Graph3DGrid& grid) {
  const int D = table.sweeps, N = table.runs, C = grid.columns, R = grid.rows;
  std::fill(grid.valid.begin(), grid.valid.end(), std::uint8_t{1});
  if (D <= 0 || N <= 0 || C <= 0 || R <= 0) return;
  // These are InterpolateAt's flag bits: 1 for a logarithmic abscissa and 2 for a logarithmic
  // value, so they can be joined with |.
  const int logX = axes.linear[0] ? 0 : 1, logValue = axes.linear[1] ? 0 : 2, logZ = axes.linear[2] ? 0 : 1;
  auto ascending = [](const std::vector<double>& v) {
    for (std::size_t k = 1; k < v.size(); ++k)
      if (v[k] < v[k - 1]) return false;
    return true;
  };
  // Pass 1: each run along the sweep, at every X position.
  std::vector<double> values(static_cast<std::size_t>(N) * C), zs(static_cast<std::size_t>(N) * C);
  std::vector<double> first(static_cast<std::size_t>(D)), second(first), z(first);
  for (int n = 0; n < N; ++n) {
    for (int i = 0; i < D; ++i) {
      const DistortionTriple& t = table.At(i, n);
      first[static_cast<std::size_t>(i)] = t.first;
      second[static_cast<std::size_t>(i)] = t.second;
      z[static_cast<std::size_t>(i)] = t.z;
    }
    // A hint helps only with rising abscissae. Measured X values may go back and forth, and the
    // search then starts from 0 each time.
    const bool up = ascending(first);
    int hint = 0;
    for (int c = 0; c < C; ++c) {
      const double x = grid.xs[static_cast<std::size_t>(c)];
      // Going back one index also turns a returned last point into the last segment; a hint equal
      // to last would make InterpolateAt answer with the last point at once.
      const int start = up ? std::max(0, hint - 1) : 0;
      const std::size_t at = static_cast<std::size_t>(n) * C + static_cast<std::size_t>(c);
      hint = InterpolateAt(x, step, first.data(), second.data(), D - 1, start, logX | logValue, &values[at]);
      // Z is found at the same X and from the same start as the value, because a run's Z may
      // change along its sweep. The value bit is left out, so Z itself is interpolated linearly.
      InterpolateAt(x, step, first.data(), z.data(), D - 1, start, logX, &zs[at]);
    }
  }
  // Pass 2: each X position along the runs, at every Z position.
  std::vector<double> along(static_cast<std::size_t>(N)), abscissa(along);
  for (int c = 0; c < C; ++c) {
    for (int n = 0; n < N; ++n) {
      const std::size_t at = static_cast<std::size_t>(n) * C + static_cast<std::size_t>(c);
      // For this column the runs form a curve of value against Z, with the Z values found in the
      // first pass.
      along[static_cast<std::size_t>(n)] = values[at];
      abscissa[static_cast<std::size_t>(n)] = zs[at];
    }
    // The order has to be checked per column: runs can cross in Z, so it may hold at one X and not
    // at another.
    const bool up = ascending(abscissa);
    int hint = 0;
    for (int r = 0; r < R; ++r) {
      const int start = up ? std::max(0, hint - 1) : 0;
      double v = 0;
      hint = InterpolateAt(grid.zs[static_cast<std::size_t>(r)], step, abscissa.data(), along.data(), N - 1, start,
                           logZ | logValue, &v);
      grid.values[static_cast<std::size_t>(r) * C + static_cast<std::size_t>(c)] = v;
    }
  }
}

// The counterpart of PrepareGraph3DGrid for a distortion table, with the same allocation and
// finishing steps. If the work arrays cannot be allocated, the grid is emptied, so no half filled
// surface remains.
int PrepareDistortionGrid(const DistortionTable& table, int patchesX, int patchesZ, const double xRange[2],
                          const double zRange[2], const Graph3DAxes& axes, bool flipZ, bool step,
                          Graph3DGrid& grid) {
  if (!AllocGrid(patchesX, patchesZ, xRange, zRange, axes, grid)) return 15002;
  try {
    ResampleScattered(table, step, axes, grid);
  } catch (const std::bad_alloc&) {
    grid = Graph3DGrid{};
    return 15002;
  }
  FinishGrid(xRange, zRange, flipZ, grid);
  return 0;
}

// ---- projection

void Graph3DTransform::Reset(const double ranges[3][2], const Graph3DAxes& axes, int width, int top, int bottom) {
  auto span = [&](int a, double lo, double hi) {
    if (axes.linear[a]) return hi - lo;
    const double q = lo != 0 ? std::fabs(hi / lo) : 0;
    return q > 0 ? std::log10(q) : -50.0;
  };
  double xs = span(0, ranges[0][0], ranges[0][1]);
  double vs = span(1, ranges[1][0], ranges[1][1]);
  double zs = span(2, ranges[2][1], ranges[2][0]);  // minimum minus maximum
  // A span of zero is replaced by one unit, keeping the sign used for that axis, so the divisions
  // below are defined.
  if (xs == 0) xs = 1;
  if (vs == 0) vs = 1;
  if (zs == 0) zs = -1;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1 : 0;
  m[0][0] = width / xs;
  // With top above bottom on a screen whose Y grows downwards, the factor is negative, and larger
  // values are drawn higher.
  m[1][1] = (top - bottom) / vs;
  m[2][2] = width / zs;
  sx = sy = 1;
  ox = oy = 0;
}

void Graph3DTransform::Multiply(const double b[4][4]) {
  // The product is built in a separate matrix because the entries of m are read several times
  // while it forms. b is multiplied on the right, so with row vectors it acts after what m already
  // does.
  double r[4][4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i][j] += m[i][k] * b[k][j];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = r[i][j];
}

// Adds a turn about one axis: 0 is X, 1 the value axis and other numbers Z. Since the turns are
// multiplied in call order, changing that order changes the view.
void Graph3DTransform::Rotate(double degrees, int axis) {
  const double t = degrees * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
  double r[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Row vectors: [a b c 1] x R.
  if (axis == 0) {
    r[1][1] = c;
    r[1][2] = s;
    r[2][1] = -s;
    r[2][2] = c;
  } else if (axis == 1) {
    r[0][0] = c;
    r[0][2] = -s;
    r[2][0] = s;
    r[2][2] = c;
  } else {
    r[0][0] = c;
    r[0][1] = s;
    r[1][0] = -s;
    r[1][1] = c;
  }
  Multiply(r);
}


// A parallel projection: the depth column of the matrix is not used, so distance does not shrink
// anything. The offset is added before the screen scale. Coordinates on a logarithmic axis must be
// passed as AxisSpace gives them, because Reset scaled that axis by decades.
void Graph3DTransform::Project(double a, double b, double c, int* x, int* y) const {
  *x = ClampToInt((a * m[0][0] + b * m[1][0] + c * m[2][0] + ox) * sx);
  *y = ClampToInt((a * m[0][1] + b * m[1][1] + c * m[2][1] + oy) * sy);
}

// Chooses the direction in which rows and columns are visited from the quadrants of the two
// angles, which are expected in 0 to 360. The view of 30 and 30 degrees gives ascending columns
// and rows; turning yRot to 210 reverses both.
CellOrder SurfaceCellOrder(double xRot, double yRot) {
  CellOrder o;
  o.columnsDescending = yRot >= 180;
  const bool xOutside = xRot < 90 || xRot >= 270;
  const bool yFront = (yRot >= 0 && yRot < 90) || (yRot >= 270 && yRot <= 360);
  const bool yBack = yRot >= 90 && yRot < 270;
  o.rowsAscending = (xOutside && yFront) || (!xOutside && yBack);
  return o;
}

// Tells from the two angles whether a wall lies behind the surface. In the view of 30 and 30
// degrees the answer is true for the X wall, the floor and the remaining wall. The angles are
// expected in 0 to 360.
bool WallBehindSurface(int wall, double xRot, double yRot) {
  const double d = xRot, e = yRot;
  switch (wall) {
    case kWallX:
      return e < 180;
    case kWallFloor:
      return !((d < 180 && e >= 90 && e < 270) || (d >= 180 && (e < 90 || e >= 270)));
    default: {
      const bool dOutside = d < 90 || d >= 270, eOutside = e < 90 || e >= 270;
      return dOutside == eOutside;
    }
  }
}

// The direction of a screen edge in whole degrees from 0 to 359, counted anticlockwise. Screen Y
// grows downwards, so dy is negated: (10, -10) gives 45 and (0, 10) gives 270. An edge without
// length gives 0.
int EdgeAngle(double dx, double dy) {
  if (dx == 0 && dy == 0) return 0;
  double degrees = std::atan2(-dy, dx) * 180.0 / 3.14159265358979323846;
  if (degrees < 0) degrees += 360;
  const int whole = static_cast<int>(degrees);
  // A tiny negative angle plus 360 can round to exactly 360, which is the same direction as 0.
  return whole >= 360 ? 0 : whole;
}

// Walks 1, 2, ... 9, 10, 20, ... from the decade that holds lower and returns the positions to be
// marked. From 1 to 50 without minor grids these are 1, 10 and 50: the decade starts and the last
// position. Swapped bounds are put in order; a lower bound at or below zero gives an empty list.
std::vector<double> LogAxisPositions(double lower, double upper, bool minorGrids, bool minor25, bool labels) {
  std::vector<double> marked;
  if (lower > upper) std::swap(lower, upper);
  if (!(lower > 0) || !std::isfinite(upper)) return marked;
  // Labels get a small tolerance at the upper end, so that rounding in the walk does not drop the
  // one at the bound itself.
  const double end = labels ? upper * 1.000001 : upper;
  const double last = upper * 1.000001;
  double previousStep = -1;
  int sinceDecade = -1;  // positions since the last decade's first one, that one 1
  // Ten positions a decade: a bound on the walk whatever the bounds.
  for (double p = floor_pow10(lower); p <= end && marked.size() < 10000; p += floor_pow10(p)) {
    const double step = floor_pow10(p);
    // The step sizes are compared with a tolerance, and a change of step marks the start of a
    // decade.
    const bool newStep =
        previousStep < 0 || std::fabs(step - previousStep) > 1e-6 * std::max(step, previousStep);
    previousStep = step;
    if (newStep)
      sinceDecade = 1;
    else if (sinceDecade > 0)
      ++sinceDecade;
    // Positions below lower are passed over only after counting, so that 2 and 5 are still
    // recognised when the axis starts inside a decade.
    if (p < lower * (1 - 1e-12)) continue;
    const bool mark =
        newStep || p + step > last || minorGrids || (minor25 && (sinceDecade == 2 || sinceDecade == 5));
    if (mark) marked.push_back(p);
  }
  return marked;
}

// ---- contours

std::vector<double> ContourLevels(double low, double high) {
  std::vector<double> levels;
  // Levels lie a fifth of the range apart: 0 to 10 gives 2, 4, 6, 8 and 10. A flat, reversed or
  // NaN range fails the test below and gives none. Rounding in the sum can put the fifth level
  // above high, and it is then left out.
  const double step = 0.2 * (high - low);
  if (!(step > 0)) return levels;
  for (double l = low + step; l <= high && levels.size() < 5; l += step) levels.push_back(l);
  return levels;
}

// Finds where a level crosses the four edges of one grid cell, going round the cell from the edge
// along its first row. A cell outside the grid gives no crossings. A level that passes exactly
// through a corner is met by both edges there, so the count can reach 4.
ContourCrossings CellContour(const Graph3DGrid& g, int row, int column, double level) {
  ContourCrossings out;
  if (row < 0 || column < 0 || row + 1 >= g.rows || column + 1 >= g.columns) return out;
  struct Corner {
    int r, c;
  };
  const Corner edges[4][2] = {{{row, column}, {row, column + 1}},
                              {{row, column + 1}, {row + 1, column + 1}},
                              {{row + 1, column + 1}, {row + 1, column}},
                              {{row + 1, column}, {row, column}}};
  for (int e = 0; e < 4; ++e) {
    const Corner a = edges[e][0], b = edges[e][1];
    const double va = g.Value(a.r, a.c), vb = g.Value(b.r, b.c);
    if (!((va <= level && level <= vb) || (vb <= level && level <= va))) continue;
    // For corners 1 and 5 and level 2, t is 0.25. An edge lying wholly at the level has no single
    // crossing, and its first corner is taken.
    const double t = va == vb ? 0 : (level - va) / (vb - va);
    const double xa = g.xs[static_cast<std::size_t>(a.c)], xb = g.xs[static_cast<std::size_t>(b.c)];
    const double za = g.zs[static_cast<std::size_t>(a.r)], zb = g.zs[static_cast<std::size_t>(b.r)];
    out.x[out.count] = xa + (xb - xa) * t;
    out.z[out.count] = za + (zb - za) * t;
    out.onRight[out.count] = e == 1;
    ++out.count;
  }
  return out;
}

// ---- colours

const std::vector<std::uint32_t>& RainbowPalette() {
  // Built on first use and then shared. Four blocks of 255 entries run from red through yellow,
  // green and cyan to blue, and red sits in the low byte of an entry.
  static const std::vector<std::uint32_t> palette = [] {
    std::vector<std::uint32_t> p(kRainbowEntries);
    auto rgb = [](int r, int g, int b) { return static_cast<std::uint32_t>(r | (g << 8) | (b << 16)); };
    for (int i = 0; i < 255; ++i) {
      p[static_cast<std::size_t>(i)] = rgb(255, i, 0);
      p[static_cast<std::size_t>(255 + i)] = rgb(255 - i, 255, 0);
      p[static_cast<std::size_t>(510 + i)] = rgb(0, 255, i);
      p[static_cast<std::size_t>(765 + i)] = rgb(0, 255 - i, 255);
    }
    return p;
  }();
  return palette;
}

// Blends two colours channel by channel in integer steps, starting at c1 and reaching c2 at index
// 254. A channel going from 0 to 255 is 127 at index 127.
std::vector<std::uint32_t> ColourRamp(std::uint32_t c1, std::uint32_t c2) {
  std::vector<std::uint32_t> ramp(kRampEntries);
  for (int j = 0; j < kRampEntries; ++j) {
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((c1 >> shift) & 0xFF), b = static_cast<int>((c2 >> shift) & 0xFF);
      out |= static_cast<std::uint32_t>(a + (b - a) * j / 254) << shift;
    }
    ramp[static_cast<std::size_t>(j)] = out;
  }
  return ramp;
}

// The number of shades a mode distinguishes: 255 for the two-colour ramp, 1020 for the rainbow and
// 65280, which is 255 * 256, for the rest.
int ColourLevels(int mode) { return mode == 6 ? 255 : mode == 1 ? 1020 : 65280; }

// Maps a value to a level within the colour range and then to a colour. The index is counted from
// the top, so the highest value takes entry 0: red in the rainbow, the first colour in the ramp.
// Values outside the range take the end colours, and a flat range counts as level 0.
std::uint32_t SurfaceColour(int mode, double v, const double colourRange[2], const std::vector<std::uint32_t>& ramp) {
  const int levels = ColourLevels(mode);
  const double step = (colourRange[1] - colourRange[0]) / (levels - 1);
  int k = step > 0 ? ClampToInt((v - colourRange[0]) / step) : 0;
  k = std::clamp(k, 0, levels - 1);
  const int i = levels - k - 1;
  if (mode == 1) return RainbowPalette()[static_cast<std::size_t>(i)];
  if (mode == 6) return ramp.empty() ? 0 : ramp[static_cast<std::size_t>(std::min(i, static_cast<int>(ramp.size()) - 1))];
  // 16-bit shades: the high byte of the channel.
  const std::uint32_t c = 255 - static_cast<std::uint32_t>((i >> 8) & 0xFF);
  switch (mode) {
    case 2:
      return c | (c << 8) | (c << 16);
    case 3:
      return c << 16;
    case 4:
      return c;
    case 5:
      return c << 8;
    default:
      return 0xFFFFFF;
  }
}

// ---- the document

CG3DDoc::CG3DDoc() { kind = kKindPlot3D; }

// The cast gives null when the parent is missing or is not a 2D plot, and callers have to check
// for that.
CG2DDoc* CG3DDoc::Source() const { return dynamic_cast<CG2DDoc*>(parentPlot); }

namespace {
bool SameText(const std::string& a, const std::string& b) {
  // Compares two texts without regard to case; different lengths decide at once.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerChar(a[i]) != ToLowerChar(b[i])) return false;
  return true;
}
}  // namespace

int CG3DDoc::FindCurve() const {
  CG2DDoc* source = Source();
  if (!source) return -1;
  // The first curve that matches both expressions wins. Otherwise the last one with the right Y
  // expression is used, whatever its X, and -1 means that no curve matches.
  int yOnly = -1;
  for (int i = 0; i < source->recordCount && i < source->recordTotal; ++i) {
    const PlotWaveform& c = source->plotRecords[i];
    if (!SameText(c.expressionText[1], settings.expression)) continue;
    if (SameText(c.expressionText[0], settings.expressionX)) return i;
    yOnly = i;
  }
  return yOnly;
}

// Copies one curve's points out of the source, one run per branch, with the branch's zCode
// quantity as Z. A null list takes all branches; otherwise those not in the list are left out. A
// bad curve index gives an empty result.
std::vector<Graph3DRun> CollectRuns(CG2DDoc& source, int curve, int zCode,
                                    const std::vector<std::int32_t>* list) {
  std::vector<Graph3DRun> runs;
  if (curve < 0 || curve >= source.recordTotal) return runs;
  const PlotWaveform& c = source.plotRecords[curve];
  // The three lists may differ in length, so the shortest limits the branches that can be indexed.
  const std::size_t branches = std::min({source.branches.size(), c.firstPoint.size(), c.lastPoint.size()});
  for (std::size_t b = 0; b < branches; ++b) {
    if (list && std::find(list->begin(), list->end(), static_cast<std::int32_t>(b)) == list->end()) continue;
    const int first = c.firstPoint[b], last = c.lastPoint[b];
    // firstPoint and lastPoint are both included, so last below first means the branch has no
    // points.
    if (last < first) continue;
    Graph3DRun run;
    run.z = BranchValueOfKind(source, static_cast<int>(b), zCode);
    for (int k = 0; k <= last - first; ++k) {
      run.x.push_back(GetBranchPointValue(source, c.xColumn, k, curve, static_cast<int>(b)));
      run.y.push_back(GetBranchPointValue(source, c.yColumn, k, curve, static_cast<int>(b)));
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

// Turns one value per branch into runs: branches with exactly the same Z join one run and supply
// its points. Branches at (X, Z) of (2, 25), (1, 25) and (1, 50) give a run at 25 with X 1, 2 and
// a run at 50 with X 1. *error should be 0 on entry, as it keeps the first failure.
std::vector<Graph3DRun> GroupPerformanceRuns(const std::vector<std::int32_t>& branches,
                                             const std::function<PerformancePoint(int)>& position,
                                             const std::function<int(int, double*)>& value, int* error) {
  std::vector<Graph3DRun> runs;
  std::vector<std::vector<std::pair<double, double>>> points;
  for (const std::int32_t b : branches) {
    double y = 0;
    if (const int code = value(b, &y)) {
      // A failing branch is left out and the others still count.
      if (error && !*error) *error = code;
      continue;
    }
    const PerformancePoint p = position(b);
    // runs and points grow together, so index k means the same run in both.
    std::size_t k = 0;
    while (k < runs.size() && runs[k].z != p.z) ++k;
    if (k == runs.size()) {
      runs.emplace_back();
      runs.back().z = p.z;
      points.emplace_back();
    }
    points[k].emplace_back(p.x, y);
  }
  for (std::size_t k = 0; k < runs.size(); ++k) {
    // Branches come in the order of the cases, while RunRow needs rising X values.
    std::stable_sort(points[k].begin(), points[k].end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [x, y] : points[k]) {
      runs[k].x.push_back(x);
      runs[k].y.push_back(y);
    }
  }
  return runs;
}

namespace {
// The Z variable the runs vary in when the chosen one does not vary: a
// temperature list, else the first stepped row, else the Monte Carlo case,
// else the second sweep, else the kept runs; never the X variable.
int FallbackZCode(const CaseDimensions& dims, int xCode) {
  // The result is -1 only when X is the run number and nothing else varies; the caller then gives
  // up.
  if (dims.temperatureList && dims.temperatures > 1 && xCode != kAxisCodeTemperature) return kAxisCodeTemperature;
  if (dims.stepping)
    for (int r = 0; r < kCaseStepRows; ++r)
      if (dims.StepPresent(r) && xCode != kAxisCodeStepRow + r) return kAxisCodeStepRow + r;
  if (dims.monteCarlo && xCode != kAxisCodeMonteCarlo) return kAxisCodeMonteCarlo;
  if (dims.secondSweep && xCode != kAxisCodeSecondSweep) return kAxisCodeSecondSweep;
  return xCode != kAxisCodeRun ? kAxisCodeRun : -1;
}

// A run-variable axis: a stepped row is logarithmic unless it steps
// linearly or through a list of values; the other variables are linear.
int RunAxisLinear(const CG2DDoc& source, int code) {
  if (code < kAxisCodeStepRow || code >= kAxisCodeStepRow + kCaseStepRows) return 1;
  const std::size_t row = static_cast<std::size_t>(code - kAxisCodeStepRow);
  // The code range alone does not prove that the source has a record for the row, so the index is
  // checked as well.
  if (row >= std::size(source.stepRecords)) return 1;
  return (source.stepRecords[row].flags & static_cast<std::uint32_t>(kStepLinear | kStepList)) != 0 ? 1 : 0;
}

bool VariesIn(const CG2DDoc& source, int code) {
  return code > 0 && code != kAxisCodeCurveX && !XVariableMissing(source, code);
}
}  // namespace

// Rebuilds the surface from the source plot. The old state is cleared first, so after a failure no
// outdated grid is shown. A return of 0 does not mean there is a surface: without a source,
// matching runs or points it is also 0, and dataReady tells the difference.
int CG3DDoc::UpdateResults() {
  messageText.clear();
  dataReady = 0;
  cursorReady = false;
  grid = Graph3DGrid{};
  rowBranches.clear();
  rowSourceBranches.clear();
  CG2DDoc* source = Source();
  if (!source || source->recordCount <= 0) return 0;
  const CaseDimensions dims = DocumentCaseDimensions(*source);
  // The stored choices may point beyond the cases the source now has, so they are limited before
  // use.
  selection.Clamp(dims);
  if (source->analysisKind == kAnalysisHmDistortion || source->analysisKind == kAnalysisImDistortion)
    return UpdateDistortionResults(*source, dims);
  const bool performance = settings.performance != 0;
  sourceCurve = performance ? -1 : FindCurve();
  if (!performance && sourceCurve < 0) {
    char word[64] = {};
    LoadResText(word, sizeof word, kErrorWordString);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, kGraph3DMissingCurve, word, settings.expression.c_str());
    messageText = buffer;
    return 15055;
  }
  // X: the curve's own X, or in performance mode the chosen run variable
  // (what the runs vary in first when it does not vary).
  xCode = kAxisCodeCurveX;
  if (performance) {
    // A chosen variable that does not vary would put the points at a single X, so a default that
    // varies is taken instead.
    xCode = VariesIn(*source, selection.xVariable) ? selection.xVariable : DefaultXVariable(source);
    if (xCode < 0) return 15055;
  }
  zCode = selection.secondVariable;
  // Z must vary and differ from X, otherwise the surface would collapse to a line.
  if (!VariesIn(*source, zCode) || zCode == xCode) zCode = FallbackZCode(dims, xCode);
  if (zCode < 0) return 15055;
  // The runs that match the case choices in everything but Z (and, in
  // performance mode, X).
  IndexBranchTemperatures(*source);
  // A copy is searched, so opening the X choice to all cases does not alter the user's selection.
  PerformanceSelection probe = selection;
  if (performance)
    if (std::int32_t* index = probe.IndexOf(xCode)) *index = kCaseAll;
  if (probe.ListBranches(*source, dims, zCode, 0) <= 0) return 0;
  std::vector<Graph3DRun> runs;
  int evaluationError = 0;
  if (performance) {
    axes.linear[0] = RunAxisLinear(*source, xCode);
    axes.linear[1] = 1;
    // Without a circuit the program's default options rule the functions.
    std::unique_ptr<CThread> fallback;
    CThread* context = GetDocThread(source->ownerDoc);
    if (!context) {
      // fallback is declared outside this block because the value function below keeps using the
      // context it owns.
      fallback.reset(new (std::nothrow) CThread());
      if (!fallback) {
        ReportMessage(nullptr, 0, "E", 15002);
        return 15055;
      }
      ApplyDefaultOptions(fallback->options, 1);
      context = fallback.get();
    }
    std::string errorText;
    CRPNHeader check;
    // A trial compilation before the loop over the branches, so that a faulty expression is
    // reported once with its message.
    if (const int code = CompileOnAnalysisCurves(context, source->ownerDoc, source, source->analysisKind,
                                                 selection.expression, check, 0, &errorText)) {
      messageText = errorText.empty() ? selection.expression : errorText;
      return code;
    }
    auto position = [&](int b) {
      return PerformancePoint{BranchQuantityValue(*source, b, xCode), BranchQuantityValue(*source, b, zCode)};
    };
    auto value = [&](int b, double* y) {
      CRPNHeader header;
      // The expression is compiled anew for the branch and then tied to it through caseIndex
      // before being evaluated.
      int code = CompileOnAnalysisCurves(context, source->ownerDoc, source, source->analysisKind,
                                         selection.expression, header, 0, nullptr);
      if (code) return code;
      header.document = static_cast<CDoc*>(source);
      header.thread = context;
      header.caseIndex = b;
      ComplexValue result{};
      code = header.gettotal(&context->threadRecord, &result);
      *y = result.re;
      return code;
    };
    runs = GroupPerformanceRuns(probe.lists[0], position, value, &evaluationError);
  } else {
    const PlotWaveform& curve = source->plotRecords[sourceCurve];
    axes.linear[0] = curve.axisLinear[0];
    axes.linear[1] = curve.axisLinear[1];
    runs = CollectRuns(*source, sourceCurve, zCode, &probe.lists[0]);
  }
  // An evaluation error matters only if it left no runs; otherwise the failing branches are simply
  // absent from the surface.
  if (runs.empty()) {
    if (evaluationError) messageText = selection.expression;
    return evaluationError;
  }
  // Starting from an inverted range makes the first point set both ends.
  double xr[2] = {1e200, -1e200}, zr[2] = {1e200, -1e200};
  for (const Graph3DRun& r : runs) {
    for (double x : r.x) {
      xr[0] = std::min(xr[0], x);
      xr[1] = std::max(xr[1], x);
    }
    zr[0] = std::min(zr[0], r.z);
    zr[1] = std::max(zr[1], r.z);
  }
  // Still inverted means that the runs hold no points.
  if (xr[0] > xr[1]) return 0;
  axes.linear[2] = RunAxisLinear(*source, zCode);
  // A large source shows how far the rows have come; the prompt shown
  // before comes back afterwards.
  const bool large = sourceCurve >= 0 && source->plotRecords[sourceCurve].currentPoint > kGraph3DProgressPoints;
  SavedPrompt savedPrompt;
  if (large) savedPrompt.Save();
  auto progress = [](int percent) {
    char prompt[128];
    std::snprintf(prompt, sizeof prompt, kGraph3DPreparing, percent);
    Services::Status().SetPrompt(prompt);
  };
  const int code = PrepareGraph3DGrid(runs, settings.patchesX, settings.patchesZ, xr, zr, axes,
                                      settings.flipZ != 0, grid,
                                      large ? std::function<void(int)>(progress) : std::function<void(int)>());
  if (large) savedPrompt.Restore();
  if (code) {
    ReportMessage(nullptr, 0, "E", code);
    return 15055;
  }
  FillRowBranches(*source);
  // A new surface is shown over its full range, replacing an earlier zoom.
  for (int a = 0; a < 3; ++a)
    for (int e = 0; e < 2; ++e) displayed[a][e] = grid.range[a][e];
  if (performance) {
    axisTitle[0] = VariedQuantityName(*source, xCode);
    axisTitle[1] = selection.expression;
  } else {
    const PlotWaveform& curve = source->plotRecords[sourceCurve];
    axisTitle[0] = curve.expressionText[0].empty() ? "X" : curve.expressionText[0];
    axisTitle[1] = settings.expression;
  }
  const std::optional<std::string> zName = CaseKindName(*source, zCode);
  axisTitle[2] = zName && !zName->empty() ? *zName : "";
  // The two cursors start at opposite corners of the grid.
  cursorRow[0] = cursorColumn[0] = 0;
  cursorRow[1] = grid.rows - 1;
  cursorColumn[1] = grid.columns - 1;
  dataReady = 1;
  cursorReady = true;
  return 0;
}

// The distortion branch of UpdateResults: X is a measured quantity, not a run variable, so both
// coordinates come from a table of scattered cells. If the table cannot be loaded it returns 0
// with dataReady still 0.
int CG3DDoc::UpdateDistortionResults(CG2DDoc& source, const CaseDimensions& dims) {
  settings.performance = 0;
  selection.distortionPlot = 1;
  selection.analysis = source.analysisKind;
  const auto xFlags = static_cast<std::uint32_t>(selection.distortionXFlags);
  const auto yFlags = static_cast<std::uint32_t>(selection.distortionYFlags);
  // xCode names the swept row, not the measured quantity, so that Z is not chosen as the same row.
  xCode = DistortionSweepCode(selection.distortionXFlags);
  zCode = selection.secondVariable;
  if (!VariesIn(source, zCode) || zCode == xCode) zCode = FallbackZCode(dims, xCode);
  if (zCode < 0) return 15055;
  sourceCurve = GetDistMeasureCurve(source, yFlags);
  IndexBranchTemperatures(source);
  DistortionTable table;
  if (!LoadDistortionData(source, selection, zCode, table)) return 0;
  // The X range is the X quantity's over the table, Z the Z values'.
  double xr[2] = {1e200, -1e200}, zr[2] = {1e200, -1e200};
  for (const DistortionTriple& t : table.cells) {
    xr[0] = std::min(xr[0], t.first);
    xr[1] = std::max(xr[1], t.first);
    zr[0] = std::min(zr[0], t.z);
    zr[1] = std::max(zr[1], t.z);
  }
  // The frequency sweep follows its step row's spacing; a level is linear
  // in dB or dBm, logarithmic otherwise; so is the value.
  axes.linear[0] = (xFlags & 1) ? RunAxisLinear(source, xCode) : (xFlags & 0xC0) != 0;
  axes.linear[1] = (yFlags & 0xC0) != 0;
  axes.linear[2] = RunAxisLinear(source, zCode);
  for (int a : {0, 2}) {
    double* r = a == 0 ? xr : zr;
    if (!axes.linear[a]) {
      // A logarithmic axis cannot start at zero, and LayOut would fall back to linear spacing, so
      // a tiny positive bound is used.
      if (r[0] == 0) r[0] = 1e-12;
      if (r[1] == 0) r[1] = 1e-12;
    }
    // A single position is widened to a range: 5 becomes 5 to 10 and 0 becomes 0 to 1. For -5 the
    // new end is -10, which the swap below puts in order.
    if (r[0] == r[1]) r[1] = r[1] != 0 ? 2 * r[1] : 1;
    if (r[0] > r[1]) std::swap(r[0], r[1]);
  }
  const int code = PrepareDistortionGrid(table, settings.patchesX, settings.patchesZ, xr, zr, axes,
                                         settings.flipZ != 0, false, grid);
  if (code) {
    ReportMessage(nullptr, 0, "E", code);
    return 15055;
  }
  FillRowBranches(source);
  for (int a = 0; a < 3; ++a)
    for (int e = 0; e < 2; ++e) displayed[a][e] = grid.range[a][e];
  MakeDistortionTitles(source, zCode);
  cursorRow[0] = cursorColumn[0] = 0;
  cursorRow[1] = grid.rows - 1;
  cursorColumn[1] = grid.columns - 1;
  dataReady = 1;
  cursorReady = true;
  return 0;
}

// Names the axes from the measures rather than from the curve's expressions, with units added
// where they are missing.
void CG3DDoc::MakeDistortionTitles(CG2DDoc& source, int zVariable) {
  const auto xFlags = static_cast<std::uint32_t>(selection.distortionXFlags);
  const auto yFlags = static_cast<std::uint32_t>(selection.distortionYFlags);
  // The names come from a copy, so the document's own selection is not touched.
  PerformanceSelection named = selection;
  named.distortionPlot = 1;
  named.analysis = source.analysisKind;
  std::string xName, valueName;
  named.AxisTexts(&source, &xName, valueName);
  axisTitle[0] = WithUnit(xName, xFlags);
  axisTitle[1] = WithUnit(valueName, yFlags);
  if (zVariable == kAxisCodeDistortionVin && (xFlags & 0x400)) {
    axisTitle[2] = "VIN_RMS";
  } else {
    const std::optional<std::string> zName = CaseKindName(source, zVariable);
    axisTitle[2] = zName && !zName->empty() ? *zName : "";
  }
}

// Records for the grid rows which source branch the case choices point to. It needs the finished
// grid, since the number of rows comes from there.
void CG3DDoc::FillRowBranches(const CG2DDoc& source) {
  // Every row matches the same source branch: found once, copied.
  BranchRecord record;
  const int branch = FillBranchFromSelection(source, &record, selection);
  const auto rows = static_cast<std::size_t>(std::max(grid.rows, 0));
  rowBranches.assign(rows, record);
  rowSourceBranches.assign(rows, branch);
}

void CG3DDoc::ResetView() {
  // Returns to the full range of the current grid, undoing a zoom along with the rotation.
  for (int a = 0; a < 3; ++a)
    for (int e = 0; e < 2; ++e) displayed[a][e] = grid.range[a][e];
  settings.xRot = settings.yRot = 30;
  settings.zRot = 0;
}

// Returns the user's title when there is one, unless the caller or the document asks for the
// generated text. The generated form reads value vs X vs Z, followed by a label of the case
// choices once a surface exists.
std::string CG3DDoc::TitleText(bool generated) const {
  if (!generated && !generatedTitle && !titleText.empty()) return titleText;
  auto name = [](const std::string& s) { return s.empty() ? std::string("Unknown") : s; };
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s vs %s vs %s", name(axisTitle[1]).c_str(), name(axisTitle[0]).c_str(),
                name(axisTitle[2]).c_str());
  std::string title = buffer;
  // The label leaves out the two axes the surface spans; the first row's
  // record is the document's current branch.
  if (CG2DDoc* source = Source(); source && dataReady) {
    PerformanceSelection shown = selection;
    // xCode and zCode are the variables really in use, which differ from the selection when a
    // fallback was taken.
    shown.xVariable = xCode;
    shown.secondVariable = zCode;
    const int branch = rowSourceBranches.empty() ? -1 : rowSourceBranches.front();
    AppendLabel(title, SelectionLabel(*this, *source, shown, 0, branch, true, false));
  }
  return title;
}

// The title does not depend on the three arguments.
std::optional<std::string> CG3DDoc::GetTitleText(int, int, int) { return TitleText(); }

// Lays out the cursor readout as text: a header, then one row each for the value, X and Z with
// left, right, difference and slope. Without a surface the table is just the header.
std::vector<std::vector<std::string>> CG3DDoc::CursorTable() const {
  std::vector<std::vector<std::string>> table;
  std::vector<std::string> header{""};
  for (int id = 13612; id <= 13615; ++id) {
    char word[64] = {};
    LoadResText(word, sizeof word, id);
    header.push_back(word);
  }
  table.push_back(header);
  if (!dataReady || grid.columns <= 0) return table;
  auto value = [&](int axis, int cursor) {
    // A cursor index is limited to the grid, so an outdated position reads an edge point instead
    // of memory beyond the data.
    const int r = std::clamp(cursorRow[cursor], 0, grid.rows - 1);
    const int c = std::clamp(cursorColumn[cursor], 0, grid.columns - 1);
    if (axis == 0) return grid.xs[static_cast<std::size_t>(c)];
    if (axis == 2) return grid.zs[static_cast<std::size_t>(r)];
    return grid.Value(r, c);
  };
  // Slopes are taken against X in all three rows. With the cursors at X 1 and 3 and values 2 and
  // 8, the value row shows 2, 8, 6 and 3. Cursors in the same column give a slope of 0 instead of
  // a division by zero.
  const double dx = value(0, 1) - value(0, 0);
  for (int axis : {1, 0, 2}) {
    const FormatSpec& f = settings.valueFormat[axis];
    const double l = value(axis, 0), r = value(axis, 1);
    std::vector<std::string> row{axisTitle[axis]};
    for (double v : {l, r, r - l, dx != 0 ? (r - l) / dx : 0.0}) {
      std::string cell = FormatNumber(v, f.digits, f.letter, 0);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      row.push_back(cell);
    }
    table.push_back(row);
  }
  return table;
}

// Joins the table into tab separated lines ending in CR LF, with one empty line after the last.
std::string CG3DDoc::CursorTableText() const {
  std::string text;
  const std::vector<std::vector<std::string>> table = CursorTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::vector<std::string>& row = table[i];
    // The header's first cell is empty: its line starts with a tab.
    text += i == 0 ? "" : row[0];
    for (std::size_t k = 1; k < row.size(); ++k) text += "\t" + row[k];
    text += "\r\n";
  }
  return text + "\r\n";
}

}  // namespace orvx
