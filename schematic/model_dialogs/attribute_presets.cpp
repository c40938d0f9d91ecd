#include "schematic/model_dialogs/attribute_presets.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"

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

namespace {

// The waveform names of tabs 1 to 7 as the keys spell them.
constexpr const char* kPresetTabKeys[] = {"Pulse", "Sin", "Exp", "PWL", "SFFM", "Noise", "Gaussian"};
constexpr int kKeyedTabs = 7, kKeyedFirstSlot = 1, kKeyedLastSlot = 5;

std::string Unquoted(const char* value) {
  std::string text = value ? value : "";
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  if (!text.empty() && text.front() == '"') return text.substr(1);
  return text;
}

}  // namespace

int ExchangeWaveformPresets(CProfileFile& file, bool writing) {
  WaveformPresetTable& table = WaveformPresets();
  if (!writing)
    for (auto& block : table.entries)
      for (int tab = 1; tab <= kKeyedTabs; ++tab)
        for (int slot = kKeyedFirstSlot; slot <= kKeyedLastSlot; ++slot) block[tab][slot] = WaveformPreset{};
  // Key texts live beside the table rows that point at them.
  std::vector<std::string> keys;
  keys.reserve(2 * kKeyedTabs * 5 * 2);
  std::vector<ProfileKeyBinding> rows;
  for (int kind = 0; kind < 2; ++kind)
    for (int tab = 1; tab <= kKeyedTabs; ++tab)
      for (int slot = kKeyedFirstSlot; slot <= kKeyedLastSlot; ++slot) {
        WaveformPreset& p = table.entries[kind == 0 ? kPresetBlockVoltageSource : 1][tab][slot];
        const char letter = kind == 0 ? 'V' : 'I';
        const char* name = kPresetTabKeys[tab - 1];
        char key[64];
        if (!writing || !p.name.empty()) {
          std::snprintf(key, sizeof key, "%c.%s.Btn.%d", letter, name, slot);
          keys.emplace_back(key);
          ProfileKeyBinding row;
          row.target = &p.name;
          row.type = PV_QUOTED_CSTRING;
          rows.push_back(row);
        }
        if (!writing || !p.value.empty()) {
          std::snprintf(key, sizeof key, "%c.%s.Setting.%d", letter, name, slot);
          keys.emplace_back(key);
          ProfileKeyBinding row;
          row.target = &p.value;
          row.type = PV_MULTILINE_CSTRING;
          rows.push_back(row);
        }
      }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].name = keys[i].c_str();
  if (writing) return file.WriteBindings(rows.data(), static_cast<int>(rows.size()));
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (key && value) ApplyBinding(file, rows.data(), static_cast<int>(rows.size()), key, value);
  }
  return file.status;
}

int ExchangeStimulusPresets(CProfileFile& file, bool writing) {
  std::vector<StimulusPreset>& presets = StimulusPresets();
  if (writing) {
    char key[64];
    for (const StimulusPreset& p : presets)
      for (int n = 0; n < kPresetSlots; ++n) {
        if (!p.name[n].empty()) {
          std::snprintf(key, sizeof key, "Stim%d.Btn.%d", p.key, n);
          file.WriteQuoted(key, p.name[n].c_str());
        }
        if (!p.format[n].empty()) {
          std::snprintf(key, sizeof key, "Stim%d.Format.%d", p.key, n);
          file.WriteQuoted(key, p.format[n].c_str());
        }
        if (!p.value[n].empty()) {
          std::snprintf(key, sizeof key, "Stim%d.Setting.%d", p.key, n);
          file.WriteQuoted(key, p.value[n].c_str(), file.encodeLineBreaks ? 0 : 1);
        }
      }
    return file.status;
  }
  presets.clear();
  // The slots whose text has had its first line in this section.
  std::vector<std::array<bool, kPresetSlots>> started;
  while (file.NextEntry()) {
    char* rawKey = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&rawKey, &value);
    if (!rawKey) continue;
    std::string key = rawKey;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key.compare(0, 4, "STIM") != 0) continue;
    const int width = std::atoi(key.c_str() + 4);
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos) continue;
    std::size_t index = 0;
    for (; index < presets.size(); ++index)
      if (presets[index].key == width) break;
    if (index == presets.size()) {
      presets.push_back(StimulusPreset{});
      presets.back().key = width;
      started.push_back({});
    }
    const std::string rest = key.substr(dot + 1);
    int part = -1;
    std::size_t digits = 0;
    for (const char* word : {"BTN.", "FORMAT.", "SETTING."}) {
      ++part;
      if (rest.compare(0, std::strlen(word), word) == 0) {
        digits = std::strlen(word);
        break;
      }
    }
    if (digits == 0 || digits >= rest.size()) continue;
    const std::string slotText = rest.substr(digits);
    if (slotText.size() != 1 || slotText[0] < '0' || slotText[0] > '5') continue;
    const int n = slotText[0] - '0';
    StimulusPreset& p = presets[index];
    const std::string text = Unquoted(value);
    if (part == 0) {
      p.name[n] = text;
    } else if (part == 1) {
      p.format[n] = text;
    } else if (!started[index][static_cast<std::size_t>(n)]) {
      p.value[n] = text;
      started[index][static_cast<std::size_t>(n)] = true;
    } else {
      p.value[n] += "\r\n" + text;
    }
  }
  return file.status;
}

}  // namespace orvx
