/*
 * Prints the capacitors' section of the operating-point listing through the shared passive rows,
 * with stored power and current taken from each record's loaded outputs.
 */
#include <string>

#include "devices/capacitor/capacitor.h"
#include "devices/common/family_listing.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListCapacitors(LoadContext& t, OperatingPointListing& out) {
  // The cast is unchecked and relies on the kFamCapacitor family holding capacitor records only.
  auto c = [](CDevice* d) { return static_cast<CCapacitorRecord*>(d); };
  ListPassives(out, t, kFamCapacitor, 12, "PS", OutPS, "Ic", OutCurrent,
               {{"ic", [c](CDevice* d) { return c(d)->instance.Get(PassiveInstance::kInitial); },
                 [c](CDevice* d) { return c(d)->instance.initialGiven != 0; }}});
}

}  // namespace orvx
