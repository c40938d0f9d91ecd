// The context's header comes before any window header: its members are
// named like a keyword of the window framework.
#include "engine/context/thread.h"
#include "schematic/ctwindow/text_document.h"
#include "desktop/windows/documents/text_sheet_target.h"

namespace orvx {

CirSheetText TextSheetTarget(CTxtDoc* document) {
  CirSheetText text;
  CThread* context = document ? GetDocThread(document) : nullptr;
  if (!context) return text;
  text.circuit = context;
  text.path = document->pathName;
  text.dialect = &context->spiceDialect;
  text.info = &document->infoPageFlags;
  text.saveOptions = &document->trailerFlag;
  text.markChanged = [document] { document->SetChanged(); };
  return text;
}

}  // namespace orvx
