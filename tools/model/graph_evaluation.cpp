// The evaluation and scaling half of drawing a graph, the run lock, part
// selection and the mapping between points and pixels.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "core/numbers/engineering_numbers.h"
#include "tools/model/fit_runner.h"
#include "tools/model/mdl_run_host.h"

namespace orvx {
namespace {

// The ranges of the graph drawn last, shared by every model program window:
// a graph without one valid model value is drawn over them.
double g_previousRanges[4] = {0, 0, 1, 1};

void MendEmptyRange(double& lo, double& hi) {
  // Unset by every rule (no data, no default on that axis).
  if (lo >= 1e30 && hi <= -1e30) {
    lo = 0;
    hi = 1;
    return;
  }
  if (!(hi > lo)) hi = lo != 0 ? 2 * lo : 1;
  if (hi < lo) std::swap(lo, hi);
}

}  // namespace

void MdlFitRunner::DrawGraphs(int graph, bool evaluate) {
  MdlPart* part = Part();
  if (!part) return;
  const int savedCount = pointCount;
  const int savedCurrent = GraphIndex();
  part->TransferParameters(savedCurrent, true, doc.workValues, part->values.data());
  for (int g = 0; g < part->graphCount && g < kMdlMaxGraphs; ++g) {
    const std::int32_t* shown = ShownFlagOf(doc, *part, g);
    if (!shown || !*shown || (graph != -1 && g != graph)) continue;
    doc.currentGraph[part->type] = g;
    part->TransferParameters(g, false, doc.workValues, part->values.data());
    DrawGraph(g, savedCurrent, evaluate);
  }
  doc.currentGraph[part->type] = savedCurrent;
  part->TransferParameters(savedCurrent, false, doc.workValues, part->values.data());
  pointCount = savedCount;
}

void MdlFitRunner::DrawGraph(int g, int wasCurrent, bool evaluate) {
  MdlRunHost& host = GetMdlRunHost();
  MdlPart* part = Part();
  MdlGraph* graph = part ? part->GetGraph(g) : nullptr;
  const bool quiet = host.QuietMode();
  if (!graph || g < 0 || g >= kMdlMaxGraphs) return;
  if (host.HasWindow() && graphRects[g].Empty() && !quiet) return;
  if (RunningMdlEngine() && RunningMdlEngine() != this && evaluate) return;
  if (inDrawing) return;
  inDrawing = true;
  const bool user = part->IsUser();
  // Standard curves are cheap: always evaluated. A user graph other than
  // the current one waits while a circuit run is active.
  const bool doEvaluate = user ? evaluate && !(g != wasCurrent && RunningMdlEngine() == this) : true;
  if (part->type == kMdlMosfet && g >= 4 && g <= 6) doc.ForceSingleRow(g);
  pointCount = graph->pointCount;
  bool logX = (graph->logFlags & 2) != 0, logY = (graph->logFlags & 1) != 0;
  double r[4];  // x min, y min, x max, y max
  int positions = 0;
  auto layout = [&] {
    r[0] = r[1] = 1e30;
    r[2] = r[3] = -1e30;
    GetGraphRanges(*part, *graph, &r[0], &r[1], &r[2], &r[3]);
    positions = BuildCurvePositions(g, r[0], r[1], r[2], r[3], true);
  };
  layout();
  int rc = 0;
  if (doEvaluate) {
    if (user) SetRunLock(0);
    const std::int32_t logFlags = graph->logFlags;
    auto evaluateCurve = [&] {
      curveMode = true;
      drawingEvaluation = true;
      for (int i = 0; i < std::min(positions, kMdlPositions); ++i) invalidPoint[1][g][i] = 0;
      pointCount = positions;
      rc = EvaluateCurrentGraph();
    };
    evaluateCurve();
    if (rc == 0 && graph->logFlags != logFlags) {
      logX = (graph->logFlags & 2) != 0;
      logY = (graph->logFlags & 1) != 0;
      layout();
      evaluateCurve();
    }
    curveMode = false;
    drawingEvaluation = false;
    if (user) SetRunLock(1);
  }
  bool plot = true;
  if (!graph->manualScale) {
    const bool onX = graph->xFromY != 0;
    const bool logAxis = onX ? logX : logY;
    double& lo = onX ? r[0] : r[1];
    double& hi = onX ? r[2] : r[3];
    bool any = false;
    const int n = std::min(positions, kMdlPositions);
    for (int i = 0; i < n; ++i) {
      if (invalidPoint[1][g][i]) continue;
      double v = onX ? curveX[g][i] : curveY[g][i];
      if (!std::isfinite(v)) continue;
      if (logAxis) v = v == 0 ? 0 : std::log10(std::max(v, 1e-50));
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
    if (any) {
      double nlo = lo, nhi = hi;
      if (NiceAxisLimits(logAxis, lo, hi, 5, &nlo, &nhi) == 0) {
        lo = nlo;
        hi = nhi;
      }
    } else {
      std::copy(g_previousRanges, g_previousRanges + 4, r);
      plot = false;
    }
  }
  MendEmptyRange(r[0], r[2]);
  MendEmptyRange(r[1], r[3]);
  if (plot) std::copy(r, r + 4, g_previousRanges);
  std::copy(r, r + 4, plotRanges[g]);
  if (part->type == kMdlOpamp || (part->type == kMdlMosfet && g == 6)) plot = false;
  if (plot) {
    const MdlRect& rect = graphRects[g];
    SetAxisTransform(*graph, r[0], r[2], 0, rect.right - rect.left, rect.right);
    SetAxisTransform(*graph, r[1], r[3], 1, rect.bottom - rect.top, rect.top);
    if (!quiet && graph->name != " ") {
      const int sx = AxisSign(*part, *graph, 0), sy = AxisSign(*part, *graph, 1);
      auto end = [](double v, bool logarithmic) { return logarithmic ? std::pow(10.0, v) : v; };
      SetRangeText(*graph, end(r[0], logX) * sx, 0);
      SetRangeText(*graph, end(r[2], logX) * sx, 1);
      SetRangeText(*graph, end(r[1], logY) * sy, 2);
      SetRangeText(*graph, end(r[3], logY) * sy, 3);
    }
  }
  plotted[g] = plot;
  if (doEvaluate) {
    if (part->type == kMdlOpamp) {
      for (MethodResult& m : graph->results) m.error = 0;
      doc.percentError[g] = 0;
    } else if (rc == 0) {
      ComputePercentError();
    }
  }
  graph->plotFlag = plot ? 1 : 0;
  inDrawing = false;
  UpdateGraphTitle(g);
}

int MdlFitRunner::SetRunLock(int status) {
  runLock += status == 0 ? -1 : 1;
  if ((runLock == 0 || runLock == 1) && runLock == status) {
    MdlRunHost& host = GetMdlRunHost();
    SetRunningMdlEngine(runLock == 0 ? this : nullptr);
    host.SetControlsReadOnly(runLock == 0);
    host.IdleProcessing();
  }
  return status;
}

void MdlFitRunner::SelectPart(MdlPart* part) {
  const int oldType = doc.currentPart ? doc.currentPart->type : -1;
  const int newType = part ? part->type : -1;
  doc.currentPart = part;
  MdlRunHost& host = GetMdlRunHost();
  const bool changed = oldType != newType || (part && part->IsUser());
  if (changed) {
    doc.SelectFirstShownGraph();
    host.Relayout(1);
  }
  if (part) {
    rebuildTables = true;
    part->TransferParameters(GraphIndex(), false, doc.workValues, part->values.data());
    if (!changed) DrawGraphs(-1, true);
  }
  host.ShowPart();
}

int MdlFitRunner::CountShownGraphs() {
  MdlPart* part = Part();
  if (!part) return 0;
  int n = 0;
  for (int g = 0; g < part->graphCount && g < kMdlMaxGraphs; ++g)
    if (const std::int32_t* shown = ShownFlagOf(doc, *part, g); shown && *shown) ++n;
  return n;
}

bool MdlFitRunner::PointToPixel(int graph, int point, int* px, int* py) const {
  const MdlPart* part = Part();
  const MdlGraph* g = part ? part->GetGraph(graph) : nullptr;
  if (!g || graph < 0 || graph >= kMdlMaxGraphs || point < 0) return false;
  const MdlRect& rect = graphRects[graph];
  const double* r = plotRanges[graph];
  const double ppx = r[2] != r[0] ? (rect.right - rect.left) / (r[2] - r[0]) : 0;
  const double ppy = r[3] != r[1] ? (rect.top - rect.bottom) / (r[3] - r[1]) : 0;
  const bool logX = (g->logFlags & 2) != 0, logY = (g->logFlags & 1) != 0;
  auto at = [](const std::vector<double>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0;
  };
  double x, y;
  if (g->style == 2) {
    x = point == 0 ? at(g->x, 0) : at(g->y, 0);
    y = gatePlateauVoltage;
  } else {
    x = at(g->x, point);
    y = at(g->y, point);
  }
  x = PlotCoordinate(x, logX);
  y = PlotCoordinate(y, logY);
  *px = ClampToInt(std::round((x - r[0]) * ppx + rect.left));
  *py = ClampToInt(std::round((y - r[1]) * ppy + rect.bottom));
  return true;
}

double MdlFitRunner::PixelToValue(int graph, int pixel, int column) const {
  const MdlPart* part = Part();
  const MdlGraph* g = part ? part->GetGraph(graph) : nullptr;
  if (!g) return 0;
  const int a = column ? 1 : 0;
  const double scale = g->axisTransform[2 + a];
  if (scale == 0) return 0;
  double v = (pixel - g->axisTransform[a]) / scale;
  if ((g->logFlags & (a ? 1 : 2)) != 0) v = limited_exp(v * std::log(10.0));
  return v * AxisSign(*part, *g, a);
}

double MdlFitRunner::PixelToCurrentValue(int pixel, int column) const {
  return PixelToValue(GraphIndex(), pixel, column);
}

}  // namespace orvx
