#include "engine/context/device_preparation.h"

#include "engine/context/thread.h"

namespace orvx {
namespace {
DevicePreparation g_preparation;
}  // namespace

void RegisterDevicePreparation(const DevicePreparation& preparation) { g_preparation = preparation; }

int CThread::modchk(double T) { return g_preparation.modelCheck ? g_preparation.modelCheck(*this, T) : 0; }

int CThread::tmpupd(double* T) {
  int code = g_preparation.temperatureUpdate ? g_preparation.temperatureUpdate(*this, T) : 0;
  // Kit instances keep their own copies of the parameters the update changed.
  if (code == 0) code = RefreshKitParameters();
  return code;
}

}  // namespace orvx
