// What generation asks of stepping and Monte Carlo runs when it creates a
// device: whether such a run is in progress, the stepped values of the
// part's parameters applied to the new device, and the devices that take
// the run's random variation. The runs register the real services; without
// them no run is in progress and nothing is applied.
#pragma once

#include <functional>

namespace orvx {

class CThread;
class CDevice;
struct DrawingItem;

struct SteppedValueServices {
  // A stepping or Monte Carlo run is generating its circuit.
  std::function<bool(const CThread&)> runInProgress;
  // The run varies parameters itself (a variation mode is active), so
  // devices are not registered for its variation.
  std::function<bool(const CThread&)> variationModeActive;
  // Applies the stepped and Monte Carlo values of the part to the device
  // of the type number; a result code.
  std::function<int(CThread&, DrawingItem* part, CDevice* device, int typeNumber)> applyInstanceValues;
  // Registers the device for the run's variation.
  std::function<void(CThread&, CDevice* device)> registerForVariation;
};

// Replaces the services (empty members keep the defaults above).
void SetSteppedValueServices(SteppedValueServices services);

bool SteppedRunInProgress(const CThread& context);
bool VariationModeActive(const CThread& context);
int ApplySteppedInstanceValues(CThread& context, DrawingItem* part, CDevice* device, int typeNumber);
void RegisterForVariation(CThread& context, CDevice* device);

}  // namespace orvx
