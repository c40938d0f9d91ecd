// Node pairs and matrix set-up of the BSIM3 family.
#include "devices/bsim3/bsim3.h"
#include "devices/bsim3/bsim3_stamps.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"

namespace orvx {
namespace {

using bsim3_layout::HasNqs;
using bsim3_layout::kBaseHandles;
using bsim3_layout::kNqsHandles;
using bsim3_layout::Nodes;
using bsim3_layout::NodesOf;
using bsim3_layout::Positions;

}  // namespace

// Adds to the common MOSFET links one from the charge node to the inner source, for devices that
// have a charge node.
void Bsim3DeclareNodeLinks(CDeviceHeader& header, int pass) {
  MosfetDeclareNodeLinks(header, pass);
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const auto* q = static_cast<CMosfetRecord*>(d);
    if (q->chargeNode) AddNodeLink(*header.owner, pass, q->chargeNode, q->innerSource);
  }
}

// Elements are allocated in the order of Positions, the same order in which the load stamps its
// values, so the two must change together. The first non-zero code ends the set-up and is
// returned, leaving later devices without elements.
int Bsim3Setup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    int rc[kBaseHandles + kNqsHandles][2];
    const int count = Positions(*static_cast<CMosfetRecord*>(d), rc);
    for (int i = 0; i < count; ++i)
      if (const int code = t.AllocMatrixElement(rc[i][0], rc[i][1])) return code;
  }
  return 0;
}

}  // namespace orvx
