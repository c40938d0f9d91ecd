// Helpers the listings of this folder share: the model type's description
// and what the kit families' listings read of the compact-model kit.
// Internal to this folder.
#pragma once

#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "engine/devices/kit_binding.h"

namespace orvx::listing {

inline std::string ModelTypeDescription(int type) {
  const char* d = ModelTypeRow(type).Description;
  return d ? d : "";
}

// What the listings read of the compact-model kit, through the kit
// binding: the definition of a kit type code (null without a binding or
// without such a definition), one operating-point value of a kit device by
// identifier, and the squared output noise voltage of its noise source k
// (0 when the device or the binding has none).
const KitDefinition* KitDefinitionOfCode(int code);
double KitOperatingPointValue(CDevice* device, int id);
double KitNoiseValue(CDevice* device, int source);

}  // namespace orvx::listing

namespace orvx {
class DeviceListing;
// The kit type codes of a kit family in report order (its descriptor's;
// empty for others).
const std::vector<int>& KitCodes(int family);
// The family listing of one device (single-device mode).
void ListOneDevice(DeviceListing& listing, CThread& context, CDevice* device);
}  // namespace orvx
