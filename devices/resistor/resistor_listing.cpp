/*
 * Lists the resistors at the operating point through the shared passive listing, adding two
 * temperature-coefficient columns.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/resistor/resistor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListResistors(LoadContext& t, OperatingPointListing& out) {
  // One device's text shows only the values its line gave.
  auto r = [](CDevice* d) { return static_cast<CResistorRecord*>(d); };
  // Each extra column pairs a getter with a test of the instance's given flag, so a coefficient
  // given as 0 still differs from one that was left out.
  ListPassives(out, t, kFamResistor, 14, "PD", OutPD, "Ir", OutCurrent,
               {{"tc1", [r](CDevice* d) { return r(d)->instance.Get(PassiveInstance::kTc1); },
                 [r](CDevice* d) { return r(d)->instance.tc1Given != 0; }},
                {"tc2", [r](CDevice* d) { return r(d)->instance.Get(PassiveInstance::kTc2); },
                 [r](CDevice* d) { return r(d)->instance.tc2Given != 0; }}});
}

}  // namespace orvx
