// The descriptors of the MOSFET family (the SPICE levels) and of BSIM 4, whose load is the compact-model kit's.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& MosfetFamily();
const FamilyDescriptor& Bsim4Family();
}  // namespace orvx
