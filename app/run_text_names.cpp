#include "app/run_text_names.h"

#include <string>

#include "circuit/cir_thread.h"
#include "circuit/rename_references.h"
#include "core/services/services.h"
#include "plots/limits/limits_doc.h"
#include "ui/documents/schematic_run.h"

namespace orvx {

namespace {

// The texts of one analysis document that may name parts: every limit
// field (ranges and the sources a sweep steps take expressions or part
// names) and each plot row's X and Y expressions and ranges.
int RenameInLimits(CAnalysisLimitsDoc& limits, const NamePairs& pairs) {
  int changed = 0;
  auto rename = [&](std::string& text) {
    if (!text.empty() && ApplyNameMap(&text, pairs, false)) ++changed;
  };
  for (std::string& field : limits.limitStrings) rename(field);
  for (PlotRow& row : limits.rows) {
    rename(row.xExp);
    rename(row.yExp);
    rename(row.xRng);
    rename(row.yRng);
  }
  if (changed) {
    // What a run computes changed: the next run starts afresh.
    limits.limitsChanged = 1;
    limits.runCounter = 0;
  }
  return changed;
}

class RunTextNames final : public IRunTextNames {
 public:
  int RenameInRunTexts(CDoc& circuitDocument,
                       const std::vector<std::pair<std::string, std::string>>& pairs) override {
    auto* schematic = dynamic_cast<CCirDoc*>(&circuitDocument);
    CSchematicRunDoc* run = schematic ? ExistingSchematicRunDocument(*schematic) : nullptr;
    if (!run) return 0;
    int changed = 0;
    for (CG2DDoc* plot : run->analysisDocs)
      if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot)) changed += RenameInLimits(*limits, pairs);
    return changed;
  }
};

}  // namespace

void InstallRunTextNames() {
  static RunTextNames names;
  Services::SetRunTextNames(&names);
}

}  // namespace orvx
