// Undo and redo of circuit and text documents: section snapshots, text-page
// fonts, editor states and the editor's own steps, and the trimming of a
// circuit's list.
#include <algorithm>
#include <atomic>

#include "circuit/circuit_services.h"
#include "circuit/drawing_undo.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/regenerate_sections.h"
#include "expr/analysis_type.h"

namespace orvx {

namespace {

// Refresh flags of the view after an undo step.
constexpr int kRefreshAfterSnapshot = 65592;
// This value is kRefreshAfterSnapshot with 1024 added, and kRefreshAfterObject is this one with
// 131072 added, so each extends the one before it.
constexpr int kRefreshCircuitWithoutAnalysis = 66616;
constexpr int kRefreshAfterObject = 197688;

std::atomic<EditorUndoFree> g_editorUndoFree{nullptr};

// Runs as the undo list's freeCallback. What the record holds for the editor goes first, while its
// section and page can still be used to look up the window; the text and the circuit part follow.
void FreeCTUndoRecord(CNode* node) {
  auto* record = static_cast<CTUndoRecord*>(node);
  if (record->editorUndo) {
    const CircuitPage* page =
        record->document ? record->document->TextPage(record->section, record->page) : nullptr;
    if (EditorUndoFree release = g_editorUndoFree.load(std::memory_order_acquire))
      release(record->editorUndo, page ? page->textWindow : nullptr);
    record->editorUndo = nullptr;
  }
  str_free(&record->text);
  FreeCircuitUndoRecord(node);
  record->activeSection = -1;
}

}  // namespace

// The release store pairs with the acquire load in FreeCTUndoRecord: a thread that sees the
// function also sees what was set up before it was registered.
void SetEditorUndoFree(EditorUndoFree release) { g_editorUndoFree.store(release, std::memory_order_release); }

// The longer the drawing, the fewer steps are kept, since a step can hold a snapshot of it. 999
// items give 100000 / 1000 = 100 steps; an empty drawing is capped at 200, and 20000 items still
// keep 10.
int UndoTrimLimit(int drawingItems) {
  const int limit = static_cast<int>(100000.0 / (std::max(drawingItems, 0) + 1));
  return std::clamp(limit, 10, 200);
}

void CCTDoc::InitUndoList() {
  // Records are cast to CTUndoRecord throughout this code, so the list has to make nodes of that
  // size and free them through a callback that knows the extra fields.
  undoList.nodeSize = sizeof(CTUndoRecord);
  undoList.freeCallback = FreeCTUndoRecord;
  undoList.insertMode = 2;
}

// Null when there is no first thread, no such page, or the page is not a text page. Undo records
// name a page by these two numbers, so this is also the test that their target still exists.
CircuitPage* CCTDoc::TextPage(int section, int page) const {
  CThread* context = threads ? threads[0] : nullptr;
  CircuitPage* p = context ? context->GetPage(section, page) : nullptr;
  return p && IsTextPageType(p->Type) ? p : nullptr;
}

// With a null font the stored fonts stay as they are and are only sent to the open windows again.
// No undo step is made either way.
void CCTDoc::ApplyTextFont(const FontDesc* font) {
  CThread* context = threads ? threads[0] : nullptr;
  if (!context) return;
  for (int s = 0; s < context->sectionCount; ++s) {
    CircuitSection& section = context->sections[s];
    if (section.Type == kSectionPlaceholder) continue;
    for (int p = 0; p < section.pageCount; ++p) {
      CircuitPage& page = section.pages[p];
      if (!IsTextPageType(page.Type)) continue;
      if (font) page.display.textFont = *font;
      if (page.textWindow) page.textWindow->SetFont(page.display.textFont);
    }
  }
}

void CCTDoc::AddUndoRecord(int recordKind, const char* label) {
  if (undoLocked || !view) return;
  UndoEditScope hold(*this);
  if (kind == kKindCircuit && threads && threads[0]) {
    // The oldest steps go first, never the one now in effect.
    const int limit = UndoTrimLimit(threads[0]->items.count);
    // Stopping at currentUndo means the count can stay above the limit when the step in effect is
    // the oldest one.
    while (undoList.count > limit && undoList.head && undoList.head != currentUndo)
      undoList.RemoveAndFree(undoList.head);
  }
  CDoc::AddUndoRecord(recordKind, label);
  // FreeCTUndoRecord finds the text window through this link, so it is set as soon as the record
  // exists.
  if (auto* record = static_cast<CTUndoRecord*>(currentUndo)) record->document = this;
}

// Returns 0 also when undo is locked or there is no view, so 0 does not prove that a step was
// added. A failed snapshot takes the new record away again, leaving no half-filled step in the
// list.
int CCTDoc::SaveUndo(const char* label) {
  if (undoLocked || !view) return 0;
  UndoEditScope hold(*this);
  if (int rc = CDoc::SaveUndo(label)) return rc;
  auto* record = static_cast<CTUndoRecord*>(currentUndo);
  CThread* context = threads ? threads[0] : nullptr;
  // A record without its state would undo into nothing: it goes again.
  if (!record->label || (context && SnapshotSections(*context, record))) {
    DropLastUndo(0);
    return kErrOutOfMemory;
  }
  // A schematic that owns its drawing keeps it in the step as well (a run
  // document only borrows its schematic's, which has an undo list of its own).
  if (context && kind == kKindCircuit && !listsBorrowed && SnapshotDrawing(*context, record)) {
    DropLastUndo(0);
    return kErrOutOfMemory;
  }
  return 0;
}

// Works by exchange: the record's sections, and its drawing if it has one, trade places with the
// live ones. The record then holds the state just left, which the opposite step needs.
void CCTDoc::RestoreUndo(UndoRecord* base) {
  auto* record = static_cast<CTUndoRecord*>(base);
  if (!record) return;
  if (CThread* context = threads ? threads[0] : nullptr) {
    // Asked once before anything is swapped, so that the teardown and the later drawing exchange
    // are either both done or both left out.
    const bool drawing = HasDrawingSnapshot(*record);
    if (drawing) {
      // The generated circuit refers to the parts that go, and generation
      // added to the drawing lists: both go before the lists swap.
      FreeGeneratedCircuit(*context);
      context->FreeDevices(0);
      ClearGenerated(*context, kClearItems);
    }
    // The generated data belong to the sections that go.
    ResetSections(*context, -1);
    ExchangeSections(*context, record);
    if (drawing) {
      ExchangeDrawing(*context, record);
      context->renumberFlag = 1;
    }
    context->SetFileNameIndex(pathName.c_str());
  }
  CDoc::RestoreUndo(record);
  const bool analysisActive = CurrentAnalysisType() != kAnalysisKindNone;
  RefreshView(kind == kKindCircuit && !analysisActive ? kRefreshCircuitWithoutAnalysis
                                                      : kRefreshAfterSnapshot);
}

// Each case swaps the record with the live state, so that running the same record again reverses
// it. A page that is gone or no longer a text page gives 0, not an error.
int CCTDoc::RestoreRecord(UndoRecord* base) {
  auto* record = static_cast<CTUndoRecord*>(base);
  switch (record->recordKind) {
    case kUndoAttributeText: {
      CircuitPage* page = TextPage(record->section, record->page);
      if (!page) return 0;
      // Must be read before ChangeFont overwrites it. If the page shows font B and the record
      // holds A, the page ends with A and the record with B.
      const FontDesc now = page->display.textFont;
      SetChanged();
      // The null label keeps ChangeFont from recording a new step in the middle of an undo. It
      // also skips the changed mark there, hence the SetChanged call above.
      ChangeFont(record->section, record->page, record->font, nullptr);
      record->font = now;
      return 0;
    }
    case kUndoTextPage: {
      CircuitPage* page = TextPage(record->section, record->page);
      if (!page || !page->textWindow) return 0;  // the page or its editor is gone
      return UndoTextEdit(*record, page->textWindow, restoringUndo);
    }
    case kUndoEditorState: {
      CircuitPage* page = TextPage(record->section, record->page);
      CTxtEdit* editor = page ? page->textWindow : nullptr;
      if (!editor) return 0;
      // Text, scroll line and selection are all read before SetText, which replaces what they
      // describe.
      std::string text = editor->GetText();
      const int firstLine = editor->FirstVisibleLine();
      std::int64_t start = 0, end = 0;
      editor->GetSelection(&start, &end);
      char* keep = str_dup(text.c_str());
      if (!keep) return kErrOutOfMemory;  // both sides kept as they are
      // A record without text leaves the editor's text alone, but its selection and scroll line
      // are still applied. They come after the text because they refer to positions in it.
      if (record->text) editor->SetText(record->text);
      editor->SetSelection(record->selStart, record->selEnd);
      editor->ScrollToLine(record->firstLine);
      str_free(&record->text);
      record->text = keep;
      record->firstLine = firstLine;
      record->selStart = start;
      record->selEnd = end;
      return 0;
    }
    default:
      return 0;
  }
}

// The refresh for an object step needs no thread; everything after it does.
void CCTDoc::AfterUndoStep(UndoRecord* record) {
  if (record->recordKind == kUndoObject) RefreshView(kRefreshAfterObject);
  CThread* context = threads ? threads[0] : nullptr;
  if (!context) return;
  if (kind == kKindCircuit) context->ResetPartCounters(-1);
  // The definitions of the restored texts are read again.
  RegenerateSections(*context, -1, 0, 0);
  ReclassifyTextPanes(-1, true);
}

void CCTDoc::SaveEditorUndo(const char* label, int section, int page) {
  if (undoLocked) return;
  CircuitPage* p = TextPage(section, page);
  if (!p || !p->textWindow) return;
  UndoEditScope hold(*this);
  auto* record = static_cast<CTUndoRecord*>(MakeUndoRecord(kUndoEditorState, label));
  if (!record) return;
  record->section = section;
  record->page = page;
  record->text = str_dup(p->textWindow->GetText().c_str());
  // Without its text the step could move the selection but not bring the old content back, so it
  // is dropped.
  if (!record->text) {
    DropLastUndo(0);
    return;
  }
  record->firstLine = p->textWindow->FirstVisibleLine();
  p->textWindow->GetSelection(&record->selStart, &record->selEnd);
}

// False only when the place is not a text page. A null label changes the font without an undo step
// or changed mark; with a label, the font is changed even if no record could be made.
bool CCTDoc::ChangeFont(int section, int page, const FontDesc& font, const char* undoLabel) {
  CircuitPage* p = TextPage(section, page);
  if (!p) return false;
  if (undoLabel) {
    UndoEditScope hold(*this);
    if (auto* record = static_cast<CTUndoRecord*>(MakeUndoRecord(kUndoAttributeText, undoLabel))) {
      record->font = p->display.textFont;
      record->section = section;
      record->page = page;
    }
    SetChanged();
  }
  p->display.textFont = font;
  if (p->textWindow) p->textWindow->SetFont(font);
  return true;
}

}  // namespace orvx
