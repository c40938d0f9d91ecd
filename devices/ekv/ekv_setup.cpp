// Matrix set-up and node pairs of the EKV MOSFETs.
#include <utility>

#include "devices/ekv/ekv.h"
#include "devices/ekv/ekv_stamps.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"

namespace orvx {
namespace {

using ekv_layout::kElementCount;
using ekv_layout::Nodes;
using ekv_layout::NodesOf;
using ekv_layout::Positions;

}  // namespace

// Walks the device list and reserves the matrix elements of each device in the shared layout
// order, stopping at the first non-zero code and returning it.
int EkvSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    int rc[kElementCount][2];
    Positions(NodesOf(*static_cast<CEkvRecord*>(d)), rc);
    for (const auto& e : rc)
      if (const int code = t.AllocMatrixElement(e[0], e[1])) return code;
  }
  return 0;
}

// Links the outer terminals to their inner nodes, plus inner drain to inner source. The gate and
// bulk inner nodes get no link to the channel.
void EkvDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const Nodes n = NodesOf(*static_cast<CEkvRecord*>(d));
    for (auto [a, b] : {std::pair{n.g, n.gp}, {n.b, n.bp}, {n.d, n.dp}, {n.s, n.sp}, {n.dp, n.sp}})
      AddNodeLink(*header.owner, pass, a, b);
  }
}

}  // namespace orvx
