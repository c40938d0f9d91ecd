// The model check and the temperature update of a context: both walk the
// families in a fixed order and stop at the first step that fails. Every
// step is a slot; the families of this layer fill theirs when the device
// layer is installed, families built later register into the remaining
// slots (an empty slot does nothing).
#pragma once

#include "engine/context/device_preparation.h"
#include "engine/devices/family_descriptor.h"

namespace orvx {

class CThread;

void RegisterCheckStep(CheckStep step, PreparationStep body);
void RegisterTemperatureStep(TemperatureStep step, PreparationStep body);
bool CheckStepMayFail(CheckStep step);
bool TemperatureStepMayFail(TemperatureStep step);

// The two drivers (CThread::modchk and CThread::tmpupd once installed).
int ModelCheck(PreparationContext context, double T);
int TemperatureUpdate(PreparationContext context, double* T);

// Registers this layer's families with the engine's family table, in the
// order of the install list, then the layer's services.
void InstallDeviceFamilies();
// Registers one family: every slot of its descriptor goes to the engine's
// table or hook it fills, then its own install runs. The descriptor must
// outlive every run (the family files' descriptors are static).
void RegisterFamily(const FamilyDescriptor& family);

}  // namespace orvx
