#include "engine/devices/family_descriptor.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/devices/family_table.h"

namespace orvx {
namespace {
// Written only at start-up, by the device layer's install.
std::array<const FamilyDescriptor*, kFamilyCount> g_descriptors{};
// The families in the order they were first recorded.
std::vector<int> g_installOrder;

template <class Slot>
void RunSlots(LoadContext& context, Slot slot) {
  for (int family : g_installOrder)
    if (const FamilyDescriptor* d = g_descriptors[static_cast<std::size_t>(family)]; d && d->*slot)
      (d->*slot)(context);
}
}  // namespace

void RecordFamilyDescriptor(const FamilyDescriptor& descriptor) {
  (void)GetFamilyInfo(descriptor.family);
  g_descriptors[static_cast<std::size_t>(descriptor.family)] = &descriptor;
  if (std::find(g_installOrder.begin(), g_installOrder.end(), descriptor.family) == g_installOrder.end())
    g_installOrder.push_back(descriptor.family);
}

const FamilyDescriptor* GetFamilyDescriptor(int family) {
  if (family < 0 || family >= kFamilyCount) return nullptr;
  return g_descriptors[static_cast<std::size_t>(family)];
}

void AcceptFamilyHistories(LoadContext& context) { RunSlots(context, &FamilyDescriptor::acceptPoint); }
void StepBackFamilyHistories(LoadContext& context) { RunSlots(context, &FamilyDescriptor::stepBack); }
void ResetFamilyHistories(LoadContext& context) { RunSlots(context, &FamilyDescriptor::resetHistory); }
void TakeFamilyInitialConditions(LoadContext& context) { RunSlots(context, &FamilyDescriptor::initialConditions); }

}  // namespace orvx
