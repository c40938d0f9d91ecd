// The descriptors of the source families of this folder: dependent, pulse, sine, SPICE, user and WAV sources, and the DAC.
#pragma once

#include "engine/devices/family_descriptor.h"

namespace orvx {
const FamilyDescriptor& DependentSourceFamily();
const FamilyDescriptor& PulseSourceFamily();
const FamilyDescriptor& SineSourceFamily();
const FamilyDescriptor& SpiceSourceFamily();
const FamilyDescriptor& UserSourceFamily();
const FamilyDescriptor& WavSourceFamily();
const FamilyDescriptor& DacFamily();
}  // namespace orvx
