// A blank circuit written to a file, and the file text of a circuit (kept
// apart: the circuit file's open flags and the file documents' share names).
#pragma once

#include <string>

namespace orvx {
class CCirDoc;
struct WindowPlacement;
}

namespace orvx::testing {

// 0, or the writer's code; with a placement, the file stores it as the
// circuit window's.
int WriteBlankCircuitFile(const std::string& path, const WindowPlacement* placement = nullptr);
// The file the circuit would be saved as (current version); 0 or the code.
int WriteCurrentCircuitText(CCirDoc* document, std::string* text);

}  // namespace orvx::testing
