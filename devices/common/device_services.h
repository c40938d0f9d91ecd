// The device layer's services beside its families: the quantities the
// listings read by name, the noise analysis, the PWL trigger, the
// run-wide history walks and the convolution run, the preparation
// drivers, the sources that follow a static solution, and the
// expression language's derivatives.
#pragma once

namespace orvx {

// Runs once per install, after every family is registered.
void InstallDeviceServices();

}  // namespace orvx
