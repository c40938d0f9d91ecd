// Any bytes as a circuit file: the reader must end with a result code,
// never crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CCirDoc* document = NewCircuitDocument();
  if (!document) return 0;
  // Every analysis window and a tool bar, so the settings sections are read
  // rather than skipped.
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) document->EnsureAnalysis(kind);
  document->fileSettings.layout.tools.entries = {{17210, 0}, {17211, 1}};
  LoadCircuitDocumentFromText(document, "fuzz.cir", text, kOpenQuiet | kOpenHidden);
  delete document;
  return 0;
}
