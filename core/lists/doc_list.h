// Lists of objects that carry their own links (ObjList), the document base
// fields those lists and the out-of-memory recovery use, and the program-wide
// list of open documents with its lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/lists/node_list.h"
#include "core/mem/undo_lock.h"
#include "core/profile/value_records.h"
#include "core/utilities/small_dialogs.h"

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

// Window kinds of documents, views and frames.
inline constexpr int kKindCircuit = 1;
inline constexpr int kKindSpiceText = 2;
inline constexpr int kKindModelLibrary = 3;
inline constexpr int kKindModelProgram = 4;
inline constexpr int kKindPlot2D = 5;
inline constexpr int kKindMonteCarlo = 6;
inline constexpr int kKindPlot3D = 7;
inline constexpr int kKindThumbnail = 8;
inline constexpr int kKindFilterDesigner = 9;
inline constexpr int kKindAttributePlot = 10;
inline constexpr int kKindWatch = 11;
inline constexpr int kKindPerformance = 12;
inline constexpr int kKindFFT = 13;
inline constexpr int kKindDialogPlotView = 14;  // views only: a plot view inside a dialog

// Bits of CDoc::flags that the base knows.
inline constexpr int kDocPanelGrid = 0x40;           // the window shows several panels
inline constexpr int kDocCircuitOrText = 0x80;       // circuit or text document
inline constexpr int kDocSelectableObjects = 0x100;  // analysis document with selectable graphic objects
inline constexpr int kDocAnalysisPlot = 0x400;       // analysis plot document

// The one tool id without a row of the command table (the tools are listed
// by name in core/lists/tool_modes.h).
inline constexpr int kToolTag2 = 17589;

// ApplyToObjects operation that removes the selected objects of the
// document in place, and the selection bit it is given as its mask.
inline constexpr int kOpDeleteSelected = 546;
inline constexpr int kSelectedObjectsMask = 0x1;
inline constexpr const char* kDeleteUndoLabel = "Delete";

// Kind tag of undo-list nodes, and the record kinds in use.
inline constexpr int kUndoNodeTag = 41;
inline constexpr int kUndoObject = 7;  // one changed object (a copy kept)
inline constexpr int kUndoAttributeText = 10;
inline constexpr int kUndoTextPage = 11;
inline constexpr int kUndoSnapshot = 12;  // selection area or page snapshot
inline constexpr int kUndoScale = 13;     // scale change of a plot document
inline constexpr int kUndoEditorState = 14;

// A rectangle in drawing units (left -1: none).
struct DocRect {
  std::int32_t left = -1, top = -1, right = -1, bottom = -1;
  bool operator==(const DocRect&) const = default;
};

// One node of a document's undo list. Documents that need more extend it
// and set the list's node size and free callback.
struct UndoRecord : CNode {
  void* object;             // object of a kind-7 record; not owned
  DocRect savedRect;        // selection area of a kind-12 record
  char* label;              // owned; shown after "&Undo " and "&Redo "
  std::int32_t recordKind;  // 0: no undoable step
};

// Free callback of the base records: frees the label, forgets the object.
// Extended records call it from their own callback.
void FreeUndoRecord(CNode* node);

// The document base: kind, list links, the link to its single view, path and
// title, tool list, the interaction state its views share, the undo list and
// the operations through which views select, reorder, change and undo the
// objects of any document kind. Kinds derive from it; nothing here needs a
// window: a document without a view simply records no undo steps.
class CDoc {
 public:
  CDoc();
  virtual ~CDoc();
  CDoc(const CDoc&) = delete;
  CDoc& operator=(const CDoc&) = delete;

  // Texts of the derived documents (analysis documents keep their label
  // font in the fourth); the colour of the first is the views' background.
  FontDesc fonts[5];
  std::uint32_t BkColor() const { return static_cast<std::uint32_t>(fonts[0].colour); }
  // Placement of the frame kept while the document has no window (length 0: none).
  WindowPlacement framePlacement;

  // Links of the open-document lists.
  CDoc* nextDoc = nullptr;
  CDoc* prevDoc = nullptr;
  // The open-document list the document is in (null when in none).
  DocList* homeList = nullptr;
  // Simulation context that owns the document when it was loaded as a
  // hidden part of that context (null for none).
  CThread* owner = nullptr;
  std::int32_t windowNumber = 0;  // number of an analysis window among its circuit's windows

  // Tool list of the window kind (command ids) and the docking side of the
  // kind's tool bar (0 left, 1 top, 2 right, 3 bottom).
  std::vector<std::int32_t> toolCommands;
  std::int32_t toolCount = 0;
  std::int32_t kindToolbarSide = 0;

  // Undo history: the records and the current one (null for none); the
  // records after the current one are the redo tail.
  CNodeList undoList;
  CNode* currentUndo = nullptr;
  std::int32_t undoLocked = 0;  // while set nothing is recorded or dropped

  CMDIView* view = nullptr;               // the single view; null while the document has no window
  CMDIView** activeViewSlot = &view;      // where the active view is kept
  int ioDocument = 0;                     // 1 for file-based documents: the title is the file name
  int kind = -1;                          // window kind (kKind...); -1 until the derived constructor sets it
  std::int32_t derivedWords[2] = {0, 0};  // used by derived documents only

  // Interaction state shared by the views.
  std::int32_t tool = 0;  // current tool command
  std::int32_t previousTool = 0;
  DocRect selectionRect;  // the selection area; left -1: none
  std::int32_t selectionPage = 0;
  std::int32_t selectionSection = 0;
  std::int32_t tracking = 0;         // mouse-operation state, 0 idle
  std::int32_t flags = 0;            // kDoc... bits; others belong to derived documents
  DocRect trackRect;                 // device rectangle of the object being resized
  void* trackObject = nullptr;       // object being resized or rotated
  DocRect* fixedPageRect = nullptr;  // when set, views draw into this page rectangle
  std::int32_t dragCopy = 0;         // a selection drag copies (Ctrl held)
  FontDesc objectFont;               // default font of new graphic objects

  // Full path of the document's file (any length: the title path is never cut).
  std::string pathName;
  std::string title;  // the window title the document last set

  // ---- the framework's document steps
  // Stores the path and sets the title: the bare file name (group prefix
  // removed) for file documents unless full paths are shown, else the path.
  // The tab strip is rebuilt only when the path changed.
  virtual void SetTitle(const char* path);
  virtual void DeleteContents() {}
  virtual bool OnNewDocument() { return true; }
  // Documents are saved through their own file code.
  virtual bool OnSaveDocument(const char* /*path*/) { return false; }
  // Leaves the document list of its context or the open-document list.
  // Kinds extend it to close their data.
  virtual void OnCloseDocument();

  // ---- operations every document kind may override (defaults do nothing)
  virtual void NotifyChanged() {}
  // mode 2: selected objects to the end of the drawing order (on top);
  // mode 1: to its beginning (underneath); their order among themselves kept.
  virtual void BringSelectionToFront(int /*mode*/) {}
  // Applies a bit-coded operation to the selected or all objects; the count
  // processed. *result receives 0 or an error code.
  virtual int ApplyToObjects(int /*panel*/, int /*dx*/, int /*dy*/, int /*op*/, int /*mask*/, int* result) {
    if (result) *result = 0;
    return 0;
  }
  // Selected objects of the kinds in the mask (1 items, 2 grid texts,
  // 8 attribute texts, 4 plot objects); the last one through lastOut.
  virtual int CountSelected(int /*kinds*/, void** /*lastOut*/) const { return 0; }
  virtual bool SelectAllObjects(int /*scope*/, int /*group*/, int /*kinds*/, bool /*select*/) {
    return false;
  }
  // Deletes the selected objects (ApplyToObjects with kOpDeleteSelected),
  // first recording the document for undo when asked; then the document
  // refreshes what it derives from its objects. The count deleted.
  int DeleteSelection(int undo);
  // After selected objects were deleted: the kinds that keep state derived
  // from their objects (a plot's stability texts, its curve-fit links)
  // bring it up to date.
  virtual void AfterSelectionDeleted() {}
  // Appends a record of the kind (dropping the redo tail first) and makes it
  // current; nothing while locked or without a view. When no record could be
  // made the last remaining record is current (callers compare currentUndo
  // before and after).
  virtual void AddUndoRecord(int recordKind, const char* label);
  // AddUndoRecord, then the record it made; null when none was made
  // (locked, no view, out of memory).
  UndoRecord* MakeUndoRecord(int recordKind, const char* label);
  // Records the selection area (kind 12); 0, or 15002 when no record could
  // be made.
  virtual int SaveUndo(const char* label);
  // Swaps the selection area with the record's and redraws.
  virtual void RestoreUndo(UndoRecord* record);
  virtual void RestoreObjectUndo(void* /*object*/) {}
  virtual void SaveObjectUndo(void* /*object*/, const char* /*label*/) {}
  // Reverts one step of a record whose kind the base does not know; the
  // documents that make such records override it.
  virtual int RestoreRecord(UndoRecord* /*record*/) { return 0; }
  // Around every undo or redo step (inside the floating-point guard): the
  // document's preparation (back to the top level, caches dropped) and its
  // update afterwards (definitions re-read, text colouring rebuilt).
  virtual void BeforeUndoStep() {}
  virtual void AfterUndoStep(UndoRecord* /*record*/) {}

  // ---- undo list
  UndoRecord* CurrentUndoRecord() const { return static_cast<UndoRecord*>(currentUndo); }
  bool CanUndo() const;
  bool CanRedo() const;
  // Undo (1) or redo (0) one step, dispatching on the record kind; 0 or the
  // code of the step.
  int UndoRedoCommand(int undo);
  int Undo() { return UndoRedoCommand(1); }
  int Redo() { return UndoRedoCommand(0); }
  // The Edit menu texts: "&Undo <label>" / "&Redo <label>"; empty when the
  // step is not available.
  std::string UndoMenuText() const;
  std::string RedoMenuText() const;
  // Removes the current record (after undoing it when undoFirst is set);
  // the record before it becomes current.
  void DropLastUndo(int undoFirst);
  // Frees every undo record (the list's callback first for each), leaves the
  // list empty and clears the current record. The caller holds undoLock
  // where another thread may trim the history.
  void ClearUndo();

  // Fills the tool list from the kind's command list (MARGINLINE and
  // MARGINARROW only for analysis type 5); false when the list cannot be
  // made or the kind has none.
  bool LoadKindToolbar(int analysisType);
  bool ReloadKindToolbar();

  // Sets the selection area, page and section to "none".
  void ClearSelectionArea();
  // Hides (true) or shows the PROBE tool: hiding turns a current or
  // previous PROBE tool into SELECT, showing makes PROBE the current tool.
  void SetProbeMode(bool hide);

  // The record UndoRedoCommand is restoring while it dispatches, else null,
  // and whether the step is an undo (1) or a redo (0).
  UndoRecord* restoringRecord = nullptr;
  std::int32_t restoringUndo = 0;

  // Held by the thread that edits the undo list or moves the current record;
  // the out-of-memory recovery only tries it. ClearUndo does not take it
  // (the trimmer already holds it). Edits hold it through UndoEditScope.
  UndoListLock undoLock;
  std::int32_t undoEditDepth = 0;  // UndoEditScope nesting (user-interface thread)
};

// Holds a document's undo lock for an edit of several steps (a record made,
// then filled with copies that allocate), so an out-of-memory recovery in
// the middle never frees the record being filled. Nested scopes of the same
// document share the outer hold.
class UndoEditScope {
 public:
  explicit UndoEditScope(CDoc& doc) : doc_(doc) {
    if (doc_.undoEditDepth++ == 0) doc_.undoLock.lock();
  }
  ~UndoEditScope() {
    if (--doc_.undoEditDepth == 0) doc_.undoLock.unlock();
  }
  UndoEditScope(const UndoEditScope&) = delete;
  UndoEditScope& operator=(const UndoEditScope&) = delete;

 private:
  CDoc& doc_;
};

// The per-kind tool command lists (kinds 1-7 and 9-13) and the docking side
// of each kind's tool bar, registered by the window layer with its command
// table; until then a kind has no list.
struct KindCommandList {
  std::vector<std::int32_t> commands;
  std::int32_t side = 1;
};
void SetKindCommandList(int kind, KindCommandList list);
const KindCommandList* GetKindCommandList(int kind);

// Program-wide document state.
// The empty circuit window start-up opens; cleared when it closes.
CDoc* GetStartupDoc();
void SetStartupDoc(CDoc* doc);

// A document behind one result window of an analysis: carries a second pair
// of links for the analysis-document lists.
class CAnalysisDoc : public CDoc {
 public:
  CAnalysisDoc* nextAnalysis = nullptr;
  CAnalysisDoc* prevAnalysis = nullptr;
  int reopen = 0;                     // 1 when its window is to be shown again
  int savedTool = -1;                 // tool mode given back at the next run (-1: none)
  int docFlags = 0;                   // kAnalysisDataReleasable marks run data a refresh pass may drop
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
