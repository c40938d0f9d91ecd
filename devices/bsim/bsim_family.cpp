/*
 * Ties the BSIM 1 and BSIM 2 routines to the phases of a simulation through one callback table per
 * family. The defaults check must precede the temperature update, which divides by the oxide
 * thickness that the check replaces when it is zero. The load then reads the size-dependent values
 * the update stored, and the history shift saves the accepted values that a predicted step
 * restores.
 */
#include "devices/bsim/bsim_family.h"

#include "devices/bsim/bsim.h"
#include "devices/bsim/bsim12.h"
#include "devices/common/family_listing.h"
#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

// BSIM 1 and BSIM 2 declare the node pairs and set up as the SPICE levels.
const FamilyDescriptor& Bsim1Family() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const FamilyDescriptor family{
      .family = kFamBsim1,
      .name = "BSIM 1",
      .header = {MosfetExchangeStates, MosfetDeclareNodeLinks, Bsim1Load, MosfetSetup},
      .modelChecks = {{CheckStep::Bsim1Defaults,
                       [](LoadContext& c, double) {
                         // Returns no result, so the check reports 0 even when models with too
                         // short a value table were skipped.
                         BSIM1defaults(c);
                         return 0;
                       }}},
      .temperatureUpdates = {{TemperatureStep::Bsim1, PrepareBsim1Devices}},
      .acStamp = Bsim1AC,
      .noise = Bsim1Noise,
      .noiseSourceNames = kMosfetNoiseSources,
      .historyShift = Bsim12AdvanceStates,
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            for (int type : listing::ListedTypes(out, {32, 33})) ListMosfets(c, out, kFamBsim1, type);
          },
      .acCurrentNames = kFetAcCurrentNames,
  };
  return family;
}

const FamilyDescriptor& Bsim2Family() {
  static const FamilyDescriptor family{
      .family = kFamBsim2,
      .name = "BSIM 2",
      .header = {MosfetExchangeStates, MosfetDeclareNodeLinks, Bsim2Load, MosfetSetup},
      .modelChecks = {{CheckStep::Bsim2Defaults,
                       [](LoadContext& c, double) {
                         // A missing or zero oxide thickness takes the parameter table's default
                         // here, not BSIM 1's fixed 0.03 micrometres.
                         BSIM2defaults(c);
                         return 0;
                       }}},
      .temperatureUpdates = {{TemperatureStep::Bsim2, PrepareBsim2Devices}},
      .acStamp = Bsim2AC,
      .noise = Bsim2Noise,
      .noiseSourceNames = kMosfetNoiseSources,
      .historyShift = Bsim12AdvanceStates,
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            // Even types are N-channel: 34 loads with polarity +1, 35 with -1.
            for (int type : listing::ListedTypes(out, {34, 35})) ListMosfets(c, out, kFamBsim2, type);
          },
      .acCurrentNames = kFetAcCurrentNames,
  };
  return family;
}

}  // namespace orvx
