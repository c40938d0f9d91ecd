#include "circuit/info_page.h"

#include "core/profile/profile_file.h"

namespace orvx {

const char* const kInfoPageKeys[kInfoPageFlagCount] = {"InfoPage", "Warnings", "System",      "Defines",
                                                       "Array",    "Model",    "Measure",     "MacroSubckt",
                                                       "NotUsed",  "ComponentCounts"};

void InitInfoPageFlags(InfoPageFlags& flags) { flags.fill(1); }

std::vector<ProfileKeyBinding> BuildInfoPageKeys(InfoPageFlags& flags) {
  std::vector<ProfileKeyBinding> rows;
  for (int i = 0; i < kInfoPageFlagCount; ++i) {
    ProfileKeyBinding row;
    row.name = kInfoPageKeys[i];
    row.target = &flags[static_cast<std::size_t>(i)];
    row.type = PV_TRUE_FALSE;
    rows.push_back(row);
  }
  return rows;
}

int ExchangeInfoPageKeys(CProfileFile& file, InfoPageFlags& flags, bool writing) {
  std::vector<ProfileKeyBinding> rows = BuildInfoPageKeys(flags);
  if (writing) return file.WriteBindings(rows.data(), static_cast<int>(rows.size()));
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (key && value) ApplyBinding(file, rows.data(), static_cast<int>(rows.size()), key, value);
  }
  return file.status;
}

InfoPageFlags& CircuitInfoPageDefaults() {
  static InfoPageFlags flags = [] {
    InfoPageFlags f;
    InitInfoPageFlags(f);
    return f;
  }();
  return flags;
}

InfoPageFlags& TextInfoPageDefaults() {
  static InfoPageFlags flags = [] {
    InfoPageFlags f;
    InitInfoPageFlags(f);
    return f;
  }();
  return flags;
}

}  // namespace orvx
