// The performance service the expression evaluator calls: finds the plot
// document and the curve of a call and applies the function through a
// PerformanceContext.
#include <algorithm>

#include "circuit/file/performance_functions.h"
#include "core/services/services.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"
#include "plots/performance/performance_context.h"

namespace orvx {

namespace {

// The plot document of a call: the one the context runs for, the document
// itself when it is a plot, or the current analysis of a circuit.
CAPDoc* PlotOfCall(const PerformanceCall& call) {
  if (call.thread && call.thread->runPlotDocument) return call.thread->runPlotDocument;
  auto* document = static_cast<CDoc*>(call.document);
  if (auto* plot = dynamic_cast<CAPDoc*>(document)) return plot;
  auto* circuit = dynamic_cast<CCTDoc*>(document);
  if (!circuit) return nullptr;
  if (circuit->currentAnalysisDoc) return circuit->currentAnalysisDoc;
  const int type = CurrentAnalysisType();
  return type >= 0 && type < 8 ? circuit->analysisDocs[type] : nullptr;
}

class PlotPerformanceFunctions final : public IPerformanceFunctions {
 public:
  int Evaluate(const PerformanceCall& call, PerformanceOutcome& out) override {
    PerformanceContext context;
    context.document = PlotOfCall(call);
    if (!context.document) return kPerfNotFound;
    const auto records = context.document->InUseRecords();
    const std::size_t derived = static_cast<std::size_t>(call.curve) - records.size();
    if (call.curve >= 0 && static_cast<std::size_t>(call.curve) < records.size()) {
      context.curve = &records[static_cast<std::size_t>(call.curve)];
    } else if (call.curve >= 0 && derived < context.document->derivedCurves.size() &&
               context.document->derivedCurves[derived].source >= 0 &&
               static_cast<std::size_t>(context.document->derivedCurves[derived].source) < records.size()) {
      // An expression over the stored curves: read at the points of the
      // curve it names.
      const CAPDoc::DerivedCurve& d = context.document->derivedCurves[derived];
      context.curve = &records[static_cast<std::size_t>(d.source)];
      context.derivedY = d.y.get();
    } else if (call.function < kPerformanceMeasurementBase)
      return kPerfNotFound;
    context.condition = call.condition;
    context.thread = call.thread;
    context.branch = call.branch;
    const int code = EvaluatePerformanceFunction(context, call.function, call.params, call.paramCount);
    out.value = context.value;
    out.first = {context.x1, context.y1};
    out.second = {context.x2, context.y2};
    return code;
  }
  int ArgumentCount(int function) override { return PerformanceFunctionArgCount(function); }
};

}  // namespace

void InstallPerformanceFunctions() {
  static PlotPerformanceFunctions functions;
  Services::SetPerformance(&functions);
}

}  // namespace orvx
