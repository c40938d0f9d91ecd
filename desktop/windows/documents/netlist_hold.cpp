// The context's headers come before any Qt header (Qt's keyword macros).
// clang-format off
#include "desktop/windows/documents/netlist_hold.h"

#include "engine/context/thread.h"
// clang-format on

#include <QApplication>
#include <QPointer>
#include <algorithm>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/gen/generate.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/documents/top_circuit_document.h"

namespace orvx {

namespace {

QPointer<CMainFrame> g_frame;

bool InDynamicMode() {
  const int mode = CurrentAnalysis().dynamicMode;
  return mode == kAnalysisDynamicAC || mode == kAnalysisDynamicDC;
}

CThread* TopContext() {
  CCTDoc* document = TopCircuitRunDocument();
  return document ? GetDocThread(document) : nullptr;
}

// A dynamic mode keeps no analysis between its recomputes: the hold's first
// taker makes the live analysis current unless a run already did.
int RunLiveAnalysis(CThread& context) {
  if (CurrentAnalysis().plotDocument || !context.ownerDocument) return 0;
  const bool ac = CurrentAnalysis().dynamicMode == kAnalysisDynamicAC;
  return context.ownerDocument->RunAnalysis(ac ? kAnalysisAC : kAnalysisTransient);
}

void CloseHeldAnalysis(CThread& context) {
  CCTDoc* document = context.ownerDocument;
  if (!document) return;
  document->closeallanalysisports(1);
  ClearAnalysisTarget();
  // The run borrowed the schematic's lists; the schematic has them back
  // before anything edits it again.
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(document)) run->ForgetBorrowedLists();
}

// The schematic window whose run document the context is, as an edit of it
// would be handled (a dynamic mode recomputes and shows its values).
void CircuitEdited(CThread& context) {
  if (!g_frame) return;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* view = dynamic_cast<CCirHostView*>(widget);
        view && view->CircuitDocument() &&
        ExistingSchematicRunDocument(*view->CircuitDocument()) == context.ownerDocument) {
      g_frame->OnCircuitEdited(view, 0);
      return;
    }
}

}  // namespace

void InstallNetlistHold(CMainFrame& frame) {
  g_frame = &frame;
  TopDocumentHooks hooks;
  hooks.topDocument = TopContext;
  hooks.runOnDemand = InDynamicMode;
  hooks.analysisTargetSet = [] { return CurrentAnalysis().circuitDocument != nullptr; };
  hooks.runAnalysis = RunLiveAnalysis;
  hooks.firstVisibleSection = [](CThread& context) { return std::max(0, context.FindFirstVisibleSection()); };
  hooks.targetHasPlot = [](CThread&) { return CurrentAnalysis().plotDocument != nullptr; };
  hooks.closeAnalysisWindows = CloseHeldAnalysis;
  hooks.circuitEdited = CircuitEdited;
  SetTopDocumentHooks(hooks);
}

void UninstallNetlistHold() {
  g_frame = nullptr;
  SetTopDocumentHooks({});
}

}  // namespace orvx
