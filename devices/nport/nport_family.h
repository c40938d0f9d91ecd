// The N-port family's descriptor.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& NPortFamily();
}  // namespace orvx
