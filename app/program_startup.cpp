#include "app/program_startup.h"

#include "catalog/model_types.h"
#include "devices/common/preparation.h"
#include "engine/analysis/ac/noise.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/measure/measure_statement.h"
#include "engine/context/expr_binding.h"
#include "engine/gen/expansion.h"
#include "engine/gen/expression_compile.h"
#include "engine/gen/poly_expansion.h"
#include "engine/gen/sources.h"
#include "engine/gen/type_table.h"
#include "engine/spice/dot_commands.h"
#include "engine/spice/info_listing.h"
#include "engine/spice/model_library_services.h"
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
  InstallNoiseAnalysis();
  InstallNumericOutputWriters();
  InstallWarningConditions();
  InstallNumericDigitsPass();
  InstallDCSweepCells();
}

}  // namespace orvx
