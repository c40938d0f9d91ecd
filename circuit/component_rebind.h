// Re-binding placed components to their definitions around a change of the
// component libraries. Placed parts point straight at library definitions,
// so before the libraries change each part notes its definition's name in a
// transient attribute, afterwards it looks the name up again, and when the
// editing is over the notes are dropped.
#pragma once

#include "circuit/drawing_item.h"
#include "core/lists/node_list.h"

namespace orvx {

inline constexpr int kRebindRememberNames = 1;  // before the libraries change
inline constexpr int kRebindLookUpNames = 2;    // after they changed
inline constexpr int kRebindDropNames = 3;      // when the editing is over

// One step on one item; only components that have a definition are touched
// by steps 1 and 2. A name found nowhere binds to the "Component Not Found"
// definition, so no part is ever left without one.
void RebindComponentItem(DrawingItem* item, int step);
void RebindComponentItems(CNodeList& items, int step);

// Item lists held above the circuit layer (the schematic clipboards) join
// every refresh through this hook; null: none.
using PlacedItemListsHook = void (*)(int step);
void SetPlacedItemListsHook(PlacedItemListsHook hook);

// The step on every open circuit's items and undo snapshots and on the
// lists of the hook.
void RefreshPlacedComponents(int step);

}  // namespace orvx
