// The BSIM 3 family's descriptor.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& Bsim3Family();
}  // namespace orvx
