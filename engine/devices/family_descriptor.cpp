#include "engine/devices/family_descriptor.h"

#include <array>

#include "engine/devices/family_table.h"

namespace orvx {
namespace {
// Written only at start-up, by the device layer's install.
std::array<const FamilyDescriptor*, kFamilyCount> g_descriptors{};
}  // namespace

void RecordFamilyDescriptor(const FamilyDescriptor& descriptor) {
  (void)GetFamilyInfo(descriptor.family);
  g_descriptors[static_cast<std::size_t>(descriptor.family)] = &descriptor;
}

const FamilyDescriptor* GetFamilyDescriptor(int family) {
  if (family < 0 || family >= kFamilyCount) return nullptr;
  return g_descriptors[static_cast<std::size_t>(family)];
}

}  // namespace orvx
