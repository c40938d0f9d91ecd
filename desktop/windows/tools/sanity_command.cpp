#include "desktop/windows/tools/sanity_command.h"

#include "core/files/document_files.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "shell/documents/document_windows.h"
#include "shell/main_window/sanity_limits.h"

// Qt last: its keyword macros clash with member names of the engine headers.
#include <QApplication>
#include <QCursor>

namespace orvx {

int RunSanityCheckCommand() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string path = RootFolderPath(kSanityReportFile);
  int rc = 0;
  // A circuit of its own, never shown, whose context walks the libraries.
  CCTDoc* doc = NewCTDocument(kKindCircuit, &rc);
  if (doc) {
    if (CThread* context = GetDocThread(doc)) rc = RunSanityCheck(*context, path);
    delete doc;
  }
  QApplication::restoreOverrideCursor();
  if (rc) {
    ReportMessage(nullptr, 0, "E", rc, path.c_str());
    return rc;
  }
  std::string found = path;
  const int kind = FindDocumentFile(found, kLookupOpen, -1, 0);
  if (CMDIView* view = OpenDocumentOfKind(found, kind)) (void)view;
  return 0;
}

}  // namespace orvx
