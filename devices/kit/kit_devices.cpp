/*
 * Ties a kit instance's lifetime to the record that owns it, and narrows engine records to kit
 * records.
 */
#include "devices/kit/kit_devices.h"

#include "engine/devices/device.h"

namespace orvx::kit {

CKitDevice::~CKitDevice() {
  if (kit) FreeKitInstance(header ? header->owner : nullptr, kit);
  kit = nullptr;
}

CKitDevice* AsKitDevice(CDevice* record) { return dynamic_cast<CKitDevice*>(record); }

}  // namespace orvx::kit
