#include "devices/bsim4/bsim4_family.h"

#include "devices/bsim4/bsim4.h"
#include "devices/common/family_listing.h"
#include "devices/common/state_records.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/mosfets.h"

namespace orvx {

// The noise sources of a record, in the order of its noise values.
constexpr const char* kBsim4NoiseSources[] = {"RD",     "RS",     "RG",     "RB",     "RBPSTN",
                                              "RBPDTN", "RBPBTN", "RBSBTN", "RBDBTN", "IGSFN",
                                              "IGDFN",  "IGBFN",  "ID",     "FN",     nullptr};

const FamilyDescriptor& Bsim4Family() {
  static const FamilyDescriptor family{
      .family = kFamBsim4,
      .name = "BSIM 4",
      .header = {InstanceMosfetExchangeStates, Bsim4DeclareNodeLinks, Bsim4Load, Bsim4Setup},
      .modelChecks = {{CheckStep::Bsim4Checks,
                       [](LoadContext& c, double) {
                         // the defaults create internal nodes: they take the whole context
                         return BSIM4defaultsAll(*c.owner);
                       }}},
      .temperatureUpdates = {{TemperatureStep::Bsim4,
                              [](LoadContext& c, double celsius) { return BSIM4temp(c, celsius); }}},
      .acStamp = Bsim4AC,
      .noise = Bsim4Noise,
      .noiseSourceNames = kBsim4NoiseSources,
      .truncation =
          [](LoadContext& c, CDeviceHeader&, double running) {
            BSIM4StepLimit(c, &running);
            return running;
          },
      .historyShift = ShiftBSIM4History,
      .initialConditions = BSIM4ICFromSolution,
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            for (int type : listing::ListedTypes(out, {39, 40})) ListBsim4s(c, out, type);
          },
      .prepareNewDevice = PrepareNewBsim4Device,
  };
  return family;
}

}  // namespace orvx
