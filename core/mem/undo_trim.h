// The first step of the out-of-memory recovery: drop undo history of the open
// documents so that a failed request can be tried once more.
#pragma once

namespace orvx {

// Walks the open-document list under the document-list lock. A document with
// three or more undo records keeps its first one (which becomes the current
// record when the current one was freed); one with fewer loses its whole list
// and its current record. A document whose undo lock is held (its history is
// being edited, possibly by the failing thread itself) is left alone.
void TrimUndoHistoryOfOpenDocuments();

}  // namespace orvx
