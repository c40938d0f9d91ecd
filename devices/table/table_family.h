// The table source family's descriptor.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& TableSourceFamily();
}  // namespace orvx
