// The .MEASURE side of a run's curve set-up: the measurement records of
// the last run dropped, the AUTO_ADD curves, the curves that use
// measurement results compiled again, the text formulas, the evaluation
// order, the measurement texts compiled for the context, a curve for every
// per-point measurement text (the run stores its value at every point, and
// the evaluation after the run reads it there) and the result arrays.
#include <algorithm>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "engine/analysis/measure/measure_compile.h"
#include "engine/analysis/measure/measure_formulas.h"
#include "engine/analysis/measure/measure_points.h"
#include "engine/analysis/measure/measure_run.h"
#include "engine/context/thread.h"
#include "plots/curves/curve_setup.h"
#include "plots/curves/expression_text.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

constexpr std::uint32_t kYCurve = 0x4;  // a Y curve of its own, X on the run's column

bool IsMeasureScope(int macroInstance) { return macroInstance <= 1; }

}  // namespace

int CAnalysisLimitsDoc::AddMeasureBreakpoints(CThread* context) {
  return context ? ::orvx::AddMeasureBreakpoints(*context, measures) : 0;
}

int CAnalysisLimitsDoc::SetupRunMeasurements(CThread* context, bool /*fullSetup*/, bool /*silent*/) {
  if (!context) return 0;
  MeasureLists& lists = measures;
  const int ci = std::max(0, context->contextIndex);
  if (ci == 0) {
    // What the last run made goes: its results and order, the records its
    // text formulas made and the curves of its per-point texts.
    FreeMeasureRunData(lists);
    DropFormulaMeasures(lists);
    lists.pointCurves.clear();
  }
  if (lists.statements.empty() && lists.blocks.empty()) return 0;
  context->runPlotDocument = this;
  InstallMeasureResults(*context);
  if (const int code = AddAutoMeasureCurves(context)) return code;
  if (const int code = RecompileMeasureCurves(context)) return code;
  ReevaluateTextObjects(*this);
  if (ci == 0) {
    CompileTextFormulas(*this, *context);
    if (const int code = OrderCompiledMeasures(*context)) return code;
  }
  if (const int code = CompileMeasures(*context, 0, 0)) return code;
  if (const int code = AddMeasurePointCurves(context)) return code;
  if (ci == 0 && AllocMeasureResults(lists, std::max<int>(1, static_cast<int>(branches.size()))))
    return kErrOutOfMemory;
  return 0;
}

int CAnalysisLimitsDoc::AddAutoMeasureCurves(CThread* context) {
  const int ci = std::max(0, context->contextIndex);
  std::vector<AutoMeasureCurve> curves;
  std::vector<std::string> zeroTexts;
  for (int i = 0; i < recordCount; ++i) {
    PlotWaveform& c = plotRecords[i];
    zeroTexts.push_back(c.expressionText[1]);
    const PlotWaveformContext* r = c.ContextRecord(ci);
    // A curve of this context: compiled for it.
    if (!r || !r->y) continue;
    curves.push_back({c.expressionText[1], false, r->y->featureFlags});
  }
  const std::vector<std::string> texts = AutoMeasureCurveTexts(measures, curves, ci, zeroTexts);
  int counter = curveSetup.lastCurve;
  for (const std::string& text : texts) {
    int made = 0;
    if (const int code = AddCurve(context, -1, kYCurve, &made, &counter, &text, kAddNoRow | kAddSilent, 0, 0, nullptr))
      return code;
  }
  curveSetup.lastCurve = counter;
  return 0;
}

int CAnalysisLimitsDoc::RecompileMeasureCurves(CThread* context) {
  const int ci = std::max(0, context->contextIndex);
  IExpressionService& expressions = Services::Expressions();
  for (int i = 0; i < recordCount; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      PlotWaveformContext* r = plotRecords[i].ContextRecord(ci);
      const CRPNHeader* h = r ? (axis ? r->y.get() : r->x.get()) : nullptr;
      if (!h || !(h->featureFlags & kExprUsesMeasurement)) continue;
      const std::string stored = plotRecords[i].expressionText[axis];
      std::string expanded = stored;
      if (!plotRecords[i].fromText)
        if (const int code = expressions.Substitute(context, expressions.CurrentSection(context), 0, stored, &expanded))
          return code;
      SqueezeExpressionText(expanded);
      if (const int code = CompileCurveExpression(context, expanded, stored, i, axis, 0, true, 0,
                                                  plotRecords[i].rowId, 0))
        return code;
    }
  }
  return 0;
}

int CAnalysisLimitsDoc::AddMeasurePointCurves(CThread* context) {
  const int ci = std::max(0, context->contextIndex);
  MeasureLists& lists = measures;
  int counter = curveSetup.lastCurve;
  auto add = [&](const std::string& text) -> int {
    int made = 0;
    return AddCurve(context, -1, kYCurve, &made, &counter, &text, kAddNoRow | kAddSilent, 0, 0, nullptr);
  };
  if (ci != 0) {
    // Later contexts compile the curves context 0 made, in its order.
    for (const MeasurePointCurve& p : lists.pointCurves) {
      if (!p.made) continue;
      if (const int code = add(plotRecords[p.curve].expressionText[1])) return code;
      if (p.imagCurve >= 0)
        if (const int code = add(plotRecords[p.imagCurve].expressionText[1])) return code;
    }
    curveSetup.lastCurve = counter;
    return 0;
  }
  // A curve stores the real part of a complex value: AC-type runs store
  // both parts of a text, so that a measurement takes its magnitude.
  const bool complex = analysisKind == kAnalysisAC || analysisKind == kAnalysisStability;
  // Indexes: compiling a curve may make block instances.
  for (std::size_t k = 0; k < lists.statements.size(); ++k) {
    const MeasureStatement m = lists.statements[k];
    if (m.kind == kMeasureUnset || !IsMeasureScope(m.place.macroInstance)) continue;
    for (const std::string& text : MeasurePointTexts(m)) {
      const std::string key = PointTextKey(text);
      if (FindPointCurve(lists, text)) continue;
      // A text that uses measurement results is evaluated after the run with
      // the results of the branch, not stored while it runs.
      const CRPNHeader* compiled = MeasureTextSlot(lists.statements[k], text, 0);
      if (compiled && (compiled->featureFlags & kExprUsesMeasurement)) continue;
      MeasurePointCurve entry{key, -1, false, -1};
      if (complex) {
        if (const int code = add("RE(" + text + ")")) return code;
        entry.curve = counter;
        if (const int code = add("IM(" + text + ")")) return code;
        entry.imagCurve = counter;
        entry.made = true;
      } else {
        for (int i = 0; i < recordCount && entry.curve < 0; ++i)
          if (PointTextKey(plotRecords[i].expressionText[1]) == key) entry.curve = i;
        if (entry.curve < 0) {
          if (const int code = add(text)) return code;
          entry.curve = counter;
          entry.made = true;
        }
      }
      lists.pointCurves.push_back(entry);
    }
  }
  curveSetup.lastCurve = counter;
  return 0;
}

}  // namespace orvx
