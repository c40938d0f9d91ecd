// Measured points into a user graph's data table.
#include "tools/model/mdl_import.h"

#include <algorithm>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "tools/model/mdl_run_host.h"
#include "tools/optimizer/curve_import.h"

namespace orvx {

void MdlImportTargets::ClearTargets() {
  graph_.pointCount = 0;
  made = 0;
}

int MdlImportTargets::AddPoint(double x, double y) {
  const int old = graph_.pointCount;
  const int row = std::max(old, 0);
  graph_.pointCount = row + 1;
  if (graph_.ResizePoints(old) != 0) {
    graph_.pointCount = old;
    return kErrOutOfMemory;
  }
  const auto r = static_cast<std::size_t>(row);
  graph_.x[r] = x;
  graph_.y[r] = y;
  if (graph_.columnKind == 3 && r < graph_.z.size()) graph_.z[r] = 0;
  ++made;
  return 0;
}

int ImportMdlCurveFile(MdlUserPartRunner& runner, MdlGraph& graph, const std::string& name, bool append,
                       std::string* message) {
  if (IsCsvCurveFile(name)) return ImportCurveFile(name, append, graph, message);
  if (!runner.target) return kErrInvalidArgument;
  MdlImportTargets points(graph);
  return GetMdlTestCircuitHost().ImportTargets(*runner.target, runner.targetAnalysis, name, graph.yText,
                                               append, points);
}

int RunMdlImport(MdlUserPartRunner& runner, const MdlImportDialog& dialog) {
  CMDLDoc& doc = runner.doc;
  MdlPart* part = doc.currentPart;
  if (!part || !part->IsUser() || MdlProgramBusy()) return 1;
  const int gi = doc.currentGraph[kMdlUser];
  MdlGraph* graph = part->GetGraph(gi);
  if (!graph || graph->analysisIndex < 0) return 1;
  int result = 1;
  if (runner.PrepareGraphRun(*part, gi, false) == 0) {
    runner.SetUpAnalysisLimits();
    std::string file;
    bool append = false;
    result = 0;
    if (dialog && dialog(&file, &append)) {
      std::string message;
      result = ImportMdlCurveFile(runner, *graph, file, append, &message);
      if (result && !message.empty()) ReportMessage(nullptr, 0, "fE", message.c_str(), result);
      doc.modified = true;
      GetMdlRunHost().Relayout(1);
      GetMdlRunHost().ShowPart();
    }
    runner.RestoreAnalysisLimits();
  }
  runner.EndUserRun(*part);
  return result;
}

}  // namespace orvx
