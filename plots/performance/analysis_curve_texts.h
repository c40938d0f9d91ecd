// An analysis document's curves as an expression's compile sees them: the
// curve arguments of its performance functions name these curves by their
// texts, on any page.
#pragma once

#include <string>
#include <string_view>

#include "engine/context/analysis_doc.h"
#include "expr/compiler/expr_plot.h"

namespace orvx {

class CCTDoc;
class CRPNHeader;
class CThread;

class AnalysisCurveTexts final : public IExprPlot {
 public:
  explicit AnalysisCurveTexts(CAPDoc* analysis, CThread* context = nullptr, CCTDoc* circuit = nullptr)
      : analysis_(analysis), context_(context), circuit_(circuit) {}
  // A 2D plot: a curve argument that is an expression becomes a curve of
  // its own (AddCurve).
  int DocumentKind() override { return kKindPlot2D; }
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
  // A performance function's curve argument that no curve has: the text
  // compiled over the stored curves (RegisterDerivedCurve).
  int AddCurve(std::string_view yText) override;

 private:
  CAPDoc* analysis_;
  CThread* context_;
  CCTDoc* circuit_;
};

// Registers text, compiled over the analysis document's stored curves, as
// a curve a performance function can read: its X and its points are those
// of the first stored curve it names, its Y the text evaluated at each of
// them. The curve's index (after the document's records; the same text
// keeps its index), or -1 when the text does not compile or names no
// stored curve.
int RegisterDerivedCurve(CThread* context, CCTDoc* circuit, CAPDoc* analysis, std::string_view text);

// Compiles an expression over the analysis document's curves for the
// analysis kind (messages quiet, report flags as given) into header; 0 or
// the compiler's code, with its error text (without its mark) in *error.
// A performance function's condition reads the stored points of the curves
// whose expressions it contains; a run-time quantity no curve stores gives
// 13781 ("... only exists during a run ...").
int CompileOnAnalysisCurves(CThread* context, CCTDoc* circuit, CAPDoc* analysis, int analysisKind,
                            std::string_view text, CRPNHeader& header, unsigned flags, std::string* error);

}  // namespace orvx
