// The context's headers come before any Qt header (Qt's keyword macros).
#include "desktop/windows/documents/top_circuit_document.h"

#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "engine/analysis/transfer_function.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/mdi_view.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx {

CCTDoc* TopCircuitRunDocument() {
  CMDIView* view = GetTopDocView();
  // A circuit view answers with its run document, which may differ from what Document() returns,
  // so this test has to come before the general path below.
  if (auto* host = dynamic_cast<CCirHostView*>(view)) return host->RunDocument();
  CDoc* doc = view ? view->Document() : nullptr;
  if (!doc) return nullptr;
  // An owned document stands for its owner's context, so that context's document is the answer.
  // Only an ownerless one is cast, which gives null when it is not a CCTDoc.
  if (doc->owner) return ContextDocument(*doc->owner);
  return dynamic_cast<CCTDoc*>(doc);
}

int RunDocumentComponentCount(CCTDoc& document) {
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(&document)) {
    int count = 0;
    // Items of other kinds share this list, so its length is not the count.
    for (CNode* n = run->Schematic().circuit.items.head; n; n = n->next)
      if (static_cast<DrawingItem*>(n)->kind == kItemComponent) ++count;
    return count;
  }
  CThread* context = GetDocThread(&document);
  return context ? CircuitComponentCount(*context) : 0;
}

}  // namespace orvx
