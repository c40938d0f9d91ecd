/*
 * Builds the descriptor that hooks the capacitor routines into the engine's family table. It is
 * created on the first call, and later calls return the same object.
 */
#include "devices/capacitor/capacitor_family.h"

#include "devices/capacitor/capacitor.h"
#include "devices/common/family_load.h"
#include "devices/common/state_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& CapacitorFamily() {
  static const FamilyDescriptor family{
      .family = kFamCapacitor,
      .name = "Capacitor",
      .header = {CapacitorExchangeStates, nullptr, CapacitorLoad, CapacitorSetup},
      .temperatureUpdates = {{TemperatureStep::Capacitors,
                              [](LoadContext& c, double T) {
                                // The update routine returns nothing, so this wrapper supplies the
                                // 0 that the table's callback has to return.
                                CapacitorUpdateTemperature(c.families[kFamCapacitor], T);
                                return 0;
                              }}},
      .acStamp = CapacitorAC,
      .truncation = FirstStateTruncation,
      .opListing = ListCapacitors,
      .powerScaledBlock = 0,
  };
  return family;
}

}  // namespace orvx
