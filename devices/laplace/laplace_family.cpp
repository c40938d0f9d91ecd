#include "devices/laplace/laplace_family.h"

#include "devices/common/state_records.h"
#include "devices/convolution/convolution.h"
#include "devices/laplace/laplace_source.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& LaplaceSourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamLaplaceSource,
      .name = "Laplace Source",
      .header = {SourceExchangeStates, LaplaceDeclareNodeLinks, LaplaceLoad, LaplaceSetup},
      .acStamp = LaplaceAC,
      // A case that starts afresh clears the last and accepted values.
      .resetHistory = [](LoadContext& c) { LaplaceSyncStates(c, 0); },
      .opListing = ListLaplaceSources,
      // The convolution devices (Laplace, Table3, N-port) sample together.
      .run = {.setConvolutionSamples = StartConvolutionRun},
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

}  // namespace orvx
