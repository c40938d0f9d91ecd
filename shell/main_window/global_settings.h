// The global settings: the program-wide value texts of the simulator options
// (kept as typed, so "1pA" stays "1pA"), the integration method and the
// default set the dialog compares against. They are saved in the settings
// file's "Global Settings" section and copied, parsed and clamped, into every
// simulation context before a circuit is generated; a circuit's own .OPTIONS
// line then overrides them for that circuit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/devices/modes.h"

namespace orvx {

class CThread;
class CProfileFile;
class SettingsFileContext;

inline constexpr int kGlobalOptionCount = 55;
// Longest value text kept. Texts of up to 14 characters are kept exactly as
// before; a longer one is kept whole instead of being cut into another number.
inline constexpr std::size_t kGlobalOptionTextMax = 63;

// Default sets (the dialog's Standard and Power buttons).
inline constexpr int kDefaultSetStandard = 5647;
inline constexpr int kDefaultSetPower = 5648;

// Dialect bits of a row.
inline constexpr std::uint16_t kDialectPSpice = 0x001;
inline constexpr std::uint16_t kDialectSpice2G = 0x002;
inline constexpr std::uint16_t kDialectSpice3 = 0x040;
inline constexpr std::uint16_t kDialectOwn = 0x080;
inline constexpr std::uint16_t kDialectHSpice = 0x100;

// One row of the option table. Name, defaults, range, type and the zero-off
// flag are those of the simulator option table (engine/context/option_table.h,
// row `optionRow`); the control, dialects and the in-run flag are the
// settings' own.
struct GlobalOption {
  std::uint32_t controlId;  // 0: no control
  const char* keyword;
  const char* standardDefault;
  const char* powerDefault;
  double minimum, maximum;
  std::uint16_t valueType;  // 1 int, 2 double, 3 flag, 4 flag written "=0" when clear
  std::uint16_t dialects;
  int changeableInRun;
  int zeroIsOff;
  int optionRow;
};
const GlobalOption& GlobalOptionRow(int row);
// Row of a control id, -1 for none.
int GlobalOptionRowOfControl(std::uint32_t controlId);

// The program-wide state.
struct GlobalSettingsState {
  std::string texts[kGlobalOptionCount];  // empty: the Standard default
  int integrationMethod = kMethodTrapezoidal;  // IntegrationMethodCode
  int defaultSet = kDefaultSetStandard;
};
GlobalSettingsState& GlobalSettings();

// 0 EULER, 1 GEAR, 2 TRAP (case ignored), -1 otherwise.
int IntegrationMethodFromName(const char* text);
// "EULER" 0, "GEAR" 1, "TRAP" anything else.
const char* IntegrationMethodName(int code);

// Stores a text in the row of the control (nothing for an unknown id).
void SetGlobalOptionText(std::uint32_t controlId, const char* text);
// Bit 0: every text its Standard default and the method TRAP; otherwise only
// empty texts are filled.
void ResetGlobalOptionTexts(int flags);

// Set when a circuit's .OPTIONS statement chose the method; cleared at the
// start of every generation (ResetOptionLocks).
bool MethodLocked();

// Whether an analysis is open (the run-time copy rules apply).
bool AnalysisOpenForSettings();

// Copies the texts into the context's options (see the header of the .cpp
// for the clamping rules); clamped texts are rewritten.
void ApplyGlobalSettings(CThread* context, int force);
// The program-wide record, then every open circuit and text document (all
// run contexts of the current analysis document).
void ApplyGlobalSettingsToAll(int force);

// The "Global Settings" section, either direction.
int GlobalSettingsSection(SettingsFileContext& file);
// The block of the older comma-field settings format. The two format texts
// go to the hook, when set (numeric output formats belong elsewhere).
int ReadOldGlobalSettings(CProfileFile& file);
void SetOldFormatHook(std::function<void(const char* sixFormats, const char* oneFormat)> hook);

// ---- Add .Options
inline constexpr int kMaxOptionsLines = 200;
inline constexpr const char* kAddOptionsLabel = "Add .Options";
// Whether a text begins with .OPTIONS or a short form (.OPTION, .OPTI, .OPT).
bool BeginsWithOptionsKeyword(std::string_view text);
// The physical lines (from 0) of the .OPTIONS statements of a SPICE text
// outside .SUBCKT blocks, continuation lines included, at most `limit`.
std::vector<int> OptionsStatementLines(std::string_view text, int limit);
// The text without those lines.
std::string RemoveTextLines(std::string_view text, const std::vector<int>& lines);

// Whether a dialog field shows bold: its value differs from the selected
// default set (check boxes "1"/"0", edit boxes the trimmed text).
bool OptionDiffersFromSet(int row, const std::string& value, int defaultSet);

// Registers the section handler with the settings file, the factory
// defaults, the applier the generator calls and the old-format reader.
void RegisterGlobalSettings();

}  // namespace orvx
