// Walking the bound models of one model type in a context.
#pragma once

#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {

// Model-type indexes the device preparation walks besides those the model
// statements name (engine/spice/model_statement.h).
inline constexpr int kModelTypeOpamp = 0;
inline constexpr int kModelTypeCapacitor = 12;
inline constexpr int kModelTypeParkerSkellern = 112;

template <class F>
void ForEachModel(CThread& context, int modelType, F f) {
  for (CNode* n = context.modelLists[modelType].head; n; n = n->next) f(*static_cast<ModelRecord*>(n));
}

}  // namespace orvx
