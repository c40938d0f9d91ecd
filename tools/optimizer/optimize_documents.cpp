/*
 * Hangs the optimizer data on the analysis settings as an untyped shared pointer with its own
 * clone function, creates it on first request, and hands the documents of a circuit to the section
 * reader and writer.
 */
#include "tools/optimizer/optimize_documents.h"

#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"

namespace orvx {

namespace {

// Builds a new document with the copy constructor instead of sharing the pointer, so edits to the
// clone's rows leave the source alone.
std::shared_ptr<void> CloneDocument(const void* data) {
  return std::make_shared<OptimizeDocument>(*static_cast<const OptimizeDocument*>(data));
}

}  // namespace

OptimizeDocument* OptimizeDocumentOf(AnalysisSettings* settings) {
  if (!settings) return nullptr;
  AnalysisExtension& slot = settings->optimizer;
  if (!slot.data) {
    slot.data = std::make_shared<OptimizeDocument>();
    slot.clone = CloneDocument;
  }
  return static_cast<OptimizeDocument*>(slot.data.get());
}

OptimizeDocuments OptimizeDocumentsOf(CCirDoc* circuit) {
  OptimizeDocuments docs;
  if (!circuit) return docs;
  for (int i = 0; i < kOptimizeDocumentCount; ++i) docs.docs[i] = OptimizeDocumentOf(circuit->Analysis(i));
  return docs;
}

int ReadWriteOptimizeSection(CircuitFileContext& file) {
  OptimizeDocuments docs = OptimizeDocumentsOf(file.cirDoc);
  return ExchangeOptimizeSection(file, docs, file.OpenFlags());
}

void RegisterOptimizeSection() { RegisterCircuitSectionHandler(kSecOptimize, ReadWriteOptimizeSection); }

}  // namespace orvx
