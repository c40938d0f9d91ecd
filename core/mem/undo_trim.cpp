#include "core/mem/undo_trim.h"

#include <mutex>

#include "core/lists/doc_list.h"
#include "core/sys/global_locks.h"

namespace orvx {

void TrimUndoHistoryOfOpenDocuments() {
  sys::GlobalLockGuard listLock(sys::GlobalLock::DocumentList);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    // Never wait for an undo lock while holding the list lock: the thread
    // editing the history may itself be failing an allocation and waiting for
    // the list lock.
    std::unique_lock<UndoListLock> undo(doc->undoLock, std::try_to_lock);
    if (!undo.owns_lock()) continue;
    if (doc->undoList.count <= 2) {
      doc->ClearUndo();
      continue;
    }
    CNode* first = doc->undoList.head;
    doc->undoList.FreeFrom(first->next);
    // The current record must never be left on a freed record.
    if (doc->currentUndo) doc->currentUndo = first;
  }
}

}  // namespace orvx
