#include "app/program_startup.h"

#include "catalog/model_types.h"
#include "devices/common/preparation.h"
#include "engine/analysis/ac/noise.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/dc_sweep_lookup.h"
#include "engine/analysis/measure/measure_statement.h"
#include "engine/analysis/stability.h"
#include "engine/context/expr_binding.h"
#include "engine/gen/expansion.h"
#include "engine/gen/expression_compile.h"
#include "engine/gen/poly_expansion.h"
#include "engine/gen/sources.h"
#include "engine/gen/type_table.h"
#include "engine/spice/dot_commands.h"
#include "engine/spice/info_listing.h"
#include "engine/spice/model_library_services.h"
#include "plots/curves/branch_titles.h"
#include "plots/limits/stability_plots.h"
#include "plots/limits/warning_conditions.h"
#include "engine/stepping/plot_stepping.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/printed_curves.h"

namespace orvx {

void InstallProgramServices() {
  InitModelTypeTable();
  PrepareModelTables();
  InstallExprContextLookup();
  RegisterSpiceReaders();
  InstallModelLibraryServices();
  InstallInfoListing();
  InstallExpansionHandlers();
  InstallSourceHandlers();
  InstallSourceSwitchLineHandlers();
  InstallOpampAndPolyHandlers();
  InstallPostExpansionPasses();
  InstallMeasurementPasses();
  InstallDeviceFamilies();
  InstallSteppingServices();
  InstallDCSweepServices();
  // A DC run's titles name the second sweep variable's value of the branch.
  SetDCSweepTitleExpander([](CG2DDoc& doc, const BranchTitleState&, CThread* context, std::string& text,
                             bool allBranches, bool multiLine, bool) {
    SetDCSource2Macros(doc, context, text, allBranches, multiLine, false);
  });
  InstallNoiseAnalysis();
  InstallStabilityRun();
  InstallStabilityPlots();
  InstallNumericOutputWriters();
  InstallWarningConditions();
  InstallNumericDigitsPass();
}

}  // namespace orvx
