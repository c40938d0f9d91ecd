// Lists of objects that carry their own links (ObjList), the document base
// fields those lists and the out-of-memory recovery use, and the program-wide
// list of open documents with its lock.
#pragma once

#include <cstdint>
#include "core/lists/node_list.h"
#include "core/mem/undo_lock.h"

namespace orvx {

class CDoc;
class CAnalysisDoc;
class CMDIView;  // window of a document; owned by the window layer
class CThread;   // simulation context

// A list that links objects through link fields they carry and owns nothing.
// No lock of its own, except the open-document lists (see DocListAdd).
template <class T>
struct ObjList {
  T* head = nullptr;
  T* tail = nullptr;
  std::int32_t count = 0;
  std::int32_t insertMode = 2;  // 1: add at the front; otherwise at the back
};

using DocList = ObjList<CDoc>;
using AnalysisDocList = ObjList<CAnalysisDoc>;

inline constexpr int kDocPathSize = 260;

// The document base: what the document lists, the undo history and the
// out-of-memory recovery need. Document kinds derive from it.
class CDoc {
 public:
  CDoc();
  virtual ~CDoc();
  CDoc(const CDoc&) = delete;
  CDoc& operator=(const CDoc&) = delete;

  // Links of the open-document lists.
  CDoc* nextDoc = nullptr;
  CDoc* prevDoc = nullptr;
  // The open-document list the document is in (null when in none).
  DocList* homeList = nullptr;
  // Simulation context that owns the document (null for none).
  CThread* owner = nullptr;

  // Undo history: the records and the current one (null for none).
  CNodeList undoList;
  CNode* currentUndo = nullptr;

  CMDIView* view = nullptr;  // null while the document has no window
  int ioDocument = 0;        // 1 for file-backed documents
  int kind = -1;             // 1 circuit, 2 text, 3 model library, 4 model program; -1 bare
  char pathName[kDocPathSize] = {};

  // Frees every undo record (the list's callback first for each), leaves the
  // list empty and clears the current record. The caller holds undoLock
  // where another thread may trim the history.
  void ClearUndo();

  // Copies the path name into buffer (kDocPathSize bytes, always terminated).
  char* CopyPathName(char* buffer) const;

  // Leaves the document's open-document list. Kinds extend it to close their
  // data.
  virtual void OnCloseDocument();

  // Held by the thread that edits the undo list or moves the current record;
  // the out-of-memory recovery only tries it. ClearUndo does not take it
  // (the trimmer already holds it).
  UndoListLock undoLock;
};

// A document behind one result window of an analysis: carries a second pair
// of links for the analysis-document lists.
class CAnalysisDoc : public CDoc {
 public:
  CAnalysisDoc* nextAnalysis = nullptr;
  CAnalysisDoc* prevAnalysis = nullptr;
  int reopen = 0;  // 1 when its window is to be shown again
  int docFlags = 0;  // kAnalysisDataReleasable marks run data a refresh pass may drop
  std::uint32_t lastRepaintTick = 0;  // milliseconds

  // Recomputes the document's plot data; 0 or an error code. mode is 1 when
  // its window has just been made, 0 on a refresh. A plain plot document has
  // nothing to recompute.
  virtual int Recalculate(int mode, int option) {
    (void)mode, (void)option;
    return 0;
  }
  // Releases the run data buffers and resets the plot state.
  virtual void FreeAnalysisData() {}
  // Called on the current analysis document before each result window is
  // shown: sets up the limits of the current analysis when it holds no run
  // data; returns whether run data is held.
  virtual int PrepareWindows() { return 0; }
  // Called on the current analysis document once the windows are shown: drops
  // the run data the preparation loaded unless it is to be kept.
  virtual void EndWindows() {}
};

inline constexpr int kAnalysisDataReleasable = 0x400;

// Empty list, insertion at the back.
template <class T>
ObjList<T>* ObjListInit(ObjList<T>* list) {
  *list = ObjList<T>{};
  return list;
}

// Analysis-document lists (no lock; main thread).
void ObjListAdd(AnalysisDocList* list, CAnalysisDoc* doc);
// Unlinks the document when it is in the list and clears its links; returns
// the document that followed it, null when it was not in the list.
CAnalysisDoc* ObjListRemove(AnalysisDocList* list, CAnalysisDoc* doc);
// Unlinks the head until the list is empty, calling OnCloseDocument of each.
void ObjListCloseAll(AnalysisDocList* list);

// Open-document lists, both under the document-list lock.
void DocListAdd(DocList* list, CDoc* doc);
CDoc* DocListRemove(DocList* list, CDoc* doc);

// The program-wide list of open documents (documents owned by a simulation
// context live in that context's list instead). Walk it while holding
// sys::GlobalLock::DocumentList.
DocList& GetOpenDocumentList();

}  // namespace orvx
