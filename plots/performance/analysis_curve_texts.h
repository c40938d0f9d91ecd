// An analysis document's curves as an expression's compile sees them: the
// curve arguments of its performance functions name these curves by their
// texts, on any page.
#pragma once

#include <string>
#include <string_view>

#include "engine/analysis/documents/analysis_doc.h"
#include "expr/compiler/expr_plot.h"

namespace orvx {

class CCTDoc;
class CRPNHeader;
class CThread;

class AnalysisCurveTexts final : public IExprPlot {
 public:
  explicit AnalysisCurveTexts(CAPDoc* analysis) : analysis_(analysis) {}
  // Not a plot that takes a curve argument as a new curve of its own.
  int DocumentKind() override { return kKindPerformance; }
  int AnalysisKind() override { return analysis_ ? analysis_->analysisKind : -1; }
  int CurveCount() override { return analysis_ ? analysis_->recordCount : 0; }
  ExprCurveText Curve(int index) override {
    ExprCurveText t;
    if (!analysis_ || !analysis_->plotRecords || index < 0 || index >= analysis_->recordCount) return t;
    const PlotWaveform& c = analysis_->plotRecords[index];
    t.x = c.expressionText[0];
    t.y = c.expressionText[1];
    t.page = c.pageIndex;  // every curve of the analysis may be named
    return t;
  }
  // A curve's compiled X (0) or Y (1) expression of the first context, as
  // the run evaluated it: a part of an expression equal to it reads the
  // curve's stored points instead.
  CRPNHeader* CurveExpression(int index, int which) override {
    if (!analysis_ || !analysis_->plotRecords || index < 0 || index >= analysis_->recordCount) return nullptr;
    PlotWaveformContext* r = analysis_->plotRecords[index].ContextRecord(0);
    if (!r) return nullptr;
    return which == 0 ? r->x.get() : r->y.get();
  }

 private:
  CAPDoc* analysis_;
};

// Compiles an expression over the analysis document's curves for the
// analysis kind (messages quiet, report flags as given) into header; 0 or
// the compiler's code, with its error text (without its mark) in *error.
// A performance function's condition reads the stored points of the curves
// whose expressions it contains; a run-time quantity no curve stores gives
// 13781 ("... only exists during a run ...").
int CompileOnAnalysisCurves(CThread* context, CCTDoc* circuit, CAPDoc* analysis, int analysisKind,
                            std::string_view text, CRPNHeader& header, unsigned flags, std::string* error);

}  // namespace orvx
