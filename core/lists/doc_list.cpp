/*
 * Links documents into doubly linked lists and runs each document's undo history, title and tool
 * list. The links are fields of the documents themselves, so adding or removing one allocates
 * nothing. In the undo list currentUndo is the last step in effect: the records after it can be
 * redone, and null means that every step is undone. Adding, replaying and dropping records all
 * keep to this rule. Open-document lists change under the DocumentList lock, while the analysis
 * lists take no lock here.
 */
#include "core/lists/doc_list.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/sys/global_locks.h"

namespace orvx {

namespace {

// Links an object at the front (insertMode 1) or the back of a list through
// the given link fields.
template <class T>
void LinkObject(ObjList<T>* list, T* obj, T* T::*next, T* T::*prev) {
  // The object must not already be linked through these fields, since its old links are
  // overwritten without a check.
  if (list->insertMode == 1) {
    obj->*prev = nullptr;
    obj->*next = list->head;
    if (list->head)
      list->head->*prev = obj;
    else
      list->tail = obj;
    list->head = obj;
  } else {
    obj->*next = nullptr;
    obj->*prev = list->tail;
    if (list->tail)
      list->tail->*next = obj;
    else
      list->head = obj;
    list->tail = obj;
  }
  ++list->count;
}

template <class T>
bool Contains(const ObjList<T>* list, const T* obj, T* T::*next) {
  // Compares addresses only and never reads through obj, so the cost grows with the list's length.
  for (const T* o = list->head; o; o = o->*next)
    if (o == obj) return true;
  return false;
}

// Unlinks an object and clears its links; returns its successor.
template <class T>
T* UnlinkObject(ObjList<T>* list, T* obj, T* T::*next, T* T::*prev) {
  // Read first, because the links are cleared below. Removing the only object sets both head and
  // tail to null.
  T* following = obj->*next;
  if (obj->*prev)
    (obj->*prev)->*next = following;
  else
    list->head = following;
  if (following)
    following->*prev = obj->*prev;
  else
    list->tail = obj->*prev;
  obj->*next = nullptr;
  obj->*prev = nullptr;
  --list->count;
  return following;
}

}  // namespace

// Runs as the undo list's freeCallback. It releases the label copied in AddUndoRecord and only
// drops the reference to the object, which is not freed here.
void FreeUndoRecord(CNode* node) {
  auto* record = static_cast<UndoRecord*>(node);
  str_free(&record->label);
  record->object = nullptr;
}

namespace {
std::atomic<CDoc*> g_startupDoc{nullptr};
KindCommandList g_kindLists[kKindFFT + 1];
// Tells a kind that was given an empty list from one never set. Kinds start at 1, so slot 0 stays
// unused.
bool g_kindListSet[kKindFFT + 1] = {};
}  // namespace

CDoc* GetStartupDoc() { return g_startupDoc.load(); }
void SetStartupDoc(CDoc* doc) { g_startupDoc.store(doc); }

void SetKindCommandList(int kind, KindCommandList list) {
  if (kind < 1 || kind > kKindFFT) return;
  g_kindLists[kind] = std::move(list);
  g_kindListSet[kind] = true;
}

const KindCommandList* GetKindCommandList(int kind) {
  if (kind < 1 || kind > kKindFFT || !g_kindListSet[kind]) return nullptr;
  // Points into the table, so a later SetKindCommandList for the same kind changes what the caller
  // sees.
  return &g_kindLists[kind];
}

CDoc::CDoc() {
  undoList.Init();
  // AddUndoRecord casts the list's new nodes to UndoRecord, so size and callback must be set
  // before the first record is added.
  undoList.nodeSize = sizeof(UndoRecord);
  undoList.freeCallback = FreeUndoRecord;
  fonts[0].colour = static_cast<int>(Services::Windows().SystemWindowColour());
  selectionRect = DocRect{};
}

CDoc::~CDoc() {
  // Leave the list first: once out of it, no out-of-memory trimming on
  // another thread can reach the undo history freed next.
  if (homeList) DocListRemove(homeList, this);
  ClearUndo();
  if (GetStartupDoc() == this) SetStartupDoc(nullptr);
  view = nullptr;
  activeViewSlot = nullptr;
  trackObject = nullptr;
  fixedPageRect = nullptr;
  owner = nullptr;
  kind = -1;
}

void CDoc::ClearUndo() {
  undoList.FreeAll();
  // The records are gone, so a kept pointer would dangle. Null over an empty list means nothing to
  // undo or redo.
  currentUndo = nullptr;
}

void CDoc::ClearSelectionArea() {
  selectionRect = DocRect{};
  selectionPage = -1;
  selectionSection = -1;
}

void CDoc::SetProbeMode(bool hide) {
  Services::Windows().ShowToolButton(this, kCmdProbe, !hide);
  if (hide) {
    if (tool == kCmdProbe) tool = kCmdSelect;
    // Changed as well, or restoring the previous tool later would bring back the hidden probe.
    if (previousTool == kCmdProbe) previousTool = kCmdSelect;
  } else {
    tool = kCmdProbe;
  }
}

void CDoc::SetTitle(const char* path) {
  if (!path) path = "";
  IWindowService& windows = Services::Windows();
  // Compared before pathName is overwritten below. The title may change without a tab refresh when
  // only the full-path setting differs.
  const bool changed = pathName != path;
  // GetFileName drops a leading "<Group>" prefix too.
  std::string text = (!windows.ShowFullPathsInTitle() && ioDocument == 1) ? GetFileName(path) : path;
  pathName = path;
  if (text != title) title = std::move(text);
  if (changed) windows.RefreshDocumentTabs(0);
}

void CDoc::OnCloseDocument() {
  int closedKind = kind;
  if (GetStartupDoc() == this) SetStartupDoc(nullptr);
  // Clears homeList too, so the destructor does not remove the document a second time. The tabs
  // are refreshed after this, when the list no longer holds it.
  if (homeList) DocListRemove(homeList, this);
  IWindowService& windows = Services::Windows();
  windows.RefreshDocumentTabs(1);
  if (closedKind == kKindModelProgram) windows.RefreshModelProgramPanel();
}

// With records A, B, C and A current (B and C undone), adding D frees B and C and leaves A, D with
// D current.
void CDoc::AddUndoRecord(int recordKind, const char* label) {
  if (undoLocked || !view) return;
  UndoEditScope hold(*this);
  // A new step ends every redo: drop the records after the current one, or
  // all of them when everything was undone.
  if (currentUndo)
    undoList.FreeFrom(currentUndo->next);
  else
    undoList.FreeAll();
  auto* record = static_cast<UndoRecord*>(undoList.AddNew(kUndoNodeTag));
  // Without memory the list stays on the step now in effect, so neither
  // Undo nor Redo replays a step that was never taken.
  currentUndo = record ? record : undoList.tail;
  if (!record) return;
  record->label = str_dup(label ? label : "");
  record->recordKind = recordKind;
}

UndoRecord* CDoc::MakeUndoRecord(int recordKind, const char* label) {
  CNode* before = currentUndo;
  AddUndoRecord(recordKind, label);
  // AddUndoRecord returns nothing, so a moved currentUndo is the sign of success. When memory runs
  // out it falls back to the tail, which is the former current record, or null when all steps were
  // undone; both give null here.
  return currentUndo && currentUndo != before ? CurrentUndoRecord() : nullptr;
}

int CDoc::SaveUndo(const char* label) {
  // Nothing is recorded while locked or without a view, and that is no error.
  if (undoLocked || !view) return 0;
  UndoRecord* record = MakeUndoRecord(kUndoSnapshot, label);
  // The lock and the view were tested above, so a null record here means that memory ran out.
  if (!record) return kErrOutOfMemory;
  record->savedRect = selectionRect;
  return 0;
}

int CDoc::DeleteSelection(int undo) {
  // Without an undo record nothing is deleted, and the count returned is 0.
  if (undo && SaveUndo(kDeleteUndoLabel) != 0) return 0;
  int result = 0;
  const int count = ApplyToObjects(0, 0, 0, kOpDeleteSelected, kSelectedObjectsMask, &result);
  AfterSelectionDeleted();
  return count;
}

void CDoc::RestoreUndo(UndoRecord* record) {
  if (!record) return;
  // Swapping keeps the other state for the way back: with R2 selected and R1 saved, undo selects
  // R1 and leaves R2 in the record for redo.
  std::swap(selectionRect, record->savedRect);
  if (view) Services::Windows().RedrawView(view);
}

bool CDoc::CanUndo() const {
  const UndoRecord* record = CurrentUndoRecord();
  // A record of kind 0 cannot be undone.
  return record && record->recordKind != 0;
}

// Without a current record every step is undone, so the head is the next one to redo.
bool CDoc::CanRedo() const { return currentUndo ? currentUndo->next != nullptr : undoList.head != nullptr; }

int CDoc::UndoRedoCommand(int undo) {
  UndoRecord* record = nullptr;
  if (undo) {
    if (!CanUndo()) return 0;
    record = CurrentUndoRecord();
  } else {
    if (!CanRedo()) return 0;
    record = static_cast<UndoRecord*>(currentUndo ? currentUndo->next : undoList.head);
  }
  int code = 0;
  UndoEditScope hold(*this);
  try {
    MathGuardScope guard;
    Services::ReportHost().ClearErrorBarOnEdit();
    BeforeUndoStep();
    // Redo moves currentUndo before the restore and undo moves it afterwards, so in both cases it
    // names the record being replayed. With A, B and B current, undo replays B and then makes A
    // current; redo makes B current and replays it.
    if (!undo) currentUndo = record;
    restoringRecord = record;
    restoringUndo = undo;
    // Each record swaps its saved state with the document's, so one body
    // serves undo and redo.
    if (record->recordKind == kUndoSnapshot)
      RestoreUndo(record);
    else if (record->recordKind == kUndoObject)
      RestoreObjectUndo(record->object);
    else
      code = RestoreRecord(record);
    restoringRecord = nullptr;
    if (undo) currentUndo = record->prev;
    AfterUndoStep(record);
    guard.Check();
  } catch (std::exception& e) {
    AppendErrorStack(e, "CDoc::UndoRedoCommand");
    // The list stays where the failed step left it.
    restoringRecord = nullptr;
    std::string text;
    GetExceptionText(text, e);
    ReportMessage(nullptr, 0, "P%SZ", view, text.c_str());
    // The user has been told by the message; the caller gets the same 0 as for a completed step. A
    // non-zero code comes only from RestoreRecord.
    return 0;
  }
  return code;
}

std::string CDoc::UndoMenuText() const {
  if (!CanUndo()) return {};
  const char* label = CurrentUndoRecord()->label;
  return std::string("&Undo ") + (label ? label : "");
}

std::string CDoc::RedoMenuText() const {
  if (!CanRedo()) return {};
  const auto* record = static_cast<const UndoRecord*>(currentUndo ? currentUndo->next : undoList.head);
  return std::string("&Redo ") + (record->label ? record->label : "");
}

void CDoc::DropLastUndo(int undoFirst) {
  if (undoLocked || !currentUndo) return;
  UndoEditScope hold(*this);
  // Both pointers are taken before Undo, which moves currentUndo when it succeeds but not when it
  // fails. Setting it explicitly afterwards takes it off the dropped record before that is freed.
  CNode* before = currentUndo->prev;
  CNode* dropped = currentUndo;
  if (undoFirst) Undo();
  currentUndo = before;
  undoList.RemoveAndFree(dropped);
}

bool CDoc::LoadKindToolbar(int analysisType) {
  const KindCommandList* list = GetKindCommandList(kind);
  if (!list) return false;
  kindToolbarSide = list->side;
  try {
    // Built aside and moved in at the end, so running out of memory leaves the former toolCommands
    // and toolCount in place.
    std::vector<std::int32_t> tools;
    tools.reserve(list->commands.size());
    for (std::int32_t command : list->commands) {
      // The margin tools serve the stability analysis only.
      if ((command == kCmdMarginLine || command == kCmdMarginArrow) && analysisType != 5) continue;
      tools.push_back(command);
    }
    toolCommands = std::move(tools);
  } catch (const std::bad_alloc&) {
    return false;
  }
  toolCount = static_cast<std::int32_t>(toolCommands.size());
  return true;
}

bool CDoc::ReloadKindToolbar() {
  toolCommands.clear();
  toolCount = 0;
  // The type -1 is not 5, so a reload leaves out the margin tools. A kind without a command list
  // ends with no tools, as they were cleared first.
  return LoadKindToolbar(-1);
}

void ObjListAdd(AnalysisDocList* list, CAnalysisDoc* doc) {
  if (!list || !doc) return;
  LinkObject(list, doc, &CAnalysisDoc::nextAnalysis, &CAnalysisDoc::prevAnalysis);
}

CAnalysisDoc* ObjListRemove(AnalysisDocList* list, CAnalysisDoc* doc) {
  // Null means either that the document was not in the list or that it was the last one.
  if (!list || !doc || !Contains(list, doc, &CAnalysisDoc::nextAnalysis)) return nullptr;
  return UnlinkObject(list, doc, &CAnalysisDoc::nextAnalysis, &CAnalysisDoc::prevAnalysis);
}

void ObjListCloseAll(AnalysisDocList* list) {
  if (!list) return;
  // Takes the head anew each time and unlinks it before closing, so the loop ends even if closing
  // a document changes the list. The documents are not deleted here.
  while (CAnalysisDoc* doc = list->head) {
    UnlinkObject(list, doc, &CAnalysisDoc::nextAnalysis, &CAnalysisDoc::prevAnalysis);
    doc->OnCloseDocument();
  }
}

void DocListAdd(DocList* list, CDoc* doc) {
  if (!list || !doc) return;
  // Held over both the linking and homeList, so other holders of the lock see them change
  // together.
  sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
  LinkObject(list, doc, &CDoc::nextDoc, &CDoc::prevDoc);
  doc->homeList = list;
}

CDoc* DocListRemove(DocList* list, CDoc* doc) {
  if (!list || !doc) return nullptr;
  sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
  // Tested under the lock, because callers read homeList without it; a document already removed is
  // simply not found.
  if (!Contains(list, doc, &CDoc::nextDoc)) return nullptr;
  CDoc* following = UnlinkObject(list, doc, &CDoc::nextDoc, &CDoc::prevDoc);
  if (doc->homeList == list) doc->homeList = nullptr;
  return following;
}

DocList& GetOpenDocumentList() {
  // Created on the first call and shared by all callers.
  static DocList list;
  return list;
}

}  // namespace orvx
