/*
 * Holds one program-wide callback, which the setter replaces and each lookup calls with its
 * context.
 */
#include "engine/context/stability_probe.h"

#include <utility>

namespace orvx {
namespace {

StabilitySettingsProvider& Provider() {
  static StabilitySettingsProvider provider;
  return provider;
}

}  // namespace

void SetStabilitySettingsProvider(StabilitySettingsProvider provider) { Provider() = std::move(provider); }

StabilityProbeSettings* CircuitStabilitySettings(CThread& context) {
  // Calling an empty std::function throws, so without a provider the result is null.
  return Provider() ? Provider()(context) : nullptr;
}

}  // namespace orvx
