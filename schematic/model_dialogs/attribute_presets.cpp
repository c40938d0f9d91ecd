/*
 * Keeps the source presets in two tables shared by the whole process: waveforms by block, tab and
 * slot, and stimuli as a list of records found by their key. The save functions change one slot,
 * the exchange functions move a table to or from a profile file, and the restore functions refill
 * it from the built-in lists. An empty string marks a free field, so writing skips it. Reading
 * first clears what the file can hold, so presets absent from the file do not survive a read.
 */
#include "schematic/model_dialogs/attribute_presets.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/profile/key_bindings.h"
#include "core/profile/profile_file.h"

namespace orvx {

// Built on the first call and handed out by reference, so a change made through it is seen by
// every later caller.
WaveformPresetTable& WaveformPresets() {
  static WaveformPresetTable table;
  return table;
}

std::vector<StimulusPreset>& StimulusPresets() {
  static std::vector<StimulusPreset> presets;
  return presets;
}

// The pointer leads into the vector. Adding, erasing or clearing records can leave it dangling, so
// look the key up again after such a change.
StimulusPreset* FindStimulusPreset(int key) {
  for (StimulusPreset& p : StimulusPresets())
    if (p.key == key) return &p;
  return nullptr;
}

std::string PresetSlotLabel(const std::string& name) { return name.empty() ? "Undefined" : name; }

// Both ends of the range count. A full range also gives `first`: with slots 1 to 5 all named the
// result is 1, just as when slot 1 is free, so the caller cannot tell the two apart.
int FirstFreePresetSlot(const std::string* names, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (names[i].empty()) return i;
  return first;
}

// Indexes outside the table are ignored without a report.
void SaveWaveformPreset(int block, int tab, int slot, const std::string& name, const std::string& value) {
  if (block < 0 || block >= kPresetBlocks || tab < 0 || tab >= kPresetTabs || slot < 0 || slot >= kPresetSlots)
    return;
  WaveformPreset& p = WaveformPresets().entries[block][tab][slot];
  p.name = name;
  // Clearing the name clears the value with it, so a slot without a name keeps no text that would
  // still be written to the profile.
  p.value = name.empty() ? std::string() : value;
}

// The first save under a new key makes its record; only the slot is range checked, not the key.
void SaveStimulusPreset(int key, int slot, const std::string& name, const std::string& text,
                        const std::string& format) {
  if (slot < 0 || slot >= kPresetSlots) return;
  StimulusPreset* record = FindStimulusPreset(key);
  if (!record) {
    StimulusPresets().push_back(StimulusPreset{});
    // Taken after the push, which may have moved the records.
    record = &StimulusPresets().back();
    record->key = key;
  }
  record->name[slot] = name;
  record->value[slot] = name.empty() ? std::string() : text;
  // Stored whatever the name is, unlike the text, so the writer tests the three fields one by one.
  record->format[slot] = format;
}

namespace {

// The waveform names of tabs 1 to 7 as the keys spell them.
constexpr const char* kPresetTabKeys[] = {"Pulse", "Sin", "Exp", "PWL", "SFFM", "Noise", "Gaussian"};
// Tab 0 and slot 0 have no keys: they are neither written nor cleared by a read, and keep what the
// program put there.
constexpr int kKeyedTabs = 7, kKeyedFirstSlot = 1, kKeyedLastSlot = 5;

// Drops a surrounding pair of quotes, or an opening quote that has no partner. A closing quote
// alone stays, inner quotes are left as they are, and null gives an empty text.
std::string Unquoted(const char* value) {
  std::string text = value ? value : "";
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  if (!text.empty() && text.front() == '"') return text.substr(1);
  return text;
}

}  // namespace

// Both directions build the same key table. A write lists just the filled fields, while a read
// lists all of them so that any key can find its target. The read clears the keyed slots of every
// block, though keys exist for two blocks only.
int ExchangeWaveformPresets(CProfileFile& file, bool writing) {
  WaveformPresetTable& table = WaveformPresets();
  if (!writing)
    for (auto& block : table.entries)
      for (int tab = 1; tab <= kKeyedTabs; ++tab)
        for (int slot = kKeyedFirstSlot; slot <= kKeyedLastSlot; ++slot) block[tab][slot] = WaveformPreset{};
  // Key texts live beside the table rows that point at them.
  std::vector<std::string> keys;
  // Two source kinds, 7 tabs, 5 slots and 2 texts make 140 keys at most.
  keys.reserve(2 * kKeyedTabs * 5 * 2);
  std::vector<ProfileKeyBinding> rows;
  for (int kind = 0; kind < 2; ++kind)
    for (int tab = 1; tab <= kKeyedTabs; ++tab)
      for (int slot = kKeyedFirstSlot; slot <= kKeyedLastSlot; ++slot) {
        // The row will point into the shared table itself, so a read stores straight into the
        // preset. Kind 0, tab 2, slot 3 has the keys "V.Sin.Btn.3" and "V.Sin.Setting.3".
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
  // The pointers are taken once no more keys are added, since growth of the vector could move the
  // strings. Keys and rows are pushed in pairs, so they share an index.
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

// The profile key carries the record's key and the slot, as in "Stim8.Btn.2". A read replaces the
// whole list, and records come to stand in the order in which the file first names them.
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
    // An upper-case copy makes the key match in any case; the value is left alone.
    std::string key = rawKey;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key.compare(0, 4, "STIM") != 0) continue;
    // The number ends at the dot: "STIM16.BTN.3" gives 16.
    const int width = std::atoi(key.c_str() + 4);
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos) continue;
    std::size_t index = 0;
    for (; index < presets.size(); ++index)
      if (presets[index].key == width) break;
    if (index == presets.size()) {
      presets.push_back(StimulusPreset{});
      presets.back().key = width;
      // Grows in step with the presets, so one index serves both lists.
      started.push_back({});
    }
    const std::string rest = key.substr(dot + 1);
    // The word's place in the list tells the field: 0 name, 1 format, 2 text. "FORMAT.2" gives
    // part 1, 7 characters to skip and slot 2. When no word fits, `digits` stays 0 and the line is
    // dropped.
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
    // One digit from 0 to 5 is accepted, so "10" is skipped rather than read as slot 1.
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
      // A flag is needed because a first line may be empty, as in the built-in texts, which begin
      // with a line break. Lines "" and "+0ns 0" must join to "\r\n+0ns 0"; testing for an empty
      // value would lose that break.
      started[index][static_cast<std::size_t>(n)] = true;
    } else {
      p.value[n] += "\r\n" + text;
    }
  }
  return file.status;
}

}  // namespace orvx

namespace orvx {

namespace {

struct BuiltInWaveform {
  // Used directly as indexes into a block's entries, with no range check on restoring.
  int tab, slot;
  const char* name;
  const char* value;  // "%s": "m" for a current source, nothing otherwise
};

// Slots without a row stay empty after a restore. The "Typical" pulse reads "0 5 100n" for a
// voltage source and "0 5m 100n" for a current source; rows without the mark are the same for
// both.
constexpr BuiltInWaveform kBuiltInWaveforms[] = {
    {0, 0, "Default", "DC 0 AC 1 0"},
    {1, 0, "Default", "DC 0 AC 1 0 Pulse 0 0 0 0 0 0 0"},
    {1, 1, "Typical", "DC 0 AC 1 0 Pulse 0 5%s 100n 20n 20n 400n 1u"},
    {1, 2, "Square", "DC 0 AC 1 0 Pulse 0 5%s 0 0 0 500n 1U"},
    {1, 3, "Triangle", "DC 0 AC 1 0 Pulse -5 5%s 0 500n 500n 0 1u"},
    {1, 4, "Impulse", "DC 0 AC 1 0 Pulse 0 1e9 0 1p 1p 1n 1u"},
    {1, 5, "Sawtooth", "DC 0 AC 1 0 Pulse 0 5%s 0 500n 0 0 1u"},
    {2, 0, "Default", "DC 0 AC 1 0 Sin 0 0 0 0 0 0"},
    {2, 1, "Typical", "DC 0 AC 1 0 Sin 0 1%s 1meg 0 0 0"},
    {2, 2, "Damped", "DC 0 AC 1 0 Sin 0 1%s 1meg 100ns 1e6 0"},
    {2, 3, "PhaseA", "DC 0 AC 1 0 Sin 0 169.7 60 0 0 0"},
    {2, 4, "PhaseB", "DC 0 AC 1 0 Sin 0 169.7 60 0 0 120"},
    {2, 5, "PhaseC", "DC 0 AC 1 0 Sin 0 169.7 60 0 0 240"},
    {3, 0, "Default", "DC 0 AC 1 0 Exp 0 0 0 0 0 0"},
    {3, 1, "Slow", "DC 0 AC 1 0 Exp 0 1 100n 100n 500n 100n"},
    {3, 2, "Fast", "DC 0 AC 1 0 Exp 0 1 100n 10n 500n 10n"},
    {4, 0, "Default", "DC 0 AC 1 0 PWL 0,0 1u,0"},
    {4, 1, "Typical", "DC 0 AC 1 0 PWL 0,1 100n,2 400n,3 500n,4 600n,1 700n,2 1u,0"},
    {4, 2, "Repeat1", "DC 0 AC 1 0 PWL REPEAT FOR 5 0,0 5n,0 6n,5 9n,5 10n,0 ENDREPEAT"},
    {4, 3, "Repeat2", "DC 0 AC 1 0 PWL REPEAT FOREVER 0,0 5N,0 6N,5 9N,5 10N,0 ENDREPEAT"},
    {4, 4, "Repeat3",
     "DC 0 AC 1 0 PWL REPEAT FOR 5 (0,0)(10U,0)(10.1U,1964)(15.1U,1964)(15.2U,0)(65U,0) ENDREPEAT REPEAT FOR 5 "
     " (325u,0)(335u,0)(335.1u,1964)(340.1u,1964)(340.2u,0)(390u,0)  ENDREPEAT REPEAT FOR 5 "
     "(1950u,0)(1960u,0)(1960.1u,1964)(1975.1u,1964)(1975.2u,0)(2285u,0) ENDREPEAT"},
    {5, 0, "Default", "DC 0 AC 1 0 SFFM 0 0 0 0 0"},
    {5, 1, "Modulate1", "DC 0 AC 1 0 SFFM 0 1%s 1e6 .5 1e7"},
    {5, 2, "Modulate2", "DC 0 AC 1 0 SFFM 2%s 1%s 8Meg 4 1Meg"},
    {6, 0, "Default", "DC 0 AC 1 0 Noise 0 0 0 0 0"},
    {6, 1, "Noise1", "DC 0 AC 1 0 Noise 10n 1 0 1u 0"},
    {7, 0, "Default", "DC 0 AC 1 0 Gaussian 0 0 200n 0"},
    {7, 1, "Wide", "DC 0 AC 1 0 Gaussian 1 500N 400N 1U"},
    {7, 2, "Narrow", "DC 2 AC 1 0 Gaussian 1 500N 100N 1U"},
};

// The width becomes the record's key. The digits of each format add up to it: "4" and "1111" for
// 4, "44" for 8.
struct BuiltInStimulus {
  int width;
  const char* name;
  const char* format;
  const char* text;
};

// Rows carry no slot: within a width they take slots 0, 1, 2 and so on in table order, so a row
// put in the middle shifts those after it.
constexpr BuiltInStimulus kBuiltInStimuli[] = {
    {1, "1MHzClk", "1", "\r\n +0ns 0 \r\n +label=start \r\n +500n 1 \r\n +1u 0 \r\n +1.5u goto start -1 times"},
    {1, "Clear", "1", "\r\n +0ns 0 \r\n +100n 1"},
    {1, "Set", "1", "\r\n +0ns 1 \r\n +100n 0"},
    {1, "Train", "1", "\r\n +label=start \r\n +0ns 0 \r\n +90ns 1 \r\n +100ns goto start -1 times"},
    {2, "Count2", "11",
     "\r\n +label=start \r\n +0n 00 \r\n +50n 01 \r\n +100n 10 \r\n +150n 11 \r\n +200n goto start -1 times"},
    {2, "InvClks", "11", "\r\n +label=start \r\n +0n 01 \r\n +50n 10 \r\n +100n goto start -1 times"},
    {4, "Count4", "4", "\r\n +0ns 0 \r\n +label=start \r\n +100ns Incr By 1 \r\n +200ns goto start -1 times"},
    {4, "TenCount", "1111",
     "\r\n +0ns 0000 \r\n +label=start \r\n +100ns Incr By 0001 \r\n +200ns goto start Until GE 1010"},
    {4, "Countdown", "4", "\r\n +0ns F \r\n +label=start \r\n +500n Decr By 1 \r\n +1u Goto start Until LE 0"},
    {4, "Repeat1", "4",
     "\r\n+Repeat 5 Times\r\n+100ns 0\r\n+200ns 4\r\n+300ns 8\r\n+400ns B\r\n+500ns F\r\n+Endrepeat"},
    {8, "Count8", "44", "\r\n +0ns 00 \r\n +label=start \r\n +100ns Incr By 01 \r\n +200ns goto start -1 times"},
    {8, "AltCount", "44",
     "\r\n +label=Start \r\n +0ns 00 \r\n +label=Start1 \r\n ++100n Incr By 01 \r\n ++100n Goto Start1 Until GE 0F "
     "\r\n ++.1n 00 \r\n +label=Start2 \r\n ++100n Incr By 10 \r\n ++100n Goto Start2 Until GE F0 \r\n ++.1n Goto "
     "Start -1 Times"},
    {8, "Random", "44", "\r\n +Label=Start \r\n +0ns ?? \r\n +100ns Goto Start -1 Times"},
    {16, "Count16", "4444",
     "\r\n +0ns 0000 \r\n +label=start \r\n +100ns Incr By 0001 \r\n +200ns goto start -1 times"},
    {16, "RevCount", "4444",
     "\r\n +0ns FFFF \r\n +label=start \r\n +100ns Decr By 0001 \r\n +200ns goto start -1 times"},
};

// A width has to stand here as well for its rows to be restored.
constexpr int kBuiltInWidths[] = {1, 2, 4, 8, 16};

// The search goes on behind the inserted unit. With "m", "2%s 1%s" becomes "2m 1m"; an empty unit
// just removes the marks.
void ReplaceUnits(std::string& text, const char* unit) {
  for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at))
    text.replace(at, 2, unit), at += std::strlen(unit);
}

}  // namespace

// Tab -1 stands for all tabs of the block; `keepFirst` spares slot 0 in each.
void ClearSourcePresets(int block, int tab, bool keepFirst) {
  if (block < 0 || block >= kPresetBlocks || tab < -1 || tab >= kPresetTabs) return;
  for (int t = tab < 0 ? 0 : tab; t <= (tab < 0 ? kPresetTabs - 1 : tab); ++t)
    for (int slot = keepFirst ? 1 : 0; slot < kPresetSlots; ++slot)
      WaveformPresets().entries[block][t][slot] = WaveformPreset{};
}

void RestoreSourcePresets(int block, int tab) {
  if (block < 0 || block >= kPresetBlocks || tab < -1 || tab >= kPresetTabs) return;
  // Clearing first also removes presets in slots that have no built-in row.
  ClearSourcePresets(block, tab, false);
  const char* unit = block == kPresetBlockVoltageSource ? "" : "m";
  for (const BuiltInWaveform& w : kBuiltInWaveforms) {
    if (tab >= 0 && w.tab != tab) continue;
    WaveformPreset& p = WaveformPresets().entries[block][w.tab][w.slot];
    p.name = w.name;
    p.value = w.value;
    ReplaceUnits(p.value, unit);
  }
}

// Width -1 drops every record, those under other keys included, and restores all built-in widths.
// Another width replaces its own record, which moves to the end of the list; one that is not built
// in is only removed.
void RestoreStimulusPresets(int width) {
  std::vector<StimulusPreset>& presets = StimulusPresets();
  if (width == -1) {
    presets.clear();
  } else {
    // Goes backwards so that an erase does not shift records still to be checked.
    for (std::size_t i = presets.size(); i-- > 0;)
      if (presets[i].key == width) presets.erase(presets.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (const int w : kBuiltInWidths) {
    if (width != -1 && w != width) continue;
    StimulusPreset record;
    record.key = w;
    int n = 0;
    for (const BuiltInStimulus& s : kBuiltInStimuli) {
      // Rows beyond the last slot are left out instead of running past the arrays.
      if (s.width != w || n >= kPresetSlots) continue;
      record.name[n] = s.name;
      record.format[n] = s.format;
      record.value[n] = s.text;
      ++n;
    }
    presets.push_back(std::move(record));
  }
}

}  // namespace orvx
