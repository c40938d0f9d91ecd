/*
 * Finds the file document behind a view by trying the two model view types in turn, and does the
 * writing and flag setting on it. FileDocumentOf is the shared step; a view of another type, or
 * one that shows no document, gives 0 or no action.
 */
#include "desktop/windows/tools/demo_documents.h"

// The model program's headers first: they use a word the window
// toolkit's headers define.
#include "desktop/windows/tools/mdl_view.h"
#include "core/lists/doc_list.h"
#include "shell/documents/io_document.h"
#include "desktop/windows/documents/lbr_view.h"
#include "desktop/windows/documents/lbr_window.h"
#include "desktop/windows/tools/mdl_window.h"

namespace orvx {
namespace {

CIODoc* FileDocumentOf(CMDIView* view) {
  if (auto* lbr = dynamic_cast<CLBRView*>(view)) return lbr->FileDocument();
  if (auto* mdl = dynamic_cast<CMDLView*>(view)) return mdl->FileDocument();
  return nullptr;
}

}  // namespace

int ModelDocumentKind(CMDIView* view) {
  if (auto* lbr = dynamic_cast<CLBRView*>(view); lbr && lbr->FileDocument()) return kKindModelLibrary;
  if (auto* mdl = dynamic_cast<CMDLView*>(view); mdl && mdl->FileDocument()) return kKindModelProgram;
  return 0;
}

int WriteModelDocument(CMDIView* view, const std::string& path, bool* modified, bool* untitled) {
  CIODoc* doc = FileDocumentOf(view);
  if (!doc) return 0;
  *modified = doc->modified != 0;
  *untitled = doc->untitled != 0;
  // The modified flag read above is put back after the write, so whatever WriteToFile does to it,
  // a document with unsaved changes still counts as changed.
  const int code = doc->WriteToFile(path.c_str());
  doc->modified = *modified ? 1 : 0;
  return code;
}

void SetModelDocumentFlags(CMDIView* view, bool modified, bool untitled) {
  if (CIODoc* doc = FileDocumentOf(view)) {
    doc->modified = modified ? 1 : 0;
    doc->untitled = untitled ? 1 : 0;
  }
}

CMDIView* OpenModelDocument(int kind, const std::string& path) {
  if (kind == kKindModelLibrary) return OpenLibraryDocument(path);
  if (kind == kKindModelProgram) return OpenModelProgramWindow(path);
  return nullptr;
}

}  // namespace orvx
