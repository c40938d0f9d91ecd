#include "devices/switches/switch_terms.h"

#include "catalog/model_parameter.h"
#include "circuit/attributes.h"
#include "core/report/report_message.h"
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {

namespace {

// Slots of the VSWITCH and ISWITCH cards (the same order for both).
enum SwitchSlot { kSlotRon, kSlotRoff, kSlotOn, kSlotOff, kSlotThreshold, kSlotHysteresis, kSwitchSlots };

}  // namespace

void TakeSwitchModels(LoadContext& context) {
  for (int family : {static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)})
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      const ModelRecord* model = d->model;
      if (!model || model->ModelValues.size() < kSwitchSlots) continue;
      const std::vector<double>& v = model->ModelValues;
      SwitchModel& m = static_cast<CSwitchSWRecord*>(d)->switchModel;
      m.RON = v[kSlotRon];
      m.ROFF = v[kSlotRoff];
      m.VON = v[kSlotOn];
      m.VOFF = v[kSlotOff];
      const bool threshold = !IsNotGiven(v[kSlotThreshold]), width = !IsNotGiven(v[kSlotHysteresis]);
      m.hysteresis = threshold || width ? 1 : 0;
      m.VT = threshold ? v[kSlotThreshold] : 0;
      m.VH = width ? v[kSlotHysteresis] : 0;
    }
}

int CheckSwitchResistances(LoadContext& context) {
  for (int family : {static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)})
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      const SwitchModel& m = static_cast<CSwitchSWRecord*>(d)->switchModel;
      if (m.RON > 0 && m.ROFF > 0) continue;
      const char* name = d->part ? GetAttributeText(d->part, kAttrIdPart) : nullptr;
      ReportMessage(context.owner, 0, "NE", d->part, kMsgSwitchResistance, name ? name : "");
      return kErrAlreadyReported;
    }
  return 0;
}

void UpdateSwitchTerms(LoadContext& context) {
  for (int family : {static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)})
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d))
      static_cast<CSwitchSWRecord*>(d)->PrepareTransition();
}

}  // namespace orvx
