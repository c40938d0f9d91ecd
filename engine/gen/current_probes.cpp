#include "engine/gen/current_probes.h"

#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"

namespace orvx {
namespace {

int BranchNumber(CDevice* device) {
  CBranchRecord* branch = BranchOf(device);
  return branch ? branch->branch : -1;
}

// The auxiliary device `name` that `owner` made in the family; null when
// there is none.
CDevice* OwnedDevice(CThread& context, int family, const CDevice* owner, std::string_view name) {
  for (CDevice* d = context.families[family].First(); d; d = d->next) {
    const CGeneratedFields* fields = GeneratedFieldsOf(d);
    if (fields && fields->owner == owner && fields->name == name) return d;
  }
  return nullptr;
}

}  // namespace

int InsertCurrentProbe(CThread& context, DrawingItem* part, CDevice* device, int pin, bool fromOldNode,
                       std::string_view suffix, bool insert) {
  if (!device) return -1;
  auto* inductor = dynamic_cast<CInductorRecord*>(device);
  if (inductor && inductor->senseSource) return BranchNumber(inductor->senseSource);
  if (dynamic_cast<CResistorRecord*>(device) || dynamic_cast<CCapacitorRecord*>(device))
    if (CDevice* series = OwnedDevice(context, kFamInductor, device, "LS")) return BranchNumber(series);
  for (CDevice* d = context.families[kFamSpiceSource].First(); d; d = d->next) {
    auto* probe = dynamic_cast<CSpiceSourceRecord*>(d);
    if (probe && probe->owner == device && probe->probePin == pin) return probe->branch;
  }
  if (!insert) return 0;

  auto* terminals = dynamic_cast<CTwoTerminalDevice*>(device);
  if (!terminals || pin < 0 || pin > 1) return -1;
  int& terminal = pin == 0 ? terminals->node1 : terminals->node2;
  int code = 0;
  const int node = NewInternalNode(context, part ? part : device->part, suffix, &code);
  if (code) return -1;
  const int old = terminal;
  auto* source =
      static_cast<CSpiceSourceRecord*>(AddAuxSource(context, kSourceKindVoltage, 0, fromOldNode ? old : node,
                                                    fromOldNode ? node : old, &code, device, "V"));
  if (!source) return -1;
  source->probePin = pin;
  terminal = node;
  if (inductor) inductor->senseSource = source;
  return source->branch;
}

}  // namespace orvx
