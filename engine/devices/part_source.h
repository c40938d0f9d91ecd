// How a failure report names the device it failed in: as the listings name
// it (its scoped part name). The listings' owner registers the namer at
// start-up, before any run; runs in several threads only read it.
#pragma once

#include <string>

namespace orvx {

class CDevice;

using DevicePartNamer = std::string (*)(const CDevice*);
// Returns the namer it replaces.
DevicePartNamer SetDevicePartNamer(DevicePartNamer namer);

// The device as a failure report names it; empty before a namer is set.
std::string LoadPartSource(const CDevice* device);

}  // namespace orvx
