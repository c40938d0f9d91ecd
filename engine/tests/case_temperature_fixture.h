// A device preparation for run tests on the solve tests' stand-in circuits:
// the model check is counted, and the temperature update makes the first
// resistor grow 1 % per degree above 27 and keeps the temperatures it saw.
#pragma once

#include <vector>

#include "engine/context/device_preparation.h"
#include "engine/context/thread.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {

inline std::vector<double> g_caseTemperatures;
inline int g_modelChecks = 0;

inline int CountModelCheck(PreparationContext, double) {
  ++g_modelChecks;
  return 0;
}

inline int ScaleFirstResistor(PreparationContext c, double* T) {
  g_caseTemperatures.push_back(*T);
  auto* r = static_cast<TestConductance*>(c.load.families[kFamResistor].First());
  r->value = r->nominalValue * (1 + 0.01 * (*T - 27));
  return 0;
}

// Registers the preparation with empty records (the fixture's tear-down
// registers the empty one again).
inline void UseCaseTemperatureFixture() {
  g_caseTemperatures.clear();
  g_modelChecks = 0;
  RegisterDevicePreparation({CountModelCheck, ScaleFirstResistor});
}

}  // namespace orvx::testing
