#include "plots/numeric_output/printed_curves.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/generation_services.h"
#include "plots/curves/expression_text.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_row.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/waveform_values.h"

namespace orvx {

void TakeBatchPlotRows(CAnalysisLimitsDoc& plot, const AnalysisStatementLimits& limits) {
  const int count = static_cast<int>(limits.rows.size());
  const int before = plot.PlotRowCount();
  if (plot.SetPlotRowCount(count) != 0) return;
  for (int i = 0; i < count; ++i) {
    const StatementPlotRow& in = limits.rows[static_cast<std::size_t>(i)];
    PlotRow& row = plot.rows[static_cast<std::size_t>(i)];
    if (i >= before) InitPlotRow(&row, i);
    row.xExp = in.xExpression;
    row.yExp = in.yExpression;
    row.xRng = in.xRange;
    row.yRng = in.yRange;
    int group = std::atoi(in.plotGroup.c_str());
    if (group <= 0 && (in.flags & kRowPrinted)) group = 1;
    SetPlotRowGroup(&row, group);
    row.options = in.flags;
  }
}

int SetupBatchCurves(CCTDoc& circuit, CAnalysisLimitsDoc& plot) {
  CThread* zero = GetDocThread(&circuit);
  if (!zero) return 0;
  bool any = false;
  for (int r = 0; r < plot.PlotRowCount(); ++r) {
    const PlotRow& row = plot.rows[static_cast<std::size_t>(r)];
    if ((row.options & kRowNumericOutput) && !row.yExp.empty()) any = true;
  }
  // A distortion run's measures read the curves of its own rows.
  const bool distortion = IsDistortionAnalysis(plot.analysisKind);
  if (!any && plot.measures.statements.empty() && !distortion) return 0;
  if (!any) {
    // A deck that measures without printing: the run still stores its
    // points through a curve, so without a plotted row one of the run's X
    // variable is plotted (nothing is drawn without a window).
    bool plotted = false;
    for (int r = 0; r < plot.PlotRowCount(); ++r)
      if (std::isdigit(static_cast<unsigned char>(plot.rows[static_cast<std::size_t>(r)].plotNumber[0])))
        plotted = true;
    if (!plotted) {
      const int row = plot.PlotRowCount();
      if (const int code = plot.SetPlotRowCount(row + 1)) return code;
      PlotRow& added = plot.rows[static_cast<std::size_t>(row)];
      InitPlotRow(&added, row);
      added.xExp = added.yExp = DefaultXVariable(plot.analysisKind);
      added.xRng = added.yRng = "Auto";
      SetPlotRowGroup(&added, 1);
    }
  }
  // The text's NUMDGT option gives every row its digits (the rows are made
  // again from the deck's statements after generation set them).
  ApplyNumericDigitsToRows(plot, zero->options.NUMDGT);
  zero->runPlotDocument = &plot;
  if (const int code = plot.SetupCurves(zero, true, 0, false)) return code;
  // The printed rows read devices only through their compiled curves, which
  // marked each device whose current or power they read: the loads keep
  // those, and no others.
  PrepareWaveformPrinting(plot);
  return 0;
}

int CAnalysisLimitsDoc::PrepareRunContext(CThread* context) {
  if (!context) return 0;
  if (recordCount > 0)
    if (const int code = SetupCurves(context, false, 0, true)) return code;
  if (numericOut.settings.write && numericOut.settings.operatingPoint)
    MarkDevicesForOperatingPointReport(*context);
  return 0;
}

int CAnalysisLimitsDoc::PrepareRegeneratedContext(CThread* context) {
  if (!context) return 0;
  const int ci = std::max(0, context->contextIndex);
  IExpressionService& expressions = Services::Expressions();
  for (int i = 0; i < recordCount; ++i) {
    const PlotWaveform& c = plotRecords[i];
    for (int axis = 0; axis < 2; ++axis) {
      PlotWaveformContext* r = plotRecords[i].ContextRecord(ci);
      // Curves made by waveform functions keep what they compiled.
      if (!r || !(axis ? r->y : r->x) || r->compiledText[axis].empty()) continue;
      std::string text = r->compiledText[axis];
      // A curve made with the definitions takes its own text with the case's
      // definitions, so a stepped .define in it reads the case's value (the
      // text compiled before holds the value of the case it was made in).
      // A DC sweep's X keeps its compiled text: its own text names the
      // swept variable for the headings.
      const bool sweepX = axis == 0 && analysisKind == kAnalysisDC;
      const std::string& own = c.expressionText[axis];
      std::string expanded = own;
      if (!c.fromText && !sweepX && !own.empty() &&
          expressions.Substitute(context, expressions.CurrentSection(context), 0, own, &expanded) == 0) {
        SqueezeExpressionText(expanded);
        text = CompileTextOf(i, axis, expanded);
      }
      if (const int code =
              CompileCurveExpression(context, text, text, i, axis, 3, true, 0, plotRecords[i].rowId, 0))
        return code;
    }
  }
  if (numericOut.settings.write && numericOut.settings.operatingPoint)
    MarkDevicesForOperatingPointReport(*context);
  return 0;
}

void ApplyNumericDigitsToRows(CAnalysisLimitsDoc& plot, int digits) {
  if (digits <= 0) return;
  const std::string text = std::to_string(digits) + "e";
  for (int r = 0; r < plot.PlotRowCount(); ++r) {
    PlotRow& row = plot.rows[static_cast<std::size_t>(r)];
    for (int axis = 0; axis < 2; ++axis) {
      SetFormatSpec(&row.formats.second[axis], text.c_str());
      SetFormatSpec(&row.formats.third[axis], text.c_str());
    }
  }
}

void InstallNumericDigitsPass() {
  RegisterGenPass(GenPass::kApplyTextNumberFormat, [](CThread& context, int) {
    if (context.regeneratingSections || context.options.NUMDGT <= 0) return 0;
    CCTDoc* circuit = context.ownerDocument;
    const int kind = CurrentAnalysis().currentKind;
    if (!circuit || kind < 0 || kind >= 8) return 0;
    if (auto* plot = dynamic_cast<CAnalysisLimitsDoc*>(circuit->analysisDocs[kind]))
      ApplyNumericDigitsToRows(*plot, context.options.NUMDGT);
    return 0;
  });
}

}  // namespace orvx
