// Storage of the component-type rows, shared by the lookups. Only the part
// counters change after static initialisation; everything else goes through
// the const accessors of component_type.h.
#pragma once

#include <array>

#include "catalog/component_type.h"

namespace orvx::detail {

extern std::array<ComponentTypeEntry, kComponentTypeCount> g_componentTypeRows;

}  // namespace orvx::detail
