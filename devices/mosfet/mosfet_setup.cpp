// Node pairs and matrix set-up of the SPICE-level MOSFETs.
#include <utility>

#include "devices/mosfet/mosfet.h"
#include "devices/mosfet/mosfet_stamps.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"

namespace orvx {
namespace {

using mos_layout::Nodes;
using mos_layout::NodesOf;
using mos_layout::StampPositions;

}  // namespace

// Goes through the family's devices and passes seven node pairs per device to AddNodeLink: each
// terminal with its inner node, then the inner drain, source and body with one another. The gate
// is tied only to its inner gate.
void MosfetDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const Nodes n = NodesOf(*static_cast<CMosfetRecord*>(d));
    for (auto [a, b] : {std::pair{n.g, n.gp},
                        {n.d, n.dp},
                        {n.dp, n.sp},
                        {n.s, n.sp},
                        {n.dp, n.bp},
                        {n.sp, n.bp},
                        {n.b, n.bp}})
      AddNodeLink(*header.owner, pass, a, b);
  }
}

int MosfetSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    // The order must match the load's stamps. Four positions occur twice, such as (dp, dp), and
    // are requested both times, so each stamp keeps its own turn. The first nonzero code ends the
    // whole set-up.
    int rc[32][2];
    StampPositions(NodesOf(*static_cast<CMosfetRecord*>(d)), rc);
    for (const auto& e : rc)
      if (const int code = t.AllocMatrixElement(e[0], e[1])) return code;
  }
  return 0;
}

}  // namespace orvx
