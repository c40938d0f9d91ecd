// The attribute dialog's presets: named waveforms of the source parts (two
// blocks, the SPICE voltage source's and the other sources', of 9 tabs by 6
// slots) and named stimuli of the stimulus generator, one record per
// stimulus kind. Both live for the program's run and go with the settings.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CProfileFile;

inline constexpr int kPresetBlocks = 2, kPresetTabs = 9, kPresetSlots = 6;
// The block of the SPICE voltage source (component type 30); every other
// source uses block 1.
inline constexpr int kPresetBlockVoltageSource = 0;
inline int PresetBlockOf(int componentType) { return componentType == 30 ? 0 : 1; }

struct WaveformPreset {
  std::string name, value;
};
struct WaveformPresetTable {
  WaveformPreset entries[kPresetBlocks][kPresetTabs][kPresetSlots];
};
WaveformPresetTable& WaveformPresets();

struct StimulusPreset {
  int key = 0;  // the stimulus kind
  std::string name[kPresetSlots], value[kPresetSlots], format[kPresetSlots];
};
std::vector<StimulusPreset>& StimulusPresets();
// The record of a stimulus kind; null when none.
StimulusPreset* FindStimulusPreset(int key);

// Empties the slots of a tab (-1 every tab) of a block, from slot 1 when
// keepFirst is set.
void ClearSourcePresets(int block, int tab, bool keepFirst);
// The built-in waveforms of a tab (-1 every tab): the tab's slots are
// emptied first; a current source's amplitudes are in milliamperes.
void RestoreSourcePresets(int block, int tab);
// The built-in stimuli of a width (-1 all): that width's records are
// removed (every record for -1), then the built-in ones appended.
void RestoreStimulusPresets(int width);

// The name a slot's radio button shows: "Undefined" for an empty one.
std::string PresetSlotLabel(const std::string& name);
// The slot a save offers first: the first unnamed of [first, last], else
// first.
int FirstFreePresetSlot(const std::string* names, int first, int last);

// Saving: the slot takes the name and, with a name, the value (an empty
// name empties the value too).
void SaveWaveformPreset(int block, int tab, int slot, const std::string& name, const std::string& value);
// The kind's record (made and appended when new) takes name, stimulus text
// (empty without a name) and format in the slot.
void SaveStimulusPreset(int key, int slot, const std::string& name, const std::string& text,
                        const std::string& format);

// The presets in the settings file. [AttSettings]: "V.Pulse.Btn.1" (the
// voltage source's block, then "I" for the others; tabs 1 to 7 by their
// waveform names, slots 1 to 5) with the name, "...Setting.n" with the
// value over as many lines as it has; reading empties those slots first.
// [AttStimSettings]: "Stim4.Btn.0", "Stim4.Format.0", "Stim4.Setting.0"
// (kind, slot 0 to 5), a value of several lines as one key a line.
// Writing leaves out empty texts. Both return the file's status.
int ExchangeWaveformPresets(CProfileFile& file, bool writing);
int ExchangeStimulusPresets(CProfileFile& file, bool writing);

}  // namespace orvx
