/*
 * Turns a file name into a text document, with a window or without one. OpenTextDocument first
 * asks the general opener for a document that is already open; otherwise it creates one, reads the
 * file and then either completes the document or takes it down again. Windowed documents are read
 * by ReadIntoWindow, windowless ones by their own LoadStoredText. One result code runs through all
 * steps: 0 lets the next step go on, and anything else leads to the report at the end.
 */
#include "schematic/textwindow/open_text_document.h"

#include <new>

#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/context/thread.h"
#include "engine/gen/regenerate_sections.h"
#include "schematic/ctwindow/txtedit/text_document_file.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/io_document.h"

namespace orvx {
namespace {

// The windowed read: the file into the Text page's editor with its trailer,
// then the definitions of every section read again.
int ReadIntoWindow(CTxtDoc& doc, const std::string& path) {
  CThread* context = GetDocThread(&doc);
  CircuitPage* page = context ? context->GetPage(0, 0) : nullptr;
  if (!page || !page->textWindow) return kErrOutOfMemory;
  if (const int code = RegularFileError(path)) return code;
  TextDisplaySettings settings = DefaultTextPageSettings();
  TextLoadTarget target;
  target.settings = &settings;
  int code;
  // A page with our own editor is filled directly through its buffer. Any other text window gets
  // the text from a scratch editor, and only after a successful read, so a failed one leaves its
  // text as it was.
  if (auto* editor = dynamic_cast<TextPageEditor*>(page->textWindow)) {
    code = ReloadText(path, &doc, editor->buffer, target, nullptr);
  } else {
    TextPageEditor scratch;
    code = ReloadText(path, &doc, scratch.buffer, target, nullptr);
    if (code == 0) page->textWindow->SetText(scratch.GetText());
  }
  if (code != 0) return code;
  doc.trailerFlag = target.trailerFlag ? 1 : 0;
  // Fonts and colours are taken over only when the file had a trailer; otherwise the page keeps
  // its own.
  if (target.trailerFlag) {
    page->display.textFont = settings.textFont;
    page->display.background = settings.background;
    page->display.disabledText = settings.disabled;
    page->display.commentColor = settings.comment;
    page->display.keywordColor = settings.keyword;
    page->display.encryptedColor = settings.encrypted;
    page->display.searchColor = settings.search;
    page->display.errorColor = settings.error;
  }
  // Must follow the load, since the definitions are read from the text just put in place.
  RegenerateSections(*context, -1, 1, 0);
  doc.RefreshTextPanes(-1);
  return 0;
}

}  // namespace

CTxtDoc* OpenTextDocument(const char* fileName, unsigned flags, int* result, CCTDoc* owner) {
  int code = 0;
  std::string path;
  CDoc* found =
      OpenIODocument(path, fileName, flags, kKindSpiceText, &code, owner ? GetDocThread(owner) : nullptr);
  if (found) {
    if (result) *result = 0;
    return dynamic_cast<CTxtDoc*>(found);
  }
  CTxtDoc* doc = nullptr;
  const bool windowless = (flags & kOpenTextWindowless) != 0;
  if (code == 0) {
    if (!windowless) {
      doc = dynamic_cast<CTxtDoc*>(CreateDocumentOfType(kKindSpiceText, path.c_str()));
    } else {
      // The non-throwing form turns lack of memory into a null pointer, which becomes a result
      // code below.
      doc = new (std::nothrow) CTxtDoc();
      if (doc && !doc->OnNewDocument()) {
        delete doc;
        doc = nullptr;
      }
      if (doc) {
        doc->pathName = path;
        doc->ownerDocument = owner;
      }
    }
    if (!doc) code = kErrOutOfMemory;
  }
  if (doc) {
    doc->pathName = path;
    code = windowless ? doc->LoadStoredText(path, flags) : ReadIntoWindow(*doc, path);
    if (code == 0) {
      doc->beingOpened = 0;
      if (!(flags & (kOpenTextWindowless | kOpenNoRecent | kOpenAsGiven)))
        IODocumentHost().AddRecentFile(path);
      if (windowless) doc->flags |= kDocWindowlessText;
      doc->SetWritable(IsFileWritable(path.c_str()) != 0);
      for (std::int32_t& stale : doc->stateFilesStale) stale = 0;
      // Cleared after the load, so that a mark set while reading does not make a fresh document
      // look edited.
      doc->modified = false;
      if (flags & (kOpenTextShowFrame | kOpenTextShowFrame2)) IODocumentHost().ShowAndActivate(doc);
      if (!windowless) doc->tool = kCmdSelect;
    } else {
      doc->modified = false;
      // The frame goes first and keeps the document, which is then taken off its list and deleted
      // last, because both earlier steps still use it.
      if (doc->view) Services::Windows().CloseFrameKeepDocument(doc->view);
      if (doc->homeList) DocListRemove(doc->homeList, doc);
      CloseAndDeleteDocument(doc);
      doc = nullptr;
      IODocumentHost().RedrawMainWindow();
    }
  }
  // A code that was already shown is not shown twice. After the report the code changes to
  // kErrAlreadyReported, so a caller can tell that the user has been told; with kOpenQuiet it gets
  // the original code.
  if (!doc && code != 0 && code != kErrAlreadyReported && !(flags & kOpenQuiet)) {
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), code, fileName ? fileName : "");
    code = kErrAlreadyReported;
  }
  if (result) *result = doc ? 0 : code;
  return doc;
}

CMDIView* OpenTextWindow(const char* fileName) {
  CDoc* doc = CreateDocumentOfType(kKindSpiceText, fileName);
  return doc ? doc->view : nullptr;
}

void InstallTextDocumentTemplate() {
  SetDocumentTemplate(kKindSpiceText, []() -> CDoc* { return new (std::nothrow) CTxtDoc(); });
}

CTxtDoc* ReopenTextDocument(CTxtDoc* document) {
  if (!document) return nullptr;
  // Copied because the document is destroyed before its path is used. The caller's pointer is
  // invalid from then on, even when null is returned.
  const std::string path = document->pathName;
  document->modified = false;
  if (document->view) Services::Windows().CloseFrameKeepDocument(document->view);
  if (document->homeList) DocListRemove(document->homeList, document);
  CloseAndDeleteDocument(document);
  int code = 0;
  constexpr unsigned kReopenFlags = kOpenTextShowFrame;
  // The code is not passed on; as kOpenQuiet is not set, the opener itself reports a failure.
  return OpenTextDocument(path.c_str(), kReopenFlags, &code, nullptr);
}

}  // namespace orvx
