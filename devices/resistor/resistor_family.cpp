/*
 * Gathers the resistor routines into one descriptor, through which the engine reaches set-up,
 * load, temperature, AC, noise and listing.
 */
#include "devices/resistor/resistor_family.h"

#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/resistor/resistor.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

// The descriptor is a function-local static: it is built on the first call, and later calls return
// a reference to the same object.
const FamilyDescriptor& ResistorFamily() {
  static const FamilyDescriptor family{
      .family = kFamResistor,
      .name = "Resistor",
      .header = {ResistorExchangeStates, ResistorDeclareNodeLinks, ResistorLoad, ResistorSetup},
      .temperatureUpdates = {{TemperatureStep::Resistors,
                              [](LoadContext& c, double T) {
                                // ResistorUpdateTemperature returns nothing, so the lambda
                                // supplies the 0 that the hook must return.
                                ResistorUpdateTemperature(c.families[kFamResistor], T);
                                return 0;
                              }}},
      .acStamp = ResistorAC,
      .noise = ResistorNoise,
      .noiseSourceNames = kTotalNoiseSource,
      .opListing = ListResistors,
      .powerScaledBlock = 0,
  };
  return family;
}

}  // namespace orvx
