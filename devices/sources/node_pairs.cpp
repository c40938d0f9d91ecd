/*
 * Walks a device list and hands AddNodeLink the node pairs that conduct, so that a connectivity
 * check can follow them, with the caller's pass number handed on unchanged.
 */
#include "devices/sources/node_pairs.h"

#include "engine/devices/core_records.h"
#include "engine/gen/expansion.h"

namespace orvx {

void DependentSourceNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CDependentSourceRecord*>(d);
    // Kind 29 passes both tests and adds two pairs; 28 adds the output pair alone and 27 the
    // control pair alone.
    if (s->recordKind == 28 || s->recordKind == 29)
      AddNodeLink(*header.owner, pass, s->outputPlus, s->outputMinus);
    if (s->recordKind == 27 || s->recordKind == 29)
      AddNodeLink(*header.owner, pass, s->controlPlus, s->controlMinus);
  }
}

void SwitchNodeLinks(CDeviceHeader& header, int pass) {
  CThread& owner = *header.owner;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    int a = 0, b = 0;
    if (auto* s = dynamic_cast<CSwitchRecord*>(d)) {
      a = s->node1;
      b = s->node2;
    } else if (auto* sw = dynamic_cast<CSwitchSWRecord*>(d)) {
      a = sw->nodePlus;
      b = sw->nodeMinus;
    } else {
      // Any other record is skipped here, or its initial 0, 0 pair would be linked.
      continue;
    }
    AddNodeLink(owner, pass, a, b);
    AddNodeLink(owner, pass, b, a);
  }
}

}  // namespace orvx
