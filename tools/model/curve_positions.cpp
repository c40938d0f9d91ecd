// Curve families and sampling positions of a graph, the entry of single
// data values, the nearest point's family and the sorting of a graph.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/math/guarded_math.h"
#include "core/report/report_message.h"
#include "tools/model/fit_engine.h"

namespace orvx {

namespace {

// Reads 0 outside the vector, as for a graph without a z column.
double At(const std::vector<double>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
}

// signs holds an x and y pair for polarity 1, then a pair for the other polarity; y with the other
// polarity reads signs[3].
double SignOf(const MdlPart& part, const MdlGraph& g, bool y) {
  return g.signs[(part.polarity == 1 ? 0 : 2) + (y ? 1 : 0)];
}

}  // namespace

// Collects the distinct z values in order of first appearance. For z = 1, 1, 2, 2, 2 the values
// are 1 and 2 and the starts 0, 2 and 5. The starts delimit runs only when equal values lie
// together, which SortGraphData ensures by sorting on z first.
int MdlFitEngine::BuildCurveFamilies(int graph) {
  MdlGraph* g = Part() ? Part()->GetGraph(graph) : nullptr;
  if (!g) return 0;
  if (g->columnKind != 3) {
    g->curveCount = 0;
    return 0;
  }
  const int n = std::min(g->pointCount, static_cast<int>(g->z.size()));
  int families = 0;
  for (int i = 0; i < n; ++i) {
    const double v = g->z[static_cast<std::size_t>(i)];
    bool known = false;
    for (int f = 0; f < families && !known; ++f) known = familyValue[f] == v;
    if (known || families >= kMdlMaxPoints) continue;
    familyValue[families] = v;
    familyStart[families] = i;
    ++families;
  }
  // The extra entry closes the last run, so familyStart[f + 1] is valid for each family.
  familyStart[families] = n;
  g->curveCount = families;
  return families;
}

// Returns the number of positions; with write false the positions and pointCount stay as they are,
// though the families are still rebuilt.
int MdlFitEngine::BuildCurvePositions(int graph, double xLow, double yLow, double xHigh, double yHigh,
                                      bool write) {
  MdlPart* part = Part();
  const MdlGraph* g = part ? part->GetGraph(graph) : nullptr;
  if (!g) return 0;
  if (g->style == 3) {
    if (write) pointCount = 0;
    return 1;
  }
  const int families = BuildCurveFamilies(graph);
  const int c = std::max(families, 1);
  int n;
  // n is the number of intervals per curve, so a curve has n + 1 positions. Four MOSFET families
  // on graph 2 give 996 / 4 = 249 and 1000 positions in all; in the default case four families
  // give 49 and 200 positions.
  if (part->type == kMdlMosfet && graph == 2)
    n = families ? (1000 - families) / c : 999 / c;
  else if (part->type == kMdlCore)
    n = families ? (300 - families) / c : 299 / c;
  else
    n = static_cast<int>((1000 - c) * 0.2 / c);
  n = std::max(n, 1);
  const int total = c * (n + 1);
  if (write && part->type == kMdlCore) {
    if (!g->manualScale) {
      xLow = -xHigh;
      yLow = -yHigh;
    }
    // The core is driven along a path, not a plain sweep: up from zero, down through zero, and up
    // again. With xHigh = 60 and 300 positions the step is 1, and it turns at 61 in row 61 and at
    // -61 in row 183. The turning row already carries the new branch number.
    double step = xHigh / 60, x = 0;
    int branch = 1;
    for (int i = 0; i < total && i < kMdlPositions; ++i) {
      if (i > 0) x += step;
      if (branch == 1 && x >= xHigh + 1e-6) {
        step = -step;
        branch = 2;
      } else if (branch == 2 && x <= -xHigh - 1e-6) {
        step = -step;
        branch = 3;
      }
      curveX[graph][i] = x;
      curveY[graph][i] = 0;
      curveFamily[graph][i] = branch;
    }
  } else if (write) {
    // On a logarithmic axis the limits are exponents of ten: they are divided evenly and then
    // raised, so v = -3 becomes 0.001.
    const bool xLog = (g->logFlags & 2) != 0, yLog = (g->logFlags & 1) != 0;
    for (int f = 0; f < c; ++f) {
      const double family = families ? familyValue[f] : 0;
      for (int j = 0; j <= n; ++j) {
        const int i = f * (n + 1) + j;
        if (i >= kMdlPositions) break;
        curveFamily[graph][i] = family;
        // The coordinate that the model computes is left at 0; the other one is sampled, with both
        // end points included.
        if (g->xFromY) {
          const double v = yLow + j * (yHigh - yLow) / n;
          curveY[graph][i] = yLog ? limited_exp(v * std::numbers::ln10) : v;
          curveX[graph][i] = 0;
        } else {
          const double v = xLow + j * (xHigh - xLow) / n;
          curveX[graph][i] = xLog ? limited_exp(v * std::numbers::ln10) : v;
          curveY[graph][i] = 0;
        }
      }
    }
  }
  const int count = std::min(total, kMdlPositions);
  if (write) pointCount = count;
  return count;
}

// Stores one entered value, growing the graph when the index lies past its end. Returns whether
// the stored number changed, not whether the entry was accepted.
bool MdlFitEngine::SetPointValue(int column, int index, double value) {
  MdlPart* part = Part();
  const int gi = GraphIndex();
  MdlGraph* g = part ? part->GetGraph(gi) : nullptr;
  if (!g || index < 0) return false;
  if (index >= kMdlMaxPoints) {
    // Growing the graph to its limit would only add rows of zeros.
    ReportText(nullptr, 0, "A graph holds at most %d points", kMdlMaxPoints);
    return false;
  }
  bool changed = false;
  if (index + 1 > g->pointCount) {
    // ResizePoints needs the former count, so it is saved before pointCount is raised.
    const int old = g->pointCount;
    g->pointCount = index + 1;
    g->ResizePoints(old);
  }
  std::vector<double>* col = column == 0 ? &g->x : column == 1 ? &g->y : &g->z;
  if (index < static_cast<int>(col->size())) {
    // Values are stored with the sign for the part's polarity already applied; the z column shares
    // the sign of x.
    value *= SignOf(*part, *g, column == 1);
    double& stored = (*col)[static_cast<std::size_t>(index)];
    if (value != stored) {
      // A core's z is a branch number, cut to 1, 2 or 3: 2.6 becomes 2 and 0 becomes 1. The
      // comparison is repeated afterwards, so entering 5 over a stored 3 reports no change.
      if (part->type == kMdlCore && column == 2) value = std::trunc(std::clamp(value, 1.0, 3.0));
      changed = value != stored;
      stored = value;
    }
  }
  doc.ForceSingleRow(gi);
  return changed;
}

// Distances are measured in pixels through toPixel, so axis scaling counts as the user sees it.
// The first point wins a tie, and 0 is returned when none is nearer than 1e6 pixels.
int MdlFitEngine::NearestPointFamily(int graph, double px, double py,
                                     const std::function<void(int, double*, double*)>& toPixel) {
  MdlPart* part = Part();
  const MdlGraph* g = part ? part->GetGraph(graph) : nullptr;
  if (!g) return 0;
  const int n = g->style == 2 ? std::min(2, g->pointCount) : g->pointCount;
  double best = 1e6;
  int found = -1;
  for (int i = 0; i < n; ++i) {
    double x = 0, y = 0;
    toPixel(i, &x, &y);
    const double d = std::hypot(x - px, y - py);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  if (found < 0) return 0;
  // Multiplying by the x sign undoes the one SetPointValue applied to z.
  return static_cast<int>(std::trunc(At(g->z, found))) * static_cast<int>(SignOf(*part, *g, false));
}

// Reorders the points in place, with companion carried along as an optional per-point array.
void MdlFitEngine::SortGraphData(int graph, unsigned char* companion) {
  MdlPart* part = Part();
  MdlGraph* g = part ? part->GetGraph(graph) : nullptr;
  if (!g) return;
  const int n = std::min({g->pointCount, static_cast<int>(g->x.size()), static_cast<int>(g->y.size())});
  if (n <= 0) return;
  const bool three = g->columnKind == 3 && static_cast<int>(g->z.size()) >= n;
  // Style 1 keeps the order in which its points were entered, unless x is computed from y.
  if (!g->xFromY && g->style == 1) return;
  if (!g->xFromY && three) {
    // Grouping by z must come first: the families are then contiguous runs, and each can be sorted
    // by x on its own without mixing curves.
    SortGraphPoints(n, g->z.data(), g->x.data(), g->y.data(), companion, false);
    const int families = BuildCurveFamilies(graph);
    for (int f = 0; f < families; ++f) {
      const int s = familyStart[f], e = familyStart[f + 1];
      SortGraphPoints(e - s, g->x.data() + s, g->y.data() + s, g->z.data() + s,
                      companion ? companion + s : nullptr, part->type == kMdlCore);
    }
    return;
  }
  SortGraphPoints(n, g->x.data(), g->y.data(), three ? g->z.data() : nullptr, companion, false);
}

}  // namespace orvx
