// The [Preferences] section of the settings file: the option rows, the
// default property records, slider and object defaults and the switches of
// the main window, written from one key-binding table and read back through
// it (with the keys of older settings files and repairs of bad values).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/profile/value_records.h"

namespace orvx {

class CProfileFile;
class SettingsFileContext;

// Main-window preferences stored in the section (the main window takes them
// over when it exists).
struct MainWindowPreferences {
  WindowPlacement placement;
  std::int32_t attWidth = 0;
  std::int32_t blackWhite = 0, grayScale = 0, ignoreDisabledItems = 0;
  double expandFontScale = 1;
  std::int32_t autoCheckForUpdates = 1, autoSave = 0, autoSaveEvery = 0, autoSaveMinutes = 10;
  std::int32_t statusBarShowTime = 1, statusBarTrack = 1, attStatusBar = 1, statusBarThreads = 1;
  std::int32_t findModelParameters = 0;
  // The update server ("https://host[:port]", "" contacts none) and the
  // maker's Ed25519 public key (64 hex digits) that downloads must be
  // signed with ("" installs nothing).
  std::string updateServer, updatePublicKey;
  std::array<std::int32_t, 4> fileDialogPlacement{};
  std::int32_t fileDialogView = 0;
};
MainWindowPreferences& MainWindowSettings();

// The measure mode words: "Last", "RMS", "Average", "Peak" (0..3), else "".
const char* MeasureModeName(int mode);
// The key-binding callback of "CIR DisplayMeasure".
int DisplayMeasureBinding(CProfileFile& file, const char* text, void* target, int indexTimes32);

// Old option word of files before 8.0 onto the option rows.
void ApplyLegacyOperationalOptions(std::uint32_t word);
// Scale formats X and Y of the three plot kinds and X, Y, Z of 3D.
void SetAllScaleFormats(const char* spec);

// Global settings by id ("Floating Nodes Check" 5658, "Check DC Path To
// Ground" 5656) go to the engine's options; until it registers, they are kept here.
void SetGlobalSettingSink(std::function<void(int id, const char* value)> sink);
std::string GlobalSettingValue(int id);

int SettingsPreferencesSection(SettingsFileContext& file);

}  // namespace orvx
