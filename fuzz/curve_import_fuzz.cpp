// Any bytes as a curve file: the header scan and the import into goals, for
// a curve name taken from the header and for a DC analysis with an outer
// sweep, and into the model program's data table. Every goal made is an
// Equates goal of a Y_Level call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/model/mdl_document.h"
#include "tools/optimizer/curve_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = ScanCurveNames(bytes);
  CurveImportOptions options;
  options.curveName = names.empty() ? "V(1)" : names.back();
  options.append = size % 2 == 1;
  options.analysisType = size % 3 == 0 ? 2 : 1;
  options.outerValues = {1, 2, 3};
  OptimizationProblem problem;
  const int made = ImportCurveGoals(bytes, options, problem);
  if (problem.GoalCount() < kMinTableRows || made < 0) std::abort();
  for (const GoalRow& g : problem.goals)
    if (g.kind == kGoalEquates && g.function.rfind("Y_Level(", 0) != 0) std::abort();
  // The model program's data table, with and without a third column.
  MdlGraph graph;
  graph.columnKind = size % 2 ? 3 : 0;
  graph.AllocateData();
  ImportCurvePoints(bytes, size % 5 == 0, graph);
  const auto n = static_cast<std::size_t>(graph.pointCount);
  if (graph.x.size() < n || graph.y.size() < n || (graph.columnKind == 3 && graph.z.size() < n)) std::abort();
  return 0;
}
