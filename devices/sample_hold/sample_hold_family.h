// The sample-and-hold family's descriptor.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& SampleHoldFamily();
}  // namespace orvx
