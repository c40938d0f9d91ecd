// The GaAsFET family's descriptor.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& GaAsFetFamily();
}  // namespace orvx
