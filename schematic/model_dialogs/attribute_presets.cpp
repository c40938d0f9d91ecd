#include "schematic/model_dialogs/attribute_presets.h"

namespace orvx {

WaveformPresetTable& WaveformPresets() {
  static WaveformPresetTable table;
  return table;
}

std::vector<StimulusPreset>& StimulusPresets() {
  static std::vector<StimulusPreset> presets;
  return presets;
}

StimulusPreset* FindStimulusPreset(int key) {
  for (StimulusPreset& p : StimulusPresets())
    if (p.key == key) return &p;
  return nullptr;
}

std::string PresetSlotLabel(const std::string& name) { return name.empty() ? "Undefined" : name; }

int FirstFreePresetSlot(const std::string* names, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (names[i].empty()) return i;
  return first;
}

void SaveWaveformPreset(int block, int tab, int slot, const std::string& name, const std::string& value) {
  if (block < 0 || block >= kPresetBlocks || tab < 0 || tab >= kPresetTabs || slot < 0 || slot >= kPresetSlots)
    return;
  WaveformPreset& p = WaveformPresets().entries[block][tab][slot];
  p.name = name;
  p.value = name.empty() ? std::string() : value;
}

void SaveStimulusPreset(int key, int slot, const std::string& name, const std::string& text,
                        const std::string& format) {
  if (slot < 0 || slot >= kPresetSlots) return;
  StimulusPreset* record = FindStimulusPreset(key);
  if (!record) {
    StimulusPresets().push_back(StimulusPreset{});
    record = &StimulusPresets().back();
    record->key = key;
  }
  record->name[slot] = name;
  record->value[slot] = name.empty() ? std::string() : text;
  record->format[slot] = format;
}

}  // namespace orvx
