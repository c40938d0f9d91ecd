// The BSIM 1 and BSIM 2 families' descriptors.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& Bsim1Family();
const FamilyDescriptor& Bsim2Family();
}  // namespace orvx
