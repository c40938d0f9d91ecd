// The swept value cell of a part named by a DC sweep: the value field the
// part's device reads at every load of the sweep.
#include <string>

#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"
#include "engine/spice/define_table.h"

namespace orvx {
namespace {

// The part's own record at the top level (not an auxiliary one).
CDevice* TopLevelDevice(CThread& context, const std::string& name) {
  for (CFamilyHeader& header : context.families)
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      CGeneratedFields* fields = GeneratedFieldsOf(d);
      if (!d->part || (fields && fields->owner) || d->part->place.macroInstance != 1) continue;
      if (str_equal_nocase(CopyPartName(d->part), name)) return d;
    }
  return nullptr;
}

double* ComponentCell(CThread& context, const std::string& name, int* deviceKind) {
  *deviceKind = 0;
  CDevice* device = TopLevelDevice(context, name);
  if (!device || device->part->kind != kItemComponent) return nullptr;
  // The component-type rows are numbered by device kind.
  *deviceKind = context.GetEffectiveType(static_cast<const ComponentItem*>(device->part));
  // A SPICE source's loads take its DC value in a DC run: the sweep writes
  // that value, which the source now has whatever its line gave.
  if (auto* source = dynamic_cast<CIndependentSourceRecord*>(device)) {
    source->description.dcGiven = 1;
    return &source->description.dc;
  }
  if (auto* pulse = dynamic_cast<CPulseSourceRecord*>(device)) return &pulse->value;
  if (auto* sine = dynamic_cast<CSineSourceRecord*>(device)) return &sine->value;
  if (CPassiveValue* passive = PassiveOf(device)) return &passive->value;
  return nullptr;
}

}  // namespace

void InstallDCSweepCells() { DCSweepHooks().componentCell = ComponentCell; }

}  // namespace orvx
