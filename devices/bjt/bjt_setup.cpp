// Node pairs and matrix set-up of the bipolar family; the stamp table the
// set-up and the load share.
#include "devices/bjt/bjt_stamps.h"
#include "devices/common/family_load.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_statement.h"

namespace orvx {

// Prepares the bipolar devices for the matrix. Node links are declared per device and pass, while
// the element count and the reservation both replay the shared stamp table with all-zero
// conductances. That works because the table picks its rows from the model and the record, never
// from the conductances passed in.
void BipolarDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& q = *static_cast<CBipolarRecord*>(d);
    const BipolarNodes n = BipolarNodesOf(q);
    for (auto [a, b] : {std::pair{n.e, n.ep},
                        {n.ep, n.bp},
                        {n.ep, n.cp},
                        {n.b, n.bp},
                        {n.bp, n.cp},
                        {n.bp, n.ep},
                        {n.c, n.cp},
                        {n.cp, n.ep},
                        {n.cp, n.bp}})
      AddNodeLink(*header.owner, pass, a, b);
    if (BipolarQuasiSaturation(q)) AddNodeLink(*header.owner, pass, n.cp, n.cpp);
  }
}

// Repeated positions count each time: 40 rows with RE, RC and quasi-saturation all present, 17
// with none. The model test comes first because the table reads the model's values unchecked.
int BipolarElementCount(const CBipolarRecord& q) {
  int count = 0;
  if (!BipolarModelUsable(q)) return 0;
  ForEachBipolarStamp(q, BipolarConductances{}, [&count](int, int, double) { ++count; });
  return count;
}

// The load must find the same rows, so area and the zero or nonzero state of RE and RC must not
// change afterwards. The first nonzero code ends the walk, leaving later devices unreserved.
int BipolarSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto& q = *static_cast<CBipolarRecord*>(d);
    if (!BipolarModelUsable(q)) continue;  // its load fails the run
    if (const int code =
            ReserveTableElements(t, [&q](auto f) { ForEachBipolarStamp(q, BipolarConductances{}, f); }))
      return code;
  }
  return 0;
}

}  // namespace orvx
