// The plot curves of a probe run, made from the probe curve table instead
// of the limits rows: each record is handed to the curve set-up as a row of
// its own while its curve is made, so the curves compile, scale and group
// as row curves do; the limits rows are untouched.
#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "catalog/model_types.h"
#include "engine/context/thread.h"
#include "plots/curves/curve_setup.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "plots/limits/limits_doc.h"
#include "plots/probe/probe_mode.h"

namespace orvx {
namespace {

std::string RangeText(const ProbeCurve& r, int axis) {
  char text[96];
  std::snprintf(text, sizeof text, "%.17g,%.17g", r.high[axis], r.low[axis]);
  return text;
}

ProbeExpressionContext ExpressionContext(CAnalysisLimitsDoc& doc) {
  ProbeExpressionContext c;
  c.analysisKind = doc.analysisKind;
  if (doc.analysisKind == kAnalysisDC) {
    const std::string sweep = doc.GetLimitText(3);  // I1: the swept source
    c.dcSweepName = sweep;
    c.dcSweepIsPart = !sweep.empty() && !str_equal_nocase(sweep, "TEMP") && strncasecmp(sweep.c_str(), "PARAM ", 6) != 0;
  }
  c.nodeName = [&doc](int node, bool digital) { return ProbeNodeName(doc, node, digital); };
  return c;
}

}  // namespace

int CAnalysisLimitsDoc::SetupProbeCurves(CThread* context, int /*settings*/) {
  std::vector<ProbeCurve>& table = ProbeCurves();
  if (!context) return kErrAlreadyReported;
  const int ci = std::max(0, context->contextIndex);
  ProbeSettings& s = ProbeSettingsOf(analysisKind);
  const bool collecting = runMode == kProbeCollect;
  if (table.empty()) return 0;
  const ProbeExpressionContext expressions = ExpressionContext(*this);

  // The texts of each record, fixed at its first build.
  if (ci == 0) {
    for (ProbeCurve& r : table) {
      char xLetter, yLetter;
      if (collecting) {
        r.name.reset();
        r.node1 = 1;
        r.xFunction = s.xFunction;
        r.yFunction = s.yFunction;
        xLetter = analysisKind == kAnalysisAC ? 'F' : 'T';
        yLetter = r.digital ? 'D' : 'V';
      } else {
        yLetter = r.digital ? 'D' : ProbeYLetter(analysisKind, r.yQuantity);
        xLetter = ProbeXLetter(analysisKind, r.xQuantity);
      }
      if (!r.user[0]) r.built[0] = BuildProbeExpression(expressions, xLetter, r, 0);
      if (!r.user[1]) r.built[1] = BuildProbeExpression(expressions, yLetter, r, 1);
      for (int a = 0; a < 2; ++a)
        if (!r.user[a] && !r.built[a].empty()) r.user[a] = r.built[a];
    }
    // A second click on what is plotted takes it away again.
    if (!collecting && RemoveProbeDuplicates(table, &probeNewCurves) && table.empty()) {
      probeNewCurves = 0;
      return 0;
    }
  }

  // Separate graphs for analog and digital curves when asked.
  const bool anyDigital = std::any_of(table.begin(), table.end(), [](const ProbeCurve& r) { return r.digital; });
  const bool anyAnalog = std::any_of(table.begin(), table.end(), [](const ProbeCurve& r) { return !r.digital; });
  const bool separate = s.separate && anyDigital && anyAnalog;

  std::vector<PlotRow, HeapArrayAllocator<PlotRow>> probeRows;
  try {
    probeRows.resize(table.size());
  } catch (const std::bad_alloc&) {
    ReportMessage(context, 0, "E", kErrOutOfMemory);
    return kErrAlreadyReported;
  }
  for (std::size_t e = 0; e < table.size(); ++e) {
    const ProbeCurve& r = table[e];
    PlotRow& row = probeRows[e];
    InitPlotRow(&row, static_cast<int>(e));
    row.style = r.style;
    row.formats = r.formats;
    // Every curve of a graph takes the graph's first X expression.
    const ProbeCurve* xSource = &r;
    for (std::size_t f = 0; f < e; ++f)
      if (table[f].graphGroup == r.graphGroup) {
        xSource = &table[f];
        break;
      }
    row.xExp = xSource->user[0].value_or(xSource->built[0]);
    row.yExp = r.user[1].value_or(r.built[1]);
    const int group = collecting ? 1 : separate ? (r.digital ? 1 : 2) : r.graphGroup;
    SetPlotRowGroup(&row, group);
    bool rescale = false;
    for (const ProbeCurve& other : table) rescale = rescale || (other.graphGroup == r.graphGroup && other.rescale);
    for (int a = 0; a < 2; ++a) {
      char grid[64];
      if (r.grid[a] > 0) {
        std::snprintf(grid, sizeof grid, "%.17g", r.grid[a]);
        (a == 0 ? row.rangeGridX : row.rangeGridY) = grid;
      }
      if (r.boldGrid[a] > 0) {
        std::snprintf(grid, sizeof grid, "%.17g", r.boldGrid[a]);
        (a == 0 ? row.rangeBoldX : row.rangeBoldY) = grid;
      }
      const bool automatic = (rescale && r.autoScale[a]) || r.low[a] == r.high[a];
      (a == 0 ? row.xRng : row.yRng) = automatic ? "Auto" : RangeText(r, a);
    }
    row.options = static_cast<std::uint16_t>(row.options & ~(kRowLinearX | kRowLinearY));
    if (r.linear[0]) row.options |= kRowLinearX;
    if (r.linear[1]) row.options |= kRowLinearY;
  }

  rows.swap(probeRows);
  struct Restore {
    decltype(rows)& a;
    decltype(probeRows)& b;
    ~Restore() { a.swap(b); }
  } restore{rows, probeRows};

  int counter = recordCount - 1;
  for (int e = 0; e < static_cast<int>(table.size()); ++e) {
    int made = 0, column = 0;
    const std::uint32_t b = static_cast<std::uint32_t>(CurveKindBits(rows[static_cast<std::size_t>(e)].options) + 4);
    int code = AddCurve(context, e, b, &made, &counter, nullptr, YCurveAddFlags(false, false, true, false), 0, 0,
                        &column);
    if (!code && made && ci == 0) code = ApplyRowSettings(context, counter, false, false, &column);
    if (code) {
      if (ci != 0) return code;
      if (made && counter == recordCount - 1) {
        DiscardCurve(counter, curveSetup.measurementCount);
        --counter;
        recordCount = counter + 1;
      }
      // A list element that does not compile goes; any other failure ends
      // the build (the failing record goes, the rest can be plotted again).
      const bool fromList = table[static_cast<std::size_t>(e)].fromList != 0;
      DeleteProbeCurve(table, e);
      if (fromList) {
        if (probeNewCurves > 0) --probeNewCurves;
        rows.erase(rows.begin() + e);
        --e;
        continue;
      }
      return code;
    }
    if (ci == 0 && made) {
      plotRecords[counter].rowIndex = -1;
      table[static_cast<std::size_t>(e)].rescale = 0;
      if (table[static_cast<std::size_t>(e)].style.curveKind == -1) table[static_cast<std::size_t>(e)].style.curveKind = 0;
    }
  }
  if (ci == 0) {
    probeAcReplay = analysisKind == kAnalysisAC && recordCount > 0 && plotRecords[0].ContextRecord(0) &&
                            plotRecords[0].ContextRecord(0)->y &&
                            (plotRecords[0].ContextRecord(0)->y->featureFlags & 0x8000)
                        ? 1
                        : 0;
    probeNewCurves = 0;
    if (!table.empty()) ProbeStyleTemplate() = table[0].style;
  }
  return 0;
}

int CAnalysisLimitsDoc::StartProbe() { return orvx::StartProbe(*this); }

void CAnalysisLimitsDoc::EndProbeMode() { EndProbe(*this); }

void CAnalysisLimitsDoc::RefreshProbeDisplay() {
  // A zoom's ranges stay with the probe curves for the next replot.
  if (probeMode) ProbeCurvesFromPlotCurves(*this, true);
  ProbeHost().RedrawPlots(*this);
}

void CAnalysisLimitsDoc::UpdateProbeData() {
  if (!probeMode) return;
  if (ProbeCurves().empty()) {
    RecollectProbeData(*this);
    return;
  }
  RerunProbe(*this);
}

void CAnalysisLimitsDoc::AddProbeExpressions(const std::vector<std::string>& expressions) {
  for (const std::string& e : expressions) orvx::AddProbeExpressions(*this, e, 0, nullptr);
}

}  // namespace orvx
