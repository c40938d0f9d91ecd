/*
 * Makes a performance-plot document from its registered template and links it to the given plot;
 * without a plot it is returned unlinked.
 */
#include "schematic/textwindow/performance_document.h"

#include "engine/analysis/documents/distortion_block.h"
#include "engine/context/documents.h"
#include "shell/documents/document_factory.h"

namespace orvx {

CANDoc* CreatePerformanceDocument(CG2DDoc* plot) {
  CDoc* made = NewDocumentOfKind(kKindPerformance);
  auto* doc = dynamic_cast<CANDoc*>(made);
  if (!doc) {
    CloseAndDeleteDocument(made);
    return nullptr;
  }
  if (!plot) return doc;
  doc->parentPlot = plot;
  doc->analysisKind = plot->analysisKind;
  doc->ownerDoc = plot->ownerDoc;
  // The circuit must be copied first, as it supplies the number.
  if (doc->ownerDoc) doc->windowNumber = doc->ownerDoc->NextFreeAnalysisNumber();
  if (auto* distortion = dynamic_cast<DistortionSettings*>(doc)) InitDistortionBlock(*distortion, doc->analysisKind);
  return doc;
}

}  // namespace orvx
