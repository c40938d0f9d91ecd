// Any bytes as a circuit file: the reader must end with a result code,
// never crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "engine/analysis/documents/op_methods_section.h"
#include "engine/context/documents.h"
#include "engine/op/op_methods.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"
#include "plots/measurements/measurements_section.h"
#include "shell/sliders/slider_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CCirDoc* document = NewCircuitDocument();
  if (!document) return 0;
  // Every analysis window with its limits and a tool bar, so the settings
  // sections (limits and plot rows included) are read rather than skipped.
  std::unique_ptr<CAnalysisLimitsDoc> limits[kAnalysisKindCount];
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    document->EnsureAnalysis(kind);
    limits[kind] = std::make_unique<CAnalysisLimitsDoc>(kind);
  }
  RegisterLimitsSections();
  SetLimitsDocResolver([&limits](CCirDoc*, int kind) -> CAnalysisLimitsDoc* {
    return kind >= 0 && kind < kAnalysisKindCount ? limits[kind].get() : nullptr;
  });
  // The eight operating-point method lists, so [OPMethods] is read too.
  OPMethodList methods[kOPMethodListCount];
  RegisterOPMethodsSection();
  SetOPMethodListsResolver([&methods](CircuitFileContext&) { return methods; });
  // The plot documents whose measurement sets the "Measurements" sections fill.
  std::unique_ptr<CG2DDoc> plots[6];
  for (int kind = 0; kind < 6; ++kind) plots[kind] = std::make_unique<CG2DDoc>(kind);
  RegisterMeasurementsSection();
  // The sliders' sections, kept as the document's data.
  RegisterSliderSection();
  SetMeasurementPlotResolver([&plots](CCirDoc*, int kind) -> CG2DDoc* {
    return kind >= 0 && kind < 6 ? plots[kind].get() : nullptr;
  });
  document->fileSettings.layout.tools.entries = {{17210, 0}, {17211, 1}};
  LoadCircuitDocumentFromText(document, "fuzz.cir", text, kOpenQuiet | kOpenHidden);
  // What was read is written again: every gate and codec of the writer runs
  // over the values the reader let through.
  std::string written;
  WriteCircuitText(document, kCircuitVersionCurrent, &written);
  SetLimitsDocResolver(nullptr);
  SetOPMethodListsResolver(nullptr);
  SetMeasurementPlotResolver(nullptr);
  delete document;
  return 0;
}
