#include "engine/gen/stepped_values.h"

#include <utility>

namespace orvx {
namespace {

SteppedValueServices& Services() {
  static SteppedValueServices services;
  return services;
}

}  // namespace

void SetSteppedValueServices(SteppedValueServices services) { Services() = std::move(services); }

bool SteppedRunInProgress(const CThread& context) {
  return Services().runInProgress && Services().runInProgress(context);
}

bool VariationModeActive(const CThread& context) {
  return Services().variationModeActive && Services().variationModeActive(context);
}

int ApplySteppedInstanceValues(CThread& context, DrawingItem* part, CDevice* device, int typeNumber) {
  return Services().applyInstanceValues ? Services().applyInstanceValues(context, part, device, typeNumber)
                                        : 0;
}

void RegisterForVariation(CThread& context, CDevice* device) {
  if (Services().registerForVariation) Services().registerForVariation(context, device);
}

}  // namespace orvx
