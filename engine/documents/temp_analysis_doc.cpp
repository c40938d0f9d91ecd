#include "engine/documents/temp_analysis_doc.h"

#include <filesystem>
#include <string>

#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "engine/analysis/ac/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/documents/run_lifecycle.h"
#include "engine/gen/generate.h"

namespace orvx {

namespace {

TempAnalysisMakers g_makers;

void CloseDocument(CDoc* document) {
  if (!document) return;
  document->OnCloseDocument();
  delete document;
}

}  // namespace

TempAnalysisMakers& TempAnalysisDocumentMakers() { return g_makers; }

int MakeTempAnalysisDoc(CCTDoc* circuit, int analysis, CCTDoc** tempDoc) {
  *tempDoc = nullptr;
  CThread* source = GetDocThread(circuit);
  if (!source || analysis < 0 || analysis >= 8) return kErrInvalidArgument;
  CCTDoc* temp = g_makers.circuit ? g_makers.circuit(circuit->kind) : NewCTDocument(circuit->kind);
  CThread* context = GetDocThread(temp);
  if (!context) {
    CloseDocument(temp);
    return kErrOutOfMemory;
  }
  temp->pathName = std::filesystem::path(circuit->pathName).replace_extension("tmp").string();
  // Closing the copy leaves the messages about the circuit where they are.
  temp->flags |= kDocKeepErrorBar;
  CG2DDoc* plot = g_makers.plot ? g_makers.plot(analysis) : CG2DDoc::CreateForAnalysis(analysis, 0);
  if (!plot) {
    CloseDocument(temp);
    return kErrOutOfMemory;
  }
  temp->analysisDocs[analysis] = plot;
  temp->currentAnalysisDoc = plot;
  plot->ownerDoc = temp;
  plot->windowNumber = temp->NextFreeAnalysisNumber();
  // A side run: no file of its own, nothing listed for the user.
  plot->numericOut.settings.write = 0;
  context->ownerDocument = temp;
  context->runPlotDocument = plot;
  context->SetFileNameIndex(temp->pathName.c_str());
  if (const int code = context->CopyCircuitFrom(*source)) {
    CloseDocument(temp);
    return code;
  }
  // The copy keeps the circuit's run options (integration, tolerances).
  context->options = source->options;
  DocListAdd(&GetOpenDocumentList(), temp);
  temp->flags |= kDocTemporaryAnalysis;
  *tempDoc = temp;
  return 0;
}

void FreeTempAnalysisDoc(CCTDoc* circuit, CCTDoc* tempDoc, CThread* tempContext) {
  if (tempDoc) {
    tempDoc->view = nullptr;
    if (tempDoc->homeList) DocListRemove(tempDoc->homeList, tempDoc);
  }
  if (!tempContext) tempContext = GetDocThread(tempDoc);
  if (tempContext) {
    FreeACSystem(*tempContext);
    FreeGeneratedCircuit(*tempContext);
    if (tempContext->runExpression) tempContext->runExpression->Clear();
  }
  ClearAnalysisTarget();
  CloseDocument(tempDoc);
  if (!circuit) return;
  // The circuit's own run goes on: it, its section and its plot document
  // are current again, with that document's analysis kind.
  circuit->SetCurrentAnalysisDoc(circuit->sectionToGenerate);
  CG2DDoc* plot = circuit->currentAnalysisDoc;
  if (CThread* zero = GetDocThread(circuit)) zero->runPlotDocument = plot;
  SetRunDocument(plot);
  if (plot) {
    CurrentAnalysisState& state = CurrentAnalysis();
    state.currentKind = state.shownKind = plot->analysisKind;
    state.analysisValue = plot->analysisKind;
  }
}

}  // namespace orvx
