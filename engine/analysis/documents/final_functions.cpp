// The end-of-run pass of a plot document's curves: the curves whose
// expressions read a whole run (stored waveforms, final values) are
// evaluated again over each branch's points. A stability run takes the loop
// gain first, then the Bode and Nyquist curves, then the rest with the
// margins found.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/analysis/stability.h"
#include "engine/context/documents.h"
#include "engine/context/plot_sink.h"
#include "engine/context/run_host.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/final_pass.h"
#include "expr/eval/run_services.h"

namespace orvx {

namespace {

// Whether the curve's record for the context needs the end-of-run pass.
bool CurveNeedsFinalPass(PlotWaveform& curve, int contextIndex) {
  const PlotWaveformContext* c = curve.ContextRecord(contextIndex);
  CurveFinalPassFields fields;
  fields.finalValue[0] = curve.finalExpression[0];
  fields.finalValue[1] = curve.finalExpression[1];
  fields.x = c ? c->x.get() : nullptr;
  fields.y = c ? c->y.get() : nullptr;
  if (!c && !fields.finalValue[0] && !fields.finalValue[1]) return false;
  return NeedsFinalPass(fields) != 0;
}

}  // namespace

int CG2DDoc::NeedsFinalRewrite() {
  if (!finalExpressions.empty()) return 1;
  const int count = static_cast<int>(Records().size());
  for (int i = 0; i < count; ++i)
    if (CurveNeedsFinalPass(plotRecords[i], 0)) return 1;
  return 0;
}

namespace {

// A curve's stability-result marks: its X or Y reads the loop gain (the
// first group), it is the Bode gain, Bode phase or Nyquist curve (the
// second group).
bool FirstGroupMark(const PlotWaveform& c) { return c.loopGainAxis[0] || c.loopGainAxis[1]; }
bool SecondGroupMark(const PlotWaveform& c) { return c.bodeGain || c.bodePhase || c.nyquist; }

// Pass 0 of a stability run takes the curves of the loop gain, pass 1 the
// Bode and Nyquist curves, pass 2 every curve but those; other runs have
// only pass 2.
bool PassTakesCurve(const PlotWaveform& c, int pass, bool stability) {
  if (!stability) return true;
  if (pass == 0) return FirstGroupMark(c);
  if (pass == 1) return SecondGroupMark(c);
  return !SecondGroupMark(c);
}

// The cached results of the stored-waveform nodes, which read the complete
// run of a case, are dropped so the branch's pass reads them afresh.
void ClearFinalNodeResults(CRPNHeader* h) {
  if (!h) return;
  for (RPNNode* n = h->first; n; n = n->next)
    if (n->op == kOpStoredWaveformAt || n->op == kOpStoredWaveformAtAt) n->value = ComplexValue{};
  for (auto& sub : h->branches) ClearFinalNodeResults(sub.get());
  for (auto& sub : h->preSubs) ClearFinalNodeResults(sub.get());
}

}  // namespace

int CG2DDoc::CalcFinalFunctions() {
  CThread* t = FirstStartedContext();
  if (!t) return 0;
  const bool stability = analysisKind == kAnalysisStability;
  const int count = static_cast<int>(Records().size());
  std::vector<int> finals;
  for (int i = 0; i < count; ++i)
    if (CurveNeedsFinalPass(plotRecords[i], t->contextIndex)) finals.push_back(i);
  if (finals.empty() && !stability) return 0;
  const int savedBranch = t->currentBranch;
  const double savedTemperature = t->options.TEMP;
  const double savedCase = t->caseValue;
  int evaluated = 0;
  int result = 0;
  finalFunctionsCode = 0;
  auto clearEvaluating = [&] {
    for (int i : finals)
      if (PlotWaveformContext* c = plotRecords[i].ContextRecord(t->contextIndex)) c->finalEvaluating = 0;
  };
  try {
    MathGuardScope guard(&t->threadRecord);
    double* slot = RunXVariable(*t);
    for (int pass = stability ? 0 : 2; pass <= 2 && !result; ++pass) {
      // The margins the last pass reads come from the curves computed
      // before it (the run's end found them already when there are none).
      if (stability && pass == 2 && !finals.empty())
        for (int b = 0; b < static_cast<int>(branches.size()); ++b) ComputeStabilityMargins(*this, b);
      for (std::size_t b = 0; b < branches.size() && !result; ++b) {
        const int branch = static_cast<int>(b);
        t->currentBranch = branch;
        t->options.TEMP = branches[b].temperature;
        t->caseValue = branches[b].caseNumber;
        if (stability && pass == 0 && b < stabilityBranches.size())
          LoopGainExpression(*t, stabilityBranches[b].loopGain);
        if (pass == 2) {
          // The branch's own values in the curves' texts.
          ApplyBranchStepValues(*t, branch);
          for (int i : finals)
            if (PassTakesCurve(plotRecords[i], pass, stability))
              if ((result = RecompileCurveExpressions(t, i)) != 0) break;
          if (!result) result = LoadImportedWaveforms(t);
          if (result) break;
        }
        bool handled = false;
        for (int i : finals) {
          PlotWaveform& curve = plotRecords[i];
          PlotWaveformContext* c = curve.ContextRecord(t->contextIndex);
          if (!c || !PassTakesCurve(curve, pass, stability)) continue;
          if (b >= curve.firstPoint.size() || b >= curve.lastPoint.size()) continue;
          const int first = curve.firstPoint[b];
          const int last = curve.lastPoint[b];
          handled = true;
          // The branch's points of the curve are made again from its first.
          curve.currentPoint = curve.lastPoint[b] = first - 1;
          ResetExtents(curve.extents);
          for (int k = 0; k < count; ++k)
            if (PlotWaveformContext* r = plotRecords[k].ContextRecord(t->contextIndex)) {
              ClearFinalNodeResults(r->x.get());
              ClearFinalNodeResults(r->y.get());
            }
          if (stability) ClearFinalNodeResults(t->loopGain.expression.get());
          CRPNHeader* x = c->x.get();
          CRPNHeader* y = c->y.get();
          const int savedX = x ? x->caseIndex : 0;
          const int savedY = y ? y->caseIndex : 0;
          if (x) x->caseIndex = branch;
          if (y) y->caseIndex = branch;
          t->pointCounter = -1;
          t->UpdateExpressionStates(&t->threadRecord, kPassReset);
          c->finalEvaluating = 1;
          // Evaluation modes: 1 a final point, 4 the loop-gain pass, 16
          // the branch's last point.
          const int mode = stability && pass == 0 ? 5 : 1;
          for (int l = first; l <= last; ++l) {
            if (const double* v = GetPointValue(t, 0, l)) *slot = *v;
            if (x) x->pointIndex = l;
            if (y) y->pointIndex = l;
            if (const int code = EvaluateCurvePoint(t, i, l == last ? mode | 16 : mode)) {
              result = code;
              break;
            }
            postProcessing = 1;
            const int stored = StoreCurvePoint(t, i, l == last, 1);
            postProcessing = 0;
            if (stored) {
              t->ErrorText = "The points of \"" + curve.expressionText[1] + "\" could not be stored.";
              result = kErrMessageReady;
              break;
            }
            curve.UpdateExtents(t->contextIndex, curve.firstCountedPoint, curve.currentPoint);
            t->UpdateExpressionStates(nullptr, kPassCommit);
            t->UpdateExpressionStates(nullptr, kPassHistory);
          }
          c->finalEvaluating = 0;
          if (x) x->caseIndex = savedX;
          if (y) y->caseIndex = savedY;
          evaluated = 1;
          if (result) break;
        }
        if (!handled) break;
      }
    }
    // The curves again as the context stands outside the branches.
    ApplyBranchStepValues(*t, -1);
    t->currentBranch = savedBranch;
    t->options.TEMP = savedTemperature;
    t->caseValue = savedCase;
    if (!result)
      for (int i : finals)
        if ((result = RecompileCurveExpressions(t, i)) != 0) break;
    // The warnings are tested on the final values too.
    if (!result && (evaluated || stability) && !t->warnings.empty()) result = ListWarnings(t);
  } catch (std::exception& e) {
    clearEvaluating();
    ApplyBranchStepValues(*t, -1);
    postProcessing = 0;
    AppendErrorStack(e, "CG2DDoc::CalcFinalFunctions");
    result = GetExceptionText(t->ErrorText, e);
  }
  t->currentBranch = savedBranch;
  t->options.TEMP = savedTemperature;
  t->caseValue = savedCase;
  if (result) {
    // The end of the run reports the text with the word "Error".
    if (result != kErrMessageReady && t->ErrorText.empty()) t->ErrorText = "Final functions failed.";
    finalFunctionsCode = result;
  }
  return evaluated;
}

}  // namespace orvx
