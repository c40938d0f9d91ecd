// Helpers of the program's list controls.
#pragma once

class QListWidget;

namespace orvx {

// Moves the source item (text, data and check state) to the target place and
// selects it; dropped: the target is the item the source was dropped on, so
// the item lands before it. Returns false, changing nothing, for indexes
// outside the list, equal ones, or a drop just below the source.
bool MoveListItem(QListWidget* list, int target, int source, bool dropped);

}  // namespace orvx
