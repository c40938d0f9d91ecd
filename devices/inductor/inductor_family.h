// The descriptors of the inductor and mutual-inductor families.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& InductorFamily();
const FamilyDescriptor& MutualInductorFamily();
}  // namespace orvx
