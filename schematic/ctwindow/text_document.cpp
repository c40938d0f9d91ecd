/*
 * Implements a text circuit document: its Text and Info pages, the link between their editors and
 * the document's undo list, and loading and saving of the main text. An edit reaches the document
 * through EditorLink, which supplies the undo group to record into and passes the change on to
 * AfterTextEdit. Undo runs the other way, from a record through UndoTextEdit into the page's
 * buffer. The pages belong to the document's context 0, so the methods look that context up on
 * each call and allow for its absence. Editors hold a bare pointer to the link, so they have to be
 * detached before the document goes.
 */
#include "schematic/ctwindow/text_document.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/thread.h"
#include "engine/spice/spice_tables.h"
#include "schematic/ctwindow/txtedit/text_document_file.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {
namespace {

// Every Text and Info page of the document's context 0.
template <typename F>
void ForEachTextPage(CCTDoc& doc, F&& f) {
  CThread* context = GetDocThread(&doc);
  if (!context) return;
  for (int s = 0; s < context->sectionCount; ++s)
    for (int p = 0; p < context->sections[s].pageCount; ++p) {
      CircuitPage& page = context->sections[s].pages[p];
      if (IsTextPageType(page.Type)) f(page);
    }
}

// A protected file's first bytes.
bool HasProtectedHeader(const std::string& bytes) {
  // The three letters must be the whole file or end their line: "CRP" followed by a line feed
  // counts, while a plain text starting "CRPX" does not.
  return bytes.size() >= 3 && bytes.compare(0, 3, "CRP") == 0 &&
         (bytes.size() == 3 || bytes[3] == '\r' || bytes[3] == '\n');
}

}  // namespace

// What the page editors ask of the document. Their edits are not yet
// grouped into "Text change" records; case changes keep whole-text ones.
class CTxtDoc::EditorLink final : public ITextEditDocument {
 public:
  explicit EditorLink(CTxtDoc& doc) : doc_(doc) {}
  TextEditGroup* CurrentTextGroup() override {
    auto* record = static_cast<CTUndoRecord*>(doc_.CurrentUndoRecord());
    // editorUndo is an untyped pointer, so the record kind has to be checked before the cast to a
    // text group.
    return record && record->recordKind == kUndoTextPage ? static_cast<TextEditGroup*>(record->editorUndo)
                                                         : nullptr;
  }
  // A "Text change" record of the document's list holding the editor's
  // group; its page is filled in when the editor asks for its position.
  TextEditGroup* AddTextChangeRecord() override {
    auto* record = static_cast<CTUndoRecord*>(doc_.MakeUndoRecord(kUndoTextPage, kTextChangeLabel));
    if (!record) return nullptr;
    auto* group = new (std::nothrow) TextEditGroup();
    if (!group) return nullptr;
    record->editorUndo = group;
    record->document = &doc_;
    // The page isn't known here, as the call doesn't say which editor asks. The record is
    // remembered until GetPagePosition can fill in its section and page.
    pending_ = record;
    return group;
  }
  bool ApplyingUndo() const override { return applying; }
  void GetPagePosition(const TextBuffer* editor, int* section, int* page) const override {
    FindPage(editor, section, page);
    if (pending_) {
      pending_->section = *section;
      pending_->page = *page;
      pending_ = nullptr;
    }
  }
  // An editor is recognised by the address of its buffer, not by its contents. Both results stay
  // -1 when no page holds it, so callers test the section before using the page.
  void FindPage(const TextBuffer* editor, int* section, int* page) const {
    *section = *page = -1;
    CThread* context = GetDocThread(&doc_);
    if (!context) return;
    for (int s = 0; s < context->sectionCount; ++s)
      for (int p = 0; p < context->sections[s].pageCount; ++p)
        if (auto* e = dynamic_cast<TextPageEditor*>(context->sections[s].pages[p].textWindow);
            e && &e->buffer == editor) {
          *section = s;
          *page = p;
          return;
        }
  }
  bool IsInfoPage(const TextBuffer* editor) const override {
    int section = -1, page = -1;
    FindPage(editor, &section, &page);
    CircuitPage* p = section >= 0 ? doc_.TextPage(section, page) : nullptr;
    return p && p->Type == kPageInfo;
  }
  void AfterEdit(TextBuffer*) override { doc_.AfterTextEdit(); }
  void SaveEditorUndo(const char* label, int section, int page) override {
    doc_.SaveEditorUndo(label, section, page);
  }
  bool Writable() const override { return doc_.writable != 0; }
  // True only while UndoTextEdit runs a group, so that the editor can tell replayed changes from
  // typed ones through ApplyingUndo.
  bool applying = false;

 private:
  CTxtDoc& doc_;
  // Not owned: the record belongs to the document. Mutable because the const GetPagePosition fills
  // it in and clears it.
  mutable CTUndoRecord* pending_ = nullptr;
};

namespace {

// A "Text change" record's group goes with the record, its offsets handed
// back to the page's editor when it still has one.
void FreeEditorGroup(void* state, CTxtEdit* liveEditor) {
  auto* group = static_cast<TextEditGroup*>(state);
  // Null when the page has no editor left or one of another class; the group is still released,
  // just without a buffer to hand offsets to.
  auto* live = dynamic_cast<TextPageEditor*>(liveEditor);
  FreeTextEditGroup(group, live ? &live->buffer : nullptr);
  delete group;
}

}  // namespace

// Returns 0 on every path, even when nothing could be applied; the beep is the only sign of that.
// A record without a group, or a page without a matching editor, is passed over silently.
int CTxtDoc::UndoTextEdit(CTUndoRecord& record, CTxtEdit* editor, int /*undo*/) {
  auto* page = dynamic_cast<TextPageEditor*>(editor);
  auto* group = static_cast<TextEditGroup*>(record.editorUndo);
  if (!page || !group || !editorLink_) return 0;
  editorLink_->applying = true;
  const int applied = page->buffer.UndoGroup(group);
  editorLink_->applying = false;
  if (!applied) BeepForMessage(1, 0);  // nothing to take back
  return 0;
}

CTxtDoc::CTxtDoc() : CCTDoc(kKindSpiceText) {
  ioDocument = 1;
  const CircuitEnvironment& env = CircuitServices::Environment();
  objectPen = env.defaultObjectPen;
  objectFont = env.defaultObjectFont;
  applyBorderToText = env.defaultObjectBorderToText;
  applyFillToText = env.defaultObjectFillToText;
  // The undo records keep the group as an untyped pointer, so the code that frees them needs this
  // function to destroy it with its real type.
  SetEditorUndoFree(FreeEditorGroup);
}

CTxtDoc::~CTxtDoc() {
  // The records find their editors by page: free them while there are pages.
  ClearUndo();
  // The editors live on in the contexts until the base is destroyed.
  ForEachTextPage(*this, [](CircuitPage& page) {
    // The link is a member and is destroyed before the base class, so an editor still pointing to
    // it would be left with a dangling pointer.
    if (auto* editor = dynamic_cast<TextPageEditor*>(page.textWindow)) editor->buffer.SetDocument(nullptr);
  });
}

bool CTxtDoc::OnNewDocument() {
  if (!CCTDoc::OnNewDocument()) return false;
  CThread* context = GetDocThread(this);
  if (!context) return false;
  if (context->SetSectionCount(1) != 0 || context->SetPageCount(0, 2) != 0) return false;
  CircuitSection& main = context->sections[0];
  main.Type = kSectionMain;
  if (!str_pcpy(&main.Name, "Main")) return false;
  if (main.pages[0].SetType(kKindSpiceText, kPageText, "Text") != 0 ||
      main.pages[1].SetType(kKindSpiceText, kPageInfo, "Info") != 0)
    return false;
  // An editor already present after SetType is kept; a new one is made only for a page that has
  // none.
  for (CircuitPage* page : {&main.pages[0], &main.pages[1]})
    if (!page->textWindow && !(page->textWindow = CircuitServices::TextEdits().NewTextEdit())) return false;
  // Made once and reused if the document is initialised again.
  if (!editorLink_) editorLink_ = std::make_unique<EditorLink>(*this);
  ForEachTextPage(*this, [&](CircuitPage& page) {
    if (auto* editor = dynamic_cast<TextPageEditor*>(page.textWindow))
      editor->buffer.SetDocument(editorLink_.get());
  });
  RefreshTextPanes(-1);
  return true;
}

// The look is copied before the base class closes the document. Without a first page the plot
// keeps its earlier font but still receives the placement.
void CTxtDoc::OnCloseDocument() {
  // An output window's look carries over to the next output of the same
  // analysis.
  CircuitPage* page = TextPage(0, 0);
  auto keep = [&](CG2DDoc* plot) {
    if (!plot) return;
    if (page) plot->outputWindowFont = page->display.textFont;
    plot->outputWindowPlacement = framePlacement;
    plot->outputWindowKept = 1;
  };
  if ((flags & kDocAnalysisOutput) && CurrentAnalysis().plotDocument) keep(CurrentAnalysis().plotDocument);
  if (analysisDocument && (flags & kDocLinkedAnalysisOutput)) keep(dynamic_cast<CG2DDoc*>(analysisDocument));
  CCTDoc::OnCloseDocument();
}

void CTxtDoc::AfterTextEdit() {
  SetChanged();
  textChanged = 1;
  MarkStateFilesStale(1);
}

int CTxtDoc::SaveText(const std::string& path) {
  CThread* context = GetDocThread(this);
  CircuitPage* page = context ? context->GetPage(0, 0) : nullptr;
  if (!page || !page->textWindow) return kErrAlreadyReported;
  // Starts from the defaults, so any setting the page doesn't override below still has a value.
  TextDisplaySettings settings = DefaultTextPageSettings();
  settings.textFont = page->display.textFont;
  settings.background = page->display.background;
  settings.disabled = page->display.disabledText;
  settings.comment = page->display.commentColor;
  settings.keyword = page->display.keywordColor;
  settings.encrypted = page->display.encryptedColor;
  settings.search = page->display.searchColor;
  settings.error = page->display.errorColor;
  int code;
  if (auto* editor = dynamic_cast<TextPageEditor*>(page->textWindow)) {
    // The qualified name is needed because the member SaveText hides the free function.
    code = orvx::SaveText(path, editor->buffer, settings, trailerFlag != 0, 19607, nullptr);
  } else {
    // Another editor class has no TextBuffer, so its text goes through a temporary one to use the
    // same writer.
    TextBuffer copy;
    const std::string text = page->textWindow->GetText();
    if (copy.SetTextBytes(text.data(), static_cast<std::int64_t>(text.size())) != 0) return kErrOutOfMemory;
    code = orvx::SaveText(path, copy, settings, trailerFlag != 0, 19607, nullptr);
  }
  // Cleared only on success, so a failed save leaves the document marked as modified.
  if (code == 0) modified = false;
  return code;
}

std::int64_t CTxtDoc::GetPageTextLength(int section, int page) const {
  CircuitPage* p = TextPage(section, page);
  if (!p) return 0;
  if (auto* editor = dynamic_cast<TextPageEditor*>(p->textWindow)) return editor->buffer.GetTextLength();
  return p->textWindow ? static_cast<std::int64_t>(p->textWindow->GetText().size()) : 0;
}

// Returns 0 or an error code. The path is stored first and stays set even when loading fails,
// while the page's previous text is replaced only at the very end.
int CTxtDoc::LoadStoredText(const std::string& path, unsigned openFlags) {
  pathName = path;
  if (const int code = RegularFileError(path)) return code;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return kFileErrorBase + errno;
  std::string bytes;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  // fread returns 0 both at the end of the file and on an error, so only ferror tells a complete
  // read from a broken one.
  const bool failed = std::ferror(file) != 0;
  if (failed) {
    // Saved before fclose, which may change errno. EIO stands in for a zero, so the result always
    // carries an error number.
    const int error = errno;
    std::fclose(file);
    return kFileErrorBase + (error ? error : EIO);
  }
  if (HasProtectedHeader(bytes)) {
    // The read loop left the position at the end of the file; the cipher is handed the file from
    // its start.
    std::rewind(file);
    std::int64_t length = static_cast<std::int64_t>(bytes.size());
    std::string used;
    const int code = Services::Cipher().Decrypt(file, password.empty() ? nullptr : password.c_str(), used,
                                                bytes.data(), length);
    if (code != 0) {
      std::fclose(file);
      return code;
    }
    // Deciphering works in place: the plain text never outgrows the file.
    bytes.resize(static_cast<std::size_t>(
        std::clamp<std::int64_t>(length, 0, static_cast<std::int64_t>(bytes.size()))));
    // Kept so that a later load of this document tries the password that worked.
    password = used;
  }
  std::fclose(file);
  // Expanded in place: lone carriage returns and line feeds become the
  // CR LF the stored texts use.
  if (!(openFlags & kOpenTextNoExpand)) ToCrLfInPlace(bytes);
  CThread* context = GetDocThread(this);
  CircuitPage* page = context ? context->GetPage(0, 0) : nullptr;
  if (!page) return kErrOutOfMemory;
  char* stored = str_dup(bytes.c_str());
  if (!stored) return kErrOutOfMemory;
  // Freed only once the new copy exists, so running out of memory leaves the old text in place.
  // Text the page doesn't own is left alone.
  if (page->ownsData) str_free(&page->pageData);
  page->pageData = stored;
  page->ownsData = 1;
  return 0;
}

// The pointer still belongs to the page and may not be used after the next LoadStoredText. Null
// when there is no page.
const char* CTxtDoc::StoredText() const {
  CThread* context = GetDocThread(const_cast<CTxtDoc*>(this));
  CircuitPage* page = context ? context->GetPage(0, 0) : nullptr;
  return page ? page->pageData : nullptr;
}

void CTxtDoc::SetWritable(bool canWrite) {
  // Editors also read this flag through the link's Writable, so it is set together with the
  // read-only state of the windows.
  writable = canWrite ? 1 : 0;
  ForEachTextPage(*this, [&](CircuitPage& page) {
    if (page.textWindow) page.textWindow->SetReadOnly(!canWrite);
  });
}

}  // namespace orvx
