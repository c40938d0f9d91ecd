/*
 * Connects text editors to a document's undo list. Edits reach the list through the
 * ITextEditDocument calls: an editor asks for the current group or a new record, and Undo and Redo
 * later replay that group in whichever editor then shows its page. The list's currentUndo is the
 * dividing mark: it and the records before it can be undone, those after it redone. Records store
 * a section and page instead of an editor pointer, so an editor may be destroyed and replaced
 * while its records stay usable.
 */
#include "schematic/ctwindow/txtedit/text_document_undo.h"

#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

TextDocumentUndo::TextDocumentUndo(CDoc* doc) : document(doc) {
  // The list allocates and frees its nodes without knowing their type, so both settings must be in
  // place before the first record is made.
  document->undoList.nodeSize = sizeof(TextUndoRecord);
  document->undoList.freeCallback = FreeRecord;
}

TextDocumentUndo::~TextDocumentUndo() {
  // The records point back here: free them while the pages are known.
  document->ClearUndo();
  // Editors may outlive this object, so their pointer back to it is cleared.
  for (const PageEditor& p : pages_) p.editor->SetDocument(nullptr);
}

// Runs as a plain callback without an object, so the pages are reached through the record's owner.
// The group is freed even when no editor shows the page; live is then null.
void TextDocumentUndo::FreeRecord(CNode* node) {
  auto* record = static_cast<TextUndoRecord*>(node);
  str_free(&record->label);
  if (record->kind == kUndoKindTextChange) {
    // The editor is found by its page now: the one that recorded may be gone.
    TextBuffer* live =
        record->owner ? record->owner->EditorOfPage(record->text.section, record->text.page) : nullptr;
    FreeTextEditGroup(&record->text, live);
  }
}

void TextDocumentUndo::AddPage(TextBuffer* editor, int section, int page, bool infoPage) {
  // Removing first keeps an editor listed at most once, so adding it again just changes its page.
  RemovePage(editor);
  pages_.push_back({editor, section, page, infoPage});
  editor->SetDocument(this);
}

void TextDocumentUndo::RemovePage(TextBuffer* editor) {
  std::erase_if(pages_, [editor](const PageEditor& p) { return p.editor == editor; });
}

TextBuffer* TextDocumentUndo::EditorOfPage(int section, int page) const {
  for (const PageEditor& p : pages_)
    if (p.section == section && p.page == page) return p.editor;
  return nullptr;
}

// Section and page stay -1 for an editor that is not listed, which callers test before using them.
void TextDocumentUndo::GetPagePosition(const TextBuffer* editor, int* section, int* page) const {
  *section = *page = -1;
  for (const PageEditor& p : pages_)
    if (p.editor == editor) {
      *section = p.section;
      *page = p.page;
    }
}

bool TextDocumentUndo::IsInfoPage(const TextBuffer* editor) const {
  for (const PageEditor& p : pages_)
    if (p.editor == editor) return p.info;
  return false;
}

void TextDocumentUndo::AfterEdit(TextBuffer*) { ++modified; }

TextUndoRecord* TextDocumentUndo::CurrentRecord() const {
  return static_cast<TextUndoRecord*>(document->currentUndo);
}

// A current record of another kind gives null, so text edits are not joined to a record that holds
// no text group.
TextEditGroup* TextDocumentUndo::CurrentTextGroup() {
  TextUndoRecord* record = CurrentRecord();
  return record && record->kind == kUndoKindTextChange ? &record->text : nullptr;
}

// Example: with records A, B, C and one undo done, B is current; a new edit frees C and appends D
// after B. With everything undone, currentUndo is null and the whole list is freed.
TextEditGroup* TextDocumentUndo::AddTextChangeRecord() {
  CNodeList& list = document->undoList;
  // A new edit drops what could have been redone.
  list.FreeFrom(document->currentUndo ? document->currentUndo->next : list.head);
  auto* record = static_cast<TextUndoRecord*>(list.NewNode(kUndoKindTextChange));
  if (!record) return nullptr;
  // The owner is set before anything can free the record, because FreeRecord reads it.
  record->owner = this;
  list.AddTail(record);
  record->label = str_dup(kTextChangeLabel);
  if (!record->label) {
    list.RemoveAndFree(record);
    return nullptr;
  }
  // The mark moves only once the record is complete, so a failed label leaves it on the previous
  // record.
  document->currentUndo = record;
  return &record->text;
}

// Serves both directions: UndoGroup is called the same way for undo and redo and is not told which
// one it is. A record of another kind, or one whose page has no editor now, gives 0 without a
// beep.
int TextDocumentUndo::Apply(TextUndoRecord* record) {
  if (record->kind != kUndoKindTextChange) return 0;
  TextBuffer* editor = EditorOfPage(record->text.section, record->text.page);
  if (!editor) return 0;
  // ApplyingUndo() answers true during the replay, so the editor can tell these changes from the
  // user's own.
  undoFlag = true;
  const int result = editor->UndoGroup(&record->text);
  undoFlag = false;
  if (!result) BeepForMessage(1, 0);  // nothing to take back
  return result;
}

int TextDocumentUndo::Undo() {
  TextUndoRecord* record = CurrentRecord();
  if (!record) return 0;
  const int result = Apply(record);
  // The mark moves back even when the record did nothing; otherwise a record whose page is gone
  // would block the ones before it.
  document->currentUndo = record->prev;
  return result;
}

int TextDocumentUndo::Redo() {
  // A null currentUndo means everything is undone, so the next record to redo is the list's head.
  CNode* next = document->currentUndo ? document->currentUndo->next : document->undoList.head;
  if (!next) return 0;
  const int result = Apply(static_cast<TextUndoRecord*>(next));
  document->currentUndo = next;
  return result;
}

}  // namespace orvx
