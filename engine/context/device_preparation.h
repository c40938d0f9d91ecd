// The seam through which the engine reaches the device layer's model check
// and temperature update (CThread::modchk, CThread::tmpupd). The device
// layer registers both at start-up; without them both steps do nothing.
#pragma once

namespace orvx {

class CThread;

struct DevicePreparation {
  int (*modelCheck)(CThread& context, double T) = nullptr;
  int (*temperatureUpdate)(CThread& context, double* T) = nullptr;
};
void RegisterDevicePreparation(const DevicePreparation& preparation);

}  // namespace orvx
