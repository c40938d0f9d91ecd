#include "core/lists/doc_list.h"

#include <cstring>

#include "platform/sys/global_locks.h"

namespace orvx {

namespace {

// Links an object at the front (insertMode 1) or the back of a list through
// the given link fields.
template <class T>
void LinkObject(ObjList<T>* list, T* obj, T* T::*next, T* T::*prev) {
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
  for (const T* o = list->head; o; o = o->*next)
    if (o == obj) return true;
  return false;
}

// Unlinks an object and clears its links; returns its successor.
template <class T>
T* UnlinkObject(ObjList<T>* list, T* obj, T* T::*next, T* T::*prev) {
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

CDoc::CDoc() { undoList.Init(); }

CDoc::~CDoc() {
  // Leave the list first: once out of it, no out-of-memory trimming on
  // another thread can reach the undo history freed next.
  if (homeList) DocListRemove(homeList, this);
  ClearUndo();
}

void CDoc::ClearUndo() {
  undoList.FreeAll();
  currentUndo = nullptr;
}

char* CDoc::CopyPathName(char* buffer) const {
  std::size_t n = strnlen(pathName, kDocPathSize - 1);
  std::memcpy(buffer, pathName, n);
  buffer[n] = '\0';
  return buffer;
}

void CDoc::OnCloseDocument() {
  if (homeList) DocListRemove(homeList, this);
}

void ObjListAdd(AnalysisDocList* list, CAnalysisDoc* doc) {
  if (!list || !doc) return;
  LinkObject(list, doc, &CAnalysisDoc::nextAnalysis, &CAnalysisDoc::prevAnalysis);
}

CAnalysisDoc* ObjListRemove(AnalysisDocList* list, CAnalysisDoc* doc) {
  if (!list || !doc || !Contains(list, doc, &CAnalysisDoc::nextAnalysis)) return nullptr;
  return UnlinkObject(list, doc, &CAnalysisDoc::nextAnalysis, &CAnalysisDoc::prevAnalysis);
}

void ObjListCloseAll(AnalysisDocList* list) {
  if (!list) return;
  while (CAnalysisDoc* doc = list->head) {
    UnlinkObject(list, doc, &CAnalysisDoc::nextAnalysis, &CAnalysisDoc::prevAnalysis);
    doc->OnCloseDocument();
  }
}

void DocListAdd(DocList* list, CDoc* doc) {
  if (!list || !doc) return;
  sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
  LinkObject(list, doc, &CDoc::nextDoc, &CDoc::prevDoc);
  doc->homeList = list;
}

CDoc* DocListRemove(DocList* list, CDoc* doc) {
  if (!list || !doc) return nullptr;
  sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
  if (!Contains(list, doc, &CDoc::nextDoc)) return nullptr;
  CDoc* following = UnlinkObject(list, doc, &CDoc::nextDoc, &CDoc::prevDoc);
  if (doc->homeList == list) doc->homeList = nullptr;
  return following;
}

DocList& GetOpenDocumentList() {
  static DocList list;
  return list;
}

}  // namespace orvx
