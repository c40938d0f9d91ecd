// Node pairs and matrix set-up of the GaAsFET family.
#include <utility>

#include "devices/common/family_load.h"
#include "devices/common/model_slots.h"
#include "devices/gaasfet/gaasfet.h"
#include "devices/gaasfet/gaasfet_stamps.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"

namespace orvx {

// Declares the three resistor branches and the three pairs among the inner nodes. The pass number
// goes unchanged to AddNodeLink, and records are not tested for usability here.
void GaAsFetDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& q = *static_cast<CGaAsFetRecord*>(d);
    for (auto [a, b] : {std::pair{q.gate, q.innerGate},
                        {q.source, q.innerSource},
                        {q.drain, q.innerDrain},
                        {q.innerGate, q.innerDrain},
                        {q.innerGate, q.innerSource},
                        {q.innerDrain, q.innerSource}})
      AddNodeLink(*header.owner, pass, a, b);
  }
}

// Reserves the matrix elements the load will stamp. Both walk ForEachGaAsFetStamp, so a stamp
// added there is reserved and filled alike; a separate list could leave the load without an
// element.
int GaAsFetSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& q = *static_cast<CGaAsFetRecord*>(d);
    if (!Usable(q, SlotCountOf(q))) continue;
    const ModelView mv = ViewOf(q);
    // Default conductances are enough, because this walk reserves positions and stamps no values.
    if (const int code = ReserveTableElements(
            t, [&q, &mv](auto f) { ForEachGaAsFetStamp(q, mv, GaAsFetConductances{}, f); }))
      return code;
  }
  return 0;
}

}  // namespace orvx
