// Walking the bound models of one model type in a context.
#pragma once

#include <algorithm>

#include "engine/devices/family_table.h"
#include "engine/devices/opamp_record.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {

// Model-type indexes the device preparation walks besides those the model
// statements name (engine/spice/model_statement.h).
inline constexpr int kModelTypeOpamp = 0;
inline constexpr int kModelTypeCapacitor = 12;
inline constexpr int kModelTypeParkerSkellern = 112;

// The value the model statement gave a slot, before any check rewrote it
// (the working value when the model keeps no snapshot).
inline double SnapshotValue(const ModelRecord& m, int slot) {
  const auto s = static_cast<std::size_t>(slot);
  return m.ModelSnapshot && m.ModelSnapshot->size() > s ? (*m.ModelSnapshot)[s] : m.ModelValues[s];
}

// A model's series resistance as its conductance in the working slot (0:
// none): 1/max(R, RMIN) from the value as the model statement gave it, so a
// second check does not invert the slot twice.
template <class Context>
void ResistanceToConductance(const Context& context, ModelRecord& m, int slot) {
  const auto s = static_cast<std::size_t>(slot);
  double& v = m.ModelValues[s];
  if (v == 0) return;
  v = 1 / std::max(SnapshotValue(m, slot), context.options.RMIN);
}

// f(model) for every bound model of the type in the context's model lists,
// then for the models a level-3 op-amp's expansion made for its diodes and
// input pair: no statement names them, yet they need the checks and the
// temperature updates of their types as much as a bound model does.
template <class Context, class F>
void ForEachModel(Context& context, int modelType, F f) {
  for (CNode* n = context.modelLists[modelType].head; n; n = n->next) f(*static_cast<ModelRecord*>(n));
  for (CDevice* d = context.families[kFamOpamp].First(); d; d = CDeviceHeader::Next(d)) {
    const OpampExpansion& x = static_cast<COpampRecord*>(d)->expansion;
    for (ModelRecord* m : {x.diodeModel, x.inputModels[0], x.inputModels[1]})
      if (m && m->modelType == modelType) f(*m);
  }
}

}  // namespace orvx
