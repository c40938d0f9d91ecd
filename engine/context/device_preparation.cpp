#include "engine/context/device_preparation.h"

#include "engine/context/thread.h"

namespace orvx {
namespace {
DevicePreparation g_preparation;
}  // namespace

void RegisterDevicePreparation(const DevicePreparation& preparation) { g_preparation = preparation; }

int CThread::modchk(double T) {
  if (!g_preparation.modelCheck) return 0;
  // The model values that read TEMP are evaluated again at the check's
  // temperature, when the check restores the values as given.
  const double caseValue = caseTemperature;
  caseTemperature = T;
  const int code = g_preparation.modelCheck(*this, T);
  caseTemperature = caseValue;
  return code;
}

int CThread::tmpupd(double* T) {
  int code = g_preparation.temperatureUpdate ? g_preparation.temperatureUpdate(*this, T) : 0;
  // Kit instances keep their own copies of the parameters the update changed.
  if (code == 0) code = RefreshKitParameters();
  return code;
}

}  // namespace orvx
