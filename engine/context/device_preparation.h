// The seam through which the engine reaches the device layer's model check
// and temperature update (CThread::modchk, CThread::tmpupd). The device
// layer registers both at start-up; without them both steps do nothing.
#pragma once

namespace orvx {

struct LoadContext;

// What the device layer's model check and temperature update work on: the
// load context their steps read, and the three run values they set (the
// thermal voltage at the check's temperature, the temperature in kelvin
// and 1/RMIN).
struct PreparationContext {
  LoadContext& load;
  double& thermalVoltage;
  double& temperature;
  double& maxConductance;
};

struct DevicePreparation {
  int (*modelCheck)(PreparationContext context, double T) = nullptr;
  int (*temperatureUpdate)(PreparationContext context, double* T) = nullptr;
};
void RegisterDevicePreparation(const DevicePreparation& preparation);

}  // namespace orvx
