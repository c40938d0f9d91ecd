// What the stability analysis keeps in a circuit document about its
// loop-gain probe: the scoped name of the probe that injects and the
// method ("Middlebrook" or "Tian"). The document layer provides them; a
// document without stability settings has no probe.
#pragma once

#include <functional>
#include <string>

namespace orvx {

class CThread;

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

}  // namespace orvx
