// The waveform pages of a SPICE source's attribute dialog: one page a
// waveform kind (None, Pulse, Sin, Exp, PWL, SFFM, Noise, Gaussian, Define)
// with its DC, AC and waveform fields; the VALUE text a page builds and the
// page a VALUE text fills; the "Saved_" attribute that remembers each
// kind's last value.
#pragma once

#include <string>

namespace orvx {

struct ComponentItem;

inline constexpr int kWaveformTabCount = 9, kWaveformTabNone = 0, kWaveformTabPwl = 4, kWaveformTabDefine = 8;
inline constexpr int kWaveformParameters = 7;
// The page's controls.
inline constexpr int kWaveformTabControl = 1370, kWaveformDc = 3036, kWaveformAcMagnitude = 3032,
                     kWaveformAcPhase = 3034, kWaveformFirstParameter = 3048, kWaveformFirstLabel = 3041,
                     kWaveformPoints = 3055, kWaveformDefine = 3031, kWaveformFixedPreset = 1371,
                     kWaveformFirstStoredPreset = 1372, kRestorePresetsButton = 1615;
// The SPICE current and voltage sources that have the pages.
inline constexpr int kTypeCurrentSourceSpice = 11, kTypeVoltageSourceSpice = 30;
inline bool HasWaveformPages(int componentType) {
  return componentType == kTypeCurrentSourceSpice || componentType == kTypeVoltageSourceSpice;
}

struct WaveformKind {
  const char* keyword;  // "" for None and Define
  const char* label;
  int parameters;
  int pageTemplate;
  const char* defaults[kWaveformParameters];
  // The fields' labels; a leading "?" stands for the source's letter.
  const char* labels[kWaveformParameters];
};
const WaveformKind& WaveformTabRow(int tab);

// What one page's fields hold.
struct WaveformPage {
  std::string dc, acMagnitude, acPhase;
  std::string parameters[kWaveformParameters];
  std::string points;  // the PWL page's point list
  std::string define;  // the Define page's whole value
};

// Every page's fields as a new dialog shows them.
void SetWaveformPageDefaults(WaveformPage pages[kWaveformTabCount]);
// The label of a page's field: "?" turned into "I" for a current source and
// "V" otherwise (at most 9 characters).
std::string WaveformFieldLabel(int tab, int field, bool currentSource);
// The VALUE text of a page: "DC ", "AC " with the magnitude ("0" when only
// a phase is given) and the phase, the kind's label with its parameters up
// to the last one given (" 0" for one left empty between), the PWL point
// list, or the Define page's text as it stands. The parameters are
// normalised in the page first (an expression braced).
std::string BuildSourceValue(int tab, WaveformPage& page);
// The page of a VALUE text: the kind's tab (None when the text names none),
// its fields filled as the SPICE source reader splits the text; a text the
// reader cannot split goes whole onto the Define page.
int ParseSourceValueText(const std::string& value, const ComponentItem* part, WaveformPage& page);
// The hint string of a page's parameter field (0 none).
int WaveformFieldHint(int tab, int field, bool currentSource);
// "Saved_Pulse": the attribute that remembers the tab's last value.
std::string SavedValueName(int tab);

}  // namespace orvx
