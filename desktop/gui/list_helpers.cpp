#include "desktop/gui/list_helpers.h"

#include <QListWidget>

namespace orvx {

bool MoveListItem(QListWidget* list, int target, int source, bool dropped) {
  if (!list) return false;
  const int count = list->count();
  // Any negative index is refused, not only -1 ("no item"): it would
  // address memory before the list.
  if (target < 0 || source < 0 || target >= count || source >= count || target == source) return false;
  if (dropped && target == source + 1) return false;
  QListWidgetItem* item = list->takeItem(source);
  const int at = dropped && source < target ? target - 1 : target;
  list->insertItem(at, item);
  list->setCurrentRow(at);
  return true;
}

}  // namespace orvx
