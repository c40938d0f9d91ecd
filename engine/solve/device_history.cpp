/*
 * Clears the history values of the device families by running the registered hook of each family
 * in a fixed list against the family's header in the load context.
 */
#include "engine/solve/device_history.h"

#include "engine/devices/device.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/solve/solve_types.h"

namespace orvx {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<int>& HistoryFamilies() {
  static const std::vector<int> families = {
      kFamCapacitor,   kFamDiode,           kFamJuncap4,       kFamJuncap200,
      kFamBipolar,     kFamMextram,         kFamModella,       kFamMosfet,
      kFamMos11,       kFamMos20,           kFamMos31,         kFamMos40,
      kFamPsp,         kFamPspNqs,          kFamBsim1,         kFamBsim2,
      kFamBsim3,       kFamBsim4,           kFamEkv,           kFamGaAsFet,
      kFamJfet,        kFamDependentSource, kFamLaplaceSource, kFamFunctionSource,
      kFamTableSource, kFamTable3Source,    kFamNPort,         kFamSpicePoly};
  return families;
}

void ClearDeviceHistory(LoadContext& context) {
  const AnalogSolveHooks& hooks = SolveHooks();
  for (int family : HistoryFamilies()) {
    CDeviceHeader& header = context.families[family];
    // A family without devices or without a hook is skipped, so a registered hook can rely on at
    // least one record.
    if (header.count > 0 && hooks.familyHistoryClear[family])
      hooks.familyHistoryClear[family](*context.owner, header);
  }
}

}  // namespace orvx
