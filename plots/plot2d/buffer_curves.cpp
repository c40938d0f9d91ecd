/*
 * Copies the points of outside waveforms into a plot document's point store and brings the curve's
 * point ranges, extents and last values into line with them. RefillCurvesFromDataSources walks the
 * records, FillCurveFromDataSources asks the registered lookup for the sources of X and then Y,
 * and Put and Get reach the store. The lookup is shared by all documents, and nothing is filled
 * until one is set. Each source is written from the same first point, so a later one overwrites an
 * earlier one.
 */
#include "plots/plot2d/buffer_curves.h"

#include <algorithm>
#include <cmath>

#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// Being local to the function, the lookup is built on first use and can be registered even during
// static initialisation.
CurveDataSourceLookup& Lookup() {
  static CurveDataSourceLookup lookup;
  return lookup;
}

// Auxiliary columns of a curve: X re, X magnitude, Y magnitude, X im, Y re,
// Y im.
constexpr int kAuxXRe = 0, kAuxXMag = 1, kAuxYMag = 2, kAuxXIm = 3, kAuxYRe = 4, kAuxYIm = 5;

bool TimeRun(int kind) { return kind == 0 || kind == 3 || kind == 4; }

// A negative column means the curve has none, so the write is dropped; Get answers 0 for the same
// case.
void Put(CG2DDoc& doc, CThread* context, int column, int point, double value) {
  if (column >= 0) doc.SetPointValue(context, column, point, &value);
}

double Get(CG2DDoc& doc, CThread* context, int column, int point) {
  if (column < 0) return 0;
  const double* v = doc.GetPointValue(context, column, point);
  return v ? *v : 0;
}

// A purely real value keeps its sign: -3 stays -3, where hypot would give 3.
double Magnitude(double re, double im) { return im == 0 ? re : std::hypot(re, im); }

}  // namespace

void SetCurveDataSources(CurveDataSourceLookup lookup) { Lookup() = std::move(lookup); }

bool AnotherCurveUsesRunVariable(const CG2DDoc& doc, int curve) {
  for (int i = 0; i < doc.recordCount; ++i)
    if (i != curve && (doc.plotRecords[i].xColumn == 0 || doc.plotRecords[i].yColumn == 0)) return true;
  return false;
}

bool FillCurveFromDataSources(CG2DDoc& doc, CThread* context, int c, bool force) {
  if (!Lookup() || !context || c < 0 || c >= doc.recordCount) return false;
  PlotWaveform& curve = doc.plotRecords[c];
  const int e = context->currentBranch;
  const int branch = std::max(e, 0);  // before the first branch the sources fill branch 0
  const int kind = doc.analysisKind;
  const bool complexRun = IsComplexAnalysis(kind);
  bool filled = false, runVariableDone = false;
  for (int axis = 0; axis < 2; ++axis) {
    const std::vector<CurveDataSource>* sources = Lookup()(doc, context, c, axis);
    if (!sources) continue;
    for (const CurveDataSource& s : *sources) {
      const int n = s.Count();
      // Only the first source met before any branch has begun may supply the run variable. Column
      // 0 is shared, so it is left alone when another curve plots from it.
      if (force && !runVariableDone && e == -1) {
        runVariableDone = true;
        // The buffer becomes the plot's run variable.
        if (!AnotherCurveUsesRunVariable(doc, c) && (curve.xColumn == 0 || curve.yColumn == 0))
          for (int k = 0; k < n && k < static_cast<int>(s.xValues.size()); ++k)
            Put(doc, context, 0, k, s.xValues[static_cast<std::size_t>(k)]);
      }
      // Without force, a time source is copied only into a run that is not over time, and a
      // frequency source only into one that is not complex; otherwise the run computes those
      // points itself.
      const bool copy = force || (s.kind == 'T' && !TimeRun(kind)) || (s.kind == 'F' && !complexRun);
      if (!copy || n == 0) continue;
      // New entries start as empty branches, first 0 and last -1: at branch 2 a list of one grows
      // to three.
      if (static_cast<int>(curve.firstPoint.size()) <= branch) curve.firstPoint.resize(branch + 1, 0);
      if (static_cast<int>(curve.lastPoint.size()) <= branch) curve.lastPoint.resize(branch + 1, -1);
      // A branch that has no point yet (start -1) is filled from its first.
      const int g = std::max(0, curve.firstPoint[static_cast<std::size_t>(branch)]);
      // Imaginary parts count only when there is one for each point; otherwise the source is
      // treated as real.
      const bool imaginary = static_cast<int>(s.imaginary.size()) == n;
      // Extents restart for each source, so they end up describing the one copied last.
      ResetExtents(curve.extents);
      double px = 0, py = 0;
      for (int k = g; k < g + n; ++k) {
        // k addresses the store and i the source: with g = 100 and 50 points, store points 100 to
        // 149 take source points 0 to 49.
        const auto i = static_cast<std::size_t>(k - g);
        const double xr = s.points[i].x, yr = s.points[i].y;
        const double xi = imaginary ? s.imaginary[i].x : 0, yi = imaginary ? s.imaginary[i].y : 0;
        if (!complexRun) {
          px = Magnitude(xr, xi);
          py = Magnitude(yr, yi);
        } else {
          // A column the curve has not got keeps its value here: the
          // plotted value is then the one that would have been stored.
          auto store = [&](int aux, double value) {
            const int column = curve.auxColumns[aux];
            if (column < 0) return value;
            Put(doc, context, column, k, value);
            return Get(doc, context, column, k);
          };
          store(kAuxXRe, xr);
          store(kAuxXIm, xi);
          const double yRe = store(kAuxYRe, yr), yIm = store(kAuxYIm, yi);
          const bool analog = curve.digital == 0;
          // A digital curve stores the real part as it is, without mixing in an imaginary part.
          const double xMag = store(kAuxXMag, analog ? Magnitude(xr, xi) : xr);
          const double yMag = store(kAuxYMag, analog ? Magnitude(yr, yi) : yr);
          // The plotted values come back out of the store.
          if (curve.plotKind == kPlotRectangular) {
            px = xMag;
            py = yMag;
          } else {
            // On the chart kinds the real and imaginary parts of Y are the two coordinates, and X
            // is not plotted.
            px = yRe;
            py = yIm;
          }
        }
        Put(doc, context, curve.xColumn, k, px);
        Put(doc, context, curve.yColumn, k, py);
        if (!curve.branches.empty()) {
          // When there are fewer branch records than branches, the last record takes the values.
          PlotBranchRecord& record = curve.branches[std::min<std::size_t>(curve.branches.size() - 1, branch)];
          record.lastValue[0] = px;
          record.lastValue[1] = py;
        }
        CurveExtents& x = curve.extents;
        x.minX = std::min(x.minX, px), x.maxX = std::max(x.maxX, px);
        x.minY = std::min(x.minY, py), x.maxY = std::max(x.maxY, py);
      }
      curve.currentPoint = g + n - 1;
      // The last point is an inclusive index, so 5 points from 0 end at 4.
      curve.lastPoint[static_cast<std::size_t>(branch)] = g + n - 1;
      filled = true;
    }
  }
  return filled;
}

void RefillCurvesFromDataSources(CG2DDoc& doc, CThread* context, const std::function<void()>& redraw) {
  bool any = false;
  // The fill stands left of the || so that it runs for every curve; the other way round, the first
  // success would skip the rest.
  for (int c = 0; c < doc.recordCount; ++c) any = FillCurveFromDataSources(doc, context, c, false) || any;
  if (any && redraw) redraw();
}

}  // namespace orvx
