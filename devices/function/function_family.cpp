/*
 * Builds, on the first call, the one descriptor that connects the function sources to the engine:
 * link, setup and load functions for the large-signal solution, AC and noise functions for the
 * small-signal one, and the operating-point listing.
 */
#include "devices/function/function_family.h"

#include "devices/common/small_signal.h"
#include "engine/devices/family_table.h"
#include "devices/common/state_records.h"
#include "devices/function/function_source.h"

namespace orvx {

const FamilyDescriptor& FunctionSourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamFunctionSource,
      .name = "Function Source",
      .header = {SourceExchangeStates, FunctionDeclareNodeLinks, FunctionLoad, FunctionSetup},
      .acStamp = FunctionSourcesAC,
      .noise = FunctionSourceNoise,
      .noiseSourceNames = kTotalNoiseSource,
      .opListing = ListFunctionSources,
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

}  // namespace orvx
