/*
 * Creates documents from registered makers and joins them to their owners, plots and windows.
 * CreateDocumentOfType makes the document, sets its owner, adds plots for circuit kinds and then
 * opens the frame, undoing the earlier steps if a later one fails. The makers are shared state for
 * the whole program, so they must be registered before a kind can be created.
 */
#include "shell/documents/document_factory.h"

#include <new>

#include "core/services/services.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"

namespace orvx {

namespace {

// Indexed by the kind itself; setting and creating both pass IsTemplateKind before they index.
DocumentMaker g_templates[kKindFFT + 1];

PlotDocumentMaker DefaultPlotMaker() {
  return [](int type, int flags) { return CG2DDoc::CreateForAnalysis(type, flags); };
}
PlotDocumentMaker g_plotTemplate = DefaultPlotMaker();

// The gaps are deliberate cases here: 5, 8, 9 and 10 are refused like any unlisted kind.
bool IsTemplateKind(int kind) {
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 11:
    case 12:
    case 13:
      return true;
    default:
      return false;
  }
}

// The template's new-document step: a fresh document whose framework step
// succeeded.
CDoc* NewFromTemplate(int kind) {
  if (!IsTemplateKind(kind) || !g_templates[kind]) return nullptr;
  CDoc* doc = g_templates[kind]();
  // A document whose first step fails is deleted directly, without OnCloseDocument.
  if (doc && !doc->OnNewDocument()) {
    delete doc;
    doc = nullptr;
  }
  return doc;
}

}  // namespace

void SetDocumentTemplate(int kind, DocumentMaker maker) {
  // Other kinds are ignored silently. An empty maker disables its kind, since NewFromTemplate then
  // returns null.
  if (IsTemplateKind(kind)) g_templates[kind] = std::move(maker);
}

void SetPlotDocumentTemplate(PlotDocumentMaker maker) {
  // An empty maker restores the default instead of disabling plots.
  g_plotTemplate = maker ? std::move(maker) : DefaultPlotMaker();
}

void ClearDocumentTemplates() {
  for (DocumentMaker& maker : g_templates) maker = nullptr;
  g_plotTemplate = DefaultPlotMaker();
}

void CloseAndDeleteDocument(CDoc* document) {
  if (!document) return;
  // Closing comes first because it needs the live object. Callers must drop their pointer
  // afterwards.
  document->OnCloseDocument();
  delete document;
}

CMDIView* CreateFrameAndView(CDoc* document, const char* path) {
  if (!document) return nullptr;
  CMDIView* view = Services::Windows().CreateFrameWindow(document, path);
  // Nothing in the document has been changed yet, and it still belongs to the caller.
  if (!view) return nullptr;
  if (!document->homeList) DocListAdd(&GetOpenDocumentList(), document);
  document->view = view;
  // Points into the document itself, so it is valid only as long as the document lives.
  document->activeViewSlot = &document->view;
  // A null path leaves the title alone; an empty one sets an empty title without passing it to the
  // window.
  if (path) {
    document->SetTitle(path);
    // The window shows the title the full-path preference gives.
    if (*path) Services::Windows().SetViewTitle(view, document->title);
  }
  return view;
}

bool CreatePlotDocuments(CDoc* circuitDoc, int flags) {
  auto* circuit = dynamic_cast<CCTDoc*>(circuitDoc);
  // A maker for a circuit or SPICE text kind must therefore return a CCTDoc, or the creation
  // fails.
  if (!circuit) return false;
  for (int type = 0; type < 8; ++type) {
    CG2DDoc* plot = g_plotTemplate ? g_plotTemplate(type, flags) : nullptr;
    circuit->analysisDocs[type] = plot;
    if (!plot) {
      // All eight plots or none: if type 3 fails, plots 0 to 2 are closed and their slots cleared,
      // and slot 3 already holds null.
      for (int made = 0; made < type; ++made) {
        CloseAndDeleteDocument(circuit->analysisDocs[made]);
        circuit->analysisDocs[made] = nullptr;
      }
      return false;
    }
    plot->ownerDoc = circuit;
    plot->windowNumber = circuit->NextFreeAnalysisNumber();
  }
  return true;
}

CDoc* CreateDocumentOfType(int kind, const char* path) {
  CDoc* doc = NewFromTemplate(kind);
  if (!doc) return nullptr;
  // The current circuit is looked up before the new document gets its frame.
  if (CCTDoc* current = GetCurrentCircuitDocument(); current && (doc->flags & kDocSelectableObjects))
    if (auto* analysis = dynamic_cast<CANDoc*>(doc)) analysis->ownerDoc = current;
  if ((kind == kKindCircuit || kind == kKindSpiceText) && !CreatePlotDocuments(doc, 0)) {
    CloseAndDeleteDocument(doc);
    return nullptr;
  }
  if (!CreateFrameAndView(doc, path)) {
    if (auto* circuit = dynamic_cast<CCTDoc*>(doc))
      for (CG2DDoc*& plot : circuit->analysisDocs) {
        // The plots go before their circuit, and each slot is cleared so the circuit holds no
        // dangling pointer while it closes.
        CloseAndDeleteDocument(plot);
        plot = nullptr;
      }
    CloseAndDeleteDocument(doc);
    return nullptr;
  }
  return doc;
}

CDoc* CreateAnalysisChildDocument(CANDoc* parent, int kind, const char* path) {
  CDoc* doc = CreateDocumentOfType(kind, path);
  auto* child = dynamic_cast<CANDoc*>(doc);
  // Also covers a failed creation, where doc is null. Without a parent the document is returned
  // unlinked.
  if (!child || !parent) return doc;
  child->analysisKind = parent->analysisKind;
  child->parentPlot = parent;
  // Replaces the owner CreateDocumentOfType took from the current circuit, so the child follows
  // its parent even when another circuit is current.
  child->ownerDoc = parent->ownerDoc;
  // Zero means not numbered yet. The number comes from the new owner, so this must follow the
  // assignment above.
  if (child->windowNumber == 0 && child->ownerDoc)
    child->windowNumber = child->ownerDoc->NextFreeAnalysisNumber();
  if (child->ownerDoc) child->ownerDoc->AddResultDocument(child);
  return doc;
}

// Gives a bare document with no plots, frame or entry in the open list; the caller owns it.
CDoc* NewDocumentOfKind(int kind) { return NewFromTemplate(kind); }

CDoc* NewDocumentOfType3() { return NewFromTemplate(kKindModelLibrary); }

}  // namespace orvx
