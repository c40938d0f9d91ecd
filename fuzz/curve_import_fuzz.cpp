// Any bytes as a curve file: the header scan and the import into goals, for
// a curve name taken from the header and for a DC analysis with an outer
// sweep. Every goal made is an Equates goal of a Y_Level call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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
  return 0;
}
