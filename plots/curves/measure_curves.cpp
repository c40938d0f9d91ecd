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

// The curves of the per-point measurement texts, found or made on context 0;
// later contexts only find them (they compile the curves context 0 made).
class PointCurveMaker : public MeasureCurveLinks {
 public:
  PointCurveMaker(CAnalysisLimitsDoc& plot, CThread* context)
      : plot_(plot), context_(context), counter_(plot.curveSetup.lastCurve) {}
  ~PointCurveMaker() override { plot_.curveSetup.lastCurve = counter_; }

  int code() const { return code_; }
  // The entry of the text's curve, made when missing; null after a failure
  // or on a later context that does not know the text.
  const MeasurePointCurve* Find(const std::string& text) {
    if (const MeasurePointCurve* p = FindPointCurve(plot_.measures, text)) return p;
    if (code_ || context_->contextIndex > 0) return nullptr;
    const std::string key = PointTextKey(text);
    MeasurePointCurve entry{key, -1, false, -1};
    // A curve stores the real part of a complex value: AC-type runs store
    // both parts of a text, so that a measurement takes its magnitude.
    if (plot_.analysisKind == kAnalysisAC || plot_.analysisKind == kAnalysisStability) {
      if (!Add("RE(" + text + ")")) return nullptr;
      entry.curve = counter_;
      if (!Add("IM(" + text + ")")) return nullptr;
      entry.imagCurve = counter_;
      entry.made = true;
    } else {
      for (int i = 0; i < plot_.recordCount && entry.curve < 0; ++i)
        if (PointTextKey(plot_.plotRecords[i].expressionText[1]) == key) entry.curve = i;
      if (entry.curve < 0) {
        if (!Add(text)) return nullptr;
        entry.curve = counter_;
        entry.made = true;
      }
    }
    plot_.measures.pointCurves.push_back(entry);
    return &plot_.measures.pointCurves.back();
  }
  int CurveFor(std::string_view text) override {
    const MeasurePointCurve* p = Find(std::string(text));
    return p ? p->curve : -1;
  }
  bool Add(const std::string& text) {
    int made = 0;
    // The new curve's own quantities are computed by the run.
    MeasureCurveLinks* const links = plot_.measureCurveLinks;
    plot_.measureCurveLinks = nullptr;
    code_ =
        plot_.AddCurve(context_, -1, kYCurve, &made, &counter_, &text, kAddNoRow | kAddSilent, 0, 0, nullptr);
    plot_.measureCurveLinks = links;
    return code_ == 0;
  }

 private:
  CAnalysisLimitsDoc& plot_;
  CThread* context_;
  int counter_;
  int code_ = 0;
};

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
    lists.pointCurvesReady = false;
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
    if (const int code =
            AddCurve(context, -1, kYCurve, &made, &counter, &text, kAddNoRow | kAddSilent, 0, 0, nullptr))
      return code;
  }
  curveSetup.lastCurve = counter;
  return 0;
}

int CAnalysisLimitsDoc::RecompileMeasureCurves(CThread* context) {
  const int ci = std::max(0, context->contextIndex);
  IExpressionService& expressions = Services::Expressions();
  // Computed again after the run over the stored points: the circuit
  // quantities come from the curves that store them.
  PointCurveMaker curves(*this, context);
  struct Links {
    MeasureCurveLinks*& slot;
    Links(MeasureCurveLinks*& s, MeasureCurveLinks* links) : slot(s) { slot = links; }
    ~Links() { slot = nullptr; }
  } links(measureCurveLinks, &curves);
  for (int i = 0; i < recordCount; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      PlotWaveformContext* r = plotRecords[i].ContextRecord(ci);
      const CRPNHeader* h = r ? (axis ? r->y.get() : r->x.get()) : nullptr;
      if (!h || !(h->featureFlags & kExprUsesMeasurement)) continue;
      const std::string stored = plotRecords[i].expressionText[axis];
      std::string expanded = stored;
      if (!plotRecords[i].fromText)
        if (const int code =
                expressions.Substitute(context, expressions.CurrentSection(context), 0, stored, &expanded))
          return code;
      SqueezeExpressionText(expanded);
      expanded = CompileTextOf(i, axis, expanded);
      if (const int code =
              CompileCurveExpression(context, expanded, stored, i, axis, 0, true, 0, plotRecords[i].rowId, 0))
        return code;
      if (curves.code()) return curves.code();
    }
  }
  return 0;
}

int CAnalysisLimitsDoc::AddMeasurePointCurves(CThread* context) {
  const int ci = std::max(0, context->contextIndex);
  MeasureLists& lists = measures;
  PointCurveMaker curves(*this, context);
  if (ci != 0) {
    // Later contexts compile the curves context 0 made, in its order.
    const std::vector<MeasurePointCurve> made = lists.pointCurves;
    for (const MeasurePointCurve& p : made) {
      if (!p.made) continue;
      if (!curves.Add(plotRecords[p.curve].expressionText[1])) return curves.code();
      if (p.imagCurve >= 0 && !curves.Add(plotRecords[p.imagCurve].expressionText[1])) return curves.code();
    }
  }
  // Indexes: compiling a curve may make block instances.
  for (std::size_t k = 0; k < lists.statements.size(); ++k) {
    const MeasureStatement m = lists.statements[k];
    if (m.kind == kMeasureUnset) continue;
    for (const std::string& text : MeasurePointTexts(m)) {
      // A text that uses measurement results is evaluated after the run
      // with the results of the branch: its circuit quantities come from
      // curves the run stores, read at each stored point.
      const CRPNHeader* compiled = MeasureTextSlot(lists.statements[k], text, ci);
      if (compiled && (compiled->featureFlags & kExprUsesMeasurement)) {
        MeasureSlots* slots = MeasureTextSlots(lists.statements[k], text);
        if (!slots) continue;
        MeasureSlots copy = *slots;
        const int code = CompileMeasureSlot(*context, 0, copy, text, static_cast<int>(k), 0, &curves);
        if (MeasureSlots* again = MeasureTextSlots(lists.statements[k], text)) *again = std::move(copy);
        if (curves.code()) return curves.code();
        if (code) return code;
        continue;
      }
      // A macro instance's text is stored by a curve of the top level that
      // names the instance's quantities.
      if (ci == 0 && !curves.Find(TopLevelPointText(*context, text, m.place.macroInstance)) && curves.code())
        return curves.code();
    }
  }
  if (ci == 0) lists.pointCurvesReady = true;
  return 0;
}

}  // namespace orvx
