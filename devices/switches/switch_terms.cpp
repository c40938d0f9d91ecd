#include "devices/switches/switch_terms.h"

#include "circuit/attributes.h"
#include "core/report/report_message.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"

namespace orvx {

int CheckSwitchResistances(CThread& context) {
  for (int family : {static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)})
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      const SwitchModel& m = static_cast<CSwitchSWRecord*>(d)->switchModel;
      if (m.RON > 0 && m.ROFF > 0) continue;
      const char* name = d->part ? GetAttributeText(d->part, kAttrIdPart) : nullptr;
      ReportMessage(&context, 0, "NE", d->part, kMsgSwitchResistance, name ? name : "");
      return kErrAlreadyReported;
    }
  return 0;
}

void UpdateSwitchTerms(CThread& context) {
  for (int family : {static_cast<int>(kFamSDevice), static_cast<int>(kFamWDevice)})
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d))
      static_cast<CSwitchSWRecord*>(d)->PrepareTransition();
}

}  // namespace orvx
