#include "devices/switches/switches_family.h"

#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/sources/node_pairs.h"
#include "devices/switches/switch_terms.h"
#include "devices/switches/switches.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& SwitchFamily() {
  static const FamilyDescriptor family{
      .family = kFamSwitch,
      .name = "Switch",
      .header = {nullptr, SwitchNodeLinks, SwitchLoad, SwitchSetup},
      .modelChecks = {{CheckStep::SwitchResistances,
                       [](LoadContext& c, double) {
                         TakeSwitchModels(c);
                         return CheckSwitchResistances(c);
                       }}},
      .temperatureUpdates = {{TemperatureStep::SwitchTerms,
                              [](LoadContext& c, double) {
                                UpdateSwitchTerms(c);
                                return 0;
                              }}},
      .acStamp = SwitchAC,
      .noise = SwitchNoise,
      .noiseSourceNames = kTotalNoiseSource,
      .opListing = ListSwitches,
  };
  return family;
}

const FamilyDescriptor& SDeviceFamily() {
  static const FamilyDescriptor family{
      .family = kFamSDevice,
      .name = "S Device",
      .header = {SwitchExchangeStates, SwitchNodeLinks, SSwitchLoad, SSwitchSetup},
      .acStamp = SDeviceAC,
      .noise = SDeviceNoise,
      .noiseSourceNames = kTotalNoiseSource,
      // The S and W switches' state and resistance at accepted points.
      .acceptPoint = AcceptSwitchStates,
      .stepBack = RestoreSwitchStates,
      .resetHistory = ResetSwitchStates,
      .opListing = ListSSwitches,
      .run = {.switchStepLimit = SwitchStepLimit, .switchesChanged = SwitchesChanged},
  };
  return family;
}

const FamilyDescriptor& WDeviceFamily() {
  static const FamilyDescriptor family{
      .family = kFamWDevice,
      .name = "W Device",
      .header = {SwitchExchangeStates, SwitchNodeLinks, WSwitchLoad, WSwitchSetup},
      .acStamp = WDeviceAC,
      .noise = WDeviceNoise,
      .noiseSourceNames = kTotalNoiseSource,
      .opListing = ListWSwitches,
  };
  return family;
}

}  // namespace orvx
