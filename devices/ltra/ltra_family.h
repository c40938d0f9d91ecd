// The lossy transmission line family's descriptor.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& LossyLineFamily();
}  // namespace orvx
