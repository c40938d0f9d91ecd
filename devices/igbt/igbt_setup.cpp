// Node pairs and matrix set-up of the IGBT family.
#include "devices/common/model_slots.h"
#include "devices/igbt/igbt.h"
#include "devices/igbt/igbt_stamps.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"

namespace orvx {

// Chains each IGBT's two internal nodes between pins 2 and 0 for the node ordering, then reserves
// the matrix elements of the usable devices in the kElements order that the load stamps in.
void IgbtDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& z = *static_cast<CIgbtRecord*>(d);
    AddNodeLink(*header.owner, pass, z.innerBase, z.pins[2]);
    AddNodeLink(*header.owner, pass, z.pins[2], z.innerEmitter);
    AddNodeLink(*header.owner, pass, z.innerEmitter, z.pins[0]);
  }
}

int IgbtSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& z = *static_cast<CIgbtRecord*>(d);
    // A skipped record reserves nothing; the load repeats the Usable test and returns an error
    // before it stamps such a device.
    if (!Usable(z, kIgbtSlotCount)) continue;
    const Terminals n = TerminalsOf(z);
    for (const auto& e : kElements)
      if (const int code = t.AllocMatrixElement(n.node[e[0]], n.node[e[1]])) return code;
  }
  return 0;
}

}  // namespace orvx
