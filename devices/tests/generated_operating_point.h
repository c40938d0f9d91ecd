// Solving the operating point of a circuit made by generation, for the
// tests that generate drawn schematics.
#pragma once

#include "devices/sources/independent_sources.h"
#include "engine/context/thread.h"

namespace orvx::testing {

// The operating point of a generated circuit: the DC system set up, the
// sources at full value, then the Newton iterations. 0 or the failing code.
inline int SolveGeneratedOperatingPoint(CThread& c) {
  c.operatingPoint = 1;
  c.analysisMode = kModeDc;
  c.dcForm = 1;
  if (const int code = c.SetUp(1, &c.dcMatrix[0], &c.elementHandles)) return code;
  c.sourceFactor = 1;
  if (const int code = UpdateSourceValues(c, false)) return code;
  c.initMode = kInitFloat;
  return c.iter8(100, 0);
}

}  // namespace orvx::testing
