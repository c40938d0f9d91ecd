// The Table3 source family's descriptor.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& Table3SourceFamily();
}  // namespace orvx
