// Any bytes as a circuit file of the old token layout (4.0 and 5.00 to
// 5.03), as a protected circuit file, and as a SPICE text with protected
// blocks: every reader must end with a result code, never crash, hang or
// allocate without bound. What the old reader accepted is written again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "circuit/component_library.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/old_circuit_format.h"
#include "circuit/file/password_protection.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  // A few component kinds, so the 4.0 conversions meet parts with values,
  // models, macro calls, subcircuits, blank texts, couplings and wire parts.
  static const bool library = [] {
    ComponentLibrary* kinds = GetComponentLibrary(AddComponentLibrary("fuzz.cmp"));
    for (auto [name, type] : {std::pair{"Resistor", 2},
                              {"Diode", 5},
                              {"Macro", 22},
                              {"Blank", 47},
                              {"Subckt", 49},
                              {"GIofV", 50},
                              {"K", 123},
                              {"Wire Part", 14}}) {
      ComponentDef* def = kinds ? kinds->AddDef() : nullptr;
      if (!def) break;
      def->name = name;
      def->type = type;
      if (type == 14) {
        def->pins.resize(2);
        def->pins[1].x = 4;
      }
    }
    return kinds != nullptr;
  }();
  (void)library;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as they stand (the seeds carry their own header), and behind
  // each header of the layout so that mutations reach the later blocks.
  static const char* const kHeaders[] = {"", "4.00\r\nOrvane IV\r\nQuorbel\r\n",
                                         "5.00\r\nOrvane V\r\nQuorbel\r\n",
                                         "5.03\r\nOrvane V\r\nQuorbel\r\n"};
  // The analysis windows' plot documents, so the limits, curve rows and
  // stepping of the old layout are taken into them and written back.
  std::unique_ptr<CAnalysisLimitsDoc> limits[kAnalysisKindCount];
  RegisterLimitsSections();
  SetLimitsDocResolver([&limits](CCirDoc*, int kind) -> CAnalysisLimitsDoc* {
    return kind >= 0 && kind < kAnalysisKindCount ? limits[kind].get() : nullptr;
  });
  for (const char* header : kHeaders) {
    for (int kind = 0; kind < kAnalysisKindCount; ++kind)
      limits[kind] = std::make_unique<CAnalysisLimitsDoc>(kind);
    CCirDoc* document = NewCircuitDocument();
    if (!document) break;
    const int rc = LoadCircuitDocumentFromText(document, "fuzz.cir", header + bytes,
                                               kOpenQuiet | kOpenHidden | kOpenNoMacroConversion);
    if (rc == 0) {
      std::string written;
      WriteOldCircuitText(document, &written);
    }
    delete document;
  }
  SetLimitsDocResolver(nullptr);
  // A protected file's body and the blocks of a text, read the way the
  // netlist reader does (no password).
  std::string plain;
  bool accepted = false;
  DecipherFileBuffer(bytes, nullptr, nullptr, &plain, &accepted);
  HasEncipheredSubcircuitBlock(bytes);
  DecryptMarkedBlocks(bytes, nullptr, &plain);
  DecipherTextBlock(bytes, nullptr, &plain);
  return 0;
}
