// Matrix set-up of the lossy line: the layout each device keeps for the
// matrix being set up, and the elements of that layout.
#include "devices/common/family_load.h"
#include "devices/ltra/ltra.h"
#include "devices/ltra/ltra_stamps.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

using ltra_layout::ForEachLtraElement;
using ltra_layout::KnownKind;

// The set-up's decision for the matrix being set up.
void ReserveLayout(const LoadContext& t, CLossyLineRecord& line) {
  CLossyLineRecord::ReservedLayout* slot = nullptr;
  for (CLossyLineRecord::ReservedLayout& r : line.reserved)
    if (r.handles == t.handleList) slot = &r;
  if (!slot) {
    line.reserved[1] = line.reserved[0];
    slot = &line.reserved[0];
  }
  slot->handles = t.handleList;
  slot->dc = t.analysisMode == kModeDc;
}

}  // namespace

bool LtraModelUsed(CDeviceHeader& header, const ModelRecord& model) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    if (d->model == &model) return true;
  return false;
}

int LtraSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CNode* node = t.modelLists[kModelTrn].head; node; node = node->next) {
    ModelRecord& model = *static_cast<ModelRecord*>(node);
    if (!IsLossyModel(model)) continue;
    const double* m = model.ModelValues.data();
    if (!KnownKind(static_cast<int>(m[kLtraKind]))) {
      if (LtraModelUsed(header, model)) return kLtraUnsupportedKind;
      continue;
    }
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      if (d->model != &model) continue;
      auto& line = *static_cast<CLossyLineRecord*>(d);
      ReserveLayout(t, line);
      if (const int code = ReserveTableElements(t, [&](auto f) { ForEachLtraElement(t, line, m, f); }))
        return code;
    }
  }
  return 0;
}

}  // namespace orvx
