// Node pairs and matrix set-up of the JFET family.
#include <utility>

#include "devices/common/family_load.h"
#include "devices/common/model_slots.h"
#include "devices/jfet/jfet.h"
#include "devices/jfet/jfet_stamps.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"

namespace orvx {

// Links each outer terminal to its inner node, the channel in both directions, and the gate to
// both inner nodes. Only the pair list matters here; no matrix element is reserved.
void JfetDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& j = *static_cast<CJfetRecord*>(d);
    for (auto [a, b] : {std::pair{j.drain, j.innerDrain},
                        {j.innerDrain, j.innerSource},
                        {j.source, j.innerSource},
                        {j.innerSource, j.innerDrain},
                        {j.gate, j.innerDrain},
                        {j.gate, j.innerSource}})
      AddNodeLink(*header.owner, pass, a, b);
  }
}

int JfetSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& j = *static_cast<CJfetRecord*>(d);
    if (!Usable(j, kJfSlotCount)) continue;
    // Walks the same table as the load with zero values, since only positions count. The drain and
    // source rows depend on area times RD or RS being positive, so that must not change between
    // set-up and load, or the order would shift.
    if (const int code =
            ReserveTableElements(t, [&j](auto f) { ForEachJfetStamp(j, JfetConductances{}, f); }))
      return code;
  }
  return 0;
}

}  // namespace orvx
