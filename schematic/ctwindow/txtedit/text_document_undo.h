// The document side of the editor's undo: "Text change" records (kind 11)
// kept in the document's undo list, the document's undo flag, the pages of
// its editors, and Undo/Redo over the list. Documents whose own record kinds
// are built elsewhere register the text record kind with this.
#pragma once

#include <vector>

#include "core/lists/doc_list.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {

class TextDocumentUndo;

// Undo record of a text change.
struct TextUndoRecord : CNode {
  char* label;
  TextEditGroup text;
  TextDocumentUndo* owner;
};

class TextDocumentUndo : public ITextEditDocument {
 public:
  // Takes over the document's undo list (record size and free routine).
  explicit TextDocumentUndo(CDoc* document);
  ~TextDocumentUndo() override;
  TextDocumentUndo(const TextDocumentUndo&) = delete;
  TextDocumentUndo& operator=(const TextDocumentUndo&) = delete;

  // Editors of the document's Text and Info pages.
  void AddPage(TextBuffer* editor, int section, int page, bool infoPage = false);
  void RemovePage(TextBuffer* editor);
  TextBuffer* EditorOfPage(int section, int page) const;

  // Takes back the current record (1), or 0 when there is none or it did
  // nothing (the caller beeps).
  int Undo();
  // Applies the record after the current one again; 0 when there is none.
  int Redo();
  TextUndoRecord* CurrentRecord() const;

  TextEditGroup* CurrentTextGroup() override;
  TextEditGroup* AddTextChangeRecord() override;
  bool ApplyingUndo() const override { return undoFlag; }
  bool NoUndoGrouping() const override { return noGrouping; }
  void GetPagePosition(const TextBuffer* editor, int* section, int* page) const override;
  bool IsInfoPage(const TextBuffer* editor) const override;
  void AfterEdit(TextBuffer* editor) override;
  bool ProgrammaticUpdate() const override { return programmaticUpdate; }
  bool Writable() const override { return writable; }
  void EditorDestroyed(TextBuffer* editor) override { RemovePage(editor); }

  CDoc* document;
  bool undoFlag = false;
  bool noGrouping = false;
  bool programmaticUpdate = false;
  bool writable = true;
  int modified = 0;  // after-edit calls

 private:
  struct PageEditor {
    TextBuffer* editor;
    int section, page;
    bool info;
  };
  static void FreeRecord(CNode* node);
  int Apply(TextUndoRecord* record);
  std::vector<PageEditor> pages_;
};

}  // namespace orvx
