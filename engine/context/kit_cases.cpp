/*
 * Carries run-case starts and parameter refreshes from a context to its kit devices through the
 * kit binding, visiting the families for which IsKitFamily holds. Without a binding both functions
 * do nothing, and the refresh returns 0, the same as success.
 */
#include "engine/context/kit_cases.h"

#include "catalog/model_types.h"
#include "circuit/drawing_item.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/devices/kit_binding.h"
#include "engine/devices/kit_families.h"
#include "engine/devices/model_record.h"

namespace orvx {

void PrepareKitRunCase(CThread& context) {
  IKitBinding* kit = GetKitBinding();
  if (!kit) return;
  kit->ResetAnalysisContext(context);
  for (int family = 0; family < kFamilyCount; ++family)
    if (IsKitFamily(family)) (void)context.families[family].StartKitCase();
}

int CThread::RefreshKitParameters() {
  IKitBinding* kit = GetKitBinding();
  if (!kit) return 0;
  for (int family = 0; family < kFamilyCount; ++family) {
    if (!IsKitFamily(family)) continue;
    // Declared outside the try so that the handler can report the device being worked on; it is
    // still null if First throws.
    CDevice* record = nullptr;
    try {
      for (record = families[family].First(); record; record = CDeviceHeader::Next(record)) {
        ModelRecord* model = record->model;
        if (!model || !(ModelTypeRow(model->modelType).TypeFlags & kTypeKit)) continue;
        // Disabled or excluded parts, and top-level parts on a section or
        // page left out of the simulation, keep their parameters.
        if (record->part && !IsComponentEnabled(record->part, -1)) continue;
        // The first non-zero code ends the whole refresh, so later devices and the read-back below
        // are skipped.
        if (const int code = kit->RefreshRecordParameters(*record)) return code;
      }
    } catch (...) {
      return ReportKitFailure(*this, record, "CThread::RefreshKitParameters");
    }
  }
  try {
    kit->ReadBackModels(*this);
  } catch (...) {
    return ReportKitFailure(*this, nullptr, "ReadBackKitModels");
  }
  return 0;
}

}  // namespace orvx
