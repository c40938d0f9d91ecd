/*
 * Answers whether a device family has variables of a category, and lists a part's variable texts,
 * for callers that hold families and parts as opaque pointers. Both queries become requests to the
 * variable menu code. Family pointers must come from VariableFamilyKey, and VariableLister picks
 * the registered lister or the default.
 */
#include "expr/variable_lister.h"

#include <array>
#include <atomic>

#include "expr/compiler/expr_devices.h"
#include "expr/ui/variable_menus.h"

namespace orvx {

namespace {
IVariableLister g_default;
std::atomic<IVariableLister*> g_lister{nullptr};
// One key per family value: the families are numbered from 0 to kOther.
constexpr int kFamilyKeys = static_cast<int>(DeviceFamily::kOther) + 1;
// The address of an element serves as the family's key, so the table is static and keeps its
// place.
const std::array<DeviceFamily, kFamilyKeys>& FamilyKeys() {
  static const std::array<DeviceFamily, kFamilyKeys> keys = [] {
    std::array<DeviceFamily, kFamilyKeys> k{};
    for (int i = 0; i < kFamilyKeys; ++i) k[static_cast<std::size_t>(i)] = static_cast<DeviceFamily>(i);
    return k;
  }();
  return keys;
}

}  // namespace

const void* VariableFamilyKey(DeviceFamily family) {
  const int index = static_cast<int>(family);
  if (index < 0 || index >= kFamilyKeys) return nullptr;
  return &FamilyKeys()[static_cast<std::size_t>(index)];
}

bool IVariableLister::FamilyHasVariables(CThread* circuit, int category, const void* family) {
  const auto& keys = FamilyKeys();
  const auto* key = static_cast<const DeviceFamily*>(family);
  // The range check precedes the read of *key, so null or a pointer from outside the table gives
  // false.
  if (!key || key < keys.data() || key >= keys.data() + keys.size()) return false;
  VariableMenuRequest request;
  request.context = circuit;
  request.type = category;
  request.flags = kVarMenuProbe;
  request.probeFamily = *key;
  return BuildVariableMenu(request).probeHit;
}

std::vector<std::string> IVariableLister::FillPartVariableList(CThread* circuit, int category,
                                                               const void* part) {
  std::vector<std::string> texts;
  if (!part) return texts;
  std::vector<VariableListEntry> entries;
  // The cast is unchecked: part must point to an ExprPartEntry.
  FillVariableList(circuit, category, &entries, static_cast<const ExprPartEntry*>(part));
  for (VariableListEntry& e : entries) texts.push_back(std::move(e.text));
  return texts;
}

IVariableLister& VariableLister() {
  IVariableLister* lister = g_lister.load();
  return lister ? *lister : g_default;
}

// Non-owning: the lister must outlive its use here. Null brings back the default.
void SetVariableLister(IVariableLister* lister) { g_lister = lister; }

}  // namespace orvx
