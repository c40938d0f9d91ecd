// Walking the bound models of one model type in a context.
#pragma once

#include <algorithm>

#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {

// Model-type indexes the device preparation walks besides those the model
// statements name (engine/spice/model_statement.h).
inline constexpr int kModelTypeOpamp = 0;
inline constexpr int kModelTypeCapacitor = 12;
inline constexpr int kModelTypeParkerSkellern = 112;

// A model's series resistance as its conductance in the working slot (0:
// none): 1/max(R, RMIN) from the value as the model statement gave it, so a
// second check does not invert the slot twice.
inline void ResistanceToConductance(CThread& context, ModelRecord& m, int slot) {
  const auto s = static_cast<std::size_t>(slot);
  double& v = m.ModelValues[s];
  if (v == 0) return;
  const double given = m.ModelSnapshot && m.ModelSnapshot->size() > s ? (*m.ModelSnapshot)[s] : v;
  v = 1 / std::max(given, context.options.RMIN);
}

template <class F>
void ForEachModel(CThread& context, int modelType, F f) {
  for (CNode* n = context.modelLists[modelType].head; n; n = n->next) f(*static_cast<ModelRecord*>(n));
}

}  // namespace orvx
