// The program-wide preferences that are plain check boxes, numbers and short
// texts: one table lists each once with its page, control, type, default and
// settings key. The table-driven pages show the rows, the [Preferences]
// section stores them, and the reset buttons restore them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/profile/key_bindings.h"

namespace orvx {

enum PreferenceOptionType : std::int32_t {
  kPrefCheck = 1,
  kPrefInteger = 2,
  kPrefUnsigned = 3,
  kPrefReal = 4,
  kPrefText = 5,
};

// Page (dialog template) ids; each also selects the heading of its keys.
inline constexpr std::int32_t kPrefGroupGeneral = 24153;
inline constexpr std::int32_t kPrefGroupAnalysis = 24154;
inline constexpr std::int32_t kPrefGroupCircuit = 24155;
inline constexpr std::int32_t kPrefGroupWarnings = 23000;
inline constexpr std::int32_t kPrefGroupDidYouKnow = 6600;
inline constexpr std::int32_t kPrefAllGroups = -1;
inline constexpr int kPreferenceOptionCount = 85;

struct PreferenceOption {
  std::int32_t group = 0;
  std::int32_t type = 0;
  std::int32_t controlId = 0;
  // The value when the row's page was made (what Cancel restores).
  std::int32_t savedInt = 0;
  double savedReal = 0;
  std::string savedText;
  void* target = nullptr;  // int32, uint32, double or std::string by type
  std::int32_t defaultInt = 0;
  double defaultReal = 0;
  const char* defaultText = nullptr;  // null: a reset leaves the text alone
  double minimum = 0;                 // Real rows
  std::int32_t maxLength = -1;        // Text rows: edit limit, -1 none
  double maximum = 0;                 // Real rows
  const char* format = nullptr;       // Real rows: how the control shows it
  const char* key = nullptr;          // null: edited here, stored elsewhere
};

// The live preference variables the rows point at. Until the main window
// and the subsystems that read them own their own copies, they live here.
struct PreferenceVariables {
  // General
  std::int32_t timeStamp = 0, dateStamp = 0, sound = 1, soundIllegalOperation = 1, soundFinishedRun = 1;
  std::int32_t printBackground = 0, bitmapsInMenus = 0, parenthesesToDefine = 1, componentMenuShapes = 1;
  std::int32_t sortModelParameters = 1, fullPathsInTitle = 1, fullPathsInMenu = 1, helpOnTop = 0;
  std::int32_t boldGroupNames = 0, emfTransparent = 0;
  double warningTime = 3;
  std::int32_t recentFilesSize = 30, recentComponentsSize = 10;
  std::int32_t componentMenuHeight = 0;
  // Analysis
  std::int32_t analysisSelectMode = 0, addDcPathToGround = 0, inertialCancellation = 1;
  std::int32_t selectWaveformColor = 1, smartEntry = 1, analysisOnTop = 1, analysisProgressBar = 0;
  std::int32_t macroDrillDown = 1, convergenceAssist = 1, dynamicAutoRun = 1;
  std::int32_t derivativeThreshold = 10000, dataPointBufferSize = 10, smoothing = 0;
  std::string smoothingFraction = ".1";
  // Circuit
  std::int32_t cirSelectMode = 0, cirTextIncrement = 1, componentCursor = 1, cirNodeSnap = 1;
  std::int32_t cirRubberBanding = 0, blockSelect = 1, showModelPage = 0, addOpampSupplies = 1;
  std::int32_t cirNodeHighlight = 1, cirComponentImport = 1, cirElementInfo = 1, cirExpandedElementInfo = 1;
  std::int32_t cirCopyPasteModels = 0;
  std::uint32_t nodeRecalc = 1000000;
  std::string defaultFileLink;
  std::int32_t cirShowAttDialog = 1;
  // Warnings and hints, in table order (all on by default).
  std::array<std::int32_t, 25> warnings{};
  std::array<std::int32_t, 7> didYouKnow{};
};
PreferenceVariables& Preferences();
// The "Smart Entry" option: a stepping row whose name, parameter, kind or
// method changes gets its empty value texts filled with defaults.
bool AutoStepDefaults();

// Warning flags by table position.
enum PreferenceWarning : int {
  kWarnQuit,
  kWarnFile,
  kWarnOpampPower,
  kWarnAddDcPath,
  kWarnPartNodeSame,
  kWarnExcessiveTimeRange,
  kWarnExcessiveSourcePoints,
  kWarnExcessiveDataPoints,
  kWarnRevert,
  kWarnAcSignal,
  kWarnLevelChanged = 11,
  kWarnDupComponent = 18,
  kWarnNumericNodes = 20,
};

// The data-sheet search the "DefaulFileLink" row starts with ("%s" is the part).
extern const char* const kDefaultFileLink;

// The table (empty until InitPreferenceOptions) and its row count.
std::array<PreferenceOption, kPreferenceOptionCount>& PreferenceOptionTable();
int PreferenceOptionCount();

// Copies the two recent-list sizes into their rows' variables, then fills
// the table once.
void InitPreferenceOptions();
// Defaults into the rows of group (or every row for -1); Text rows without a
// default keep their text. The two recent-list sizes are reapplied always.
void ResetPreferenceOptions(std::int32_t group);
// Appends { key, target, binding type } for each keyed row of group.
void AppendPreferenceBindings(std::vector<ProfileKeyBinding>& table, std::int32_t group);
// "Data Point Buffer Size" into 1..127.
void ClampDataPointBufferSize();
// Registers the preferences a run copies at generation (the live variables
// above) with the engine's services.
void InstallRunPreferences();

}  // namespace orvx
