// Circuit and SPICE text documents (their headless halves), their undo
// snapshots of sections, and the walks over every open circuit document.
#include <algorithm>
#include <new>
#include <utility>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/drawing_undo.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/result_windows.h"
#include "circuit/item_copy.h"
#include "circuit/object_operations.h"
#include "circuit/title_block_defaults.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/services/run_preferences.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/sys/global_locks.h"

namespace orvx {

void FreeCircuitUndoRecord(CNode* node) {
  auto* record = static_cast<CircuitUndoRecord*>(node);
  FreeUndoRecord(node);
  FreeSectionArray(&record->sections, &record->sectionCount);
  // A record made zero-filled has lists without routines yet.
  record->itemSnapshot.freeCallback = FreeDrawingItem;
  record->itemSnapshot.FreeAll();
  record->textSnapshot.freeCallback = FreeGridTextNode;
  record->textSnapshot.FreeAll();
  if (record->objectCopy) {
    FreeDrawingItem(record->objectCopy);
    mem_detail::FreeBlock(record->objectCopy);
  }
  if (record->textCopy) {
    FreeGridTextNode(record->textCopy);
    mem_detail::FreeBlock(record->textCopy);
  }
  record->splitterX = record->splitterY = 0;
  for (int p = 0; p < 4; ++p) record->paneSections[p] = record->panePages[p] = 0;
  delete record->runTexts;
  record->runTexts = nullptr;
}

void InitUndoSnapshotLists(CircuitUndoRecord* record, std::int32_t stamp) {
  (void)stamp;  // the stamp is written into each copy as it is made
  record->itemSnapshot.Init();
  record->itemSnapshot.nodeSize = sizeof(DrawingItem);
  record->itemSnapshot.freeCallback = FreeDrawingItem;
  record->textSnapshot.Init();
  record->textSnapshot.nodeSize = sizeof(GridTextItem);
  record->textSnapshot.freeCallback = FreeGridTextNode;
  record->objectCopy = nullptr;
  record->textCopy = nullptr;
}

int SnapshotSections(const CCirThread& circuit, CircuitUndoRecord* record) {
  const int count = circuit.sectionCount;
  record->activeSection = circuit.activeSection;
  if (count <= 0) return 0;
  record->sections =
      static_cast<CircuitSection*>(alloc1(static_cast<std::uint64_t>(count), sizeof(CircuitSection)));
  if (!record->sections) return kErrOutOfMemory;
  record->sectionCount = count;
  for (int i = 0; i < count; ++i) record->sections[i].Name = EmptyString();
  for (int i = 0; i < count; ++i)
    if (record->sections[i].CopyFrom(circuit.sections[i])) return kErrOutOfMemory;
  return 0;
}

void ExchangeSections(CCirThread& circuit, CircuitUndoRecord* record) {
  std::swap(circuit.sections, record->sections);
  std::swap(circuit.sectionCount, record->sectionCount);
  std::swap(circuit.activeSection, record->activeSection);
  for (int s = 0; s < record->sectionCount; ++s)
    for (int p = 0; p < record->sections[s].pageCount; ++p) {
      CircuitPage& old = record->sections[s].pages[p];
      if (!old.textWindow) continue;
      // The outgoing page keeps its text; its editor serves the restored
      // page at the same place when there is one.
      char* text = str_dup(CCirThread::GetPageText(old).c_str());
      if (text) {
        str_free(&old.savedText);
        old.savedText = text;
      }
      old.savedFirstLine = old.textWindow->FirstVisibleLine();
      old.textWindow->GetSelection(&old.savedSelStart, &old.savedSelEnd);
      CircuitPage* now = circuit.GetPage(s, p);
      if (!now || !IsTextPageType(now->Type) || now->textWindow) continue;
      now->textWindow = old.textWindow;
      old.textWindow = nullptr;
      now->textWindow->SetFont(now->display.textFont);
      if (now->savedText) now->textWindow->SetText(now->savedText);
      now->textWindow->SetSelection(now->savedSelStart, now->savedSelEnd);
      now->textWindow->ScrollToLine(now->savedFirstLine);
      str_free(&now->savedText);
    }
  // Editors of pages that have no counterpart any more go with the record.
  for (int s = 0; s < record->sectionCount; ++s)
    for (int p = 0; p < record->sections[s].pageCount; ++p)
      if (CTxtEdit*& editor = record->sections[s].pages[p].textWindow) {
        editor->DestroyWindow();
        delete editor;
        editor = nullptr;
      }
}

int SnapshotDrawing(const CCirThread& circuit, CircuitUndoRecord* record) {
  InitUndoSnapshotLists(record, circuit.fileNameIndex);
  for (CNode* n = circuit.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item->place.placeKind != kPlaceDrawingItem || item->place.macroInstance != 1) continue;
    DrawingItem* copy = NewDrawingItemNode(record->itemSnapshot, item->kind, item->place.fileIndex);
    if (!copy) return kErrOutOfMemory;
    if (CopyDrawingItemContent(copy, *item)) return kErrOutOfMemory;
    copy->place.fileIndex = item->place.fileIndex;
  }
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (text->place.placeKind != kPlaceGridText || text->place.macroInstance != 1) continue;
    auto* copy = static_cast<GridTextItem*>(record->textSnapshot.NewNode(kTagGridText));
    if (!copy) return kErrOutOfMemory;
    copy->block.Init();
    record->textSnapshot.AddTail(copy);
    if (CopyGridTextContent(copy, *text)) return kErrOutOfMemory;
    copy->place.fileIndex = text->place.fileIndex;
  }
  return 0;
}

namespace {

// Each scope's first item and grid text, found again after the lists
// changed hands.
void RelinkInstances(CCirThread& c) {
  for (int i = 0; i < c.instanceCount; ++i) c.instances[i].firstItem = c.instances[i].firstGridText = nullptr;
  for (CNode* n = c.items.head; n; n = n->next) {
    const int scope = static_cast<DrawingItem*>(n)->place.macroInstance;
    if (scope >= 1 && scope < c.instanceCount && !c.instances[scope].firstItem)
      c.instances[scope].firstItem = static_cast<DrawingItem*>(n);
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    text->formulaBox = nullptr;  // attached again when the formulas are applied
    const int scope = text->place.macroInstance;
    if (scope >= 1 && scope < c.instanceCount && !c.instances[scope].firstGridText)
      c.instances[scope].firstGridText = text;
  }
}

}  // namespace

bool HasDrawingSnapshot(const CircuitUndoRecord& record) { return record.itemSnapshot.nodeSize != 0; }

void ExchangeDrawing(CCirThread& circuit, CircuitUndoRecord* record) {
  // The snapshot lists carry the same routines and stamp: the lists swap
  // as a whole.
  std::swap(circuit.items, record->itemSnapshot);
  std::swap(circuit.gridTexts, record->textSnapshot);
  RelinkInstances(circuit);
}

CCirDoc::CCirDoc(int documentKind) {
  kind = documentKind;
  // A file document: its title follows "Show Full Paths Title".
  ioDocument = 1;
  circuit.documentKind = documentKind;
  circuit.document = this;
  undoList.nodeSize = sizeof(CircuitUndoRecord);
  undoList.freeCallback = FreeCircuitUndoRecord;
  const CircuitEnvironment& env = CircuitServices::Environment();
  shapeGroups = env.defaultShapeGroups;
  fileSettings.defaultObjectPen = env.defaultObjectPen;
  fileSettings.defaultObjectFont = env.defaultObjectFont;
  fileSettings.applyBorderToText = env.defaultObjectBorderToText;
  fileSettings.applyFillToText = env.defaultObjectFillToText;
  infoPageFlags = documentKind == kDocSchematic ? CircuitInfoPageDefaults() : TextInfoPageDefaults();
  if (documentKind == kDocSchematic) tool = kCmdComponent;
  // The document's tools are its window kind's bar commands: the view
  // enables a tool only when the list holds it.
  LoadKindToolbar(-1);
}

void CCirDoc::DocumentChanged() {
  modified = true;
  OnCircuitChanged();
  circuit.renumberFlag = 1;
  if (CircuitServices::Environment().analysisRunning) return;
  if (!runValuesShown[0] && !runValuesShown[2]) return;
  for (std::int32_t& shown : runValuesShown) shown = 0;
  // A selection dragged with the right button repaints itself when it ends.
  if (!circuit.view || (tracking & 2)) return;
  const std::int32_t* show = fileSettings.show;
  const bool runDisplay = show[1] || show[2] || show[3] || show[4];  // voltages, current, power, condition
  if (runDisplay) circuit.view->RefreshView(tracking ? kHintRepaintWhileTracking : kHintRepaintSchematic);
}

AnalysisSettings* CCirDoc::EnsureAnalysis(int kind) {
  if (kind < 0 || kind >= kAnalysisKindCount) return nullptr;
  if (!analyses[kind]) {
    analyses[kind] = std::make_unique<AnalysisSettings>();
    analyses[kind]->watch.format = Services::RunPreferences().WatchFormat();
  }
  return analyses[kind].get();
}

CCirDoc::~CCirDoc() {
  sliders.reset();      // their bars point at the items
  runDocument.reset();  // it borrows the items
  ClearUndo();
  circuit.view = nullptr;
}

int UndoStepLimit(int itemCount) {
  if (itemCount < 0) itemCount = 0;
  return std::clamp(100000 / (itemCount + 1), 10, 200);
}

void CCirDoc::TrimUndoList() {
  if (undoLocked) return;
  int items = 0;
  for (CNode* n = circuit.items.head; n; n = n->next)
    if (static_cast<DrawingItem*>(n)->place.macroInstance == 1) ++items;
  const int limit = UndoStepLimit(items);
  // The oldest records go first, never the current one; when that is not
  // enough the redo records after it go, newest first.
  while (undoList.count > limit && undoList.head && undoList.head != currentUndo)
    undoList.RemoveAndFree(undoList.head);
  while (undoList.count > limit && currentUndo && undoList.tail != currentUndo)
    undoList.RemoveAndFree(undoList.tail);
}

void CCirDoc::AddUndoRecord(int recordKind, const char* label) {
  TrimUndoList();
  CDoc::AddUndoRecord(recordKind, label);
}

namespace {

// Frees a node that belongs to no list with the list routine of its kind.
void FreeLoneNode(CNode* node, NodeFreeCallback routine) {
  if (!node) return;
  CNodeList lone;
  lone.Init();
  lone.freeCallback = routine;
  lone.AddTail(node);
  lone.FreeAll();
}

}  // namespace

// A new record of the kind after the current one (the redo records go
// first), made current; null when memory ran out (nothing changed then
// but the redo records).
static CircuitUndoRecord* AppendCircuitRecord(CCirDoc& doc, int recordKind, const char* label) {
  doc.TrimUndoList();
  if (doc.currentUndo)
    doc.undoList.FreeFrom(doc.currentUndo->next);
  else
    doc.undoList.FreeAll();
  auto* record = static_cast<CircuitUndoRecord*>(doc.undoList.NewNode(kUndoNodeTag));
  if (!record) return nullptr;
  InitUndoSnapshotLists(record, doc.circuit.fileNameIndex);
  doc.undoList.AddTail(record);
  doc.currentUndo = record;
  record->recordKind = recordKind;
  record->label = str_dup(label ? label : "");
  if (!record->label) {
    doc.currentUndo = record->prev;
    doc.undoList.RemoveAndFree(record);
    return nullptr;
  }
  return record;
}

// Walks the live objects of the owner code at the top level beside the
// snapshot's copies of them: the copy at the position of the record's
// object becomes the record's object.
static void RepointAtCopy(const CNodeList& live, const CNodeList& copies, int ownerCode, UndoRecord* record) {
  CNode* copy = copies.head;
  for (CNode* n = live.head; n && copy; n = n->next) {
    // Items and grid texts carry their place record at different offsets.
    const PlaceRecord& place = ownerCode == kPlaceDrawingItem ? static_cast<DrawingItem*>(n)->place
                                                              : static_cast<GridTextItem*>(n)->place;
    if (place.placeKind != ownerCode || place.macroInstance != 1) continue;
    if (n == record->object) {
      record->object = copy;
      return;
    }
    copy = copy->next;
  }
}

static void DropCurrentRecord(CCirDoc& doc) {
  CNode* record = doc.currentUndo;
  if (!record) return;
  doc.currentUndo = record->prev;
  doc.undoList.RemoveAndFree(record);
}

int CCirDoc::SaveUndo(const char* label) {
  if (!undoEnabled || undoLocked) return 0;
  UndoEditScope hold(*this);
  CircuitUndoRecord* record = AppendCircuitRecord(*this, kUndoSnapshot, label);
  if (!record) return kErrOutOfMemory;
  record->savedRect = selectionRect;
  if (SnapshotSections(circuit, record)) {
    DropCurrentRecord(*this);
    return kErrOutOfMemory;
  }
  int result = 0;
  ApplyToObjects(nullptr, 0, 0, 0, 0, 0, kOpUndoSnapshot, 0, &result);
  if (result) {
    DropCurrentRecord(*this);
    return result;
  }
  SaveViewUndo();
  // Older object records point at live objects; undoing this step puts the
  // copies made here in their place, so they point at the copies from now
  // on: the objects a later undo of theirs finds.
  for (CNode* n = undoList.head; n && n != record; n = n->next) {
    auto* older = static_cast<CircuitUndoRecord*>(n);
    if (older->recordKind != kUndoObject || !older->object) continue;
    RepointAtCopy(circuit.items, record->itemSnapshot, kPlaceDrawingItem, older);
    RepointAtCopy(circuit.gridTexts, record->textSnapshot, kPlaceGridText, older);
  }
  return 0;
}

void CCirDoc::SaveViewUndo() {
  auto* record = CurrentUndoRecord();
  if (!undoEnabled || !record) return;
  record->splitterX = splitterX;
  record->splitterY = splitterY;
  for (int p = 0; p < 4; ++p) {
    record->paneSections[p] = p < kPaneCount ? circuit.currentSection[p] : 0;
    record->panePages[p] = p < kPaneCount ? circuit.GetSectionPageIndex(record->paneSections[p], p) : 0;
  }
}

void CCirDoc::RestoreUndo(UndoRecord* base) {
  auto* record = static_cast<CircuitUndoRecord*>(base);
  if (!record) return;
  UndoEditScope hold(*this);
  ExchangeDrawing(circuit, record);
  std::swap(splitterX, record->splitterX);
  std::swap(splitterY, record->splitterY);
  ExchangeSections(circuit, record);
  for (int p = 0; p < 4 && p < kPaneCount; ++p) {
    const int section = circuit.currentSection[p];
    const int page = circuit.GetSectionPageIndex(section, p);
    circuit.currentSection[p] = record->paneSections[p];
    circuit.SetSectionPageIndex(p, record->paneSections[p], record->panePages[p]);
    record->paneSections[p] = section;
    record->panePages[p] = page;
  }
  if (record->runTexts) record->runTexts->Exchange();
  circuit.renumberFlag = 1;
  circuit.ResetPartCounters(-1);
  CDoc::RestoreUndo(record);
}

void CCirDoc::SaveObjectUndo(void* object, const char* label) {
  if (!undoEnabled || undoLocked || !object) return;
  bool isItem = false, isText = false;
  for (CNode* n = circuit.items.head; n && !isItem; n = n->next) isItem = n == object;
  for (CNode* n = circuit.gridTexts.head; n && !isItem && !isText; n = n->next) isText = n == object;
  if (!isItem && !isText) return;
  UndoEditScope hold(*this);
  CircuitUndoRecord* record = AppendCircuitRecord(*this, kUndoObject, label);
  if (!record) return;
  record->object = object;
  if (isItem) {
    const auto* item = static_cast<const DrawingItem*>(object);
    CNodeList maker;
    maker.Init();
    DrawingItem* copy = AllocateItemRecord(maker, item->kind);
    if (copy) {
      copy->place.fileIndex = item->place.fileIndex;
      if (CopyDrawingItemContent(copy, *item) == 0) {
        record->objectCopy = copy;
      } else {
        FreeLoneNode(copy, FreeDrawingItem);
      }
    }
    if (!record->objectCopy) DropCurrentRecord(*this);
    return;
  }
  CNodeList maker;
  maker.Init();
  maker.nodeSize = sizeof(GridTextItem);
  auto* copy = static_cast<GridTextItem*>(maker.NewNode(kTagGridText));
  if (copy) {
    copy->block.Init();
    copy->place.fileIndex = static_cast<const GridTextItem*>(object)->place.fileIndex;
    if (CopyGridTextContent(copy, *static_cast<const GridTextItem*>(object)) == 0)
      record->textCopy = copy;
    else
      FreeLoneNode(copy, FreeGridTextNode);
  }
  if (!record->textCopy) DropCurrentRecord(*this);
}

void CCirDoc::RestoreObjectUndo(void* object) {
  auto* record = static_cast<CircuitUndoRecord*>(restoringRecord ? restoringRecord : currentUndo);
  if (!record || !object || record->object != object) return;
  UndoEditScope hold(*this);
  if (record->objectCopy) {
    CNode* live = nullptr;
    for (CNode* n = circuit.items.head; n && !live; n = n->next)
      if (n == object) live = n;
    if (!live) return;
    DrawingItem* copy = record->objectCopy;
    circuit.items.InsertAfter(live, copy);
    circuit.items.Unlink(live);
    copy->boundsDirty = copy->attributesDirty = 1;
    for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (text->formulaBox == live) text->formulaBox = copy;
    }
    for (int i = 0; i < circuit.instanceCount; ++i)
      if (circuit.instances[i].firstItem == live) circuit.instances[i].firstItem = copy;
    record->objectCopy = static_cast<DrawingItem*>(live);
    record->object = copy;
  } else if (record->textCopy) {
    CNode* live = nullptr;
    for (CNode* n = circuit.gridTexts.head; n && !live; n = n->next)
      if (n == object) live = n;
    if (!live) return;
    GridTextItem* copy = record->textCopy;
    circuit.gridTexts.InsertAfter(live, copy);
    circuit.gridTexts.Unlink(live);
    for (int i = 0; i < circuit.instanceCount; ++i)
      if (circuit.instances[i].firstGridText == live) circuit.instances[i].firstGridText = copy;
    record->textCopy = static_cast<GridTextItem*>(live);
    record->object = copy;
  }
  circuit.renumberFlag = 1;
}

void CCirDoc::BringSelectionToFront(int mode) {
  MoveNodesToEnd(circuit.items, mode, [](const CNode* node) {
    return (static_cast<const DrawingItem*>(node)->style.flags & kStyleSelected) != 0;
  });
  MoveNodesToEnd(circuit.gridTexts, mode, [](const CNode* node) {
    return (static_cast<const GridTextItem*>(node)->style.flags & kStyleSelected) != 0;
  });
}

void CCirDoc::ForgetViewObjects() {
  // The view keeps no object references of its own in the headless half.
}

namespace {
CCirDoc* NewDocument(int kind, const char* const* names, const int* types, int pageCount) {
  auto* doc = new (std::nothrow) CCirDoc(kind);
  if (!doc) return nullptr;
  CCirThread& c = doc->circuit;
  bool ok = c.SetSectionCount(1) == 0 && c.SetPageCount(0, pageCount) == 0;
  if (ok) {
    ok = str_pcpy(&c.sections[0].Name, "Main") != nullptr;
    c.sections[0].Type = kSectionMain;
  }
  for (int i = 0; ok && i < pageCount; ++i) {
    CircuitPage& page = c.sections[0].pages[i];
    ok = page.SetType(kind, types[i], names[i]) == 0;
    if (IsTextPageType(types[i])) page.Print = 0;
  }
  if (!ok) {
    delete doc;
    return nullptr;
  }
  c.RepairPageIndexes();
  return doc;
}
}  // namespace

CCirDoc* NewCircuitDocument() {
  static const char* const names[] = {"Main", "Text", "Models", "Info"};
  static const int types[] = {kPageSchematic, kPageText, kPageText, kPageInfo};
  CCirDoc* doc = NewDocument(kDocSchematic, names, types, 4);
  // A new schematic shows borders and title blocks as the program's
  // title-block defaults say (a file read into it says again).
  if (doc) {
    doc->fileSettings.titleBlockBorder = TitleBlockDefaultsRecord().borderMode;
    doc->fileSettings.titleBlock = TitleBlockDefaultsRecord().titleBlockShown;
  }
  return doc;
}

CCirDoc* NewSpiceTextDocument() {
  static const char* const names[] = {"Text", "Info"};
  static const int types[] = {kPageText, kPageInfo};
  return NewDocument(kDocSpiceText, names, types, 2);
}

namespace {
template <class Visit>
void ForEachOpenCircuit(Visit visit) {
  sys::GlobalLockGuard guard(sys::GlobalLock::DocumentList);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc->kind == kDocSchematic)
      if (auto* circuit = dynamic_cast<CCirDoc*>(doc)) visit(*circuit);
}
}  // namespace

int CountSelectedItems(const CCirDoc* document, int type, void** last) {
  if (!document || (type != 1 && type != 2 && type != 8)) {
    if (last) *last = nullptr;
    return 0;
  }
  return document->CountSelected(type, last);
}

bool IsAutoRunEnabled(bool analysisRunning, bool batchRunning, const CDoc* topmost) {
  return !analysisRunning && !batchRunning && topmost && topmost->kind == kDocSpiceText;
}

int IsDefinitionUsed(const char* name) {
  int used = 0;
  ForEachOpenCircuit([&](CCirDoc& doc) {
    for (CNode* n = doc.circuit.items.head; n && !used; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent) continue;
      const ComponentDef* def = static_cast<ComponentItem*>(item)->definition;
      if (def && EqualNoCase(def->name.c_str(), name)) used = 1;
    }
  });
  return used;
}

void RefreshShapeGroupLists() {
  std::vector<std::string> known = CollectShapeGroups();
  SyncShapeGroupList(CircuitServices::Environment().defaultShapeGroups, known);
  ForEachOpenCircuit([&](CCirDoc& doc) { SyncShapeGroupList(doc.shapeGroups, known); });
}

void RefreshAllComponentShapes() {
  ForEachOpenCircuit([](CCirDoc& doc) { doc.circuit.ApplyShapeGroups(doc.shapeGroups); });
}

}  // namespace orvx
