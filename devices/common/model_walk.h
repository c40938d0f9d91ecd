// Walking the bound models of one model type in a context.
#pragma once

#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"

namespace orvx {

// Model-type indexes the device preparation walks.
inline constexpr int kModelTypeOpamp = 0;
inline constexpr int kModelTypeDiode = 1;
inline constexpr int kModelTypePulse = 5;
inline constexpr int kModelTypeGaAsFet = 9;
inline constexpr int kModelTypeVSwitch = 10;
inline constexpr int kModelTypeISwitch = 11;
inline constexpr int kModelTypeCapacitor = 12;
inline constexpr int kModelTypeResistor = 14;
inline constexpr int kModelTypeParkerSkellern = 112;

template <class F>
void ForEachModel(CThread& context, int modelType, F f) {
  for (CNode* n = context.modelLists[modelType].head; n; n = n->next) f(*static_cast<ModelRecord*>(n));
}

}  // namespace orvx
