#include "engine/analysis/documents/temp_analysis_doc.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"

namespace orvx {

namespace {

TempAnalysisMakers g_makers;

// A new file of a unique name in the system's temporary folder, for a
// program without a temporary folder of its own.
bool SystemTempFile(std::string& path) {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "orvx_side_run_XXXXXX").string();
  if (error) return false;
  const int file = mkstemp(pattern.data());
  if (file < 0) return false;
  close(file);
  path = pattern;
  return true;
}

void CloseDocument(CDoc* document) {
  if (!document) return;
  document->OnCloseDocument();
  delete document;
}

}  // namespace

TempAnalysisMakers& TempAnalysisDocumentMakers() { return g_makers; }

bool CanMakeTempAnalysisDoc(const CCTDoc* circuit) {
  CThread* zero = GetDocThread(const_cast<CCTDoc*>(circuit));
  if (!zero) return false;
  if (g_makers.copies && g_makers.copy && g_makers.copies(*circuit)) return true;
  return zero->documentKind == kDocSpiceText;
}

int MakeTempAnalysisDoc(CCTDoc* circuit, int analysis, CCTDoc** tempDoc) {
  *tempDoc = nullptr;
  CThread* source = GetDocThread(circuit);
  if (!source || analysis < 0 || analysis >= kAnalysisKindCount) return kErrInvalidArgument;
  const bool copied = g_makers.copies && g_makers.copy && g_makers.copies(*circuit);
  int made = 0;
  CCTDoc* temp = copied            ? g_makers.copy(*circuit, &made)
                 : g_makers.circuit ? g_makers.circuit(circuit->kind)
                                    : NewCTDocument(circuit->kind);
  CThread* context = GetDocThread(temp);
  if (!context) {
    CloseDocument(temp);
    return made ? made : kErrOutOfMemory;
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
  // A side run writes nothing for the user, and the numeric output file
  // every run opens is one of its own in the temporary folder: never the
  // circuit's file of that analysis.
  plot->numericOut.settings.write = 0;
  std::string output;
  if (CreateUniqueTempFile("side_run_", ".out", output) != 0 && !SystemTempFile(output)) {
    CloseDocument(plot);
    temp->analysisDocs[analysis] = nullptr;
    CloseDocument(temp);
    return kErrOutOfMemory;
  }
  plot->numericOut.settings.fileName = output;
  plot->numericOut.settings.fileNameFromUser = 1;
  context->ownerDocument = temp;
  context->runPlotDocument = plot;
  context->SetFileNameIndex(temp->pathName.c_str());
  if (const int code = copied ? 0 : context->CopyCircuitFrom(*source)) {
    CloseDocument(temp);
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    return code;
  }
  context->circuitCopy = 1;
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
  std::string output;
  if (tempDoc && tempDoc->currentAnalysisDoc) output = tempDoc->currentAnalysisDoc->numericOut.settings.fileName;
  ClearAnalysisTarget();
  // The circuit's own run goes on: it, its section and its plot document
  // are current again, with that document's analysis kind (before the copy
  // closes, so its close finds no analysis of its own to end).
  if (circuit) circuit->SetCurrentAnalysisDoc(circuit->sectionToGenerate);
  CloseDocument(tempDoc);
  if (!output.empty()) {
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
  }
  if (!circuit) return;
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
