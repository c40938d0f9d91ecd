/*
 * Writes a new, empty circuit document to a file, or an existing document to a string; both pass
 * on the writer's result code.
 */
#include "desktop/windows/tests/blank_circuit_file.h"

#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"

namespace orvx::testing {

int WriteBlankCircuitFile(const std::string& path, const WindowPlacement* placement) {
  std::unique_ptr<CCirDoc> blank(NewCircuitDocument());
  // With no placement given, the new document's own stays.
  if (placement) blank->fileSettings.circuitPlacement = *placement;
  return WriteCircuitFile(blank.get(), path.c_str(), blank->fileVersion, 0);
}

int WriteCurrentCircuitText(CCirDoc* document, std::string* text) {
  return WriteCircuitText(document, kCircuitVersionCurrent, text);
}

}  // namespace orvx::testing
