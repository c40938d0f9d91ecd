// Puts back what the transfer-function and operating-point tests change
// beyond their documents: the generation pass and loop note, the run
// lifecycle's hooks, the operating-point client's hooks, the current
// analysis and the main frame's run words.
#pragma once

#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/gen/generation_services.h"

namespace orvx::testing {

inline void ResetTransferFunctionPasses() {
  RegisterGenPass(GenPass::kBindTransferFunction, nullptr);
  SetTransferFunctionLoopNote(nullptr);
  LifecycleHooks() = RunLifecycleHooks{};
}

inline void ResetOperatingPointRuns() {
  OperatingPointRunHooks() = OperatingPointHooks{};
  ResetTransferFunctionPasses();
  CurrentAnalysis() = CurrentAnalysisState{};
  FrameRunState() = FrameRunWords{};
}

}  // namespace orvx::testing
