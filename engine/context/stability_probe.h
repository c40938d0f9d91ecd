// What the stability analysis keeps in a circuit document about its
// loop-gain probe: the scoped name of the probe that injects and the
// method ("Middlebrook" or "Tian"). The document layer provides them; a
// document without stability settings has no probe. Also the loop-gain
// state every simulation context carries.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/math/complex_value.h"

namespace orvx {

class CThread;
class CRPNHeader;
class CLoopGainProbeRecord;

struct StabilityProbeSettings {
  std::string probeName;  // scoped part name, compared without regard to case
  std::string method;
};

inline constexpr const char* kProbeMethodMiddlebrook = "Middlebrook";
inline constexpr const char* kProbeMethodTian = "Tian";

// The settings of the context's circuit document; null when it has none.
using StabilitySettingsProvider = std::function<StabilityProbeSettings*(CThread&)>;
void SetStabilitySettingsProvider(StabilitySettingsProvider provider);
StabilityProbeSettings* CircuitStabilitySettings(CThread& context);

// The loop-gain state of a context. `value` is the injection mode of the
// present case (1 or 2), written by the LOOP_GAIN step record; the three
// complex values are what the variables LOOPGAIN_V_OL, LOOPGAIN_I_VINJ and
// MIDDLEBROOK read at the present point.
struct LoopGainBase {
  double value = 1.0;
  double second = 1.0;
  std::int32_t word = 0;
  std::string text;
  ComplexValue vOl{}, iVinj{};
  CLoopGainProbeRecord* probe = nullptr;  // bound by the run; owned by the probe family
  std::shared_ptr<CRPNHeader> expression;  // the compiled loop-gain expression
  ComplexValue middlebrook{};
  // The run's method: 1 "Tian", 0 Middlebrook (any other text).
  std::int32_t tian = 1;
  // The settings generation asks for (filled from the stability limits).
  StabilityProbeSettings settings;
};

}  // namespace orvx
