/*
 * Collects the lossy line's state exchange, load, AC stamp, listing and run hooks in one constant
 * descriptor, through which the engine reaches the family.
 */
#include "devices/ltra/ltra_family.h"

#include "devices/common/state_records.h"
#include "devices/ltra/ltra.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& LossyLineFamily() {
  // Built on the first call; later calls return a reference to the same object.
  static const FamilyDescriptor family{
      .family = kFamLossyLine,
      .name = "Lossy Transmission Line",
      .header = {LossyLineExchangeStates, LtraDeclareNodeLinks, LtraLoad, LtraSetup},
      .temperatureUpdates = {{TemperatureStep::LossyLines,
                              [](LoadContext& c, double) { return LtraPrepare(c); }}},
      .acStamp = LtraAC,
      .opListing = ListLossyLines,
      .run = kLossyLineRunServices,
  };
  return family;
}

}  // namespace orvx
