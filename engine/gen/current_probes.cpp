/*
 * Finds or creates the voltage source that measures the current of a device pin. The search runs
 * from an inductor's sense source over a series inductor to a probe made earlier. When none fits
 * and insertion is allowed, the pin is cut from its node and a source fills the gap.
 */
#include "engine/gen/current_probes.h"

#include <cstddef>
#include <cstdint>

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

int InsertCurrentProbeSource(CThread& context, DrawingItem* part, CDevice* device, int pin, bool fromOldNode,
                             std::string_view suffix, bool insert) {
  if (!device) return -1;
  CInductorRecord* inductor = device->AsInductorRecord();
  if (inductor && inductor->senseSource) return BranchNumber(inductor->senseSource);
  if (device->header == &context.families[kFamResistor] || device->header == &context.families[kFamCapacitor])
    if (CDevice* series = OwnedDevice(context, kFamInductor, device, "LS")) return BranchNumber(series);
  for (CDevice* d = context.families[kFamSpiceSource].First(); d; d = d->next) {
    CSpiceSourceRecord* probe = d->AsSpiceSourceRecord();
    if (probe && probe->owner == device && probe->probePin == pin) return probe->branch;
  }
  if (!insert) return 0;

  RecordPinFields fields;
  if (!device->ProbePinFields(pin, fields)) return -1;
  std::int32_t& terminal = *fields.terminal;
  int code = 0;
  const int node = NewInternalNode(context, part ? part : device->part, suffix, &code);
  if (code) return -1;
  const int old = terminal;
  auto* source =
      static_cast<CSpiceSourceRecord*>(AddAuxSource(context, kSourceKindVoltage, 0, fromOldNode ? old : node,
                                                    fromOldNode ? node : old, &code, device, "V"));
  if (!source) return -1;
  source->probePin = pin;
  // An internal node equal to the pin's node moves along, or part of the current would bypass the
  // source. With pin and internal node both at 5 and a new node 12, both become 12 and the source
  // joins 5 and 12.
  for (std::int32_t* inner : fields.inner)
    if (inner && *inner == old) *inner = node;
  terminal = node;
  // Remembered here, the source is found by the sense-source test at the next call for this
  // inductor.
  if (inductor) inductor->senseSource = source;
  return source->branch;
}

}  // namespace orvx
