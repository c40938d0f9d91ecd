#include "devices/capacitor/capacitor.h"
#include "devices/resistor/resistor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"

namespace orvx {

int CapacitorSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  LinkPassiveParasitics(t);
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* c = static_cast<CCapacitorRecord*>(d);
    // A carried capacitor is loaded by its companion source, unless its
    // expression depends on time only.
    if (c->Carried() && !c->timeOnly) continue;
    if (const int code = t.AllocPairElements(c->node1, c->node2)) return code;
  }
  return 0;
}

}  // namespace orvx
