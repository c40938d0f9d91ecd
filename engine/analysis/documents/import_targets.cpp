// The seam through which fitting tools read files as targets.
#include "engine/analysis/documents/import_targets.h"

#include <algorithm>
#include <atomic>

#include "core/errors/result_codes.h"

namespace orvx {
namespace {

// Null until a reader is registered; atomic, so registering and importing may happen on different
// threads.
std::atomic<ImportTargetsReader> g_reader{nullptr};

}  // namespace

PlotRowExtra ImportGoalBranch(int temperatureIndex, const std::vector<int>& positions,
                              const std::vector<ImportQualifierKind>& kinds) {
  PlotRowExtra branch;
  branch.temperature = std::max(temperatureIndex, 0);
  // Positions and kinds pair up by index, and surplus entries of the longer list are ignored.
  // Positions {2, -1} with kinds {kStep of row 0, kRun} give steps[0] = 2 and run = 0; when a kind
  // or step row repeats, the later entry wins.
  for (std::size_t i = 0; i < positions.size() && i < kinds.size(); ++i) {
    const int at = std::max(positions[i], 0);
    switch (kinds[i].kind) {
      case ImportQualifierKind::kSecondSweep:
        branch.secondSweep = at;
        break;
      case ImportQualifierKind::kStep:
        if (kinds[i].step >= 0 && kinds[i].step < PlotRowExtra::kStepRows) branch.steps[kinds[i].step] = at;
        break;
      case ImportQualifierKind::kCase:
        branch.monteCarlo = at;
        break;
      case ImportQualifierKind::kRun:
        branch.run = at;
        break;
    }
  }
  return branch;
}

void SetImportTargetsReader(ImportTargetsReader reader) { g_reader = reader; }

int ImportDocumentTargets(CG2DDoc& document, CThread* context, const std::string& file,
                          const std::string& expression, bool goals, bool append, ImportTargetSink& sink) {
  // Loaded once, so the pointer tested is the one called even if another registration comes in
  // between.
  const ImportTargetsReader reader = g_reader.load();
  if (!reader) return kErrInvalidArgument;
  return reader(document, context, file, expression, goals, append, sink);
}

}  // namespace orvx
