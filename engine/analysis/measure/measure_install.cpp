// Generation's measurement pass: the statements kept while the netlist was
// read are parsed at its end.
#include "engine/analysis/measure/measure_compile.h"
#include "engine/analysis/measure/measure_run.h"
#include "engine/analysis/measure/measure_statement.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"

namespace orvx {

void InstallMeasurementPasses() {
  InstallMeasureCompiler();
  RegisterGenPass(GenPass::kSetUpMeasurements, [](CThread& c, int) { return ParseStoredMeasures(c); });
}

}  // namespace orvx
