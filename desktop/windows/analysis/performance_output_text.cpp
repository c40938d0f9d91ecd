// The text window of a performance plot's numeric output and its link to
// the plot (document_window_service.h).
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/performance/performance_doc.h"
#include "schematic/ctwindow/text_document.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx {

void OpenPerformanceOutputText(CPDDoc& document, const std::string& path, int context, unsigned flags) {
  Services::DocumentFiles().OpenDocumentByPath(path, 0x10);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    auto* text = dynamic_cast<CTxtDoc*>(doc);
    if (!text || doc->pathName != path) continue;
    // The window hands its look back to this plot when it closes; the text
    // is plain.
    text->flags |= static_cast<int>(flags);
    text->analysisDocument = &document;
    if (CThread* c = GetDocThread(text)) c->spiceDialect = context;
    return;
  }
}

void ForgetPerformanceDocument(CPDDoc& document) {
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (auto* text = dynamic_cast<CTxtDoc*>(doc); text && text->analysisDocument == &document)
      text->analysisDocument = nullptr;
}

}  // namespace orvx
