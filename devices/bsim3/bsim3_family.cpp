/*
 * Gathers the BSIM3 entry points into one constant descriptor, so the engine reaches this family
 * through a table of functions instead of calling them by name. The descriptor is a function-local
 * static: it is built on the first call, and later calls return a reference to the same object.
 */
#include "devices/bsim3/bsim3_family.h"

#include "devices/bsim/bsim.h"
#include "devices/bsim3/bsim3.h"
#include "devices/common/family_listing.h"
#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& Bsim3Family() {
  static const FamilyDescriptor family{
      .family = kFamBsim3,
      .name = "BSIM 3",
      .header = {MosfetExchangeStates, Bsim3DeclareNodeLinks, Bsim3Load, Bsim3Setup},
      .modelChecks = {{CheckStep::Bsim3Defaults,
                       [](LoadContext& c, double) {
                         BSIM3defaults(c);
                         return 0;
                       }}},
      .temperatureUpdates = {{TemperatureStep::Bsim3, PrepareBsim3Devices}},
      .acStamp = Bsim3AC,
      .noise = Bsim3Noise,
      .noiseSourceNames = kMosfetNoiseSources,
      .historyShift = MosfetAdvanceStates,
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            // One ListMosfets call per type code that ListedTypes returns.
            for (int type : listing::ListedTypes(out, {36, 37})) ListMosfets(c, out, kFamBsim3, type);
          },
      .acCurrentNames = kFetAcCurrentNames,
  };
  return family;
}

}  // namespace orvx
