// The timer family's descriptor.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& TimerFamily();
}  // namespace orvx
