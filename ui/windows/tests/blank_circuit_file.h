// A blank circuit written to a file (kept apart: the circuit file's open
// flags and the file documents' share names).
#pragma once

#include <string>

namespace orvx::testing {

// 0, or the writer's code.
int WriteBlankCircuitFile(const std::string& path);

}  // namespace orvx::testing
