// Terminal currents and power of kit devices: the power hook every kit
// model record carries, the per-family power methods it calls with the
// device's named kit currents, and the AC terminal-current pass.
//
// A terminal current is the current flowing into the device at that
// terminal. The methods read the device's node voltages and charge
// currents from the context that owns it and write only that device and
// that context's power totals.
#pragma once

#include <complex>

#include "devices/kit/kit_devices.h"

namespace orvx::kit {

void ComputeJuncapPower(CKitDevice* device, const double* values);
void ComputeMos11Power(CKitDevice* device, const double* values);
void ComputeMos20Power(CKitDevice* device, const double* values);
void ComputeMos3140Power(CKitDevice* device, const double* values);
void ComputePspPower(CKitDevice* device, const double* values);
void ComputePspNqsPower(CKitDevice* device, const double* values);
void ComputeMextramPower(CKitDevice* device, const double* values);
void ComputeModellaPower(CKitDevice* device, const double* values);

// The power hook of a kit model record by the record's name (null for a
// name that has none); the hook reads the record's list of named currents
// from the device's kit instance and calls the family's method.
using KitPowerHook = void (*)(void* device);
KitPowerHook KitPowerHookOf(const char* recordName);
// Puts each record's hook in its hook slot.
void InstallKitPowerHooks();

// The AC terminal currents and powers of every device of a kit family
// whose currents or power are asked for; 0.
int ComputeKitFamilyAcCurrents(CDeviceHeader& family);
using KitAcAccumulator = void (*)(CKitDevice* device, int first, int second, std::complex<double> current);
int ComputeKitAcCurrents(CKitDevice* device, KitAcAccumulator accumulate);
void AccumulateTwoTerminalAcCurrent(CKitDevice* device, int first, int second, std::complex<double> current);
void AccumulateBipolarAcCurrent(CKitDevice* device, int first, int second, std::complex<double> current);
void AccumulateMosAcCurrent(CKitDevice* device, int first, int second, std::complex<double> current);

}  // namespace orvx::kit
